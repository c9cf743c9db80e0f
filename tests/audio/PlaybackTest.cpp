// Channel behaviour of the sound library, checked on offline-mixed output.

#include "AudioTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace AudioTest;
using SoundLib::Channel;
using SoundLib::Result;

namespace {

// Largest difference between out[from...] and expected[...] scaled by `gain`, over
// `count` samples.
float MaxError(const std::vector<float>& out, std::size_t from, const std::vector<float>& expected,
               std::size_t expectedFrom, std::size_t count, float gain = 1.0f)
{
    // Offsets and count are in samples; frame f of stereo output starts at sample 2f.
    float worst = 0.0f;
    for (std::size_t i = 0; i < count; ++i)
        worst = std::max(worst, std::fabs(out[from + i] - expected[expectedFrom + i] * gain));
    return worst;
}

float MaxAbs(const std::vector<float>& out, std::size_t from = 0, std::size_t count = SIZE_MAX)
{
    float peak = 0.0f;
    // Comparing i - from with count avoids overflow when count is the default SIZE_MAX.
    for (std::size_t i = from; i < out.size() && i - from < count; ++i) peak = std::max(peak, std::fabs(out[i]));
    return peak;
}

std::vector<float> Constant(std::size_t frames, float value) { return std::vector<float>(frames * 2, value); }

} // namespace

TEST(SoundPlayback, SineClipPlaysAtTheChannelVolume)
{
    Offline audio;
    const std::vector<float> clip = Sine(4800, 1000.0, 0.8f, 48000, 2);
    SoundLib::Sound* sound = audio.Load(clip, "sine");
    // Covers silence (0) and a gain above 1 (1.5, which gives a peak of 1.2).
    for (float volume : {1.0f, 0.5f, 0.25f, 0.0f, 1.5f}) {
        SCOPED_TRACE(volume);
        Channel channel = audio.Play(sound);
        EXPECT_EQ(channel.setVolume(volume), Result::Ok);
        float stored = -1.0f;
        EXPECT_EQ(channel.getVolume(&stored), Result::Ok);
        // The volume is stored exactly as set, even above 1.
        EXPECT_EQ(stored, volume);
        std::vector<float> out = audio.Render(4800);
        EXPECT_LT(MaxError(out, 0, clip, 0, clip.size(), volume), 1e-6f);
        EXPECT_NEAR(MaxAbs(out), 0.8f * volume, 1e-3f);
        // The clip has exactly 4800 frames: it has ended with the last one.
        EXPECT_FALSE(IsPlaying(channel));
    }
}

TEST(SoundPlayback, LoopOffEndsAfterTheLastFrame)
{
    Offline audio;
    // 1000 stereo frames, so the comparisons below use 2000 samples.
    const std::vector<float> clip = Ramp(1000);
    SoundLib::Sound* sound = audio.Load(clip, "ramp");
    Channel channel = audio.Play(sound);
    std::vector<float> out = audio.Render(600);
    EXPECT_TRUE(IsPlaying(channel));
    std::uint64_t position = 0;
    EXPECT_EQ(channel.getPosition(&position), Result::Ok);
    // The position counts frames played: 600 after rendering 600.
    EXPECT_EQ(position, 600u);
    std::vector<float> rest = audio.Render(600);
    out.insert(out.end(), rest.begin(), rest.end());
    EXPECT_EQ(MaxError(out, 0, clip, 0, 2000), 0.0f);
    // After the clip's 1000 frames, the remaining 200 frames are silent.
    EXPECT_EQ(MaxAbs(out, 2000), 0.0f);
    EXPECT_FALSE(IsPlaying(channel));
    // An ended channel's handle is refused afterwards.
    EXPECT_EQ(channel.setVolume(0.5f), Result::InvalidHandle);
    EXPECT_EQ(channel.stop(), Result::InvalidHandle);
}

