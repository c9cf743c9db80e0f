/*
 * Checks SpriteRenderer: how Awake cuts the quad to one frame of a sprite sheet, where a frame
 * lies in the texture under each flip, the one-renderer rule for an object, SetSprite, the view
 * test that decides what a camera draws, the draw count, and the document form. SetUp writes two
 * images that the tests load by path. Levels are built through the shared scene fixture, and draws
 * are only judged after Frame() runs. An object counts as drawn when its renderer has a camera.
 */
#include "graphics/GraphicsFixture.h"

#include "graphics/Asset.h"
#include "graphics/Camera.h"
#include "graphics/GraphicEngine.h"
#include "graphics/SpriteRenderer.h"
#include "reflection/Serialiser.h"
#include "scene/Transform.h"

using namespace GraphicsTesting;

namespace {

class SpriteRendererTest : public GraphicsTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first, and the images below are written into the Assets folder
        // after it.
        GraphicsTest::SetUp();
        // A 4 x 2 sheet of 16-pixel frames and a 100-pixel square (one unit).
        Image sheet(64, 32, 4);
        sheet.Fill(0, 0, 64, 32, {255, 255, 255, 255});
        ASSERT_TRUE(WritePNG("Assets/Sheet.png", sheet));
        // The sheet is described as 2 rows by 4 columns at 100 pixels per unit, so each 16 x 16
        // pixel frame covers a quarter of the width and half of the height, and is 0.16 units
        // wide.
        WriteText("Assets/Sheet.png.data", SpriteDescription(2, 4, 100));
        Image unit(100, 100, 3);
        // Unit.png has no description file, and the tests use it as a one-unit square.
        ASSERT_TRUE(WritePNG("Assets/Unit.png", unit));
    }

    static ObjectDesc CameraObject(const std::string& name, float viewSize = 1.0f)
    {
        ObjectDesc object{name, {0.0f, 0.0f, -10.0f}};
        object.camera = CameraDesc{};
        object.camera->viewSize = viewSize;
        return object;
    }
    static ObjectDesc SpriteObject(const std::string& name, const Vec3& position,
                                   const std::string& path = "Assets/Unit.png")
    {
        ObjectDesc object{name, position};
        SpriteDesc sprite;
        sprite.path = path;
        object.sprites.push_back(sprite);
        return object;
    }
    // Returns null when no object of that name exists, so Drawn can be asked about any name.
    SpriteRenderer* RendererOf(const std::string& name) const
    {
        GameObject* object = Find(name);
        return object ? object->GetComponent<SpriteRenderer>() : nullptr;
    }
    // An object counts as drawn only when its renderer has a camera.
    bool Drawn(const std::string& name) const
    {
        SpriteRenderer* renderer = RendererOf(name);
        return renderer && renderer->GetCamera() != nullptr;
    }
};

} // namespace

TEST_F(SpriteRendererTest, AwakeCutsTheQuadToOneFrameAndLinksTheAnimation)
{
    LoadLevel({SpriteObject("Hero", {0, 0, 0}, "Assets/Sheet.png"), SpriteObject("Blank", {0, 0, 0}, "")});
    SpriteRenderer* hero = RendererOf("Hero");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(Find("Hero")->renderer, hero);
    EXPECT_EQ(hero->GetShader(), Graphics().shaders[0]);
    EXPECT_EQ(hero->GetSprite(), Graphics().LoadSprite("Assets/Sheet.png"));
    const std::vector<float>& uvs = hero->GetMesh().uvs;
    // Six vertices of two coordinates each; the first frame spans u 0..0.25 and v 0..0.5, while
    // the vertices stay those of the shared quad mesh.
    ASSERT_EQ(uvs.size(), 12u);
    EXPECT_EQ(uvs, (std::vector<float>{0, 0, 0, 0.5f, 0.25f, 0.5f, 0, 0, 0.25f, 0.5f, 0.25f, 0}));
    EXPECT_EQ(hero->GetMesh().vertices, Graphics().meshes[0].vertices);
    EXPECT_EQ(hero->animation.owner, hero);
    EXPECT_EQ(hero->animation.GetColumns(), 4u);
    EXPECT_EQ(hero->animation.GetRows(), 2u);
    EXPECT_FLOAT_EQ(hero->animation.GetFrameSize().x, 0.25f);
    EXPECT_NEAR(hero->GetSprite()->GetSize().x, 0.16f, 1e-6f);

    SpriteRenderer* blank = RendererOf("Blank");
    // An empty path gives the default texture and leaves the UVs of the shared quad mesh
    // untouched.
    EXPECT_EQ(blank->GetSprite(), Graphics().textures[0]);
    EXPECT_EQ(blank->GetMesh().uvs, Graphics().meshes[0].uvs);
}

