#pragma once

#include "core/Export.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Serialisation {
class Serialiser;
}

class Vector2;
class Vector3;
class Vector4;
union Color;
class Animation;
class GameObject;
class Sprite;
class Shader;
class Font;
class Audio;

namespace Reflection {

class Type;
class Enum;

// ---------------------------------------------------------------------------
// Tracked allocation: every reflected class allocates through these, so that the
// live objects of the whole program are listed in memoryTables.

using MemoryTable = std::map<std::uintptr_t, std::pair<std::string, void*>>;

// Live objects allocated by reflected classes: address -> (type name, address).
extern LUMORA_API MemoryTable memoryTables;
// Guards memoryTables; tracked objects are created and freed by tasks as well.
LUMORA_API std::mutex& MemoryMutex();

LUMORA_API void* TrackedAllocate(std::size_t size, const char* typeName);
LUMORA_API void TrackedFree(void* block) noexcept;
// Number of live tracked objects (takes the lock).
LUMORA_API std::size_t LiveObjectCount();

// The registry of all reflected types by name.
extern LUMORA_API std::unordered_map<std::string, Type> typeTable;

// ---------------------------------------------------------------------------
// Access: the one friend every reflected class grants, so that the registry, the
// serialiser and the value kinds can reach protected constructors and hooks.

struct Access {
    template <class T> static void InitReflection(Type& type) { T::InitReflection(type); }
    template <class T> static void* New()
    {
        void* block = T::operator new(sizeof(T));
        std::memset(block, 0, sizeof(T));
        try {
            return static_cast<void*>(::new (block) T());
        } catch (...) {
            T::operator delete(block);
            throw;
        }
    }
    template <class T> static void Delete(void* object) { delete static_cast<T*>(object); }
    template <class T> static void Serialise(T& object, Serialisation::Serialiser& serialiser)
    {
        object.Serialise(serialiser);
    }
    template <class T> static auto Clone(const T& object) { return object.Clone(); }
};

// ---------------------------------------------------------------------------
// Type names of value kinds.

template <class T> struct IsReflectedClass {
private:
    template <class U> static auto Test(int) -> decltype(U::ReflectedTypeName, std::true_type{});
    template <class U> static std::false_type Test(...);

public:
    static constexpr bool value = decltype(Test<T>(0))::value;
};

template <class T> struct IsStdList : std::false_type {
};
template <class T, class A> struct IsStdList<std::list<T, A>> : std::true_type {
};
template <class T> struct IsStdVector : std::false_type {
};
template <class T, class A> struct IsStdVector<std::vector<T, A>> : std::true_type {
};

template <class T> std::string TypeNameOf();

namespace detail {
template <class T> struct TypeNameImpl {
    static std::string Get()
    {
        if constexpr (std::is_pointer_v<T>) {
            return TypeNameOf<std::remove_cv_t<std::remove_pointer_t<T>>>();
        } else if constexpr (std::is_base_of_v<Enum, T> && !std::is_same_v<Enum, T>) {
            return "Undefined";
        } else if constexpr (IsReflectedClass<T>::value) {
            return T::ReflectedTypeName;
        } else {
            return "Undefined";
        }
    }
};
#define LUMORA_PRIMITIVE_NAME(T, N)                                                                                    \
    template <> struct TypeNameImpl<T> {                                                                               \
        static std::string Get() { return N; }                                                                         \
    };
LUMORA_PRIMITIVE_NAME(bool, "bool")
LUMORA_PRIMITIVE_NAME(char, "char")
LUMORA_PRIMITIVE_NAME(unsigned char, "unsigned char")
LUMORA_PRIMITIVE_NAME(int, "int")
LUMORA_PRIMITIVE_NAME(long, "long")
LUMORA_PRIMITIVE_NAME(unsigned int, "unsigned int")
LUMORA_PRIMITIVE_NAME(unsigned long, "unsigned long")
LUMORA_PRIMITIVE_NAME(float, "float")
LUMORA_PRIMITIVE_NAME(double, "double")
LUMORA_PRIMITIVE_NAME(std::string, "std::string")
#undef LUMORA_PRIMITIVE_NAME
} // namespace detail

template <class T> std::string TypeNameOf() { return detail::TypeNameImpl<std::remove_cv_t<T>>::Get(); }

// ---------------------------------------------------------------------------
// Editor widgets. Every value kind maps to one widget kind; the editor draws it
// (and records undo snapshots). Outside the editor nothing is drawn.

enum class WidgetKind {
    None,
    Members,
    Float,
    Int,
    UnsignedInt,
    Bool,
    String,
    Vector2,
    Vector3,
    Color,
    Enum,
    Animation,
    GameObjectPointer,
    SpritePointer,
    ShaderPointer,
    FontPointer,
    AudioPointer,
    // std::vector and std::list: edited element by element (DrawListWidget).
    List
};

template <class T> constexpr WidgetKind WidgetKindOf()
{
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<U, float>) return WidgetKind::Float;
    else if constexpr (std::is_same_v<U, int>) return WidgetKind::Int;
    else if constexpr (std::is_same_v<U, unsigned int>) return WidgetKind::UnsignedInt;
    else if constexpr (std::is_same_v<U, bool>) return WidgetKind::Bool;
    else if constexpr (std::is_same_v<U, std::string>) return WidgetKind::String;
    else if constexpr (std::is_same_v<U, ::Vector2>) return WidgetKind::Vector2;
    else if constexpr (std::is_same_v<U, ::Vector3>) return WidgetKind::Vector3;
    else if constexpr (std::is_same_v<U, ::Color>) return WidgetKind::Color;
    else if constexpr (std::is_same_v<U, ::Animation>) return WidgetKind::Animation;
    else if constexpr (std::is_same_v<U, ::GameObject*>) return WidgetKind::GameObjectPointer;
    else if constexpr (std::is_same_v<U, ::Sprite*>) return WidgetKind::SpritePointer;
    else if constexpr (std::is_same_v<U, ::Shader*>) return WidgetKind::ShaderPointer;
    else if constexpr (std::is_same_v<U, ::Font*>) return WidgetKind::FontPointer;
    else if constexpr (std::is_same_v<U, ::Audio*>) return WidgetKind::AudioPointer;
    else if constexpr (std::is_class_v<U> && std::is_base_of_v<Enum, U>) return WidgetKind::Enum;
    else if constexpr (IsReflectedClass<U>::value) return WidgetKind::Members;
    else if constexpr (IsStdList<U>::value) return WidgetKind::List;
    else if constexpr (IsStdVector<U>::value) {
        // std::vector<bool> holds no element that could be edited in place.
        if constexpr (std::is_same_v<typename U::value_type, bool>) return WidgetKind::None;
        else return WidgetKind::List;
    } else return WidgetKind::None;
}

