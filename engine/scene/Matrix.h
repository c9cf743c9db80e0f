#pragma once

#include "scene/Vector.h"

// 3x3 matrix of nine floats in row-major order (element (r, c) at index 3r + c),
// used with column vectors; a 2D affine transform keeps its translation in
// elements 2 and 5.
class LUMORA_API Matrix3 {
public:
    union {
        float m[9];
        struct {
            float m00, m01, m02, m10, m11, m12, m20, m21, m22;
        };
    };

    Matrix3(const Vector3& translation = Vector3(0, 0, 0), const Vector3& rotation = Vector3(0, 0, 0),
            const Vector3& scale = Vector3(1, 1, 1));
    Matrix3(const Matrix3& other);
    Matrix3& operator=(const Matrix3& other);

    float operator[](unsigned i) const { return m[i]; }
    float& operator[](unsigned i) { return m[i]; }

    void IdentityMatrix();
    void Transpose();
    void Translate(const Vector3& v);
    // Rotates about z (the only rotation a 2D transform has); the direction Y selects
    // it, any other direction leaves the matrix as it is.
    void Rotate(float degrees, Vector3::Direction direction);
    void Rotate(const Vector3& rotation);
    void Scale(const Vector3& s);

    Matrix3 operator+(const Matrix3& o) const;
    Matrix3& operator+=(const Matrix3& o);
    Vector3 operator*(const Vector3& v) const;
    Matrix3 operator*(const Matrix3& o) const;
    Matrix3& operator*=(const Matrix3& o);
    Matrix3& operator*=(float s);
};

// 4x4 matrix of four columns (the layout of glm::mat4); element (r, c) is component
// r of column c.
class LUMORA_API Matrix4 {
public:
    Vector4 columns[4];

    Matrix4();
    Matrix4(const Vector3& c0, const Vector3& c1, const Vector3& c2, const Vector3& c3);
    Matrix4(const Matrix4& other);
    Matrix4& operator=(const Matrix4& other);
    Matrix4(const glm::tmat4x4<float>& m);
    operator glm::tmat4x4<float>() const;

    Vector4& operator[](int i) { return columns[i]; }
    const Vector4& operator[](int i) const { return columns[i]; }

    void IdentityMatrix();
    void Transpose();
    void Translate(const Vector3& v);
    void Rotate(float degrees, Vector3::Direction axis);
    void Rotate(const Vector3& eulerDegrees);
    void Scale(const Vector3& s);
    void Scale(float s);

    Matrix4& operator+=(const Matrix4& o);
    Matrix4& operator-=(const Matrix4& o);
    // The element-wise sum, difference and scaling below cover rows 0-2 only; the
    // result's fourth row is 0.
    Matrix4 operator+(const Matrix4& o) const;
    Matrix4 operator-(const Matrix4& o) const;
    Matrix4 operator*(float s) const;
    Matrix4 operator/(float s) const;
    Matrix4& operator/=(float s);
    Matrix4 operator*(const Matrix4& o) const;
    Matrix4& operator*=(const Matrix4& o);
    Vector4 operator*(const Vector4& v) const;
    bool operator==(const Matrix4& o) const;
    bool operator!=(const Matrix4& o) const { return !(*this == o); }
};
