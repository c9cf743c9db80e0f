#version 330 core
// Vertex stage of the particle program (fragment stage: "Sprite.fs"). One instance
// per particle: attribute 2 holds its position in the object's space (xyz) and its
// size (w). Each quad corner (attribute 0), scaled by "vertexScale" and the size, is
// placed at the particle's position, then through "model", "view" and "projection".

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
flat out ivec4 tint;
flat out ivec2 flip;
flat out vec2 framePos;

void main()
{
    vec3 corner = position * vertexScale * particle.w + particle.xyz;
    gl_Position = projection * view * model * vec4(corner, 1.0);
    uv = texCoord;
    tint = setColor;
    flip = isFlip;
    framePos = texturePos;
}
