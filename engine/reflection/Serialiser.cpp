#include "reflection/Serialiser.h"

#include "audio/Audio.h"
#include "core/Debug.h"
#include "graphics/Asset.h"
#include "graphics/Font.h"
#include "reflection/DocumentBufferInternal.h"
#include "scene/Component.h"
#include "scene/GameObject.h"
#include "scene/Level.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <system_error>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Serialisation {

namespace {
constexpr std::string_view kTypeAttribute = " type=\"";
constexpr std::string_view kIdAttribute = " id=\"";
} // namespace

Serialiser::Serialiser(const std::string& document)
    : text(TakeDocumentBuffer(document.size())), serialising(document.empty())
{
    text.assign(document);
}

Serialiser::Serialiser(std::string&& document) : text(std::move(document)), serialising(text.empty()) {}

Serialiser::~Serialiser() { RecycleDocumentBuffer(std::move(text)); }

void Serialiser::Reserve(std::size_t characters)
{
    if (!serialising) return;
    if (text.empty()) text = TakeDocumentBuffer(characters);
    else text.reserve(characters);
}

// --------------------------------------------------------------------------- buffers

namespace {
constexpr std::size_t kSmallestRecycled = std::size_t(1) << 20;
constexpr std::size_t kLargestRecycled = std::size_t(256) << 20;

struct Spare {
    std::mutex mutex;
    std::string buffer;
};

// Never destroyed: serialisers may still be destroyed while the program exits.
Spare& TheSpare()
{
    static Spare* spare = new Spare();
    return *spare;
}
} // namespace

std::string TakeDocumentBuffer(std::size_t capacity)
{
    std::string buffer;
    if (capacity >= kSmallestRecycled) {
        Spare& spare = TheSpare();
        std::lock_guard<std::mutex> lock(spare.mutex);
        if (spare.buffer.capacity() >= capacity) buffer.swap(spare.buffer);
    }
    buffer.clear();
    // Some standard libraries take a smaller reserve as a request to shrink.
    if (buffer.capacity() < capacity) buffer.reserve(capacity);
    return buffer;
}

void RecycleDocumentBuffer(std::string&& buffer)
{
    const std::size_t capacity = buffer.capacity();
    if (capacity < kSmallestRecycled || capacity > kLargestRecycled) return;
    std::string dropped; // freed outside the lock
    Spare& spare = TheSpare();
    std::lock_guard<std::mutex> lock(spare.mutex);
    if (capacity <= spare.buffer.capacity()) return;
    dropped.swap(spare.buffer);
    spare.buffer.swap(buffer);
    spare.buffer.clear();
}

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
#if defined(__cpp_lib_to_chars)
    if (std::isfinite(value)) {
        // Fixed notation with six decimals, as printf's "%f" (the longest double takes
        // 316 characters). Standard libraries without the floating-point conversions
        // of <charconv> take printf's, which writes the same correctly rounded text
        // (the engine never changes the C library's locale).
        std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
        if (result.ec == std::errc()) {
            text.append(buffer, result.ptr);
            return;
        }
    }
#endif
    int length = std::snprintf(buffer, sizeof buffer, "%f", value);
    if (length > 0) text.append(buffer, std::min<std::size_t>(static_cast<std::size_t>(length), sizeof buffer - 1));
}

void Serialiser::WritePrimitive(long value) { text += std::to_string(value); }
void Serialiser::WritePrimitive(unsigned long value) { text += std::to_string(value); }
void Serialiser::WritePrimitive(const std::string& value) { text += value; }

bool Serialiser::WriteOutside(const void* object, std::string_view type)
{
    if (!isOutside(object)) return false;
    auto [number, inserted] = written.Insert(object, writtenCount);
    WriteTypeAttribute(type);
    text += kIdAttribute;
    text += std::to_string(*number);
    if (inserted) {
        ++writtenCount;
        outsideWritten.push_back({*number, object});
        text += "\">";
    } else {
        text += "\"> ";
    }
    return true;
}

int Serialiser::WriteReference(const void* object, bool& isNew)
{
    // Objects are numbered in the order they are first met, null included.
    if (!object) {
        isNew = nullNumber < 0;
        if (isNew) nullNumber = writtenCount++;
        return nullNumber;
    }
    auto [number, inserted] = written.Insert(object, writtenCount);
    isNew = inserted;
    if (inserted) ++writtenCount;
    return *number;
}

