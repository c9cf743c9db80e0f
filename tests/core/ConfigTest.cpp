#include "CoreFixture.h"

#include "reflection/Document.h"

TEST_F(EngineTest, MissingEngineConfigIsWrittenWithDefaults)
{
    std::string text = TestSupport::ReadFile(root / "LumoraLib/EngineConfig.config");
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.rfind("<Serialiser type=\"EngineConfig\">\n<Physic type=\"PhysicEngine\">\n"
                         "<Number Of Layers type=\"unsigned int\">4</Number Of Layers>\n<Collision Matrix Row>\n",
                         0),
              0u)
        << text;
    EngineConfig back;
    Serialisation::ReadDocumentFile(EngineConfig::Path, back);
    ASSERT_EQ(back.Physic.collisionMatrix.size(), 4u);
    for (unsigned row = 0; row < 4; ++row) EXPECT_EQ(back.Physic.collisionMatrix[row], std::vector<bool>(4 - row, true));
}

TEST_F(EngineTest, EngineConfigReplacesTheCollisionMatrix)
{
    PhysicEngine custom;
    custom.SetLayersCollide(1, 2, false);
    EngineConfig config(custom);
    Serialisation::WriteDocumentFile(EngineConfig::Path, config);
    delete SystemEngine::system;
    SystemEngine::system = new SystemEngine();
    const PhysicEngine& physics = SystemEngine::system->physics;
    EXPECT_FALSE(physics.LayersCollide(1, 2));
    EXPECT_FALSE(physics.LayersCollide(2, 1));
    EXPECT_TRUE(physics.LayersCollide(1, 1));
    EXPECT_FALSE(physics.collisionMatrix[1][1]);  // row 1, bit layerCount - 1 - 2
}

TEST_F(EngineTest, MatrixRowsOfTheWrongLengthArePaddedOrCut)
{
    std::string document = "<Serialiser type=\"EngineConfig\">\n<Physic type=\"PhysicEngine\">\n"
                           "<Number Of Layers type=\"unsigned int\">4</Number Of Layers>\n"
                           "<Collision Matrix Row>\n<Item type=\"bool\">0</Item>\n</Collision Matrix Row>\n"
                           "<Collision Matrix Row>\n<Item type=\"bool\">0</Item>\n<Item type=\"bool\">0</Item>\n"
                           "<Item type=\"bool\">0</Item>\n<Item type=\"bool\">0</Item>\n<Item type=\"bool\">0</Item>\n"
                           "</Collision Matrix Row>\n"
                           "</Physic>\n</Serialiser>";
    EngineConfig config;
    Serialisation::Serialiser reader(document);
    reader.Element("Serialiser", config);
    const auto& matrix = config.Physic.collisionMatrix;
    ASSERT_EQ(matrix.size(), 4u);
    EXPECT_EQ(matrix[0], (std::vector<bool>{false, true, true, true}));
    EXPECT_EQ(matrix[1], (std::vector<bool>{false, false, false}));
    EXPECT_EQ(matrix[2], (std::vector<bool>{true, true}));
    EXPECT_EQ(matrix[3], (std::vector<bool>{true}));
    EXPECT_FALSE(config.Physic.LayersCollide(0, 3));
    EXPECT_FALSE(config.Physic.LayersCollide(0, 9));  // outside the table: never
}

TEST_F(EngineTest, GameConfigRoundTripKeepsPersistedFieldsOnly)
{
    GameConfig config;
    config.Title = "Talvenne";
    config.Resolution = Vector2(1280, 720);
    config.WindowSize = Vector2(1280, 720);
    config.FPS = 1.0f / 60.0f;
    config.DefaultLevel = "Assets/Levels/Main Menu.lumora";
    config.ClientSize = Vector2(5, 5);
    config.Restarted = true;
    Serialisation::WriteDocumentFile("LumoraLib/Game.config", config);
    GameConfig back;
    Serialisation::ReadDocumentFile("LumoraLib\\Game.config", back);  // backslashes are folder separators
    EXPECT_EQ(back.Title, "Talvenne");
    EXPECT_TRUE(back.Resolution.Equal(Vector2(1280, 720)));
    EXPECT_FLOAT_EQ(back.FPS, 0.016667f);
    EXPECT_EQ(back.DefaultLevel, "Assets/Levels/Main Menu.lumora");
    EXPECT_TRUE(back.ClientSize.Equal(Vector2(0, 0)));
    EXPECT_FALSE(back.Restarted);
    EXPECT_THROW(Serialisation::ReadDocumentFile("LumoraLib/None.config", back), std::runtime_error);
}
