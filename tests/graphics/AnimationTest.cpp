#include "graphics/Animation.h"

#include "core/Clock.h"
#include "reflection/Serialiser.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Steps of 1/16 s and frames of 1/8 s are exact in binary, so the virtual clock and
// the float sums agree to the last bit.
constexpr float kStep = 0.0625f;

class AnimationTest : public ::testing::Test {
protected:
    void SetUp() override { EngineClock::SetDeterministic(true); }
    void TearDown() override { EngineClock::SetDeterministic(false); }

    std::unique_ptr<Animation> Make(unsigned columns, unsigned rows)
    {
        std::unique_ptr<Animation> animation(static_cast<Animation*>(Reflection::Access::New<Animation>()));
        animation->columns = columns;
        animation->rows = rows;
        animation->AnimationAwake();
        return animation;
    }
    // Advances the clock by one step and updates.
    static void Step(Animation& animation, float timeScale = 1.0f, float seconds = kStep)
    {
        EngineClock::Advance(seconds);
        animation.AnimationUpdate(timeScale);
    }
};

template <class Callable> std::string Failure(Callable&& call)
{
    try {
        call();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(nothing thrown)";
}

} // namespace

TEST_F(AnimationTest, FramesOfASheetAreOffsetsRowByRow)
{
    auto animation = Make(4, 2);
    EXPECT_FLOAT_EQ(animation->GetFrameSize().x, 0.25f);
    EXPECT_FLOAT_EQ(animation->GetFrameSize().y, 0.5f);
    AnimationState& run = animation->AddAnimationState("Run", 4, 7);
    EXPECT_EQ(run.startUV, Vector2(0.0f, 0.5f));
    EXPECT_EQ(run.endUV, Vector2(0.75f, 0.5f));
    EXPECT_FALSE(run.isLoop);
    EXPECT_FLOAT_EQ(run.secondsPerFrame, 1.0f);
    animation->SetIndex(5);
    EXPECT_FLOAT_EQ(animation->GetOffset().x, 0.25f);
    EXPECT_FLOAT_EQ(animation->GetOffset().y, 0.5f);
    EXPECT_EQ(animation->GetIndex(), 5u);
    EXPECT_EQ(animation->GetState().index, static_cast<unsigned>(Animation::Stopped));
}

