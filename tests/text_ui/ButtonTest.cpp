// UI buttons: the hit test (edges inside, rotation, the camera's stored direction and
// far plane), the frame's mouse pass with overlapping buttons and two cameras, colours,
// empty callbacks, clones and copies, the registry.

#include "UiFixture.h"

#include "graphics/Camera.h"
#include "graphics/UIButton.h"
#include "scene/Transform.h"

#include <gtest/gtest.h>

#include <utility>

using namespace UiTesting;

namespace {

// 100 x 50 pixels: 1 x 0.5 world units at 100 pixels per unit.
void WriteButtonImages()
{
    // Opaque white keeps a button's own colour unmixed. An ASSERT in this void helper only returns
    // from the helper, so SetUp carries on after a failed write and the test then fails on its
    // lookups.
    Image wide(100, 50, 4);
    wide.Fill(0, 0, 100, 50, {255, 255, 255, 255});
    ASSERT_TRUE(WritePNG("Assets/Sprites/Wide.png", wide));
    // At 100 pixels per unit this is 1 x 1 unit, which the rotation test turns into a diamond.
    Image square(100, 100, 4);
    square.Fill(0, 0, 100, 100, {255, 255, 255, 255});
    ASSERT_TRUE(WritePNG("Assets/Sprites/Square.png", square));
}

// Builds an object holding a single button item, whose hover colour defaults to green.
ObjectDesc ButtonObject(const std::string& name, Vec3 at, const std::string& sprite = "Assets/Sprites/Wide.png",
                        std::uint32_t hoverColor = 0x00FF00FFu)
{
    ObjectDesc object(name, at);
    ButtonDesc desc;
    desc.sprite.path = sprite;
    desc.hoverColor = hoverColor;
    object.items.push_back(ButtonItem(desc));
    return object;
}

// Each test gets both sprites written before it loads a level, so every path ButtonObject names
// exists.
class ButtonTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        WriteButtonImages();
    }

    // The mouse at a client pixel; the default cameras show 12 pixels per unit with
    // the world origin at the client centre (80, 60).
    void MouseAt(float x, float y) { Input().mousePosition = Vector2(x, y); }
    // Worked example: world (0.1, 0) becomes pixel (81.2, 60). The y term is subtracted because
    // client rows grow downward.
    void MouseAtWorld(float x, float y) { MouseAt(80.0f + 12.0f * x, 60.0f - 12.0f * y); }
    // One frame as the frame loop runs it: the mouse button state, the frame, then the
    // roll-over of the key tables.
    void InputFrame(bool leftDown = false)
    {
        // Index 1 of the key table stands for the left mouse button here. EndFrame after the frame
        // is what lets the next frame tell a held button from a new press.
        Input().currentKeys[1] = leftDown;
        Frame();
        Input().EndFrame();
    }

    UIButton* Button(const std::string& name) const { return Get<UIButton>(name); }

    // Replaces the button's callbacks with ones that record into `calls`.
    void Record(const std::string& name)
    {
        UIButton* button = Button(name);
        ASSERT_NE(button, nullptr);
        // The lambdas copy `name` and reach `calls` through the fixture, so they stay valid for
        // the whole test. Two click listeners show the order in which they run.
        button->hoverEnter = [this, name]() { calls.push_back(name + " enter"); };
        button->hoverExit = [this, name]() { calls.push_back(name + " exit"); };
        button->clickListeners.push_back([this, name]() { calls.push_back(name + " click 1"); });
        button->clickListeners.push_back([this, name]() { calls.push_back(name + " click 2"); });
    }
    // Returns everything recorded and leaves the list empty, so each check sees only the frames
    // since the previous take.
    std::vector<std::string> TakeCalls() { return std::exchange(calls, {}); }

    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

} // namespace