// The operations of one list kind (std::vector or std::list of T) that its widget
// needs: elements are drawn with T's own widget and edited in place.
struct ListAccess {
    std::size_t (*count)(const void* list) = nullptr;
    void* (*element)(void* list, std::size_t index) = nullptr;
    // Draws the widget of the element at `element` (null: T has no widget, the list is
    // shown but not edited).
    void (*drawElement)(void* element) = nullptr;
    // True when T is a class whose members are drawn on lines of their own.
    bool compound = false;
    // Appends a default T (null when T cannot be made so); removes one element.
    void (*append)(void* list) = nullptr;
    void (*remove)(void* list, std::size_t index) = nullptr;
};

// Draws the widget of one value (defined by the editor). A kind without a widget of
// its own (WidgetKind::None) is shown as read-only text and never written.
LUMORA_API void DrawWidget(const Type& type, WidgetKind kind, void* address);
// Draws the widget of a list value: its length, each element's widget, and (while
// the editor allows lists to change length) buttons that add and remove elements.
LUMORA_API void DrawListWidget(const Type& type, const ListAccess& access, void* address);

template <class L> ListAccess ListAccessOf();

// ---------------------------------------------------------------------------
// Printing of one value of a kind.

template <class T> std::string PrintValue(const void* at)
{
    using U = std::remove_cv_t<T>;
    char buffer[64];
    if constexpr (std::is_same_v<U, float> || std::is_same_v<U, double>) {
        std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(*static_cast<const U*>(at)));
        return std::string("\"") + buffer + "\"";
    } else if constexpr (std::is_same_v<U, int> || std::is_same_v<U, long>) {
        std::snprintf(buffer, sizeof buffer, "%ld", static_cast<long>(*static_cast<const U*>(at)));
        return std::string("\"") + buffer + "\"";
    } else if constexpr (std::is_same_v<U, unsigned int> || std::is_same_v<U, unsigned long>) {
        std::snprintf(buffer, sizeof buffer, "%lu", static_cast<unsigned long>(*static_cast<const U*>(at)));
        return std::string("\"") + buffer + "\"";
    } else if constexpr (std::is_same_v<U, bool> || std::is_same_v<U, char> || std::is_same_v<U, unsigned char>) {
        std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(*static_cast<const U*>(at)));
        return std::string("\"") + buffer + "\"";
    } else if constexpr (std::is_same_v<U, std::string>) {
        return "\"" + *static_cast<const std::string*>(at) + "\"";
    } else if constexpr (std::is_pointer_v<U>) {
        std::snprintf(buffer, sizeof buffer, "0x%lx",
                      static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(*static_cast<const U*>(at))));
        return buffer;
    } else {
        return "";
    }
}

