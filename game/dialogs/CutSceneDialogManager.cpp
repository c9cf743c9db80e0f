#include "dialogs/CutSceneDialogManager.h"

#include "reflection/Serialiser.h"

LUMORA_OBJECT_IMPL(CutSceneDialogManager)

void CutSceneDialogManager::Serialise(Serialisation::Serialiser& serialiser)
{
    Behaviour::Serialise(serialiser);
    serialiser.Element("FilePath", filePath);
    serialiser.Element("IsOneTime", isOneTime);
}

void CutSceneDialogManager::InitReflection(Reflection::Type& type)
{
    type.AddMember<std::string>("File Path", LUMORA_OFFSET(CutSceneDialogManager, filePath));
    type.AddMember<bool>("1 Time Use", LUMORA_OFFSET(CutSceneDialogManager, isOneTime));
}
