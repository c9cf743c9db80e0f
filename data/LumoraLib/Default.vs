#version 330 core
// Vertex stage of the sprite and font programs.
//
// A renderer's own draw: attribute 0 (position) scaled by "vertexScale" is placed by
// "model", "view" and "projection"; attribute 1 is the mesh's texture coordinate.
//
// The engine also builds this file with LUMORA_BATCHED defined, for the batched draws
// of the sprite and font programs: many sprites (or characters) in one draw, four
// corners each (vertex 4k + c is corner c of sprite k: top left, bottom left, bottom
// right, top right). No vertex attribute is read: each sprite's values are five texels
// of "sprites" (a floating-point texture of 408 sprites, 2040 texels, per row), worked out on the CPU as far as single operations go: the first three
// rows of "model" (the fourth row of a transform is 0, 0, 0, 1), the quad's texture
// coordinates with "texturePos" added and mirrored (left, top, right, bottom), the x
// and y of "vertexScale" (its z is 0) and "setColor" as red * 256 + green, blue * 256
// + alpha. The arithmetic left is that of a renderer's own draw, so the picture is the
// same to the last bit. A character's coordinates are its glyph's cell in the font's
// atlas texture (the batched "glyph" is then that cell, not the whole glyph texture).
//
// Outputs read by "Sprite.fs" and "Font.fs":
//   uv    - the texel to sample: the mesh coordinate plus "texturePos", mirrored
//           (1 - t) along the axes "isFlip" marks. "texturePos" already names the
//           mirrored frame (1 - offset - frame size on a flipped axis), so the
//           mirrored coordinate lands inside that frame, reversed. The mapping is
//           affine, so it is the same computed here or per fragment.
//   glyph - the mesh coordinate alone (glyph textures hold one character each).
//   tint  - "setColor" / 255.

layout(location = 0) in vec3 position;

uniform mat4 projection;
uniform mat4 view;

out vec2 uv;
out vec2 glyph;
flat out vec4 tint;

#ifdef LUMORA_BATCHED

uniform highp sampler2D sprites;

// Texel `at` of the records (a sprite's five texels never cross a row).
vec4 Record(int at)
{
    return texelFetch(sprites, ivec2(at % 2040, at / 2040), 0);
}

const vec2 corners[4] = vec2[4](vec2(-0.5, 0.5), vec2(-0.5, -0.5), vec2(0.5, -0.5), vec2(0.5, 0.5));

void main()
{
    int corner = gl_VertexID & 3;
    int at = (gl_VertexID >> 2) * 5;
    vec4 edges = Record(at + 3);
    vec4 extra = Record(at + 4);
    mat4 model = transpose(mat4(Record(at), Record(at + 1), Record(at + 2), vec4(0.0, 0.0, 0.0, 1.0)));
    vec3 position = vec3(corners[corner], 0.0) * vec3(extra.x, extra.y, 0.0);
    gl_Position = projection * (view * (model * vec4(position, 1.0)));
    uv = vec2(corner >= 2 ? edges.z : edges.x, (corner == 1 || corner == 2) ? edges.w : edges.y);
    glyph = uv;
    float red = floor(extra.z / 256.0);
    float blue = floor(extra.w / 256.0);
    tint = vec4(red, extra.z - red * 256.0, blue, extra.w - blue * 256.0) / 255.0;
}

#else

layout(location = 1) in vec2 texCoord;

uniform mat4 model;
uniform vec3 vertexScale;
uniform ivec4 setColor;
uniform ivec2 isFlip;
uniform vec2 texturePos;

void main()
{
    gl_Position = projection * (view * (model * vec4(position * vertexScale, 1.0)));
    glyph = texCoord;
    vec2 t = texCoord + texturePos;
    uv = vec2(isFlip.x != 0 ? 1.0 - t.x : t.x, isFlip.y != 0 ? 1.0 - t.y : t.y);
    tint = vec4(setColor) / 255.0;
}

#endif
