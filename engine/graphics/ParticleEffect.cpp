/*
 * Implements the particle effect's life cycle. Awake builds a pool of particle records and a float
 * array of the same capacity, and creates a GPU instance buffer when it runs on the context's
 * thread. Each update advances the clocks, calls the selected pattern to start particles, moves
 * the live ones and packs them into the array, then draws them all in one instanced call. The two
 * patterns are reached through a table of member-function pointers that Start fills and the copy
 * constructor copies. Random velocities come from generators seeded through one process-wide,
 * mutex-guarded seed source that a test can fix by call or environment variable.
 */
#include "graphics/ParticleEffect.h"

#include "core/Debug.h"
#include "core/SystemEngine.h"
#include "graphics/Asset.h"
#include "graphics/Camera.h"
#include "graphics/GraphicEngine.h"
#include "graphics/GraphicsBackendInternal.h"
#include "reflection/Serialiser.h"
#include "scene/GameObject.h"
#include "scene/Transform.h"

#include "GLInternal.h"
#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <random>
#include <stdexcept>

LUMORA_OBJECT_IMPL(Particle)
LUMORA_OBJECT_IMPL(ParticleEffect)

namespace {

// Throws std::runtime_error when no engine is running, so callers can use the returned reference
// without a null check.
GraphicEngine& Graphics()
{
    SystemEngine* engine = SystemEngine::system;
    if (!engine) throw std::runtime_error("ParticleEffect: the engine is not running");
    return engine->graphics;
}

// Marks "no free record" in FindUnusedParticle's result; RandomPattern returns without starting a
// particle when it sees it.
constexpr unsigned int kNone = 0xFFFFFFFFu;
constexpr float kPi = 3.1415927f;

// Where the random spray's generators get their seeds: the system's random device, or
// in tests a sequence started by a fixed seed.
struct SeedSource {
    // Guards every field: Next may run from any thread that sprays, and SetTestSeed and
    // ClearTestSeed change the same state under this lock.
    std::mutex mutex;
    // Set once the environment has been consulted, or once a seed was set or cleared by call, so
    // the variable is read at most once and never overrides a call.
    bool environmentRead = false;
    bool seeded = false;
    std::mt19937 sequence;

    // Each call yields one seed: the next number of the fixed sequence when seeded, otherwise one
    // draw from a new std::random_device.
    std::uint32_t Next()
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!environmentRead) {
            environmentRead = true;
            ReadEnvironment();
        }
        if (seeded) return static_cast<std::uint32_t>(sequence());
        std::random_device device;
        return static_cast<std::uint32_t>(device());
    }

    void ReadEnvironment()
    {
        const char* text = std::getenv(ParticleEffect::TestSeedVariable);
        // An unset or empty variable leaves the spray on the random device, with no warning.
        if (!text || !*text) return;
        char* end = nullptr;
        // strtoull accepts a sign and wraps a negative value, so a leading '-' is refused
        // separately, as are trailing characters and values above 32 bits. For example "42" seeds
        // the sequence with 42, while "42x", "-1" and "4294967296" only log a warning.
        const unsigned long long value = std::strtoull(text, &end, 10);
        if (*end != '\0' || value > 0xFFFFFFFFull || text[0] == '-') {
            Debug::LogWarning(std::string(ParticleEffect::TestSeedVariable) +
                              " is not a seed (0 to 4294967295): " + text);
            return;
        }
        seeded = true;
        sequence.seed(static_cast<std::uint32_t>(value));
        Debug::Log((std::string("Particle spray seeded for a test run: ") + text).c_str());
    }
};

// A function-local static, built on first use, so the seed source exists whenever a spray or test
// hook first needs it.
SeedSource& Seeds()
{
    static SeedSource source;
    return source;
}

} // namespace

// ----------------------------------------------------------------------------- Particle

void Particle::Serialise(Serialisation::Serialiser& serialiser)
{
    // Only life and size are written; alive, position and velocity are not saved.
    serialiser.Element("Life", life);
    serialiser.Element("Size", size);
}

