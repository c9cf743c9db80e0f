/*
 * Declares a four-byte colour union that supplies by itself, without a base class, the members
 * reflection uses: type name, string, type, clone, serialisation and tracked allocation, the
 * private ones reached through Reflection::Access.
 */
#pragma once

#include "reflection/Reflection.h"

// A packed RGBA colour, 0xRRGGBBAA as an integer; in memory (little-endian) the
// bytes run alpha, blue, green, red.
union LUMORA_API Color {
    friend struct ::Reflection::Access;

public:
    static constexpr const char* ReflectedTypeName = "Color";

    // value and the four channel bytes share the same storage, so writing one changes the other.
    unsigned int value;
    struct {
        unsigned char a, b, g, r;
    };

    // The default sets all four channels to 255.
    Color() : value(0xFFFFFFFFu) {}
    Color(unsigned int packed) : value(packed) {}
    Color(unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha)
    {
        r = red;
        g = green;
        b = blue;
        a = alpha;
    }
    Color(const Color& other) : value(other.value) {}
    Color& operator=(const Color& other)
    {
        value = other.value;
        return *this;
    }
    Color& operator=(unsigned int packed)
    {
        value = packed;
        return *this;
    }

    bool operator==(const Color& other) const { return value == other.value; }
    bool operator!=(const Color& other) const { return value != other.value; }
    bool operator==(unsigned int packed) const { return value == packed; }
    bool operator!=(unsigned int packed) const { return value != packed; }

    std::string GetTypeName() const { return ReflectedTypeName; }
    std::string ToString() const;
    Reflection::Type GetType() const;
    // The ID is the object's address, so a copy has a different one.
    std::intptr_t GetInstanceID() { return reinterpret_cast<std::intptr_t>(this); }
    // Compares channel by channel, which gives the same result as comparing value.
    bool Equal(const Color& other) const { return r == other.r && g == other.g && b == other.b && a == other.a; }

    static void* operator new(std::size_t size);
    static void operator delete(void* block) noexcept;

private:
    Color* Clone() const;
    void Serialise(Serialisation::Serialiser& serialiser);
    static void InitReflection(Reflection::Type& type);
};