// ---------------------------------------------------------------------------
// Type, Value and Member.

struct Member;

class LUMORA_API Type {
public:
    // Accessor of one value kind; refers to an object (bound view) or to none
    // (descriptor).
    class LUMORA_API Value {
    public:
        int count = 1;
        void* address = nullptr;

        virtual ~Value();
        virtual void InitReflection(Type& type) = 0;
        virtual std::string ToStringAt(const void* at) const = 0;
        virtual std::string ToString() const = 0;
        virtual void* New() = 0;
        virtual Value* Clone() const = 0;
        virtual void Delete(void* object) = 0;
        virtual bool IsPointer() const = 0;
        virtual void* GetAddress() const = 0;
        virtual void SetAddress(void* address) = 0;
        virtual void BindPointer() = 0;
        virtual void IMGUI(const Type& type) = 0;
        // Throws a pointer of the kind's own class, for run-time conversion to a
        // base class (see Reflection::Upcast).
        virtual void ThrowPointer(void* object) const = 0;
        // Drops the references of the value at `at` to objects `gone` names: a pointer
        // is emptied, the entries of a list or vector of pointers are removed. Returns
        // how many were dropped (0 for every other kind).
        virtual std::size_t DropReferences(void* at, const std::function<bool(const void*)>& gone) const = 0;
    };

    template <class T> class TemplateValue;

    Type() = default;
    Type(Value* value, std::string name);
    // A bound view of an object: its members refer to the object's fields.
    template <class T> explicit Type(const T& object);
    Type(const Type& other);
    Type(Type&& other) noexcept;
    Type& operator=(const Type& other);
    Type& operator=(Type&& other) noexcept;
    ~Type();

    static Type GetType(const std::string& name);
    static void DeleteType(void* object, const std::string& name);

    const std::string& GetName() const { return name; }
    const std::vector<Member>& GetMemberTables() const { return members; }
    Value* GetValue() const { return value; }
    std::string ToString() const;
    void IMGUI() const;

    template <class T> void AddMember(const std::string& memberName, int offset);

private:
    void Bind();

    Value* value = nullptr;
    std::string name;
    std::vector<Member> members;
};

struct LUMORA_API Member {
    Type* type = nullptr;
    std::string name;
    int offset = 0;
    std::string description;

    Member(Type* memberType, std::string memberName, int memberOffset, std::string memberDescription);
    Member(const Member& other);
    Member(Member&& other) noexcept;
    Member& operator=(const Member& other);
    Member& operator=(Member&& other) noexcept;
    ~Member();

    const Type& GetType() const { return *type; }
    const std::string& GetVarName() const { return name; }
};

