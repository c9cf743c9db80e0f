/*
 * Reads a TAB-separated art manifest into sheets keyed by image path, writes each sheet's grid
 * description by passing a hand-built document through the serialiser, and builds levels through
 * the engine's scene API. A LevelBuilder starts from a minimal level document loaded additively.
 * It then adds objects and components through the reflection type table, and Document writes the
 * live level back out. Art::Read must run before WriteDescriptions, Get or a builder's Sprite, and
 * the Art must outlive every LevelBuilder holding a reference to it.
 */
#include "Builder.h"

#include "audio/AudioSource.h"
#include "core/SystemEngine.h"
#include "graphics/Asset.h"
#include "graphics/Camera.h"
#include "graphics/SpriteRenderer.h"
#include "graphics/Text.h"
#include "graphics/UIButton.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "reflection/Document.h"
#include "reflection/Serialiser.h"
#include "scene/Level.h"
#include "scene/LevelManager.h"
#include "scene/Transform.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace Content {

namespace {

// Consecutive tabs give an empty field and a trailing tab gives none: "a\t\tb" splits to {"a", "",
// "b"}, "a\t" to {"a"}.
std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t')) fields.push_back(field);
    return fields;
}

} // namespace

void WriteFile(const std::string& path, const std::string& text)
{
    // Existing folders are left as they are; the folders exist before the stream opens, so a fresh
    // output tree can be written into.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
    // The stream state is tested after the write, so a file that would not open and a write that
    // failed both throw.
    if (!out) throw std::runtime_error("cannot write " + path);
}

// A linear search of the registered member table by display name; the first match wins, and an
// unknown class or member throws rather than yielding an offset.
int MemberOffset(const std::string& typeName, const std::string& member)
{
    auto found = Reflection::typeTable.find(typeName);
    if (found == Reflection::typeTable.end()) throw std::runtime_error("unregistered class " + typeName);
    for (const Reflection::Member& entry : found->second.GetMemberTables())
        if (entry.GetVarName() == member) return entry.offset;
    throw std::runtime_error(typeName + " has no member \"" + member + "\"");
}

void Art::Read(const std::string& manifestPath)
{
    std::ifstream in(manifestPath);
    if (!in) throw std::runtime_error("cannot read the art manifest " + manifestPath);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // `number` counts every line, skipped ones included, so error messages name the real line
        // of the file.
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> f = SplitTabs(line);
        try {
            // `at` throws on a short line and stoul/stoi/stof on a non-number; the catch below
            // adds the path and line. Lines with any other first field are ignored.
            if (f.at(0) == "sprite") {
                Sheet sheet;
                sheet.path = f.at(1);
                sheet.rows = static_cast<unsigned>(std::stoul(f.at(2)));
                sheet.columns = static_cast<unsigned>(std::stoul(f.at(3)));
                sheet.pixelsPerUnit = std::stoi(f.at(4));
                sheet.frameWidth = std::stoi(f.at(5));
                sheet.frameHeight = std::stoi(f.at(6));
                // A repeated sprite path replaces the earlier sheet, dropping the states already
                // read for it.
                sheets[sheet.path] = sheet;
            } else if (f.at(0) == "state") {
                SheetState state;
                state.name = f.at(2);
                state.first = static_cast<unsigned>(std::stoul(f.at(3)));
                state.last = static_cast<unsigned>(std::stoul(f.at(4)));
                // Only the exact text "1" makes a state loop.
                state.loop = f.at(5) == "1";
                state.secondsPerFrame = std::stof(f.at(6));
                // Field 1 names the sheet, which `at` requires to exist, so a state line must come
                // after its sprite line.
                sheets.at(f.at(1)).states.push_back(state);
            }
        } catch (const std::exception& error) {
            // For example "art.tsv:12: stoul", with the library's own message after the location.
            throw std::runtime_error(manifestPath + ":" + std::to_string(number) + ": " + error.what());
        }
    }
}