TEST(SoundPlayback, LoopNormalWrapsAndLoopCountLimitsIt)
{
    Offline audio;
    const std::vector<float> clip = Ramp(1000);
    SoundLib::Sound* sound = audio.Load(clip, "ramp");
    ASSERT_EQ(sound->setMode(SoundLib::LoopNormal), Result::Ok);

    // Forever (the default loop count of -1).
    Channel forever = audio.Play(sound);
    // Looping, frame f plays clip frame f % 1000, checked on the left channel every 250 frames;
    // 10500 % 1000 leaves the position at 500.
    std::vector<float> out = audio.Render(10500);
    for (std::size_t frame = 0; frame < 10500; frame += 250)
        ASSERT_EQ(out[2 * frame], clip[2 * (frame % 1000)]) << "frame " << frame;
    EXPECT_TRUE(IsPlaying(forever));
    std::uint64_t position = 0;
    forever.getPosition(&position);
    EXPECT_EQ(position, 500u);
    forever.stop();

    // A loop count of n plays the clip n + 1 times.
    struct Case {
        int loopCount;
        std::size_t passes;
    };
    // Each case is a loop count and the number of full passes. Rendering 6000 frames (12000
    // samples) covers every case; for a count of 3 the silence starts at sample 8000, frame 4000.
    for (Case c : {Case{0, 1}, Case{1, 2}, Case{3, 4}}) {
        SCOPED_TRACE(c.loopCount);
        // The count is set on the sound, so it applies to the Play that follows.
        ASSERT_EQ(sound->setLoopCount(c.loopCount), Result::Ok);
        Channel channel = audio.Play(sound);
        std::vector<float> played = audio.Render(6000);
        for (std::size_t pass = 0; pass < c.passes; ++pass)
            EXPECT_EQ(MaxError(played, pass * 2000, clip, 0, 2000), 0.0f);
        EXPECT_EQ(MaxAbs(played, c.passes * 2000), 0.0f);
        EXPECT_FALSE(IsPlaying(channel));
    }
}

TEST(SoundPlayback, SoundModeAppliesToLaterPlaysAndChannelModeToThePlayingOne)
{
    Offline audio;
    const std::vector<float> clip = Ramp(1000);
    SoundLib::Sound* sound = audio.Load(clip, "ramp");
    // Started before the mode change, this channel keeps loop off.
    Channel once = audio.Play(sound); // loop off
    sound->setMode(SoundLib::LoopNormal);
    Channel looping = audio.Play(sound);
    // After 1500 frames once has ended at frame 1000, while looping is halfway through its second
    // pass.
    audio.Render(1500);
    EXPECT_FALSE(IsPlaying(once));
    EXPECT_TRUE(IsPlaying(looping));

    // Loop off on the channel: the current pass finishes, then the channel ends.
    EXPECT_EQ(looping.setMode(SoundLib::LoopOff), Result::Ok);
    SoundLib::Mode mode = SoundLib::LoopNormal;
    looping.getMode(&mode);
    EXPECT_EQ(mode, SoundLib::LoopOff);
    std::vector<float> out = audio.Render(1000);
    // The 500 remaining frames of the pass match clip samples 1000..1999, and from sample 1000 on
    // the output is silent.
    EXPECT_EQ(MaxError(out, 0, clip, 1000, 1000), 0.0f);
    EXPECT_EQ(MaxAbs(out, 1000), 0.0f);
    EXPECT_FALSE(IsPlaying(looping));
    // A mode value outside the defined ones is refused.
    EXPECT_EQ(sound->setMode(static_cast<SoundLib::Mode>(3)), Result::InvalidParam);
}

