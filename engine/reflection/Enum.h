#pragma once

#include "reflection/Reflection.h"

namespace Reflection {

// A reflected enumeration: an index plus the value names. Concrete enumerations
// derive from it and declare their names in one comma-separated list:
//
//     struct BodyType : Reflection::Enum {
//         unsigned int count;
//         BodyType(unsigned int index = 0) : Enum(index) { count = Split("Static, Dynamic, Kinematic"); }
//     };
//
// Documents store only the index.
class LUMORA_API Enum {
    friend struct ::Reflection::Access;

public:
    static constexpr const char* ReflectedTypeName = "Reflection::Enum";

    unsigned int index = 0;
    std::vector<std::string> names;

protected:
    virtual void Serialise(Serialisation::Serialiser& serialiser);
    virtual Enum* Clone() const;

public:
    virtual std::string GetTypeName() const;
    virtual std::string ToString() const;
    virtual Type GetType() const;
    virtual std::intptr_t GetInstanceID();
    virtual bool Equal(const Enum& other) const;
    virtual Enum& operator=(unsigned int i);
    virtual Enum& operator=(const Enum& other);
    virtual ~Enum() = default;

    static void* operator new(std::size_t size);
    static void operator delete(void* block) noexcept;

    // The name of the current value, or "" when the index is out of range.
    std::string GetName() const { return index < names.size() ? names[index] : std::string(); }

protected:
    Enum() = default;
    Enum(unsigned int i) : index(i) {}
    Enum(const Enum& other) = default;

    // Appends every name of the list (matches of ([A-z]+\d?)) and returns the
    // number of names held afterwards.
    unsigned int Split(const std::string& list);

    static void InitReflection(Type& type);
};

} // namespace Reflection

// Declares a concrete reflected enumeration from its comma-separated value names:
//     LUMORA_ENUM(BodyType, "Static, Dynamic, Kinematic");
#define LUMORA_ENUM(Name, List)                                                                                        \
    struct Name : ::Reflection::Enum {                                                                                 \
        unsigned int count = 0;                                                                                        \
        Name(unsigned int initial = 0) : ::Reflection::Enum(initial) { count = Split(List); }                          \
        using ::Reflection::Enum::operator=;                                                                           \
    }