// --------------------------------------------------------------------------- reading

// The first '>' at or after `from` (npos: none). The element tests and the reading
// steps of one element look for the same '>' several times; the last answer is kept.
std::size_t Serialiser::FindTagEnd(std::size_t from) const
{
    if (from != tagFrom || text.size() != tagTextSize) {
        tagFrom = from;
        tagTextSize = text.size();
        tagEnd = from < text.size() ? text.find('>', from) : std::string::npos;
    }
    return tagEnd;
}

// The text from the cursor up to (not including) the first '>'.
std::string_view Serialiser::OpeningTag() const
{
    std::string_view rest(text);
    rest.remove_prefix(std::min(cursor, rest.size()));
    std::size_t end = FindTagEnd(cursor);
    return end == std::string::npos ? rest : rest.substr(0, end - cursor);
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

namespace {
// The number of an id attribute's value. One that is not a number, or does not fit an
// int, is a number no object has.
int ParseId(std::string_view value)
{
    value = value.substr(0, value.find('"'));
    const bool negative = !value.empty() && value.front() == '-';
    if (negative) value.remove_prefix(1);
    if (value.empty()) return std::numeric_limits<int>::max();
    long long number = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return std::numeric_limits<int>::max();
        number = number * 10 + (c - '0');
        if (number > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    }
    return static_cast<int>(negative ? -number : number);
}
} // namespace

int Serialiser::GetID() const
{
    std::string_view tag = OpeningTag();
    std::size_t at = tag.find(kIdAttribute);
    if (at == std::string_view::npos) return -1;
    return ParseId(tag.substr(at + kIdAttribute.size()));
}

std::string Serialiser::GetElementValue()
{
    std::size_t valueBegin = 0, valueEnd = 0;
    if (TakeSimpleElement(valueBegin, valueEnd)) return text.substr(valueBegin, valueEnd - valueBegin);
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
    std::size_t valueBegin = 0, valueEnd = 0;
    if (TakeSimpleElement(valueBegin, valueEnd)) {
        begin = text.c_str() + valueBegin;
        return true;
    }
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

const char* Serialiser::TextEnd(const char* begin) const
{
    // ReadNumberText points into the text, or at an empty literal.
    const char* data = text.data();
    return begin >= data && begin <= data + text.size() ? data + text.size() : begin;
}

namespace {

// strtof / strtod of a plain decimal number (digits, a point, an exponent; a minus
// sign) ending at the element's closing '<' is the correctly rounded value, which is
// what from_chars gives, much faster. Anything else (spaces, '+', hexadecimal,
// infinities, NaN, out-of-range values, a number not followed by '<') goes to the C
// library as before.
template <class F> bool FastDecimal(const char* begin, const char* end, F& value)
{
#if !defined(__cpp_lib_to_chars)
    // Without the floating-point from_chars the C library reads every number; its
    // reading is correctly rounded too, so the values are the same.
    (void)begin, (void)end, (void)value;
    return false;
#else
    const char* digits = begin < end && *begin == '-' ? begin + 1 : begin;
    if (digits >= end || !((*digits >= '0' && *digits <= '9') || *digits == '.')) return false;
    F parsed{};
    std::from_chars_result result = std::from_chars(begin, end, parsed, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr >= end || *result.ptr != '<') return false;
    value = parsed;
    return true;
#endif
}

} // namespace

namespace {
// The C library's reading of a number, with zero where no number converts (MinGW's
// library takes a lone sign for a negative zero; glibc's gives zero, as C says).
template <class T> T LibraryNumber(const char* begin, T (*convert)(const char*, char**))
{
    char* stop = nullptr;
    const T value = convert(begin, &stop);
    for (const char* c = begin; c < stop; ++c)
        if (*c != '+' && *c != '-' && !std::isspace(static_cast<unsigned char>(*c))) return value;
    return T(0);
}
} // namespace

float Serialiser::ParseFloat(const char* begin, const char* end)
{
    float value = 0.0f;
    if (FastDecimal(begin, end, value)) return value;
    return LibraryNumber<float>(begin, std::strtof);
}

double Serialiser::ParseDouble(const char* begin, const char* end)
{
    double value = 0.0;
    if (FastDecimal(begin, end, value)) return value;
    return LibraryNumber<double>(begin, std::strtod);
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
    if (c != '>') {
        std::size_t at = text.find(c, cursor);
        if (at != std::string::npos) cursor = at + 1;
        return;
    }
    std::size_t at = FindTagEnd(cursor);
    if (at == std::string::npos) return;
    NoteTag(cursor, at);
    cursor = at + 1;
}

bool Serialiser::EnterElement()
{
    std::size_t at = FindTagEnd(cursor);
    if (at == std::string::npos) {
        cursor = text.size();
        return false;
    }
    NoteTag(cursor, at);
    cursor = at + 1;
    return true;
}

void Serialiser::SkipElement(bool counted)
{
    // Elements always close, so following opening and closing tags finds the end (a
    // damaged document ends it at the end of the text).
    std::size_t start = cursor;
    std::vector<SkippedOpen> open;
    bool reported = false;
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
        if (closing) {
            if (!open.empty()) open.pop_back();
            if (open.empty()) break;
            continue;
        }
        const std::string_view tag = std::string_view(text).substr(lt, gt - lt);
        if (!open.empty() || !counted)
            NumberSkipped(tag, reported, !open.empty() && open.back().list ? &open.back() : nullptr);
        SkippedOpen element;
        element.list =
            tag.find(kTypeAttribute) == std::string_view::npos && tag.find(kIdAttribute) == std::string_view::npos;
        element.content = gt + 1;
        open.push_back(element);
    }
    if (cursor == start && cursor < text.size()) ++cursor;
}

namespace {

// Whether objects of a registered kind are written through pointers: game objects,
// components, levels and assets are; everything else (math types, colours, enums,
// configurations, animations, a game's plain records) is written by value.
template <class Base> bool KindDerivesFrom(const Reflection::Type::Value& kind)
{
    try {
        kind.ThrowPointer(nullptr);
    } catch (Base*) {
        return true;
    } catch (...) {
    }
    return false;
}

bool IsReachedThroughPointers(const Reflection::Type::Value& kind)
{
    static std::mutex cacheMutex;
    static std::map<const Reflection::Type::Value*, bool> cache;
    {
        std::lock_guard<std::mutex> lock(cacheMutex);
        auto found = cache.find(&kind);
        if (found != cache.end()) return found->second;
    }
    const bool pointed = KindDerivesFrom<Component>(kind) || KindDerivesFrom<GameObject>(kind) ||
                         KindDerivesFrom<Level>(kind) || KindDerivesFrom<Sprite>(kind) ||
                         KindDerivesFrom<Shader>(kind) || KindDerivesFrom<Font>(kind) || KindDerivesFrom<Audio>(kind);
    std::lock_guard<std::mutex> lock(cacheMutex);
    cache.emplace(&kind, pointed);
    return pointed;
}

// The value of attribute `attribute` (" id=\"" or " type=\"") in an opening tag.
bool TagAttribute(std::string_view tag, std::string_view attribute, std::string_view& value)
{
    std::size_t at = tag.find(attribute);
    if (at == std::string_view::npos) return false;
    value = tag.substr(at + attribute.size());
    value = value.substr(0, value.find('"'));
    return true;
}

} // namespace

bool Serialiser::IsPointerKind(const Reflection::Type::Value& kind) const
{
    return pointerKinds.Contains(&kind) || IsReachedThroughPointers(kind);
}

bool Serialiser::ListHoldsPointers(SkippedOpen& list)
{
    if (list.pointers >= 0) return list.pointers == 1;
    // A list holds pointers or values, never both: one item known to be a pointer (an
    // id, a class reached through pointers) tells for all of them.
    list.pointers = 0;
    std::size_t at = list.content;
    int depth = 0;
    std::string_view value;
    while (list.pointers == 0) {
        const std::size_t lt = text.find('<', at);
        if (lt == std::string::npos || lt + 1 >= text.size()) break;
        const std::size_t gt = text.find('>', lt);
        if (gt == std::string::npos) break;
        at = gt + 1;
        if (text[lt + 1] == '/') {
            if (--depth < 0) break; // the list's own closing tag
            continue;
        }
        if (depth++ > 0) continue; // inside an item
        const std::string_view tag = std::string_view(text).substr(lt, gt - lt);
        if (TagAttribute(tag, kIdAttribute, value)) {
            list.pointers = 1;
        } else if (TagAttribute(tag, kTypeAttribute, value)) {
            auto found = Reflection::typeTable.find(std::string(value));
            if (found != Reflection::typeTable.end() && found->second.GetValue() &&
                IsPointerKind(*found->second.GetValue()))
                list.pointers = 1;
        }
    }
    return list.pointers == 1;
}

void Serialiser::NumberSkipped(std::string_view tag, bool& reported, SkippedOpen* list)
{
    std::string_view value;
    if (TagAttribute(tag, kIdAttribute, value)) {
        // The next number is the writer's null pointer (or an object outside the
        // document), which took that number; a known one is a back-reference; any other
        // names no object and took none.
        const int number = ParseId(value);
        if (number >= 0 && static_cast<std::size_t>(number) == read.size())
            read.push_back({nullptr, nullptr, false, nullptr});
        return;
    }
    if (!TagAttribute(tag, kTypeAttribute, value)) return; // a list, an array
    if (value == "Enum") return;                           // a reflected enumeration
    auto found = Reflection::typeTable.find(std::string(value));
    const bool registered = found != Reflection::typeTable.end() && found->second.GetValue();
    if ((registered && IsPointerKind(*found->second.GetValue())) || (list && ListHoldsPointers(*list))) {
        read.push_back({nullptr, nullptr, true, nullptr});
        return;
    }
    if (registered || reported) return;
    reported = true;
    std::size_t nameEnd = tag.find(kTypeAttribute);
    Debug::LogWarning(MessageStart() + "element \"" + Debug::Printable(tag.substr(1, nameEnd == 0 ? 0 : nameEnd - 1)) +
                      "\" of unknown type \"" + Debug::Printable(value) +
                      "\" inside a skipped element: the references after it may be numbered wrongly");
}

void Serialiser::ReportUnknownType(const std::string& type, std::size_t element)
{
    Debug::LogError(MessageStart() + "cannot create an object of type \"" + Debug::Printable(type) + "\" (element " +
                        ElementAt(element) + "); element skipped",
                    0);
}

// --------------------------------------------------------------------------- messages

std::string Serialiser::MessageStart() const
{
    return documentName.empty() ? std::string("Serialisation: ")
                                : "Serialisation: " + Debug::Printable(documentName, 200) + ": ";
}

std::size_t Serialiser::LineAt(std::size_t offset) const
{
    offset = std::min(offset, text.size());
    if (offset < lineOffset) {
        lineOffset = 0;
        lineNumber = 1;
    }
    lineNumber += static_cast<std::size_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(lineOffset),
                                                      text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
    lineOffset = offset;
    return lineNumber;
}

std::string Serialiser::ElementAt(std::size_t element) const
{
    std::size_t lt = text.find('<', std::min(element, text.size()));
    if (lt == std::string::npos) return "at the end (line " + std::to_string(LineAt(text.size())) + ")";
    std::size_t end = text.find_first_of(">", lt);
    std::string_view tag =
        std::string_view(text).substr(lt + 1, end == std::string::npos ? std::string::npos : end - lt - 1);
    for (std::string_view attribute : {kTypeAttribute, kIdAttribute})
        if (std::size_t at = tag.find(attribute); at != std::string_view::npos) tag = tag.substr(0, at);
    std::string named(1, '"');
    named += Debug::Printable(tag);
    named += "\" at line ";
    named += std::to_string(LineAt(lt));
    return named;
}

void Serialiser::RefuseNumber(std::size_t element, const char* value, std::string_view kind)
{
    // Each refusal is logged, up to a few per document; ReportAtEnd counts the rest.
    constexpr std::size_t kLogged = 10;
    if (refusedNumbers++ >= kLogged) return;
    std::string_view shown(value);
    shown = shown.substr(0, shown.find('<'));
    Debug::LogError(MessageStart() + "the value \"" + Debug::Printable(shown, 40) + "\" of element " +
                        ElementAt(element) + " does not fit a " + std::string(kind) + "; the value is not taken",
                    0);
}

void Serialiser::NoteUnknownReference(std::size_t element, int number)
{
    if (unknownReferences++ > 0) return;
    firstUnknownReference = element;
    firstUnknownNumber = number;
}

void Serialiser::NoteTooDeep(std::size_t element)
{
    if (tooDeep++ > 0) return;
    firstTooDeep = element;
}

void Serialiser::ReportAtEnd()
{
    if (unknownReferences > 0) {
        std::string more = unknownReferences > 1 ? " (and " + std::to_string(unknownReferences - 1) + " more)" : "";
        Debug::LogError(MessageStart() + "the reference " + ElementAt(firstUnknownReference) + " to object " +
                            std::to_string(firstUnknownNumber) + " names no object" + more + "; it is left empty",
                        0);
    }
    if (tooDeep > 0) {
        std::string more = tooDeep > 1 ? " (and " + std::to_string(tooDeep - 1) + " more)" : "";
        Debug::LogError(MessageStart() + "element " + ElementAt(firstTooDeep) + " is nested deeper than " +
                            std::to_string(kMaxDepth) + " elements" + more +
                            "; it is cut there, and what it holds is not read",
                        0);
    }
    constexpr std::size_t kLogged = 10;
    if (refusedNumbers > kLogged)
        Debug::LogError(MessageStart() + std::to_string(refusedNumbers - kLogged) +
                            " more values that do not fit their kind are not taken",
                        0);
}

// --------------------------------------------------------------------------- unowned objects

std::vector<std::size_t> Serialiser::UnownedEntries(const void* root) const
{
    std::vector<std::size_t> entries;
    for (std::size_t i = 0; i < read.size(); ++i) {
        const ReadReference& reference = read[i];
        if (!reference.object || reference.skipped || reference.outside) continue;
        if (reference.held == root || adopted.Contains(reference.held)) continue;
        entries.push_back(i);
    }
    return entries;
}

namespace {
void CollectHeld(const void* object, const GameObject* gameObject, std::unordered_set<const void*>& held)
{
    held.insert(object);
    if (!gameObject) return;
    for (const Component* component : gameObject->GetAllComponents())
        if (component) held.insert(dynamic_cast<const void*>(component));
    for (const GameObject* child : gameObject->GetChildrens())
        if (child && child != gameObject && !held.count(child)) CollectHeld(child, child, held);
}
} // namespace

std::unordered_set<const void*> Serialiser::HeldByEntries(const std::vector<std::size_t>& entries) const
{
    std::unordered_set<const void*> held;
    for (std::size_t i : entries) {
        const ReadReference& reference = read[i];
        CollectHeld(reference.object, Reflection::Upcast<GameObject>(*reference.kind, reference.object), held);
    }
    return held;
}

void Serialiser::ReportUnowned(const std::vector<std::size_t>& entries, std::size_t objects) const
{
    const ReadReference& first = read[entries.front()];
    std::string what;
    {
        std::size_t lt = text.find('<', std::min(first.at, text.size()));
        std::string_view type;
        if (lt != std::string::npos) {
            std::string_view tag = std::string_view(text).substr(lt, text.find('>', lt) - lt);
            if (std::size_t at = tag.find(kTypeAttribute); at != std::string_view::npos) {
                type = tag.substr(at + kTypeAttribute.size());
                type = type.substr(0, type.find('"'));
            }
        }
        what = "the " + Debug::Printable(type);
        if (const GameObject* object = Reflection::Upcast<GameObject>(*first.kind, first.object))
            what += " \"" + Debug::Printable(object->GetName()) + "\"";
        what += " of element " + ElementAt(first.at);
    }
    const std::size_t count = entries.size();
    Debug::LogError(MessageStart() + std::to_string(count) + (count == 1 ? " object" : " objects") +
                        " written in full where only a reference belongs, and held by no list, " +
                        (count == 1 ? "is" : "are") + " dropped with what " + (count == 1 ? "it holds" : "they hold") +
                        " (" + std::to_string(objects) + " objects); references to " + (count == 1 ? "it" : "them") +
                        " are left empty. The first: " + what,
                    0);
}

void Serialiser::DestroyEntries(const std::vector<std::size_t>& entries, const void* root)
{
    std::vector<ReadReference> doomed;
    if (root)
        for (const ReadReference& reference : read)
            if (reference.held == root && reference.object && !reference.outside) {
                doomed.push_back(reference);
                break;
            }
    for (std::size_t i : entries) doomed.push_back(read[i]);
    read.clear();
    adopted.Clear();
    adoptedNull = false;
    openOwners.clear();
    for (const ReadReference& reference : doomed) reference.kind->Delete(reference.object);
}

std::map<int, Serialiser::OutsideObject>
Serialiser::OutsideObjectsAgain(const std::vector<OutsideReference>& written,
                                const std::unordered_set<const void*>& dropped) const
{
    std::map<int, OutsideObject> objects;
    for (const OutsideReference& reference : written) {
        OutsideObject& object = objects[reference.number];
        if (dropped.count(reference.object)) continue; // read as empty
        for (const ReadReference& entry : read)
            if (entry.outside && entry.object == reference.object) {
                object = {entry.object, entry.kind};
                break;
            }
    }
    return objects;
}

// --------------------------------------------------------------------------- whole documents

namespace {

bool IsBlankCharacter(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::size_t LineOf(std::string_view text, std::size_t at)
{
    return 1 + static_cast<std::size_t>(std::count(
                   text.begin(), text.begin() + static_cast<std::ptrdiff_t>(std::min(at, text.size())), '\n'));
}

// Bit i is set when block[i] is '<' or '>' (`size` characters from block, at most 64).
inline std::uint64_t AngleBrackets(const char* block, std::size_t size)
{
#if defined(__SSE2__)
    if (size >= 64) {
        const __m128i lt = _mm_set1_epi8('<'), gt = _mm_set1_epi8('>');
        std::uint64_t mask = 0;
        for (int i = 0; i < 4; ++i) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i));
            const __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(bytes, lt), _mm_cmpeq_epi8(bytes, gt));
            mask |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hits))) << (16 * i);
        }
        return mask;
    }
