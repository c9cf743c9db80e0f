// Fuzz target of the document reader: any text, read as each kind of document the
// engine opens (level, prefab, configuration, asset description), must neither crash,
// hang nor leak: a damaged document's objects are dropped as the engine drops them,
// a whole one's with the object read, and then no object the reader made is left.
// The reader's verdict on the document is the one a scan of the text alone gives.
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

// The reader's verdict, checked against a scan of the text alone.
void CheckVerdict(const Serialisation::Serialiser& reader, const std::string& text)
{
    Serialisation::Serialiser scan(text);
    if (reader.GetDamage() != scan.GetDamage()) std::abort();
}

template <class T> void ReadAs(const std::string& text)
{
    T target;
    Serialisation::Serialiser reader(text);
    reader.Element("Serialiser", target);
    CheckVerdict(reader, text);
}

// Documents that hold a pointer create their object through the registry. A whole
// document's objects that no list holds are dropped, as the engine drops them.
template <class T> void ReadPointer(const std::string& text, const char* typeName)
{
    T* target = nullptr;
    Serialisation::Serialiser reader(text);
    reader.Element("Serialiser", target);
    CheckVerdict(reader, text);
    if (reader.IsDamaged()) {
        reader.DiscardObjects();
        return;
    }
    reader.DropUnowned(target);
    if (target) Reflection::Type::DeleteType(target, typeName);
}

// A prefab is read into a temporary game object that owns what it reads (and, when the
// document held objects no list holds, a copy without them is made).
void ReadPrefab(const std::string& text)
{
    GameObject* holder = static_cast<GameObject*>(Reflection::Type::GetType("GameObject").GetValue()->New());
    Serialisation::Serialiser reader(text);
    reader.Element("Serialiser", *holder);
    CheckVerdict(reader, text);
    GameObject* copy = nullptr;
    if (reader.IsDamaged()) reader.DiscardObjects();
    else reader.DropUnowned(*holder, copy);
    if (copy) Reflection::Type::DeleteType(copy, "GameObject");
    Reflection::Type::DeleteType(holder, "GameObject");
}

// Runs one read and aborts when it leaves tracked objects behind.
template <class Read> void WithoutLeaks(Read&& read)
{
    const std::size_t before = Reflection::LiveObjectCount();
    read();
    if (Reflection::LiveObjectCount() != before) std::abort();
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
    WithoutLeaks([&] { ReadPointer<Level>(text, "Level"); });
    WithoutLeaks([&] { ReadPrefab(text); });
    WithoutLeaks([&] { ReadAs<GameConfig>(text); });
    WithoutLeaks([&] { ReadAs<EngineConfig>(text); });
    WithoutLeaks([&] { ReadPointer<Sprite>(text, "Sprite"); });
    WithoutLeaks([&] { ReadPointer<Shader>(text, "Shader"); });
    return 0;
}
