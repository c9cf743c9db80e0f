#include "reflection/Serialiser.h"

#include "core/Debug.h"

namespace Serialisation {

namespace {
constexpr std::string_view kTypeAttribute = " type=\"";
constexpr std::string_view kIdAttribute = " id=\"";
} // namespace

Serialiser::Serialiser(const std::string& document) : text(document), serialising(document.empty()) {}

// --------------------------------------------------------------------------- writing

void Serialiser::OpenTag(std::string_view name)
{
    if (!text.empty() && text.back() == '>') text += '\n';
    text += '<';
    text += name;
}

void Serialiser::CloseTag(std::string_view name, bool isString)
{
    if (!isString && !text.empty() && text.back() == '>') text += '\n';
    text += "</";
    text += name;
    text += '>';
}

void Serialiser::WriteTypeAttribute(std::string_view type)
{
    text += kTypeAttribute;
    text += type;
    text += '"';
}

void Serialiser::WritePrimitive(float value) { WritePrimitive(static_cast<double>(value)); }

void Serialiser::WritePrimitive(double value)
{
    char buffer[512];
    int length = std::snprintf(buffer, sizeof buffer, "%f", value);
    if (length > 0) text.append(buffer, std::min<std::size_t>(static_cast<std::size_t>(length), sizeof buffer - 1));
}

void Serialiser::WritePrimitive(long value) { text += std::to_string(value); }
void Serialiser::WritePrimitive(unsigned long value) { text += std::to_string(value); }
void Serialiser::WritePrimitive(const std::string& value) { text += value; }

int Serialiser::WriteReference(const void* object, bool& isNew)
{
    auto [entry, inserted] = written.try_emplace(object, static_cast<int>(written.size()));
    isNew = inserted;
    return entry->second;
}

// --------------------------------------------------------------------------- reading

// The text from the cursor up to (not including) the first '>'.
std::string_view Serialiser::OpeningTag() const
{
    std::string_view rest(text);
    rest.remove_prefix(std::min(cursor, rest.size()));
    std::size_t end = rest.find('>');
    return end == std::string_view::npos ? rest : rest.substr(0, end);
}

bool Serialiser::ValidateElement(std::string_view name, std::string_view type) const
{
    std::string_view tag = OpeningTag();
    // The element test accepts a matching name after the first '<' ...
    std::size_t lt = tag.find('<');
    while (lt != std::string_view::npos) {
        if (tag.substr(lt + 1, name.size()) == name && tag.size() - lt - 1 >= name.size()) return true;
        lt = tag.find('<', lt + 1);
    }
    // ... or, failing that, a matching type.
    if (type.empty()) return false;
    std::size_t at = tag.find(kTypeAttribute);
    while (at != std::string_view::npos) {
        std::string_view after = tag.substr(at + kTypeAttribute.size());
        if (after.substr(0, type.size()) == type && after.size() >= type.size()) return true;
        at = tag.find(kTypeAttribute, at + 1);
    }
    return false;
}

bool Serialiser::HasTypeAttribute() const { return OpeningTag().find(kTypeAttribute) != std::string_view::npos; }

std::string Serialiser::GetTypeName() const
{
    std::string_view tag = OpeningTag();
    std::size_t at = tag.find(kTypeAttribute);
    if (at == std::string_view::npos) return std::string();
    std::string_view after = tag.substr(at + kTypeAttribute.size());
    return std::string(after.substr(0, after.find('"')));
}

int Serialiser::GetID() const
{
    std::string_view tag = OpeningTag();
    std::size_t at = tag.find(kIdAttribute);
    if (at == std::string_view::npos) return -1;
    std::string digits(tag.substr(at + kIdAttribute.size(), 12));
    return std::atoi(digits.c_str());
}

std::string Serialiser::GetElementValue()
{
    TrimTill('>');
    std::size_t lt = text.find('<', cursor);
    if (lt == std::string::npos) return std::string();
    std::string value = text.substr(cursor, lt - cursor);
    cursor = lt;
    TrimTill('>');
    return value;
}

bool Serialiser::ReadNumberText(const char*& begin)
{
    if (!HasTypeAttribute()) return false;
    TrimTill('>');
    std::size_t lt = text.find('<', cursor);
    if (lt == std::string::npos) {
        begin = "";
        return true;
    }
    begin = text.c_str() + cursor;
    cursor = lt;
    TrimTill('>');
    return true;
}

bool Serialiser::IsElementExist(std::string_view name) const
{
    std::string_view rest(text);
    rest.remove_prefix(std::min(cursor, rest.size()));
    std::size_t end = rest.find_first_of("/>");
    if (end != std::string_view::npos) rest = rest.substr(0, end);
    return rest.find(name) != std::string_view::npos;
}

void Serialiser::TrimTill(char c)
{
    std::size_t at = text.find(c, cursor);
    if (at != std::string::npos) cursor = at + 1;
}

bool Serialiser::EnterElement()
{
    std::size_t at = text.find('>', cursor);
    if (at == std::string::npos) {
        cursor = text.size();
        return false;
    }
    cursor = at + 1;
    return true;
}

void Serialiser::SkipElement()
{
    // Elements always close, so counting opening and closing tags finds the end.
    std::size_t start = cursor;
    int depth = 0;
    for (;;) {
        std::size_t lt = text.find('<', cursor);
        if (lt == std::string::npos) {
            cursor = text.size();
            return;
        }
        bool closing = lt + 1 < text.size() && text[lt + 1] == '/';
        std::size_t gt = text.find('>', lt);
        if (gt == std::string::npos) {
            cursor = text.size();
            return;
        }
        cursor = gt + 1;
        depth += closing ? -1 : 1;
        if (depth <= 0) break;
    }
    if (cursor == start && cursor < text.size()) ++cursor;
}

void Serialiser::ReportUnknownType(const std::string& type)
{
    Debug::LogError("Serialisation: cannot create an object of type \"" + type + "\"; element skipped");
}

} // namespace Serialisation
