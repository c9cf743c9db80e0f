// Particle effects: the doubled emission and cycle clocks, switch-off and revival, both
// emission patterns, pools that cannot hold particles, views and cameras, reproducible
// sprays, documents, and the instanced draw.

#include "UiFixture.h"

#include "graphics/GraphicEngine.h"
#include "graphics/ParticleEffect.h"
#include "reflection/Serialiser.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace UiTesting;

namespace {

// A frame time that adds up exactly in binary floating point.
constexpr float kDt = 0.0625f;

ObjectDesc EffectObject(const std::string& name, const ParticleDesc& desc, Vec3 at = {})
{
    ObjectDesc object(name, at);
    object.items.push_back(ParticleItem(desc));
    return object;
}

std::size_t AliveCount(const ParticleEffect& effect)
{
    std::size_t alive = 0;
    for (const Particle& particle : effect.GetParticles()) alive += particle.alive ? 1 : 0;
    return alive;
}

// Restores the random device after a test that seeded the spray.
struct SeedGuard {
    ~SeedGuard() { ParticleEffect::ClearTestSeed(); }
};

class ParticleTest : public UiTest {
protected:
    ParticleEffect* LoadEffect(const ParticleDesc& desc)
    {
        LoadLevel({CameraObject("Camera", {0, 0, -10}, 5.0f), EffectObject("Effect", desc)});
        return Get<ParticleEffect>("Effect");
    }
};

} // namespace

// Each update adds two frame times to both clocks; a cycle ends when the cycle clock
// passes lifeTime, and when the completed cycles exceed maxCycles (1) the system
// switches itself off, finishing that update.
TEST_F(ParticleTest, ClocksAdvanceTwicePerUpdateAndTheSystemSwitchesItselfOff)
{
    ParticleDesc desc;
    desc.lifeTime = 0.5f;
    desc.emitThreshold = 100.0f; // no emission
    ParticleEffect* effect = LoadEffect(desc);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetParticles().size(), 300u);

    struct Step {
        float cycleTimer;
        int cycleCount;
        bool alive;
    } steps[] = {
        {0.125f, 0, true},  {0.25f, 0, true},    {0.375f, 0, true},
        {0.5f, 0, true},    {0.0625f, 1, true}, // 0.5625 > 0.5 ends the first cycle
        {0.1875f, 1, true}, {0.3125f, 1, true},  {0.4375f, 1, true},
        {0.5625f, 1, true}, {0.0625f, 0, false}, // the second cycle ends: 2 > 1 switches off
    };
    int update = 0;
    for (const Step& step : steps) {
        ++update;
        Frame(kDt);
        SCOPED_TRACE("update " + std::to_string(update));
        EXPECT_FLOAT_EQ(effect->GetCycleTimer(), step.cycleTimer);
        EXPECT_EQ(effect->GetCycleCount(), step.cycleCount);
        EXPECT_EQ(effect->GetParticleSystemAlive(), step.alive);
        EXPECT_FLOAT_EQ(effect->GetEmitTime(), 2.0f * kDt * static_cast<float>(update));
    }

    // Switched off: nothing moves until the game switches it on again.
    Frame(kDt);
    Frame(kDt);
    EXPECT_FLOAT_EQ(effect->GetCycleTimer(), 0.0625f);
    EXPECT_FLOAT_EQ(effect->GetEmitTime(), 1.25f);
    EXPECT_TRUE(effect->SetParticleSystemAlive(true));
    Frame(kDt);
    EXPECT_TRUE(effect->GetParticleSystemAlive());
    EXPECT_FLOAT_EQ(effect->GetCycleTimer(), 0.1875f);
    EXPECT_FLOAT_EQ(effect->GetEmitTime(), 1.375f);
}

