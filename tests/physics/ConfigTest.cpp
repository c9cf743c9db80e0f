#include "PhysicsFixture.h"

#include "core/GameConfig.h"
#include "reflection/Serialiser.h"

using namespace PhysicsTesting;

namespace {

std::string Row(const std::vector<int>& bits)
{
    std::string text = "<Collision Matrix Row>\n";
    for (int bit : bits) text += "<Item type=\"bool\">" + std::to_string(bit) + "</Item>\n";
    return text + "</Collision Matrix Row>\n";
}

struct MatrixCase {
    const char* name;
    unsigned int layers;
    std::vector<std::vector<int>> rows;
    unsigned int expectedLayers;
    std::vector<std::vector<bool>> expected;
};

class MatrixDocumentTest : public ::testing::TestWithParam<MatrixCase> {};

} // namespace

TEST_P(MatrixDocumentTest, RowsArePaddedWithSetBitsOrCut)
{
    const MatrixCase& c = GetParam();
    std::string text = "<Physic type=\"PhysicEngine\">\n<Number Of Layers type=\"unsigned int\">" +
                       std::to_string(c.layers) + "</Number Of Layers>\n";
    for (const auto& row : c.rows) text += Row(row);
    text += "</Physic>\n";
    PhysicEngine physics;
    Serialisation::Serialiser reader(text);
    reader.Element("Physic", physics);
    EXPECT_EQ(physics.layerCount, c.expectedLayers);
    ASSERT_EQ(physics.collisionMatrix.size(), c.expected.size());
    for (std::size_t r = 0; r < c.expected.size(); ++r) EXPECT_EQ(physics.collisionMatrix[r], c.expected[r]) << r;
    // Reading never goes outside the table, whatever the layers asked.
    for (unsigned int a = 0; a < 40; ++a)
        for (unsigned int b = 0; b < 40; ++b) EXPECT_EQ(physics.LayersCollide(a, b), physics.LayersCollide(b, a));
}

INSTANTIATE_TEST_SUITE_P(
    Documents, MatrixDocumentTest,
    ::testing::Values(
        MatrixCase{"Exact", 3, {{0, 1, 1}, {1, 0}, {1}}, 3, {{false, true, true}, {true, false}, {true}}},
        MatrixCase{"ShortRowsPadded", 3, {{0}, {}, {0}}, 3, {{false, true, true}, {true, true}, {false}}},
        MatrixCase{"LongRowsCut", 2, {{0, 0, 0, 0}, {0, 1, 1}}, 2, {{false, false}, {false}}},
        MatrixCase{"MissingRowsAllSet", 3, {{0, 0, 0}}, 3, {{false, false, false}, {true, true}, {true}}},
        MatrixCase{"AtMost32Layers", 4000000000u, {}, 32, std::vector<std::vector<bool>>([] {
                       std::vector<std::vector<bool>> rows;
                       for (unsigned int r = 0; r < 32; ++r) rows.emplace_back(32 - r, true);
                       return rows;
                   }())}),
    [](const ::testing::TestParamInfo<MatrixCase>& info) { return std::string(info.param.name); });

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
    EXPECT_FALSE(back.LayersCollide(3, 0));
    EXPECT_EQ(back.gravity, -9.81f);
}

TEST_F(PhysicsTest, TheEngineConfigurationReplacesOnlyTheMatrix)
{
    // A configuration with six layers: the live physics keeps its four layers and
    // names, and a collider on layer 5 is outside its layer count.
    std::string text = "<Serialiser type=\"EngineConfig\">\n<Physic type=\"PhysicEngine\">\n"
                       "<Number Of Layers type=\"unsigned int\">6</Number Of Layers>\n";
    for (int r = 0; r < 6; ++r) text += Row(std::vector<int>(static_cast<std::size_t>(6 - r), r == 1 ? 0 : 1));
    text += "</Physic>\n</Serialiser>";
    TestSupport::WriteFile("LumoraLib/EngineConfig.config", text);
    delete SystemEngine::system;
    SystemEngine::system = new SystemEngine();
    const PhysicEngine& physics = SystemEngine::system->physics;
    EXPECT_EQ(physics.layerCount, 4u);
    EXPECT_EQ(physics.layerNames.size(), 4u);
    EXPECT_EQ(physics.collisionMatrix.size(), 6u);
    EXPECT_FALSE(physics.LayersCollide(1, 1));
    EXPECT_TRUE(physics.LayersCollide(0, 0));
    EXPECT_FALSE(physics.LayersCollide(5, 5));
    std::filesystem::remove("LumoraLib/EngineConfig.config");
}
