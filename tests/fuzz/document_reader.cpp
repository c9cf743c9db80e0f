// Fuzz target of the document reader: any text, read as each kind of document the
// engine opens, must neither crash, hang nor leak.
#include "core/GameConfig.h"
#include "reflection/Serialiser.h"

#include <cstdint>
#include <string>

namespace {

template <class T> void ReadAs(const std::string& text)
{
    T target;
    Serialisation::Serialiser reader(text);
    reader.Element("Serialiser", target);
}

// Documents that hold a pointer create their object through the registry.
template <class T> void ReadPointer(const std::string& text)
{
    T* target = nullptr;
    Serialisation::Serialiser reader(text);
    reader.Element("Serialiser", target);
    delete target;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    if (text.empty()) return 0;
    ReadAs<GameConfig>(text);
    ReadAs<EngineConfig>(text);
    ReadPointer<Vector3>(text);
    return 0;
}