TEST(SoundPlayback, PauseHoldsThePlacePositionAndResumeContinues)
{
    Offline audio;
    const std::vector<float> clip = Ramp(4000);
    SoundLib::Sound* sound = audio.Load(clip, "ramp");
    Channel channel = audio.Play(sound);
    // 300 frames play before the pause, so playback resumes at clip sample 600.
    audio.Render(300);
    EXPECT_EQ(channel.setPaused(true), Result::Ok);
    bool paused = false;
    EXPECT_EQ(channel.getPaused(&paused), Result::Ok);
    EXPECT_TRUE(paused);
    EXPECT_EQ(MaxAbs(audio.Render(500)), 0.0f);
    EXPECT_TRUE(IsPlaying(channel)); // a paused channel still plays
    EXPECT_EQ(channel.setPaused(false), Result::Ok);
    std::vector<float> out = audio.Render(200);
    EXPECT_EQ(MaxError(out, 0, clip, 600, 400), 0.0f);

    // Started paused: silent until unpaused, then from the first frame.
    Channel waiting = audio.Play(sound, true);
    channel.stop();
    EXPECT_EQ(MaxAbs(audio.Render(100)), 0.0f);
    waiting.setPaused(false);
    EXPECT_EQ(MaxError(audio.Render(100), 0, clip, 0, 200), 0.0f);
}

// The engine's fade-out: fade points from the channel's parent clock to the clock
// `seconds` later, and a scheduled stop there.
TEST(SoundPlayback, FadeOutReachesZeroAtTheEndClockAndStopsTheChannel)
{
    Offline audio;
    const std::vector<float> clip = Constant(1000, 0.5f);
    SoundLib::Sound* sound = audio.Load(clip, "constant");
    sound->setMode(SoundLib::LoopNormal);
    Channel channel = audio.Play(sound);
    const float volume = 0.8f;
    channel.setVolume(volume);
    // 1234 frames rendered put the parent clock at 1234.
    audio.Render(1234);

    SoundLib::System* system = nullptr;
    ASSERT_EQ(channel.getSystemObject(&system), Result::Ok);
    int rate = 0;
    system->getSoftwareFormat(&rate, nullptr);
    std::uint64_t own = 0, parent = 0;
    ASSERT_EQ(channel.getDSPClock(&own, &parent), Result::Ok);
    ASSERT_EQ(parent, 1234u);
    const float seconds = 2.0f;
    // Computed in float as the fade code does: 48000 x 2 + 1234 = 97234, exact because it is below
    // 2^24.
    const std::uint64_t end =
        static_cast<std::uint64_t>(static_cast<float>(rate) * seconds + static_cast<float>(parent));
    ASSERT_EQ(end, 1234u + 96000u);
    EXPECT_EQ(channel.addFadePoint(parent, volume), Result::Ok);
    EXPECT_EQ(channel.addFadePoint(end, 0.0f), Result::Ok);
    // The final true makes the channel stop at the end clock instead of pausing.
    EXPECT_EQ(channel.setDelay(0, end, true), Result::Ok);
    EXPECT_EQ(channel.setPaused(false), Result::Ok);

    // Frames parent .. end - 1: 0.5 x channel volume x the fade's linear ramp.
    std::vector<float> out = audio.Render(96000);
    float worst = 0.0f;
    for (std::size_t k = 0; k < 96000; ++k) {
        // The fade value and the channel volume both multiply: at k = 0 the sample is 0.5 x 0.8 x
        // 0.8 = 0.32.
        const float fade = volume * (1.0f - static_cast<float>(k) / 96000.0f);
        worst = std::max(worst, std::fabs(out[2 * k] - 0.5f * volume * fade));
    }
    EXPECT_LT(worst, 1e-5f);
    EXPECT_GT(out[2 * 95999], 0.0f);  // still sounding on the last frame before the end
    EXPECT_FALSE(IsPlaying(channel)); // stopped exactly at the end clock
    EXPECT_EQ(MaxAbs(audio.Render(2000)), 0.0f);
}