TEST_F(SpriteRendererTest, TexturePositionMirrorsTheFrameAcrossTheImage)
{
    LoadLevel({SpriteObject("Hero", {0, 0, 0}, "Assets/Sheet.png")});
    SpriteRenderer* hero = RendererOf("Hero");
    struct Case {
        unsigned frame;
        bool flipX, flipY;
        float x, y;
    };
    // Frame n sits at column n % 4 and row n / 4, and a flipped axis mirrors the frame's start to
    // 1 - start - frame size. Frame 6 is at (0.5, 0.5), so both flips give (1 - 0.5 - 0.25, 1 -
    // 0.5 - 0.5) = (0.25, 0).
    const Case cases[] = {
        {1, false, false, 0.25f, 0.0f}, {1, true, false, 0.5f, 0.0f}, {1, false, true, 0.25f, 0.5f},
        {6, true, true, 0.25f, 0.0f},   {6, false, true, 0.5f, 0.0f}, {4, true, false, 0.75f, 0.5f},
    };
    for (const Case& c : cases) {
        hero->animation.SetIndex(c.frame);
        hero->isFlip[0] = c.flipX;
        hero->isFlip[1] = c.flipY;
        const Vector2 position = hero->GetTexturePosition();
        EXPECT_FLOAT_EQ(position.x, c.x) << "frame " << c.frame << " flip " << c.flipX << c.flipY;
        EXPECT_FLOAT_EQ(position.y, c.y) << "frame " << c.frame << " flip " << c.flipX << c.flipY;
    }
}

TEST_F(SpriteRendererTest, OneRendererPerObjectAndNoPlainRenderer)
{
    LoadLevel({SpriteObject("Hero", {0, 0, 0}), ObjectDesc{"Empty"}});
    GameObject* hero = Find("Hero");
    SpriteRenderer* first = RendererOf("Hero");
    SpriteRenderer second;
    // A second renderer is refused with one log line, and the first one stays the object's
    // renderer.
    hero->AddComponent(second);
    EXPECT_EQ(CountLogged(logMark, "No Multiple Renderer"), 1u);
    EXPECT_EQ(hero->renderer, first);
    EXPECT_EQ(hero->GetAllComponents().size(), 2u); // transform and the first renderer

    // A plain Renderer is made through reflection, upcast to Component, and its instance is
    // deleted right after the attempt to add it.
    Reflection::Type type = Reflection::Type::GetType("Renderer");
    void* plain = type.GetValue()->New();
    GameObject* empty = Find("Empty");
    empty->AddComponent(*Reflection::Upcast<Component>(*type.GetValue(), plain));
    type.GetValue()->Delete(plain);
    EXPECT_EQ(CountLogged(logMark, "Renderer Component may not be added!"), 1u);
    EXPECT_EQ(empty->renderer, nullptr);

    // Removing the renderer clears the object's record; a new one may come.
    hero->RemoveComponent(first);
    EXPECT_EQ(hero->renderer, nullptr);
    hero->AddComponent(second);
    EXPECT_NE(hero->renderer, nullptr);
}

// Changing the image keeps the frame grid and the UVs cut from the earlier sheet. A missing file
// gives the default texture but keeps its path and logs it once.
TEST_F(SpriteRendererTest, SetSpriteKeepsTheGridAndEmptyMeansTheDefault)
{
    LoadLevel({SpriteObject("Hero", {0, 0, 0}, "Assets/Sheet.png")});
    SpriteRenderer* hero = RendererOf("Hero");
    const std::vector<float> uvs = hero->GetMesh().uvs;
    hero->SetSprite("Assets/Unit.png");
    EXPECT_EQ(hero->GetSprite(), Graphics().LoadSprite("Assets/Unit.png"));
    EXPECT_EQ(hero->GetSpritePath(), "Assets/Unit.png");
    EXPECT_EQ(hero->GetMesh().uvs, uvs);
    EXPECT_EQ(hero->animation.GetColumns(), 4u);
    hero->SetSprite("");
    EXPECT_EQ(hero->GetSprite(), Graphics().textures[0]);
    EXPECT_EQ(hero->GetSpritePath(), "");
    hero->SetSprite("Assets/Nowhere.png");
    EXPECT_EQ(hero->GetSprite(), Graphics().textures[0]);
    EXPECT_EQ(hero->GetSpritePath(), "Assets/Nowhere.png");
    EXPECT_EQ(CountLogged(logMark, "Texture File not found: Assets/Nowhere.png"), 1u);
}

