/*
 * Checks the Camera component against a 1280 x 720 client area: the visible size, screen and world
 * conversions, the view and projection matrices, LookAt, the registry of cameras and the document
 * form. Each test builds a level through the shared scene fixture and finds the camera by object
 * name. Matrices are read only after Graphics().Render(), and a destroyed camera leaves the
 * registry only after Frame().
 */
#include "graphics/GraphicsFixture.h"

#include "graphics/Camera.h"
#include "graphics/GraphicEngine.h"
#include "reflection/Serialiser.h"
#include "scene/Transform.h"

using namespace GraphicsTesting;

namespace {

class CameraTest : public GraphicsTest {
protected:
    // The client size is assigned before GraphicsTest::SetUp runs, so the 1280 x 720 size is in
    // place during the base set-up; the first test expects it back as the camera's resolution.
    void SetUp() override
    {
        clientSize = Vector2(1280.0f, 720.0f);
        GraphicsTest::SetUp();
    }

    // Builds a level holding one object, "Main Camera", with the given camera description, then
    // finds its Camera by that name.
    Camera* LoadCamera(const CameraDesc& desc, const Vec3& position)
    {
        ObjectDesc object{"Main Camera", position};
        object.camera = desc;
        LoadLevel({object});
        Camera* camera = Find("Main Camera")->GetComponent<Camera>();
        EXPECT_NE(camera, nullptr);
        return camera;
    }
};

// Compares the three components separately against one tolerance, so a single failing axis is
// reported on its own.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace

// Default View Size 5 is half the height, so 10 units high and 10 * 1280 / 720 = 17.7778 wide; the
// top-right pixel (1280, 0) maps to half of each, with screen y running down and world y up.
TEST_F(CameraTest, DefaultCameraSeesSeventeenByTenUnits)
{
    Camera* camera = LoadCamera(CameraDesc{}, {0.0f, 0.0f, -10.0f});
    EXPECT_EQ(camera->resolution, Vector2(1280.0f, 720.0f));
    const Vector2 visible = camera->GetMinBoundingSize();
    EXPECT_NEAR(visible.x, 17.7778f, 1e-3f);
    EXPECT_NEAR(visible.y, 10.0f, 1e-5f);

    ExpectNear(camera->ScreenToWorldPoint(Vector2(640.0f, 360.0f)), Vector3(0.0f, 0.0f, -10.0f));
    ExpectNear(camera->ScreenToWorldPoint(Vector2(1280.0f, 0.0f)), Vector3(8.8889f, 5.0f, -10.0f));
    const Vector2 centre = camera->WorldToScreenPoint(Vector3(0.0f, 0.0f, -10.0f));
    EXPECT_NEAR(centre.x, 640.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 360.0f, 1e-3f);
    // The mouse form reads the input system's mouse position.
    SystemEngine::system->input.mousePosition = Vector2(0.0f, 720.0f);
    ExpectNear(camera->ScreenToWorldPoint(), Vector3(-8.8889f, -5.0f, -10.0f));
}

// Screen points land on the camera's own z of -10, and the round trip must return each pixel
// within 1e-2 even with a 30 degree roll, a View Size of 3 and a viewport offset.
TEST_F(CameraTest, ConversionsInvertEachOtherForARollAndAnOffsetViewport)
{
    CameraDesc desc;
    desc.viewSize = 3.0f;
    desc.offset = {0.25f, 0.1f};
    Camera* camera = LoadCamera(desc, {2.0f, -1.0f, -10.0f});
    Find("Main Camera")->transform->SetWorldRotation(Vector3(0.0f, 0.0f, 30.0f));
    for (const Vector2& pixel : {Vector2(0.0f, 0.0f), Vector2(100.0f, 650.0f), Vector2(1200.0f, 30.0f)}) {
        const Vector3 world = camera->ScreenToWorldPoint(pixel);
        EXPECT_NEAR(world.z, -10.0f, 1e-4f);
        const Vector2 back = camera->WorldToScreenPoint(world);
        EXPECT_NEAR(back.x, pixel.x, 1e-2f);
        EXPECT_NEAR(back.y, pixel.y, 1e-2f);
    }
}

TEST_F(CameraTest, PerspectiveVisibleAreaIsTheNearPlane)
{
    CameraDesc desc;
    desc.is3D = true;
    desc.viewSize = 90.0f;
    desc.nearPlane = 2.0f;
    Camera* camera = LoadCamera(desc, {0.0f, 0.0f, -10.0f});
    const Vector2 visible = camera->GetMinBoundingSize();
    // The height is 2 * near * tan(fov / 2); a View Size of 90 is used as the field of view here.
    EXPECT_NEAR(visible.y, 4.0f, 1e-4f); // 2 x 2 x tan(45 degrees)
    EXPECT_NEAR(visible.x, 4.0f * 1280.0f / 720.0f, 1e-3f);
}

TEST_F(CameraTest, LookAtStandsInFrontOfTheTarget)
{
    ObjectDesc cameraObject{"Main Camera", {0.0f, 0.0f, -10.0f}};
    cameraObject.camera = CameraDesc{};
    LoadLevel({cameraObject, ObjectDesc{"Target", {3.0f, 4.0f, 7.0f}}});
    Camera* camera = Find("Main Camera")->GetComponent<Camera>();
    camera->LookAt(Find("Target"));
    // The target is not turned, so the camera keeps x and y from it and sits on the target's
    // unturned view line at z = -5.
    ExpectNear(Find("Main Camera")->transform->GetWorldPosition(), Vector3(3.0f, 4.0f, -5.0f));

    // A turned target turns the camera and moves it along the turned view.
    Find("Target")->transform->SetWorldRotation(Vector3(0.0f, 90.0f, 0.0f));
    camera->LookAt(Find("Target"));
    ExpectNear(Find("Main Camera")->transform->GetWorldRotation(), Vector3(0.0f, 90.0f, 0.0f));
    ExpectNear(Find("Main Camera")->transform->GetWorldPosition(), Vector3(3.0f - 5.0f, 4.0f, 0.0f), 1e-3f);

    // The expected position is the one from the previous LookAt, because a null target leaves the
    // transform as it was.
    camera->LookAt(nullptr); // nothing happens
    ExpectNear(Find("Main Camera")->transform->GetWorldPosition(), Vector3(-2.0f, 4.0f, 0.0f), 1e-3f);
}

TEST_F(CameraTest, RegistryKeepsRegistrationOrderUntilTheLevelGoes)
{
    ObjectDesc first{"First", {0.0f, 0.0f, -10.0f}};
    first.camera = CameraDesc{};
    first.camera->enabled = false;
    ObjectDesc second{"Second", {0.0f, 0.0f, -10.0f}};
    second.camera = CameraDesc{};
    LoadLevel({first, second});
    // Cameras are listed in registration order, and the enabled flag does not drop the first one
    // from the list.
    ASSERT_EQ(Camera::GetAllCameras().size(), 2u);
    // The first registered camera is the main one, even when disabled.
    EXPECT_EQ(Camera::GetMainCamera(), Find("First")->GetComponent<Camera>());
    EXPECT_EQ(Camera::GetAllCameras().back(), Find("Second")->GetComponent<Camera>());

    GameObject::Destroy(Find("First"));
    // The destroyed camera is still registered until a frame runs.
    Frame();
    ASSERT_EQ(Camera::GetAllCameras().size(), 1u);
    EXPECT_EQ(Camera::GetMainCamera(), Find("Second")->GetComponent<Camera>());

    SystemEngine::system->UnloadAll();
    EXPECT_TRUE(Camera::GetAllCameras().empty());
    EXPECT_EQ(Camera::GetMainCamera(), nullptr);
}

TEST_F(CameraTest, ViewMatrixMapsWorldIntoTheCameraSpace)
{
    ObjectDesc object{"Main Camera", {1.5f, -2.0f, -10.0f}};
    object.camera = CameraDesc{};
    LoadLevel({object});
    Camera* camera = Find("Main Camera")->GetComponent<Camera>();
    // View, projection and direction are read after a render so that they hold values for this
    // camera's position.
    Graphics().Render();
    // An unrotated camera maps p to (p.x - px, p.y - py, pz - p.z) and looks along +z.
    const Vector4 p = camera->view * Vector4(4.0f, 3.0f, 2.0f, 1.0f);
    EXPECT_NEAR(p.x, 2.5f, 1e-5f);
    EXPECT_NEAR(p.y, 5.0f, 1e-5f);
    EXPECT_NEAR(p.z, -12.0f, 1e-5f);
    ExpectNear(camera->direction, Vector3(0.0f, 0.0f, 1.0f));
    // Orthographic: View Size 5 is half the height, the width follows the resolution.
    const Vector4 corner = camera->projection * Vector4(5.0f * 1280.0f / 720.0f, 5.0f, -10.0f, 1.0f);
    EXPECT_NEAR(corner.x, 1.0f, 1e-5f);
    EXPECT_NEAR(corner.y, 1.0f, 1e-5f);
}

TEST_F(CameraTest, DocumentElementsAndRoundTrip)
{
    CameraDesc desc;
    desc.background = 0x11223300u;
    desc.viewSize = 2.5f;
    desc.offset = {0.5f, 0.25f};
    desc.size = {0.5f, 0.75f};
    desc.farPlane = 50.0f;
    Camera* camera = LoadCamera(desc, {0.0f, 0.0f, -10.0f});
    EXPECT_EQ(camera->backgroundColor.value, 0x11223300u);
    EXPECT_FLOAT_EQ(camera->viewSize, 2.5f);
    EXPECT_FLOAT_EQ(camera->farPlane, 50.0f);
    EXPECT_EQ(camera->viewportOffset, Vector2(0.5f, 0.25f));
    EXPECT_EQ(camera->viewportSize, Vector2(0.5f, 0.75f));

    Serialisation::Serialiser writer;
    writer.Element("Item", *camera);
    // The written element with a trailing newline must equal the document the camera was read
    // from.
    EXPECT_EQ(writer.GetText() + "\n", CameraItem(desc));
}

TEST_F(CameraTest, MissingResolutionKeepsAUsableAspect)
{
    SystemEngine::system->config.Resolution = Vector2(0.0f, 0.0f);
    Camera* camera = LoadCamera(CameraDesc{}, {0.0f, 0.0f, -10.0f});
    // A zero configured resolution falls back to 1 x 1, logged once, and the projection after a
    // render has finite entries.
    EXPECT_EQ(camera->resolution, Vector2(1.0f, 1.0f));
    EXPECT_EQ(CountLogged(logMark, "no usable Resolution"), 1u);
    Graphics().Render();
    for (int c = 0; c < 4; ++c) EXPECT_TRUE(std::isfinite(camera->projection[c].x));
}
