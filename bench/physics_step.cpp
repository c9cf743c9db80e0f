// Physics step benchmark: the engine's fixed step against Box2D 2.4.1 on the same
// scenes, each stepped 600 times at 1/60 s.
//
//   pile      dynamic unit boxes dropped in towers of 25 onto a static ground; 10, 20
//             and 40 towers (250, 500 and 1000 boxes) show how the step grows with
//             the scene. The engine's bodies never turn, so Box2D's bodies are made
//             with fixed rotation: on both sides every tower stands, and neither engine
//             reaches a limit (the engine keeps at most 1024 contacts per step; the
//             pairs skipped at that limit are printed)
//   triggers  200 dynamic bodies moving through 500 ghost trigger boxes
//   yards     "mixed" scenes of 100, 250, 500 and 1000 boxes, three random seeds each:
//             boxes of random sizes, masses and materials heaped on a floor, kinematic
//             platforms sliding through the heaps and trigger zones over them (see
//             MakeMixedScene); one line per scene with the ratio of the mean steps
//
// Box2D runs with its default iteration counts (8 velocity, 3 position). It is
// Debian's libbox2d package, built by Debian with its own flags (-O2 and the
// distribution's hardening flags); the engine is built by this project (Release,
// -O3). Steps are timed in thread CPU time, and each scene is run three times per
// engine with the run of the lowest mean reported (the machine is shared). Prints one
// table, then where the engine's step spends its time (with the argument "profile",
// only that breakdown for the 1000-box pile), then the yards. With "pile" or
// "triggers" it only steps the engine's scene of that name, as many times as a second
// argument asks (for a profiler); with "mixed" the engine's yards (a third argument
// picks one size, a fourth one seed), with a fingerprint of the final bodies for
// comparing builds.

#include "core/SystemEngine.h"
#include "physics/Collider.h"
#include "physics/PhysicEngine.h"
#include "physics/Rigidbody.h"
#include "scene/GameObject.h"
#include "scene/LevelManager.h"
#include "scene/Transform.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kSteps = 600;
constexpr float kDt = 1.0f / 60.0f;
constexpr int kRuns = 3;

// Milliseconds per phase of a step, by name, in the order printed.
using Phases = std::vector<std::pair<std::string, double>>;

struct Timing {
    double mean = 0.0; // milliseconds per step
    double worst = 0.0;
    std::string check; // a figure showing the scene did what it should
    // Mean milliseconds per step in each phase (the engine's phases, or Box2D's).
    Phases phases;
};

// CPU time of this thread in milliseconds: the machine is shared, and time spent
// waiting for a core is not the step's.
double ThreadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
}

// Times `step` over `steps` steps; `observe`, untimed, reads the figures of each.
Timing TimeSteps(const std::function<void()>& step, const std::function<void()>& observe, int steps = kSteps)
{
    Timing timing;
    double total = 0.0;
    for (int i = 0; i < steps; ++i) {
        const double start = ThreadMilliseconds();
        step();
        const double ms = ThreadMilliseconds() - start;
        observe();
        total += ms;
        timing.worst = std::max(timing.worst, ms);
    }
    timing.mean = total / steps;
    return timing;
}

Timing Best(const std::function<Timing()>& run)
{
    Timing best;
    for (int i = 0; i < kRuns; ++i) {
        Timing timing = run();
        if (i == 0 || timing.mean < best.mean) best = timing;
    }
    return best;
}

// ----------------------------------------------------------------------------- the engine

