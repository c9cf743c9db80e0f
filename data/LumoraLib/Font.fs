#version 330 core
// Fragment stage of the font program: the red channel of the bound glyph texture is
// the coverage of the colour "setColor" / 255.
//
// The coordinate is offset and mirrored like the sprite stage's ("texturePos",
// "isFlip"); texts leave both at zero. Reading them keeps the per-instance inputs of
// the vertex stage active, so characters can be drawn gathered.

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
    vec4 color = vec4(tint) / 255.0;
    fragColor = vec4(color.rgb, color.a * texture(setTexture, t).r);
}
