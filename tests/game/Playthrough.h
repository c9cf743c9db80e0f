#pragma once

// The scripted player of the playthrough tests: it walks, jumps, drops and uses things
// by watching the game (positions, states), and records the keys it presses with the
// frame in which they change, as the game program's input script for the same run.

#include "GameFixture.h"

#include "books/BookManager.h"
#include "camera/CameraController.h"
#include "common/GameCommon.h"
#include "physics/Rigidbody.h"
#include "player/Player.h"
#include "scene/LevelManager.h"
#include "support/TestSupport.h"
#include "core/Random.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <iostream>
#include <sstream>

namespace GameTesting {
class PlaythroughTest : public GameTest {
protected:
    // Frames since the last Spring pressed Space (-1: Space is not held for a jump).
    int springFrames = -1;

    void SetUp() override
    {
        // The shape of the program's window in the replays (480 x 270): what lies in view
        // decides which animations advance, so the view must be the same.
        clientSize = Vector2(480.0f, 270.0f);
        GameTest::SetUp();
        // The program starts with the engine's random sequence as seeded by 1; a
        // playthrough must too, whatever the tests before it drew.
        Random::Seed(1);
        TestSupport::CopyTree(TestSupport::SourceDir() / "data/Assets", "Assets");
    }

    // Keys, recorded with the frame in which they change (the program's frame number).
    void Hold(Input::Key key)
    {
        if (Input().currentKeys[key]) return;
        Press(key);
        script << SystemEngine::system->frameCount + 1 << " key " << static_cast<int>(key) << " down\n";
    }
    void Let(Input::Key key)
    {
        if (!Input().currentKeys[key]) return;
        Release(key);
        script << SystemEngine::system->frameCount + 1 << " key " << static_cast<int>(key) << " up\n";
    }
    void Push(Input::Key key)
    {
        Hold(key);
        Step();
        Let(key);
        Step();
    }
    // A whole jump: Space goes down here and stays held until the jump stops rising (a
    // jump let go of early is lower), while the frames go on as after a press.
    void Spring()
    {
        Hold(Input::Space);
        springFrames = 0;
        Step();
        Step();
    }
    // Frames of the game, with Space let go once a Spring has reached its top.
    void Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i) {
            GameTest::Step();
            if (springFrames < 0) continue;
            ++springFrames;
            const Player* hero = Find("Player") ? Hero() : nullptr;
            const bool rising = hero && hero->rigidbody && hero->rigidbody->velocity.y > 0.0f;
            if (springFrames > 120 || (springFrames >= 2 && !rising)) {
                Let(Input::Space);
                springFrames = -1;
            }
        }
    }
    bool StepUntil(const std::function<bool()>& done, int limit)
    {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }

    Player* Hero() const { return Get<Player>("Player"); }
    BookManager* Book() const { return Get<BookManager>("Game Logic"); }
    // An object's x on the player's page.
    float PageX(GameObject* object) const
    {
        return Game::WorldPosition(object).x - (Game::WorldPosition(Find("Player")).x - At().x);
    }
    // Stomps `enemy` (an object named "Enemy"): waits until it is `near` to `far` ahead,
    // jumps at it and steers in the air to come down on it; tries a few times.
    void Pounce(GameObject* enemy, float near, float far)
    {
        const std::size_t before = GameObject::FindAll("Enemy").size();
        auto gone = [&] { return GameObject::FindAll("Enemy").size() < before; };
        for (int tries = 0; tries < 4 && !gone(); ++tries) {
            StepUntil(
                [&] {
                    if (gone()) return true;
                    const float d = PageX(enemy) - At().x;
                    return d > near && d < far;
                },
                1200);
            if (gone()) break;
            Hold(Input::Right);
            Spring();
            for (int f = 0; f < 200 && !gone(); ++f) {
                const float d = PageX(enemy) - At().x;
                Let(d > 0.1f ? Input::Left : Input::Right);
                if (std::fabs(d) > 0.1f) Hold(d > 0.1f ? Input::Right : Input::Left);
                else Let(Input::Left);
                Step();
                if (f > 5 && Grounded()) break;
            }
            Let(Input::Right);
            Let(Input::Left);
            StepUntil([&] { return Grounded(); }, 200);
        }
        ASSERT_TRUE(StepUntil(gone, 300)) << Where("stomping an enemy");
    }
    // The player's position on its page (page-local x, y), also while a platform carries it.
    Vector3 At() const
    {
        GameObject* player = Find("Player");
        GameObject* page = player->GetParent();
        auto isPage = [](const GameObject* o) { return o->GetName().find("Page") != std::string::npos; };
        for (int up = 0; page && !isPage(page) && up < 4 && page->GetParent() != page; ++up) page = page->GetParent();
        return Game::WorldPosition(player) - (page ? Game::WorldPosition(page) : Vector3());
    }
    bool Grounded() const { return Hero()->grounded && std::fabs(Hero()->rigidbody->velocity.y) < 0.01f; }

    // Holds the direction until the player passes `x`, then jumps and keeps going until it
    // has landed.
    void JumpAt(float x)
    {
        Hold(Input::Right);
        ASSERT_TRUE(StepUntil([&] { return At().x >= x; }, 600)) << Where("reaching " + std::to_string(x));
        Spring();
        ASSERT_TRUE(StepUntil([&] { return Grounded(); }, 300)) << Where("landing");
        if (std::getenv("LUMORA_TRACE_PLAYTHROUGH"))
            std::cerr << Where("landed after a jump at " + std::to_string(x)) << "\n";
    }
    void RunTo(float x)
    {
        Hold(Input::Right);
        ASSERT_TRUE(StepUntil([&] { return At().x >= x; }, 600)) << Where("running to " + std::to_string(x));
    }
    // Jumps at `takeoff` (running right) and stops in the air over `stop` (letting go of
    // the key stops the player at once in the air), or straight up when not running.
    void Leap(float takeoff, float stop)
    {
        Hold(Input::Right);
        ASSERT_TRUE(StepUntil([&] { return At().x >= takeoff; }, 600)) << Where("reaching " + std::to_string(takeoff));
        if (stop <= takeoff) {
            Let(Input::Right);
            ASSERT_TRUE(StepUntil([&] { return Grounded() && std::fabs(Hero()->rigidbody->velocity.x) < 0.01f; }, 120));
        }
        Spring();
        if (stop > takeoff) {
            ASSERT_TRUE(StepUntil([&] { return At().x >= stop; }, 300)) << Where("flying to " + std::to_string(stop));
            Let(Input::Right);
        }
        ASSERT_TRUE(StepUntil([&] { return Grounded(); }, 300)) << Where("landing");
        if (std::getenv("LUMORA_TRACE_PLAYTHROUGH"))
            std::cerr << Where("landed after a leap at " + std::to_string(takeoff)) << "\n";
    }
    void DropDown()
    {
        Let(Input::Right);
        ASSERT_TRUE(StepUntil([&] { return Grounded(); }, 300)) << Where("settling");
        const float y = At().y;
        Hold(Input::Down);
        Step();
        Push(Input::Space);
        Let(Input::Down);
        ASSERT_TRUE(StepUntil([&] { return Grounded() && At().y < y - 0.5f; }, 300)) << Where("dropping");
    }
    // Runs right into the page's portal and waits for the next page (or the end menu).
    void Portal()
    {
        const unsigned page = Book()->currentPage;
        Hold(Input::Right);
        ASSERT_TRUE(StepUntil([&] { return Book()->turning.load(); }, 900)) << Where("the portal");
        Let(Input::Right);
        ASSERT_TRUE(StepUntil([&] { return !Book()->turning && Book()->currentPage == page + 1; }, 1200));
        const bool picture = Book()->pages[Book()->currentPage].page &&
                             Book()->pages[Book()->currentPage].page->FindInChildren("Cut Scene", false);
        if (Book()->currentPage + 1 < Book()->pages.size() && !picture) {
            ASSERT_TRUE(StepUntil([&] { return Hero()->canControl.load(); }, 600)) << "walking in";
        }
        if (std::getenv("LUMORA_TRACE_PLAYTHROUGH")) std::cerr << Where("arrived") << "\n";
    }
    // Holds Left or Right until the player passes `x` (keeps holding).
    void Go(float x)
    {
        const bool right = x > At().x;
        Let(right ? Input::Left : Input::Right);
        Hold(right ? Input::Right : Input::Left);
        ASSERT_TRUE(StepUntil([&] { return right ? At().x >= x : At().x <= x; }, 900))
            << Where("going to " + std::to_string(x));
    }
    // Lets go of the arrows and waits until the player stands still.
    void Stop()
    {
        Let(Input::Right);
        Let(Input::Left);
        ASSERT_TRUE(StepUntil([&] { return Grounded() && std::fabs(Hero()->rigidbody->velocity.x) < 0.01f; }, 300))
            << Where("stopping");
    }
    // Jumps where it is (keeping whatever arrow is held) and waits for the landing.
    void Jump()
    {
        Spring();
        ASSERT_TRUE(StepUntil([&] { return Grounded(); }, 300)) << Where("landing");
    }
    void WaitFor(const std::function<bool()>& done, int limit, const std::string& what)
    {
        ASSERT_TRUE(StepUntil(done, limit)) << Where("waiting for " + what);
    }
    // Starts the book's level straight away at its first play page (for trying pages).
    void OpenBook(unsigned book)
    {
        BookManager::currentBook = book;
        LevelManager::LoadLevel("Assets/Levels/Book 0" + std::to_string(book) + ".lumora");
        SystemEngine::system->Update();
        ASSERT_TRUE(StepUntil([&] { return Book() && Book()->currentPage == 1 && !Book()->turning; }, 600));
        ASSERT_TRUE(StepUntil([&] { return Hero()->canControl.load(); }, 600));
    }
    // Turns pages without playing them until `page` is in play.
    void SkipTo(unsigned page)
    {
        while (Book()->currentPage < page) {
            const unsigned from = Book()->currentPage;
            Book()->TurnPage();
            ASSERT_TRUE(StepUntil([&] { return !Book()->turning && Book()->currentPage == from + 1; }, 1200));
            ASSERT_TRUE(StepUntil([&] { return Hero()->canControl.load(); }, 600));
        }
    }
    std::string Where(const std::string& what) const
    {
        std::ostringstream text;
        const Vector3 at = At();
        GameObject* player = Find("Player");
        text << "frame " << SystemEngine::system->frameCount << ", page " << Book()->currentPage << ", " << what
             << ": player at (" << at.x << ", " << at.y << ")"
             << " under " << (player->GetParent() ? player->GetParent()->GetName() : "nothing") << ", world x "
             << Game::WorldPosition(player).x << ", health " << Hero()->health;
        return text.str();
    }

    std::ostringstream script;
};

} // namespace GameTesting
