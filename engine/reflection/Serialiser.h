#pragma once

#include "reflection/PointerTable.h"
#include "reflection/Reflection.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <string_view>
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
    // After a read whose result is kept, into `root` (what the outermost pointer
    // element gave): the objects this reader created that no owner took (written in
    // full where only a reference belonged, or left out of their lists) are destroyed
    // with everything they hold, and logged once, where they stand. The pointers that
    // the kept objects held to them become empty (list entries are dropped): the kept
    // objects are written and read once more without them, so `root` may be replaced
    // by its new copy. Returns how many objects were destroyed (usually none, and then
    // nothing is done).
    template <class T> std::size_t DropUnowned(T*& root);
    // The same after a read into an outermost object read by value: the objects it
    // holds stay its own; when objects were dropped, `copy` receives a new copy of it
    // without them (for the caller to use and destroy), otherwise null.
    template <class T> std::size_t DropUnowned(T& root, T*& copy);

    // The document's name in messages (its file).
    void SetDocumentName(std::string name) { documentName = std::move(name); }

    // Writing part of a scene: an object for which `outside` answers true (asked with
    // its most derived class's address) is not written. A pointer to it is written as
    // a reference by a new number, in the form of a null pointer's element (a reader
    // that does not know the object reads it as empty), and that number is listed in
    // GetOutsideReferences. Later pointers to it refer back to that number.
    void SetOutside(std::function<bool(const void* object)> outside) { isOutside = std::move(outside); }
    struct OutsideReference {
        int number;
        const void* object; // its most derived class's address
    };
    const std::vector<OutsideReference>& GetOutsideReferences() const { return outsideWritten; }
    // Reading such a document: the objects that the numbers of its outside references
    // stand for, by number (`object` the address of its most derived class, `kind` its
    // registered class). The reader takes them as they are: no owner adopts them and
    // nothing destroys them. A number given no object here, or an object of another
    // type than the pointer's, reads as empty (and is dropped from lists).
    struct OutsideObject {
        void* object = nullptr;
        Reflection::Type::Value* kind = nullptr;
    };
    void SetOutsideObjects(std::map<int, OutsideObject> objects) { outsideObjects = std::move(objects); }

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
        // An object outside the document has its owner already.
        if (!outsideHeld.empty() && outsideHeld.Contains(object)) return false;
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
    // A number that does not fit its kind (NaN, an infinity, too large): the element
    // that starts at `element` is logged with its line and the value is not taken.
    void RefuseNumber(std::size_t element, const char* value, std::string_view kind);
    // Reads an integer element's text as T; false when it does not fit T.
    template <class T> static bool ParseInteger(const char* begin, T& value);
    // The number at `begin` as strtof / strtod read it (`end` is the end of the text).
    static float ParseFloat(const char* begin, const char* end);
    static double ParseDouble(const char* begin, const char* end);
    const char* TextEnd(const char* begin) const;
    std::string_view OpeningTag() const;
    bool HasTypeAttribute() const;
    int WriteReference(const void* object, bool& isNew);
    // Writing: true (and the reference written) when `object` is outside what is
    // written (see SetOutside).
    bool WriteOutside(const void* object, std::string_view typeName);
    void ReportUnknownType(const std::string& typeName, std::size_t element);
    // Reading: a reference to a number the writer has not given (it names no object).
    void NoteUnknownReference(std::size_t element, int number);
    // Reading: an element nested deeper than kMaxDepth is skipped (logged once).
    void NoteTooDeep(std::size_t element);
    // The messages of the whole document, once its outermost element is read.
    void ReportAtEnd();
    // "Serialisation: " and the document's name.
    std::string MessageStart() const;
    // The element starting at `element` for messages: its name and line.
    std::string ElementAt(std::size_t element) const;
    std::size_t LineAt(std::size_t offset) const;
    // DropUnowned's parts: the entries of `read` that no owner took (the root's
    // excepted); everything they hold (most derived addresses); the log; destroying.
    std::vector<std::size_t> UnownedEntries(const void* root) const;
    std::unordered_set<const void*> HeldByEntries(const std::vector<std::size_t>& entries) const;
    void ReportUnowned(const std::vector<std::size_t>& entries, std::size_t objects) const;
    void DestroyEntries(const std::vector<std::size_t>& entries, const void* root);
    template <class T> T* CopyWithout(T* root, const std::unordered_set<const void*>& dropped) const;
    std::map<int, OutsideObject> OutsideObjectsAgain(const std::vector<OutsideReference>& written,
                                                     const std::unordered_set<const void*>& dropped) const;
    // An element open while SkipElement scans: a list (no type attribute) knows, once
    // asked, whether its items were written through pointers.
    struct SkippedOpen {
        bool list = false;
        signed char pointers = -1; // -1 not known yet, 0 values, 1 pointers
        std::size_t content = 0;   // where its content starts
    };
    // Numbers one opening tag met inside a skipped element as the writer did: a null
    // pointer's element (the next number) and the first element of an object reached
    // through a pointer take the next number. An object is known to be reached through
    // a pointer by its registered type (a game object, a component, a level, an asset,
    // or a class this reader has created through a pointer), or by the list it stands
    // in (`list`: a list one of whose items has an id, or is of such a type, holds
    // pointers). An element of an unregistered type anywhere else may or may not have
    // taken a number; it is logged (once per skipped element) and counted as an
    // object by value.
    void NumberSkipped(std::string_view tag, bool& reported, SkippedOpen* list);
    // Whether an object of this registered kind is one that is reached through pointers.
    bool IsPointerKind(const Reflection::Type::Value& kind) const;
    bool ListHoldsPointers(SkippedOpen& list);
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
        // An object outside the document (see SetOutsideObjects): nobody here owns it.
        bool outside = false;
        // Where its element starts (for messages).
        std::size_t at = 0;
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
    // The classes this reader has created objects of through pointers.
    Reflection::PointerTable<bool> pointerKinds;
    Reflection::PointerTable<bool> adopted;
    bool adoptedNull = false;
    std::vector<const void*> openOwners;
    std::string documentName;
    // Writing part of a scene (SetOutside).
    std::function<bool(const void*)> isOutside;
    std::vector<OutsideReference> outsideWritten;
    // Reading such a part (SetOutsideObjects); the outside objects as pointers held them.
    std::map<int, OutsideObject> outsideObjects;
    Reflection::PointerTable<bool> outsideHeld;
    // Reading: references to numbers not given (the first one's element), elements
    // nested too deep (the first one), numbers refused.
    std::size_t unknownReferences = 0;
    std::size_t firstUnknownReference = 0;
    int firstUnknownNumber = 0;
    std::size_t tooDeep = 0;
    std::size_t firstTooDeep = 0;
    std::size_t refusedNumbers = 0;
    // LineAt's last answer (messages are made in document order).
    mutable std::size_t lineOffset = 0;
    mutable std::size_t lineNumber = 1;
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
    if (outermost) [[unlikely]] {
        CheckWhole();
        ReportAtEnd();
    }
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
        if (value && isOutside) {
            const void* mostDerived = value;
            if constexpr (std::is_polymorphic_v<Object>) mostDerived = dynamic_cast<const void*>(value);
            if (WriteOutside(mostDerived, value->GetTypeName())) return;
        }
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
        const std::size_t element = cursor;
        const char* begin = nullptr;
        if (!ReadNumberText(begin)) return;
        if constexpr (std::is_same_v<T, bool>) {
            value = begin[0] == '1' && begin[1] == '<';
        } else if constexpr (std::is_floating_point_v<T>) {
            T parsed;
            if constexpr (std::is_same_v<T, float>) parsed = ParseFloat(begin, TextEnd(begin));
            else parsed = ParseDouble(begin, TextEnd(begin));
            // NaN and the infinities (what a too large number reads as) are refused;
            // the member keeps its value.
            if (!std::isfinite(parsed)) return RefuseNumber(element, begin, KindName<T>());
            value = parsed;
        } else {
            T parsed{};
            if (!ParseInteger(begin, parsed)) return RefuseNumber(element, begin, KindName<T>());
            value = parsed;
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
            NoteTooDeep(cursor);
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
    const std::size_t element = cursor;
    int number = GetID();
    if (number >= 0 && static_cast<std::size_t>(number) < read.size()) {
        const ReadReference& reference = read[static_cast<std::size_t>(number)];
        pointer = reference.kind ? Reflection::Upcast<Object>(*reference.kind, reference.object) : nullptr;
        TrimTill('>');
        TrimTill('>');
        if (reference.outside) {
            if (pointer) outsideHeld.Insert(pointer);
            return pointer != nullptr;
        }
        return !reference.skipped && !(reference.kind && !pointer);
    }
    if (number != -1) {
        pointer = nullptr;
        if (static_cast<std::size_t>(number) != read.size()) {
            // The writer gives numbers in order: one it has not given yet names no
            // object, and takes no number.
            NoteUnknownReference(element, number);
            SkipElement();
            return false;
        }
        // The writer's form of a null pointer (the number stands for null), or of an
        // object outside the document.
        auto outside = outsideObjects.empty() ? outsideObjects.end() : outsideObjects.find(number);
        if (outside == outsideObjects.end()) {
            read.push_back({nullptr, nullptr, false, nullptr, false, element});
            SkipElement();
            return true;
        }
        const OutsideObject& object = outside->second;
        pointer = object.object && object.kind ? Reflection::Upcast<Object>(*object.kind, object.object) : nullptr;
        read.push_back({object.object, object.kind, false, pointer, true, element});
        if (pointer) outsideHeld.Insert(pointer);
        SkipElement();
        return pointer != nullptr;
    }
    // Every object element takes the next number, even one that is skipped, so the
    // numbers of the later objects still agree with the writer's.
    if (depth >= kMaxDepth) {
        NoteTooDeep(element);
        read.push_back({nullptr, nullptr, true, nullptr, false, element});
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
        ReportUnknownType(type, element);
        read.push_back({nullptr, nullptr, true, nullptr, false, element});
        pointer = nullptr;
        SkipElement();
        return false;
    }
    read.push_back({created, kind, false, object, false, element});
    pointerKinds.Insert(kind);
    pointer = object;
    if (!EnterElement()) return true;
    DepthGuard guard(depth);
    Reflection::Access::Serialise(*object, *this);
    TrimTill('>');
    return true;
}

