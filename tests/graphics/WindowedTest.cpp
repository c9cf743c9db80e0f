/*
 * Tests the graphics engine on a live OpenGL context: what it builds and uploads, and what it
 * draws, checked by reading back pixels. The fixture's helpers describe cameras and sprite
 * objects, `LoadLevel` builds the scene from them, `Render` or `Frame` draws it, and
 * `ReadBackBuffer` returns an image that `Pixel` inspects. Each test writes the PNG, shader and
 * description files it needs before loading them. It then checks log counts, cache sizes, draw
 * counts and the GL error state. `TestQuad` issues its own draw between `Start` and `Draw`, to
 * check that it keeps its place among batched sprites; `AcceptingShader` is a shader kind a
 * material will take.
 */
#include "graphics/GraphicsFixture.h"

#include "graphics/Asset.h"
#include "graphics/Camera.h"
#include "graphics/GraphicEngine.h"
#include "graphics/SpriteRenderer.h"
#include "reflection/Serialiser.h"
#include "scene/LevelManager.h"
#include "support/TestSupport.h"

#include <GL/glew.h>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace GraphicsTesting;

// A renderer that draws by itself through Start and Draw (as text glyphs do): a
// 0.5-unit square of the default texture in opaque green.
class TestQuad : public Renderer {
    LUMORA_OBJECT(TestQuad, "TestQuad")

public:
    TestQuad() = default;
    TestQuad(const TestQuad&) = default;

protected:
    // Takes the engine's first mesh and first shader; the first shader is the sprite program, as
    // `EngineBuildsItsObjectsOnTheContext` checks.
    void RendererAwake() override
    {
        GraphicEngine& graphics = SystemEngine::system->graphics;
        mesh = graphics.meshes[0];
        shader = graphics.shaders[0];
    }
    // The uniforms are set on the sprite program after `Start` and before `Draw`: scale 0.5 on x
    // and y, colour as four 0-255 integers, texture unit 0 bound to the engine's default white
    // texture, no flip and a texture offset of zero.
    void RendererUpdate() override
    {
        Start();
        const GLuint program = shader->GetShaderID();
        glUniform3f(glGetUniformLocation(program, "vertexScale"), 0.5f, 0.5f, 0.0f);
        glUniform4i(glGetUniformLocation(program, "setColor"), 0, 255, 0, 255);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, SystemEngine::system->graphics.textures[0]->GetTextureID());
        glUniform2i(glGetUniformLocation(program, "isFlip"), 0, 0);
        glUniform2f(glGetUniformLocation(program, "texturePos"), 0.0f, 0.0f);
        Draw();
    }
    // Matches `vertexScale`: half a unit across and up, no depth.
    Vector3 GetBoundingBoxSize() override { return Vector3(0.5f, 0.5f, 0.0f); }
};

// Serialising stores only what `Renderer` stores; reflection adds no fields.
LUMORA_OBJECT_IMPL(TestQuad)
void TestQuad::Serialise(Serialisation::Serialiser& serialiser) { Renderer::Serialise(serialiser); }
void TestQuad::InitReflection(Reflection::Type&) {}

// A shader kind that a material may take (the engine's own refuse).
class AcceptingShader : public Shader {
    LUMORA_OBJECT(AcceptingShader, "TestAcceptingShader")

public:
    AcceptingShader() = default;
    AcceptingShader(const AcceptingShader&) = default;
    // Nothing to prepare when the shader awakens.
    void ShaderAwake() override {}
};

LUMORA_OBJECT_IMPL(AcceptingShader)
void AcceptingShader::Serialise(Serialisation::Serialiser&) {}
void AcceptingShader::InitReflection(Reflection::Type&) {}

namespace {

// Names "S0" to "S47" for the batching test, which builds objects under these names and finds them
// again by the same call.
std::string SpriteName(int i)
{
    std::string name = "S";
    name += std::to_string(i);
    return name;
}

class WindowedTest : public WindowedGraphicsTest {
protected:
    // Registered after the base setup, so that a level description can list "TestQuad" among an
    // object's components.
    void SetUp() override
    {
        WindowedGraphicsTest::SetUp();
        Reflection::RegisterType<TestQuad>("TestQuad");
    }

