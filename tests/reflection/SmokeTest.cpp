/*
 * Writes a Vector3 with a Serialiser, reads that text back into another vector and expects
 * equality.
 */
#include "reflection/Serialiser.h"
#include "scene/Vector.h"

#include <gtest/gtest.h>

TEST(Smoke, VectorRoundTrip)
{
    Vector3 v(1, 2, 3);
    Serialisation::Serialiser writer;
    writer.Element("Serialiser", v);
    Vector3 back;
    Serialisation::Serialiser reader(writer.GetText());
    reader.Element("Serialiser", back);
    EXPECT_TRUE(back == v);
}
