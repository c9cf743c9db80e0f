/*
 * Reads and writes the physics engine's layer count and its triangular collision matrix through
 * the XML serialiser. It also checks that an engine configuration file replaces only the matrix of
 * a newly made SystemEngine. Helpers build the XML documents by hand, while one takes the document
 * from the engine's own writer. The configuration test writes the file before it deletes and
 * rebuilds the global system engine, and it removes the file afterwards.
 */
#include "PhysicsFixture.h"

#include "core/GameConfig.h"
#include "reflection/Serialiser.h"

#include <tuple>

using namespace PhysicsTesting;

namespace {

// One matrix row as an XML element holding a bool item per given bit, written as 0 or 1.
std::string Row(const std::vector<int>& bits)
{
    std::string text = "<Collision Matrix Row>\n";
    for (int bit : bits) text += "<Item type=\"bool\">" + std::to_string(bit) + "</Item>\n";
    return text + "</Collision Matrix Row>\n";
}

// Asked layer count and raw rows in, expected layer count and rows out. Row r of n layers holds n
// - r bits.
struct MatrixCase {
    const char* name;
    unsigned int layers;
    std::vector<std::vector<int>> rows;
    unsigned int expectedLayers;
    std::vector<std::vector<bool>> expected;
};

class MatrixDocumentTest : public ::testing::TestWithParam<MatrixCase> {};

} // namespace

// Builds a Physic document from the case, reads it into a fresh engine and compares the layer
// count and every row.
TEST_P(MatrixDocumentTest, RowsArePaddedWithSetBitsOrCut)
{
    const MatrixCase& c = GetParam();
    std::string text = "<Physic type=\"PhysicEngine\">\n<Number Of Layers type=\"unsigned int\">" +
                       std::to_string(c.layers) + "</Number Of Layers>\n";
    for (const auto& row : c.rows) text += Row(row);
    text += "</Physic>\n";
    PhysicEngine physics;
    Serialisation::Serialiser reader(text);
    // The element name must match the one the document was built with.
    reader.Element("Physic", physics);
    EXPECT_EQ(physics.layerCount, c.expectedLayers);
    ASSERT_EQ(physics.collisionMatrix.size(), c.expected.size());
    // The row index is printed so a failing row can be told apart.
    for (std::size_t r = 0; r < c.expected.size(); ++r) EXPECT_EQ(physics.collisionMatrix[r], c.expected[r]) << r;
    // Reading never goes outside the table, whatever the layers asked.
    for (unsigned int a = 0; a < 40; ++a)
        for (unsigned int b = 0; b < 40; ++b) EXPECT_EQ(physics.LayersCollide(a, b), physics.LayersCollide(b, a));
}

INSTANTIATE_TEST_SUITE_P(
    Documents, MatrixDocumentTest,
    ::testing::Values(MatrixCase{"Exact", 3, {{0, 1, 1}, {1, 0}, {1}}, 3, {{false, true, true}, {true, false}, {true}}},
                      MatrixCase{"ShortRowsPadded", 3, {{0}, {}, {0}}, 3, {{false, true, true}, {true, true}, {false}}},
                      MatrixCase{"LongRowsCut", 2, {{0, 0, 0, 0}, {0, 1, 1}}, 2, {{false, false}, {false}}},
                      MatrixCase{"MissingRowsAllSet", 3, {{0, 0, 0}}, 3, {{false, false, false}, {true, true}, {true}}},
                      MatrixCase{"ShortAndLongRows",
                                 4,
                                 {{0}, {0, 0, 0, 0, 0}},
                                 4,
                                 {{false, true, true, true}, {false, false, false}, {true, true}, {true}}},
                      MatrixCase{"AtMost32Layers", 4000000000u, {}, 32, std::vector<std::vector<bool>>([] {
                                     std::vector<std::vector<bool>> rows;
                                     // Thirty-two rows of 32 - r set bits: the asked count is
                                     // capped at 32 and every missing bit is set.
                                     for (unsigned int r = 0; r < 32; ++r) rows.emplace_back(32 - r, true);
                                     return rows;
                                 }())}),
    [](const ::testing::TestParamInfo<MatrixCase>& info) { return std::string(info.param.name); });

