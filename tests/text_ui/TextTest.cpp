// Text and fonts: layout against hand-computed glyph metrics, bytes the font has no
// glyph for, fonts loaded from files, documents, the view-test estimate, drawing.

#include "UiFixture.h"

#include "graphics/Font.h"
#include "graphics/GraphicEngine.h"
#include "graphics/Text.h"
#include "reflection/Serialiser.h"
#include "scene/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <thread>

using namespace UiTesting;

namespace {

// A font of two glyphs with chosen metrics (an odd width and odd rows, so the
// truncating halves show).
Font HandFont()
{
    Font font("hand.ttf");
    Glyph a;
    a.width = 40;
    a.rows = 60;
    a.bearingLeft = 5;
    a.bearingTop = 60;
    a.advance = 50 << 6;
    Glyph b;
    b.width = 31;
    b.rows = 71;
    b.bearingLeft = 3;
    b.bearingTop = 70;
    b.advance = (36 << 6) + 63; // the fraction of a pixel is dropped
    font.characters['A'] = a;
    font.characters['b'] = b;
    font.characters['\n'] = Glyph{};
    return font;
}

struct Expected {
    char code;
    float x, y, width, height;
};

struct LayoutCase {
    const char* name;
    std::string text;
    int size;
    unsigned h, v;
    std::vector<Expected> expected;
};

// Hand computation, with s = size / 100:
//   line measure = sum of (bearingLeft + width div 2) / 100 * s  ("Ab": 25 + 18 -> 0.43 s)
//   x = (width div 2 + bearingLeft) / 100 * s + pen - measure * {0, 1, 2}
//   y = (bearingTop - rows div 2) / 100 * s - line * s + {0, 0.5, 1} * (line feeds - 0.5) * s
//   pen += (advance >> 6) / 100 * s                        (A: 0.5 s, b: 0.36 s)
const std::vector<LayoutCase> kLayoutCases = {
    {"LeftTop",
     "Ab",
     100,
     Text::LEFT,
     Text::TOP,
     {{'A', 0.25f, 0.30f, 0.40f, 0.60f}, {'b', 0.68f, 0.35f, 0.31f, 0.71f}}},
    {"CenterTop",
     "Ab",
     100,
     Text::CENTER,
     Text::TOP,
     {{'A', -0.18f, 0.30f, 0.40f, 0.60f}, {'b', 0.25f, 0.35f, 0.31f, 0.71f}}},
    {"RightTop",
     "Ab",
     100,
     Text::RIGHT,
     Text::TOP,
     {{'A', -0.61f, 0.30f, 0.40f, 0.60f}, {'b', -0.18f, 0.35f, 0.31f, 0.71f}}},
    {"LeftMiddleOneLine",
     "Ab",
     100,
     Text::LEFT,
     Text::MIDDLE,
     {{'A', 0.25f, 0.05f, 0.40f, 0.60f}, {'b', 0.68f, 0.10f, 0.31f, 0.71f}}},
    {"LeftBottomOneLine",
     "Ab",
     100,
     Text::LEFT,
     Text::BOTTOM,
     {{'A', 0.25f, -0.20f, 0.40f, 0.60f}, {'b', 0.68f, -0.15f, 0.31f, 0.71f}}},
    // Two lines: the second one is s lower; the pen starts again at 0.
    {"TwoLinesTop",
     "A\nb",
     100,
     Text::LEFT,
     Text::TOP,
     {{'A', 0.25f, 0.30f, 0.40f, 0.60f}, {'b', 0.18f, -0.65f, 0.31f, 0.71f}}},
    // BOTTOM with one line feed moves the block up by 0.5 s.
    {"TwoLinesBottomHalfSize",
     "A\nb",
     50,
     Text::LEFT,
     Text::BOTTOM,
     {{'A', 0.125f, 0.40f, 0.20f, 0.30f}, {'b', 0.09f, -0.075f, 0.155f, 0.355f}}},
    // Each line is centred on its own measure.
    {"TwoLinesCenterMiddle",
     "Ab\nA",
     100,
     Text::CENTER,
     Text::MIDDLE,
     {{'A', -0.18f, 0.55f, 0.40f, 0.60f}, {'b', 0.25f, 0.60f, 0.31f, 0.71f}, {'A', 0.0f, -0.45f, 0.40f, 0.60f}}},
    {"EmptyLines", "\n\nA", 100, Text::RIGHT, Text::TOP, {{'A', -0.25f, -1.70f, 0.40f, 0.60f}}},
};

class TextLayout : public ::testing::TestWithParam<LayoutCase> {};

} // namespace