TEST(SoundPlayback, FadeInFromPauseRampsUpToTheVolume)
{
    Offline audio;
    const std::vector<float> clip = Constant(1000, 0.5f);
    SoundLib::Sound* sound = audio.Load(clip, "constant");
    sound->setMode(SoundLib::LoopNormal);
    Channel channel = audio.Play(sound);
    const float volume = 0.6f;
    channel.setVolume(volume);
    // Pausing after 100 frames and rendering 100 more puts the parent clock at 200, ahead of the
    // channel's position.
    audio.Render(100);
    channel.setPaused(true);
    audio.Render(100);

    std::uint64_t parent = 0;
    channel.getDSPClock(nullptr, &parent);
    // Half a second at 48000 Hz: the ramp spans 24000 frames.
    const std::uint64_t end = static_cast<std::uint64_t>(48000.0f * 0.5f + static_cast<float>(parent));
    channel.addFadePoint(parent, 0.0f);
    channel.addFadePoint(end, volume);
    channel.setPaused(false);
    std::vector<float> out = audio.Render(30000);
    // The fade starts at 0, so the first frame is silent.
    EXPECT_EQ(out[0], 0.0f);
    float worst = 0.0f;
    for (std::size_t k = 0; k < 24000; ++k) {
        const float fade = volume * static_cast<float>(k) / 24000.0f;
        worst = std::max(worst, std::fabs(out[2 * k] - 0.5f * volume * fade));
    }
    EXPECT_LT(worst, 1e-5f);
    // Past the end point the level holds at 0.5 x 0.6 x 0.6 = 0.18.
    for (std::size_t k = 24000; k < 30000; k += 500) EXPECT_FLOAT_EQ(out[2 * k], 0.5f * volume * volume);
    EXPECT_TRUE(IsPlaying(channel));
}

TEST(SoundPlayback, FadePointsInThePastAreDroppedSoTheyNeverRunOut)
{
    Offline audio;
    SoundLib::Sound* sound = audio.Load(Constant(1000, 0.5f), "constant");
    sound->setMode(SoundLib::LoopNormal);
    Channel channel = audio.Play(sound);
    // Each round adds two points and then renders 200 frames past both; 80 additions succeed only
    // because points already passed are dropped.
    for (int round = 0; round < 40; ++round) {
        std::uint64_t now = 0;
        channel.getDSPClock(nullptr, &now);
        ASSERT_EQ(channel.addFadePoint(now, 1.0f), Result::Ok) << round;
        ASSERT_EQ(channel.addFadePoint(now + 100, 0.5f), Result::Ok) << round;
        audio.Render(200);
    }
    std::uint64_t now = 0;
    channel.getDSPClock(nullptr, &now);
    // Exactly MaxFadePoints - 1 future points fit here before the table is full.
    for (int i = 0; i < SoundLib::MaxFadePoints - 1; ++i)
        ASSERT_EQ(channel.addFadePoint(now + 10 + i, 1.0f), Result::Ok);
    EXPECT_EQ(channel.addFadePoint(now + 100, 1.0f), Result::TooManyFadePoints);
    // Removing the range now+1..now+1000 clears those points and frees room again.
    EXPECT_EQ(channel.removeFadePoints(now + 1, now + 1000), Result::Ok);
    EXPECT_EQ(channel.addFadePoint(now + 100, 1.0f), Result::Ok);
}

TEST(SoundPlayback, DelayedStartAndScheduledPause)
{
    Offline audio;
    const std::vector<float> clip = Ramp(2000);
    SoundLib::Sound* sound = audio.Load(clip, "ramp");
    Channel channel = audio.Play(sound);
    const std::uint64_t now = audio.Clock();
    // Silent for 100 frames, then from the first frame; pauses at now + 400.
    EXPECT_EQ(channel.setDelay(now + 100, now + 400, false), Result::Ok);
    std::vector<float> out = audio.Render(600);
    EXPECT_EQ(MaxAbs(out, 0, 200), 0.0f);
    EXPECT_EQ(MaxError(out, 200, clip, 0, 600), 0.0f);
    EXPECT_EQ(MaxAbs(out, 800), 0.0f);
    bool paused = false;
    channel.getPaused(&paused);
    EXPECT_TRUE(paused);
    EXPECT_TRUE(IsPlaying(channel));
    channel.setPaused(false);
    out = audio.Render(100);
    // Resuming continues at clip frame 300, which is sample 600.
    EXPECT_EQ(MaxError(out, 0, clip, 600, 200), 0.0f);
}