void Art::WriteDescriptions() const
{
    for (const auto& [path, sheet] : sheets) {
        // The description class keeps its grid private: it is read from its document
        // form and written back by the serialiser.
        const std::string text = "<Serialiser type=\"Sprite\">\n<Row type=\"unsigned int\">" +
                                 std::to_string(sheet.rows) + "</Row>\n<Column type=\"unsigned int\">" +
                                 std::to_string(sheet.columns) + "</Column>\n<PixelPerUnit type=\"int\">" +
                                 std::to_string(sheet.pixelsPerUnit) + "</PixelPerUnit>\n</Serialiser>";
        // Starts null so that the reader allocates the object; it is deleted once written.
        Sprite* description = nullptr;
        Serialisation::Serialiser reader(text);
        reader.Element("Serialiser", description);
        // A null pointer here means the document produced no object.
        if (!description) throw std::runtime_error("the sprite description did not read back");
        Serialisation::Serialiser writer;
        writer.Element("Serialiser", description);
        delete description;
        // The description lands beside the image, relative to the working folder: "Assets/X.png"
        // becomes "Assets/X.png.data".
        WriteFile(path + ".data", writer.GetText());
    }
}

const Sheet& Art::Get(const std::string& path) const
{
    auto found = sheets.find(path);
    if (found == sheets.end()) throw std::runtime_error("the art manifest has no " + path);
    return found->second;
}

LevelBuilder::LevelBuilder(const Art& artTable, const std::string& name) : art(artTable)
{
    // An empty level of that name, made live; objects are then added to it.
    scratch = "Assets/Levels/.build-" + name + ".lumora";
    WriteFile(scratch, "<Serialiser type=\"Level\">\n<Root type=\"GameObject\">\n<Name type=\"std::string\">" + name +
                           "</Name>\n<Tag type=\"std::string\"></Tag>\n<IsActive type=\"bool\">1</IsActive>\n"
                           "<Childrens> </Childrens>\n<Components>\n<Item type=\"Transform\">\n"
                           "<IsEnabled type=\"bool\">1</IsEnabled>\n</Item>\n</Components>\n</Root>\n</Serialiser>");
    level = LevelManager::LoadLevelAdditive(scratch);
    // Removed before the result is checked, so the scratch file is gone even when loading failed.
    std::filesystem::remove(scratch);
    if (!level) throw std::runtime_error("cannot make the level " + name);
}

// Unloads every loaded level in the engine, not only the one this builder made.
LevelBuilder::~LevelBuilder() { SystemEngine::system->UnloadAll(); }

GameObject* LevelBuilder::Object(const std::string& name, GameObject* parent, Vector3 local)
{
    GameObject* object = GameObject::InstantiateEmpty(name);
    if (!object) throw std::runtime_error("cannot make " + name);
    // Reparenting keeps the world values, so under a turned parent (the back of a leaf,
    // turned away at load) the new object would keep world rotation 0 and lie turned
    // against its parent: once the leaf comes round it faces away and is culled. It
    // takes its parent's turn instead, as a level author means.
    if (parent) object->SetParent(parent);
    object->transform->SetLocalRotation(Vector3(0.0f, 0.0f, 0.0f));
    object->transform->SetLocalPosition(local);
    return object;
}

// The component is made from the type's reflected constructor, handed to AddComponent as a
// prototype, then destroyed.
Component* LevelBuilder::AddByName(GameObject* object, const std::string& typeName)
{
    auto found = Reflection::typeTable.find(typeName);
    if (found == Reflection::typeTable.end()) throw std::runtime_error("unregistered class " + typeName);
    Reflection::Type::Value* kind = found->second.GetValue();
    void* made = kind->New();
    Component* prototype = Reflection::Upcast<Component>(*kind, made);
    if (!prototype) throw std::runtime_error(typeName + " is not a component");
    // Success is judged by the component count growing; the new component is taken to be the last
    // one in the list.
    const std::size_t before = object->GetAllComponents().size();
    object->AddComponent(*prototype);
    kind->Delete(made);
    if (object->GetAllComponents().size() == before) throw std::runtime_error("cannot add " + typeName);
    return object->GetAllComponents().back();
}

