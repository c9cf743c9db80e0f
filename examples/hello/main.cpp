// Hello Lumora: the smallest game on the engine. One behaviour, one level
// (Assets/Levels/Hello.lumora): an orange square that runs between two walls; the
// arrow keys send it left or right. Build it like any game: include "Lumora.h", link
// the LumoraEngine library, register your behaviours, then hand control to
// LumoraEngine::Start.

#include "Lumora.h"

#include <cmath>
#include <string>

// A behaviour is a component: levels create it by its registered name ("Bouncer")
// and fill its saved fields ("Speed") from the document.
class Bouncer : public Behaviour {
    LUMORA_OBJECT(Bouncer, "Bouncer")

public:
    Bouncer() = default;
    Bouncer(const Bouncer&) = default;

    float speed = 1.0f; // world units per second; negative runs left

protected:
    void Start() override { Debug::Log(("Bouncer: hello from " + GetGameObject()->GetName()).c_str()); }

    void Update() override
    {
        if (Input::IsKeyDown(Input::Left)) speed = -std::fabs(speed);
        if (Input::IsKeyDown(Input::Right)) speed = std::fabs(speed);
        Transform* transform = GetGameObject()->transform;
        Vector3 position = transform->GetWorldPosition();
        position.x += speed * Time::GetTime().GetDeltaTime();
        if (std::fabs(position.x) > wall) {
            position.x = position.x > 0.0f ? wall : -wall;
            speed = -speed;
            Debug::Log(("Bouncer: bounce " + std::to_string(++bounces)).c_str());
        }
        transform->SetWorldPosition(position);
    }

private:
    static constexpr float wall = 3.0f;
    int bounces = 0;
};

// The object contract (copy, print, compare, tracked allocation) comes from the macro;
// the class writes its own document fields and editor members.
LUMORA_OBJECT_IMPL(Bouncer)

void Bouncer::Serialise(Serialisation::Serialiser& serialiser)
{
    Behaviour::Serialise(serialiser);
    serialiser.Element("Speed", speed);
}

void Bouncer::InitReflection(Reflection::Type& type) { type.AddMember<float>("Speed", LUMORA_OFFSET(Bouncer, speed)); }

int main(int argc, char** argv)
{
    Reflection::RegisterType<Bouncer>("Bouncer");
    try {
        return LumoraEngine::Start(argc, argv);
    } catch (...) {
        return 1;
    }
}
