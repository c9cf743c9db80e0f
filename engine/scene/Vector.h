/*
 * Value types for 2-, 3- and 4-component float vectors, with component-wise arithmetic, lengths,
 * normalisation, dot products and interpolation. Each class stores plain float fields and reaches
 * them by index through operator[] and its Direction enum. The per-component helpers,
 * normalisation and Lerp are built on the class's own operators. Non-explicit converting
 * constructors link the three classes with each other, with glm and with ImVec2: widening fills
 * new components with 0, and narrowing drops them. Conversions that take a class declared later
 * are defined at the end, once all three are complete.
 */
#pragma once

#include "reflection/Reflection.h"

#include <cmath>
#include <glm/glm.hpp>

// A forward declaration is enough because ImVec2 appears here only as a reference parameter and as
// the return type of members not defined inline.
struct ImVec2;

// These forward declarations let Vector2 name Vector3 and Vector4 in constructor declarations
// before those classes exist; the bodies follow at the end of the header.
class Vector3;
class Vector4;

// Two-component vector. Comparisons are tolerant (0.005 per component); Equal is
// exact over the object's bytes.
class LUMORA_API Vector2 {
    LUMORA_OBJECT(Vector2, "Vector2")

public:
    // The values double as indices, so the Direction overloads write through the same operator[]
    // as element indexing.
    enum Direction { X = 0, Y = 1 };

    float x = 0.0f;
    float y = 0.0f;

    Vector2() = default;
    // The other component keeps its default 0, so Vector2(5.0f, Y) gives (0, 5).
    Vector2(float value, Direction direction) { (*this)[direction] = value; }
    Vector2(float x_, float y_) : x(x_), y(y_) {}
    Vector2(const Vector3& v);
    Vector2(const Vector4& v);
    Vector2(const ImVec2& v);
    Vector2(const Vector2& v) : x(v.x), y(v.y) {}
    Vector2& operator=(const Vector2& v)
    {
        x = v.x;
        y = v.y;
        return *this;
    }
    // The virtual destructor makes the class polymorphic and therefore not standard-layout, so an
    // array of Vector2 cannot be handed over where packed floats are expected.
    virtual ~Vector2() = default;
    operator ImVec2() const;

    // Any index other than 0 selects y, so an out-of-range index reads or writes y instead of
    // failing.
    float operator[](unsigned i) const { return i == 0 ? x : y; }
    float& operator[](unsigned i) { return i == 0 ? x : y; }

