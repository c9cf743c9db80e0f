#include "dialogs/DialogManager.h"

#include "reflection/Serialiser.h"

LUMORA_OBJECT_IMPL(DialogManager)

void DialogManager::Serialise(Serialisation::Serialiser& serialiser)
{
    Behaviour::Serialise(serialiser);
    serialiser.Element("IsLoop", isLoop);
    serialiser.Element("FilePath", filePath);
}

void DialogManager::InitReflection(Reflection::Type& type)
{
    type.AddMember<bool>("Is Loop", LUMORA_OFFSET(DialogManager, isLoop));
    type.AddMember<std::string>("File Path", LUMORA_OFFSET(DialogManager, filePath));
}