    // Colour of a back-buffer pixel, (x, y) from the top left.
    static std::array<int, 4> Pixel(const Image& image, int x, int y)
    {
        // Reads four bytes from the pixel's first channel, so it suits only four-channel images
        // such as back-buffer reads.
        const unsigned char* p = image.At(x, y);
        return {p[0], p[1], p[2], p[3]};
    }

    // The texture's level 0 as RGBA.
    static std::vector<unsigned char> TexturePixels(const Sprite& sprite, int width, int height)
    {
        // Four bytes per pixel, because the read below asks for `GL_RGBA` bytes whatever the file
        // held.
        std::vector<unsigned char> pixels(static_cast<std::size_t>(width * height * 4));
        glBindTexture(GL_TEXTURE_2D, sprite.GetTextureID());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // Unbinds so that later draws do not find this texture bound.
        glBindTexture(GL_TEXTURE_2D, 0);
        return pixels;
    }

    static ObjectDesc CameraObject(const std::string& name, std::uint32_t background)
    {
        // Sprites sit at z 0, so a camera at z -10 sees them.
        ObjectDesc object{name, {0.0f, 0.0f, -10.0f}};
        object.camera = CameraDesc{};
        // At that scale the window spans 1.6 by 1.2 units, so world x 0 falls on column 80 and
        // world y 0 on row 60.
        object.camera->viewSize = 0.6f; // 100 pixels per unit in a 160 x 120 window
        // Packed as 0xRRGGBBAA, as the colour tests show; an alpha of 0 makes the camera clear
        // depth only.
        object.camera->background = background;
        return object;
    }
    static ObjectDesc SpriteObject(const std::string& name, const Vec3& position, const std::string& path,
                                   std::uint32_t color = 0xFFFFFFFFu)
    {
        ObjectDesc object{name, position};
        SpriteDesc sprite;
        sprite.path = path;
        sprite.color = color;
        object.sprites.push_back(sprite);
        return object;
    }
};

} // namespace

TEST_F(WindowedTest, EngineBuildsItsObjectsOnTheContext)
{
    // Every mesh must have both of its buffer names created on the context.
    GraphicEngine& graphics = Graphics();
    for (const Mesh& mesh : graphics.meshes) {
        EXPECT_NE(mesh.buffers[0], 0u);
        EXPECT_NE(mesh.buffers[1], 0u);
    }
    EXPECT_NE(graphics.textures[0]->GetTextureID(), 0u);
    EXPECT_EQ(graphics.textures[0]->GetFilePath(), "LumoraLib/DefaultWhite.png");
    ASSERT_EQ(graphics.shaders.size(), 3u);
    for (Shader* shader : graphics.shaders) EXPECT_NE(shader->GetShaderID(), 0u);
    // The particle program shares the sprite fragment file but is its own program.
    EXPECT_NE(graphics.shaders[0]->GetShaderID(), graphics.shaders[2]->GetShaderID());
    EXPECT_EQ(graphics.shaders[0]->GetTypeName(), "SpriteShader");
    EXPECT_EQ(graphics.shaders[1]->GetTypeName(), "FontShader");
    // The cache key hashes the vertex path followed directly by the fragment path.
    EXPECT_EQ(graphics.shaderCache.at(SystemEngine::Hash("LumoraLib/Default.vsLumoraLib/Sprite.fs")),
              graphics.shaders[0]);
    // No GL call made during engine setup left an error behind.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(WindowedTest, ImagesOfEveryChannelCountUploadAsTheyLook)
{
    // 5 pixels wide: rows of three-channel images are not multiples of four bytes.
    struct Case {
        int channels;
        std::vector<unsigned char> pixel; // the file's pixel
        std::vector<unsigned char> rgba;  // what the texture holds
    };
    // One channel is grey, so 90 becomes (90, 90, 90, 255); two channels are grey and alpha, so
    // (200, 100) becomes (200, 200, 200, 100).
    const Case cases[] = {
        {1, {90}, {90, 90, 90, 255}},
        {2, {200, 100}, {200, 200, 200, 100}},
        {3, {10, 20, 30}, {10, 20, 30, 255}},
        {4, {40, 50, 60, 70}, {40, 50, 60, 70}},
    };
    for (const Case& c : cases) {
        // Each image is 5 by 3, and column 4 gets every stored channel raised by one.
        Image image(5, 3, c.channels);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                for (int k = 0; k < c.channels; ++k)
                    image.At(x, y)[k] =
                        static_cast<unsigned char>(c.pixel[static_cast<std::size_t>(k)] + (x == 4 ? 1 : 0));
        const std::string path = "Assets/Channels" + std::to_string(c.channels) + ".png";
        ASSERT_TRUE(WritePNG(path, image));
        Sprite* sprite = Graphics().LoadSprite(path);
        // A failed load returns the default texture, so getting it here means the image did not
        // load.
        ASSERT_NE(sprite, Graphics().textures[0]) << path;
        const std::vector<unsigned char> pixels = TexturePixels(*sprite, 5, 3);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 5; ++x) {
                for (int k = 0; k < 4; ++k) {
                    int expected = c.rgba[static_cast<std::size_t>(k)];
                    // The last column is one brighter in every stored channel.
                    if (x == 4 && (k < 3 || c.channels == 2 || c.channels == 4)) ++expected;
                    ASSERT_EQ(pixels[static_cast<std::size_t>((y * 5 + x) * 4 + k)], expected)
                        << c.channels << " channels, pixel " << x << "," << y << " channel " << k;
                }
            }
        }
    }
}