void Particle::InitReflection(Reflection::Type& type)
{
    // Reflection exposes the same two fields as the serialiser.
    type.AddMember<float>("Life", LUMORA_OFFSET(Particle, life));
    type.AddMember<float>("Size", LUMORA_OFFSET(Particle, size));
}

// ----------------------------------------------------------------------------- ParticleEffect

ParticleEffect::ParticleEffect() { Start(); }

// Copies every setting and the running state, pool included, but sets ownsBuffer false, so the
// copy's ReleaseBuffer only clears the shared name.
ParticleEffect::ParticleEffect(const ParticleEffect& other)
    : Renderer(other), patternType(other.patternType), color(other.color), maxParticles(other.maxParticles),
      emissionRate(other.emissionRate), emitThreshold(other.emitThreshold), lifeTime(other.lifeTime),
      speed(other.speed), delayInterval(other.delayInterval), particleSize(other.particleSize), minDis(other.minDis),
      maxDis(other.maxDis), maxCycles(other.maxCycles), sprite(other.sprite), direction(other.direction),
      activeCount(other.activeCount), particleSysAlive(other.particleSysAlive), emitTimer(other.emitTimer),
      cycleTimer(other.cycleTimer), cycleCount(other.cycleCount), instanceData(other.instanceData),
      particles(other.particles), floatsPerInstance(other.floatsPerInstance), instanceBuffer(other.instanceBuffer),
      allocatedCount(other.allocatedCount), patterns{other.patterns[0], other.patterns[1]},
      spritePath(other.spritePath), ownsBuffer(false)
{
}

ParticleEffect::~ParticleEffect() = default;

void ParticleEffect::Serialise(Serialisation::Serialiser& serialiser)
{
    // Component data first, then the settings. The sprite is saved only as spritePath, from which
    // RendererAwake loads it again. The emission clock and on/off state are saved, so a loaded
    // effect resumes its timing.
    Component::Serialise(serialiser);
    serialiser.Element("Color", color);
    serialiser.Element("SpritePath", spritePath);
    serialiser.Element("MaxParticles", maxParticles);
    serialiser.Element("EmissionRate", emissionRate);
    serialiser.Element("EmitThreshold", emitThreshold);
    serialiser.Element("Speed", speed);
    serialiser.Element("LifeTime", lifeTime);
    serialiser.Element("DelayInterval", delayInterval);
    serialiser.Element("ParticleSize", particleSize);
    serialiser.Element("MinDis", minDis);
    serialiser.Element("MaxDis", maxDis);
    serialiser.Element("PatternType", patternType);
    serialiser.Element("emitTimer", emitTimer);
    serialiser.Element("particleSysAlive", particleSysAlive);
}

// Exposes the sprite pointer rather than its path; EditorUpdate copies the chosen sprite's path
// into spritePath so the choice is saved.
void ParticleEffect::InitReflection(Reflection::Type& type)
{
    type.AddMember<Color>("Color", LUMORA_OFFSET(ParticleEffect, color));
    type.AddMember<Sprite*>("Sprite", LUMORA_OFFSET(ParticleEffect, sprite));
    type.AddMember<int>("Max Particles", LUMORA_OFFSET(ParticleEffect, maxParticles));
    type.AddMember<float>("Emission Rate", LUMORA_OFFSET(ParticleEffect, emissionRate));
    type.AddMember<float>("Emit Threshold", LUMORA_OFFSET(ParticleEffect, emitThreshold));
    type.AddMember<float>("Speed", LUMORA_OFFSET(ParticleEffect, speed));
    type.AddMember<float>("Life Time", LUMORA_OFFSET(ParticleEffect, lifeTime));
    type.AddMember<float>("Delay Interval", LUMORA_OFFSET(ParticleEffect, delayInterval));
    type.AddMember<float>("Particle Size", LUMORA_OFFSET(ParticleEffect, particleSize));
    type.AddMember<float>("Min Dis", LUMORA_OFFSET(ParticleEffect, minDis));
    type.AddMember<float>("Max Dis", LUMORA_OFFSET(ParticleEffect, maxDis));
    type.AddMember<GeneratorType>("Pattern Type", LUMORA_OFFSET(ParticleEffect, patternType));
    type.AddMember<float>("emitTimer", LUMORA_OFFSET(ParticleEffect, emitTimer));
    type.AddMember<bool>("particleSysAlive", LUMORA_OFFSET(ParticleEffect, particleSysAlive));
}

