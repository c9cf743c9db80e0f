// Physics step benchmark: the engine's fixed step against Box2D 2.4.1 on the same
// scenes, each stepped 600 times at 1/60 s.
//
//   pile      dynamic unit boxes dropped in 10 columns onto a static ground (the
//             piles settle); sizes 250, 500 and 1000 show how the step grows
//   triggers  200 dynamic bodies moving through 500 ghost trigger boxes
//
// Box2D runs with its default iteration counts (8 velocity, 3 position). Steps are
// timed in thread CPU time, and each scene is run three times per engine with the
// run of the lowest mean reported (the machine is shared). Prints one table. With the argument "profile" it only steps
// the engine's 1000-box pile (for a profiler).

#include "core/SystemEngine.h"
#include "physics/Collider.h"
#include "physics/PhysicEngine.h"
#include "physics/Rigidbody.h"
#include "scene/GameObject.h"
#include "scene/LevelManager.h"
#include "scene/Transform.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kSteps = 600;
constexpr float kDt = 1.0f / 60.0f;
constexpr int kRuns = 3;

struct Timing {
    double mean = 0.0; // milliseconds per step
    double worst = 0.0;
    std::string check; // a figure showing the scene did what it should
};

// CPU time of this thread in milliseconds: the machine is shared, and time spent
// waiting for a core is not the step's.
double ThreadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
}

