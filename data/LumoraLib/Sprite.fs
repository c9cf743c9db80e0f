#version 330 core
// Fragment stage of the sprite and particle programs: the bound texture at the frame
// given by the mesh coordinate plus "texturePos", mirrored along the axes "isFlip"
// marks, times "setColor" / 255.
//
// "texturePos" already names the mirrored frame (1 - offset - frame size on a flipped
// axis), so mirroring the whole coordinate (1 - t) lands inside that frame, reversed.

in vec2 uv;
flat in ivec4 tint;
flat in ivec2 flip;
flat in vec2 framePos;

uniform sampler2D setTexture;

out vec4 fragColor;

void main()
{
    vec2 t = uv + framePos;
    if (flip.x != 0) t.x = 1.0 - t.x;
    if (flip.y != 0) t.y = 1.0 - t.y;
    fragColor = texture(setTexture, t) * (vec4(tint) / 255.0);
}
