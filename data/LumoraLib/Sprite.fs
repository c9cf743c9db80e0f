#version 330 core
// Fragment stage of the sprite and particle programs: the bound texture at the frame
// region the vertex stage worked out (mesh coordinate, "texturePos", "isFlip"), times
// "setColor" / 255.

in vec2 uv;
flat in vec4 tint;

uniform sampler2D setTexture;

out vec4 fragColor;

void main()
{
    fragColor = texture(setTexture, uv) * tint;
}
