#version 330 core
// Vertex stage of the sprite and font programs.
//
// A renderer's own draw: attribute 0 (position) scaled by "vertexScale" is placed by
// "model", "view" and "projection"; attribute 1 is the mesh's texture coordinate.
// A batched draw ("batched" = 1) takes the per-draw values from per-instance
// attributes 2-10 instead (the engine fills one instance per sprite) and the quad's
// coordinates from the instance's rectangle.
//
// Outputs read by "Sprite.fs" and "Font.fs": uv (mesh coordinate), tint ("setColor",
// 0-255), flip ("isFlip") and framePos ("texturePos").

layout(location = 0) in vec3 position;
layout(location = 1) in vec2 texCoord;
layout(location = 2) in mat4 spriteModel;   // locations 2-5
layout(location = 6) in vec3 spriteScale;
layout(location = 7) in vec4 spriteUV;      // u0, v0, u1, v1
layout(location = 8) in vec2 spriteFrame;
layout(location = 9) in uvec4 spriteColor;
layout(location = 10) in uvec2 spriteFlip;

uniform mat4 projection;
uniform mat4 view;
uniform mat4 model;
uniform vec3 vertexScale;
uniform ivec4 setColor;
uniform ivec2 isFlip;
uniform vec2 texturePos;
uniform int batched;

out vec2 uv;
flat out ivec4 tint;
flat out ivec2 flip;
flat out vec2 framePos;

void main()
{
    if (batched != 0) {
        gl_Position = projection * view * spriteModel * vec4(position * spriteScale, 1.0);
        uv = vec2(texCoord.x > 0.5 ? spriteUV.z : spriteUV.x, texCoord.y > 0.5 ? spriteUV.w : spriteUV.y);
        tint = ivec4(spriteColor);
        flip = ivec2(spriteFlip);
        framePos = spriteFrame;
    } else {
        gl_Position = projection * view * model * vec4(position * vertexScale, 1.0);
        uv = texCoord;
        tint = setColor;
        flip = isFlip;
        framePos = texturePos;
    }
}