// A running engine with an empty level; the scenes are built into it.
class Engine {
public:
    explicit Engine(const std::filesystem::path& folder) : folder(folder)
    {
        std::ofstream(folder / "empty.lumora")
            << "<Serialiser type=\"Level\">\n<Root type=\"GameObject\">\n<Name type=\"std::string\">Bench</Name>\n"
               "<Tag type=\"std::string\"></Tag>\n<IsActive type=\"bool\">1</IsActive>\n<Childrens> </Childrens>\n"
               "<Components> </Components>\n</Root>\n</Serialiser>";
        SystemEngine::system = new SystemEngine();
    }
    ~Engine()
    {
        delete SystemEngine::system;
        SystemEngine::system = nullptr;
        SystemEngine::gameState = Stopped;
    }
    // A fresh empty level (the previous scene is unloaded).
    void Reset()
    {
        LevelManager::LoadLevel((folder / "empty.lumora").string());
        SystemEngine::system->Update();
    }
    static GameObject* Box(const std::string& name, float x, float y, float w, float h, int body, bool ghost)
    {
        GameObject* object = GameObject::InstantiateEmpty(name);
        object->transform->SetWorldPosition(Vector3(x, y, 0.0f));
        if (body >= 0) {
            Rigidbody rigidbody;
            rigidbody.bodyType = static_cast<unsigned int>(body);
            object->AddComponent(rigidbody);
        }
        SpriteCollider collider;
        collider.size = Vector2(w, h);
        collider.isGhost = ghost;
        object->AddComponent(collider);
        return object;
    }

private:
    std::filesystem::path folder;
};

// Phase times summed over a run; each step's are added in.
struct PhaseSums {
    Phases sum;
    void Add(const Phases& step)
    {
        if (sum.empty()) sum = Phases(step.size());
        for (std::size_t i = 0; i < step.size(); ++i) {
            sum[i].first = step[i].first;
            sum[i].second += step[i].second;
        }
    }
    double Of(const std::string& name) const
    {
        for (const auto& phase : sum)
            if (phase.first == name) return phase.second;
        return 0.0;
    }
    Phases PerStep(int steps) const
    {
        Phases mean = sum;
        for (auto& phase : mean) phase.second /= steps;
        return mean;
    }
};

Phases EngineStep(const PhysicEngine::StepProfile& p)
{
    return {{"integrate", p.integrate},   {"broad + narrow", p.detect}, {"penetrations", p.penetrations},
            {"velocities", p.velocities}, {"transforms", p.publish},    {"exits", p.exits}};
}

// The pile: towers of kTower boxes; column c of `columns` and the drop height of box
// k of a tower.
constexpr int kTower = 25;
float ColumnX(int c, int columns) { return (static_cast<float>(c) - 0.5f * static_cast<float>(columns - 1)) * 2.0f; }
float DropY(int k) { return 1.0f + 1.05f * static_cast<float>(k); }
// A tower stands when its top box rests at the height of a whole tower (its centre
// half a box below it).
constexpr float kStandingTop = static_cast<float>(kTower) - 0.5f;

// The pile's figures after the run: the mean and lowest centre of the tower tops.
std::string PileHeight(const std::vector<float>& tops)
{
    float sum = 0.0f, lowest = tops.empty() ? 0.0f : tops[0];
    for (float y : tops) {
        sum += y;
        lowest = std::min(lowest, y);
    }
    char text[96];
    std::snprintf(text, sizeof text, "tops at %.2f (lowest %.2f; standing %.1f)",
                  static_cast<double>(sum / static_cast<float>(std::max<std::size_t>(1, tops.size()))),
                  static_cast<double>(lowest), static_cast<double>(kStandingTop));
    return text;
}

