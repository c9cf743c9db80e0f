/*
 * Checks configuration files written and read through the document serialiser, inside the
 * EngineTest fixture's fresh working folder. The engine configuration must already exist once the
 * fixture has built the engine, and a game configuration written and read back keeps only some of
 * its fields.
 */
#include "CoreFixture.h"

#include "reflection/Document.h"

TEST_F(EngineTest, MissingEngineConfigIsWrittenWithDefaults)
{
    std::string text = TestSupport::ReadFile(root / "LumoraLib/EngineConfig.config");
    ASSERT_FALSE(text.empty());
    // rfind with position 0 only matches at the start, so this checks that the file begins with
    // this text.
    EXPECT_EQ(text.rfind("<Serialiser type=\"EngineConfig\">\n<Physic type=\"PhysicEngine\">\n"
                         "<Number Of Layers type=\"unsigned int\">4</Number Of Layers>\n<Collision Matrix Row>\n",
                         0),
              0u)
        << text;
    EngineConfig back;
    Serialisation::ReadDocumentFile(EngineConfig::Path, back);
    ASSERT_EQ(back.Physic.collisionMatrix.size(), 4u);
    // The collision matrix is stored as a triangle: row 0 holds 4 entries and row 3 holds 1, all
    // true by default.
    for (unsigned row = 0; row < 4; ++row)
        EXPECT_EQ(back.Physic.collisionMatrix[row], std::vector<bool>(4 - row, true));
}

// Reading the engine configuration into the physics: tests/physics/ConfigTest.cpp.

TEST_F(EngineTest, GameConfigRoundTripKeepsPersistedFieldsOnly)
{
    // ClientSize and Restarted are set here but are expected back at their defaults, (0, 0) and
    // false.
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
    Serialisation::ReadDocumentFile("LumoraLib\\Game.config", back); // backslashes are folder separators
    EXPECT_EQ(back.Title, "Talvenne");
    EXPECT_TRUE(back.Resolution.Equal(Vector2(1280, 720)));
    // The expected value is the rounded 0.016667 rather than 1/60 itself, so the round trip keeps
    // only about six digits.
    EXPECT_FLOAT_EQ(back.FPS, 0.016667f);
    EXPECT_EQ(back.DefaultLevel, "Assets/Levels/Main Menu.lumora");
    EXPECT_TRUE(back.ClientSize.Equal(Vector2(0, 0)));
    EXPECT_FALSE(back.Restarted);
    // Reading a file that does not exist throws.
    EXPECT_THROW(Serialisation::ReadDocumentFile("LumoraLib/None.config", back), std::runtime_error);
}
