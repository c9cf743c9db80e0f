#pragma once

#include "physics/PhysicEngine.h"
#include "scene/Vector.h"

#include <string>

// The game's settings, read from "LumoraLib/GameConfig.config" at start-up.
class LUMORA_API GameConfig {
    LUMORA_OBJECT(GameConfig, "GameConfig")

public:
    GameConfig() = default;
    GameConfig(const GameConfig&) = default;
    GameConfig& operator=(const GameConfig&) = default;
    virtual ~GameConfig() = default;

    static constexpr const char* Path = "LumoraLib/GameConfig.config";

    // A window can be made at WindowSize: 1 to 16384 pixels each way.
    bool HasUsableWindowSize() const
    {
        return WindowSize.x >= 1.0f && WindowSize.y >= 1.0f && WindowSize.x <= 16384.0f && WindowSize.y <= 16384.0f;
    }

    std::string Title;
    Vector2 Resolution;
    Vector2 WindowSize;
    bool RunInBackground = false;
    bool RunInFullScreen = false;
    // Target duration of one frame in seconds.
    float FPS = 0.0f;
    std::string DefaultLevel;
    std::string GameIcon;
    // Runtime only: the window's client size, written every frame.
    Vector2 ClientSize;
    // Runtime only: set by LevelManager::Restart, cleared by LoadLevel and Quit.
    bool Restarted = false;
};

// The engine's settings ("LumoraLib/EngineConfig.config"): the physics layers.
class LUMORA_API EngineConfig {
    LUMORA_OBJECT(EngineConfig, "EngineConfig")

public:
    EngineConfig() = default;
    explicit EngineConfig(const PhysicEngine& physic) : Physic(physic) {}
    EngineConfig(const EngineConfig&) = default;
    EngineConfig& operator=(const EngineConfig&) = default;
    virtual ~EngineConfig() = default;

    static constexpr const char* Path = "LumoraLib/EngineConfig.config";

    PhysicEngine Physic;
};