template <class T> class Type::TemplateValue final : public Type::Value {
    using U = std::remove_cv_t<std::remove_reference_t<T>>;
    using Object = std::remove_cv_t<std::remove_pointer_t<U>>;

public:
    TemplateValue() = default;
    explicit TemplateValue(const void* object) { address = const_cast<void*>(object); }

    void InitReflection(Type& type) override
    {
        if constexpr (!std::is_pointer_v<U> && IsReflectedClass<U>::value) Access::InitReflection<U>(type);
    }
    std::string ToStringAt(const void* at) const override { return at ? PrintValue<U>(at) : std::string(); }
    std::string ToString() const override { return ToStringAt(address); }
    void* New() override
    {
        if constexpr (std::is_abstract_v<Object>) {
            return nullptr;
        } else if constexpr (IsReflectedClass<Object>::value) {
            return Access::New<Object>();
        } else if constexpr (std::is_default_constructible_v<Object>) {
            return new Object();
        } else {
            return nullptr;
        }
    }
    Value* Clone() const override { return new TemplateValue(*this); }
    void Delete(void* object) override
    {
        if (!object) return;
        if constexpr (IsReflectedClass<Object>::value) Access::Delete<Object>(object);
        else delete static_cast<Object*>(object);
    }
    bool IsPointer() const override { return std::is_pointer_v<U>; }
    void* GetAddress() const override { return address; }
    void SetAddress(void* at) override { address = at; }
    void BindPointer() override {}
    void IMGUI(const Type& type) override
    {
        if constexpr (WidgetKindOf<U>() == WidgetKind::List) DrawListWidget(type, ListAccessOf<U>(), address);
        else DrawWidget(type, WidgetKindOf<U>(), address);
    }
    void ThrowPointer(void* object) const override
    {
        if constexpr (std::is_class_v<Object>) throw static_cast<Object*>(object);
        else throw object;
    }
    std::size_t DropReferences(void* at, const std::function<bool(const void*)>& gone) const override
    {
        if (!at) return 0;
        if constexpr (std::is_pointer_v<U>) {
            U& pointer = *static_cast<U*>(at);
            if (!pointer || !gone(static_cast<const void*>(pointer))) return 0;
            pointer = nullptr;
            return 1;
        } else if constexpr (IsStdList<U>::value || IsStdVector<U>::value) {
            if constexpr (std::is_pointer_v<typename U::value_type>) {
                return static_cast<std::size_t>(std::erase_if(*static_cast<U*>(at), [&gone](const auto& entry) {
                    return entry && gone(static_cast<const void*>(entry));
                }));
            } else {
                return 0;
            }
        } else {
            return 0;
        }
    }
};

template <class T> Type::Type(const T& object) : value(new TemplateValue<T>(&object)), name(TypeNameOf<T>()) { Bind(); }

template <class T> void Type::AddMember(const std::string& memberName, int offset)
{
    members.emplace_back(new Type(new TemplateValue<T>(), TypeNameOf<T>()), memberName, offset, std::string());
}

template <class L> ListAccess ListAccessOf()
{
    using E = typename L::value_type;
    ListAccess access;
    access.count = [](const void* list) -> std::size_t { return static_cast<const L*>(list)->size(); };
    access.element = [](void* list, std::size_t index) -> void* {
        L& items = *static_cast<L*>(list);
        if (index >= items.size()) return nullptr;
        return static_cast<void*>(std::addressof(*std::next(items.begin(), static_cast<std::ptrdiff_t>(index))));
    };
    if constexpr (WidgetKindOf<E>() != WidgetKind::None) {
        // A bound view of the element, as a member of that kind would have.
        access.drawElement = [](void* element) { Type(*static_cast<const E*>(element)).IMGUI(); };
        access.compound = WidgetKindOf<E>() == WidgetKind::Members;
        if constexpr (std::is_default_constructible_v<E>)
            access.append = [](void* list) { static_cast<L*>(list)->emplace_back(); };
        access.remove = [](void* list, std::size_t index) {
            L& items = *static_cast<L*>(list);
            if (index < items.size()) items.erase(std::next(items.begin(), static_cast<std::ptrdiff_t>(index)));
        };
    }
    return access;
}

// Adds a type to the registry; a name that is already registered keeps its first
// registration.
template <class T> void RegisterType(const std::string& name)
{
    Type type(new Type::TemplateValue<T>(), name);
    type.GetValue()->InitReflection(type);
    typeTable.emplace(name, std::move(type));
}