TEST_F(AnimationTest, OneShotAndLoopingStatesStepOneFramePerDuration)
{
    // After each update of 1/16 s with 1/8 s per frame: a frame stays for its duration
    // plus one update, and the step past the last frame decides the end.
    struct Case {
        bool loop;
        std::vector<unsigned> frames;
        std::vector<bool> paused;
    };
    const Case cases[] = {
        {false, {0, 0, 1, 1, 2, 2, 2, 2, 2}, {0, 0, 0, 0, 0, 0, 1, 1, 1}},
        {true, {0, 0, 1, 1, 2, 2, 0, 0, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        auto animation = Make(4, 1);
        AnimationState& state = animation->AddAnimationState("Shot", 0, 2);
        state.secondsPerFrame = 0.125f;
        state.isLoop = c.loop;
        animation->ChangeAnimationState("Shot");
        animation->Play();
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            Step(*animation);
            EXPECT_EQ(animation->GetIndex(), c.frames[i]) << (c.loop ? "loop" : "once") << " update " << i + 1;
            EXPECT_EQ(animation->IsPaused(), c.paused[i]) << (c.loop ? "loop" : "once") << " update " << i + 1;
        }
    }
}

TEST_F(AnimationTest, LongGapAdvancesOneFrameAndZeroScaleMakesNoTimeUp)
{
    auto animation = Make(8, 1);
    AnimationState& state = animation->AddAnimationState("Walk", 0, 7);
    state.secondsPerFrame = 0.125f;
    state.isLoop = true;
    animation->ChangeAnimationState("Walk");
    animation->Play();

    Step(*animation, 1.0f, 10.0f); // ten seconds unseen: the time is added once
    EXPECT_EQ(animation->GetIndex(), 0u);
    EXPECT_FLOAT_EQ(animation->GetElapsed(), 10.0f);
    Step(*animation);
    EXPECT_EQ(animation->GetIndex(), 1u); // still only one frame

    // Paused time: nothing advances and the clock reading still moves on.
    const float elapsed = animation->GetElapsed();
    for (int i = 0; i < 4; ++i) Step(*animation, 0.0f, 1.0f);
    EXPECT_EQ(animation->GetIndex(), 1u);
    EXPECT_FLOAT_EQ(animation->GetElapsed(), elapsed);
    Step(*animation, 1.0f);
    EXPECT_FLOAT_EQ(animation->GetElapsed(), elapsed + kStep); // the last step only, not the pause
    EXPECT_EQ(animation->GetIndex(), 1u);
    // The time scale scales the time added.
    Step(*animation, 0.5f);
    EXPECT_EQ(animation->GetIndex(), 2u);
    EXPECT_FLOAT_EQ(animation->GetElapsed(), kStep * 0.5f);
}

TEST_F(AnimationTest, WideSheetsStepThroughEveryFrameAndRow)
{
    // Summing 1/12 twelve times stops short of 1 in single precision; the frame must
    // still move to the next row rather than past the image's right edge.
    for (unsigned columns : {3u, 11u, 12u, 19u}) {
        auto animation = Make(columns, 3);
        AnimationState& all = animation->AddAnimationState("All", 0, columns * 3 - 1);
        all.secondsPerFrame = 0.0f;
        all.isLoop = true;
        animation->ChangeAnimationState("All");
        animation->Play();
        Step(*animation); // elapsed 0 >= 0: every update steps
        for (unsigned frame = 1; frame < columns * 3; ++frame) {
            ASSERT_EQ(animation->GetIndex(), frame) << columns << " columns";
            EXPECT_LT(animation->GetOffset().x, 1.0f - 0.5f / static_cast<float>(columns)) << columns;
            EXPECT_FLOAT_EQ(animation->GetOffset().y, static_cast<float>(frame / columns) / 3.0f) << columns;
            Step(*animation);
        }
        EXPECT_EQ(animation->GetIndex(), 0u) << columns << " columns: back to the first frame";
    }
}

TEST_F(AnimationTest, PlayStatesAndStateSwitching)
{
    auto animation = Make(4, 2);
    animation->AddAnimationState("Idle", 0, 1);
    animation->AddAnimationState("Jump", 4, 6);

    animation->Stop(); // no current state: the play state only
    EXPECT_EQ(animation->GetState().index, static_cast<unsigned>(Animation::Stopped));
    EXPECT_EQ(animation->GetCurrentIndex(), -1);

    animation->ChangeAnimationState("Jump");
    EXPECT_EQ(animation->GetCurrentIndex(), 1);
    EXPECT_EQ(animation->GetIndex(), 4u);
    EXPECT_EQ(animation->GetState().index, static_cast<unsigned>(Animation::Stopped)); // unchanged
    animation->Play();
    EXPECT_EQ(animation->GetState().GetName(), "Playing");
    animation->SetIndex(6);
    animation->Pause();
    EXPECT_TRUE(animation->IsPaused());
    animation->Stop(); // rewinds to the state's first frame
    EXPECT_EQ(animation->GetIndex(), 4u);
    EXPECT_FALSE(animation->IsPaused());

    // An unknown name changes nothing.
    animation->SetIndex(5);
    animation->ChangeAnimationState("Fly");
    EXPECT_EQ(animation->GetCurrentIndex(), 1);
    EXPECT_EQ(animation->GetIndex(), 5u);
    EXPECT_EQ(animation->GetState().index, static_cast<unsigned>(Animation::Stopped));

    // Paused past the end (after SetIndex): snaps to the last frame and stays paused.
    animation->Pause();
    animation->SetIndex(7);
    Step(*animation);
    EXPECT_EQ(animation->GetIndex(), 6u);
    EXPECT_TRUE(animation->IsPaused());
}

TEST_F(AnimationTest, StateListErrors)
{
    auto animation = Make(4, 1);
    animation->AddAnimationState("Idle", 0, 1);
    EXPECT_EQ(Failure([&] { animation->AddAnimationState("Idle", 2, 3); }), "Duplicated animation state name!");
    EXPECT_EQ(animation->GetStates().size(), 1u);
    EXPECT_EQ(Failure([&] { animation->GetAnimationState("Run"); }), "Animation State not found");
    EXPECT_EQ(Failure([&] { animation->GetCurrentAnimationState(); }), "Animation State no longer available");
    EXPECT_EQ(&animation->GetAnimationState("Idle"), &animation->GetStates()[0]);

    // Without a current state an update does nothing at all.
    animation->Play();
    Step(*animation);
    EXPECT_EQ(animation->GetIndex(), 0u);

    // The current state removed: updates throw, whatever the play state, except with
    // time stopped.
    animation->ChangeAnimationState("Idle");
    animation->RemoveAnimationState("Idle");
    animation->RemoveAnimationState("Nothing"); // unknown: nothing happens
    EXPECT_EQ(animation->GetCurrentIndex(), 0);
    animation->Stop();
    EXPECT_EQ(Failure([&] { Step(*animation); }), "Animation State no longer available");
    EXPECT_EQ(Failure([&] { Step(*animation, 0.0f); }), "(nothing thrown)");
}

TEST_F(AnimationTest, PlayOnAwakeStartsTheFirstState)
{
    auto animation = Make(4, 2);
    animation->AddAnimationState("Blink", 2, 3);
    animation->playOnAwake = true;
    animation->AnimationAwake();
    EXPECT_EQ(animation->GetState().index, static_cast<unsigned>(Animation::Playing));
    EXPECT_EQ(animation->GetCurrentIndex(), 0);
    EXPECT_EQ(animation->GetIndex(), 2u);
}

TEST_F(AnimationTest, DocumentKeepsTheStatesAndNothingOfThePlay)
{
    auto animation = Make(4, 2);
    AnimationState& run = animation->AddAnimationState("Run", 4, 7);
    run.isLoop = true;
    run.secondsPerFrame = 0.25f;
    animation->AddAnimationState("Die", 1, 3);
    animation->playOnAwake = false;
    animation->ChangeAnimationState("Run");
    animation->Play();

    Serialisation::Serialiser writer;
    writer.Element("Animation", *animation);
    const std::string text = writer.GetText();
    EXPECT_EQ(text.rfind("<Animation type=\"Animation\">\n<PlayOnAwake type=\"bool\">0</PlayOnAwake>\n"
                         "<AnimationStatesList>\n<Item type=\"AnimationState\">\n"
                         "<Name type=\"std::string\">Run</Name>\n<StartIndex type=\"unsigned int\">4</StartIndex>\n"
                         "<EndIndex type=\"unsigned int\">7</EndIndex>\n<IsLoop type=\"bool\">1</IsLoop>\n"
                         "<SecondsPerFrame type=\"float\">0.250000</SecondsPerFrame>\n</Item>\n",
                         0),
              0u)
        << text;

    auto read = Make(1, 1);
    Serialisation::Serialiser reader(text);
    reader.Element("Animation", *read);
    ASSERT_EQ(read->GetStates().size(), 2u);
    EXPECT_EQ(read->GetStates()[0], animation->GetStates()[0]);
    EXPECT_TRUE(read->GetStates()[0].isLoop);
    EXPECT_FLOAT_EQ(read->GetStates()[0].secondsPerFrame, 0.25f);
    EXPECT_EQ(read->GetStates()[1].GetName(), "Die");
    EXPECT_FALSE(read->GetStates()[1].isLoop);
    EXPECT_EQ(read->GetCurrentIndex(), -1);
    EXPECT_EQ(read->GetState().index, static_cast<unsigned>(Animation::Stopped));
    // Offsets come from the grid at awake.
    read->columns = 4;
    read->rows = 2;
    read->AnimationAwake();
    EXPECT_EQ(read->GetStates()[0].startUV, Vector2(0.0f, 0.5f));
    EXPECT_EQ(read->GetStates()[1].endUV, Vector2(0.75f, 0.0f));
}
