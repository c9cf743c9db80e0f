#pragma once

#include "graphics/Animation.h"
#include "graphics/Renderer.h"
#include "scene/Color.h"

#include <string>

class Sprite;

// Draws one frame of a texture on the unit quad, scaled to the frame's world size,
// tinted by `color`, optionally mirrored, and animated by the embedded Animation.
class LUMORA_API SpriteRenderer : public Renderer {
    LUMORA_OBJECT(SpriteRenderer, "SpriteRenderer")

public:
    SpriteRenderer();
    SpriteRenderer(const SpriteRenderer& other);
    SpriteRenderer& operator=(const SpriteRenderer& other);
    ~SpriteRenderer() override;

    Sprite* GetSprite() const { return sprite; }
    // Shows the image at path (the default white texture for "" or a missing file).
    // The animation grid and the quad's coordinates stay as they are: the new image
    // must be cut like the old one.
    void SetSprite(const std::string& path);
    const std::string& GetSpritePath() const { return spritePath; }

    // The "texturePos" of the current frame: the animation's offset, mirrored to the
    // other side of the image along each flipped axis.
    Vector2 GetTexturePosition() const;

    std::string spritePath;
    // When false nothing is drawn (the animation still advances).
    bool visibility = true;
    Sprite* sprite = nullptr;
    Color color{0xFFFFFFFFu};
    // Mirror horizontally [0] and vertically [1].
    bool isFlip[2] = {false, false};
    Animation animation;
    // The editor's copies of the flip flags.
    bool editorFlipX = false;
    bool editorFlipY = false;

protected:
    void RendererAwake() override;
    void RendererUpdate() override;
    Vector3 GetBoundingBoxSize() override;

private:
    void EditorUpdate() override;
    // Animation grid from the sprite; quad coordinates cut to one frame.
    void LinkAnimation();
    void CutCoordinates();

    friend class GraphicEngine;
};