Timing EnginePile(Engine& engine, int columns, bool reference, int steps = kSteps)
{
    engine.Reset();
    PhysicEngine& physics = SystemEngine::system->physics;
    physics.useReferenceSolvers = reference;
    Engine::Box("Ground", 0.0f, -0.5f, 4.0f * static_cast<float>(columns), 1.0f, Rigidbody::Static, false);
    std::vector<GameObject*> tops;
    for (int c = 0; c < columns; ++c)
        for (int k = 0; k < kTower; ++k) {
            GameObject* box = Engine::Box("Box", ColumnX(c, columns), DropY(k), 1.0f, 1.0f, Rigidbody::Dynamic, false);
            if (k == kTower - 1) tops.push_back(box);
        }
    double resolutions = 0.0, contacts = 0.0, skipped = 0.0;
    PhaseSums phases;
    Timing timing = TimeSteps([&physics] { physics.Step(kDt); },
                              [&] {
                                  resolutions +=
                                      physics.contacts.penetrationIterations + physics.contacts.velocityIterations;
                                  contacts += physics.contacts.count;
                                  skipped += physics.contacts.skipped;
                                  phases.Add(EngineStep(physics.profile));
                              },
                              steps);
    std::vector<float> heights;
    for (GameObject* box : tops) heights.push_back(box->transform->GetWorldPosition().y);
    timing.phases = phases.PerStep(steps);
    const double solver = (phases.Of("penetrations") + phases.Of("velocities")) / steps;
    char text[256];
    std::snprintf(text, sizeof text,
                  "%s; %.0f contacts/step, %.0f pairs skipped/step, %.0f resolutions/step, %.0f ns of solver each",
                  PileHeight(heights).c_str(), contacts / steps, skipped / steps, resolutions / steps,
                  solver * 1.0e6 / std::max(1.0, resolutions / steps));
    timing.check = text;
    physics.useReferenceSolvers = false;
    return timing;
}

// Trigger grid: 25 x 20 ghost boxes 2 x 2, 3 apart; 200 bodies in the 20 rows, 10 per
// row, all of a row moving right at the same speed (so bodies never meet).
constexpr int kGridX = 25, kGridY = 20;
float TriggerX(int i) { return 3.0f * static_cast<float>(i); }
float TriggerY(int j) { return 3.0f * static_cast<float>(j); }
float BodyX(int i) { return 1.5f + 3.7f * static_cast<float>(i); }
float RowSpeed(int j) { return 2.0f + 0.1f * static_cast<float>(j); }

Timing EngineTriggers(Engine& engine)
{
    engine.Reset();
    PhysicEngine& physics = SystemEngine::system->physics;
    for (int i = 0; i < kGridX; ++i)
        for (int j = 0; j < kGridY; ++j) Engine::Box("Trigger", TriggerX(i), TriggerY(j), 2.0f, 2.0f, -1, true);
    for (int j = 0; j < kGridY; ++j)
        for (int i = 0; i < 10; ++i) {
            GameObject* body = Engine::Box("Body", BodyX(i), TriggerY(j) + 0.3f, 1.0f, 1.0f, Rigidbody::Dynamic, false);
            body->rigidbody->useGravity = false;
            body->rigidbody->velocity = Vector3(RowSpeed(j), 0.0f, 0.0f);
        }
    unsigned int most = 0;
    PhaseSums phases;
    Timing timing = TimeSteps([&physics] { physics.Step(kDt); },
                              [&physics, &most, &phases] {
                                  most = std::max(most, physics.contacts.count);
                                  phases.Add(EngineStep(physics.profile));
                              });
    timing.phases = phases.PerStep(kSteps);
    char text[96];
    std::snprintf(text, sizeof text, "up to %u trigger contacts per step", most);
    timing.check = text;
    return timing;
}

// The mixed scenes ("yards"): boxes of random sizes, masses and materials dropped onto
// the floor of a walled yard, kinematic platforms sliding to and fro through the heaps
// and above them (turning back every two seconds), and ghost trigger zones scattered
// over the heaps. `bodies` counts every box: 55 % dynamic, 5 % kinematic (at least
// two), the rest triggers. The yard widens with the count, so the heaps are as deep at
// every size and the contacts grow with the bodies (about 0.8 per body: the 1,000-box
// yard stays under the engine's 1,024 contacts). Both engines are built from the same
// list.
struct MixedBox {
    float x, y, w, h;
    int body; // a Rigidbody body type, or -1 for a trigger (no body)
    float mass, restitution, friction, speed;
};

// The engine's friction is a velocity loss per second in contact (0-10 here), Box2D's
// a Coulomb coefficient: Box2D gets the same spread as 0-1.
constexpr float kBox2DFriction = 0.1f;