SpriteRenderer* LevelBuilder::Sprite(GameObject* object, const std::string& path, std::uint32_t color, bool still)
{
    SpriteRenderer* sprite = Add<SpriteRenderer>(object);
    sprite->spritePath = path;
    sprite->color = Color(color);
    // A path missing from the manifest gets no animation states, and playOnAwake keeps the
    // component's default.
    if (art.Has(path)) {
        for (const SheetState& state : art.Get(path).states) {
            AnimationState& added = sprite->animation.AddAnimationState(state.name, state.first, state.last);
            added.isLoop = state.loop;
            added.secondsPerFrame = state.secondsPerFrame;
        }
        // Playing starts on load only when the sheet has at least one state and `still` is false.
        sprite->animation.playOnAwake = !still && !art.Get(path).states.empty();
    }
    return sprite;
}

UIButton* LevelBuilder::Button(GameObject* object, const std::string& path, std::uint32_t hover)
{
    UIButton* button = Add<UIButton>(object);
    button->spritePath = path;
    button->hoverColor = Color(hover);
    return button;
}

SpriteCollider* LevelBuilder::Box(GameObject* object, Vector2 size, Vector3 offset, bool ghost, unsigned layer)
{
    SpriteCollider* box = Add<SpriteCollider>(object);
    box->size = size;
    box->offset = offset;
    box->isGhost = ghost;
    box->SetLayerIndex(layer);
    return box;
}

Rigidbody* LevelBuilder::Body(GameObject* object, unsigned type, bool gravity, float mass)
{
    Rigidbody* body = Add<Rigidbody>(object);
    body->bodyType = type;
    body->useGravity = gravity;
    body->mass = mass;
    return body;
}

AudioSource* LevelBuilder::Audio(GameObject* object, const std::string& clip, float volume, bool loop, bool onStart)
{
    AudioSource* source = Add<AudioSource>(object);
    // SetMember writes through raw offsets, so each value's C++ type (std::string, float, bool)
    // must match the member's declared type exactly.
    SetMember(source, "AudioSource", "Audio Clip", clip);
    SetMember(source, "AudioSource", "Volume", volume);
    SetMember(source, "AudioSource", "Looping", loop);
    SetMember(source, "AudioSource", "Play On Awake", onStart);
    return source;
}

Text* LevelBuilder::Label(GameObject* object, const std::string& content, int size, std::uint32_t color,
                          const std::string& font, unsigned hAlign, unsigned vAlign)
{
    Text* text = Add<Text>(object);
    text->text = content;
    text->fontSize = size;
    text->color = Color(color);
    text->fontPath = font;
    text->hAlignment = hAlign;
    text->vAlignment = vAlign;
    return text;
}

Camera* LevelBuilder::View(GameObject* object, bool is3D, float viewSize, std::uint32_t background, float nearPlane,
                           float farPlane)
{
    Camera* camera = Add<Camera>(object);
    camera->is3D = is3D;
    camera->viewSize = viewSize;
    camera->backgroundColor = Color(background);
    camera->nearPlane = nearPlane;
    camera->farPlane = farPlane;
    return camera;
}

void LevelBuilder::SetScale(GameObject* object, Vector3 scale) { object->transform->SetLocalScale(scale); }

void LevelBuilder::SetRotation(GameObject* object, Vector3 rotation) { object->transform->SetLocalRotation(rotation); }

std::string LevelBuilder::Document() const
{
    Serialisation::Serialiser writer;
    // Serialises the level while it is still loaded, so this must be called before the builder is
    // destroyed.
    writer.Element("Serialiser", level);
    return writer.GetText();
}

} // namespace Content