TEST(SoundPlayback, MasterGroupVolumeMutePauseAndStop)
{
    Offline audio;
    const std::vector<float> clip = Ramp(4000);
    SoundLib::Sound* sound = audio.Load(clip, "ramp");
    Channel channel = audio.Play(sound);
    EXPECT_EQ(audio.master.setVolume(0.5f), Result::Ok);
    float volume = 0.0f;
    audio.master.getVolume(&volume);
    EXPECT_EQ(volume, 0.5f);
    // The group volume 0.5 scales the channel's output.
    EXPECT_LT(MaxError(audio.Render(100), 0, clip, 0, 200, 0.5f), 1e-7f);

    EXPECT_EQ(audio.master.setMute(true), Result::Ok);
    bool mute = false;
    audio.master.getMute(&mute);
    EXPECT_TRUE(mute);
    EXPECT_EQ(MaxAbs(audio.Render(100)), 0.0f);
    EXPECT_TRUE(IsPlaying(channel));
    audio.master.setMute(false);
    // Muted channels keep running: frame 200 comes next.
    EXPECT_LT(MaxError(audio.Render(100), 0, clip, 400, 200, 0.5f), 1e-7f);

    audio.master.setPaused(true);
    bool paused = false;
    audio.master.getPaused(&paused);
    EXPECT_TRUE(paused);
    EXPECT_EQ(MaxAbs(audio.Render(100)), 0.0f);
    audio.master.setPaused(false);
    // A paused group holds its channels: frame 300 comes next.
    EXPECT_LT(MaxError(audio.Render(100), 0, clip, 600, 200, 0.5f), 1e-7f);

    // A muted channel is silent alone.
    Channel other = audio.Play(sound);
    other.setMute(true);
    other.getMute(&mute);
    EXPECT_TRUE(mute);
    // The muted second channel adds nothing, so only the first is heard, continuing from clip
    // sample 800.
    EXPECT_LT(MaxError(audio.Render(100), 0, clip, 800, 200, 0.5f), 1e-7f);

    EXPECT_TRUE(IsPlaying(audio.master));
    // Stopping the master group stops every channel in it.
    EXPECT_EQ(audio.master.stop(), Result::Ok);
    EXPECT_FALSE(IsPlaying(channel));
    EXPECT_FALSE(IsPlaying(other));
    EXPECT_FALSE(IsPlaying(audio.master));
    EXPECT_EQ(MaxAbs(audio.Render(100)), 0.0f);
}

TEST(SoundPlayback, AllChannelsBusyTakesOverTheQuietestThenTheOldest)
{
    struct Case {
        int quietSlot;
    }; // -1: all equally loud
    for (Case c : {Case{100}, Case{-1}}) {
        SCOPED_TRACE(c.quietSlot);
        // The argument sets the slot count, so 256 plays fill every slot.
        Offline audio(256);
        SoundLib::Sound* sound = audio.Load(Constant(100, 0.001f), "constant");
        sound->setMode(SoundLib::LoopNormal);
        std::vector<Channel> channels;
        for (int i = 0; i < 256; ++i) {
            channels.push_back(audio.Play(sound));
            // One channel is quieter unless quietSlot is -1.
            if (i == c.quietSlot) channels.back().setVolume(0.1f);
        }
        audio.Render(50);
        // While channels were free, no playing channel was taken over.
        for (const Channel& channel : channels) ASSERT_TRUE(IsPlaying(channel));

        Channel extra = audio.Play(sound);
        EXPECT_TRUE(IsPlaying(extra));
        // The quietest channel is taken over; when all are equally loud, the oldest, slot 0.
        const int taken = c.quietSlot >= 0 ? c.quietSlot : 0;
        for (int i = 0; i < 256; ++i) EXPECT_EQ(IsPlaying(channels[static_cast<std::size_t>(i)]), i != taken) << i;
        // The old handle of that slot no longer controls anything.
        EXPECT_EQ(channels[static_cast<std::size_t>(taken)].setVolume(0.0f), Result::InvalidHandle);
        float volume = 0.0f;
        extra.getVolume(&volume);
        // The new channel starts at volume 1 and does not inherit the replaced channel's 0.1.
        EXPECT_EQ(volume, 1.0f);
    }
}