#endif
    std::uint64_t mask = 0;
    for (std::size_t i = 0; i < size && i < 64; ++i)
        if (block[i] == '<' || block[i] == '>') mask |= std::uint64_t(1) << i;
    return mask;
}

inline bool SameBytes(const char* a, const char* b, std::size_t size)
{
    for (; size >= 8; a += 8, b += 8, size -= 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        if (x != y) return false;
    }
    for (; size > 0; ++a, ++b, --size)
        if (*a != *b) return false;
    return true;
}

inline bool StartsWith(const char* p, const char* end, std::string_view prefix)
{
    return static_cast<std::size_t>(end - p) >= prefix.size() && std::memcmp(p, prefix.data(), prefix.size()) == 0;
}

// Whether an opening tag's name ends at p: at its '>' or at a type or id attribute.
inline bool IsNameEnd(const char* p, const char* end)
{
    if (*p == '>') return true;
    if (*p != ' ' || end - p < 5) return false;
    if (p[1] == 't') return end - p >= 7 && p[2] == 'y' && p[3] == 'p' && p[4] == 'e' && p[5] == '=' && p[6] == '"';
    return p[1] == 'i' && p[2] == 'd' && p[3] == '=' && p[4] == '"';
}

// Whether the closing tag whose name runs from `name` to `gt` closes the element whose
// name starts at `opened`: the same characters, and the opening name ends there.
inline bool Closes(const char* opened, const char* name, const char* gt, const char* end)
{
    const std::size_t size = static_cast<std::size_t>(gt - name);
    return SameBytes(opened, name, size) && IsNameEnd(opened + size, end);
}

