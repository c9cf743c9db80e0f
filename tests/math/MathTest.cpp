/*
 * Checks the math and colour types: tolerant `==` against exact `Equal`, orderings that need every
 * component, whole-vector clamping, zero-safe normalising, vector and matrix arithmetic, the order
 * in which a matrix applies its steps, and how a colour packs and lays out its bytes.
 */
#include "scene/Color.h"
#include "scene/Matrix.h"
#include "scene/Vector.h"

#include <gtest/gtest.h>

TEST(Vector, TolerantComparisonAndExactEqual)
{
    Vector2 a(1, 2), b(1.004f, 2);
    // `==` accepts a 0.004 difference that `Equal` rejects.
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a.Equal(b));
    // The tolerance lies between 0.005, which passes, and 0.006, which fails.
    EXPECT_TRUE(Vector2(1.0f, 0.0f) == Vector2(1.005f, 0.0f));
    EXPECT_FALSE(Vector2(1.0f, 0.0f) == Vector2(1.006f, 0.0f));
    EXPECT_TRUE(a.Equal(Vector2(1, 2)));
}

TEST(Vector, OrderingHoldsOnlyForEveryComponent)
{
    EXPECT_TRUE(Vector2(1, 5) < Vector2(2, 6));
    // With one component smaller and the other larger, the vectors are neither less nor
    // greater-or-equal.
    EXPECT_FALSE(Vector2(1, 7) < Vector2(2, 6));
    EXPECT_FALSE(Vector2(1, 7) >= Vector2(2, 6));
}

TEST(Vector, ClampTreatsTheVectorAsAWhole)
{
    struct Case {
        Vector2 value, expected;
    } cases[] = {{{-1, 5}, {-1, 5}}, {{-1, -1}, {0, 0}}, {{11, 12}, {10, 10}}, {{3, 4}, {3, 4}}};
    for (const Case& c : cases) {
        Vector2 result = Vector2::Clamp(c.value, Vector2(0, 0), Vector2(10, 10));
        EXPECT_TRUE(result.Equal(c.expected)) << c.value.x << "," << c.value.y;
    }
}

// Velocities that can be zero are normalised: a zero vector stays zero (no NaN),
// every other vector gets length 1.
template <class V> void CheckNormalise(const V& nonZero, const V& unit)
{
    // A default-constructed vector is the zero vector.
    V zero;
    EXPECT_TRUE(V::Normalise(zero).Equal(V()));
    zero.NormaliseIt();
    EXPECT_TRUE(zero.Equal(V()));
    V copy = nonZero;
    EXPECT_TRUE(copy.NormaliseIt() == unit);
    EXPECT_TRUE(V::Normalise(nonZero) == unit);
    EXPECT_FLOAT_EQ(V::Normalise(nonZero).Length(), 1.0f);
}

TEST(Vector, NormalisingTheZeroVectorGivesTheZeroVector)
{
    CheckNormalise(Vector2(3, 4), Vector2(0.6f, 0.8f));
    CheckNormalise(Vector3(0, 3, 4), Vector3(0, 0.6f, 0.8f));
    CheckNormalise(Vector4(0, 0, 3, 4), Vector4(0, 0, 0.6f, 0.8f));
}