bool ParticleEffect::SetParticleSystemAlive(const bool& alive)
{
    particleSysAlive = alive;
    return particleSysAlive;
}

void ParticleEffect::SetTestSeed(std::uint32_t seed)
{
    SeedSource& source = Seeds();
    std::lock_guard<std::mutex> lock(source.mutex);
    // Marking the environment as read stops a later first spray from replacing this seed with the
    // variable's value.
    source.environmentRead = true;
    source.seeded = true;
    // Restarting the sequence makes every call with the same value yield the same run of seeds
    // from here on.
    source.sequence.seed(seed);
}

void ParticleEffect::ClearTestSeed()
{
    SeedSource& source = Seeds();
    std::lock_guard<std::mutex> lock(source.mutex);
    // The sequence is kept but ignored, and the environment variable is not consulted again.
    source.environmentRead = true;
    source.seeded = false;
}

void ParticleEffect::Start()
{
    // RendererUpdate calls patterns[index] through this table, so it must be filled before the
    // first update; the constructor and RendererAwake both call Start.
    patterns[Default] = &ParticleEffect::RandomPattern;
    patterns[Circle] = &ParticleEffect::CirclePattern;
}

// ----------------------------------------------------------------------------- life

void ParticleEffect::RendererAwake()
{
    Start();
    GraphicEngine& engine = Graphics();
    // at(0) throws std::out_of_range when the engine holds no meshes. The copy takes the quad's
    // lists and its shared buffer names.
    mesh = engine.meshes.at(0);
    sprite = engine.textures.empty() ? nullptr : engine.textures[0];
    // The particle program is the engine's third shader; with fewer than three shaders the draw
    // uses program 0.
    shader = engine.shaders.size() > 2 ? engine.shaders[2] : nullptr;
    sprite = engine.LoadSprite(spritePath);

    // A pool of no particles for a count of 0 or below (a hand-made document).
    allocatedCount = maxParticles;
    // allocatedCount, set just above, lets EditorUpdate notice that maxParticles changed and
    // rebuild.
    const std::size_t pool = maxParticles > 0 ? static_cast<std::size_t>(maxParticles) : 0u;
    // Each record gets floatsPerInstance floats (x, y, z, size): the default 300 particles take
    // 1200 floats. Reassigning the pool also kills every particle.
    instanceData.assign(floatsPerInstance * pool, 0.0f);
    particles.assign(pool, Particle());

    // The old buffer was sized for the old pool, and CreateBuffer does nothing while ownsBuffer is
    // set, so the old buffer must be dropped first.
    ReleaseBuffer();
    // Awakened by a task (an asynchronous load), the effect gets its buffer when it is
    // first drawn, on the context's thread.
    if (engine.OnContextThread()) CreateBuffer();
}

