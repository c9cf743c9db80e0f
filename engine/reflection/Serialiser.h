#pragma once

#include "reflection/PointerTable.h"
#include "reflection/Reflection.h"

#include <cstdlib>
#include <string_view>
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace Serialisation {

// Reads or writes one document. Constructed with an empty text it writes; with a
// document it reads. Every reflected class passes its persistent fields through
// Element, in a fixed order, so one Serialise function serves both directions.
//
// Document syntax: <Name type="T" id="N">content</Name>; objects nest their
// fields as elements, lists hold "Item" elements, an object reached through
// pointers is written in full once and referred to by number afterwards.
class LUMORA_API Serialiser {
public:
    explicit Serialiser(const std::string& text = "");
    // Takes the document over instead of copying it.
    explicit Serialiser(std::string&& text);
    Serialiser(const Serialiser&) = default;
    Serialiser(Serialiser&&) noexcept = default;
    Serialiser& operator=(const Serialiser&) = default;
    Serialiser& operator=(Serialiser&&) noexcept = default;
    // The text's buffer is offered for reuse (see DocumentBufferInternal.h).
    ~Serialiser();

    bool IsSerialising() const { return serialising; }
    // Room for a written document of that many characters (nothing when reading).
    void Reserve(std::size_t characters);
    // The document: the finished text when writing, the unread rest when reading.
    std::string GetText() const& { return serialising ? text : text.substr(cursor); }
    // The same, from a serialiser that is done with: a finished text is moved out.
    std::string GetText() &&
    {
        if (serialising) return std::move(text);
        return text.substr(cursor);
    }

    template <class T> void Element(std::string_view name, T& value);
    // Constant values can be written; reading into one throws "Const".
    template <class T> void Element(std::string_view name, const T& value);

    // Reading: whether the document is damaged. A whole document is one element (the
    // root), with only white space around it, in which every opening tag has its
    // closing tag, in order, with the same name. Reading itself stays lenient: what
    // can be read is read either way. The text is checked once, when the first (the
    // outermost) Element call returns, or when this is first asked.
    bool IsDamaged() const;
    // What is wrong and where, for a damaged document: "the element "Item" opened at
    // line 12 is not closed: the document ends at line 40 (byte 913)". Empty when the
    // document is whole.
    const std::string& GetDamage() const;
    // Reading: whether the outermost Element call found its element first in the text
    // (false: the document's root is another element, or there is none).
    bool FoundRoot() const { return rootFound; }
    // After a read whose result is dropped (a damaged document): destroys every object
    // this reader created that no owner took (see Adopt), the object read through an
    // outermost pointer included; owners destroy the objects they took. The objects
    // held by an outermost object read by value are its owner's to destroy.
    void DiscardObjects();

    // Lower-level reading operations (the game's own Element instantiations use
    // them too). None reads past the end of the text.
    bool ValidateElement(std::string_view name, std::string_view typeName) const;
    std::string GetTypeName() const;
    int GetID() const;
    std::string GetElementValue();
    bool IsElementExist(std::string_view name) const;
    void TrimTill(char c);
    // Consumes up to and including the next '>' ending an opening tag. A tag that
    // never ends cannot hold an element: the rest of the text is consumed.
    bool EnterElement();
    // Consumes the next element whole, nested elements included. The objects that the
    // writer numbered inside it (see NumberSkipped) keep their numbers, so later
    // references still find theirs; the element itself is numbered too when `counted`
    // is false (its caller has not numbered it).
    void SkipElement(bool counted = true);

    // Ownership while reading. A document may name one object in several owning lists
    // (through back-references), or name an object inside its own subtree; owners keep
    // an object only the first time it is adopted and never adopt an owner whose
    // content is still being read (an ancestor), so every object read has one owner.
    // Every class that owns objects it reads through pointers adopts them, so that the
    // objects of a dropped read can be told apart (DiscardObjects).
    bool Adopt(const void* object)
    {
        if (!object) return !std::exchange(adoptedNull, true);
        return adopted.Insert(object).second;
    }
    void OpenOwner(const void* owner) { openOwners.push_back(owner); }
    void CloseOwner()
    {
        if (!openOwners.empty()) openOwners.pop_back();
    }
    bool IsOpenOwner(const void* object) const
    {
        return std::find(openOwners.begin(), openOwners.end(), object) != openOwners.end();
    }

private:
    template <class T> static constexpr bool IsPrimitive =
        std::is_same_v<T, float> || std::is_same_v<T, double> || std::is_same_v<T, int> || std::is_same_v<T, long> ||
        std::is_same_v<T, unsigned int> || std::is_same_v<T, unsigned long> || std::is_same_v<T, bool> ||
        std::is_same_v<T, char> || std::is_same_v<T, unsigned char>;

    template <class T> static std::string_view KindName();

    template <class T> void Write(std::string_view name, const T& value);
    template <class T> void WriteContent(const T& value);
    template <class T> void Read(T& value);
    // Reads a pointer element; false when the element could not give an object of a
    // suitable type (unknown or unsuitable type, too deep, back-reference to such an
    // element or to an object of another type).
    template <class T> bool ReadPointer(T*& pointer);
    template <class T> void ReadEntry(T& entry, bool& keep);

    void OpenTag(std::string_view name);
    void CloseTag(std::string_view name, bool isString);
    void WriteTypeAttribute(std::string_view typeName);
    void WritePrimitive(float value);
    void WritePrimitive(double value);
    void WritePrimitive(long value);
    void WritePrimitive(unsigned long value);
    void WritePrimitive(const std::string& value);
    // Reads the value of a primitive element; false (nothing consumed) when the
    // element has no type attribute.
    bool ReadNumberText(const char*& begin);
    // The number at `begin` as strtof / strtod read it (`end` is the end of the text).
    static float ParseFloat(const char* begin, const char* end);
    static double ParseDouble(const char* begin, const char* end);
    const char* TextEnd(const char* begin) const;
    std::string_view OpeningTag() const;
    bool HasTypeAttribute() const;
    int WriteReference(const void* object, bool& isNew);
    void ReportUnknownType(const std::string& typeName);
    // Numbers one opening tag met inside a skipped element as the writer did: a null
    // pointer's element (an id not yet given) and the first element of an object
    // reached through a pointer (a game object, a component, a level, an asset; known
    // by its registered type) take the next number. An element whose type is not
    // registered may or may not have taken one; it is logged (once per skipped
    // element) and counted as an object by value.
    void NumberSkipped(std::string_view tag, bool& reported);
    void CheckWhole() const;
    // The text [from, gt] has been consumed as one tag: checked on the spot when the
    // text before it has been checked (see StructureCheck).
    void NoteTag(std::size_t from, std::size_t gt);
    // A primitive or string element at the cursor whose closing tag follows its value
    // at once: the value is [valueBegin, valueEnd) and the cursor moves past the
    // element. False (nothing consumed) for any other shape.
    bool TakeSimpleElement(std::size_t& valueBegin, std::size_t& valueEnd);
    // Scans the text from check.checked up to `limit`.
    void CheckUpTo(std::size_t limit) const;

    struct ReadReference {
        void* object;
        Reflection::Type::Value* kind;
        // The element was skipped (unknown or unsuitable type, too deep): it keeps
        // its number, and references to it read as null.
        bool skipped;
        // The object as the pointer that received it holds it (what owners adopt).
        const void* held;
    };

    std::string text;
    std::size_t cursor = 0;
    bool serialising = true;
    std::string typeName;
    int id = -1;
    // Writing: the number of each object written (null has one too, when written).
    Reflection::PointerTable<int> written;
    int writtenCount = 0;
    int nullNumber = -1;
    std::vector<ReadReference> read;
    Reflection::PointerTable<bool> adopted;
    bool adoptedNull = false;
    std::vector<const void*> openOwners;
    // Reading: the outermost element has been started; the document has been checked
    // (damage: what is wrong, empty when whole).
    bool outerStarted = false;
    bool rootFound = false;
    mutable bool checked = false;
    mutable std::string damage;
    // The check of the element structure, made as reading goes: the steps that consume
    // whole tags check them on the spot when everything before them has been checked;
    // the rest is scanned from where checking stopped, when the next such step comes
    // (so the text is still at hand) or at the end (what was never read).
    struct StructureCheck {
        enum class State : unsigned char { BeforeRoot, Content, Tag, String, AfterRoot, Faulted };
        struct Open {
            std::size_t name; // offset of the element's name
            std::size_t at;   // offset of its '<'
        };
        std::vector<Open> open;
        std::size_t checked = 0; // the text before this offset has been checked
        State state = State::BeforeRoot;
        std::size_t tag = 0;                       // the '<' of the tag being scanned
        std::size_t candidate = std::string::npos; // a "</" inside a string's content
        std::size_t rootEnd = 0;
        std::size_t faultAt = std::string::npos;
        std::size_t faultOther = std::string::npos; // an opening tag the fault names
        std::string fault;
    };
    mutable StructureCheck check;
    // The end of the opening tag found last: the '>' at or after tagFrom (npos: none),
    // in a text of tagTextSize characters.
    mutable std::size_t tagFrom = std::string::npos;
    mutable std::size_t tagTextSize = 0;
    mutable std::size_t tagEnd = std::string::npos;
    std::size_t FindTagEnd(std::size_t from) const;
    // Nesting depth of the objects being read; documents nested deeper are skipped.
    int depth = 0;
    static constexpr int kMaxDepth = 200;

    struct DepthGuard {
        int& depth;
        explicit DepthGuard(int& d) : depth(d) { ++depth; }
        ~DepthGuard() { --depth; }
    };
};

// ---------------------------------------------------------------------------

template <class T> std::string_view Serialiser::KindName()
{
    if constexpr (Reflection::IsStdList<T>::value || Reflection::IsStdVector<T>::value || std::is_array_v<T>) {
        return std::string_view(); // containers carry no type attribute
    } else {
        static const std::string name = Reflection::TypeNameOf<T>();
        return name;
    }
}

template <class T> void Serialiser::Element(std::string_view name, T& value)
{
    if (serialising) {
        Write(name, static_cast<const T&>(value));
        return;
    }
    // The outermost element is followed by the check of the whole document.
    const bool outermost = !outerStarted;
    if (outermost) [[unlikely]]
        outerStarted = true;
    const bool found = ValidateElement(name, KindName<T>());
    if (outermost) [[unlikely]]
        rootFound = found;
    if (found) Read(value);
    if (outermost) [[unlikely]]
        CheckWhole();
}

template <class T> void Serialiser::Element(std::string_view name, const T& value)
{
    if (serialising) {
        Write(name, value);
        return;
    }
    throw std::runtime_error("Const");
}

template <class T> void Serialiser::Write(std::string_view name, const T& value)
{
    OpenTag(name);
    WriteContent(value);
    CloseTag(name, std::is_same_v<T, std::string>);
}

template <class T> void Serialiser::WriteContent(const T& value)
{
    if constexpr (std::is_same_v<T, std::string>) {
        WriteTypeAttribute("std::string");
        text += '>';
        text += value;
    } else if constexpr (IsPrimitive<T>) {
        WriteTypeAttribute(KindName<T>());
        text += '>';
        if constexpr (std::is_floating_point_v<T>) WritePrimitive(value);
        else if constexpr (std::is_signed_v<T> && !std::is_same_v<T, bool>) WritePrimitive(static_cast<long>(value));
        else WritePrimitive(static_cast<unsigned long>(value));
    } else if constexpr (std::is_pointer_v<T>) {
        using Object = std::remove_cv_t<std::remove_pointer_t<T>>;
        bool isNew = false;
        int number = WriteReference(value, isNew);
        if (isNew && value) {
            WriteTypeAttribute(value->GetTypeName());
            text += '>';
            Reflection::Access::Serialise(*const_cast<Object*>(value), *this);
        } else {
            WriteTypeAttribute(value ? value->GetTypeName() : Reflection::TypeNameOf<Object>());
            text += " id=\"";
            text += std::to_string(number);
            text += isNew ? "\">" : "\"> ";
        }
    } else if constexpr (Reflection::IsStdList<T>::value || Reflection::IsStdVector<T>::value) {
        text += '>';
        if (value.empty()) {
            text += ' ';
        } else {
            for (const auto& entry : value) {
                if constexpr (std::is_same_v<T, std::vector<bool>>) {
                    bool flag = entry;
                    Write("Item", flag);
                } else {
                    Write("Item", entry);
                }
            }
        }
    } else if constexpr (std::is_array_v<T>) {
        text += '>';
        for (const auto& entry : value) Write("Item", entry);
    } else {
        static_assert(Reflection::IsReflectedClass<T>::value, "Element needs a reflected or primitive kind");
        WriteTypeAttribute(value.GetTypeName());
        text += '>';
        Reflection::Access::Serialise(const_cast<T&>(value), *this);
    }
}

template <class T> void Serialiser::Read(T& value)
{
    if constexpr (std::is_same_v<T, std::string>) {
        value = GetElementValue();
    } else if constexpr (IsPrimitive<T>) {
        const char* begin = nullptr;
        if (!ReadNumberText(begin)) return;
        if constexpr (std::is_same_v<T, bool>) {
            value = begin[0] == '1' && begin[1] == '<';
        } else if constexpr (std::is_floating_point_v<T>) {
            if constexpr (std::is_same_v<T, float>) value = ParseFloat(begin, TextEnd(begin));
            else value = ParseDouble(begin, TextEnd(begin));
        } else if constexpr (std::is_signed_v<T>) {
            value = static_cast<T>(std::strtol(begin, nullptr, 10));
        } else {
            value = static_cast<T>(std::strtoul(begin, nullptr, 10));
        }
    } else if constexpr (std::is_pointer_v<T>) {
        ReadPointer(value);
    } else if constexpr (Reflection::IsStdList<T>::value || Reflection::IsStdVector<T>::value) {
        // The entries the list held are replaced: objects it held through pointers
        // are destroyed (each once), not left behind.
        if constexpr (std::is_pointer_v<typename T::value_type>) {
            using Object = std::remove_cv_t<std::remove_pointer_t<typename T::value_type>>;
            if constexpr (Reflection::IsReflectedClass<Object>::value) {
                std::unordered_set<const void*> destroyed;
                for (auto* entry : value)
                    if (entry && destroyed.insert(entry).second) Reflection::Access::Delete<Object>(entry);
            }
        }
        value.clear();
        if (!EnterElement()) return;
        while (IsElementExist("Item")) {
            typename T::value_type entry{};
            bool keep = true;
            std::size_t before = cursor;
            ReadEntry(entry, keep);
            if (cursor == before) {
                SkipElement(false);
                keep = false;
            }
            if (keep) value.push_back(std::move(entry));
        }
        TrimTill('>');
    } else if constexpr (std::is_array_v<T>) {
        if (!EnterElement()) return;
        std::size_t index = 0;
        constexpr std::size_t count = std::extent_v<T>;
        while (IsElementExist("Item")) {
            std::size_t before = cursor;
            if (index < count) {
                bool keep = true;
                ReadEntry(value[index], keep);
                ++index;
            }
            if (cursor == before) SkipElement(false); // surplus or unreadable items are skipped
        }
        TrimTill('>');
    } else {
        if (depth >= kMaxDepth) {
            SkipElement();
            return;
        }
        if (!EnterElement()) return;
        DepthGuard guard(depth);
        Reflection::Access::Serialise(value, *this);
        TrimTill('>');
    }
}

// Reads one list or array entry; an entry whose pointer could not be created (an
// unknown or unsuitable type) is dropped from lists.
template <class T> void Serialiser::ReadEntry(T& entry, bool& keep)
{
    if (!ValidateElement("Item", KindName<T>())) return;
    if constexpr (std::is_pointer_v<T>) {
        keep = ReadPointer(entry);
    } else {
        Read(entry);
    }
}

template <class T> bool Serialiser::ReadPointer(T*& pointer)
{
    using Object = std::remove_cv_t<T>;
    int number = GetID();
    if (number >= 0 && static_cast<std::size_t>(number) < read.size()) {
        const ReadReference& reference = read[static_cast<std::size_t>(number)];
        pointer = reference.kind ? Reflection::Upcast<Object>(*reference.kind, reference.object) : nullptr;
        TrimTill('>');
        TrimTill('>');
        return !reference.skipped && !(reference.kind && !pointer);
    }
    if (number != -1) {
        // The writer's form of a null pointer: the number stands for null.
        read.push_back({nullptr, nullptr, false, nullptr});
        pointer = nullptr;
        SkipElement();
        return true;
    }
    // Every object element takes the next number, even one that is skipped, so the
    // numbers of the later objects still agree with the writer's.
    if (depth >= kMaxDepth) {
        read.push_back({nullptr, nullptr, true, nullptr});
        pointer = nullptr;
        SkipElement();
        return false;
    }
    std::string type = GetTypeName();
    auto found = Reflection::typeTable.find(type);
    Reflection::Type::Value* kind = found != Reflection::typeTable.end() ? found->second.GetValue() : nullptr;
    void* created = kind ? kind->New() : nullptr;
    Object* object = created ? Reflection::Upcast<Object>(*kind, created) : nullptr;
    if (!object) {
        if (created) kind->Delete(created);
        ReportUnknownType(type);
        read.push_back({nullptr, nullptr, true, nullptr});
        pointer = nullptr;
        SkipElement();
        return false;
    }
    read.push_back({created, kind, false, object});
    pointer = object;
    if (!EnterElement()) return true;
    DepthGuard guard(depth);
    Reflection::Access::Serialise(*object, *this);
    TrimTill('>');
    return true;
}

} // namespace Serialisation
