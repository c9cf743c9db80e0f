/*
 * Two matrix types for transforms. Matrix3 works by hand on nine row-major floats and applies
 * rotation and scale only in the xy plane. Matrix4 stores four Vector4 columns in glm's layout,
 * converts to and from glm::mat4 column by column, and hands its rotations to glm::rotate.
 * Matrix4's in-place transforms multiply on the right, so they act in the object's own frame.
 * Matrix3::Rotate multiplies on the left. Matrix4 equality uses the tolerant Vector4 comparison.
 */
#include "scene/Matrix.h"

#include <glm/gtc/matrix_transform.hpp>

namespace {
constexpr float kDegreesToRadians = 0.017453292f;
}

// --------------------------------------------------------------------------- Matrix3

Matrix3::Matrix3(const Vector3& translation, const Vector3& rotation, const Vector3& scale)
{
    // The translation is written first, so the left-multiplying Rotate below turns it too. The
    // scale afterwards touches only the linear entries of rows 0 and 1, never the translation in 2
    // and 5.
    IdentityMatrix();
    m[2] = translation.x;
    m[5] = translation.y;
    // Only rotation.y takes effect, because Rotate ignores every direction but Y.
    Rotate(rotation.x, Vector3::X);
    Rotate(rotation.y, Vector3::Y);
    m[0] *= scale.x;
    m[1] *= scale.x;
    m[3] *= scale.y;
    m[4] *= scale.y;
}

Matrix3::Matrix3(const Matrix3& other) { std::memcpy(m, other.m, sizeof m); }

Matrix3& Matrix3::operator=(const Matrix3& other)
{
    std::memcpy(m, other.m, sizeof m);
    return *this;
}

void Matrix3::IdentityMatrix()
{
    for (int i = 0; i < 9; ++i) m[i] = (i % 4 == 0) ? 1.0f : 0.0f;
}

void Matrix3::Transpose()
{
    // Swaps each pair (r, c) and (c, r) above the diagonal: indices 1/3, 2/6 and 5/7.
    std::swap(m[1], m[3]);
    std::swap(m[2], m[6]);
    std::swap(m[5], m[7]);
}

void Matrix3::Translate(const Vector3& v)
{
    // Adds straight to the translation entries, so a rotation or scale already in the matrix does
    // not act on v.
    m[2] += v.x;
    m[5] += v.y;
}

void Matrix3::Rotate(float degrees, Vector3::Direction direction)
{
    if (degrees == 0.0f || direction != Vector3::Y) return;
    float radians = degrees / 180.0f * 3.1415927f;
    float c = std::cos(radians), s = std::sin(radians);
    // r starts as identity, with its translation at 0. Multiplying on the left turns the whole
    // existing transform, translation included. Example: 90 degrees gives c = 0 (up to rounding)
    // and s = 1, so a translation (1, 0) becomes (0, 1).
    Matrix3 r;
    r.m[0] = c;
    r.m[1] = -s;
    r.m[3] = s;
    r.m[4] = c;
    *this = r * *this;
}

void Matrix3::Rotate(const Vector3& rotation)
{
    Rotate(rotation.x, Vector3::X);
    Rotate(rotation.y, Vector3::Y);
}

void Matrix3::Scale(const Vector3& s)
{
    // Scales rows 0 and 1 of the 2x2 linear part; the translation entries 2 and 5 stay as they
    // were.
    m[0] *= s.x;
    m[1] *= s.x;
    m[3] *= s.y;
    m[4] *= s.y;
}

Matrix3 Matrix3::operator+(const Matrix3& o) const
{
    Matrix3 r(*this);
    return r += o;
}

Matrix3& Matrix3::operator+=(const Matrix3& o)
{
    for (int i = 0; i < 9; ++i) m[i] += o.m[i];
    return *this;
}

Vector3 Matrix3::operator*(const Vector3& v) const
{
    return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
            m[6] * v.x + m[7] * v.y + m[8] * v.z};
}

Matrix3 Matrix3::operator*(const Matrix3& o) const
{
    Matrix3 r;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            float sum = 0.0f;
            // Entry (row, col) is the row of this dotted with column col of o, so the product
            // applies o to a vector first, then this.
            for (int k = 0; k < 3; ++k) sum += m[3 * row + k] * o.m[3 * k + col];
            r.m[3 * row + col] = sum;
        }
    return r;
}

Matrix3& Matrix3::operator*=(const Matrix3& o) { return *this = *this * o; }

Matrix3& Matrix3::operator*=(float s)
{
    for (float& e : m) e *= s;
    return *this;
}

// --------------------------------------------------------------------------- Matrix4

Matrix4::Matrix4() { IdentityMatrix(); }

Matrix4::Matrix4(const Vector3& c0, const Vector3& c1, const Vector3& c2, const Vector3& c3)
{
    columns[0] = Vector4(c0);
    columns[1] = Vector4(c1);
    columns[2] = Vector4(c2);
    columns[3] = Vector4(c3);
}

