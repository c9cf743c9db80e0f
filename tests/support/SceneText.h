/*
 * Builds level and sprite-description documents as tagged text from plain descriptor structs, and
 * provides a small image type for golden-image tests. LevelDocument puts the described objects
 * under a root GameObject named after the level. ObjectBody recurses through the children,
 * carrying the parent's world position, rotation and scale down to each child. The item helpers
 * write each component's elements in a fixed order. Image holds pixels with the top row first; it
 * can be written as PNG, read back as RGB, and compared with per-channel and per-pixel allowances.
 */
#pragma once

// Level documents and images for the tests that render, written from small
// descriptions. Header-only.

#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace SceneText {

struct Vec2 {
    float x = 0.0f, y = 0.0f;
};
struct Vec3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// Written as an AnimationState item; start and end are written as given, with no check on their
// order.
struct StateDesc {
    std::string name;
    unsigned start = 0;
    unsigned end = 0;
    bool loop = false;
    float secondsPerFrame = 1.0f;
};

// Written as one SpriteRenderer item, with its states nested in the Animation element.
struct SpriteDesc {
    std::string path;
    std::uint32_t color = 0xFFFFFFFFu;
    bool flipX = false;
    bool flipY = false;
    bool visible = true;
    bool enabled = true;
    bool playOnAwake = false;
    std::vector<StateDesc> states;
};

struct CameraDesc {
    std::uint32_t background = 0x808080FFu;
    bool is3D = false;
    float viewSize = 5.0f;
    float nearPlane = 0.001f;
    float farPlane = 1000.0f;
    Vec2 offset{0.0f, 0.0f};
    Vec2 size{1.0f, 1.0f};
    bool enabled = true;
};

struct ObjectDesc {
    ObjectDesc() = default;
    // The position defaults to the origin; every other field keeps its default.
    explicit ObjectDesc(std::string objectName, Vec3 at = {}) : name(std::move(objectName)), position(at) {}

    std::string name;
    Vec3 position{}; // local (world for top-level objects)
    Vec3 scale{1.0f, 1.0f, 1.0f};
    Vec3 rotation{}; // degrees
    bool active = true;
    std::optional<CameraDesc> camera;
    std::vector<SpriteDesc> sprites; // usually one; two to try a second renderer
    std::vector<ObjectDesc> children;
    // Other components, written with their "IsEnabled" element only.
    std::vector<std::string> components;
    // Whole component items written as they stand, after all the others.
    std::vector<std::string> items;
};

// Uses %f, which always gives six decimals: 0.05 becomes "0.050000", 0.001 becomes "0.001000", and
// any value smaller than 0.0000005 in size is written as zero.
inline std::string Float(float value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    return text;
}

inline std::string Element(const std::string& name, const std::string& type, const std::string& value)
{
    // The value is inserted verbatim, with no escaping. For example, Bool("IsLoop", true) gives
    // <IsLoop type="bool">1</IsLoop> followed by a newline.
    return "<" + name + " type=\"" + type + "\">" + value + "</" + name + ">\n";
}
inline std::string Bool(const std::string& name, bool value) { return Element(name, "bool", value ? "1" : "0"); }
inline std::string FloatElement(const std::string& name, float value) { return Element(name, "float", Float(value)); }
inline std::string Unsigned(const std::string& name, unsigned value)
{
    return Element(name, "unsigned int", std::to_string(value));
}
inline std::string Vector3Element(const std::string& name, const Vec3& v)
{
    return "<" + name + " type=\"Vector3\">\n" + FloatElement("X", v.x) + FloatElement("Y", v.y) +
           FloatElement("Z", v.z) + "</" + name + ">\n";
}
inline std::string Vector2Element(const std::string& name, const Vec2& v)
{
    return "<" + name + " type=\"Vector2\">\n" + FloatElement("X", v.x) + FloatElement("Y", v.y) + "</" + name + ">\n";
}
inline std::string ColorElement(const std::string& name, std::uint32_t value)
{
    // The colour goes out as a decimal unsigned int inside a Value child.
    return "<" + name + " type=\"Color\">\n" + Unsigned("Value", value) + "</" + name + ">\n";
}

inline std::string TransformItem(const Vec3& local, const Vec3& world, const Vec3& localRotation,
                                 const Vec3& worldRotation, const Vec3& localScale, const Vec3& worldScale)
{
    // The transform is always written enabled, with both the local and world values, so the
    // document carries the world values precomputed.
    return "<Item type=\"Transform\">\n" + Bool("IsEnabled", true) + Vector3Element("LocalPosition", local) +
           Vector3Element("WorldPosition", world) + Vector3Element("LocalRotation", localRotation) +
           Vector3Element("WorldRotation", worldRotation) + Vector3Element("LocalScale", localScale) +
           Vector3Element("WorldScale", worldScale) + "</Item>\n";
}

