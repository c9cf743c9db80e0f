#pragma once

// The content builder's toolkit: a live level made through the engine's own scene API,
// components added as a level author would, and the level written back through the
// engine's serialiser, so that a shipped document is always one the engine reads.

#include "scene/GameObject.h"
#include "reflection/Reflection.h"
#include "scene/Vector.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class AudioSource;
class Camera;
class Component;
class Level;
class Rigidbody;
class SpriteCollider;
class SpriteRenderer;
class Text;
class UIButton;

namespace Content {

// One sheet of the art manifest.
struct SheetState {
    std::string name;
    unsigned first = 0, last = 0;
    bool loop = false;
    float secondsPerFrame = 0.1f;
};
struct Sheet {
    std::string path;
    unsigned rows = 1, columns = 1;
    int pixelsPerUnit = 100;
    int frameWidth = 0, frameHeight = 0;
    std::vector<SheetState> states;
    // World size of one frame.
    Vector2 Size() const
    {
        return Vector2(static_cast<float>(frameWidth) / static_cast<float>(pixelsPerUnit),
                       static_cast<float>(frameHeight) / static_cast<float>(pixelsPerUnit));
    }
};

class Art {
public:
    // Reads the manifest (TAB-separated "sprite" and "state" lines).
    void Read(const std::string& manifestPath);
    // Writes every sheet's ".data" description (grid and pixels per unit) under `dataDir`.
    void WriteDescriptions() const;
    const Sheet& Get(const std::string& path) const;
    bool Has(const std::string& path) const { return sheets.count(path) != 0; }
    // The world size of a frame of `path`, or `fallback` when the manifest has no such sheet.
    Vector2 SizeOf(const std::string& path, Vector2 fallback = Vector2(1.0f, 1.0f)) const
    {
        return Has(path) ? Get(path).Size() : fallback;
    }
    const std::map<std::string, Sheet>& All() const { return sheets; }

private:
    std::map<std::string, Sheet> sheets;
};

// A level under construction. The level is live (awakened, not started) while it is
// built; Save writes it through the serialiser.
class LevelBuilder {
public:
    LevelBuilder(const Art& art, const std::string& name);
    ~LevelBuilder();

    // A new object at `local` under `parent` (top level when null), turned as its parent is
    // (local rotation 0).
    GameObject* Object(const std::string& name, GameObject* parent = nullptr, Vector3 local = {});

    // Adds a component of a registered class, as a document would.
    Component* AddByName(GameObject* object, const std::string& typeName);
    template <class T> T* Add(GameObject* object) { return dynamic_cast<T*>(AddByName(object, T::ReflectedTypeName)); }

    // A sprite renderer showing `path` (a manifest sheet: its states are added and the
    // first one plays on load, unless `still`).
    SpriteRenderer* Sprite(GameObject* object, const std::string& path, std::uint32_t color = 0xFFFFFFFFu,
                           bool still = false);
    UIButton* Button(GameObject* object, const std::string& path, std::uint32_t hover);
    SpriteCollider* Box(GameObject* object, Vector2 size, Vector3 offset = {}, bool ghost = false, unsigned layer = 0);
    Rigidbody* Body(GameObject* object, unsigned type, bool gravity = true, float mass = 1.0f);
    AudioSource* Audio(GameObject* object, const std::string& clip, float volume = 1.0f, bool loop = false,
                       bool onStart = false);
    Text* Label(GameObject* object, const std::string& text, int size, std::uint32_t color, const std::string& font,
                unsigned hAlign = 1, unsigned vAlign = 1);
    Camera* View(GameObject* object, bool is3D, float viewSize, std::uint32_t background, float nearPlane = 0.01f,
                 float farPlane = 1000.0f);

    void SetScale(GameObject* object, Vector3 scale);
    void SetRotation(GameObject* object, Vector3 rotation);

    const Art& art;
    Level* level = nullptr;

    // The document of the level as the engine writes it.
    std::string Document() const;

private:
    std::string scratch;
};

// The position of a reflected member (by its display name) inside its class.
int MemberOffset(const std::string& typeName, const std::string& member);

// Sets a reflected member by its display name on an object of class `typeName`.
template <class T> void SetMember(void* object, const std::string& typeName, const std::string& member, const T& value)
{
    *reinterpret_cast<T*>(static_cast<char*>(object) + MemberOffset(typeName, member)) = value;
}

// Writes `text` to `path` (creating its folders); throws when it cannot.
void WriteFile(const std::string& path, const std::string& text);

} // namespace Content