Timing TimeSteps(const std::function<void()>& step, int steps = kSteps)
{
    Timing timing;
    double total = 0.0;
    for (int i = 0; i < steps; ++i) {
        const double start = ThreadMilliseconds();
        step();
        const double ms = ThreadMilliseconds() - start;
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

// Column c of `columns`: x of the column; the drop height of box k of a column.
float ColumnX(int c, int columns) { return (static_cast<float>(c) - 0.5f * static_cast<float>(columns - 1)) * 2.0f; }
float DropY(int k) { return 1.0f + 1.05f * static_cast<float>(k); }

Timing EnginePile(Engine& engine, int count, bool reference, int steps = kSteps, int columns = 10)
{
    engine.Reset();
    PhysicEngine& physics = SystemEngine::system->physics;
    physics.useReferenceSolvers = reference;
    Engine::Box("Ground", 0.0f, -0.5f, 4.0f * static_cast<float>(columns), 1.0f, Rigidbody::Static, false);
    const int perColumn = count / columns;
    std::vector<GameObject*> tops;
    for (int c = 0; c < columns; ++c)
        for (int k = 0; k < perColumn; ++k) {
            GameObject* box = Engine::Box("Box", ColumnX(c, columns), DropY(k), 1.0f, 1.0f, Rigidbody::Dynamic, false);
            if (k == perColumn - 1) tops.push_back(box);
        }
    double resolutions = 0.0;
    Timing timing = TimeSteps(
        [&physics, &resolutions] {
            physics.Step(kDt);
            resolutions += physics.contacts.penetrationIterations + physics.contacts.velocityIterations;
        },
        steps);
    float top = 0.0f;
    for (GameObject* box : tops) top += box->transform->GetWorldPosition().y / static_cast<float>(tops.size());
    char text[160];
    std::snprintf(text, sizeof text, "top %.2f (stacked %.1f), %u contacts, %.0f resolutions/step, %.0f ns each",
                  static_cast<double>(top), static_cast<double>(perColumn) - 0.5, physics.contacts.count,
                  resolutions / steps, timing.mean * 1.0e6 / std::max(1.0, resolutions / steps));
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
    Timing timing = TimeSteps([&physics, &most] {
        physics.Step(kDt);
        most = std::max(most, physics.contacts.count);
    });
    char text[96];
    std::snprintf(text, sizeof text, "up to %u trigger contacts per step", most);
    timing.check = text;
    return timing;
}

// ----------------------------------------------------------------------------- Box2D

b2Body* Box2DBox(b2World& world, float x, float y, float w, float h, b2BodyType type, bool sensor)
{
    b2BodyDef def;
    def.type = type;
    def.position.Set(x, y);
    b2Body* body = world.CreateBody(&def);
    b2PolygonShape shape;
    shape.SetAsBox(w * 0.5f, h * 0.5f);
    b2FixtureDef fixture;
    fixture.shape = &shape;
    fixture.density = 1.0f;
    fixture.isSensor = sensor;
    body->CreateFixture(&fixture);
    return body;
}

Timing Box2DPile(int count, int columns = 10)
{
    b2World world(b2Vec2(0.0f, -9.81f));
    Box2DBox(world, 0.0f, -0.5f, 4.0f * static_cast<float>(columns), 1.0f, b2_staticBody, false);
    const int perColumn = count / columns;
    std::vector<b2Body*> tops;
    for (int c = 0; c < columns; ++c)
        for (int k = 0; k < perColumn; ++k) {
            b2Body* box = Box2DBox(world, ColumnX(c, columns), DropY(k), 1.0f, 1.0f, b2_dynamicBody, false);
            if (k == perColumn - 1) tops.push_back(box);
        }
    Timing timing = TimeSteps([&world] { world.Step(kDt, 8, 3); });
    float top = 0.0f;
    for (b2Body* box : tops) top += box->GetPosition().y / static_cast<float>(tops.size());
    char text[96];
    std::snprintf(text, sizeof text, "top %.2f (stacked %.1f), %d contacts", static_cast<double>(top),
                  static_cast<double>(perColumn) - 0.5, world.GetContactCount());
    timing.check = text;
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
    Timing timing = TimeSteps([&world, &most] {
        world.Step(kDt, 8, 3);
        int touching = 0;
        for (b2Contact* contact = world.GetContactList(); contact; contact = contact->GetNext())
            touching += contact->IsTouching() ? 1 : 0;
        most = std::max(most, touching);
    });
    char text[96];
    std::snprintf(text, sizeof text, "up to %d trigger contacts per step", most);
    timing.check = text;
    return timing;
}

void Row(const char* scene, const char* engine, const Timing& timing)
{
    std::printf("| %-18s | %-26s | %9.3f | %9.3f | %s\n", scene, engine, timing.mean, timing.worst,
                timing.check.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    const std::string only = argc > 1 ? argv[1] : "";
    // The engine's audio system is not measured: no sound device is needed.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const bool profile = only == "pile" || only == "triggers";
    // The engine reads and writes its configuration and log in "LumoraLib/" of the
    // working folder: run in a scratch folder, removed at the end.
    const std::filesystem::path previous = std::filesystem::current_path();
    const std::filesystem::path scratch = previous / "bench_physics_step_scratch";
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch / "LumoraLib");
    std::filesystem::current_path(scratch);

    if (profile) {
        Engine engine(scratch);
        if (only == "pile") Row("pile 1000", "LumoraEngine", EnginePile(engine, 1000, false));
        else Row("triggers 200/500", "LumoraEngine", EngineTriggers(engine));
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(scratch);
        return 0;
    }
    std::printf("Physics step, %d steps of 1/60 s per run, best of %d runs (ms per step)\n\n", kSteps, kRuns);
    std::printf("| %-18s | %-26s | %9s | %9s | check\n", "scene", "engine", "mean", "worst");
    std::printf("|--------------------|----------------------------|-----------|-----------|------\n");
    const int sizes[] = {250, 500, 1000};
    Timing ours[3], theirs[3];
    Timing triggers, box2dTriggers, plainScan, fastStart, wide, wideBox2D;
    {
        Engine engine(scratch);
        for (int s = 0; s < 3; ++s) {
            ours[s] = Best([&engine, &sizes, s] { return EnginePile(engine, sizes[s], false); });
            theirs[s] = Best([&sizes, s] { return Box2DPile(sizes[s]); });
            const std::string name = "pile " + std::to_string(sizes[s]);
            Row(name.c_str(), "LumoraEngine", ours[s]);
            Row(name.c_str(), "Box2D 2.4.1", theirs[s]);
        }
        // The plain scans are slow: both solvers over the first 120 steps only.
        fastStart = EnginePile(engine, 1000, false, 120);
        plainScan = EnginePile(engine, 1000, true, 120);
        Row("pile 1000, 120", "LumoraEngine", fastStart);
        Row("pile 1000, 120", "LumoraEngine, plain scans", plainScan);
        // The same 1000 boxes in 40 columns of 25: towers low enough to settle.
        wide = Best([&engine] { return EnginePile(engine, 1000, false, kSteps, 40); });
        wideBox2D = Best([] { return Box2DPile(1000, 40); });
        Row("pile 1000 x 40", "LumoraEngine", wide);
        Row("pile 1000 x 40", "Box2D 2.4.1", wideBox2D);
        triggers = Best([&engine] { return EngineTriggers(engine); });
        box2dTriggers = Best([] { return Box2DTriggers(); });
        Row("triggers 200/500", "LumoraEngine", triggers);
        Row("triggers 200/500", "Box2D 2.4.1", box2dTriggers);
    }

    std::printf("\nRatio of mean step times, LumoraEngine / Box2D (goal: at most 0.5)\n");
    std::printf("  pile 1000:         %.3f\n", ours[2].mean / theirs[2].mean);
    std::printf("  triggers 200/500:  %.3f\n", triggers.mean / box2dTriggers.mean);
    std::printf("  (pile 1000 in 40 columns: %.3f)\n", wide.mean / wideBox2D.mean);
    std::printf("Growth when the pile doubles, (t(2n) / t(n)) / 2 (goal: at most 1.3)\n");
    std::printf("  250 -> 500:   LumoraEngine %.3f   Box2D %.3f\n", ours[1].mean / ours[0].mean / 2.0,
                theirs[1].mean / theirs[0].mean / 2.0);
    std::printf("  500 -> 1000:  LumoraEngine %.3f   Box2D %.3f\n", ours[2].mean / ours[1].mean / 2.0,
                theirs[2].mean / theirs[1].mean / 2.0);
    std::printf("Solvers with the ranked selection against the plain scans, pile 1000, first 120 steps: "
                "%.1fx faster\n",
                plainScan.mean / fastStart.mean);

    std::filesystem::current_path(previous);
    std::filesystem::remove_all(scratch);
    return 0;
}