TEST_P(TextLayout, PlacesGlyphsAsHandComputed)
{
    const LayoutCase& c = GetParam();
    Font font = HandFont();
    Text text;
    text.font = &font;
    text.text = c.text;
    text.fontSize = c.size;
    text.hAlignment = c.h;
    text.vAlignment = c.v;
    const std::vector<Text::Placement> layout = text.GetLayout();
    ASSERT_EQ(layout.size(), c.expected.size());
    for (std::size_t i = 0; i < layout.size(); ++i) {
        SCOPED_TRACE("character " + std::to_string(i));
        EXPECT_EQ(layout[i].code, c.expected[i].code);
        EXPECT_NEAR(layout[i].x, c.expected[i].x, 1e-5f);
        EXPECT_NEAR(layout[i].y, c.expected[i].y, 1e-5f);
        EXPECT_NEAR(layout[i].width, c.expected[i].width, 1e-5f);
        EXPECT_NEAR(layout[i].height, c.expected[i].height, 1e-5f);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TextLayout, ::testing::ValuesIn(kLayoutCases),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

TEST(TextGlyphs, BytesWithoutGlyphDrawNothingAdvanceNothingAndLeaveTheFontAlone)
{
    Font font = HandFont();
    const std::size_t glyphs = font.characters.size();
    Text plain;
    plain.font = &font;
    plain.text = "Ab";
    Text accented;
    accented.font = &font;
    accented.text = "A\xC3\xA9"
                    "b"; // a two-byte UTF-8 letter between A and b
    const std::vector<Text::Placement> expected = plain.GetLayout();
    const std::vector<Text::Placement> layout = accented.GetLayout();
    ASSERT_EQ(layout.size(), 4u);
    EXPECT_EQ(layout[1].width, 0.0f);
    EXPECT_EQ(layout[1].height, 0.0f);
    EXPECT_EQ(layout[2].width, 0.0f);
    EXPECT_FLOAT_EQ(layout[3].x, expected[1].x) << "the bytes above 127 advanced the pen";
    EXPECT_FLOAT_EQ(layout[3].y, expected[1].y);
    EXPECT_EQ(font.characters.size(), glyphs) << "laying out a text changed the shared font";
    EXPECT_EQ(font.characters.count(static_cast<char>(0xC3)), 0u);
}

TEST(TextGlyphs, TextsSharingAFontLayOutConcurrently)
{
    Font font = HandFont();
    const std::size_t glyphs = font.characters.size();
    Text reference;
    reference.font = &font;
    reference.text = "Ab\xFF\nb\x80"
                     "A";
    const std::vector<Text::Placement> expected = reference.GetLayout();

    std::vector<std::thread> readers;
    std::vector<int> mismatches(4, 0);
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&, t]() {
            Text text;
            text.font = &font;
            text.text = reference.text;
            for (int i = 0; i < 500; ++i) {
                const std::vector<Text::Placement> layout = text.GetLayout();
                if (layout.size() != expected.size() || layout.back().x != expected.back().x) ++mismatches[t];
            }
        });
    }
    for (std::thread& reader : readers) reader.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(mismatches[t], 0) << "reader " << t;
    EXPECT_EQ(font.characters.size(), glyphs);
}