struct MixedScene {
    int bodies = 0;
    unsigned seed = 0;
    float width = 0.0f; // of the yard
    std::vector<MixedBox> boxes;
};

// Kinematic platforms turn back every two seconds.
constexpr int kTurnSteps = 120;

MixedScene MakeMixedScene(int bodies, unsigned seed)
{
    MixedScene scene;
    scene.bodies = bodies;
    scene.seed = seed;
    std::mt19937 random(seed);
    auto unit = [&random] { return static_cast<float>(random() >> 8) * (1.0f / 16777216.0f); };
    const int kinematic = std::max(2, bodies * 5 / 100);
    const int dynamic = bodies * 55 / 100;
    const int triggers = bodies - dynamic - kinematic;
    scene.width = 0.4f * static_cast<float>(bodies);
    const float half = 0.5f * scene.width;
    // Dynamic boxes on a jittered grid of 1.6 x 1.6 cells, so that none overlaps at
    // the start.
    const int columns = std::max(1, static_cast<int>((scene.width - 1.0f) / 1.6f));
    for (int i = 0; i < dynamic; ++i) {
        const float w = 0.5f + unit(), h = 0.5f + unit();
        const float x = -half + 0.8f + 1.6f * static_cast<float>(i % columns) + (1.5f - w) * (unit() - 0.5f);
        const float y = 1.0f + 1.6f * static_cast<float>(i / columns) + (1.5f - h) * (unit() - 0.5f);
        scene.boxes.push_back(
            {x, y, w, h, Rigidbody::Dynamic, 0.5f + 2.0f * unit(), 0.5f * unit(), 10.0f * unit(), 0.0f});
    }
    // Platforms 3 x 0.5, from the floor's level to above the heaps.
    for (int i = 0; i < kinematic; ++i) {
        const float x = -half + scene.width * unit();
        const float y = 0.6f + 5.0f * unit();
        const float speed = (i % 2 ? 1.0f : -1.0f) * (1.0f + 2.0f * unit());
        scene.boxes.push_back({x, y, 3.0f, 0.5f, Rigidbody::Kinematic, 1.0f, 0.0f, 0.0f, speed});
    }
    // Trigger zones 1-3 wide and high, from the heaps' upper layer upwards.
    for (int i = 0; i < triggers; ++i) {
        const float w = 1.0f + 2.0f * unit(), h = 1.0f + 2.0f * unit();
        scene.boxes.push_back({-half + scene.width * unit(), 2.5f + 6.0f * unit(), w, h, -1, 0.0f, 0.0f, 0.0f, 0.0f});
    }
    return scene;
}

std::string MixedName(const MixedScene& scene)
{
    return "mixed " + std::to_string(scene.bodies) + ", seed " + std::to_string(scene.seed);
}

// The static parts of the yard, floor and walls, as boxes (x, y, w, h).
std::vector<std::array<float, 4>> MixedYard(const MixedScene& scene)
{
    const float half = 0.5f * scene.width;
    return {
        {0.0f, -0.5f, scene.width + 2.0f, 1.0f}, {-half - 0.5f, 10.0f, 1.0f, 20.0f}, {half + 0.5f, 10.0f, 1.0f, 20.0f}};
}

constexpr int kMixedBodies[] = {100, 250, 500, 1000};
constexpr unsigned kMixedSeeds[] = {1u, 2u, 3u};

// A fingerprint of the final positions and velocities of the moving bodies, to
// show that two builds of the engine computed the same scene bit for bit.
std::uint32_t Fingerprint(const std::vector<Rigidbody*>& bodies)
{
    std::uint32_t hash = 2166136261u;
    for (const Rigidbody* body : bodies) {
        const float values[] = {body->position.x, body->position.y, body->velocity.x, body->velocity.y};
        unsigned char bytes[sizeof values];
        std::memcpy(bytes, values, sizeof values);
        for (unsigned char byte : bytes) hash = (hash ^ byte) * 16777619u;
    }
    return hash;
}

