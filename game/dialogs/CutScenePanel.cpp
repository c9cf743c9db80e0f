/*
 * Maps the four fields of a cut-scene panel to serialised elements and to reflected members under
 * the same names, so CutSceneManager's panel list can be saved, loaded and edited.
 */
#include "dialogs/CutScenePanel.h"

#include "reflection/Serialiser.h"

LUMORA_OBJECT_IMPL(CutScenePanel)

void CutScenePanel::Serialise(Serialisation::Serialiser& serialiser)
{
    serialiser.Element("Cam W.Pos", camWPos);
    serialiser.Element("BGM Path", bgmPath);
    serialiser.Element("SFX Path", sfxPath);
    serialiser.Element("Trigger Next Page", triggerNextPage);
}

void CutScenePanel::InitReflection(Reflection::Type& type)
{
    type.AddMember<Vector3>("Cam W.Pos", LUMORA_OFFSET(CutScenePanel, camWPos));
    type.AddMember<std::string>("BGM Path", LUMORA_OFFSET(CutScenePanel, bgmPath));
    type.AddMember<std::string>("SFX Path", LUMORA_OFFSET(CutScenePanel, sfxPath));
    type.AddMember<bool>("Trigger Next Page", LUMORA_OFFSET(CutScenePanel, triggerNextPage));
}
