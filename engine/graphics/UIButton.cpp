/*
 * Turns the mouse into hover and click callbacks on sprite buttons. Buttons join the input
 * system's list when they awake and leave it when destroyed. MousePass walks snapshots of the
 * cameras and buttons, newest first, converts the mouse through each usable 2D camera, and lets
 * MouseStep test each button with IsHit. A shared consumed flag lets only the first button hit in
 * a pass react. Each callback runs from a copy and is followed by a check that the button is still
 * registered, so callbacks may add or remove buttons.
 */
#include "graphics/UIButton.h"

#include "core/Input.h"
#include "core/SystemEngine.h"
#include "graphics/Asset.h"
#include "graphics/Camera.h"
#include "graphics/GraphicEngine.h"
#include "reflection/Serialiser.h"
#include "scene/GameObject.h"
#include "scene/Transform.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

LUMORA_OBJECT_IMPL(UIButton)

namespace {

GraphicEngine& Graphics()
{
    SystemEngine* engine = SystemEngine::system;
    if (!engine) throw std::runtime_error("UIButton: the engine is not running");
    return engine->graphics;
}

// A linear search, used after callbacks to learn whether the button has left the registry before
// its members are touched again.
bool Registered(const std::list<UIButton*>& registry, const UIButton* button)
{
    return std::find(registry.begin(), registry.end(), button) != registry.end();
}

// The corners of the sprite quad, each with the direction along its edge's inward
// neighbour (the sprite mesh's vertices and directions).
const Vector3 kCorners[4] = {Vector3(-0.5f, 0.5f, 0.0f), Vector3(-0.5f, -0.5f, 0.0f), Vector3(0.5f, -0.5f, 0.0f),
                             Vector3(0.5f, 0.5f, 0.0f)};
// The corners run top-left, bottom-left, bottom-right, top-right; direction i is perpendicular to
// the edge from corner i to corner i + 1 and points into the quad, e.g. the left edge runs down
// and its direction is +x.
const Vector3 kDirections[4] = {Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f), Vector3(-1.0f, 0.0f, 0.0f),
                                Vector3(0.0f, -1.0f, 0.0f)};

} // namespace

UIButton::UIButton() { BindOwnCallbacks(); }

// The copy gets new OwnHover callbacks bound to itself, and none of the other button's listeners.
UIButton::UIButton(const UIButton& other) : SpriteRenderer(other), hoverColor(other.hoverColor) { BindOwnCallbacks(); }

UIButton::~UIButton() = default;

UIButton& UIButton::operator=(const UIButton& other)
{
    if (this == &other) return *this;
    // The button stays a component of its own object.
    GameObject* owner = gameObject;
    SpriteRenderer::operator=(other);
    gameObject = owner;
    hoverCount = other.hoverCount;
    previousColor = other.previousColor;
    hoverEnter = other.hoverEnter;
    clickListeners = other.clickListeners;
    hoverExit = other.hoverExit;
    hoverColor = other.hoverColor;
    // The other button's own colour swaps would act on the other button.
    if (const OwnHover* own = hoverEnter.target<OwnHover>(); own && own->button == &other)
        hoverEnter = OwnHover{this, true};
    if (const OwnHover* own = hoverExit.target<OwnHover>(); own && own->button == &other)
        hoverExit = OwnHover{this, false};
    return *this;
}

void UIButton::BindOwnCallbacks()
{
    hoverEnter = OwnHover{this, true};
    hoverExit = OwnHover{this, false};
}

void UIButton::Serialise(Serialisation::Serialiser& serialiser)
{
    SpriteRenderer::Serialise(serialiser);
    serialiser.Element("HoverColor", hoverColor);
}

void UIButton::InitReflection(Reflection::Type& type)
{
    SpriteRenderer::InitReflection(type);
    type.AddMember<Color>("Hover Color", LUMORA_OFFSET(UIButton, hoverColor));
}

void UIButton::HoverPersist()
{
    // hoverEnter runs on every pass that hits the button; comparing first keeps previousColor from
    // being overwritten with hoverColor on the second frame.
    if (hoverColor != color) {
        previousColor = color;
        color = hoverColor;
    }
}

void UIButton::HoverOut()
{
    // previousColor is not cleared here, so later exits restore the same colour until HoverPersist
    // saves a new one.
    if (previousColor != 0u) color = previousColor;
}

// ----------------------------------------------------------------------------- life

void UIButton::RendererAwake()
{
    GraphicEngine& engine = Graphics();
    sprite = engine.textures.empty() ? nullptr : engine.textures[0];
    shader = engine.shaders.empty() ? nullptr : engine.shaders[0];
    // The loaded sprite replaces the earlier choice, and spritePath then takes the loaded file's
    // path.
    sprite = engine.LoadSprite(spritePath);

    // The sprite renderer's editor steps: the quad, the path, the animation's grid (not
    // awakened: the sheet's first frame shows), the flip flags, one frame's coordinates.
    mesh = engine.meshes.at(0);
    if (sprite) spritePath = sprite->GetFilePath();
    animation.owner = this;
    animation.rows = sprite ? sprite->GetRows() : 1u;
    animation.columns = sprite ? sprite->GetColumns() : 1u;
    isFlip[0] = editorFlipX;
    isFlip[1] = editorFlipY;
    // Zero rows or columns count as one. Dividing each UV pair cuts the quad to one cell: with 4
    // columns and 2 rows, (1, 1) becomes (0.25, 0.5).
    const float columns = static_cast<float>(animation.columns == 0 ? 1u : animation.columns);
    const float rows = static_cast<float>(animation.rows == 0 ? 1u : animation.rows);
    for (std::size_t i = 0; i + 1 < mesh.uvs.size(); i += 2) {
        mesh.uvs[i] /= columns;
        mesh.uvs[i + 1] /= rows;
    }

    // Graphics() above has already thrown when no engine is running, so system is set at this
    // point.
    SystemEngine::system->input.buttons.push_back(this);
}

