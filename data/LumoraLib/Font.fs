#version 330 core
// Fragment stage of the font program: the red channel of the bound glyph texture is
// the coverage of the colour "setColor" / 255.

in vec2 uv;
flat in ivec4 tint;
flat in ivec2 flip;
flat in vec2 framePos;

uniform sampler2D setTexture;

out vec4 fragColor;

void main()
{
    vec4 color = vec4(tint) / 255.0;
    fragColor = vec4(color.rgb, color.a * texture(setTexture, uv).r);
}
