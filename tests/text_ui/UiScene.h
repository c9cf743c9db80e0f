#pragma once

// Level documents holding texts, particle effects and buttons, written from small
// descriptions (on top of the element writers of support/SceneText.h; objects carry them
// in their `items`). Used by the unit tests and the golden-image tests of this folder.

#include "support/SceneText.h"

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

struct TextDesc {
    std::string text;
    std::string fontPath = "LumoraLib/VTC Letterer Pro Regular.ttf";
    int size = 100;
    bool visible = true;
    bool enabled = true;
    std::uint32_t color = 0xFFFFFFFFu;
    unsigned hAlignment = 0; // LEFT, CENTER, RIGHT
    unsigned vAlignment = 0; // TOP, MIDDLE, BOTTOM
    // The element name the vertical alignment is stored under.
    std::string vAlignmentElement = "v. Alignment";
};

inline std::string TextItem(const TextDesc& t)
{
    return "<Item type=\"Text\">\n" + Bool("IsEnabled", t.enabled) + Element("Text", "std::string", t.text) +
           Element("Font Path", "std::string", t.fontPath) + Element("Size", "int", std::to_string(t.size)) +
           Bool("Visibility", t.visible) + ColorElement("Color", t.color) + EnumElement("H. Alignment", t.hAlignment) +
           EnumElement(t.vAlignmentElement, t.vAlignment) + "</Item>\n";
}

struct ParticleDesc {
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
    unsigned patternType = 0; // Default (random spray), Circle
    float emitTimer = 0.0f;
    bool alive = true;
    bool enabled = true;
};

inline std::string ParticleItem(const ParticleDesc& p)
{
    return "<Item type=\"ParticleEffect\">\n" + Bool("IsEnabled", p.enabled) + ColorElement("Color", p.color) +
           Element("SpritePath", "std::string", p.spritePath) +
           Element("MaxParticles", "int", std::to_string(p.maxParticles)) +
           FloatElement("EmissionRate", p.emissionRate) + FloatElement("EmitThreshold", p.emitThreshold) +
           FloatElement("Speed", p.speed) + FloatElement("LifeTime", p.lifeTime) +
           FloatElement("DelayInterval", p.delayInterval) + FloatElement("ParticleSize", p.particleSize) +
           FloatElement("MinDis", p.minDis) + FloatElement("MaxDis", p.maxDis) +
           EnumElement("PatternType", p.patternType) + FloatElement("emitTimer", p.emitTimer) +
           Bool("particleSysAlive", p.alive) + "</Item>\n";
}

struct ButtonDesc {
    SpriteDesc sprite;
    std::uint32_t hoverColor = 0x000000FFu;
};

// A button is a sprite renderer's elements followed by "HoverColor".
inline std::string ButtonItem(const ButtonDesc& b)
{
    std::string item = SpriteItem(b.sprite);
    const std::string head = "<Item type=\"SpriteRenderer\">";
    item.replace(0, head.size(), "<Item type=\"UIButton\">");
    const std::string tail = "</Item>\n";
    item.insert(item.size() - tail.size(), ColorElement("HoverColor", b.hoverColor));
    return item;
}

inline ObjectDesc CameraObject(const std::string& name, Vec3 at, float viewSize, std::uint32_t background = 0x202020FFu)
{
    ObjectDesc object(name, at);
    object.camera = CameraDesc{};
    object.camera->viewSize = viewSize;
    object.camera->background = background;
    return object;
}

} // namespace UiScene