// With the default threshold of 1 and two frame times per update, the spray starts one
// particle every eight updates of 1/16 second: every half second of frames in view.
TEST_F(ParticleTest, RandomSprayStartsOneParticlePerThreshold)
{
    ParticleDesc desc;
    desc.minDis = 0.5f;
    desc.maxDis = 2.0f;
    ParticleEffect* effect = LoadEffect(desc);
    for (int update = 1; update <= 25; ++update) {
        Frame(kDt);
        const std::size_t expected = update < 9 ? 0u : static_cast<std::size_t>((update - 1) / 8);
        ASSERT_EQ(AliveCount(*effect), expected) << "update " << update;
        ASSERT_EQ(effect->GetActiveCount(), expected) << "update " << update;
    }
    // The first particle started in update 9 and has moved for 17 updates since.
    const Particle& first = effect->GetParticles()[0];
    EXPECT_FLOAT_EQ(first.life, 5.0f - 17.0f * kDt);
    EXPECT_EQ(first.size, 1.0f);
    EXPECT_NEAR(first.position.x, first.velocity.x * 17.0f * kDt, 1e-5f);
    EXPECT_NEAR(first.position.y, first.velocity.y * 17.0f * kDt, 1e-5f);
    EXPECT_EQ(first.position.z, 0.0f);
    for (const Particle& particle : effect->GetParticles()) {
        if (!particle.alive) continue;
        EXPECT_GE(particle.velocity.x, 0.5f);
        EXPECT_LT(particle.velocity.x, 2.0f);
        EXPECT_GE(particle.velocity.y, 0.5f);
        EXPECT_LT(particle.velocity.y, 2.0f);
    }
    EXPECT_NE(effect->GetParticles()[0].velocity, effect->GetParticles()[1].velocity);
}

// The ring restarts the whole pool, alive or not: particle i moves at i whole degrees
// (360 div 300 = 1), so 300 particles cover 0 to 299 degrees.
TEST_F(ParticleTest, CircleBurstRestartsTheWholePoolAsOneRing)
{
    ParticleDesc desc;
    desc.patternType = ParticleEffect::Circle;
    desc.emitThreshold = 0.1f;
    desc.speed = 2.0f;
    desc.particleSize = 0.25f;
    ParticleEffect* effect = LoadEffect(desc);
    Frame(kDt);
    ASSERT_EQ(AliveCount(*effect), 300u);
    for (int i : {0, 1, 90, 180, 299}) {
        const Particle& particle = effect->GetParticles()[static_cast<std::size_t>(i)];
        const float radians = static_cast<float>(i) * 3.1415927f / 180.0f;
        EXPECT_NEAR(particle.velocity.x, 2.0f * std::cos(radians), 1e-5f) << i;
        EXPECT_NEAR(particle.velocity.y, 2.0f * std::sin(radians), 1e-5f) << i;
        EXPECT_NEAR(particle.position.x, particle.velocity.x * kDt, 1e-6f) << i;
        EXPECT_FLOAT_EQ(particle.size, 0.25f);
    }
    const float last = 299.0f * 3.1415927f / 180.0f;
    EXPECT_NEAR(effect->GetDirection().x, std::cos(last), 1e-5f);
    EXPECT_NEAR(effect->GetDirection().y, std::sin(last), 1e-5f);

    // A full ring holds emission back (activeCount is not below maxParticles - 1).
    Frame(kDt);
    EXPECT_FLOAT_EQ(effect->GetParticles()[45].life, 5.0f - 2.0f * kDt);
}

// A ring restarts records that are still alive: here the sprays of a few updates.
TEST_F(ParticleTest, CircleBurstRestartsLiveParticles)
{
    ParticleDesc desc;
    desc.emitThreshold = 0.1f;
    desc.maxParticles = 36;
    desc.minDis = 3.0f;
    desc.maxDis = 4.0f;
    ParticleEffect* effect = LoadEffect(desc);
    for (int i = 0; i < 4; ++i) Frame(kDt);
    ASSERT_GE(AliveCount(*effect), 4u);
    ASSERT_GE(effect->GetParticles()[0].velocity.x, 3.0f);
    effect->patternType = ParticleEffect::Circle;
    Frame(kDt);
    ASSERT_EQ(AliveCount(*effect), 36u);
    for (std::size_t i : {0u, 1u, 9u}) {
        const Particle& particle = effect->GetParticles()[i];
        const float radians = static_cast<float>(i * 10u) * 3.1415927f / 180.0f;
        EXPECT_NEAR(particle.velocity.x, std::cos(radians), 1e-5f) << i;
        EXPECT_NEAR(particle.velocity.y, std::sin(radians), 1e-5f) << i;
        EXPECT_FLOAT_EQ(particle.life, 5.0f - kDt) << i;
        EXPECT_NEAR(particle.position.x, particle.velocity.x * kDt, 1e-6f) << i;
    }
}

