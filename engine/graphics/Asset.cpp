/*
 * Derives names from an asset's path, keeps a sprite's grid cut, and defines three shader kinds
 * whose ShaderAwake always throws. Material owns one Shader. Its copies clone that shader through
 * reflection and, while the engine system exists, register the clone to use the original's
 * program. Deletion stops that sharing first. LoadShader makes a shader of a registered kind,
 * shares a freshly loaded program, and awakes it; the held shader is replaced only if every step
 * succeeds, otherwise the new one is undone and the exception passes on.
 */
#include "graphics/Asset.h"

#include "core/SystemEngine.h"
#include "graphics/GraphicEngine.h"
#include "reflection/Serialiser.h"

#include <stdexcept>

// ----------------------------------------------------------------------------- Asset

std::string Asset::GetFileNameWithExt() const
{
    // For example, "a/b/c.png" gives "c.png".
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Asset::GetFileExtension() const
{
    // The dot is searched in the whole path, so "dir.v/file" gives "v/file" and "README" gives
    // "README".
    std::size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(dot + 1);
}

std::string Asset::GetFileNameOnly() const
{
    // Only the last extension is cut, so "a/c.tar.gz" gives "c.tar".
    std::string name = GetFileNameWithExt();
    std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// ----------------------------------------------------------------------------- Sprite

LUMORA_OBJECT_IMPL(Sprite)

void Sprite::Serialise(Serialisation::Serialiser& serialiser)
{
    // The texture ID and the world size are not written; they are set when the sprite is loaded.
    serialiser.Element("Row", rows);
    serialiser.Element("Column", columns);
    serialiser.Element("PixelPerUnit", pixelPerUnit);
}

void Sprite::InitReflection(Reflection::Type&) {}

// For example, 4 columns and 2 rows give (0.25, 0.5).
Vector2 Sprite::GetUV() const { return Vector2(1.0f / static_cast<float>(columns), 1.0f / static_cast<float>(rows)); }

// ----------------------------------------------------------------------------- Shader kinds

namespace {
// Marked noreturn because every caller ends with this throw.
[[noreturn]] void RefuseShader() { throw std::runtime_error("This shader cannot be used"); }
} // namespace

LUMORA_OBJECT_IMPL(Shader)

void Shader::Serialise(Serialisation::Serialiser&) {}
void Shader::InitReflection(Reflection::Type&) {}
void Shader::ShaderAwake() { RefuseShader(); }
void Shader::ShaderUpdate() {}

LUMORA_OBJECT_IMPL(SpriteShader)

void SpriteShader::Serialise(Serialisation::Serialiser&) {}
void SpriteShader::InitReflection(Reflection::Type&) {}
void SpriteShader::ShaderAwake() { RefuseShader(); }
void SpriteShader::ShaderUpdate() {}

LUMORA_OBJECT_IMPL(FontShader)

void FontShader::Serialise(Serialisation::Serialiser&) {}
void FontShader::InitReflection(Reflection::Type&) {}
void FontShader::ShaderAwake() { RefuseShader(); }
void FontShader::ShaderUpdate() {}

// ----------------------------------------------------------------------------- Material

LUMORA_OBJECT_IMPL(Material)

namespace {

// A copy of a material's shader, which uses the same program.
Shader* CopyShader(const Shader* shader)
{
    if (!shader) return nullptr;
    // The clone starts with no program of its own; the sharing below gives it the original's
    // program.
    Shader* copy = Reflection::Access::Clone(*shader);
    if (SystemEngine::system) SystemEngine::system->graphics.ShareProgramOf(*copy, *shader);
    return copy;
}

void DeleteShader(Shader* shader)
{
    if (!shader) return;
    if (SystemEngine::system) SystemEngine::system->graphics.StopSharingProgram(shader);
    delete shader;
}

} // namespace

Material::Material(const Material& other)
    : Asset(other), shaderPath(other.shaderPath), shaderType(other.shaderType), shader(CopyShader(other.shader))
{
}

Material& Material::operator=(const Material& other)
{
    if (this == &other) return *this;
    // The copy is made before the old shader is deleted, so a throwing copy leaves this material
    // unchanged.
    Shader* copy = CopyShader(other.shader);
    DeleteShader(shader);
    Asset::operator=(other);
    shaderPath = other.shaderPath;
    shaderType = other.shaderType;
    shader = copy;
    return *this;
}

Material::~Material() { DeleteShader(shader); }

void Material::Serialise(Serialisation::Serialiser& serialiser)
{
    if (serialiser.IsSerialising()) {
        serialiser.Element("Shader", shader);
        return;
    }
    Shader* read = nullptr;
    // The shader is read into a local so that the held shader is untouched until adoption is
    // settled.
    serialiser.Element("Shader", read);
    // The material owns its shader: one that another owner took already (a
    // back-reference) is not taken again.
    if (read && !serialiser.Adopt(read)) return;
    // Reading back the same pointer must not delete it.
    if (read != shader) {
        DeleteShader(shader);
        shader = read;
    }
}

void Material::InitReflection(Reflection::Type& type)
{
    type.AddMember<Shader*>("Shader", LUMORA_OFFSET(Material, shader));
}

void Material::LoadShader(const std::string& typeName, const std::string& fragmentPath)
{
    auto found = Reflection::typeTable.find(typeName);
    // Each missing link (an unknown name, no value, or a failed New, Upcast or lookup) leaves made
    // null and leads to the throw below.
    Reflection::Type::Value* kind = found != Reflection::typeTable.end() ? found->second.GetValue() : nullptr;
    void* created = kind ? kind->New() : nullptr;
    Shader* made = created ? Reflection::Upcast<Shader>(*kind, created) : nullptr;
    if (!made) {
        // An object that is not a Shader is freed through its own kind.
        if (created) kind->Delete(created);
        throw std::runtime_error("Type not found: " + typeName);
    }
    try {
        if (!SystemEngine::system) throw std::runtime_error("The graphic engine is not running");
        GraphicEngine& graphics = SystemEngine::system->graphics;
        Shader* program = graphics.LoadShader("LumoraLib/Vertex.shader", fragmentPath);
        // From a task the program is built later, on the context's thread: the shader
        // gets its name then.
        graphics.ShareProgram(*made, *program);
        made->path = fragmentPath;
        made->ShaderAwake();
    } catch (...) {
        // Sharing may already have been registered, so it is undone before the object is deleted.
        if (SystemEngine::system) SystemEngine::system->graphics.StopSharingProgram(made);
        kind->Delete(created);
        throw;
    }
    // The swap comes last, so any failure above leaves shader, shaderType and shaderPath as they
    // were.
    DeleteShader(shader);
    shader = made;
    shaderType = typeName;
    shaderPath = fragmentPath;
}

// This re-runs the load with the stored kind and path, for example after they have been read from
// a document.
void Material::LoadShader() { LoadShader(shaderType, shaderPath); }