// The hit point is given in the camera's plane (z = -10) and is carried along the camera's stored
// direction to the button.
TEST_F(ButtonTest, HitTestCountsEdgesAsInsideAndFollowsRotation)
{
    ObjectDesc wide = ButtonObject("Wide", {2, 1, 0});
    wide.scale = {2, 2, 1}; // x from 1 to 3, y from 0.5 to 1.5
    ObjectDesc turned = ButtonObject("Turned", {-3, -2, 0}, "Assets/Sprites/Square.png");
    // A 1-unit square turned 45 degrees has tips 0.7071 from its centre. So (0.6, 0) and (0.3,
    // 0.3) are inside (|x| + |y| = 0.6). (0.45, 0.45) gives 0.9 and is outside, though still
    // within the unrotated 0.5 box.
    turned.rotation = {0, 0, 45}; // a diamond reaching 0.7071 from its centre
    LoadLevel({CameraObject("Camera", {0, 0, -10}, 5.0f), wide, turned});
    Frame(); // the camera stores its viewing direction when it draws
    Camera* camera = Get<Camera>("Camera");
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(camera->GetDirection(), Vector3(0, 0, 1));

    struct Row {
        const char* name;
        const char* button;
        Vector3 point;
        bool hit;
    } rows[] = {
        {"centre", "Wide", {2, 1, -10}, true},
        {"left edge", "Wide", {1, 1, -10}, true},
        {"right edge", "Wide", {3, 1, -10}, true},
        {"bottom edge", "Wide", {2, 0.5f, -10}, true},
        {"top edge", "Wide", {2, 1.5f, -10}, true},
        {"bottom-left corner", "Wide", {1, 0.5f, -10}, true},
        {"top-right corner", "Wide", {3, 1.5f, -10}, true},
        {"left of it", "Wide", {0.99f, 1, -10}, false},
        {"right of it", "Wide", {3.01f, 1, -10}, false},
        {"below it", "Wide", {2, 0.49f, -10}, false},
        {"above it", "Wide", {2, 1.51f, -10}, false},
        {"behind the button plane", "Wide", {2, 1, 5}, false},
        {"diamond tip", "Turned", {-3 + 0.6f, -2, -10}, true},
        {"diamond side", "Turned", {-3 + 0.3f, -2 + 0.3f, -10}, true},
        {"outside the diamond, inside its box", "Turned", {-3 + 0.45f, -2 + 0.45f, -10}, false},
    };
    // Streaming the row name makes a failing expectation say which point broke.
    for (const Row& row : rows) {
        UIButton* button = Button(row.button);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->IsHit(row.point, *camera), row.hit) << row.name;
    }
}

// A zero direction leaves the point where it is, so it hits only when it already lies in the
// button's plane.
TEST_F(ButtonTest, BeforeItsFirstDrawACameraDoesNotHitButtonsInFrontOfIt)
{
    // This camera sits 10 units from the button, twice its far plane.
    ObjectDesc near = CameraObject("Near Camera", {0, 0, -10}, 5.0f);
    near.camera->farPlane = 5.0f;
    LoadLevel({CameraObject("Camera", {0, 0, -10}, 5.0f), near, ButtonObject("Button", {0, 0, 0})});
    Camera* camera = Get<Camera>("Camera");
    UIButton* button = Button("Button");
    EXPECT_EQ(camera->GetDirection(), Vector3(0, 0, 0));
    EXPECT_FALSE(button->IsHit({0, 0, -10}, *camera)) << "the point stays in the camera's plane";
    EXPECT_TRUE(button->IsHit({0, 0, 0}, *camera));
    Frame();
    EXPECT_TRUE(button->IsHit({0, 0, -10}, *camera));
    EXPECT_FALSE(button->IsHit({0, 0, -10}, *Get<Camera>("Near Camera"))) << "10 units away, beyond the far plane";
}