// ----------------------------------------------------------------------------- engine

namespace {

ObjectDesc TextObject(const std::string& name, const TextDesc& desc, Vec3 at = {})
{
    ObjectDesc object(name, at);
    object.items.push_back(TextItem(desc));
    return object;
}

} // namespace

using TextEngineTest = UiTest;

TEST_F(TextEngineTest, EngineLoadsBothFontsOnceAndTheDefaultIsArial)
{
    GraphicEngine& graphics = Graphics();
    ASSERT_NE(graphics.defaultFont, nullptr);
    EXPECT_EQ(graphics.defaultFont->GetFilePath(), "LumoraLib/arial.ttf");
    EXPECT_EQ(graphics.fontCache.size(), 2u);
    Font* lettering = graphics.LoadFont("LumoraLib/VTC Letterer Pro Regular.ttf");
    ASSERT_NE(lettering, nullptr);
    EXPECT_EQ(graphics.LoadFont("LumoraLib/VTC Letterer Pro Regular.ttf"), lettering);
    EXPECT_EQ(graphics.fontCache.size(), 2u);
    EXPECT_EQ(lettering->characters.size(), 128u);

    // Glyph records as FreeType measures them at a pixel height of 100.
    const Glyph& h = lettering->GetGlyph('H');
    EXPECT_GT(h.width, 40);
    EXPECT_GT(h.rows, 60);
    EXPECT_LT(h.rows, 100);
    EXPECT_EQ(h.bearingTop, h.rows) << "H stands on the baseline";
    EXPECT_EQ(h.advance % 64, 0u);
    EXPECT_GT(h.advance >> 6, static_cast<unsigned>(h.width));
    const Glyph& space = lettering->GetGlyph(' ');
    EXPECT_EQ(space.width, 0);
    EXPECT_GT(space.advance, 0u);
    const Glyph& g = lettering->GetGlyph('g');
    EXPECT_LT(g.bearingTop, g.rows) << "g reaches below the baseline";
}

TEST_F(TextEngineTest, MissingOrBrokenFontFilesGiveNullAndAreNotCached)
{
    GraphicEngine& graphics = Graphics();
    WriteText("Assets/Fonts/Broken.ttf", "not a font");
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_EQ(graphics.LoadFont("Assets/Fonts/Missing.ttf"), nullptr);
        EXPECT_EQ(graphics.LoadFont("Assets/Fonts/Broken.ttf"), nullptr);
    }
    EXPECT_EQ(graphics.fontCache.size(), 2u);
    // Each is reported once however often it is asked for, with the reason.
    EXPECT_EQ(CountLogged(logMark, "Font could not be loaded: "), 2u);
    EXPECT_EQ(CountLogged(logMark, "Font could not be loaded: Assets/Fonts/Missing.ttf (the file cannot be opened)"),
              1u);
    EXPECT_EQ(CountLogged(logMark, "Font could not be loaded: Assets/Fonts/Broken.ttf (not a font file)"), 1u);
    // A font that appears later is loaded then.
    std::filesystem::copy_file("LumoraLib/arial.ttf", "Assets/Fonts/Missing.ttf");
    EXPECT_NE(graphics.LoadFont("Assets/Fonts/Missing.ttf"), nullptr);
}