    Vector2 operator+(const Vector2& v) const { return {x + v.x, y + v.y}; }
    Vector2& operator+=(const Vector2& v)
    {
        x += v.x;
        y += v.y;
        return *this;
    }
    Vector2 operator-() const { return {-x, -y}; }
    Vector2 operator-(const Vector2& v) const { return {x - v.x, y - v.y}; }
    Vector2& operator-=(const Vector2& v)
    {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    Vector2 operator*(float s) const { return {x * s, y * s}; }
    Vector2& operator*=(float s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    // This is a component-wise product, not a dot product: (2,3)*(4,5) gives (8,15). Use
    // DotProduct for the scalar.
    Vector2 operator*(const Vector2& v) const { return {x * v.x, y * v.y}; }
    Vector2& operator*=(const Vector2& v)
    {
        x *= v.x;
        y *= v.y;
        return *this;
    }
    // There is no zero check, so a zero divisor gives infinities or NaN under IEEE float rules,
    // component by component.
    Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator/=(float s)
    {
        x /= s;
        y /= s;
        return *this;
    }
    Vector2 operator/(const Vector2& v) const { return {x / v.x, y / v.y}; }
    Vector2& operator/=(const Vector2& v)
    {
        x /= v.x;
        y /= v.y;
        return *this;
    }
    // std::fmod keeps the sign of the dividend, so (-5.5, 7) % 2 gives (-1.5, 1); a divisor of 0
    // gives NaN.
    Vector2 operator%(float d) const { return {std::fmod(x, d), std::fmod(y, d)}; }

    bool operator==(const Vector2& v) const;
    bool operator!=(const Vector2& v) const { return !(*this == v); }
    // Each ordering operator needs its relation on every component, so this is only a partial
    // order. For (1,3) and (2,2) neither < nor > holds, and > is not the negation of <=, so none
    // of these can serve as a sort or map comparator.
    bool operator>(const Vector2& v) const { return x > v.x && y > v.y; }
    bool operator>=(const Vector2& v) const { return x >= v.x && y >= v.y; }
    bool operator<(const Vector2& v) const { return x < v.x && y < v.y; }
    bool operator<=(const Vector2& v) const { return x <= v.x && y <= v.y; }

    // These change one component in place, chosen through operator[].
    void Add(float value, Direction d) { (*this)[d] += value; }
    void Multiply(float value, Direction d) { (*this)[d] *= value; }
    void Divide(float value, Direction d) { (*this)[d] /= value; }

    // This is cheaper than Length when comparing distances because it skips the square root.
    float LengthSquare() const { return x * x + y * y; }
    float Length() const { return std::sqrt(LengthSquare()); }
    // A zero vector is left unchanged.
    Vector2& NormaliseIt()
    {
        // For example, (3,4) has length 5 and becomes (0.6,0.8). Only an exact zero is skipped, so
        // a tiny nonzero length still divides and can magnify rounding.
        float length = Length();
        if (length != 0.0f) *this /= length;
        return *this;
    }

    // The zero vector for a zero vector.
    static Vector2 Normalise(const Vector2& v) { return Vector2(v).NormaliseIt(); }
    static float DotProduct(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
    // This is the z component of the 3D cross product and is positive when b turns
    // counter-clockwise from a: (1,0) and (0,1) give 1, and swapped they give -1.
    static float Determinant(const Vector2& a, const Vector2& b) { return a.x * b.y - a.y * b.x; }
    static Vector2 Clamp(const Vector2& value, const Vector2& min, const Vector2& max);
    // t is not clamped. From (0,0) to (10,20), t = 0.25 gives (2.5,5) and t = 2 extrapolates to
    // (20,40).
    static Vector2 Lerp(const Vector2& a, const Vector2& b, float t) { return a + (b - a) * t; }
};

class LUMORA_API Vector3 {
    LUMORA_OBJECT(Vector3, "Vector3")

public:
    enum Direction { X = 0, Y = 1, Z = 2 };

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vector3() = default;
    Vector3(float value, Direction direction) { (*this)[direction] = value; }
    Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    // This conversion is implicit, so operand order decides mixed arithmetic: v3 + v2 widens v2
    // with z = 0, while v2 + v3 goes through Vector2's operator and silently drops z.
    Vector3(const Vector2& v) : x(v.x), y(v.y), z(0.0f) {}
    Vector3(const Vector4& v);
    Vector3(const glm::tvec3<float>& v) : x(v.x), y(v.y), z(v.z) {}
    Vector3(const Vector3& v) : x(v.x), y(v.y), z(v.z) {}
    Vector3& operator=(const Vector3& v)
    {
        x = v.x;
        y = v.y;
        z = v.z;
        return *this;
    }
    virtual ~Vector3() = default;
    // The implicit conversion lets a Vector3 be passed straight to glm functions taking
    // tvec3<float>.
    operator glm::tvec3<float>() const { return {x, y, z}; }

    // Indices 2 and above select z.
    float operator[](unsigned i) const { return i == 0 ? x : (i == 1 ? y : z); }
    float& operator[](unsigned i) { return i == 0 ? x : (i == 1 ? y : z); }

    Vector3 operator+(const Vector3& v) const { return {x + v.x, y + v.y, z + v.z}; }
    Vector3& operator+=(const Vector3& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    Vector3 operator-() const { return {-x, -y, -z}; }
    Vector3 operator-(const Vector3& v) const { return {x - v.x, y - v.y, z - v.z}; }
    Vector3& operator-=(const Vector3& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vector3& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    Vector3 operator*(const Vector3& v) const { return {x * v.x, y * v.y, z * v.z}; }
    Vector3& operator*=(const Vector3& v)
    {
        x *= v.x;
        y *= v.y;
        z *= v.z;
        return *this;
    }
    Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator/=(float s)
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    Vector3 operator/(const Vector3& v) const { return {x / v.x, y / v.y, z / v.z}; }
    Vector3 operator%(float d) const { return {std::fmod(x, d), std::fmod(y, d), std::fmod(z, d)}; }

    bool operator==(const Vector3& v) const;
    bool operator!=(const Vector3& v) const { return !(*this == v); }
    bool operator>(const Vector3& v) const { return x > v.x && y > v.y && z > v.z; }
    bool operator>=(const Vector3& v) const { return x >= v.x && y >= v.y && z >= v.z; }
    bool operator<(const Vector3& v) const { return x < v.x && y < v.y && z < v.z; }
    bool operator<=(const Vector3& v) const { return x <= v.x && y <= v.y && z <= v.z; }

    void Add(float value, Direction d) { (*this)[d] += value; }
    void Multiply(float value, Direction d) { (*this)[d] *= value; }
    void Divide(float value, Direction d) { (*this)[d] /= value; }

    float LengthSquare() const { return x * x + y * y + z * z; }
    float Length() const { return std::sqrt(LengthSquare()); }
    // A zero vector is left unchanged.
    Vector3& NormaliseIt()
    {
        float length = Length();
        if (length != 0.0f) *this /= length;
        return *this;
    }

    // The zero vector for a zero vector.
    static Vector3 Normalise(const Vector3& v) { return Vector3(v).NormaliseIt(); }
    static float DotProduct(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static Vector3 CrossProduct(const Vector3& a, const Vector3& b)
    {
        // The product is right-handed: (1,0,0) and (0,1,0) give (0,0,1), and swapping the
        // arguments negates the result.
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static Vector3 Clamp(const Vector3& value, const Vector3& min, const Vector3& max);
    static Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }
};

class LUMORA_API Vector4 {
    LUMORA_OBJECT(Vector4, "Vector4")

public:
    enum Direction { X = 0, Y = 1, Z = 2, W = 3 };

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    Vector4() = default;
    Vector4(float value, Direction direction) { (*this)[direction] = value; }
    Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    // w becomes 0, not 1, so when a 4x4 matrix multiplies such a vector, the matrix's translation
    // column has no effect.
    Vector4(const Vector3& v) : x(v.x), y(v.y), z(v.z), w(0.0f) {}
    Vector4(const Vector2& v) : x(v.x), y(v.y), z(0.0f), w(0.0f) {}
    Vector4(const glm::tvec4<float>& v) : x(v.x), y(v.y), z(v.z), w(v.w) {}
    Vector4(const Vector4& v) : x(v.x), y(v.y), z(v.z), w(v.w) {}
    Vector4& operator=(const Vector4& v)
    {
        x = v.x;
        y = v.y;
        z = v.z;
        w = v.w;
        return *this;
    }
    virtual ~Vector4() = default;
    operator glm::tvec4<float>() const { return {x, y, z, w}; }

    // Indices 3 and above select w.
    float operator[](unsigned i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    float& operator[](unsigned i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

    Vector4 operator+(const Vector4& v) const { return {x + v.x, y + v.y, z + v.z, w + v.w}; }
    Vector4& operator+=(const Vector4& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        w += v.w;
        return *this;
    }
    Vector4 operator-() const { return {-x, -y, -z, -w}; }
    Vector4 operator-(const Vector4& v) const { return {x - v.x, y - v.y, z - v.z, w - v.w}; }
    Vector4& operator-=(const Vector4& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        w -= v.w;
        return *this;
    }
    Vector4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    Vector4& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        w *= s;
        return *this;
    }
    Vector4 operator*(const Vector4& v) const { return {x * v.x, y * v.y, z * v.z, w * v.w}; }
    Vector4 operator/(float s) const { return {x / s, y / s, z / s, w / s}; }
    Vector4& operator/=(float s)
    {
        x /= s;
        y /= s;
        z /= s;
        w /= s;
        return *this;
    }
    Vector4 operator/(const Vector4& v) const { return {x / v.x, y / v.y, z / v.z, w / v.w}; }
    Vector4 operator%(float d) const { return {std::fmod(x, d), std::fmod(y, d), std::fmod(z, d), std::fmod(w, d)}; }

    bool operator==(const Vector4& v) const;
    bool operator!=(const Vector4& v) const { return !(*this == v); }
    bool operator>(const Vector4& v) const { return x > v.x && y > v.y && z > v.z && w > v.w; }
    bool operator>=(const Vector4& v) const { return x >= v.x && y >= v.y && z >= v.z && w >= v.w; }
    bool operator<(const Vector4& v) const { return x < v.x && y < v.y && z < v.z && w < v.w; }
    bool operator<=(const Vector4& v) const { return x <= v.x && y <= v.y && z <= v.z && w <= v.w; }

    void Add(float value, Direction d) { (*this)[d] += value; }
    void Multiply(float value, Direction d) { (*this)[d] *= value; }
    void Divide(float value, Direction d) { (*this)[d] /= value; }

    float LengthSquare() const { return x * x + y * y + z * z + w * w; }
    float Length() const { return std::sqrt(LengthSquare()); }
    // A zero vector is left unchanged.
    Vector4& NormaliseIt()
    {
        float length = Length();
        if (length != 0.0f) *this /= length;
        return *this;
    }

    // The zero vector for a zero vector.
    static Vector4 Normalise(const Vector4& v) { return Vector4(v).NormaliseIt(); }
    static float DotProduct(const Vector4& a, const Vector4& b)
    {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
};

// These narrowing conversions are defined here because Vector3 and Vector4 were incomplete where
// Vector2 declared them. They keep only the leading components, so Vector2(Vector3(1,2,3)) is
// (1,2).
inline Vector2::Vector2(const Vector3& v) : x(v.x), y(v.y) {}
inline Vector2::Vector2(const Vector4& v) : x(v.x), y(v.y) {}
inline Vector3::Vector3(const Vector4& v) : x(v.x), y(v.y), z(v.z) {}
