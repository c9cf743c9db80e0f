// Fuzz target of the document reader: any text, read as each kind of document the
// engine opens (level, prefab, configuration, asset description), must neither crash,
// hang nor leak.
#include "core/GameConfig.h"
#include "core/SystemEngine.h"
#include "graphics/Asset.h"
#include "reflection/Serialiser.h"
#include "scene/GameObject.h"
#include "scene/Level.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

template <class T> void ReadAs(const std::string& text)
{
    T target;
    Serialisation::Serialiser reader(text);
    reader.Element("Serialiser", target);
}

// Documents that hold a pointer create their object through the registry.
template <class T> void ReadPointer(const std::string& text, const char* typeName)
{
    T* target = nullptr;
    Serialisation::Serialiser reader(text);
    reader.Element("Serialiser", target);
    if (target) Reflection::Type::DeleteType(target, typeName);
}

// A prefab is read into a temporary game object that owns what it reads.
void ReadPrefab(const std::string& text)
{
    GameObject* holder = static_cast<GameObject*>(Reflection::Type::GetType("GameObject").GetValue()->New());
    Serialisation::Serialiser reader(text);
    reader.Element("Serialiser", *holder);
    Reflection::Type::DeleteType(holder, "GameObject");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Components find the engine's systems while they are read (no window is needed).
    static bool started = [] {
        SystemEngine::system = new SystemEngine();
        std::atexit([] {
            delete SystemEngine::system;
            SystemEngine::system = nullptr;
        });
        return true;
    }();
    (void)started;
    std::string text(reinterpret_cast<const char*>(data), size);
    if (text.empty()) return 0;
    ReadPointer<Level>(text, "Level");
    ReadPrefab(text);
    ReadAs<GameConfig>(text);
    ReadAs<EngineConfig>(text);
    ReadPointer<Sprite>(text, "Sprite");
    return 0;
}
