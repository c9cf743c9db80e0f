#pragma once

#include "props/Activator.h"

#include <string>

// Ground the player stands on; may fade, drop through or spawn hazards.
class Platform : public Activator {
    LUMORA_OBJECT(Platform, "Platform")

public:
    Platform() = default;
    Platform(const Platform&) = default;
    ~Platform() override = default;

    // Persistent fields.
    float delay{0.0f};
    float duration{0.0f};
    std::string hazardPrefab{};
};