void ParticleEffect::CreateBuffer()
{
    GraphicEngine& engine = Graphics();
    // Without a context instanceBuffer stays 0 and DrawParticles skips the draw. The ownsBuffer
    // test keeps the per-frame calls from DrawParticles from generating new buffers.
    if (!engine.HasContext() || ownsBuffer) return;
    glGenBuffers(1, &instanceBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    // Storage only, sized for the whole pool; DrawParticles fills it every frame.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceData.size() * sizeof(float)), nullptr,
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    ownsBuffer = true;
}

void ParticleEffect::ReleaseBuffer()
{
    SystemEngine* engine = SystemEngine::system;
    // Only a buffer this effect made is deleted, and only while a context exists.
    if (ownsBuffer && instanceBuffer != 0 && engine && engine->graphics.HasContext()) {
        const unsigned int buffer = instanceBuffer;
        // The deletion is handed to OnContext with the name captured by value, so the deferred
        // call never reads the effect.
        engine->graphics.OnContext([buffer] { glDeleteBuffers(1, &buffer); });
    }
    // The name is cleared even when it is not owned, so a copy stops drawing through the
    // original's buffer.
    instanceBuffer = 0;
    ownsBuffer = false;
}

void ParticleEffect::RendererDestroy() { ReleaseBuffer(); }

void ParticleEffect::EditorUpdate()
{
    if (sprite) spritePath = sprite->GetFilePath();
    // Editing maxParticles, say from 300 to 500, reawakes the effect: the pool is rebuilt empty
    // and the instance buffer is replaced.
    if (allocatedCount != maxParticles) RendererAwake();
}

// ----------------------------------------------------------------------------- update

void ParticleEffect::RendererUpdate()
{
    // A switched-off system neither moves nor draws its particles.
    if (!particleSysAlive) return;
    // The frame time itself: the time scale does not slow particles.
    const float dt = Time::GetTime().deltaTime;

    cycleTimer += dt;
    emitTimer += dt;
    // Each pass of the cycle clock beyond lifeTime counts one cycle. With maxCycles 1, the count
    // reaching 2 switches the system off and resets the count to 0.
    if (cycleTimer > lifeTime) {
        cycleCount += 1;
        cycleTimer = 0.0f;
    }
    // The rest of this update still emits, simulates and draws; only the next update returns at
    // once.
    if (cycleCount > maxCycles) {
        particleSysAlive = false;
        cycleCount = 0;
    }
    cycleTimer += dt;
    emitTimer += dt;

    // Emission while the last update drew fewer than maxParticles - 1 particles
    // (compared as signed numbers: a count of 0 or below emits nothing).
    if (static_cast<long long>(activeCount) < static_cast<long long>(maxParticles) - 1 && !particles.empty()) {
        // An index beyond the table (a hand-made document) is held to its last entry.
        const unsigned int index = patternType.index < 2u ? patternType.index : 1u;
        // A threshold of 0, below 0 or NaN fails the > test. An infinite clock would never drop
        // below the threshold by subtraction.
        if (!(emitThreshold > 0.0f) || !std::isfinite(emitTimer)) {
            // A threshold of 0 or below would never be used up: one call per update.
            (this->*patterns[index])();
            emitTimer = 0.0f;
        } else {
            // Beyond one call per record, further calls change nothing (the spray has
            // filled every record; a ring restarts the same ring): the rest of the
            // clock is used up at once.
            std::size_t calls = 0;
            // One call per whole threshold in the clock, keeping the remainder: threshold 1 and a
            // clock of 3.5 give three calls and leave 0.5. With a pool of 2 and a clock of 10,
            // three calls bring the clock to 7, then the fourth pass exceeds 3 and fmod(7, 1)
            // leaves 0.
            while (emitTimer > emitThreshold) {
                if (++calls > particles.size() + 1) {
                    emitTimer = std::fmod(emitTimer, emitThreshold);
                    break;
                }
                emitTimer -= emitThreshold;
                (this->*patterns[index])();
            }
        }
    }

    // Runs on every live update even when nothing was emitted, so live particles keep moving and
    // the draw shows this frame's state.
    Simulate(dt);
    DrawParticles();
}

void ParticleEffect::Simulate(float dt)
{
    // Recounted from zero: live particles are packed into the front of instanceData in pool order,
    // so the draw uploads only the first activeCount slots.
    activeCount = 0;
    for (Particle& particle : particles) {
        if (!particle.alive) continue;
        particle.life -= dt;
        // A particle whose life reaches 0 or below in this step is marked dead and not drawn,
        // which frees its record for RandomPattern. Velocity has only x and y, so z keeps the
        // value the pattern set.
        if (particle.life > 0.0f) {
            particle.position.x += particle.velocity.x * dt;
            particle.position.y += particle.velocity.y * dt;
            // activeCount never exceeds the pool size, so the slot stays inside instanceData.
            float* slot = &instanceData[static_cast<std::size_t>(activeCount) * floatsPerInstance];
            slot[0] = particle.position.x;
            slot[1] = particle.position.y;
            slot[2] = particle.position.z;
            // The fourth float matches the four-component attribute 2, which is read once per
            // instance.
            slot[3] = particle.size;
            ++activeCount;
        } else {
            particle.alive = false;
        }
    }
}

void ParticleEffect::DrawParticles()
{
    GraphicEngine& engine = Graphics();
    GraphicsInternal::Backend* backend = engine.backend.get();
    // An empty pool, from maxParticles 0 or below, draws nothing.
    if (!backend || particles.empty()) return;
    // Makes the buffer here when awake ran off the context's thread; it does nothing once the
    // buffer exists.
    CreateBuffer();
    if (instanceBuffer == 0) return;
    // What was gathered before this effect is drawn first: the order is the layering.
    engine.FlushBatch();
    glBindVertexArray(backend->mainArray);
    const unsigned int program = shader ? shader->GetShaderID() : 0;
    glUseProgram(program);
    // Uniform locations of the program in use.
    GraphicsInternal::ProgramInfo& info = backend->Program(program);

    // The shared quad buffers hold what the last renderer uploaded (a sprite sheet's
    // cut coordinates, for one): the effect's own quad goes in first.
    backend->Upload(mesh.target, mesh.buffers[0], mesh.vertices.data(), mesh.vertices.size() * sizeof(float));
    backend->Upload(mesh.target, mesh.buffers[1], mesh.uvs.data(), mesh.uvs.size() * sizeof(float));

    // Fresh storage for the whole pool, then the live particles.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    // Passing null reallocates storage for the whole pool every frame, and only the live prefix is
    // then written. The size follows the current pool, not the one CreateBuffer used.
    glBufferData(
        GL_ARRAY_BUFFER,
        static_cast<GLsizeiptr>(static_cast<std::size_t>(floatsPerInstance) * particles.size() * sizeof(float)),
        nullptr, GL_STREAM_DRAW);
    if (activeCount > 0)
        glBufferSubData(
            GL_ARRAY_BUFFER, 0,
            static_cast<GLsizeiptr>(static_cast<std::size_t>(activeCount) * floatsPerInstance * sizeof(float)),
            instanceData.data());

    glBindBuffer(mesh.target, mesh.buffers[0]);
    // Attributes 0 and 1 step per vertex of the quad. Attribute 2 reads four floats per instance
    // through divisor 1, so each quad instance gets one particle's position and size.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(mesh.target, mesh.buffers[1]);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribDivisor(0, 0);
    glVertexAttribDivisor(1, 0);
    glVertexAttribDivisor(2, 1);

    const glm::mat4 projection = camera ? static_cast<glm::mat4>(camera->projection) : glm::mat4(1.0f);
    const glm::mat4 view = camera ? static_cast<glm::mat4>(camera->view) : glm::mat4(1.0f);
    const glm::mat4 model = gameObject && gameObject->transform
                                ? static_cast<glm::mat4>(gameObject->transform->GetModelMatrix())
                                : glm::mat4(1.0f);
    glUniformMatrix4fv(info.projection, 1, GL_FALSE, &projection[0][0]);
    glUniformMatrix4fv(info.view, 1, GL_FALSE, &view[0][0]);
    glUniformMatrix4fv(info.model, 1, GL_FALSE, &model[0][0]);
    // The quad is neither scaled by a sprite size nor flipped, and a texturePos of 0 samples from
    // the texture's origin.
    glUniform3f(info.vertexScale, 1.0f, 1.0f, 1.0f);
    glUniform4i(info.setColor, color.r, color.g, color.b, color.a);
    glUniform2i(info.isFlip, 0, 0);
    glUniform2f(info.texturePos, 0.0f, 0.0f);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, sprite ? sprite->GetTextureID() : 0);
    glUniform1i(info.setTexture, 0);

    // Draws the quad's vertex count (six for the two-triangle quad) once per live particle, and
    // counts it as one call in the backend.
    if (activeCount > 0) {
        glDrawArraysInstanced(GL_TRIANGLES, 0, static_cast<GLsizei>(mesh.VertexCount()),
                              static_cast<GLsizei>(activeCount));
        ++backend->calls;
    }

    glBindTexture(GL_TEXTURE_2D, 0);
    // Divisor 2 is reset so later draws that enable attribute 2 read it per vertex again.
    glVertexAttribDivisor(2, 0);
    glDisableVertexAttribArray(0);
    glDisableVertexAttribArray(1);
    glDisableVertexAttribArray(2);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// ----------------------------------------------------------------------------- patterns

unsigned int ParticleEffect::FindUnusedParticle(std::vector<Particle>& pool)
{
    // A linear scan from the start, so the lowest free index is reused first.
    for (std::size_t i = 0; i < pool.size(); ++i)
        if (!pool[i].alive) return static_cast<unsigned int>(i);
    return kNone;
}

void ParticleEffect::RandomPattern()
{
    const unsigned int free = FindUnusedParticle(particles);
    // With every record alive, the call starts nothing.
    if (free == kNone) return;
    Particle& particle = particles[free];
    particle.life = lifeTime;
    // Velocity comes straight from RandomDir; speed does not scale it.
    particle.velocity = RandomDir(direction);
    // Starts at the origin of the object's space; the model matrix places it in the world.
    particle.position = Vector3(0.0f, 0.0f, 0.0f);
    particle.size = particleSize;
    particle.alive = true;
}

Vector2 ParticleEffect::RandomDir(Vector2)
{
    // A new generator per particle, seeded from the seed source. Under a test seed, each
    // particle's seed is the next number of the fixed sequence, so a whole spray repeats.
    std::mt19937 generator(Seeds().Next());
    const float span = maxDis - minDis;
    // generate_canonical yields a value in [0, 1). With minDis -1 and maxDis 1 the span is 2, so a
    // draw of 0.25 becomes -0.5.
    const float x = std::generate_canonical<float, std::numeric_limits<float>::digits>(generator) * span + minDis;
    const float y = std::generate_canonical<float, std::numeric_limits<float>::digits>(generator) * span + minDis;
    return Vector2(x, y);
}

void ParticleEffect::CirclePattern()
{
    // The ring covers the records up to maxParticles (never beyond the pool), one step
    // of 360 div maxParticles whole degrees apart.
    if (maxParticles <= 0) return;
    // particles.size() can differ from maxParticles when maxParticles changes without a new awake.
    const std::size_t count = std::min(particles.size(), static_cast<std::size_t>(maxParticles));
    // Integer division: with the default 300 the step is 1 degree, so records 0 to 299 get angles
    // of 0 to 299 degrees.
    const unsigned int step = 360u / static_cast<unsigned int>(maxParticles);
    for (std::size_t i = 0; i < count; ++i) {
        // Every record in range is restarted, alive or not, so each call resets the whole ring to
        // the origin.
        Particle& particle = particles[i];
        particle.life = lifeTime;
        const float angle = static_cast<float>(step * static_cast<unsigned int>(i)) * kPi / 180.0f;
        // direction holds each unit vector in turn and ends with the last record's, which
        // GetDirection reports.
        direction = Vector2(std::cos(angle), std::sin(angle));
        particle.velocity = direction * speed;
        particle.position = Vector3(0.0f, 0.0f, 0.0f);
        particle.size = particleSize;
        particle.alive = true;
    }
}
