/*
 * Serialisation, reflection and comparisons for Vector2, Vector3 and Vector4. Each type has two
 * equalities. Equal compares the component bytes exactly, while == accepts components within 0.005
 * of each other. Because of that tolerance, == is not transitive: 0 equals 0.004 and 0.004 equals
 * 0.008, but 0 does not equal 0.008.
 */
#include "scene/Vector.h"

#include "reflection/Serialiser.h"

#include <imgui.h>

namespace {
constexpr float kTolerance = 0.005f;
bool Near(float a, float b) { return std::fabs(a - b) <= kTolerance; }
} // namespace

LUMORA_OBJECT_IMPL_BASE(Vector2)
LUMORA_OBJECT_IMPL_BASE(Vector3)
LUMORA_OBJECT_IMPL_BASE(Vector4)

// Exact comparison of the components' bytes (the padding after them on 64-bit
// builds carries no value and is left out).
bool Vector2::Equal(const Vector2& o) const { return std::memcmp(&x, &o.x, 2 * sizeof(float)) == 0; }
// Under this byte comparison, -0 and 0 differ although == counts them equal. A NaN also matches an
// identical NaN here, but never under ==.
bool Vector3::Equal(const Vector3& o) const { return std::memcmp(&x, &o.x, 3 * sizeof(float)) == 0; }
bool Vector4::Equal(const Vector4& o) const { return std::memcmp(&x, &o.x, 4 * sizeof(float)) == 0; }

// Plain component copies, so a Vector2 can go straight to and from ImGui calls.
Vector2::Vector2(const ImVec2& v) : x(v.x), y(v.y) {}
Vector2::operator ImVec2() const { return ImVec2(x, y); }

void Vector2::Serialise(Serialisation::Serialiser& serialiser)
{
    serialiser.Element("X", x);
    serialiser.Element("Y", y);
}

void Vector3::Serialise(Serialisation::Serialiser& serialiser)
{
    // The elements are named X, Y and Z; the members InitReflection registers carry the same
    // names.
    serialiser.Element("X", x);
    serialiser.Element("Y", y);
    serialiser.Element("Z", z);
}

void Vector4::Serialise(Serialisation::Serialiser& serialiser)
{
    serialiser.Element("X", x);
    serialiser.Element("Y", y);
    serialiser.Element("Z", z);
    serialiser.Element("W", w);
}

void Vector2::InitReflection(Reflection::Type& type)
{
    type.AddMember<float>("X", LUMORA_OFFSET(Vector2, x));
    type.AddMember<float>("Y", LUMORA_OFFSET(Vector2, y));
}

void Vector3::InitReflection(Reflection::Type& type)
{
    // Each component is exposed as a float member at its offset within the vector.
    type.AddMember<float>("X", LUMORA_OFFSET(Vector3, x));
    type.AddMember<float>("Y", LUMORA_OFFSET(Vector3, y));
    type.AddMember<float>("Z", LUMORA_OFFSET(Vector3, z));
}

void Vector4::InitReflection(Reflection::Type& type)
{
    type.AddMember<float>("X", LUMORA_OFFSET(Vector4, x));
    type.AddMember<float>("Y", LUMORA_OFFSET(Vector4, y));
    type.AddMember<float>("Z", LUMORA_OFFSET(Vector4, z));
    type.AddMember<float>("W", LUMORA_OFFSET(Vector4, w));
}

bool Vector2::operator==(const Vector2& v) const { return Near(x, v.x) && Near(y, v.y); }
// Every component must be within kTolerance; the check stops at the first one outside it.
bool Vector3::operator==(const Vector3& v) const { return Near(x, v.x) && Near(y, v.y) && Near(z, v.z); }
bool Vector4::operator==(const Vector4& v) const
{
    return Near(x, v.x) && Near(y, v.y) && Near(z, v.z) && Near(w, v.w);
}

// The vector is clamped as a whole: only a value below the minimum (or above the
// maximum) in every component is replaced.
Vector2 Vector2::Clamp(const Vector2& value, const Vector2& min, const Vector2& max)
{
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

Vector3 Vector3::Clamp(const Vector3& value, const Vector3& min, const Vector3& max)
{
    if (value < min) return min;
    if (value > max) return max;
    return value;
}
