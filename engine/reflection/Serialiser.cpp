#include "reflection/Serialiser.h"

#include "core/Debug.h"
#include "reflection/DocumentBufferInternal.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <system_error>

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
    buffer.reserve(capacity);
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
    if (std::isfinite(value)) {
        // Fixed notation with six decimals, as printf's "%f" (the longest double takes
        // 316 characters).
        std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
        if (result.ec == std::errc()) {
            text.append(buffer, result.ptr);
            return;
        }
    }
    int length = std::snprintf(buffer, sizeof buffer, "%f", value);
    if (length > 0) text.append(buffer, std::min<std::size_t>(static_cast<std::size_t>(length), sizeof buffer - 1));
}

void Serialiser::WritePrimitive(long value) { text += std::to_string(value); }
void Serialiser::WritePrimitive(unsigned long value) { text += std::to_string(value); }
void Serialiser::WritePrimitive(const std::string& value) { text += value; }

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
    const char* digits = begin < end && *begin == '-' ? begin + 1 : begin;
    if (digits >= end || !((*digits >= '0' && *digits <= '9') || *digits == '.')) return false;
    F parsed{};
    std::from_chars_result result = std::from_chars(begin, end, parsed, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr >= end || *result.ptr != '<') return false;
    value = parsed;
    return true;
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
    std::size_t at = c == '>' ? FindTagEnd(cursor) : text.find(c, cursor);
    if (at != std::string::npos) cursor = at + 1;
}

bool Serialiser::EnterElement()
{
    std::size_t at = FindTagEnd(cursor);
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