TEST_F(ButtonTest, OverlappingButtonsAndTwoCamerasFollowRegistrationOrder)
{
    // Both cameras stand at the same place; B is registered after A.
    ObjectDesc second = CameraObject("Camera B", {0, 0, -10}, 5.0f, 0x00000000u);
    LoadLevel({CameraObject("Camera A", {0, 0, -10}, 5.0f), second, ButtonObject("Lower", {0, 0, 0}),
               ButtonObject("Upper", {0.2f, 0, 0})});
    // The settling frame runs with the pointer at the client's corner, off both buttons, before
    // the recorders replace the callbacks.
    MouseAt(0, 0);
    InputFrame();
    Record("Lower");
    Record("Upper");

    // Camera B (registered last) passes first: Upper (registered last) takes the mouse;
    // in Camera A's pass the mouse is consumed and the hovered Upper is sent its exit.
    MouseAtWorld(0.1f, 0);
    // World x 0.1 lies on both buttons: Lower spans -0.5 to 0.5 and Upper -0.3 to 0.7.
    InputFrame();
    EXPECT_EQ(TakeCalls(), (Calls{"Upper enter", "Upper exit"}));

    // With only A passing there is no exit any more. The enter callback fires on every hovered
    // frame, and hoverCount grows by one each time.
    Get<Camera>("Camera B")->SetEnabled(false);
    InputFrame();
    EXPECT_EQ(TakeCalls(), (Calls{"Upper enter"}));
    InputFrame();
    EXPECT_EQ(TakeCalls(), (Calls{"Upper enter"}));
    EXPECT_EQ(Button("Upper")->hoverCount, 2);

    // A click is a press edge: holding the button calls the listeners once.
    InputFrame(true);
    EXPECT_EQ(TakeCalls(), (Calls{"Upper enter", "Upper click 1", "Upper click 2"}));
    InputFrame(true);
    EXPECT_EQ(TakeCalls(), (Calls{"Upper enter"}));
    InputFrame(false);
    TakeCalls();

    // A disabled button is neither hovered nor exited: the one below gets the mouse.
    const int upperHover = Button("Upper")->hoverCount;
    Button("Upper")->SetEnabled(false);
    InputFrame();
    EXPECT_EQ(TakeCalls(), (Calls{"Lower enter"}));
    EXPECT_EQ(Button("Upper")->hoverCount, upperHover);
    Button("Upper")->SetEnabled(true);
    InputFrame();
    // Upper's enter comes before Lower's exit: the newly hovered button is told first.
    EXPECT_EQ(TakeCalls(), (Calls{"Upper enter", "Lower exit"}));

    // Only Lower lies under the pointer here.
    MouseAtWorld(-0.45f, 0);
    InputFrame();
    EXPECT_EQ(TakeCalls(), (Calls{"Upper exit", "Lower enter"}));
    // Even Lower's exit, due from the previous frame, is withheld while its object is inactive. It
    // is sent once the object is active again and the pointer is off it.
    Find("Lower")->SetActive(false);
    InputFrame();
    EXPECT_EQ(TakeCalls(), Calls{}) << "a button on an inactive object is skipped";
    Find("Lower")->SetActive(true);
    MouseAt(0, 0);
    InputFrame();
    EXPECT_EQ(TakeCalls(), (Calls{"Lower exit"}));
    InputFrame();
    EXPECT_EQ(TakeCalls(), Calls{});
}

TEST_F(ButtonTest, PerspectiveCamerasNeverHitButtons)
{
    // A field of view of 60 with is3D set makes this a perspective camera.
    ObjectDesc perspective = CameraObject("Camera", {0, 0, -10}, 60.0f);
    perspective.camera->is3D = true;
    LoadLevel({perspective, ButtonObject("Button", {0, 0, 0})});
    MouseAtWorld(0, 0);
    InputFrame();
    InputFrame(true);
    // Neither the hover count nor the colour moves, even with the button pressed over it.
    EXPECT_EQ(Button("Button")->hoverCount, 0);
    EXPECT_EQ(Button("Button")->color, 0xFFFFFFFFu);
}

TEST_F(ButtonTest, DefaultCallbacksSwapToTheHoverColourAndBack)
{
    LoadLevel({CameraObject("Camera", {0, 0, -10}, 5.0f),
               ButtonObject("Button", {0, 0, 0}, "Assets/Sprites/Wide.png", 0x00FF00FFu)});
    UIButton* button = Button("Button");
    // A custom normal colour shows that the hover callbacks restore this value rather than a fixed
    // white.
    button->color = 0xFF8040FFu;
    // The first frame has the pointer off the button, so the hover begins on the next one.
    InputFrame();
    MouseAtWorld(0, 0);
    InputFrame();
    EXPECT_EQ(button->color, 0x00FF00FFu);
    EXPECT_EQ(button->previousColor, 0xFF8040FFu);
    InputFrame();
    EXPECT_EQ(button->color, 0x00FF00FFu);
    EXPECT_EQ(button->previousColor, 0xFF8040FFu) << "repeated hovers change nothing";
    MouseAt(0, 0);
    InputFrame();
    EXPECT_EQ(button->color, 0xFF8040FFu);
    EXPECT_EQ(button->hoverCount, 0);

    // Transparent black is remembered as 0, which means "nothing to restore".
    button->color = 0x00000000u;
    MouseAtWorld(0, 0);
    InputFrame();
    MouseAt(0, 0);
    InputFrame();
    EXPECT_EQ(button->previousColor, 0u);
    EXPECT_EQ(button->color, 0x00FF00FFu);
}

TEST_F(ButtonTest, EmptyCallbacksAreSkipped)
{
    LoadLevel({CameraObject("Camera", {0, 0, -10}, 5.0f), ButtonObject("Button", {0, 0, 0})});
    UIButton* button = Button("Button");
    int clicks = 0;
    // Both ways of making an empty std::function are tried.
    button->hoverEnter = nullptr;
    button->hoverExit = std::function<void()>();
    // A null listener sits before a real one; the real one must still run exactly once.
    button->clickListeners.push_back(nullptr);
    button->clickListeners.push_back([&clicks]() { ++clicks; });
    InputFrame();
    MouseAtWorld(0, 0);
    EXPECT_NO_THROW(InputFrame(true));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->hoverCount, 1);
    MouseAt(0, 0);
    EXPECT_NO_THROW(InputFrame());
    EXPECT_EQ(button->hoverCount, 0);
}