Timing EngineMixed(Engine& engine, const MixedScene& scene, int steps = kSteps)
{
    engine.Reset();
    PhysicEngine& physics = SystemEngine::system->physics;
    for (const auto& wall : MixedYard(scene))
        Engine::Box("Yard", wall[0], wall[1], wall[2], wall[3], Rigidbody::Static, false);
    std::vector<Rigidbody*> platforms, moving;
    for (const MixedBox& box : scene.boxes) {
        GameObject* object =
            Engine::Box(box.body < 0 ? "Zone" : "Box", box.x, box.y, box.w, box.h, box.body, box.body < 0);
        if (box.body < 0) continue;
        Rigidbody& body = *object->rigidbody;
        moving.push_back(&body);
        body.mass = box.mass;
        body.restitution = box.restitution;
        body.friction = box.friction;
        if (box.body == Rigidbody::Kinematic) {
            body.velocity = Vector3(box.speed, 0.0f, 0.0f);
            platforms.push_back(&body);
        }
    }
    double resolutions = 0.0, contacts = 0.0, skipped = 0.0;
    unsigned int most = 0;
    int step = 0;
    PhaseSums phases;
    Timing timing = TimeSteps([&physics] { physics.Step(kDt); },
                              [&] {
                                  resolutions +=
                                      physics.contacts.penetrationIterations + physics.contacts.velocityIterations;
                                  contacts += physics.contacts.count;
                                  skipped += physics.contacts.skipped;
                                  most = std::max(most, physics.contacts.count);
                                  phases.Add(EngineStep(physics.profile));
                                  if (++step % kTurnSteps == 0)
                                      for (Rigidbody* body : platforms) body->velocity = body->velocity * -1.0f;
                              },
                              steps);
    timing.phases = phases.PerStep(steps);
    char text[200];
    std::snprintf(text, sizeof text,
                  "%.0f contacts/step (most %u), %.0f pairs skipped in all, %.0f resolutions/step, final bodies %08x",
                  contacts / steps, most, skipped, resolutions / steps, Fingerprint(moving));
    timing.check = text;
    return timing;
}

// ----------------------------------------------------------------------------- Box2D

// Box2D's contacts whose shapes touch this step (its list also holds pairs that
// only have overlapping bounding boxes).
int TouchingContacts(b2World& world)
{
    int touching = 0;
    for (b2Contact* contact = world.GetContactList(); contact; contact = contact->GetNext())
        touching += contact->IsTouching() ? 1 : 0;
    return touching;
}

// A box; bodies never turn, like the engine's.
b2Body* Box2DBox(b2World& world, float x, float y, float w, float h, b2BodyType type, bool sensor, float density = 1.0f,
                 float restitution = 0.0f, float friction = 0.2f)
{
    b2BodyDef def;
    def.type = type;
    def.fixedRotation = true;
    def.position.Set(x, y);
    b2Body* body = world.CreateBody(&def);
    b2PolygonShape shape;
    shape.SetAsBox(w * 0.5f, h * 0.5f);
    b2FixtureDef fixture;
    fixture.shape = &shape;
    fixture.density = density;
    fixture.restitution = restitution;
    fixture.friction = friction;
    fixture.isSensor = sensor;
    body->CreateFixture(&fixture);
    return body;
}

// Box2D's profile of one step, in its own phases.
Phases Box2DStep(const b2Profile& p)
{
    return {{"narrow (collide)", p.collide},
            {"solver set-up", p.solveInit},
            {"velocity iterations", p.solveVelocity},
            {"position iterations", p.solvePosition},
            {"broad phase", p.broadphase},
            {"islands, integration", p.solve - p.solveInit - p.solveVelocity - p.solvePosition - p.broadphase}};
}

