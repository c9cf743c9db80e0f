// The asset loader with the graphic engine in a window: files decoded on the loader's
// workers and moved into the caches by the frames; a level that asks for an image
// still queued gets it on that frame; a level change frees what the incoming level
// does not use, and a return finds it whole again; decoding failures on the workers
// are logged with the path and the reason, and the game goes on.

#include "graphics/GraphicsFixture.h"

#include "audio/AudioEngine.h"
#include "core/AssetLoader.h"
#include "core/Clock.h"
#include "graphics/Asset.h"
#include "graphics/GraphicEngine.h"
#include "graphics/SpriteRenderer.h"
#include "scene/LevelManager.h"

#include <GL/glew.h>

#include <array>
#include <chrono>
#include <thread>

using namespace GraphicsTesting;

namespace {

class LoaderTest : public WindowedGraphicsTest {
protected:
    AssetLoader& Assets() { return SystemEngine::system->assets; }

    // A 96 x 96 image of one colour with a white stripe, one unit wide at 96 pixels per
    // unit.
    static void WriteTile(const std::string& path, std::initializer_list<unsigned char> colour)
    {
        Image tile(96, 96, 3);
        tile.Fill(0, 0, 96, 96, colour);
        tile.Fill(0, 40, 96, 48, {255, 255, 255});
        ASSERT_TRUE(WritePNG(path, tile));
        WriteText(path + ".data", SpriteDescription(1, 1, 96));
    }

    static ObjectDesc CameraObject(std::uint32_t background)
    {
        ObjectDesc object{"Camera", {0.0f, 0.0f, -10.0f}};
        object.camera = CameraDesc{};
        object.camera->viewSize = 0.6f; // 100 pixels per unit in a 160 x 120 window
        object.camera->background = background;
        return object;
    }

    static ObjectDesc SpriteAt(const std::string& name, const Vec3& position, const std::string& path)
    {
        ObjectDesc object{name, position};
        SpriteDesc sprite;
        sprite.path = path;
        object.sprites.push_back(sprite);
        return object;
    }

    // Writes a level file and runs the frame that changes to it.
    void ChangeTo(const std::string& file, const std::vector<ObjectDesc>& objects)
    {
        WriteText(file, LevelDocument("Level", objects));
        LevelManager::LoadLevel(file);
        SystemEngine::system->Update();
        ASSERT_EQ(SystemEngine::gameState, Running);
    }