TEST_F(ButtonTest, ClonesStartWithoutListenersAndCopiesActOnThemselves)
{
    LoadLevel({CameraObject("Camera", {0, 0, -10}, 5.0f), ButtonObject("Original", {-2, 0, 0}),
               ObjectDesc("Holder", {2, 0, 0})});
    UIButton* original = Button("Original");
    int originalClicks = 0;
    original->clickListeners.push_back([&originalClicks]() { ++originalClicks; });
    original->hoverColor = 0x0000FFFFu;
    // Adding an existing button to another object makes a separate copy that registers as a second
    // button.
    Find("Holder")->AddComponent(*original);
    UIButton* clone = Button("Holder");
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone, original);
    // The hover colour is copied, but the listeners are not.
    EXPECT_TRUE(clone->GetClickListeners().empty());
    EXPECT_EQ(clone->hoverColor, 0x0000FFFFu);
    EXPECT_EQ(Input().buttons.size(), 2u);

    InputFrame();
    MouseAtWorld(2, 0);
    // The pointer is over the clone at (2, 0) only, so the original stays white and is not
    // clicked.
    InputFrame(true);
    EXPECT_EQ(clone->color, 0x0000FFFFu) << "the clone's own hover callback";
    EXPECT_EQ(original->color, 0xFFFFFFFFu);
    EXPECT_EQ(originalClicks, 0);
    MouseAt(0, 0);
    InputFrame();

    // Assignment copies the listeners; the default hover callbacks act on the copy.
    *clone = *original;
    EXPECT_EQ(clone->GetClickListeners().size(), 1u);
    MouseAtWorld(2, 0);
    InputFrame(true);
    EXPECT_EQ(originalClicks, 1);
    EXPECT_EQ(clone->color, 0x0000FFFFu);
    EXPECT_EQ(original->color, 0xFFFFFFFFu);
}

TEST_F(ButtonTest, RegistryFollowsAwakeAndDestructionAndEmptiesOnUnload)
{
    LoadLevel({CameraObject("Camera", {0, 0, -10}, 5.0f), ButtonObject("First", {-2, 0, 0}),
               ButtonObject("Second", {2, 0, 0})});
    ASSERT_EQ(Input().buttons.size(), 2u);
    // The registry keeps level order: the button that awoke first comes first.
    EXPECT_EQ(Input().buttons.front(), Button("First"));
    EXPECT_EQ(Input().buttons.back(), Button("Second"));
    // A second renderer is refused before it awakes: it never joins the registry.
    Find("Second")->AddComponent(*Button("First"));
    // logMark is the fixture's log reading taken before this test's work. Only messages logged
    // after it are counted.
    EXPECT_EQ(CountLogged(logMark, "No Multiple Renderer"), 1u);
    EXPECT_EQ(Input().buttons.size(), 2u);
    GameObject::Destroy(Find("First"));
    // Destruction takes effect in the frame, and the registry drops the button then.
    Frame();
    ASSERT_EQ(Input().buttons.size(), 1u);
    EXPECT_EQ(Input().buttons.front(), Button("Second"));
    // Loading a level without buttons must leave the registry empty.
    LoadLevel({CameraObject("Camera", {0, 0, -10}, 5.0f)});
    EXPECT_TRUE(Input().buttons.empty());
}

TEST_F(ButtonTest, AListenerMayRemoveItsOwnButton)
{
    // Both buttons are at the same place, so Upper, registered last, takes the pointer.
    LoadLevel({CameraObject("Camera", {0, 0, -10}, 5.0f), ButtonObject("Lower", {0, 0, 0}),
               ButtonObject("Upper", {0, 0, 0})});
    UIButton* upper = Button("Upper");
    GameObject* holder = Find("Upper");
    int after = 0;
    // This listener removes the very button whose listeners are running.
    upper->clickListeners.push_back([holder, upper]() { holder->RemoveComponent(upper); });
    upper->clickListeners.push_back([&after]() { ++after; });
    InputFrame();
    MouseAtWorld(0, 0);
    InputFrame(true);
    EXPECT_EQ(after, 1) << "the listeners run from a copy";
    // The removed button was the holder's renderer, so that slot is now null.
    EXPECT_EQ(holder->renderer, nullptr);
    EXPECT_EQ(Input().buttons.size(), 1u);
    InputFrame(false);
    // With Upper gone, Lower is the only button left under the pointer.
    EXPECT_EQ(Button("Lower")->hoverCount, 1) << "the button below takes the pointer next";
}
