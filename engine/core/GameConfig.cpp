/*
 * Maps the two configuration classes onto the serialiser and the reflection tables: Serialise
 * names each persisted field for the config file, while InitReflection exposes only the title,
 * resolution and the two run flags, so WindowSize, FPS, DefaultLevel and GameIcon are read from
 * the file but are not reflected members, and the runtime fields ClientSize and Restarted appear
 * in neither.
 */
#include "core/GameConfig.h"

#include "reflection/Serialiser.h"

LUMORA_OBJECT_IMPL(GameConfig)
LUMORA_OBJECT_IMPL(EngineConfig)

void GameConfig::Serialise(Serialisation::Serialiser& serialiser)
{
    serialiser.Element("Title", Title);
    serialiser.Element("Resolution", Resolution);
    serialiser.Element("WindowSize", WindowSize);
    serialiser.Element("RunInBackground", RunInBackground);
    serialiser.Element("RunInFullScreen", RunInFullScreen);
    serialiser.Element("FPS", FPS);
    serialiser.Element("DefaultLevel", DefaultLevel);
    serialiser.Element("GameIcon", GameIcon);
}

void GameConfig::InitReflection(Reflection::Type& type)
{
    type.AddMember<std::string>("Game Name", LUMORA_OFFSET(GameConfig, Title));
    type.AddMember<Vector2>("Resolution", LUMORA_OFFSET(GameConfig, Resolution));
    type.AddMember<bool>("Run In Background", LUMORA_OFFSET(GameConfig, RunInBackground));
    type.AddMember<bool>("Run In FullScreen", LUMORA_OFFSET(GameConfig, RunInFullScreen));
}

// EngineConfig persists only its physics settings and registers no reflected members.
void EngineConfig::Serialise(Serialisation::Serialiser& serialiser) { serialiser.Element("Physic", Physic); }

void EngineConfig::InitReflection(Reflection::Type&) {}
