#include "dialogs/Dialog.h"

#include "core/Debug.h"
#include "graphics/SpriteRenderer.h"
#include "graphics/Text.h"
#include "reflection/Document.h"
#include "reflection/Serialiser.h"
#include "scene/GameObject.h"
#include "scene/Transform.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>

LUMORA_OBJECT_IMPL(Dialog)

void Dialog::Serialise(Serialisation::Serialiser& serialiser)
{
    serialiser.Element("Name", name);
    serialiser.Element("Text", text);
    serialiser.Element("Trans", trans);
}

void Dialog::InitReflection(Reflection::Type& type)
{
    type.AddMember<std::string>("Name", LUMORA_OFFSET(Dialog, name));
    type.AddMember<std::string>("Text", LUMORA_OFFSET(Dialog, text));
    type.AddMember<Vector3>("Trans", LUMORA_OFFSET(Dialog, trans));
}

namespace Dialogs {

namespace {

bool IsBlank(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

// The document without its surrounding blanks.
std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::string();
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

void Skipped(const std::string& why, const std::string& path)
{
    Debug::Log((why + path + " (the dialog is skipped)").c_str());
}

} // namespace

bool ReadLines(const std::string& path, std::vector<Dialog>& lines)
{
    lines.clear();
    std::string document;
    try {
        document = Serialisation::ReadDocumentText(path);
    } catch (const std::exception&) {
        Skipped("Dialog file not found: ", path);
        return false;
    }
    // A whole document is one "Serialiser" element; a file cut short has lost its end.
    const std::string body = Trimmed(document);
    const std::string open = "<Serialiser", close = "</Serialiser>";
    bool whole = body.size() >= open.size() + close.size() && body.compare(0, open.size(), open) == 0 &&
                 body.compare(body.size() - close.size(), close.size(), close) == 0;
    std::vector<Dialog> read;
    if (whole) {
        try {
            Serialisation::Serialiser reader(document);
            reader.Element("Serialiser", read);
            whole = IsBlank(reader.GetText());
        } catch (const std::exception&) {
            whole = false;
        }
    }
    if (!whole) {
        Skipped("Dialog file damaged or cut short: ", path);
        return false;
    }
    lines = std::move(read);
    return true;
}

Bubble FindBubble(GameObject* root)
{
    Bubble bubble;
    bubble.root = root;
    if (!root) return bubble;
    // Breadth first, so that the nearest objects win.
    std::vector<GameObject*> queue(root->GetChildrens().begin(), root->GetChildrens().end());
    for (std::size_t i = 0; i < queue.size(); ++i) {
        GameObject* object = queue[i];
        if (!bubble.background && object->GetComponent<SpriteRenderer>()) bubble.background = object;
        if (!bubble.text)
            if (Text* text = object->GetComponent<Text>()) {
                bubble.text = text;
                bubble.textObject = object;
            }
        queue.insert(queue.end(), object->GetChildrens().begin(), object->GetChildrens().end());
    }
    return bubble;
}

bool TypeStep(const std::string& line, float& counter, const Bubble& bubble)
{
    if (bubble.root) bubble.root->SetActive(true);
    if (bubble.textObject) bubble.textObject->SetActive(true);
    const long breaks = std::count(line.begin(), line.end(), '\n');
    if (bubble.background && bubble.background->transform && bubble.text) {
        const float height =
            static_cast<float>(bubble.text->fontSize) * (static_cast<float>(breaks / 2) * 0.025f) + 0.5f;
        bubble.background->transform->SetWorldScale(1.0f, height, 1.0f);
    }
    const float length = static_cast<float>(line.size());
    if (counter < length) {
        if (bubble.text) {
            const std::size_t shown =
                std::min(line.size(), static_cast<std::size_t>(std::max(0.0f, std::ceil(counter))));
            bubble.text->text = line.substr(0, shown);
        }
        counter += TypingSpeed;
        return false;
    }
    return true;
}

} // namespace Dialogs