Timing Box2DPile(int columns)
{
    b2World world(b2Vec2(0.0f, -9.81f));
    Box2DBox(world, 0.0f, -0.5f, 4.0f * static_cast<float>(columns), 1.0f, b2_staticBody, false);
    std::vector<b2Body*> tops;
    for (int c = 0; c < columns; ++c)
        for (int k = 0; k < kTower; ++k) {
            b2Body* box = Box2DBox(world, ColumnX(c, columns), DropY(k), 1.0f, 1.0f, b2_dynamicBody, false);
            if (k == kTower - 1) tops.push_back(box);
        }
    double touching = 0.0;
    PhaseSums sum;
    Timing timing =
        TimeSteps([&world] { world.Step(kDt, 8, 3); },
                  [&] {
                      touching += TouchingContacts(world);
                      sum.Add(Box2DStep(world.GetProfile()));
                  });
    std::vector<float> heights;
    for (b2Body* box : tops) heights.push_back(box->GetPosition().y);
    char text[256];
    std::snprintf(text, sizeof text,
                  "%s; %.0f contacts/step (2-point manifolds), no limit, 8 velocity + up to 3 position "
                  "passes over every contact",
                  PileHeight(heights).c_str(), touching / kSteps);
    timing.check = text;
    timing.phases = sum.PerStep(kSteps);
    return timing;
}

Timing Box2DTriggers()
{
    b2World world(b2Vec2(0.0f, -9.81f));
    for (int i = 0; i < kGridX; ++i)
        for (int j = 0; j < kGridY; ++j) Box2DBox(world, TriggerX(i), TriggerY(j), 2.0f, 2.0f, b2_staticBody, true);
    for (int j = 0; j < kGridY; ++j)
        for (int i = 0; i < 10; ++i) {
            b2Body* body = Box2DBox(world, BodyX(i), TriggerY(j) + 0.3f, 1.0f, 1.0f, b2_dynamicBody, false);
            body->SetGravityScale(0.0f);
            body->SetLinearVelocity(b2Vec2(RowSpeed(j), 0.0f));
        }
    int most = 0;
    PhaseSums sum;
    Timing timing =
        TimeSteps([&world] { world.Step(kDt, 8, 3); },
                  [&world, &most, &sum] {
                      sum.Add(Box2DStep(world.GetProfile()));
                      most = std::max(most, TouchingContacts(world));
                  });
    char text[96];
    std::snprintf(text, sizeof text, "up to %d trigger contacts per step", most);
    timing.check = text;
    timing.phases = sum.PerStep(kSteps);
    return timing;
}

Timing Box2DMixed(const MixedScene& scene)
{
    b2World world(b2Vec2(0.0f, -9.81f));
    for (const auto& wall : MixedYard(scene)) Box2DBox(world, wall[0], wall[1], wall[2], wall[3], b2_staticBody, false);
    std::vector<b2Body*> platforms;
    for (const MixedBox& box : scene.boxes) {
        if (box.body < 0) {
            Box2DBox(world, box.x, box.y, box.w, box.h, b2_staticBody, true);
            continue;
        }
        const bool kinematic = box.body == Rigidbody::Kinematic;
        b2Body* body = Box2DBox(world, box.x, box.y, box.w, box.h, kinematic ? b2_kinematicBody : b2_dynamicBody, false,
                                box.mass / (box.w * box.h), box.restitution, kBox2DFriction * box.friction);
        if (kinematic) {
            body->SetLinearVelocity(b2Vec2(box.speed, 0.0f));
            platforms.push_back(body);
        }
    }
    double touching = 0.0;
    int step = 0;
    PhaseSums sum;
    Timing timing =
        TimeSteps([&world] { world.Step(kDt, 8, 3); },
                  [&] {
                      touching += TouchingContacts(world);
                      sum.Add(Box2DStep(world.GetProfile()));
                      if (++step % kTurnSteps == 0)
                          for (b2Body* body : platforms) body->SetLinearVelocity(-body->GetLinearVelocity());
                  });
    // Box2D lets resting bodies sleep (its default); the engine has no sleeping.
    double awake = 0.0;
    int dynamic = 0;
    for (b2Body* body = world.GetBodyList(); body; body = body->GetNext())
        if (body->GetType() == b2_dynamicBody) {
            ++dynamic;
            awake += body->IsAwake() ? 1.0 : 0.0;
        }
    char text[128];
    std::snprintf(text, sizeof text,
                  "%.0f contacts/step (sensors included), %.0f of %d dynamic bodies awake at the end",
                  touching / kSteps, awake, dynamic);
    timing.check = text;
    timing.phases = sum.PerStep(kSteps);
    return timing;
}

