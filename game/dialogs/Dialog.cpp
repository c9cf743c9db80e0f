/*
 * Loads dialog files and drives the typewriter of the speech bubbles. ReadLines turns a file into
 * Dialog entries or logs why it gave none; FindBubble finds a bubble's background and text
 * objects; TypeStep, called once per frame with a counter the caller keeps, shows the bubble,
 * sizes its background and reveals the line a quarter character per frame.
 */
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
    // all_of is true for an empty range, so an empty string counts as blank.
    return std::all_of(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

void Skipped(const std::string& why, const std::string& path, const std::string& detail = std::string())
{
    Debug::Log((why + path + " (the dialog is skipped)" + (detail.empty() ? "" : ": " + detail)).c_str());
}

} // namespace

bool ReadLines(const std::string& path, std::vector<Dialog>& lines)
{
    // Cleared first, so a failed read leaves no entries from an earlier call.
    lines.clear();
    std::string document;
    try {
        document = Serialisation::ReadDocumentText(path);
    } catch (const std::exception&) {
        Skipped("Dialog file not found: ", path);
        return false;
    }
    // A whole document is one "Serialiser" element whose elements all close; the
    // reader tells (a file cut short has lost its end, an entry may have lost its own).
    std::vector<Dialog> read;
    // This message stands only when the file is blank, since any parse replaces it.
    std::string damage = "the file is empty";
    if (!IsBlank(document)) {
        try {
            Serialisation::Serialiser reader(document);
            reader.Element("Serialiser", read);
            damage = reader.GetDamage();
            // A document that parses without damage but has no root element is still refused.
            if (damage.empty() && !reader.FoundRoot()) damage = "the document is not a \"Serialiser\" element";
        } catch (const std::exception& error) {
            damage = error.what();
        }
    }
    if (!damage.empty()) {
        Skipped("Dialog file damaged or cut short: ", path, damage);
        return false;
    }
    // The entries replace lines only when the whole document was read without damage.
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
        // The background and the text may be the same object when one object holds both
        // components.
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

float BubbleHeight(int fontSize, long breaks)
{
    // breaks / 2 is integer division: 0 or 1 break gives 0.5, while 2 or 3 breaks with font size
    // 20 give 20 * 0.025 + 0.5 = 1.0.
    return static_cast<float>(fontSize) * (static_cast<float>(breaks / 2) * 0.025f) + 0.5f;
}

bool TypeStep(const std::string& line, float& counter, const Bubble& bubble)
{
    if (bubble.root) bubble.root->SetActive(true);
    if (bubble.textObject) bubble.textObject->SetActive(true);
    const long breaks = std::count(line.begin(), line.end(), '\n');
    if (bubble.background && bubble.background->transform && bubble.text)
        bubble.background->transform->SetWorldScale(1.0f, BubbleHeight(bubble.text->fontSize, breaks), 1.0f);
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
    // Returns true only on the frame after the last characters were shown, since the counter
    // reaches the length only when the full text has been set.
    return true;
}

} // namespace Dialogs
