#include "audio/Audio.h"

#include "reflection/Serialiser.h"

LUMORA_OBJECT_IMPL(Audio)

void Audio::Serialise(Serialisation::Serialiser&) {}

void Audio::InitReflection(Reflection::Type&) {}

std::string Audio::GetFileNameWithExt() const
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Audio::GetFileExtension() const
{
    const std::size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(dot + 1);
}

std::string Audio::GetFileNameOnly() const
{
    const std::string name = GetFileNameWithExt();
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}