TEST(SoundPlayback, EndedChannelsFreeTheirSlotsForNewSounds)
{
    Offline audio(4);
    SoundLib::Sound* shortClip = audio.Load(Ramp(100), "short");
    SoundLib::Sound* longClip = audio.Load(Ramp(5000), "long");
    std::vector<Channel> first;
    for (int i = 0; i < 4; ++i) first.push_back(audio.Play(shortClip));
    audio.Render(100);
    // After the short clips end, update frees their slots, so the four long plays find free slots.
    EXPECT_EQ(audio.system->update(), Result::Ok);
    std::vector<Channel> second;
    for (int i = 0; i < 4; ++i) second.push_back(audio.Play(longClip));
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(IsPlaying(first[static_cast<std::size_t>(i)]));
        EXPECT_TRUE(IsPlaying(second[static_cast<std::size_t>(i)]));
    }
    // Four sounds of volume 1 in four slots: the sum of four ramps.
    std::vector<float> out = audio.Render(10);
    EXPECT_FLOAT_EQ(out[0], 4.0f / 8192.0f);
}

TEST(SoundPlayback, StaleHandlesNeverControlTheSoundNowInTheirSlot)
{
    // All three plays share one slot, so ended and stopped hold handles to a slot that current now
    // uses.
    Offline audio(1); // one slot: every new sound reuses it
    const std::vector<float> clip = Ramp(3000);
    SoundLib::Sound* shortClip = audio.Load(Ramp(10), "short");
    SoundLib::Sound* sound = audio.Load(clip, "ramp");
    Channel ended = audio.Play(shortClip);
    audio.Render(10);
    Channel stopped = audio.Play(sound);
    stopped.stop();
    Channel current = audio.Play(sound);

    for (Channel* stale : {&ended, &stopped}) {
        EXPECT_FALSE(IsPlaying(*stale));
        EXPECT_EQ(stale->setVolume(0.0f), Result::InvalidHandle);
        EXPECT_EQ(stale->setPaused(true), Result::InvalidHandle);
        EXPECT_EQ(stale->setMute(true), Result::InvalidHandle);
        EXPECT_EQ(stale->setMode(SoundLib::LoopNormal), Result::InvalidHandle);
        EXPECT_EQ(stale->addFadePoint(0, 0.0f), Result::InvalidHandle);
        EXPECT_EQ(stale->setDelay(0, 1, true), Result::InvalidHandle);
        EXPECT_EQ(stale->stop(), Result::InvalidHandle);
        bool paused = true;
        EXPECT_EQ(stale->getPaused(&paused), Result::InvalidHandle);
        // On a stale handle the getter fails and writes false, replacing the preset true.
        EXPECT_FALSE(paused);
    }
    EXPECT_TRUE(IsPlaying(current));
    // The current channel still plays from the clip's start.
    EXPECT_EQ(MaxError(audio.Render(100), 0, clip, 0, 200), 0.0f);

    // The null handle behaves the same.
    Channel none;
    EXPECT_TRUE(none.isNull());
    EXPECT_FALSE(IsPlaying(none));
    EXPECT_EQ(none.setVolume(1.0f), Result::InvalidHandle);
    EXPECT_EQ(none.stop(), Result::InvalidHandle);
    SoundLib::System* system = audio.system;
    EXPECT_EQ(none.getSystemObject(&system), Result::InvalidHandle);
    // The null handle also clears the output pointer that was preset to audio.system.
    EXPECT_EQ(system, nullptr);
}

