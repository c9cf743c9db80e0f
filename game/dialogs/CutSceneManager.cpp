#include "dialogs/CutSceneManager.h"

#include "reflection/Serialiser.h"

LUMORA_OBJECT_IMPL(CutSceneManager)

void CutSceneManager::Serialise(Serialisation::Serialiser& serialiser)
{
    Behaviour::Serialise(serialiser);
    serialiser.Element("Panel List", panels);
}

void CutSceneManager::InitReflection(Reflection::Type& type)
{
    type.AddMember<std::vector<CutScenePanel>>("Panel List", LUMORA_OFFSET(CutSceneManager, panels));
}