    // Runs frames until the prefetch is in (at most ten seconds).
    void WaitForPrefetch()
    {
        for (int i = 0; i < 1000 && !Assets().IsPrefetchComplete(); ++i) {
            SystemEngine::system->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    static std::array<int, 4> Pixel(const Image& image, int x, int y)
    {
        const unsigned char* p = image.At(x, y);
        return {p[0], p[1], p[2], p[3]};
    }
};

} // namespace

// Six images are queued for the workers (held: none is taken). A load of the last one
// and a level that names the fifth get them whole on that frame, decoded on the
// asking thread, while the others wait their turn.
TEST_F(LoaderTest, AnImageStillQueuedIsWholeOnTheFrameThatAsksForIt)
{
    std::vector<ObjectDesc> named;
    for (int i = 0; i < 6; ++i) {
        const std::string path = "Assets/Tiles/Tile" + std::to_string(i) + ".png";
        WriteTile(path, {static_cast<unsigned char>(40 * i), 200, static_cast<unsigned char>(250 - 40 * i)});
        named.push_back(SpriteAt("Tile" + std::to_string(i), {0.0f, 0.0f, 0.0f}, path));
    }
    WriteText("Assets/Levels/Tiles.lumora", LevelDocument("Tiles", named));
    LoadLevel({CameraObject(0x000000FFu)});

    Assets().PauseWorkers(true);
    Assets().PrefetchLevel("Assets/Levels/Tiles.lumora");
    EXPECT_FALSE(Assets().IsResident("Assets/Tiles/Tile5.png"));
    EXPECT_EQ(Assets().GetPrefetchProgress(), 0.0f);

    Sprite* last = Graphics().LoadSprite("Assets/Tiles/Tile5.png");
    ASSERT_NE(last, Graphics().textures[0]);
    EXPECT_TRUE(Assets().IsResident("Assets/Tiles/Tile5.png"));
    EXPECT_EQ(glIsTexture(last->GetTextureID()), GL_TRUE);
    EXPECT_FLOAT_EQ(last->GetSize().x, 1.0f);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(Assets().IsResident("Assets/Tiles/Tile" + std::to_string(i) + ".png")) << i;

    // A level naming the fifth: loaded in one frame, drawn by the next.
    ChangeTo("Assets/Levels/Fifth.lumora",
             {CameraObject(0x000000FFu), SpriteAt("Fifth", {0.0f, 0.0f, 0.0f}, "Assets/Tiles/Tile4.png")});
    EXPECT_TRUE(Assets().IsResident("Assets/Tiles/Tile4.png"));
    Frame();
    const Image frame = ReadBackBuffer();
    EXPECT_EQ(Pixel(frame, 80, 30), (std::array<int, 4>{160, 200, 90, 255}));
    EXPECT_EQ(Pixel(frame, 80, 56), (std::array<int, 4>{255, 255, 255, 255}));
    EXPECT_EQ(Assets().DecodedOnWorkers(), 0u);
    Assets().PauseWorkers(false);
}

// The workers decode what is prefetched, and the frames move it into the caches: every
// image of the set is whole and its pixels are those of the file.
TEST_F(LoaderTest, PrefetchedImagesAreDecodedOnTheWorkersAndUploadedByTheFrames)
{
    std::vector<ObjectDesc> named;
    for (int i = 0; i < 5; ++i) {
        const std::string path = "Assets/Tiles/Tile" + std::to_string(i) + ".png";
        WriteTile(path, {static_cast<unsigned char>(50 * i), 20, 220});
        named.push_back(SpriteAt("Tile" + std::to_string(i), {0.0f, 0.0f, 0.0f}, path));
    }
    WriteText("Assets/Levels/Tiles.lumora", LevelDocument("Tiles", named));
    LoadLevel({CameraObject(0x000000FFu)});
    // Frames on the real clock: each moves what the workers have decoded within its
    // budget (and decodes nothing itself).
    EngineClock::SetDeterministic(false);
    Assets().PrefetchLevel("Assets/Levels/Tiles.lumora");
    WaitForPrefetch();
    ASSERT_TRUE(Assets().IsPrefetchComplete());
    EXPECT_EQ(Assets().GetPrefetchProgress(), 1.0f);
    EXPECT_EQ(Assets().DecodedOnWorkers(), 5u);
    for (int i = 0; i < 5; ++i) {
        const std::string path = "Assets/Tiles/Tile" + std::to_string(i) + ".png";
        EXPECT_TRUE(Assets().IsResident(path)) << path;
        Sprite* sprite = Graphics().LoadSprite(path);
        std::vector<unsigned char> texels(96 * 96 * 4);
        glBindTexture(GL_TEXTURE_2D, sprite->GetTextureID());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_EQ(texels[0], 50 * i) << path;
        EXPECT_EQ(texels[(45 * 96 + 3) * 4], 255) << path; // the stripe
        EXPECT_EQ(texels[(95 * 96 + 95) * 4 + 2], 220) << path;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Leaving a level frees its images (their textures go; the Sprite objects stay, so
// every pointer to them stays good), the level left for keeps its own, and coming back
// draws the same picture from the same objects.
TEST_F(LoaderTest, ALevelsImagesAreFreedWhenLeftAndWholeAgainOnReturn)
{
    WriteTile("Assets/Book/Left.png", {200, 40, 40});
    WriteTile("Assets/Book/Right.png", {40, 40, 200});
    WriteTile("Assets/Menu/Back.png", {40, 160, 40});
    const std::vector<ObjectDesc> book = {CameraObject(0x101010FFu),
                                          SpriteAt("Left", {-0.3f, 0.0f, 0.0f}, "Assets/Book/Left.png"),
                                          SpriteAt("Right", {0.3f, 0.0f, 0.0f}, "Assets/Book/Right.png")};
    ChangeTo("Assets/Levels/Book.lumora", book);
    Frame();
    const Image first = ReadBackBuffer();
    Sprite* left = Graphics().LoadSprite("Assets/Book/Left.png");
    Sprite* right = Graphics().LoadSprite("Assets/Book/Right.png");
    ASSERT_NE(left->GetTextureID(), 0u);
    EXPECT_EQ(Pixel(first, 50, 30), (std::array<int, 4>{200, 40, 40, 255}));
    EXPECT_EQ(Pixel(first, 110, 30), (std::array<int, 4>{40, 40, 200, 255}));

    ChangeTo("Assets/Levels/Menu.lumora",
             {CameraObject(0x101010FFu), SpriteAt("Back", {0.0f, 0.0f, 0.0f}, "Assets/Menu/Back.png")});
    EXPECT_FALSE(Assets().IsResident("Assets/Book/Left.png"));
    EXPECT_FALSE(Assets().IsResident("Assets/Book/Right.png"));
    EXPECT_EQ(left->GetTextureID(), 0u);
    EXPECT_EQ(right->GetTextureID(), 0u);
    EXPECT_TRUE(Assets().IsResident("Assets/Menu/Back.png"));
    EXPECT_TRUE(Assets().IsResident(GraphicEngine::DefaultTexturePath));
    Frame();
    EXPECT_EQ(Pixel(ReadBackBuffer(), 80, 30), (std::array<int, 4>{40, 160, 40, 255}));

    ChangeTo("Assets/Levels/Book.lumora", book);
    EXPECT_FALSE(Assets().IsResident("Assets/Menu/Back.png"));
    EXPECT_EQ(Graphics().LoadSprite("Assets/Book/Left.png"), left);
    EXPECT_NE(left->GetTextureID(), 0u);
    EXPECT_NE(right->GetTextureID(), 0u);
    Frame();
    EXPECT_TRUE(ImagesMatch(first, ReadBackBuffer(), 0, 0));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// What a prefetch holds stays through a level change to another level and is the
// prefetched level's own when it comes; a prefetch replaced by another frees what only
// it held (the current level's images stay).
TEST_F(LoaderTest, APrefetchHoldsItsLevelsAssetsUntilThatLevelComes)
{
    WriteTile("Assets/One/A.png", {10, 20, 30});
    WriteTile("Assets/Two/B.png", {30, 20, 10});
    WriteTile("Assets/Here/C.png", {90, 90, 90});
    WriteText("Assets/Levels/One.lumora",
              LevelDocument("One", {CameraObject(0x000000FFu), SpriteAt("A", {0.0f, 0.0f, 0.0f}, "Assets/One/A.png")}));
    WriteText("Assets/Levels/Two.lumora",
              LevelDocument("Two", {CameraObject(0x000000FFu), SpriteAt("B", {0.0f, 0.0f, 0.0f}, "Assets/Two/B.png")}));
    ChangeTo("Assets/Levels/Here.lumora",
             {CameraObject(0x000000FFu), SpriteAt("C", {0.0f, 0.0f, 0.0f}, "Assets/Here/C.png")});

    Assets().PrefetchLevel("Assets/Levels/One.lumora");
    Assets().Finish();
    EXPECT_TRUE(Assets().IsResident("Assets/One/A.png"));
    Assets().PrefetchLevel("Assets/Levels/Two.lumora");
    Assets().Finish();
    EXPECT_FALSE(Assets().IsResident("Assets/One/A.png")) << "only the replaced prefetch held it";
    EXPECT_TRUE(Assets().IsResident("Assets/Two/B.png"));
    EXPECT_TRUE(Assets().IsResident("Assets/Here/C.png")) << "the current level uses it";

    LevelManager::LoadLevel("Assets/Levels/Two.lumora");
    SystemEngine::system->Update();
    EXPECT_TRUE(Assets().IsResident("Assets/Two/B.png"));
    EXPECT_FALSE(Assets().IsResident("Assets/Here/C.png"));
    EXPECT_EQ(Assets().GetPrefetchedLevel(), "");
    Frame();
    EXPECT_EQ(Pixel(ReadBackBuffer(), 80, 30), (std::array<int, 4>{30, 20, 10, 255}));
}

// Damaged and missing files decoded by the workers are logged as a load logs them (the
// path and the reason; a damaged file once, never as missing), count as done for the
// prefetch, and the level that names them loads and draws: the damaged image as the
// default texture, its good neighbour as itself. Its load tries them again, as every
// load of a file that failed does.
TEST_F(LoaderTest, DecodingFailuresOnTheWorkersAreLoggedAndTheGameGoesOn)
{
    WriteText("Assets/Bad/Broken.png", "\x89PNG but not really");
    WriteText("Assets/Bad/Broken.ogg", "OggS and nothing of a sound");
    WriteTile("Assets/Bad/Good.png", {20, 120, 220});
    ObjectDesc broken = SpriteAt("Broken", {-0.4f, 0.0f, 0.0f}, "Assets/Bad/Broken.png");
    ObjectDesc good = SpriteAt("Good", {0.4f, 0.0f, 0.0f}, "Assets/Bad/Good.png");
    ObjectDesc missing = SpriteAt("Missing", {0.0f, 0.4f, 0.0f}, "Assets/Bad/Missing.png");
    const std::vector<ObjectDesc> level = {CameraObject(0x000000FFu), broken, good, missing};
    WriteText("Assets/Levels/Bad.lumora", LevelDocument("Bad", level));
    LoadLevel({CameraObject(0x000000FFu)});

    EngineClock::SetDeterministic(false);
    Assets().PrefetchLevel("Assets/Levels/Bad.lumora", {"Assets/Bad/Broken.ogg"});
    WaitForPrefetch();
    EngineClock::SetDeterministic(true);
    ASSERT_TRUE(Assets().IsPrefetchComplete());
    EXPECT_EQ(Assets().DecodedOnWorkers(), 4u);
    EXPECT_EQ(CountLogged(logMark, "Texture could not be decoded: Assets/Bad/Broken.png ("), 1u);
    EXPECT_EQ(CountLogged(logMark, "Texture File not found: Assets/Bad/Broken.png"), 0u);
    EXPECT_EQ(CountLogged(logMark, "Texture File not found: Assets/Bad/Missing.png"), 1u);
    EXPECT_EQ(CountLogged(logMark, "Audio File not found: Assets/Bad/Broken.ogg"), 0u);
    EXPECT_EQ(CountLogged(logMark, "Audio File unreadable: Assets/Bad/Broken.ogg ("), 1u);
    EXPECT_FALSE(std::filesystem::exists("Assets/Bad/Broken.png.data"));

    ChangeTo("Assets/Levels/Bad.lumora", level);
    EXPECT_EQ(Get<SpriteRenderer>("Broken")->GetSprite(), Graphics().textures[0]);
    EXPECT_EQ(CountLogged(logMark, "Texture could not be decoded: Assets/Bad/Broken.png ("), 1u);
    EXPECT_EQ(CountLogged(logMark, "Texture File not found: Assets/Bad/Missing.png"), 2u);
    for (int i = 0; i < 3; ++i) Frame();
    const Image frame = ReadBackBuffer();
    EXPECT_EQ(Pixel(frame, 120, 30), (std::array<int, 4>{20, 120, 220, 255}));
    EXPECT_EQ(Pixel(frame, 40, 60), (std::array<int, 4>{255, 255, 255, 255}));
}
