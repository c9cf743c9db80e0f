#pragma once

#include "graphics/SpriteRenderer.h"
#include "scene/Color.h"
#include "scene/Vector.h"

#include <functional>
#include <list>

class Camera;
class GraphicEngine;
class InputEngine;

// A sprite renderer that reacts to the mouse. While the pointer is over its sprite it
// calls hoverEnter on every frame; when the pointer leaves it calls hoverExit once;
// when the left mouse button goes down over it it calls its click listeners in order.
// The default hover callbacks swap the colour for hoverColor and back.
//
// Buttons register with the input system when they awake. Once per frame, before the
// behaviours run, the engine tests every registered button against the mouse through
// every orthographic camera (MousePass): cameras and buttons are visited from the last
// registered to the first, and the first button hit consumes the mouse for the frame.
class LUMORA_API UIButton : public SpriteRenderer {
    LUMORA_OBJECT(UIButton, "UIButton")

public:
    // Copies every field, the callbacks and listeners included; a default hover
    // callback of `other` becomes this button's own default callback, and the button
    // stays on its own game object.
    UIButton& operator=(const UIButton& other);

    const std::list<std::function<void()>>& GetClickListeners() const { return clickListeners; }

    // Whether a world point (the mouse in a camera's plane) lies on the button's sprite
    // as seen along the camera's stored viewing direction, edges included. Before the
    // camera has drawn once its direction is zero: the point is then tested where it is.
    bool IsHit(const Vector3& point, const Camera& camera);

    // The frame's mouse pass over the engine's cameras and the input system's buttons.
    static void MousePass(GraphicEngine& graphics, InputEngine& input);

    // Passes in which the button was hit since the last hover exit (non-zero: hovered).
    int hoverCount = 0;
    // The colour restored when the pointer leaves; 0 means none.
    Color previousColor{0xFFFFFFFFu};
    // Called on every pass in which the button is hit (an empty function is skipped).
    std::function<void()> hoverEnter;
    // Called, in order, when the button is clicked (empty functions are skipped).
    std::list<std::function<void()>> clickListeners;
    // Called once when a hovered button is no longer hit (an empty function is skipped).
    std::function<void()> hoverExit;
    // The colour shown while hovered.
    Color hoverColor{0x000000FFu};

private:
    UIButton();
    // Copies the sprite renderer part and hoverColor; the copy starts with no listeners
    // and its own default hover callbacks.
    UIButton(const UIButton& other);
    ~UIButton() override;

    // The sprite renderer's preparation, then registration with the input system.
    void RendererAwake() override;
    // Leaves the input system's registry.
    void RendererDestroy() override;

    // Default hover callbacks: show hoverColor, remembering the colour it replaces; put
    // the remembered colour back.
    void HoverPersist();
    void HoverOut();

    // One button's share of a camera's pass.
    void MouseStep(const Vector3& mouse, const Camera& camera, bool clicked, bool& consumed,
                   const std::list<UIButton*>& registry);

    // A default hover callback: the button's own HoverPersist or HoverOut.
    struct OwnHover {
        UIButton* button;
        bool enter;
        void operator()() const
        {
            if (enter) button->HoverPersist();
            else button->HoverOut();
        }
    };
    void BindOwnCallbacks();
};