void Row(const char* scene, const char* engine, const Timing& timing)
{
    std::printf("| %-18s | %-26s | %9.3f | %9.3f | %s\n", scene, engine, timing.mean, timing.worst,
                timing.check.c_str());
}

void PrintPhases(const char* engine, const Timing& timing)
{
    double total = 0.0;
    for (const auto& phase : timing.phases) total += phase.second;
    std::printf("  %s:", engine);
    for (const auto& phase : timing.phases)
        std::printf("  %s %.3f (%.0f%%)", phase.first.c_str(), phase.second,
                    100.0 * phase.second / std::max(total, 1e-9));
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    const std::string only = argc > 1 ? argv[1] : "";
    // The engine's audio system is not measured: no sound device is needed.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The engine reads and writes its configuration and log in "LumoraLib/" of the
    // working folder: run in a scratch folder, removed at the end.
    const std::filesystem::path previous = std::filesystem::current_path();
    const std::filesystem::path scratch = previous / "bench_physics_step_scratch";
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch / "LumoraLib");
    std::filesystem::current_path(scratch);

    if (only == "mixed") {
        // The engine's side of every yard, as many times as asked: for a profiler, and
        // for comparing builds of the engine (the fingerprint of the final bodies must
        // not change).
        Engine engine(scratch);
        const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
        const int bodies = argc > 3 ? std::atoi(argv[3]) : 0;                               // one size only
        const unsigned oneSeed = argc > 4 ? static_cast<unsigned>(std::atoi(argv[4])) : 0u; // one seed only
        for (int r = 0; r < repeats; ++r)
            for (int n : kMixedBodies)
                for (unsigned seed : kMixedSeeds) {
                    if ((bodies > 0 && n != bodies) || (oneSeed > 0 && seed != oneSeed)) continue;
                    const MixedScene scene = MakeMixedScene(n, seed);
                    const Timing timing = EngineMixed(engine, scene);
                    std::printf("%-20s LumoraEngine %7.3f ms | %s\n", MixedName(scene).c_str(), timing.mean,
                                timing.check.c_str());
                }
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(scratch);
        return 0;
    }
    if (only == "pile" || only == "triggers" || only == "profile") {
        Engine engine(scratch);
        // A profiler wants longer runs: the scene as many times as asked.
        const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
        for (int r = 0; r < repeats; ++r) {
            const Timing timing = only == "triggers" ? EngineTriggers(engine) : EnginePile(engine, 40, false);
            Row(only == "triggers" ? "triggers 200/500" : "pile 1000 (40 x 25)", "LumoraEngine", timing);
            if (only != "pile") PrintPhases("LumoraEngine, ms per step", timing);
        }
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(scratch);
        return 0;
    }
    std::printf("Physics step, %d steps of 1/60 s per run, best of %d runs (ms per step)\n", kSteps, kRuns);
    std::printf("Box2D 2.4.1: Debian's libbox2d, built with the distribution's flags; bodies with fixed rotation\n\n");
    std::printf("| %-18s | %-26s | %9s | %9s | check\n", "scene", "engine", "mean", "worst");
    std::printf("|--------------------|----------------------------|-----------|-----------|------\n");
    const int columns[] = {10, 20, 40};
    Timing ours[3], theirs[3];
    Timing triggers, box2dTriggers, plainScan, fastStart;
    struct Yard {
        std::string name;
        Timing ours, theirs;
    };
    std::vector<Yard> yards;
    {
        Engine engine(scratch);
        for (int s = 0; s < 3; ++s) {
            ours[s] = Best([&engine, &columns, s] { return EnginePile(engine, columns[s], false); });
            theirs[s] = Best([&columns, s] { return Box2DPile(columns[s]); });
            const std::string name =
                "pile " + std::to_string(columns[s] * kTower) + " (" + std::to_string(columns[s]) + " x 25)";
            Row(name.c_str(), "LumoraEngine", ours[s]);
            Row(name.c_str(), "Box2D 2.4.1", theirs[s]);
        }
        // The plain scans are slow: both solvers over the first 120 steps only.
        fastStart = EnginePile(engine, 40, false, 120);
        plainScan = EnginePile(engine, 40, true, 120);
        Row("pile 1000, 120", "LumoraEngine", fastStart);
        Row("pile 1000, 120", "LumoraEngine, plain scans", plainScan);
        triggers = Best([&engine] { return EngineTriggers(engine); });
        box2dTriggers = Best([] { return Box2DTriggers(); });
        Row("triggers 200/500", "LumoraEngine", triggers);
        Row("triggers 200/500", "Box2D 2.4.1", box2dTriggers);
        for (int n : kMixedBodies)
            for (unsigned seed : kMixedSeeds) {
                const MixedScene scene = MakeMixedScene(n, seed);
                yards.push_back({MixedName(scene), Best([&engine, &scene] { return EngineMixed(engine, scene); }),
                                 Best([&scene] { return Box2DMixed(scene); })});
            }
    }

    std::printf("\nWhere the step goes, pile 1000 (ms per step, wall clock, share of the phases)\n");
    PrintPhases("LumoraEngine", ours[2]);
    PrintPhases("Box2D 2.4.1 ", theirs[2]);
    std::printf("Where the step goes, triggers 200/500\n");
    PrintPhases("LumoraEngine", triggers);
    PrintPhases("Box2D 2.4.1 ", box2dTriggers);
    std::printf("\nRatio of mean step times, LumoraEngine / Box2D\n");
    std::printf("  pile 1000 (40 x 25):  %.3f   (goal: at most 1.0)\n", ours[2].mean / theirs[2].mean);
    std::printf("  triggers 200/500:     %.3f   (goal: at most 0.4)\n", triggers.mean / box2dTriggers.mean);
    std::printf("Growth when the pile doubles, (t(2n) / t(n)) / 2 (goal: at most 1.3)\n");
    std::printf("  250 -> 500:   LumoraEngine %.3f   Box2D %.3f\n", ours[1].mean / ours[0].mean / 2.0,
                theirs[1].mean / theirs[0].mean / 2.0);
    std::printf("  500 -> 1000:  LumoraEngine %.3f   Box2D %.3f\n", ours[2].mean / ours[1].mean / 2.0,
                theirs[2].mean / theirs[1].mean / 2.0);
    std::printf("Solvers with the ranked selection against the plain scans, pile 1000, first 120 steps: "
                "%.1fx faster\n",
                plainScan.mean / fastStart.mean);

    std::printf("\nYards of random boxes, kinematic platforms and trigger zones (%d steps, best of %d runs, ms per "
                "step): mean step, LumoraEngine / Box2D\n",
                kSteps, kRuns);
    std::printf("| %-18s | %12s | %11s | %6s | check\n", "scene", "LumoraEngine", "Box2D 2.4.1", "ratio");
    std::printf("|--------------------|--------------|-------------|--------|------\n");
    for (const Yard& yard : yards)
        std::printf("| %-18s | %12.3f | %11.3f | %5.2fx | %s; Box2D: %s\n", yard.name.c_str(), yard.ours.mean,
                    yard.theirs.mean, yard.ours.mean / yard.theirs.mean, yard.ours.check.c_str(),
                    yard.theirs.check.c_str());

    std::filesystem::current_path(previous);
    std::filesystem::remove_all(scratch);
    return 0;
}
