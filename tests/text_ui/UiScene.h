#pragma once

// Level documents holding texts, particle effects and buttons, written from small
// descriptions (on top of the element writers of tests/graphics/SceneText.h). Used by
// the unit tests and the golden-image tests of this folder.

#include "graphics/SceneText.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace UiScene {

using namespace SceneText;

inline std::string EnumElement(const std::string& name, unsigned index)
{
    return "<" + name + " type=\"Enum\">\n" + Unsigned("Value", index) + "</" + name + ">\n";
}

struct TextSpec {
    std::string text;
    std::string fontPath = "LumoraLib/VTC Letterer Pro Regular.ttf";
    int size = 100;
    bool visible = true;
    bool enabled = true;
    std::uint32_t color = 0xFFFFFFFFu;
    unsigned hAlignment = 0;  // LEFT, CENTER, RIGHT
    unsigned vAlignment = 0;  // TOP, MIDDLE, BOTTOM
    // The element name the vertical alignment is stored under.
    std::string vAlignmentElement = "v. Alignment";
};

inline std::string TextItem(const TextSpec& t)
{
    return "<Item type=\"Text\">\n" + Bool("IsEnabled", t.enabled) + Element("Text", "std::string", t.text) +
           Element("Font Path", "std::string", t.fontPath) + Element("Size", "int", std::to_string(t.size)) +
           Bool("Visibility", t.visible) + ColorElement("Color", t.color) + EnumElement("H. Alignment", t.hAlignment) +
           EnumElement(t.vAlignmentElement, t.vAlignment) + "</Item>\n";
}

struct ParticleSpec {
    std::uint32_t color = 0xFFFFFFFFu;
    std::string spritePath;
    int maxParticles = 300;
    float emissionRate = 1.0f;
    float emitThreshold = 1.0f;
    float speed = 1.0f;
    float lifeTime = 5.0f;
    float delayInterval = 1.0f;
    float particleSize = 1.0f;
    float minDis = -1.0f;
    float maxDis = 1.0f;
    unsigned patternType = 0;  // Default (random spray), Circle
    float emitTimer = 0.0f;
    bool alive = true;
    bool enabled = true;
};

inline std::string ParticleItem(const ParticleSpec& p)
{
    return "<Item type=\"ParticleEffect\">\n" + Bool("IsEnabled", p.enabled) + ColorElement("Color", p.color) +
           Element("SpritePath", "std::string", p.spritePath) +
           Element("MaxParticles", "int", std::to_string(p.maxParticles)) + FloatElement("EmissionRate", p.emissionRate) +
           FloatElement("EmitThreshold", p.emitThreshold) + FloatElement("Speed", p.speed) +
           FloatElement("LifeTime", p.lifeTime) + FloatElement("DelayInterval", p.delayInterval) +
           FloatElement("ParticleSize", p.particleSize) + FloatElement("MinDis", p.minDis) +
           FloatElement("MaxDis", p.maxDis) + EnumElement("PatternType", p.patternType) +
           FloatElement("emitTimer", p.emitTimer) + Bool("particleSysAlive", p.alive) + "</Item>\n";
}

struct ButtonSpec {
    SpriteSpec sprite;
    std::uint32_t hoverColor = 0x000000FFu;
};

// A button is a sprite renderer's elements followed by "HoverColor".
inline std::string ButtonItem(const ButtonSpec& b)
{
    std::string item = SpriteItem(b.sprite);
    const std::string head = "<Item type=\"SpriteRenderer\">";
    item.replace(0, head.size(), "<Item type=\"UIButton\">");
    const std::string tail = "</Item>\n";
    item.insert(item.size() - tail.size(), ColorElement("HoverColor", b.hoverColor));
    return item;
}

// An object with any component items (written in order after its transform).
struct UiObject {
    UiObject() = default;
    explicit UiObject(std::string objectName, Vec3 at = {}) : name(std::move(objectName)), position(at) {}

    std::string name;
    Vec3 position{};
    Vec3 scale{1.0f, 1.0f, 1.0f};
    Vec3 rotation{};
    bool active = true;
    std::optional<CameraSpec> camera;
    std::vector<std::string> items;
    std::vector<UiObject> children;
};

inline std::string UiObjectBody(const UiObject& o, const Vec3& parentWorld, const Vec3& parentRotation,
                                const Vec3& parentScale)
{
    const Vec3 world{parentWorld.x + o.position.x, parentWorld.y + o.position.y, parentWorld.z + o.position.z};
    const Vec3 worldRotation{parentRotation.x + o.rotation.x, parentRotation.y + o.rotation.y,
                             parentRotation.z + o.rotation.z};
    const Vec3 worldScale{parentScale.x * o.scale.x, parentScale.y * o.scale.y, parentScale.z * o.scale.z};
    std::string text = Element("Name", "std::string", o.name) + Element("Tag", "std::string", "") +
                       Bool("IsActive", o.active);
    if (o.children.empty()) {
        text += "<Childrens> </Childrens>\n";
    } else {
        text += "<Childrens>\n";
        for (const UiObject& child : o.children)
            text += "<Item type=\"GameObject\">\n" + UiObjectBody(child, world, worldRotation, worldScale) + "</Item>\n";
        text += "</Childrens>\n";
    }
    text += "<Components>\n" + TransformItem(o.position, world, o.rotation, worldRotation, o.scale, worldScale);
    if (o.camera) text += CameraItem(*o.camera);
    for (const std::string& item : o.items) text += item;
    text += "</Components>\n";
    return text;
}

inline std::string UiLevel(const std::string& levelName, const std::vector<UiObject>& objects)
{
    UiObject root;
    root.name = levelName;
    root.children = objects;
    return "<Serialiser type=\"Level\">\n<Root type=\"GameObject\">\n" +
           UiObjectBody(root, {}, {}, {1.0f, 1.0f, 1.0f}) + "</Root>\n</Serialiser>";
}

inline UiObject CameraObject(const std::string& name, Vec3 at, float viewSize, std::uint32_t background = 0x202020FFu)
{
    UiObject object(name, at);
    object.camera = CameraSpec{};
    object.camera->viewSize = viewSize;
    object.camera->background = background;
    return object;
}

} // namespace UiScene