// Converts an object created through a value kind into a pointer to Base, or null
// when the object's class does not derive from Base. Results are cached per kind.
LUMORA_API std::ptrdiff_t UpcastOffset(const Type::Value& kind, void* sample, const std::type_info& base,
                                       bool (*tryCatch)(const Type::Value&, void*, void**));

template <class Base> Base* Upcast(const Type::Value& kind, void* object)
{
    if (!object) return nullptr;
    auto tryCatch = [](const Type::Value& k, void* sample, void** result) -> bool {
        try {
            k.ThrowPointer(sample);
        } catch (Base* converted) {
            *result = static_cast<void*>(converted);
            return true;
        } catch (...) {
        }
        return false;
    };
    std::ptrdiff_t offset = UpcastOffset(kind, object, typeid(Base), tryCatch);
    if (offset == PTRDIFF_MIN) return nullptr;
    return reinterpret_cast<Base*>(static_cast<char*>(object) + offset);
}

} // namespace Reflection

// ---------------------------------------------------------------------------
// The object contract. LUMORA_OBJECT goes first in the body of every polymorphic
// reflected class; it declares the contract operations in their fixed order, the
// tracked allocation operators and the member registration, and leaves the access
// at private. LUMORA_OBJECT_IMPL defines everything but Serialise and
// InitReflection, which each class writes itself.

#define LUMORA_OBJECT(T, NAME)                                                                                         \
    friend struct ::Reflection::Access;                                                                                \
                                                                                                                       \
public:                                                                                                                \
    static constexpr const char* ReflectedTypeName = NAME;                                                             \
                                                                                                                       \
protected:                                                                                                             \
    virtual void Serialise(::Serialisation::Serialiser& serialiser);                                                   \
    virtual T* Clone() const;                                                                                          \
                                                                                                                       \
public:                                                                                                                \
    virtual std::string GetTypeName() const;                                                                           \
    virtual std::string ToString() const;                                                                              \
    virtual ::Reflection::Type GetType() const;                                                                        \
    virtual std::intptr_t GetInstanceID();                                                                             \
    virtual bool Equal(const T& other) const;                                                                          \
    static void* operator new(std::size_t size);                                                                       \
    static void operator delete(void* block) noexcept;                                                                 \
                                                                                                                       \
protected:                                                                                                             \
    static void InitReflection(::Reflection::Type& type);                                                              \
                                                                                                                       \
private:

#define LUMORA_OBJECT_IMPL_BASE(T)                                                                                     \
    T* T::Clone() const { return new T(*this); }                                                                       \
    std::string T::GetTypeName() const { return T::ReflectedTypeName; }                                                \
    std::string T::ToString() const { return GetType().ToString(); }                                                   \
    ::Reflection::Type T::GetType() const { return ::Reflection::Type(*this); }                                        \
    std::intptr_t T::GetInstanceID() { return reinterpret_cast<std::intptr_t>(this); }                                 \
    void* T::operator new(std::size_t size) { return ::Reflection::TrackedAllocate(size, T::ReflectedTypeName); }      \
    void T::operator delete(void* block) noexcept { ::Reflection::TrackedFree(block); }

// Equal compares the two objects byte for byte over the class's size.
#define LUMORA_OBJECT_IMPL(T)                                                                                          \
    LUMORA_OBJECT_IMPL_BASE(T)                                                                                         \
    bool T::Equal(const T& other) const                                                                                \
    {                                                                                                                  \
        return std::memcmp(static_cast<const void*>(this), static_cast<const void*>(&other), sizeof(T)) == 0;          \
    }

// Offset of a field inside a reflected class, for Type::AddMember. Reflected classes
// have virtual functions, where offsetof is conditionally supported (GCC and Clang
// support it); the warning about it is silenced here alone, so that games need no flag.
#define LUMORA_OFFSET(Class, field)                                                                                    \
    ([]() -> int {                                                                                                     \
        _Pragma("GCC diagnostic push")                                                                                 \
            _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"") return static_cast<int>(offsetof(Class, field));  \
        _Pragma("GCC diagnostic pop")                                                                                  \
    }())