TEST(Vector, ArithmeticAndConstructors)
{
    // A factor of 2 extrapolates past the end point: 1 + (2 - 1) * 2 = 3 and 1 + (3 - 1) * 2 = 5.
    EXPECT_TRUE(Vector2::Lerp(Vector2(1, 1), Vector2(2, 3), 2).Equal(Vector2(3, 5)));
    // The remainder keeps the sign of the dividend: 7.5 gives 1.5, and -7.5 gives -1.5.
    EXPECT_TRUE((Vector3(7.5f, -7.5f, 2) % 2).Equal(Vector3(1.5f, -1.5f, 0)));
    // The value goes on the named axis only.
    EXPECT_TRUE(Vector3(2, Vector3::Z).Equal(Vector3(0, 0, 2)));
    EXPECT_TRUE(Vector4(Vector3(1, 2, 3)).Equal(Vector4(1, 2, 3, 0)));
    EXPECT_TRUE(Vector3::CrossProduct(Vector3(1, 0, 0), Vector3(0, 1, 0)).Equal(Vector3(0, 0, 1)));
    // 1 * 4 - 2 * 3 = -2.
    EXPECT_FLOAT_EQ(Vector2::Determinant(Vector2(1, 2), Vector2(3, 4)), -2.0f);
    Vector2 v(3, 4);
    // Only the y component is doubled.
    v.Multiply(2, Vector2::Y);
    EXPECT_TRUE(v.Equal(Vector2(3, 8)));
    EXPECT_FLOAT_EQ(Vector2(3, 4).Length(), 5.0f);
}

TEST(Matrix4, RotationAndElementWiseOperators)
{
    Matrix4 m;
    // A quarter turn about z takes the x axis onto the y axis.
    m.Rotate(90.0f, Vector3::Z);
    Vector4 p = m * Vector4(1, 0, 0, 1);
    EXPECT_TRUE(p == Vector4(0, 1, 0, 1));

    Matrix4 unchanged;
    unchanged.Translate(Vector3(1, 2, 3));
    Matrix4 copy = unchanged;
    // A zero-degree turn leaves every column as it was.
    copy.Rotate(0.0f, Vector3::X);
    for (int c = 0; c < 4; ++c) EXPECT_TRUE(copy[c].Equal(unchanged[c]));

    Matrix4 sum = Matrix4() + Matrix4();
    EXPECT_FLOAT_EQ(sum[0][0], 2.0f);
    EXPECT_FLOAT_EQ(sum[3][3], 0.0f);
    Matrix4 compound;
    compound += Matrix4();
    EXPECT_FLOAT_EQ(compound[3][3], 2.0f);
}

TEST(Matrix4, TranslateMultipliesOnTheRight)
{
    Matrix4 m;
    // The translation comes after the scale, so it is scaled too: the origin moves to (2, 0, 0),
    // not (1, 0, 0).
    m.Scale(Vector3(2, 2, 2));
    m.Translate(Vector3(1, 0, 0));
    EXPECT_TRUE((m * Vector4(0, 0, 0, 1)) == Vector4(2, 0, 0, 1));
}

TEST(Matrix3, TransformAndRotation)
{
    // Built from (5, 6, 0), the matrix moves a point with a third component of 1 by (5, 6).
    Matrix3 m(Vector3(5, 6, 0));
    Vector3 moved = m * Vector3(1, 1, 1);
    EXPECT_TRUE(moved == Vector3(6, 7, 1));
    Matrix3 r;
    r.Rotate(90.0f, Vector3::Y);
    // The turn moves x onto y and keeps the third component of 1.
    EXPECT_TRUE((r * Vector3(1, 0, 1)) == Vector3(0, 1, 1));
    Matrix3 ignored;
    ignored.Rotate(90.0f, Vector3::X);
    // Turning about X leaves the first element at 1, as in the identity.
    EXPECT_FLOAT_EQ(ignored[0], 1.0f);
}

TEST(Color, PackedValueAndByteOrder)
{
    // Packed as 0xRRGGBBAA.
    Color red(0xFF0000FFu);
    EXPECT_EQ(red.r, 255);
    EXPECT_EQ(red.g, 0);
    EXPECT_EQ(red.b, 0);
    EXPECT_EQ(red.a, 255);
    EXPECT_TRUE(red == Color(255, 0, 0, 255));
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&red);
    // In memory the bytes run the other way: alpha comes first and red last.
    EXPECT_EQ(bytes[0], 255); // alpha
    EXPECT_EQ(bytes[3], 255); // red
    // A colour compares equal to its packed value.
    EXPECT_TRUE(Color(0x11223344u) == 0x11223344u);
}