TEST_F(ParticleTest, MoreThan360ParticlesAllMoveAtZeroDegrees)
{
    ParticleDesc desc;
    desc.patternType = ParticleEffect::Circle;
    desc.emitThreshold = 0.1f;
    desc.maxParticles = 400;
    ParticleEffect* effect = LoadEffect(desc);
    Frame(kDt);
    ASSERT_EQ(AliveCount(*effect), 400u);
    for (const Particle& particle : effect->GetParticles()) {
        ASSERT_FLOAT_EQ(particle.velocity.x, 1.0f);
        ASSERT_FLOAT_EQ(particle.velocity.y, 0.0f);
    }
}

// Pools that cannot hold a particle, pattern indices beyond the table and thresholds
// that would never be used up (all possible from hand-made documents).
TEST_F(ParticleTest, UnusualPoolsPatternsAndThresholdsStayWithinThePool)
{
    struct Row {
        const char* name;
        int maxParticles;
        unsigned pattern;
        float threshold;
        std::size_t aliveAfterThree;
    } rows[] = {
        {"one record never emits (spray)", 1, 0, 0.1f, 0},
        {"one record never emits (ring)", 1, 1, 0.1f, 0},
        {"no records (spray)", 0, 0, 0.1f, 0},
        {"no records (ring)", 0, 1, 0.1f, 0},
        {"negative count (spray)", -5, 0, 0.1f, 0},
        {"negative count (ring)", -5, 1, 0.1f, 0},
        {"pattern 7 is held to the ring", 10, 7, 0.1f, 10},
        {"threshold 0: one spray call per update", 10, 0, 0.0f, 3},
        {"negative threshold: one ring per update", 10, 1, -1.0f, 10},
        {"tiny threshold fills the pool at once", 10, 0, 0.000001f, 10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ParticleDesc desc;
        desc.maxParticles = row.maxParticles;
        desc.patternType = row.pattern;
        desc.emitThreshold = row.threshold;
        ParticleEffect* effect = LoadEffect(desc);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->GetParticles().size(),
                  row.maxParticles > 0 ? static_cast<std::size_t>(row.maxParticles) : 0u);
        for (int i = 0; i < 3; ++i) Frame(kDt);
        EXPECT_EQ(AliveCount(*effect), row.aliveAfterThree);
        EXPECT_LE(effect->GetActiveCount(), effect->GetParticles().size());
    }
}

// A live effect whose maxParticles grows is still simulated within the pool it awoke with.
TEST_F(ParticleTest, RaisingMaxParticlesOnALiveEffectStaysWithinThePool)
{
    ParticleDesc desc;
    desc.maxParticles = 10;
    desc.patternType = ParticleEffect::Circle;
    desc.emitThreshold = 0.1f;
    ParticleEffect* effect = LoadEffect(desc);
    effect->maxParticles = 1000;
    Frame(kDt);
    EXPECT_EQ(effect->GetParticles().size(), 10u);
    EXPECT_EQ(AliveCount(*effect), 10u);
    EXPECT_EQ(effect->GetActiveCount(), 10u);
}

TEST_F(ParticleTest, OnlyEffectsInViewAdvanceOncePerCameraAndIgnoreTheTimeScale)
{
    ParticleDesc desc;
    desc.emitThreshold = 100.0f;
    ObjectDesc second = CameraObject("Second Camera", {0, 0, -10}, 5.0f, 0x00000000u);
    LoadLevel({CameraObject("Camera", {0, 0, -10}, 5.0f), second, EffectObject("Seen", desc),
               EffectObject("Away", desc, {1000, 0, 0})});
    SystemEngine::system->time.timeScale = 0.0f;
    Frame(kDt);
    EXPECT_FLOAT_EQ(Get<ParticleEffect>("Seen")->GetEmitTime(), 4.0f * kDt) << "two cameras: two updates";
    EXPECT_FLOAT_EQ(Get<ParticleEffect>("Away")->GetEmitTime(), 0.0f);
    Find("Second Camera")->SetActive(false);
    Frame(kDt);
    EXPECT_FLOAT_EQ(Get<ParticleEffect>("Seen")->GetEmitTime(), 6.0f * kDt);
}

