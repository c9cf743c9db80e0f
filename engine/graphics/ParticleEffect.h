#pragma once

#include "graphics/Renderer.h"
#include "reflection/Enum.h"
#include "scene/Color.h"
#include "scene/Vector.h"

#include <cstdint>
#include <string>
#include <vector>

class Sprite;

// One record of a particle pool: whether it is in use, how long it still lives, its
// size and its straight-line motion in the effect object's own space.
class LUMORA_API Particle {
    LUMORA_OBJECT(Particle, "Particle")

public:
    Particle() = default;
    Particle(const Particle&) = default;
    Particle(Particle&&) noexcept = default;
    Particle& operator=(const Particle&) = default;
    Particle& operator=(Particle&&) noexcept = default;
    virtual ~Particle() = default;

    // Same use, life and size.
    bool operator==(const Particle& other) const
    {
        return alive == other.alive && life == other.life && size == other.size;
    }

    bool alive = false;
    // Seconds left to live.
    float life = 0.0f;
    // Quad size multiplier.
    float size = 0.05f;
    Vector3 position{0.0f, 0.0f, 0.0f};
    // Units per second in x and y.
    Vector2 velocity{0.0f, 0.0f};
};

// A small particle system drawn on its object: a fixed pool of particles, an emission
// timer that calls one of two patterns (a random spray that starts one particle per
// call, or a ring that restarts the whole pool moving outward), and one instanced draw
// call for all live particles through the particle program. Simulation and drawing both
// happen in RendererUpdate, which the engine calls for each camera that sees the
// object's origin. Each update advances the emission and cycle clocks by two frame
// times and the particles by one; after maxCycles + 1 cycles of lifeTime the system
// switches itself off until SetParticleSystemAlive switches it on again.
//
// The random spray seeds a fresh generator from the system's random device for every
// particle. Tests make it reproducible with SetTestSeed (or, in a run of the program
// under test, the environment variable LUMORA_TEST_PARTICLE_SEED); games never set
// either.
class LUMORA_API ParticleEffect : public Renderer {
    LUMORA_OBJECT(ParticleEffect, "ParticleEffect")

public:
    LUMORA_ENUM(GeneratorType, "Default, Circle");
    // Pattern indices: the random spray and the ring.
    enum : unsigned int { Default = 0, Circle = 1 };

    float GetEmitTime() const { return emitTimer; }
    float GetLifeTime() const { return lifeTime; }
    bool GetParticleSystemAlive() const { return particleSysAlive; }
    // Switches the system on or off; pool, timers and cycle count are left as they are,
    // so a revived system continues with the particles it had. Returns the value set.
    bool SetParticleSystemAlive(const bool& alive);

    const std::vector<Particle>& GetParticles() const { return particles; }
    // Particles drawn by the last update.
    unsigned int GetActiveCount() const { return activeCount; }
    float GetCycleTimer() const { return cycleTimer; }
    int GetCycleCount() const { return cycleCount; }
    // The last unit direction the ring pattern computed.
    const Vector2& GetDirection() const { return direction; }
    // Pool size fixed at the last awake.
    int GetAllocatedCount() const { return allocatedCount; }
    Sprite* GetSprite() const { return sprite; }
    const std::string& GetSpritePath() const { return spritePath; }

    // Test hook: from now on every generator of the random spray is seeded from a
    // sequence started by `seed` rather than from the random device, so sprays repeat
    // exactly. ClearTestSeed returns to the random device.
    static void SetTestSeed(std::uint32_t seed);
    static void ClearTestSeed();
    // The environment variable a test sets to seed the spray of a program it runs
    // (read once, at the first spray of the process). For tests only.
    static constexpr const char* TestSeedVariable = "LUMORA_TEST_PARTICLE_SEED";

    // Settings (saved in documents).
    GeneratorType patternType;
    Color color{0xFFFFFFFFu};
    // Size of the pool, fixed when the effect awakes.
    int maxParticles = 300;
    // Shown and saved; the simulation does not read it.
    float emissionRate = 1.0f;
    // Emission interval: one pattern call per threshold of the emission clock.
    float emitThreshold = 1.0f;
    // Life of a new particle, and the length of one cycle.
    float lifeTime = 5.0f;
    // Speed of ring particles.
    float speed = 1.0f;
    // Shown and saved; not read.
    float delayInterval = 1.0f;
    // Size of new particles.
    float particleSize = 1.0f;
    // Bounds of each component of a random velocity.
    float minDis = -1.0f;
    float maxDis = 1.0f;
    // The system switches off when the completed cycles exceed this.
    int maxCycles = 1;

private:
    ParticleEffect();
    ParticleEffect(const ParticleEffect& other);
    ParticleEffect& operator=(const ParticleEffect& other) = delete;
    // Effects are destroyed with their objects (or through the registry).
    ~ParticleEffect() override;

    void RendererAwake() override;
    void RendererUpdate() override;
    void RendererDestroy() override;
    void EditorUpdate() override;

    // Sets the pattern table.
    void Start();
    void RandomPattern();
    void CirclePattern();
    // Two successive uniform draws in [minDis, maxDis) from a freshly seeded generator;
    // the argument is not used.
    Vector2 RandomDir(Vector2 unused);
    // Index of the first record that is not alive, or 0xFFFFFFFF when all are.
    unsigned int FindUnusedParticle(std::vector<Particle>& pool);
    void ReleaseBuffer();
    // The instance buffer, made on the context's thread (nothing without a context).
    void CreateBuffer();
    void Simulate(float dt);
    void DrawParticles();

    Sprite* sprite = nullptr;
    Vector2 direction{1.0f, 0.0f};
    unsigned int activeCount = 0;
    bool particleSysAlive = true;
    float emitTimer = 0.0f;
    float cycleTimer = 0.0f;
    int cycleCount = 0;
    std::vector<float> instanceData;
    std::vector<Particle> particles;
    unsigned int floatsPerInstance = 4;
    unsigned int instanceBuffer = 0;
    int allocatedCount = 0;
    void (ParticleEffect::*patterns[2])() = {nullptr, nullptr};
    std::string spritePath;
    // The instance buffer was made by this effect's own awake (copies share the name
    // until theirs replaces it, and never delete it).
    bool ownsBuffer = false;

    friend class GraphicEngine;
};