// The opening tag that ends at `gt` is a string's: its content runs to its closing tag.
inline bool IsStringTag(const char* tag, const char* gt)
{
    constexpr std::string_view attribute = " type=\"std::string\"";
    return gt[-1] == '"' && gt[-2] == 'g' && static_cast<std::size_t>(gt - tag) > attribute.size() &&
           std::memcmp(gt - attribute.size(), attribute.data(), attribute.size()) == 0;
}

// The name of an opened element, for messages.
std::string OpenedName(const char* name, const char* end)
{
    const char* p = name;
    while (p < end && *p != '<' && !IsNameEnd(p, end)) ++p;
    // Built by appending (GCC 12 misreports "..." + a temporary string).
    std::string quoted(1, '"');
    quoted += Debug::Printable(std::string_view(name, static_cast<std::size_t>(p - name)), 60);
    quoted += '"';
    return quoted;
}

} // namespace

// One pass over the angle brackets, found 64 characters at a time. A tag runs from '<'
// to the next '>'. Opening tags are pushed; a closing tag must name the innermost open
// element. A string element's content runs to its own closing tag, so a '<' inside a
// string is content, and a '>' outside a tag is content anywhere. Outside the root only
// white space (and a byte order mark at the very start) is allowed.
void Serialiser::CheckUpTo(std::size_t limit) const
{
    using State = StructureCheck::State;
    StructureCheck& c = check;
    limit = std::min(limit, text.size());
    if (c.checked >= limit || c.state == State::Faulted) return;
    const char* const begin = text.data();
    const char* const textEnd = begin + text.size();
    const char* const end = begin + limit;
    auto offset = [begin](const char* p) { return static_cast<std::size_t>(p - begin); };
    auto blankFrom = [](const char* p, const char* stop) {
        for (; p < stop; ++p)
            if (!IsBlankCharacter(*p)) return p;
        return stop;
    };
    auto fail = [&](const char* at, std::string what, std::size_t other = std::string::npos) {
        c.state = State::Faulted;
        c.faultAt = offset(at);
        c.fault = std::move(what);
        c.faultOther = other;
    };
    auto name = [&](std::size_t at) { return OpenedName(begin + at, textEnd); };

    const char* from = begin + c.checked;
    if (c.checked == 0 && StartsWith(from, textEnd, "\xEF\xBB\xBF")) from += std::min<std::ptrdiff_t>(3, end - from);
    const char* blankStart = from; // where the blank text outside the root began
    // After a tag that ends at `at`: the root's end once nothing is open, else content.
    auto afterTag = [&](const char* at) {
        if (c.open.empty()) {
            c.rootEnd = offset(at) + 1;
            blankStart = at + 1;
            c.state = State::AfterRoot;
        } else {
            c.state = State::Content;
        }
    };
    for (const char* block = from; block < end; block += 64) {
        std::uint64_t mask = AngleBrackets(block, static_cast<std::size_t>(end - block));
        while (mask) {
            const char* at = block + __builtin_ctzll(mask);
            mask &= mask - 1;
            switch (c.state) {
            case State::BeforeRoot:
                if (const char* text = blankFrom(blankStart, at); text != at)
                    return fail(text, "text before the root element");
                if (*at == '>') return fail(at, "text before the root element");
                c.tag = offset(at);
                c.state = State::Tag;
                break;
            case State::Content:
                if (*at == '<') {
                    c.tag = offset(at);
                    c.state = State::Tag;
                }
                break;
            case State::Tag: {
                if (*at == '<') break;
                const char* tag = begin + c.tag;
                if (tag[1] == '/') {
                    if (c.open.empty()) return fail(tag, "a closing tag before the root element");
                    if (!Closes(begin + c.open.back().name, tag + 2, at, textEnd)) {
                        const std::string closing =
                            Debug::Printable(std::string_view(tag + 2, static_cast<std::size_t>(at - tag - 2)), 60);
                        // A closing tag of an element further out: the inner ones were
                        // not closed.
                        for (std::size_t i = c.open.size() - 1; i-- > 0;)
                            if (Closes(begin + c.open[i].name, tag + 2, at, textEnd))
                                return fail(tag,
                                            "the element " + name(c.open.back().name) +
                                                " opened at line %L is not closed before </" + closing + ">",
                                            c.open.back().at);
                        return fail(tag,
                                    "the closing tag </" + closing + "> does not match the element " +
                                        name(c.open.back().name) + " opened at line %L",
                                    c.open.back().at);
                    }
                    c.open.pop_back();
                } else {
                    c.open.push_back({c.tag + 1, c.tag});
                    if (IsStringTag(tag, at)) {
                        c.candidate = std::string::npos;
                        c.state = State::String;
                        break;
                    }
                }
                afterTag(at);
                break;
            }
            case State::String:
                if (*at == '<') {
                    c.candidate = at + 1 < textEnd && at[1] == '/' ? offset(at) : std::string::npos;
                } else if (c.candidate != std::string::npos) {
                    if (Closes(begin + c.open.back().name, begin + c.candidate + 2, at, textEnd)) {
                        c.open.pop_back();
                        afterTag(at);
                    }
                    c.candidate = std::string::npos;
                }
                break;
            case State::AfterRoot:
                return fail(blankFrom(blankStart, at), "text after the root element");
            case State::Faulted:
                return;
            }
        }
    }
    if (c.state == State::BeforeRoot || c.state == State::AfterRoot)
        if (const char* text = blankFrom(blankStart, end); text != end)
            return fail(text,
                        c.state == State::BeforeRoot ? "text before the root element" : "text after the root element");
    c.checked = limit;
}