TEST(SoundPlayback, SoftwareChannelLimitMixesOnlyTheLoudest)
{
    // Eight slots but only two mixed at once: 0.3 + 0.2 = 0.5, and after a stops, 0.2 + 0.1 = 0.3.
    Offline audio(8, 2);
    SoundLib::Sound* sound = audio.Load(Constant(100, 1.0f), "constant");
    sound->setMode(SoundLib::LoopNormal);
    Channel a = audio.Play(sound), b = audio.Play(sound), c = audio.Play(sound);
    a.setVolume(0.3f);
    b.setVolume(0.2f);
    c.setVolume(0.1f);
    EXPECT_FLOAT_EQ(audio.Render(10)[0], 0.5f);
    EXPECT_TRUE(IsPlaying(c)); // inaudible, not stopped
    a.stop();
    EXPECT_FLOAT_EQ(audio.Render(10)[0], 0.3f);
}

TEST(SoundPlayback, ReleasingASoundStopsItsChannelsOnly)
{
    Offline audio;
    const std::vector<float> kept = Ramp(2000);
    SoundLib::Sound* a = audio.Load(kept, "a");
    SoundLib::Sound* b = audio.Load(Ramp(2000), "b");
    Channel ca = audio.Play(a);
    Channel cb = audio.Play(b);
    audio.Render(100);
    EXPECT_EQ(b->release(), Result::Ok);
    EXPECT_FALSE(IsPlaying(cb));
    EXPECT_TRUE(IsPlaying(ca));
    // a carries on at frame 100 (sample 200), untouched by b's release.
    EXPECT_EQ(MaxError(audio.Render(100), 0, kept, 200, 200), 0.0f);
}

// The mixer runs on its own thread while another thread plays, changes and releases
// sounds; released sample data must never be read again (checked by the sanitizers).
TEST(SoundPlayback, MixingThreadAndControlCallsRunTogether)
{
    // The mixer thread mixes 256-frame blocks until done is set.
    Offline audio(64);
    std::atomic<bool> done{false};
    std::thread mixer([&] {
        std::vector<float> buffer(256 * 2);
        while (!done.load()) audio.system->mix(buffer.data(), 256);
    });
    const std::vector<float> clip = Ramp(3000);
    SoundLib::Sound* sounds[2] = {audio.Load(clip, "x0"), audio.Load(clip, "x1")};
    for (int round = 0; round < 200; ++round) {
        // A reference into the array, so the reloaded sound replaces the released one in place.
        SoundLib::Sound*& sound = sounds[round % 2];
        for (int i = 0; i < 8; ++i) {
            Channel channel = audio.Play(sound);
            // Eight plays per round at volumes 0 to 0.7, each with a 500-frame fade; those with i
            // = 0, 3 and 6 are stopped at once.
            channel.setVolume(0.1f * static_cast<float>(i));
            std::uint64_t now = 0;
            channel.getDSPClock(nullptr, &now);
            channel.addFadePoint(now, 1.0f);
            channel.addFadePoint(now + 500, 0.0f);
            if (i % 3 == 0) channel.stop();
        }
        audio.system->update();
        // The sound is released while its channels may still be mixing, then reloaded under the
        // same name.
        ASSERT_EQ(sound->release(), Result::Ok);
        sound = audio.Load(clip, round % 2 ? "x1" : "x0");
    }
    done = true;
    // The mixer is joined before the last sounds are released, so no mix runs during that release.
    mixer.join();
    sounds[0]->release();
    sounds[1]->release();
    EXPECT_FALSE(IsPlaying(audio.master));
}
