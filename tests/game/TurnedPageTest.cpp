// A sprite on the back of a leaf, switched on after the leaf has turned over, is drawn
// (the golden picture turned_page.png beside this test; LUMORA_UPDATE_GOLDEN=1 writes it,
// through tests/update_golden.sh game). The leaf is made as the content builder makes a
// book's left-hand pages (turned away at load, its children placed under it) and turned
// as the book turns it; the beam is hidden until then, as the gallery's lasers are.
#include "Builder.h"
#include "GameTypes.h"
#include "support/SceneFixture.h"

#include "graphics/SpriteRenderer.h"
#include "scene/LevelManager.h"
#include "scene/Transform.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace GameTesting {
namespace {

using namespace SceneText;
using SceneTesting::WindowedSceneTest;

class TurnedPageTest : public WindowedSceneTest {
protected:
    void SetUp() override
    {
        WindowedSceneTest::SetUp();
        RegisterGameTypes();
        // Flat pictures at 10 pixels per unit: a paper page, a red beam, a blue stone.
        std::filesystem::create_directories("Assets/Test");
        std::filesystem::create_directories("Assets/Levels");
        const struct {
            const char* path;
            int width, height;
            std::array<unsigned char, 3> colour;
        } images[] = {{Page, 40, 30, {230, 220, 200}}, {Beam, 4, 20, {220, 30, 30}}, {Stone, 8, 8, {30, 60, 220}}};
        std::ofstream manifest("Assets/Test/sprites.manifest");
        for (const auto& image : images) {
            Image picture(image.width, image.height, 3);
            picture.Fill(0, 0, image.width, image.height, {image.colour[0], image.colour[1], image.colour[2]});
            ASSERT_TRUE(WritePNG(image.path, picture));
            manifest << "sprite\t" << image.path << "\t1\t1\t10\t" << image.width << "\t" << image.height << "\n";
        }
        manifest.close();
        art.Read("Assets/Test/sprites.manifest");
        art.WriteDescriptions();
    }

    static constexpr const char* Page = "Assets/Test/Page.png";
    static constexpr const char* Beam = "Assets/Test/Beam.png";
    static constexpr const char* Stone = "Assets/Test/Stone.png";
    Content::Art art;
};

TEST_F(TurnedPageTest, ASpriteSwitchedOnAfterItsLeafTurnedIsDrawn)
{
    {
        Content::LevelBuilder b(art, "Turned Page");
        GameObject* camera = b.Object("Main Camera", nullptr, Vector3(0.0f, 0.0f, -8.0f));
        b.View(camera, true, 45.0f, 0x202020FFu, 0.1f, 100.0f);
        // The back of a leaf lying on the right of the spine, turned away at load; what
        // is on it sits mirrored behind it (x and z negated) and comes round with it.
        GameObject* spine = b.Object("Spine");
        GameObject* page = b.Object("Back Page", spine, Vector3(2.0f, 0.0f, 0.0f));
        b.SetRotation(page, Vector3(0.0f, 180.0f, 0.0f));
        b.Sprite(page, Page);
        GameObject* mount = b.Object("Mount", page, Vector3(0.8f, 0.0f, 0.01f));
        GameObject* beam = b.Object("Beam", mount);
        b.Sprite(beam, Beam)->visibility = false;
        GameObject* stone = b.Object("Stone", page, Vector3(-0.8f, 0.0f, 0.01f));
        b.Sprite(stone, Stone);
        std::ofstream("Assets/Levels/Turned Page.lumora", std::ios::binary) << b.Document();
    }
    LevelManager::LoadLevel("Assets/Levels/Turned Page.lumora");
    Frame();
    ASSERT_EQ(SystemEngine::gameState, Running);

    // The leaf turns over the spine in 120 steps, as the book turns it, and lies flat.
    GameObject* page = Find("Back Page");
    ASSERT_NE(page, nullptr);
    for (int step = 0; step < 120; ++step) page->Rotate(-1.5f, Vector3::Y, true);
    page->transform->SetWorldRotation(Vector3(0.0f, 0.0f, 0.0f));
    for (const char* name : {"Mount", "Beam", "Stone"})
        EXPECT_EQ(Find(name)->transform->GetWorldRotation().y, 0.0f) << name << " lies turned against its page";

    // Then the beam lights.
    Get<SpriteRenderer>("Beam")->visibility = true;
    Frame();
    const Image picture = ReadBackBuffer();

    // The page has come round to the left of the spine (the screen's x grows with the
    // world's), the beam now near its outer edge and the stone nearer the spine.
    auto pixel = [&](int x, int y) {
        const unsigned char* p = &picture.pixels[static_cast<std::size_t>((y * picture.width + x) * picture.channels)];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    int red = 0, blue = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const std::array<int, 3> p = pixel(x, y);
            if (p[0] > 180 && p[1] < 80 && p[2] < 80) {
                ++red;
                EXPECT_LT(x, picture.width / 2) << "the beam is not on the turned page";
            }
            if (p[2] > 180 && p[0] < 80) ++blue;
        }
    EXPECT_GT(red, 40) << "the beam switched on after the turn is not drawn";
    EXPECT_GT(blue, 40) << "the stone on the turned page is not drawn";

    Image rgb(picture.width, picture.height, 3);
    for (int i = 0; i < picture.width * picture.height; ++i)
        for (int c = 0; c < 3; ++c)
            rgb.pixels[static_cast<std::size_t>(i * 3 + c)] = picture.pixels[static_cast<std::size_t>(i * 4 + c)];
    const std::filesystem::path reference = TestSupport::SourceDir() / "tests" / "game" / "turned_page.png";
    if (std::getenv("LUMORA_UPDATE_GOLDEN")) {
        ASSERT_TRUE(WritePNG(reference, rgb));
        std::printf("updated %s\n", reference.string().c_str());
        return;
    }
    WritePNG("turned_page.png", rgb); // kept in the test folder for inspection
    EXPECT_TRUE(ImagesMatch(ReadRGB(reference), rgb, kGoldenChannelTolerance, kGoldenPixelTolerance))
        << "turned_page.png against " << reference << "; the picture drawn is in the test's folder";
}

} // namespace
} // namespace GameTesting
