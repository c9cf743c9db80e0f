/*
 * Saves and reflects the four persistent Page fields under matching labels, so the level file and
 * the inspector name them alike; savedState is in neither, so a page's frozen state is never
 * written out.
 */
#include "books/Page.h"

#include "reflection/Serialiser.h"
#include "scene/GameObject.h"

LUMORA_OBJECT_IMPL(Page)

void Page::Serialise(Serialisation::Serialiser& serialiser)
{
    serialiser.Element("Page", page);
    serialiser.Element("Player L.Pos", playerPosition);
    serialiser.Element("Camera W.Pos", cameraPosition);
    serialiser.Element("Audio Path", audioPath);
}

void Page::InitReflection(Reflection::Type& type)
{
    type.AddMember<GameObject*>("Page", LUMORA_OFFSET(Page, page));
    type.AddMember<Vector3>("Player L.Pos", LUMORA_OFFSET(Page, playerPosition));
    type.AddMember<Vector3>("Camera W.Pos", LUMORA_OFFSET(Page, cameraPosition));
    type.AddMember<std::string>("Audio Path", LUMORA_OFFSET(Page, audioPath));
}