TEST_F(ParticleTest, SeededSpraysRepeatExactly)
{
    SeedGuard guard;
    ParticleDesc desc;
    desc.emitThreshold = 0.12f; // one call in each update of 1/16 second
    auto spray = [&](std::uint32_t seed) {
        ParticleEffect::SetTestSeed(seed);
        ParticleEffect* effect = LoadEffect(desc);
        for (int i = 0; i < 5; ++i) Frame(kDt);
        std::vector<Vector2> velocities;
        for (const Particle& particle : effect->GetParticles())
            if (particle.alive) velocities.push_back(particle.velocity);
        return velocities;
    };
    const std::vector<Vector2> first = spray(42);
    ASSERT_EQ(first.size(), 5u);
    EXPECT_EQ(spray(42), first);
    EXPECT_NE(spray(43), first);
}

TEST_F(ParticleTest, DocumentsStoreTheSettingsButNotThePool)
{
    ParticleDesc desc;
    desc.color = 0x336699CCu;
    desc.maxParticles = 12;
    desc.emitThreshold = 0.1f;
    desc.lifeTime = 2.5f;
    desc.patternType = ParticleEffect::Circle;
    desc.minDis = -3.0f;
    ParticleEffect* effect = LoadEffect(desc);
    Frame(kDt);
    ASSERT_EQ(AliveCount(*effect), 12u);

    Serialisation::Serialiser writer;
    ParticleEffect* written = effect;
    writer.Element("Serialiser", written);
    const std::string document = writer.GetText();
    const char* order[] = {"<IsEnabled",
                           "<Color",
                           "<SpritePath",
                           "<MaxParticles type=\"int\">12<",
                           "<EmissionRate",
                           "<EmitThreshold",
                           "<Speed",
                           "<LifeTime",
                           "<DelayInterval",
                           "<ParticleSize",
                           "<MinDis",
                           "<MaxDis",
                           "<PatternType type=\"Enum\">",
                           "<emitTimer",
                           "<particleSysAlive"};
    std::size_t at = 0;
    for (const char* element : order) {
        const std::size_t found = document.find(element, at);
        ASSERT_NE(found, std::string::npos) << element << " missing or out of order in\n" << document;
        at = found;
    }
    EXPECT_EQ(document.find("<Life type"), std::string::npos) << "the pool is not stored";

    Serialisation::Serialiser reader(document);
    ParticleEffect* copy = nullptr;
    reader.Element("Serialiser", copy);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->maxParticles, 12);
    EXPECT_EQ(copy->color, 0x336699CCu);
    EXPECT_FLOAT_EQ(copy->lifeTime, 2.5f);
    EXPECT_FLOAT_EQ(copy->minDis, -3.0f);
    EXPECT_EQ(copy->patternType.index, ParticleEffect::Circle);
    EXPECT_FLOAT_EQ(copy->GetEmitTime(), effect->GetEmitTime());
    EXPECT_TRUE(copy->GetParticles().empty());
    delete static_cast<Component*>(copy);
}

// ----------------------------------------------------------------------------- drawing

using WindowedParticleTest = WindowedUiTest;

TEST_F(WindowedParticleTest, EachEffectIsOneInstancedDrawThatDrawCountDoesNotCount)
{
    ParticleDesc ring;
    ring.patternType = ParticleEffect::Circle;
    ring.emitThreshold = 0.1f;
    ring.speed = 8.0f;
    ring.particleSize = 0.05f;
    ring.color = 0xFF0000FFu;
    ParticleDesc idle; // emits nothing yet: no draw call
    LoadLevel({CameraObject("Camera", {0, 0, -10}, 1.0f, 0x000000FFu), EffectObject("Ring", ring),
               EffectObject("Other", ring, {-1.0f, -0.8f, 0}), EffectObject("Idle", idle)});
    Frame(kDt);
    EXPECT_EQ(Graphics().drawCount, 0);
    EXPECT_EQ(Graphics().GetDrawCallCount(), 2);

    // The ring of the first effect: radius 8 x 1/16 = 0.5 units, 30 pixels at 60 pixels
    // per unit, red particles on black, the centre left empty.
    const Image image = ReadBackBuffer();
    auto red = [&](int x, int y) { return image.At(x, y)[0] > 128 && image.At(x, y)[1] < 64; };
    EXPECT_TRUE(red(80 + 30, 60)) << "particle at 0 degrees";
    EXPECT_TRUE(red(80, 60 - 30)) << "particle at 90 degrees";
    EXPECT_TRUE(red(80 - 30, 60)) << "particle at 180 degrees";
    EXPECT_FALSE(red(80, 60)) << "centre";
}