// An image that is there but does not decode falls back like a missing one, and is
// reported once, with the decoder's reason, never as missing.
TEST_F(WindowedTest, UndecodableImageFallsBackWithItsReason)
{
    // The content starts like a PNG signature and then stops being one.
    WriteText("Assets/Broken.png", "\x89PNG but not really");
    const std::size_t cached = Graphics().textureCache.size();
    EXPECT_EQ(Graphics().LoadSprite("Assets/Broken.png"), Graphics().textures[0]);
    EXPECT_EQ(CountLogged(logMark, "Texture could not be decoded: Assets/Broken.png ("), 1u);
    EXPECT_EQ(CountLogged(logMark, "Texture File not found"), 0u);
    // A failed decode adds no cache entry and writes no description file beside the image.
    EXPECT_EQ(Graphics().textureCache.size(), cached);
    EXPECT_FALSE(std::filesystem::exists("Assets/Broken.png.data"));
}

TEST_F(WindowedTest, ShaderFailuresRaiseTheirMessages)
{
    const std::string good = "LumoraLib/Default.vs";
    WriteText("Shaders/BadVertex.vs", "#version 330 core\nvoid main() { gl_Position = undefinedThing; }\n");
    WriteText("Shaders/BadFragment.fs", "#version 330 core\nout vec4 c;\nvoid main() { c = nope; }\n");
    // Compiles alone, but a program needs a main function in every stage.
    WriteText("Shaders/Unlinked.fs", "#version 330 core\nout vec4 c;\nvoid helper() { c = vec4(1.0); }\n");
    struct Case {
        std::string vertex, fragment, message;
    };
    const Case cases[] = {
        {good, "Shaders/Missing.fs", "Shader File Not Found: Shaders/Missing.fs"},
        {"Shaders/Missing.vs", "LumoraLib/Sprite.fs", "Shader File Not Found: LumoraLib/Sprite.fs"},
        {"Shaders/BadVertex.vs", "LumoraLib/Sprite.fs", "Compile Vertex Fail: Shaders/BadVertex.vs"},
        {good, "Shaders/BadFragment.fs", "Compile Fragment Fail: Shaders/BadFragment.fs"},
        {good, "Shaders/Unlinked.fs", "Link Shader Fail: Shaders/Unlinked.fs"},
    };
    const std::size_t cached = Graphics().shaderCache.size();
    // Every case must throw; a case that returns is reported with its expected message.
    for (const Case& c : cases) {
        try {
            Graphics().LoadShader(c.vertex, c.fragment);
            ADD_FAILURE() << c.message << ": nothing thrown";
        } catch (const std::exception& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
    // None of the failures may leave a program in the cache or a description file behind.
    EXPECT_EQ(Graphics().shaderCache.size(), cached);
    EXPECT_FALSE(std::filesystem::exists("Shaders/Unlinked.fs.data"));
}

TEST_F(WindowedTest, ShaderDescriptionChoosesTheKind)
{
    std::filesystem::create_directories("Shaders");
    std::filesystem::copy_file("LumoraLib/Sprite.fs", "Shaders/Plain.fs");
    std::filesystem::copy_file("LumoraLib/Sprite.fs", "Shaders/Kind.fs");
    // The description names `FontShader`, so loading `Kind.fs` should yield that kind instead of
    // the plain one.
    WriteText("Shaders/Kind.fs.data", "<Serialiser type=\"FontShader\">\n</Serialiser>");

    Shader* plain = Graphics().LoadShader("LumoraLib/Default.vs", "Shaders/Plain.fs");
    EXPECT_EQ(plain->GetTypeName(), "Shader");
    EXPECT_NE(plain->GetShaderID(), 0u);
    EXPECT_EQ(plain->GetFilePath(), "Shaders/Plain.fs");
    // A fragment file with no description gets one written, naming the base kind.
    EXPECT_EQ(TestSupport::ReadFile("Shaders/Plain.fs.data"), "<Serialiser type=\"Shader\">\n</Serialiser>");
    // The same pair of paths returns the cached object.
    EXPECT_EQ(Graphics().LoadShader("LumoraLib/Default.vs", "Shaders/Plain.fs"), plain);

    Shader* kind = Graphics().LoadShader("LumoraLib/Default.vs", "Shaders/Kind.fs");
    EXPECT_EQ(kind->GetTypeName(), "FontShader");
    // Another vertex file makes another program.
    Shader* particle = Graphics().LoadShader("LumoraLib/Particle.vs", "Shaders/Plain.fs");
    EXPECT_NE(particle, plain);
    EXPECT_NE(particle->GetShaderID(), plain->GetShaderID());
}

TEST_F(WindowedTest, BatchedDrawsGiveThePictureOfOneDrawPerSprite)
{
    // Two textures in runs, translucent tints, flips, frames of a sheet, scales and a
    // turn, seen by an opaque camera and a see-through camera over a corner.
    Image pattern(16, 16, 4);
    // White overall, with a blue strip six pixels wide on the left, a translucent red band along
    // the top, and a fully transparent block at the bottom right.
    pattern.Fill(0, 0, 16, 16, {250, 240, 230, 255});
    pattern.Fill(0, 0, 6, 16, {30, 60, 200, 255});
    pattern.Fill(6, 0, 16, 4, {200, 40, 40, 180});
    pattern.Fill(12, 10, 16, 16, {0, 0, 0, 0});
    ASSERT_TRUE(WritePNG("Assets/Pattern.png", pattern));
    // Four by two frames of 16 pixels, three channels. Frame 5 sits at (16, 16) with colour (150,
    // 105, 128) and a white mark in its top-left, so flips and frame choice show.
    Image sheet(64, 32, 3);
    for (int frame = 0; frame < 8; ++frame) {
        const int x = (frame % 4) * 16, y = (frame / 4) * 16;
        sheet.Fill(x, y, x + 16, y + 16,
                   {static_cast<unsigned char>(30 * frame), static_cast<unsigned char>(255 - 30 * frame), 128});
        sheet.Fill(x + 1, y + 1, x + 5, y + 3, {255, 255, 255});
    }
    ASSERT_TRUE(WritePNG("Assets/Sheet.png", sheet));
    WriteText("Assets/Sheet.png.data", SpriteDescription(2, 4, 100));

    std::vector<ObjectDesc> objects = {CameraObject("Main Camera", 0x203040FFu)};
    // The corner camera's background alpha is 0, so its quarter of the window keeps the main
    // camera's picture.
    ObjectDesc corner = CameraObject("Corner Camera", 0x00000000u);
    corner.position = {0.3f, 0.2f, -10.0f};
    corner.camera->offset = {0.5f, 0.5f};
    corner.camera->size = {0.5f, 0.5f};
    objects.push_back(corner);
    for (int i = 0; i < 48; ++i) {
        // Textures alternate in runs of six: sprites 0-5 use the pattern, 6-11 the sheet, and so
        // on. Batching therefore has to break and restart.
        const bool sheetRun = (i / 6) % 2 == 1;
        // Twelve sprites a row, 0.1 units apart from -0.7, each row nudged right by 0.013; sprite
        // 13 sits at x -0.587.
        const float x = -0.7f + 0.1f * static_cast<float>(i % 12) + 0.013f * static_cast<float>(i / 12);
        const float y = 0.45f - 0.28f * static_cast<float>(i / 12);
        const std::uint32_t alpha = 0x60u + static_cast<std::uint32_t>(i * 4);
        ObjectDesc object =
            SpriteObject(SpriteName(i), {x, y, 0.0f}, sheetRun ? "Assets/Sheet.png" : "Assets/Pattern.png",
                         (0xFFFFFF00u - static_cast<std::uint32_t>(i) * 0x030507u * 256u) | alpha);
        // Sprites with `i % 4` equal to 0 are unflipped, 1 flips on x, 2 on y, and 3 on both.
        object.sprites[0].flipX = i % 4 == 1 || i % 4 == 3;
        object.sprites[0].flipY = i % 4 >= 2;
        object.sprites[0].states = {{"All", 0, 7, true, 1000.0f}};
        // Every fifth sprite is scaled, and sprites with `i % 7 == 3` are turned 30 degrees about
        // z.
        if (i % 5 == 0) object.scale = {2.0f, 1.5f, 1.0f};
        if (i % 7 == 3) object.rotation = {0.0f, 0.0f, 30.0f};
        objects.push_back(object);
    }
    LoadLevel(objects);
    for (int i = 0; i < 48; ++i) {
        SpriteRenderer* renderer = Find(SpriteName(i))->GetComponent<SpriteRenderer>();
        renderer->animation.ChangeAnimationState("All");
        // The state can only be chosen once the renderers exist; neighbouring sprites get
        // different frame indices.
        renderer->animation.SetIndex(static_cast<unsigned>(i % 8));
    }

    // The unbatched frame is the reference picture.
    Graphics().batching = false;
    Graphics().Render();
    const Image single = ReadBackBuffer();
    const int singleDraws = Graphics().drawCount;
    const int singleCalls = Graphics().GetDrawCallCount();

    Graphics().batching = true;
    Graphics().Render();
    const Image batched = ReadBackBuffer();
    EXPECT_EQ(Graphics().drawCount, singleDraws);
    // Without batching, each sprite drawn is its own draw call.
    EXPECT_EQ(singleCalls, singleDraws);
    // With batching, the calls must fall below a quarter of the sprites drawn.
    EXPECT_LT(Graphics().GetDrawCallCount(), singleDraws / 4);
    EXPECT_TRUE(ImagesMatch(single, batched, 0, 0));
    WritePNG("one-draw-per-sprite.png", single); // kept in the test folder for inspection
    WritePNG("batched.png", batched);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // The picture has the scene in it: most pixels are not the background.
    long covered = 0;
    // The scene must cover more than a third of the 19200 pixels, that is, more than 6400 pixels
    // that differ from the main background.
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            if (Pixel(batched, x, y) != std::array<int, 4>{0x20, 0x30, 0x40, 0xFF}) ++covered;
    EXPECT_GT(covered, 160 * 120 / 3);
    // More than 48 draws, because the corner camera draws some sprites a second time.
    EXPECT_GT(singleDraws, 48);
}

TEST_F(WindowedTest, RenderersDrawingByThemselvesKeepTheirPlaceInTheOrder)
{
    Image white(50, 50, 3);
    white.Fill(0, 0, 50, 50, {255, 255, 255});
    ASSERT_TRUE(WritePNG("Assets/White.png", white));
    // Red, then a green quad drawn by itself, then blue, each overlapping the one before.
    ObjectDesc quad{"Quad", {0.0f, 0.0f, 0.0f}};
    quad.components = {"TestQuad"};
    LoadLevel({CameraObject("Main Camera", 0x000000FFu),
               SpriteObject("Red", {-0.2f, 0.0f, 0.0f}, "Assets/White.png", 0xFF0000FFu), quad,
               SpriteObject("Blue", {0.2f, 0.0f, 0.0f}, "Assets/White.png", 0x0000FFFFu)});
    // Order must hold both with batching on and with it off.
    for (bool batching : {true, false}) {
        Graphics().batching = batching;
        Graphics().Render();
        const Image image = ReadBackBuffer();
        // Counting the quad among the drawn objects: red, the quad, and blue.
        EXPECT_EQ(Graphics().drawCount, 3);
        // Columns: red 35-84, green 55-104, blue 75-124 (50 pixels each).
        EXPECT_EQ(Pixel(image, 45, 60), (std::array<int, 4>{255, 0, 0, 255})) << batching;
        // Column 65 lies in both red and green; green wins because the quad comes after red.
        // Column 95 lies in green and blue, and blue wins.
        EXPECT_EQ(Pixel(image, 65, 60), (std::array<int, 4>{0, 255, 0, 255})) << batching;
        EXPECT_EQ(Pixel(image, 95, 60), (std::array<int, 4>{0, 0, 255, 255})) << batching;
        EXPECT_EQ(Pixel(image, 115, 60), (std::array<int, 4>{0, 0, 255, 255})) << batching;
    }
}

TEST_F(WindowedTest, SeeThroughCameraKeepsTheImageBeneath)
{
    Image white(10, 10, 3);
    white.Fill(0, 0, 10, 10, {255, 255, 255});
    ASSERT_TRUE(WritePNG("Assets/Dot.png", white));
    ObjectDesc over = CameraObject("Over", 0x00FF0000u); // alpha 0: clears depth only
    over.camera->offset = {0.5f, 0.0f};
    over.camera->size = {0.5f, 1.0f};
    ObjectDesc opaque = CameraObject("Opaque", 0x0000FFFFu);
    opaque.camera->offset = {0.0f, 0.5f};
    opaque.camera->size = {0.25f, 0.5f};
    // Cameras draw in the listed order, so "Over" and "Opaque" come after "Under".
    LoadLevel({CameraObject("Under", 0xFF0000FFu), over, opaque,
               SpriteObject("Dot", {0.0f, 0.0f, 0.0f}, "Assets/Dot.png", 0xFFFF00FFu)});
    Graphics().Render();
    const Image image = ReadBackBuffer();
    // The dot is drawn once per camera.
    EXPECT_EQ(Graphics().drawCount, 3);
    EXPECT_EQ(Pixel(image, 120, 100), (std::array<int, 4>{255, 0, 0, 255})); // beneath "Over": still red
    // "Opaque" covers columns 0-39 of the top half, so (20, 20) shows its blue.
    EXPECT_EQ(Pixel(image, 20, 20), (std::array<int, 4>{0, 0, 255, 255}));   // "Opaque" cleared its corner
    EXPECT_EQ(Pixel(image, 60, 100), (std::array<int, 4>{255, 0, 0, 255}));  // outside both
    EXPECT_EQ(Pixel(image, 80, 60), (std::array<int, 4>{255, 255, 0, 255})); // the dot, centred
    // "Over" shows the dot at half scale at the centre of its half: (120, 60).
    EXPECT_EQ(Pixel(image, 120, 60), (std::array<int, 4>{255, 255, 0, 255}));
}

// A task loads a level additively (its renderers awaken on the task's thread): the
// sprite's image is decoded there, uploaded on the thread of the OpenGL context, and
// drawn in the next frame.
TEST_F(WindowedTest, AsynchronousAdditiveLoadDrawsItsSprites)
{
    Image red(4, 4, 4);
    red.Fill(0, 0, 4, 4, {255, 0, 0, 255});
    ASSERT_TRUE(WritePNG("Assets/Sprites/Red.png", red));
    WriteText("Assets/Sprites/Red.png.data", SpriteDescription(1, 1, 4)); // one unit: 100 pixels
    WriteText("Assets/Levels/Extra.lumora",
              LevelDocument("Extra", {SpriteObject("Red", {0.0f, 0.0f, 0.0f}, "Assets/Sprites/Red.png")}));
    LoadLevel({CameraObject("Camera", 0x0000FFFFu)});
    Frame();
    // Before the load, the centre shows only the camera's blue.
    EXPECT_EQ(Pixel(ReadBackBuffer(), 80, 60), (std::array<int, 4>{0, 0, 255, 255}));
    while (glGetError() != GL_NO_ERROR) {} // what earlier tests left

    LevelManager::LoadLevelAsyncAdditive("Assets/Levels/Extra.lumora");
    // Runs frames, at most 2000, until the level exists and no task is pending, so that the upload
    // has been queued to the context thread.
    for (int i = 0; i < 2000 && (!LevelManager::GetLevelByName("Extra") || SystemEngine::system->TaskCount() > 0); ++i)
        Frame();
    ASSERT_NE(LevelManager::GetLevelByName("Extra"), nullptr);
    // One more frame draws the sprite whose texture was uploaded in the frames before.
    Frame();

    const Image frame = ReadBackBuffer();
    EXPECT_EQ(Pixel(frame, 80, 60), (std::array<int, 4>{255, 0, 0, 255}));
    // The one-unit square covers columns 30-129 and rows 10-109, so (5, 5) is still background.
    EXPECT_EQ(Pixel(frame, 5, 5), (std::array<int, 4>{0, 0, 255, 255}));
    Sprite* sprite = Graphics().LoadSprite("Assets/Sprites/Red.png");
    ASSERT_NE(sprite, nullptr);
    // The path now names a real texture on the context.
    EXPECT_EQ(glIsTexture(sprite->GetTextureID()), GL_TRUE);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A material made by a task: its program is built later, on the context's thread, and
// its shader (and the shader of a copy made meanwhile) gets the program then.
TEST_F(WindowedTest, AMaterialLoadedByATaskGetsItsProgramOnceTheContextHasBuiltIt)
{
    Reflection::RegisterType<AcceptingShader>("TestAcceptingShader");
    const auto overwrite = std::filesystem::copy_options::overwrite_existing;
    // The program is later looked up under this vertex path paired with the material's fragment
    // file.
    std::filesystem::copy_file("LumoraLib/Default.vs", "LumoraLib/Vertex.shader", overwrite);
    std::filesystem::create_directories("Shaders");
    std::filesystem::copy_file("LumoraLib/Sprite.fs", "Shaders/Material.fs", overwrite);
    LoadLevel({CameraObject("Camera", 0x000000FFu)});
    Frame();

    std::unique_ptr<Material> material(static_cast<Material*>(Reflection::Access::New<Material>()));
    // Set on the task's thread and read on this one.
    std::atomic<bool> loaded{false};
    SystemEngine::system->StartTask("Test::Material", [&] {
        material->LoadShader("TestAcceptingShader", "Shaders/Material.fs");
        loaded = true;
    });
    // Waits without running a frame, so the task finishes before the context thread has had a
    // chance to build the program.
    for (int i = 0; i < 5000 && !loaded; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(loaded.load());
    ASSERT_NE(material->GetShader(), nullptr);
    EXPECT_EQ(material->GetShader()->GetTypeName(), "TestAcceptingShader");
    EXPECT_EQ(material->shaderPath, "Shaders/Material.fs");
    // The copy is made while the program is still unbuilt; it must receive the program too.
    const Material copy(*material);
    // This frame builds the program on the context's thread.
    Frame();

    // The same pair of paths returns the cached shader, whose program both materials should now
    // share.
    Shader* program = Graphics().LoadShader("LumoraLib/Vertex.shader", "Shaders/Material.fs");
    EXPECT_NE(program->GetShaderID(), 0u);
    EXPECT_EQ(material->GetShader()->GetShaderID(), program->GetShaderID());
    ASSERT_NE(copy.GetShader(), nullptr);
    EXPECT_EQ(copy.GetShader()->GetShaderID(), program->GetShaderID());
    std::filesystem::remove("LumoraLib/Vertex.shader");
}