void Serialiser::NoteTag(std::size_t from, std::size_t gt)
{
    StructureCheck& c = check;
    if (c.checked != from) {
        if (c.checked > from) return;
        CheckUpTo(from);
        if (c.checked != from) return;
    }
    if (c.state != StructureCheck::State::Content) return;
    // Content before the tag (a line break, a blank) is anything but '<' and '>'.
    const char* const begin = text.data();
    std::size_t lt = from;
    while (lt < gt && begin[lt] != '<') ++lt;
    if (lt + 1 >= gt) return;
    if (text[lt + 1] == '/') {
        // The root's closing tag is left to the scan, which goes on after the root.
        if (c.open.size() < 2 || !Closes(begin + c.open.back().name, begin + lt + 2, begin + gt, begin + text.size()))
            return;
        c.open.pop_back();
    } else {
        if (IsStringTag(begin + lt, begin + gt)) return;
        c.open.push_back({lt + 1, lt});
    }
    c.checked = gt + 1;
}

bool Serialiser::TakeSimpleElement(std::size_t& valueBegin, std::size_t& valueEnd)
{
    const std::size_t from = cursor;
    const std::size_t size = text.size();
    const std::size_t gt = FindTagEnd(from);
    if (gt == std::string::npos) return false;
    std::size_t lt = from;
    while (lt < gt && text[lt] != '<') ++lt;
    if (lt + 1 >= gt || text[lt + 1] == '/') return false;
    const std::size_t close = text.find('<', gt + 1);
    if (close == std::string::npos || close + 1 >= size || text[close + 1] != '/') return false;
    // The closing name is the opening one, up to its '>'.
    const char* const begin = text.data();
    const char* const end = begin + size;
    const char* a = begin + lt + 1;
    const char* b = begin + close + 2;
    while (b < end && *b != '>' && *a == *b) {
        ++a;
        ++b;
    }
    if (b == end || *b != '>' || !IsNameEnd(a, end)) return false;
    valueBegin = gt + 1;
    valueEnd = close;
    cursor = static_cast<std::size_t>(b - begin) + 1;
    // A whole element inside an open one leaves the structure as it was.
    StructureCheck& c = check;
    if (c.checked < from) CheckUpTo(from);
    if (c.checked == from && c.state == StructureCheck::State::Content) c.checked = cursor;
    return true;
}

