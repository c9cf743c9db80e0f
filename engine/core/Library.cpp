/*
 * Defines the engine library's global tables and log, registers the engine's reflected types when
 * the library loads and reports leftover allocations when it unloads. The type table and memory
 * table carry LUMORA_API so that code outside the library reaches these same instances; the memory
 * mutex is built on first use, and the log is reached only through Log(). LibraryGuard is defined
 * after the other globals, which places its work after they are built and before they are torn
 * down.
 */
#include "core/Library.h"

#include "core/GameConfig.h"
#include "core/Splash.h"
#include "platform/Platform.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "audio/Audio.h"
#include "audio/AudioListener.h"
#include "audio/AudioSource.h"
#include "graphics/Animation.h"
#include "graphics/Asset.h"
#include "graphics/Camera.h"
#include "graphics/Font.h"
#include "graphics/ParticleEffect.h"
#include "graphics/SpriteRenderer.h"
#include "graphics/Text.h"
#include "graphics/UIButton.h"
#include "reflection/Enum.h"
#include "scene/Behaviour.h"
#include "scene/Color.h"
#include "scene/Component.h"
#include "scene/GameObject.h"
#include "scene/Level.h"
#include "scene/Transform.h"
#include "scene/Vector.h"

#include <cstdlib>

// The library's global state lives in this one file so that it is constructed in
// this order and destroyed in the reverse order: the guard at the end runs the leak
// report while the tables and the log still exist.

namespace Reflection {
LUMORA_API std::unordered_map<std::string, Type> typeTable;
LUMORA_API MemoryTable memoryTables;

// A function-local static is created on its first call, so the lock is usable even from code that
// runs before this file's globals are initialised.
std::mutex& MemoryMutex()
{
    static std::mutex mutex;
    return mutex;
}
} // namespace Reflection

namespace LumoraLibrary {

namespace {
LogState logState;
}

LogState& Log() { return logState; }

// The strings are the names under which the types are registered; a type missing from this list
// cannot be created by name.
void RegisterEngineTypes()
{
    using Reflection::RegisterType;
    RegisterType<unsigned char>("unsigned char");
    RegisterType<unsigned int>("unsigned int");
    RegisterType<unsigned long>("unsigned long");
    RegisterType<bool>("bool");
    RegisterType<char>("char");
    RegisterType<int>("int");
    RegisterType<long>("long");
    RegisterType<float>("float");
    RegisterType<double>("double");
    RegisterType<std::string>("std::string");
    RegisterType<Reflection::Enum>("Reflection::Enum");
    RegisterType<Vector2>("Vector2");
    RegisterType<Vector3>("Vector3");
    RegisterType<Vector4>("Vector4");
    RegisterType<GameConfig>("GameConfig");
    RegisterType<Splash>("Splash");
    RegisterType<AnimationState>("AnimationState");
    RegisterType<Animation>("Animation");
    RegisterType<Color>("Color");
    RegisterType<Component>("Component");
    RegisterType<Debug>("Debug");
    RegisterType<GameObject>("GameObject");
    RegisterType<Level>("Level");
    RegisterType<Sprite>("Sprite");
    RegisterType<Shader>("Shader");
    RegisterType<Material>("Material");
    RegisterType<Font>("Font");
    RegisterType<Audio>("Audio");
    RegisterType<AudioListener>("AudioListener");
    RegisterType<AudioSource>("AudioSource");
    RegisterType<Behaviour>("Behaviour");
    RegisterType<Camera>("Camera");
    RegisterType<Collider>("Collider");
    RegisterType<ParticleEffect>("ParticleEffect");
    RegisterType<Renderer>("Renderer");
    RegisterType<Rigidbody>("Rigidbody");
    RegisterType<SpriteCollider>("SpriteCollider");
    RegisterType<SpriteRenderer>("SpriteRenderer");
    RegisterType<Transform>("Transform");
    RegisterType<Text>("Text");
    RegisterType<UIButton>("UIButton");
    RegisterType<FontShader>("FontShader");
    RegisterType<SpriteShader>("SpriteShader");
    // Particle, BehaviorTree, EngineConfig, PhysicEngine, Editor and the reflected
    // enums have value kinds but are not registered: nothing creates them by name.
}

void ReportLeaks()
{
    // The count is logged even when it is zero, so every unload leaves a "Memory Leaks" line in
    // the log.
    std::size_t count = Reflection::LiveObjectCount();
    std::string text = "Memory Leaks: " + std::to_string(count);
    Debug::Log(text.c_str());
    if (count == 0) return;
    Host::ShowMessageBox(text + "\n Cleaning Memory Leaks Now!", "Warning");
    // The lock keeps other threads from changing the table while its blocks are freed and it is
    // emptied; each entry's second.second is the block handed to std::free.
    std::lock_guard<std::mutex> lock(Reflection::MemoryMutex());
    for (auto& entry : Reflection::memoryTables) std::free(entry.second.second);
    Reflection::memoryTables.clear();
}

namespace {
struct LibraryGuard {
    // Registration happens as part of initialising the library's globals, so the game needs no
    // call of its own to make the engine types available.
    LibraryGuard() { RegisterEngineTypes(); }
    ~LibraryGuard() { ReportLeaks(); }
} guard;
} // namespace

} // namespace LumoraLibrary