inline std::string CameraItem(const CameraDesc& c)
{
    return "<Item type=\"Camera\">\n" + Bool("IsEnabled", c.enabled) + ColorElement("BackgroundColor", c.background) +
           Bool("Is3D", c.is3D) + FloatElement("ViewSize", c.viewSize) + FloatElement("Near", c.nearPlane) +
           FloatElement("Far", c.farPlane) + Vector2Element("Offset", c.offset) + Vector2Element("Size", c.size) +
           "</Item>\n";
}

inline std::string StateItem(const StateDesc& s)
{
    return "<Item type=\"AnimationState\">\n" + Element("Name", "std::string", s.name) +
           Unsigned("StartIndex", s.start) + Unsigned("EndIndex", s.end) + Bool("IsLoop", s.loop) +
           FloatElement("SecondsPerFrame", s.secondsPerFrame) + "</Item>\n";
}

inline std::string SpriteItem(const SpriteDesc& s)
{
    std::string states;
    for (const StateDesc& state : s.states) states += StateItem(state);
    // IsFlip holds two unnamed Item bools, X first and then Y. An empty state list is written as a
    // single space between the tags, the same form as empty Childrens.
    return "<Item type=\"SpriteRenderer\">\n" + Bool("IsEnabled", s.enabled) + Bool("Visibility", s.visible) +
           Element("SpritePath", "std::string", s.path) + ColorElement("Color", s.color) + "<IsFlip>\n" +
           Bool("Item", s.flipX) + Bool("Item", s.flipY) + "</IsFlip>\n<Animation type=\"Animation\">\n" +
           Bool("PlayOnAwake", s.playOnAwake) + "<AnimationStatesList>" + (states.empty() ? " " : "\n" + states) +
           "</AnimationStatesList>\n</Animation>\n</Item>\n";
}

// The hierarchy is additive: world position and rotation are the parent's plus the
// local ones, world scale the parent's times the local one.
inline std::string ObjectBody(const ObjectDesc& o, const Vec3& parentWorld, const Vec3& parentRotation,
                              const Vec3& parentScale)
{
    // Parent world (1, 2, 0) plus child position (3, 0, 0) gives world (4, 2, 0). Rotation is
    // added per axis, and the position is not rotated by the parent's rotation.
    const Vec3 world{parentWorld.x + o.position.x, parentWorld.y + o.position.y, parentWorld.z + o.position.z};
    const Vec3 worldRotation{parentRotation.x + o.rotation.x, parentRotation.y + o.rotation.y,
                             parentRotation.z + o.rotation.z};
    // Parent scale 2 times child scale 0.5 gives world scale 1 on that axis.
    const Vec3 worldScale{parentScale.x * o.scale.x, parentScale.y * o.scale.y, parentScale.z * o.scale.z};
    std::string text =
        Element("Name", "std::string", o.name) + Element("Tag", "std::string", "") + Bool("IsActive", o.active);
    // With no children, the element holds a single space instead of nested items.
    if (o.children.empty()) {
        text += "<Childrens> </Childrens>\n";
    } else {
        text += "<Childrens>\n";
        for (const ObjectDesc& child : o.children)
            text += "<Item type=\"GameObject\">\n" + ObjectBody(child, world, worldRotation, worldScale) + "</Item>\n";
        text += "</Childrens>\n";
    }
    // The Transform always comes first, then the camera, the sprites, the bare components, and
    // finally the raw items.
    text += "<Components>\n" + TransformItem(o.position, world, o.rotation, worldRotation, o.scale, worldScale);
    if (o.camera) text += CameraItem(*o.camera);
    for (const SpriteDesc& sprite : o.sprites) text += SpriteItem(sprite);
    for (const std::string& type : o.components)
        text += "<Item type=\"" + type + "\">\n" + Bool("IsEnabled", true) + "</Item>\n";
    for (const std::string& item : o.items) text += item;
    text += "</Components>\n";
    return text;
}

inline std::string LevelDocument(const std::string& levelName, const std::vector<ObjectDesc>& objects)
{
    ObjectDesc root;
    root.name = levelName;
    // The root sits at the origin with scale 1, so each top-level object's world transform equals
    // its local one.
    root.children = objects;
    return "<Serialiser type=\"Level\">\n<Root type=\"GameObject\">\n" + ObjectBody(root, {}, {}, {1.0f, 1.0f, 1.0f}) +
           "</Root>\n</Serialiser>";
}

// Describes a sprite sheet by its rows, columns and pixels per unit.
inline std::string SpriteDescription(unsigned rows, unsigned columns, int pixelPerUnit)
{
    return "<Serialiser type=\"Sprite\">\n" + Unsigned("Row", rows) + Unsigned("Column", columns) +
           Element("PixelPerUnit", "int", std::to_string(pixelPerUnit)) + "</Serialiser>";
}