Matrix4::Matrix4(const Matrix4& other)
{
    for (int i = 0; i < 4; ++i) columns[i] = other.columns[i];
}

Matrix4& Matrix4::operator=(const Matrix4& other)
{
    for (int i = 0; i < 4; ++i) columns[i] = other.columns[i];
    return *this;
}

Matrix4::Matrix4(const glm::tmat4x4<float>& m)
{
    for (int i = 0; i < 4; ++i) columns[i] = Vector4(m[i]);
}

Matrix4::operator glm::tmat4x4<float>() const
{
    glm::mat4 m;
    // glm::mat4 has the same column layout, so the columns copy across one to one.
    for (int i = 0; i < 4; ++i) m[i] = glm::vec4(columns[i]);
    return m;
}

void Matrix4::IdentityMatrix()
{
    for (int c = 0; c < 4; ++c)
        for (unsigned r = 0; r < 4; ++r) columns[c][r] = (static_cast<int>(r) == c) ? 1.0f : 0.0f;
}

void Matrix4::Transpose()
{
    for (int c = 0; c < 4; ++c)
        for (int r = c + 1; r < 4; ++r) std::swap(columns[c][r], columns[r][c]);
}

// This is the matrix times (v, 0), so the move is taken in the object's rotated and scaled frame,
// as glm::translate does. Example: with x scaled by 2, v = (1, 0, 0) shifts the translation by 2.
void Matrix4::Translate(const Vector3& v) { columns[3] += columns[0] * v.x + columns[1] * v.y + columns[2] * v.z; }

void Matrix4::Rotate(float degrees, Vector3::Direction axis)
{
    if (degrees == 0.0f) return;
    glm::vec3 unit(0.0f);
    unit[static_cast<int>(axis)] = 1.0f;
    *this = Matrix4(glm::rotate(static_cast<glm::mat4>(*this), degrees * kDegreesToRadians, unit));
}

void Matrix4::Rotate(const Vector3& e)
{
    // Each turn is right-multiplied in the order X, Y, Z, so a vector is turned about z first,
    // then y, then x. Transform's model matrix uses the same order.
    Rotate(e.x, Vector3::X);
    Rotate(e.y, Vector3::Y);
    Rotate(e.z, Vector3::Z);
}

void Matrix4::Scale(const Vector3& s)
{
    // Scales the basis columns only and leaves the translation column alone, which makes it a
    // right-multiplied scale.
    columns[0] *= s.x;
    columns[1] *= s.y;
    columns[2] *= s.z;
}

void Matrix4::Scale(float s)
{
    for (int i = 0; i < 3; ++i) columns[i] *= s;
}

Matrix4& Matrix4::operator+=(const Matrix4& o)
{
    for (int i = 0; i < 4; ++i) columns[i] += o.columns[i];
    return *this;
}

Matrix4& Matrix4::operator-=(const Matrix4& o)
{
    for (int i = 0; i < 4; ++i) columns[i] -= o.columns[i];
    return *this;
}

Matrix4 Matrix4::operator+(const Matrix4& o) const
{
    return Matrix4(Vector3(columns[0] + o.columns[0]), Vector3(columns[1] + o.columns[1]),
                   Vector3(columns[2] + o.columns[2]), Vector3(columns[3] + o.columns[3]));
}

Matrix4 Matrix4::operator-(const Matrix4& o) const
{
    return Matrix4(Vector3(columns[0] - o.columns[0]), Vector3(columns[1] - o.columns[1]),
                   Vector3(columns[2] - o.columns[2]), Vector3(columns[3] - o.columns[3]));
}

Matrix4 Matrix4::operator*(float s) const
{
    return Matrix4(Vector3(columns[0] * s), Vector3(columns[1] * s), Vector3(columns[2] * s), Vector3(columns[3] * s));
}

Matrix4 Matrix4::operator/(float s) const
{
    return Matrix4(Vector3(columns[0] / s), Vector3(columns[1] / s), Vector3(columns[2] / s), Vector3(columns[3] / s));
}

Matrix4& Matrix4::operator/=(float s)
{
    for (auto& c : columns) c /= s;
    return *this;
}

Matrix4 Matrix4::operator*(const Matrix4& o) const
{
    Matrix4 r;
    for (int c = 0; c < 4; ++c) r.columns[c] = *this * o.columns[c];
    return r;
}

Matrix4& Matrix4::operator*=(const Matrix4& o) { return *this = *this * o; }

Vector4 Matrix4::operator*(const Vector4& v) const
{
    // The columns are weighted by v's components. With w = 1 the translation column is added
    // whole; with w = 0 it drops out.
    return columns[0] * v.x + columns[1] * v.y + columns[2] * v.z + columns[3] * v.w;
}

bool Matrix4::operator==(const Matrix4& o) const
{
    // Vector4's == allows 0.005 per component, so two matrices can compare equal while their
    // elements differ.
    for (int i = 0; i < 4; ++i)
        if (!(columns[i] == o.columns[i])) return false;
    return true;
}
