#version 330 core
// Fragment stage of the font program: the red channel of the bound glyph texture is
// the coverage of the colour "setColor" / 255.
//
// "glyph" is the quad's own coordinate: the whole glyph texture for a character drawn
// by itself, the glyph's cell of the font's atlas for characters drawn gathered.

in vec2 glyph;
flat in vec4 tint;

uniform sampler2D setTexture;

out vec4 fragColor;

void main()
{
    fragColor = vec4(tint.rgb, tint.a * texture(setTexture, glyph).r);
}