TEST_F(SpriteRendererTest, ViewTestIsAStrictBoxAroundTheCamera)
{
    // Camera at (0, 0, -10), View Size 1: reach 2 units plus the sprite's one unit.
    std::vector<ObjectDesc> objects = {CameraObject("Main Camera")};
    struct Case {
        const char* name;
        Vec3 position;
        bool drawn;
    };
    // A sprite is drawn only strictly inside 3 units on x and y. On z it must be strictly between
    // just past the camera and 1000 units ahead, z = 990. Five cases qualify: Centre, Inside x,
    // Inside -y, Past near and Before far.
    const Case cases[] = {
        {"Centre", {0, 0, 0}, true},
        {"Inside x", {2.99f, 0, 0}, true},
        {"Edge x", {3.0f, 0, 0}, false},
        {"Edge -y", {0, -3.0f, 0}, false},
        {"Inside -y", {0, -2.99f, 0}, true},
        {"Far right", {1000.0f, 0, 0}, false},
        {"At the camera", {0, 0, -10.0f}, false},
        {"Before near", {0, 0, -9.9995f}, false},
        {"Past near", {0, 0, -9.99f}, true},
        {"At far", {0, 0, 990.0f}, false},
        {"Before far", {0, 0, 989.0f}, true},
    };
    for (const Case& c : cases) objects.push_back(SpriteObject(c.name, c.position));
    ObjectDesc hiddenParent{"Hidden Parent"};
    hiddenParent.active = false;
    hiddenParent.children.push_back(SpriteObject("Active Child", {0, 0, 0}));
    objects.push_back(hiddenParent);
    ObjectDesc disabled = SpriteObject("Disabled", {0, 0, 0});
    disabled.sprites[0].enabled = false;
    objects.push_back(disabled);
    LoadLevel(objects);
    Frame();
    for (const Case& c : cases) EXPECT_EQ(Drawn(c.name), c.drawn) << c.name;
    // A child under an inactive parent is not drawn even though the child itself is active.
    EXPECT_FALSE(Drawn("Active Child"));
    EXPECT_FALSE(Drawn("Disabled"));
    EXPECT_EQ(Graphics().drawCount, 5);

    // The camera's rotation does not enter the test.
    Find("Main Camera")->transform->SetWorldRotation(Vector3(0.0f, 0.0f, 90.0f));
    Frame();
    EXPECT_EQ(Graphics().drawCount, 5);
}

TEST_F(SpriteRendererTest, DrawCountSumsCamerasAndSkipsInvisibleSprites)
{
    ObjectDesc invisible = SpriteObject("Invisible", {0, 0, 0}, "Assets/Sheet.png");
    invisible.sprites[0].visible = false;
    invisible.sprites[0].playOnAwake = true;
    invisible.sprites[0].states = {{"Spin", 0, 7, true, 0.0f}};
    ObjectDesc away = SpriteObject("Away", {500.0f, 0, 0}, "Assets/Sheet.png");
    away.sprites[0].playOnAwake = true;
    away.sprites[0].states = {{"Spin", 0, 7, true, 0.0f}};
    LoadLevel({CameraObject("One"), CameraObject("Two"), SpriteObject("A", {0, 0, 0}), SpriteObject("B", {1, 1, 0}),
               invisible, away});
    Frame();
    // The invisible sprite and the one at x = 500 add nothing, so A and B are counted once per
    // camera.
    EXPECT_EQ(Graphics().drawCount, 4); // two sprites, two cameras
    // Seen by both cameras, the invisible sprite's animation stepped twice (one frame
    // per update with no frame time); the one out of view did not move.
    EXPECT_EQ(RendererOf("Invisible")->animation.GetIndex(), 2u);
    EXPECT_EQ(RendererOf("Away")->animation.GetIndex(), 0u);

    // A disabled camera, and a camera on an inactive object, draw nothing.
    Find("One")->GetComponent<Camera>()->SetEnabled(false);
    Find("Two")->SetActive(false);
    Frame();
    EXPECT_EQ(Graphics().drawCount, 0);
    // With no camera drawing, the invisible sprite's animation stays where it was.
    EXPECT_EQ(RendererOf("Invisible")->animation.GetIndex(), 2u);
}

TEST_F(SpriteRendererTest, DocumentRoundTripKeepsFlipsColourAndStates)
{
    ObjectDesc hero = SpriteObject("Hero", {0, 0, 0}, "Assets/Sheet.png");
    SpriteDesc& desc = hero.sprites[0];
    desc.color = 0x80FF20C0u;
    desc.flipX = true;
    desc.visible = false;
    desc.states = {{"Run", 4, 7, true, 0.25f}, {"Die", 0, 2, false, 0.5f}};
    LoadLevel({hero});
    SpriteRenderer* renderer = RendererOf("Hero");
    EXPECT_TRUE(renderer->isFlip[0]);
    EXPECT_FALSE(renderer->isFlip[1]);
    EXPECT_TRUE(renderer->editorFlipX);
    EXPECT_FALSE(renderer->editorFlipY);
    EXPECT_FALSE(renderer->visibility);
    EXPECT_EQ(renderer->color.value, 0x80FF20C0u);
    EXPECT_EQ(renderer->GetSpritePath(), "Assets/Sheet.png");
    ASSERT_EQ(renderer->animation.GetStates().size(), 2u);
    // The Run state starts at frame 4, which is column 0 of row 1, so (0, 0.5).
    EXPECT_EQ(renderer->animation.GetStates()[0].startUV, Vector2(0.0f, 0.5f));

    // Written back, the document is the one it was read from.
    Serialisation::Serialiser writer;
    writer.Element("Item", *renderer);
    EXPECT_EQ(writer.GetText() + "\n", SpriteItem(desc));
    // The flips are written as an IsFlip list of two bools, x then y.
    EXPECT_NE(writer.GetText().find("<IsFlip>\n<Item type=\"bool\">1</Item>\n<Item type=\"bool\">0</Item>\n</IsFlip>"),
              std::string::npos);
}