TEST_F(TextEngineTest, AwakeLoadsTheNamedFontOrFallsBackToTheDefault)
{
    TextDesc named;
    named.text = "Hi";
    named.fontPath = "LumoraLib/arial.ttf";
    TextDesc missing;
    missing.text = "Hi";
    missing.fontPath = "Assets/Fonts/Missing.ttf";
    TextDesc standard;
    standard.text = "Hi";
    LoadLevel({CameraObject("Camera", {0, 0, -10}, 5.0f), TextObject("Named", named), TextObject("Missing", missing),
               TextObject("Standard", standard)});
    GraphicEngine& graphics = Graphics();
    EXPECT_EQ(Get<Text>("Named")->GetFont(), graphics.defaultFont);
    EXPECT_EQ(Get<Text>("Missing")->GetFont(), graphics.defaultFont);
    EXPECT_EQ(Get<Text>("Missing")->GetFontPath(), "Assets/Fonts/Missing.ttf");
    EXPECT_EQ(Get<Text>("Standard")->GetFont(), graphics.LoadFont("LumoraLib/VTC Letterer Pro Regular.ttf"));
    EXPECT_NE(Get<Text>("Standard")->GetFont(), graphics.defaultFont);
    EXPECT_EQ(Get<Text>("Standard")->GetShader(), graphics.shaders[1]);
}

TEST_F(TextEngineTest, EveryCharacterButLineFeedsIsOneDraw)
{
    TextDesc lines;
    lines.text = "Hi\nthere";
    TextDesc accented;
    accented.text = "caf\xC3\xA9";
    TextDesc empty;
    TextDesc hidden;
    hidden.text = "hidden";
    hidden.visible = false;
    LoadLevel({CameraObject("Camera", {0, 0, -10}, 5.0f), TextObject("Lines", lines), TextObject("Accented", accented),
               TextObject("Empty", empty), TextObject("Hidden", hidden)});
    Font* font = Get<Text>("Accented")->GetFont();
    const std::size_t glyphs = font->characters.size();
    Frame();
    EXPECT_EQ(Graphics().drawCount, 7 + 5);
    Frame();
    EXPECT_EQ(Graphics().drawCount, 7 + 5);
    EXPECT_EQ(font->characters.size(), glyphs) << "drawing changed the shared font";

    Text* hiddenText = Get<Text>("Hidden");
    hiddenText->visibility = true;
    Frame();
    EXPECT_EQ(Graphics().drawCount, 7 + 5 + 6);
    EXPECT_EQ(hiddenText->text, "hidden");
}

TEST_F(TextEngineTest, DocumentsStoreTheVerticalAlignmentUnderALowerCaseV)
{
    TextDesc lower;
    lower.text = "A";
    lower.vAlignment = 2;
    lower.hAlignment = 1;
    TextDesc upper = lower;
    upper.vAlignmentElement = "V. Alignment";
    LoadLevel({TextObject("Lower", lower), TextObject("Upper", upper)});
    Text* read = Get<Text>("Lower");
    EXPECT_EQ(read->vAlignment.index, Text::BOTTOM);
    EXPECT_EQ(read->hAlignment.index, Text::CENTER);
    EXPECT_EQ(Get<Text>("Upper")->vAlignment.index, Text::TOP) << "an upper-case V names no element of a text";

    read->text = "Written\nback";
    read->fontSize = 42;
    read->color = 0x11223344u;
    Serialisation::Serialiser writer;
    Text* written = read;
    writer.Element("Serialiser", written);
    const std::string document = writer.GetText();
    const char* order[] = {"<IsEnabled",
                           "<Text type=\"std::string\">Written\nback</Text>",
                           "<Font Path type=\"std::string\">LumoraLib/VTC Letterer Pro Regular.ttf</Font Path>",
                           "<Size type=\"int\">42</Size>",
                           "<Visibility",
                           "<Color",
                           "<H. Alignment",
                           "<v. Alignment"};
    std::size_t at = 0;
    for (const char* element : order) {
        const std::size_t found = document.find(element, at);
        ASSERT_NE(found, std::string::npos) << element << " missing or out of order in\n" << document;
        at = found;
    }
    EXPECT_EQ(document.find("V. Alignment"), std::string::npos);

    Serialisation::Serialiser reader(document);
    Text* copy = nullptr;
    reader.Element("Serialiser", copy);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->text, "Written\nback");
    EXPECT_EQ(copy->fontSize, 42);
    EXPECT_EQ(copy->color, 0x11223344u);
    EXPECT_EQ(copy->vAlignment.index, Text::BOTTOM);
    EXPECT_EQ(copy->GetFont(), nullptr) << "the font is loaded at awake, never read";
    delete copy;
}

