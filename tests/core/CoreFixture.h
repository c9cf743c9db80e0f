#pragma once

#include "core/SystemEngine.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

// A SystemEngine without a window, in a fresh working folder with a LumoraLib
// folder (so the log and configuration files land there).
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = TestSupport::FreshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        previous = std::filesystem::current_path();
        std::filesystem::current_path(root);
        std::filesystem::create_directories("LumoraLib");
        baseline = Reflection::LiveObjectCount();
        SystemEngine::gameState = Stopped;
        SystemEngine::system = new SystemEngine();
    }
    void TearDown() override
    {
        delete SystemEngine::system;
        SystemEngine::system = nullptr;
        SystemEngine::gameState = Stopped;
        EngineClock::SetDeterministic(false);
        std::filesystem::current_path(previous);
        EXPECT_EQ(Reflection::LiveObjectCount(), baseline);
    }
    std::string Log() const { return TestSupport::ReadFile(root / "LumoraLib/LumoraEngine.log"); }

    std::filesystem::path root, previous;
    std::size_t baseline = 0;
};
