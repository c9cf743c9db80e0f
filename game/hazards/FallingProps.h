#pragma once

#include "props/Activator.h"

#include <string>

// A hanging prop that falls when activated.
class FallingProps : public Activator {
    LUMORA_OBJECT(FallingProps, "FallingProps")

public:
    FallingProps() = default;
    FallingProps(const FallingProps&) = default;
    ~FallingProps() override = default;

    // Persistent fields.
    bool selfActivate{false};
    bool feedback{false};
    std::string feedbackPrefab{};
};
