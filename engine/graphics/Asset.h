#pragma once

#include "reflection/Reflection.h"
#include "scene/Vector.h"

#include <string>

class GraphicEngine;

// A shared, file-backed resource: the path of the file it was loaded from, and names
// derived from it ("last" means the last occurrence).
class LUMORA_API Asset {
public:
    Asset() = default;
    explicit Asset(std::string filePath) : path(std::move(filePath)) {}

    const std::string& GetFilePath() const { return path; }
    // The part after the last "/" (the whole path when there is none).
    std::string GetFileNameWithExt() const;
    // The part after the last "." (the whole path when there is none).
    std::string GetFileExtension() const;
    // The part after the last "/", cut before its last ".".
    std::string GetFileNameOnly() const;

    std::string path;
};

// A texture: the image's OpenGL texture and how it is cut into animation frames.
// Sprites come only from GraphicEngine::LoadSprite, which caches them by path. The cut
// ("Row", "Column", "PixelPerUnit") is kept in the image's description document, the
// image path + ".data".
class LUMORA_API Sprite : public Asset {
    LUMORA_OBJECT(Sprite, "Sprite")

public:
    Sprite() = default;
    Sprite(const Sprite&) = default;
    Sprite(Sprite&&) noexcept = default;
    Sprite& operator=(const Sprite&) = default;
    Sprite& operator=(Sprite&&) noexcept = default;
    virtual ~Sprite() = default;

    unsigned int GetTextureID() const { return textureID; }
    // World size of one frame: image size / grid / pixels per unit.
    const Vector2& GetSize() const { return size; }
    unsigned int GetRows() const { return rows; }
    unsigned int GetColumns() const { return columns; }
    int GetPixelPerUnit() const { return pixelPerUnit; }
    // Texture-space size of one frame: (1 / columns, 1 / rows).
    Vector2 GetUV() const;

private:
    unsigned int textureID = 0;
    unsigned int rows = 1;
    unsigned int columns = 1;
    int pixelPerUnit = 100;
    Vector2 size{0.0f, 0.0f};

    friend class GraphicEngine;
};

// A linked shader program. The kind is chosen by the fragment file's description
// document (fragment path + ".data"): "Shader", "SpriteShader" or "FontShader". Every
// renderer calls ShaderUpdate just before its draw, the place where a kind would set
// uniforms of its own; none of the engine's kinds does.
class LUMORA_API Shader : public Asset {
    LUMORA_OBJECT(Shader, "Shader")

public:
    Shader() = default;
    Shader(const Shader&) = default;
    Shader& operator=(const Shader&) = default;

    // Refuses: no shader kind can be made the program of a material.
    virtual void ShaderAwake();
    virtual void ShaderUpdate();
    virtual ~Shader() = default;

    unsigned int GetShaderID() const { return shaderID; }

protected:
    unsigned int shaderID = 0;

    friend class GraphicEngine;
    friend class Material;
};

class LUMORA_API SpriteShader : public Shader {
    LUMORA_OBJECT(SpriteShader, "SpriteShader")

public:
    SpriteShader() = default;
    SpriteShader(const SpriteShader&) = default;
    void ShaderAwake() override;
    void ShaderUpdate() override;
    ~SpriteShader() override = default;
};

class LUMORA_API FontShader : public Shader {
    LUMORA_OBJECT(FontShader, "FontShader")

public:
    FontShader() = default;
    FontShader(const FontShader&) = default;
    void ShaderAwake() override;
    void ShaderUpdate() override;
    ~FontShader() override = default;
};

// A shader kind and fragment file, with the shader object it owns. Kept for documents
// that hold one; no component draws with a material.
class LUMORA_API Material : public Asset {
    LUMORA_OBJECT(Material, "Material")

public:
    Material() = default;
    // Copies clone the shader object.
    Material(const Material& other);
    Material& operator=(const Material& other);
    virtual ~Material();

    // Makes a shader of the registered kind `typeName` on the program built from
    // "LumoraLib/Vertex.shader" and `fragmentPath`, and awakes it. Awaking refuses in
    // every kind, so the call ends with that exception and the material keeps what it
    // had. An unregistered kind throws "Type not found: " + typeName.
    void LoadShader(const std::string& typeName, const std::string& fragmentPath);
    // The same with the stored shaderType and shaderPath.
    void LoadShader();

    Shader* GetShader() const { return shader; }

    std::string shaderPath = "LumoraLib/Sprite.shader";
    std::string shaderType = "SpriteShader";

private:
    Shader* shader = nullptr;
};