// The engine's view test reaches 2 x View Size plus the text's estimated extent: with
// View Size 1 a text is drawn while its origin is nearer than 2 + extent. "abcd" at
// size 100 is estimated 2 wide and 1 high; turned by 90 degrees, 1 wide and 2 high; at
// size 50 and scale (2, 3), 2 wide and 1.5 high.
TEST_F(TextEngineTest, ViewTestUsesTheEstimateFromCharacterCountAndAxes)
{
    struct Row {
        const char* name;
        Vec3 position, rotation, scale;
        int size;
        bool drawn;
    } rows[] = {
        {"wide, inside", {3.9f, 0, 0}, {}, {1, 1, 1}, 100, true},
        {"wide, outside", {4.1f, 0, 0}, {}, {1, 1, 1}, 100, false},
        {"high, inside", {0, 2.9f, 0}, {}, {1, 1, 1}, 100, true},
        {"high, outside", {0, 3.1f, 0}, {}, {1, 1, 1}, 100, false},
        {"turned, inside", {2.9f, 0, 0}, {0, 0, 90}, {1, 1, 1}, 100, true},
        {"turned, outside", {3.1f, 0, 0}, {0, 0, 90}, {1, 1, 1}, 100, false},
        {"turned, high", {0, 3.9f, 0}, {0, 0, 90}, {1, 1, 1}, 100, true},
        {"scaled, inside", {0, 3.4f, 0}, {}, {2, 3, 1}, 50, true},
        {"scaled, outside", {0, 3.6f, 0}, {}, {2, 3, 1}, 50, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TextDesc desc;
        desc.text = "abcd";
        desc.size = row.size;
        ObjectDesc text = TextObject("Text", desc, row.position);
        text.rotation = row.rotation;
        text.scale = row.scale;
        LoadLevel({CameraObject("Camera", {0, 0, -10}, 1.0f), text});
        Frame();
        EXPECT_EQ(Graphics().drawCount, row.drawn ? 4 : 0);
    }
}

// ----------------------------------------------------------------------------- drawing

using WindowedTextTest = WindowedUiTest;

// Characters are gathered from the font's atlas into one draw call; drawn one call each
// from their own glyph textures they give the same picture.
TEST_F(WindowedTextTest, GatheredCharactersLookLikeOneDrawEach)
{
    TextDesc desc;
    desc.text = "Hg\nAy";
    desc.size = 50;
    ObjectDesc text = TextObject("Text", desc, {-1.0f, 0.5f, 0});
    text.rotation = {0, 0, 10};
    LoadLevel({CameraObject("Camera", {0, 0, -10}, 1.0f, 0x000000FFu), text});
    Frame();
    EXPECT_EQ(Graphics().drawCount, 4);
    EXPECT_EQ(Graphics().GetDrawCallCount(), 1);
    const Image gathered = ReadBackBuffer();

    Graphics().batching = false;
    Frame();
    EXPECT_EQ(Graphics().drawCount, 4);
    EXPECT_EQ(Graphics().GetDrawCallCount(), 4);
    const Image single = ReadBackBuffer();
    EXPECT_TRUE(ImagesMatch(single, gathered, 2, 2));

    // The middle of the H's bitmap is on its cross bar: white. 60 pixels per unit, the
    // object's origin at (-1, 0.5), turned by 10 degrees.
    const Text::Placement h = Get<Text>("Text")->GetLayout().at(0);
    const float turn = 10.0f * 3.1415927f / 180.0f;
    const float wx = -1.0f + h.x * std::cos(turn) - h.y * std::sin(turn);
    const float wy = 0.5f + h.x * std::sin(turn) + h.y * std::cos(turn);
    const int px = static_cast<int>(80.0f + wx * 60.0f);
    const int py = static_cast<int>(60.0f - wy * 60.0f);
    long lit = 0;
    for (int y = py - 1; y <= py + 1; ++y)
        for (int x = px - 1; x <= px + 1; ++x) lit += gathered.At(x, y)[0] > 200 ? 1 : 0;
    EXPECT_GE(lit, 3) << "no white at the H's cross bar (" << px << ", " << py << ")";
    EXPECT_LT(gathered.At(150, 110)[0], 10) << "text drawn far from its place";
}

// Hierarchy order is the layering, whether the characters are gathered or not: a
// sprite before the text lies under it, a sprite after it covers it.
TEST_F(WindowedTextTest, TextKeepsItsPlaceBetweenSprites)
{
    Image white(10, 10, 4);
    white.Fill(0, 0, 10, 10, {255, 255, 255, 255});
    ASSERT_TRUE(WritePNG("Assets/Sprites/White.png", white));
    auto square = [](const std::string& name, Vec3 at, Vec3 scale, std::uint32_t color) {
        ObjectDesc object(name, at);
        object.scale = scale;
        SpriteDesc sprite;
        sprite.path = "Assets/Sprites/White.png";
        sprite.color = color;
        object.items.push_back(SpriteItem(sprite));
        return object;
    };
    TextDesc desc;
    desc.text = "HHHH";
    desc.size = 40;
    desc.color = 0xFFFFFFFFu;
    // 60 pixels per unit: the blue square under the whole text, the red one (x from -0.3
    // to 1.3) over its right part.
    LoadLevel({CameraObject("Camera", {0, 0, -10}, 1.0f, 0x000000FFu),
               square("Under", {0, 0, 0}, {30, 15, 1}, 0x0000FFFFu), TextObject("Text", desc, {-1.2f, -0.1f, 0}),
               square("Over", {0.5f, 0, 0}, {16, 15, 1}, 0xFF0000FFu)});
    const std::vector<Text::Placement> placed = Get<Text>("Text")->GetLayout();
    ASSERT_EQ(placed.size(), 4u);
    ASSERT_LT(-1.2f + placed[0].x + placed[0].width / 2, -0.3f) << "the first H must lie left of the red square";
    ASSERT_GT(-1.2f + placed[3].x - placed[3].width / 2, -0.3f) << "the last H must lie on the red square";
    for (bool batching : {true, false}) {
        SCOPED_TRACE(batching ? "gathered" : "one call each");
        Graphics().batching = batching;
        Frame();
        EXPECT_EQ(Graphics().drawCount, 6);
        // Gathered: the blue square, the four characters and the red square are three
        // runs (sprite program, font program, sprite program) of one batch; one call
        // each: six draws.
        EXPECT_EQ(Graphics().GetDrawCallCount(), batching ? 3 : 6);
        const Image image = ReadBackBuffer();
        std::vector<Text::Placement> layout = Get<Text>("Text")->GetLayout();
        auto pixelOf = [](float wx, float wy) {
            return std::make_pair(static_cast<int>(80 + wx * 60), static_cast<int>(60 - wy * 60));
        };
        // The first H's cross bar lies over the blue square only: white.
        const auto [x0, y0] = pixelOf(-1.2f + layout[0].x, -0.1f + layout[0].y);
        EXPECT_GT(image.At(x0, y0)[0], 200);
        EXPECT_GT(image.At(x0, y0)[2], 200);
        // The last H's cross bar lies under the red square: red.
        const auto [x3, y3] = pixelOf(-1.2f + layout[3].x, -0.1f + layout[3].y);
        EXPECT_GT(image.At(x3, y3)[0], 200);
        EXPECT_LT(image.At(x3, y3)[2], 50);
        EXPECT_LT(image.At(x3, y3)[1], 50);
    }
}