void UIButton::RendererDestroy()
{
    // std::list::remove drops every entry equal to this button; with no engine there is no list to
    // leave.
    if (SystemEngine* engine = SystemEngine::system) engine->input.buttons.remove(this);
}

// ----------------------------------------------------------------------------- mouse

bool UIButton::IsHit(const Vector3& point, const Camera& camera)
{
    if (!gameObject || !gameObject->transform) return false;
    // The quad is scaled by the sprite renderer's bounding box size and then moved by the model
    // matrix, so the corners are in world space.
    const Vector3 size = GetBoundingBoxSize();
    const Matrix4& model = gameObject->transform->GetModelMatrix();
    const Vector3 view = camera.direction;

    auto place = [&](const Vector3& corner) {
        const Vector3 scaled = corner * size;
        return Vector3(model * Vector4(scaled.x, scaled.y, scaled.z, 1.0f));
    };
    int count = 0;
    float f = 0.0f;
    for (int i = 0; i < 4; ++i) {
        const int j = i == 3 ? 0 : i + 1;
        const Vector3 a = place(kCorners[i]);
        const Vector3 b = place(kCorners[j]);
        const Vector3 edge = b - a;
        // With w = 0 only the matrix's linear part applies, so the inward direction turns and
        // scales with the button but is not moved.
        const Vector3 inward(model * Vector4(kDirections[i].x, kDirections[i].y, kDirections[i].z, 0.0f));
        // normal is perpendicular to the sprite's plane: unrotated, edge (0, -1, 0) crossed with
        // inward (1, 0, 0) gives (0, 0, 1).
        Vector3 normal = Vector3::CrossProduct(edge, inward);
        normal.NormaliseIt();
        // The point carried along the viewing direction onto the button's plane.
        f = -Vector3::DotProduct(view, point - a);
        if (f >= 0.0f) {
            const Vector3 q = point + view * f - a;
            // The projected point must lie past a along the edge, on the edge's inner side and not
            // behind the plane; passing all four edges puts it inside. E.g. an unrotated 2 by 1
            // button at the origin with a zero view direction: point (0.5, 0.2, 0) passes every
            // edge.
            if (Vector3::DotProduct(q, edge) >= 0.0f && Vector3::DotProduct(q, inward) >= 0.0f &&
                Vector3::DotProduct(q, normal) >= 0.0f)
                ++count;
        }
    }
    // f is the distance found for the last edge, the one that starts at the top-right corner.
    return count == 4 && f <= camera.farPlane;
}

void UIButton::MouseStep(const Vector3& mouse, const Camera& camera, bool clicked, bool& consumed,
                         const std::list<UIButton*>& registry)
{
    // A disabled button or a button on an inactive object is skipped entirely, so it gets neither
    // hover nor exit calls.
    if (!GetIsEnabled() || !gameObject || !gameObject->GetActiveInHierachy()) return;
    if (!consumed && IsHit(mouse, camera)) {
        consumed = true;
        ++hoverCount;
        if (hoverEnter) {
            // The function is called from a copy, so a callback that reassigns hoverEnter does not
            // destroy the function while it runs.
            const std::function<void()> enter = hoverEnter;
            enter();
            // The callback may have removed the button.
            if (!Registered(registry, this)) return;
        }
        if (clicked) {
            // Listeners may change the list, or remove the button: they run from a copy.
            const std::list<std::function<void()>> listeners = clickListeners;
            for (const std::function<void()>& listener : listeners)
                if (listener) listener();
        }
        // A hit button returns before the exit branch, so hoverCount keeps counting while the
        // pointer stays over it.
        return;
    }
    // Reached when the button is not hit or another button consumed the mouse first; hoverCount is
    // reset only if the button is still registered after hoverExit.
    if (hoverCount > 0) {
        if (hoverExit) {
            const std::function<void()> exit = hoverExit;
            exit();
            if (!Registered(registry, this)) return;
        }
        hoverCount = 0;
    }
}

void UIButton::MousePass(GraphicEngine& graphics, InputEngine& input)
{
    if (graphics.cameras.empty() || input.buttons.empty()) return;
    bool consumed = false;
    // A press edge: key 1 is down in this frame and was up in the previous one, so holding it down
    // clicks only once.
    const bool clicked = input.currentKeys[1] && !input.previousKeys[1];
    // Callbacks may register or remove cameras and buttons: the pass walks snapshots and
    // skips what has left the registries meanwhile.
    const std::vector<Camera*> cameras(graphics.cameras.rbegin(), graphics.cameras.rend());
    std::vector<UIButton*> buttons;
    for (Camera* camera : cameras) {
        if (std::find(graphics.cameras.begin(), graphics.cameras.end(), camera) == graphics.cameras.end()) continue;
        GameObject* holder = camera->GetGameObject();
        // Disabled cameras, 3D cameras and cameras on missing or inactive objects are skipped.
        if (!camera->GetIsEnabled() || camera->is3D || !holder || !holder->GetActiveInHierachy()) continue;
        // The mouse is converted with each camera's own projection.
        const Vector3 mouse = camera->ScreenToWorldPoint(input.mousePosition);
        // The button snapshot is refreshed for each camera, but consumed is shared by all cameras,
        // so the pass allows one hit across all of them.
        buttons.assign(input.buttons.rbegin(), input.buttons.rend());
        for (UIButton* button : buttons)
            if (Registered(input.buttons, button)) button->MouseStep(mouse, *camera, clicked, consumed, input.buttons);
    }
}