// A default engine has four layers; gravity is left out of the document and comes back at the
// default of -9.81.
TEST(PhysicsDocument, WritesTheLayerCountAndTheRowsOnly)
{
    PhysicEngine physics;
    physics.SetLayersCollide(0, 3, false);
    physics.gravity = -1.0f;
    Serialisation::Serialiser writer;
    writer.Element("Physic", physics);
    const std::string text = writer.GetText();
    EXPECT_NE(text.find("<Number Of Layers type=\"unsigned int\">4</Number Of Layers>"), std::string::npos);
    EXPECT_EQ(text.find("Gravity"), std::string::npos);
    PhysicEngine back;
    Serialisation::Serialiser reader(text);
    reader.Element("Physic", back);
    EXPECT_EQ(back.collisionMatrix, physics.collisionMatrix);
    // The cleared 0-3 pair must survive the round trip in both orders.
    EXPECT_FALSE(back.LayersCollide(3, 0));
    EXPECT_EQ(back.gravity, -9.81f);
}

namespace {

// An engine configuration file and what the physics of a SystemEngine made after it
// was written holds.
struct ConfigCase {
    const char* name;
    std::string document;
    unsigned int layerCount; // the live physics keeps its own layers and names
    // Rows come from the file, so this can exceed the layer count.
    std::size_t matrixRows;
    std::vector<std::tuple<unsigned int, unsigned int, bool>> collide;
};

std::string EngineConfigDocument(unsigned int layers, const std::vector<std::vector<int>>& rows)
{
    std::string text = "<Serialiser type=\"EngineConfig\">\n<Physic type=\"PhysicEngine\">\n"
                       "<Number Of Layers type=\"unsigned int\">" +
                       std::to_string(layers) + "</Number Of Layers>\n";
    for (const auto& row : rows) text += Row(row);
    return text + "</Physic>\n</Serialiser>";
}

// A document taken from the engine's own writer, with layers 1 and 2 cleared, wrapped in an
// EngineConfig.
std::string WrittenByTheEngine()
{
    PhysicEngine custom;
    custom.SetLayersCollide(1, 2, false);
    EngineConfig config(custom);
    Serialisation::Serialiser writer;
    writer.Element("Serialiser", config);
    return writer.GetText();
}

class EngineConfigTest : public PhysicsTest, public ::testing::WithParamInterface<ConfigCase> {};

} // namespace

// The engine configuration replaces the collision matrix of the physics, and only
// that.
TEST_P(EngineConfigTest, TheEngineConfigurationReplacesOnlyTheMatrix)
{
    const ConfigCase& c = GetParam();
    TestSupport::WriteFile("LumoraLib/EngineConfig.config", c.document);
    // Replacing the global engine makes the new one read the file just written.
    delete SystemEngine::system;
    SystemEngine::system = new SystemEngine();
    const PhysicEngine& physics = SystemEngine::system->physics;
    EXPECT_EQ(physics.layerCount, c.layerCount);
    EXPECT_EQ(physics.layerNames.size(), 4u);
    EXPECT_EQ(physics.collisionMatrix.size(), c.matrixRows);
    // Each pair is checked in both orders.
    for (const auto& [a, b, expected] : c.collide) {
        EXPECT_EQ(physics.LayersCollide(a, b), expected) << a << ", " << b;
        EXPECT_EQ(physics.LayersCollide(b, a), expected) << b << ", " << a;
    }
    std::filesystem::remove("LumoraLib/EngineConfig.config");
}

INSTANTIATE_TEST_SUITE_P(
    Files, EngineConfigTest,
    ::testing::Values(
        // Layers 1 and 2 apart, as the engine writes it: row 1, bit layerCount - 1 - 2.
        ConfigCase{"WrittenByTheEngine", WrittenByTheEngine(), 4, 4, {{1, 2, false}, {1, 1, true}, {0, 3, true}}},
        // Six layers: the physics keeps four; a collider on layer 5 is outside them.
        ConfigCase{"SixLayers",
                   EngineConfigDocument(6, {{1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0}, {1, 1, 1, 1}, {1, 1, 1}, {1, 1}, {1}}),
                   4,
                   6,
                   {{1, 1, false}, {0, 0, true}, {5, 5, false}}}),
    [](const ::testing::TestParamInfo<ConfigCase>& info) { return std::string(info.param.name); });