void Serialiser::CheckWhole() const
{
    using State = StructureCheck::State;
    if (checked || serialising) return;
    checked = true;
    CheckUpTo(text.size());
    StructureCheck& c = check;
    const char* const begin = text.data();
    const char* const textEnd = begin + text.size();
    switch (c.state) {
    case State::Faulted:
        break;
    case State::AfterRoot:
        damage.clear();
        return;
    case State::BeforeRoot:
        c.faultAt = text.size();
        c.fault = "the document holds no element";
        break;
    case State::Tag:
        c.faultAt = c.tag;
        c.fault = "the document ends inside a tag";
        break;
    case State::Content:
    case State::String:
        c.faultAt = text.size();
        if (c.open.size() == 1) {
            c.fault = "the root element " + OpenedName(begin + c.open.back().name, textEnd) + " is not closed";
        } else {
            c.fault =
                "the element " + OpenedName(begin + c.open.back().name, textEnd) + " opened at line %L is not closed";
            c.faultOther = c.open.back().at;
        }
        break;
    }
    std::string what = c.fault;
    std::size_t mark = what.find("%L");
    if (mark != std::string::npos) what.replace(mark, 2, std::to_string(LineOf(text, c.faultOther)));
    const bool atEnd = c.faultAt >= text.size();
    damage = what + (atEnd ? ": the document ends at line " : " at line ") + std::to_string(LineOf(text, c.faultAt)) +
             " (byte " + std::to_string(c.faultAt) + ")";
}

bool Serialiser::IsDamaged() const
{
    CheckWhole();
    return !damage.empty();
}

const std::string& Serialiser::GetDamage() const
{
    CheckWhole();
    return damage;
}

void Serialiser::DiscardObjects()
{
    // Objects an owner adopted go with their owner; the others belong to nobody now.
    std::vector<ReadReference> unowned;
    for (const ReadReference& reference : read)
        if (reference.object && !reference.skipped && !reference.outside && !adopted.Contains(reference.held))
            unowned.push_back(reference);
    read.clear();
    adopted.Clear();
    adoptedNull = false;
    openOwners.clear();
    for (const ReadReference& reference : unowned) reference.kind->Delete(reference.object);
}

} // namespace Serialisation