template <class T> bool Serialiser::ParseInteger(const char* begin, T& value)
{
    // A minus sign before an unsigned kind's digits would wrap around: it does not fit.
    const char* first = begin;
    while (*first == ' ' || *first == '\t' || *first == '\n' || *first == '\r') ++first;
    errno = 0;
    char* end = nullptr;
    if constexpr (std::is_signed_v<T>) {
        const long parsed = std::strtol(begin, &end, 10);
        if (errno == ERANGE || parsed < static_cast<long>(std::numeric_limits<T>::min()) ||
            parsed > static_cast<long>(std::numeric_limits<T>::max()))
            return false;
        value = static_cast<T>(parsed);
    } else {
        const unsigned long parsed = std::strtoul(begin, &end, 10);
        if (errno == ERANGE || parsed > static_cast<unsigned long>(std::numeric_limits<T>::max()) ||
            (*first == '-' && parsed != 0))
            return false;
        value = static_cast<T>(parsed);
    }
    return true;
}

template <class T> T* Serialiser::CopyWithout(T* root, const std::unordered_set<const void*>& dropped) const
{
    // The kept objects are written without the dropped ones and read back: what they
    // pointed at among those reads as empty. Objects outside the document stay so.
    std::unordered_set<const void*> outside;
    for (const ReadReference& reference : read)
        if (reference.outside && reference.object) outside.insert(reference.object);
    Serialiser writer;
    writer.SetOutside([&](const void* object) { return dropped.count(object) > 0 || outside.count(object) > 0; });
    writer.Element("Serialiser", root);
    Serialiser again(writer.GetText());
    again.SetDocumentName(documentName);
    again.SetOutsideObjects(OutsideObjectsAgain(writer.GetOutsideReferences(), dropped));
    T* copy = nullptr;
    again.Element("Serialiser", copy);
    return copy;
}

template <class T> std::size_t Serialiser::DropUnowned(T*& root)
{
    if (serialising) return 0;
    const std::vector<std::size_t> unowned = UnownedEntries(root);
    if (unowned.empty()) return 0;
    const std::unordered_set<const void*> dropped = HeldByEntries(unowned);
    ReportUnowned(unowned, dropped.size());
    T* kept = root ? CopyWithout(root, dropped) : nullptr;
    DestroyEntries(unowned, root);
    root = kept;
    return dropped.size();
}

template <class T> std::size_t Serialiser::DropUnowned(T& root, T*& copy)
{
    copy = nullptr;
    if (serialising) return 0;
    const std::vector<std::size_t> unowned = UnownedEntries(&root);
    if (unowned.empty()) return 0;
    const std::unordered_set<const void*> dropped = HeldByEntries(unowned);
    ReportUnowned(unowned, dropped.size());
    copy = CopyWithout(&root, dropped);
    DestroyEntries(unowned, nullptr);
    return dropped.size();
}

} // namespace Serialisation
