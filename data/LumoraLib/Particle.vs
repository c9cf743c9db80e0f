#version 330 core
// Vertex stage of the particle program (fragment stage: "Sprite.fs"). One instance
// per particle: attribute 2 holds its position in the object's space (xyz) and its
// size (w). Each quad corner (attribute 0), scaled by "vertexScale" and the size, is
// placed at the particle's position, then through "model", "view" and "projection".
// The outputs are those of "Default.vs" ("texturePos" and "isFlip" apply as there).

layout(location = 0) in vec3 position;
layout(location = 1) in vec2 texCoord;
layout(location = 2) in vec4 particle;

uniform mat4 projection;
uniform mat4 view;
uniform mat4 model;
uniform vec3 vertexScale;
uniform ivec4 setColor;
uniform ivec2 isFlip;
uniform vec2 texturePos;

out vec2 uv;
out vec2 glyph;
flat out vec4 tint;

void main()
{
    vec3 corner = position * vertexScale * particle.w + particle.xyz;
    gl_Position = projection * (view * (model * vec4(corner, 1.0)));
    glyph = texCoord;
    vec2 t = texCoord + texturePos;
    uv = vec2(isFlip.x != 0 ? 1.0 - t.x : t.x, isFlip.y != 0 ? 1.0 - t.y : t.y);
    tint = vec4(setColor) / 255.0;
}
