#version 330 core
// Vertex stage of the sprite and font programs.
//
// A renderer's own draw: attribute 0 (position) scaled by "vertexScale" is placed by
// "model", "view" and "projection"; attribute 1 is the mesh's texture coordinate.
//
// The engine also builds this file with LUMORA_BATCHED defined, for the sprite
// program's batched draws: many sprites at once, four corners each, every corner
// carrying what its sprite's own draw would set, worked out as far as single
// operations go: attribute 0 is the corner already times "vertexScale", attributes
// 2-4 the first three rows of "model" (the fourth row of a transform is 0, 0, 0, 1),
// 5 the texture coordinate with "texturePos" added and mirrored, and 6 "setColor".
// The arithmetic left is that of a renderer's own draw, so the picture is the same to
// the last bit.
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

layout(location = 2) in vec4 spriteRow0;
layout(location = 3) in vec4 spriteRow1;
layout(location = 4) in vec4 spriteRow2;
layout(location = 5) in vec2 spriteUV;
layout(location = 6) in vec4 spriteColor;  // whole numbers 0-255

void main()
{
    mat4 model = transpose(mat4(spriteRow0, spriteRow1, spriteRow2, vec4(0.0, 0.0, 0.0, 1.0)));
    gl_Position = projection * (view * (model * vec4(position, 1.0)));
    uv = spriteUV;
    glyph = spriteUV;
    tint = vec4(spriteColor) / 255.0;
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