inline void WriteText(const std::filesystem::path& path, const std::string& text)
{
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    // Binary mode, so the text is written without newline translation.
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// An image: width x height pixels of `channels` bytes, top row first.
struct Image {
    int width = 0;
    int height = 0;
    int channels = 4;
    std::vector<unsigned char> pixels;

    Image() = default;
    Image(int w, int h, int c) : width(w), height(h), channels(c), pixels(static_cast<std::size_t>(w * h * c), 0) {}
    // The pixel offset is (y * width + x) * channels; at width 160 with 4 channels, (2, 1) gives
    // 648. x and y must lie inside the image.
    unsigned char* At(int x, int y) { return &pixels[static_cast<std::size_t>((y * width + x) * channels)]; }
    const unsigned char* At(int x, int y) const
    {
        return &pixels[static_cast<std::size_t>((y * width + x) * channels)];
    }
    // Covers the half-open rectangle [x0, x1) by [y0, y1). The value bytes fill channels from 0
    // upward; if there are fewer values than channels, the remaining channels keep their bytes.
    void Fill(int x0, int y0, int x1, int y1, std::initializer_list<unsigned char> value)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                int c = 0;
                for (unsigned char v : value) At(x, y)[c++] = v;
            }
    }
};

inline bool WritePNG(const std::filesystem::path& path, const Image& image)
{
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    // The row stride is width * channels with no padding, matching the layout of pixels. stb
    // returns 0 on failure, which becomes false here.
    return stbi_write_png(path.string().c_str(), image.width, image.height, image.channels, image.pixels.data(),
                          image.width * image.channels) != 0;
}

// An image file as RGB (empty when unreadable).
inline Image ReadRGB(const std::filesystem::path& path)
{
    Image image;
    int channels = 0;
    // Requesting 3 channels makes stb convert every file to RGB; channels receives the file's own
    // count and is not used afterwards.
    unsigned char* pixels = stbi_load(path.string().c_str(), &image.width, &image.height, &channels, 3);
    if (!pixels) return Image();
    image.channels = 3;
    // The pixels are copied before stb's buffer is freed, so the image owns its own storage.
    image.pixels.assign(pixels, pixels + image.width * image.height * 3);
    stbi_image_free(pixels);
    return image;
}

// Pixels whose channels differ by more than `tolerance` somewhere. Images of different
// sizes or channel counts differ everywhere: the count is the larger image's pixels.
inline long CountDifferentPixels(const Image& a, const Image& b, int tolerance)
{
    if (a.width != b.width || a.height != b.height || a.channels != b.channels)
        return std::max(static_cast<long>(a.width) * a.height, static_cast<long>(b.width) * b.height);
    long count = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            for (int c = 0; c < a.channels; ++c) {
                int d = static_cast<int>(a.At(x, y)[c]) - static_cast<int>(b.At(x, y)[c]);
                // The break stops at the first out-of-range channel, so each pixel is counted once
                // however many of its channels differ.
                if (d > tolerance || d < -tolerance) {
                    ++count;
                    break;
                }
            }
    return count;
}

// The allowance of the golden-image comparisons. The software rasteriser draws the
// same picture to the bit from run to run; the allowance only absorbs rounding of
// another build of it, and is small enough that a sprite moved by one pixel fails.
constexpr int kGoldenChannelTolerance = 2;
// Up to this many pixels may exceed the channel allowance before a golden comparison fails.
constexpr long kGoldenPixelTolerance = 4;

// Whether `actual` matches `expected`: the same size and channel count, not empty,
// and at most `pixelTolerance` pixels with a channel more than `channelTolerance`
// away from the expected one.
inline ::testing::AssertionResult ImagesMatch(const Image& expected, const Image& actual, int channelTolerance,
                                              long pixelTolerance)
{
    // Checked first, so two empty images fail instead of matching with zero differing pixels.
    if (expected.width <= 0 || expected.height <= 0 || actual.width <= 0 || actual.height <= 0)
        return ::testing::AssertionFailure()
               << "an image is empty (expected " << expected.width << " x " << expected.height << ", actual "
               << actual.width << " x " << actual.height << ")";
    if (expected.width != actual.width || expected.height != actual.height || expected.channels != actual.channels)
        return ::testing::AssertionFailure()
               << "sizes differ: expected " << expected.width << " x " << expected.height << " x " << expected.channels
               << ", actual " << actual.width << " x " << actual.height << " x " << actual.channels;
    const long differing = CountDifferentPixels(expected, actual, channelTolerance);
    if (differing > pixelTolerance)
        return ::testing::AssertionFailure() << differing << " pixels differ by more than " << channelTolerance
                                             << " (at most " << pixelTolerance << " may)";
    // Success still reports the count, so near-misses show up in the test output.
    return ::testing::AssertionSuccess() << differing << " pixels differ";
}

} // namespace SceneText
