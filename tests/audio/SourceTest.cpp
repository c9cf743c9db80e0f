// Audio sources in a running engine, heard through the offline mixer: playing at a
// volume, looping, pausing, fades, master volume and mute, clip changes, one-shots.

#include "EngineFixture.h"

#include "reflection/Serialiser.h"
#include "scene/LevelManager.h"

using namespace AudioTesting;
using AudioTest::Sine;

namespace {

// Looks up the engine channel in the source's slot and returns its own isPlaying flag, or false
// when the slot has no channel. This tells the mixer's state apart from the source's IsPlaying
// flag, which the tests below show can stay true after the channel has ended or stopped.
bool ChannelPlays(AudioSource* source)
{
    SoundLib::Channel* channel = SystemEngine::system->audio.ChannelAt(source->GetChannelID());
    bool playing = false;
    if (channel) channel->isPlaying(&playing);
    return playing;
}

class SourceTest : public AudioEngineTest {
protected:
    // The base fixture is set up first, then the engine is started, then the clip is written. Each
    // test therefore begins with a running engine and a sine file at sinePath.
    void SetUp() override
    {
        AudioEngineTest::SetUp();
        StartEngine();
        sinePath = WriteClip("sine.wav", sine);
    }

    // 0.1 s of a 1 kHz sine at amplitude 0.8.
    const std::vector<float> sine = Sine(4800, 1000.0, 0.8f, 48000, 2);
    // Filled in by SetUp from WriteClip. Tests pass it to LoadLevel as a source's clip and to
    // ChangeClip as the same-clip case.
    std::string sinePath;
};

} // namespace

TEST_F(SourceTest, SineClipPlaysAtTheSourceVolume)
{
    LoadLevel("level.lumora", {{"Speaker", sinePath, 0.5f}});
    AudioSource* source = SourceOf("Speaker");
    ASSERT_NE(source, nullptr);
    ASSERT_NE(source->GetAudioClip(), nullptr);
    EXPECT_EQ(source->GetAudioClip()->GetFilePath(), sinePath);
    EXPECT_FALSE(source->IsPlaying());
    // Before Play, the mixer adds nothing, so 480 rendered frames are exact zeros.
    EXPECT_EQ(MaxAbs(Render(480)), 0.0f);

    source->Play(); // the volume read from the level
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_FLOAT_EQ(source->GetVolume(), 0.5f);
    // 4800 frames is exactly the clip's length (0.1 s at 48 kHz). The sine vector holds 9600
    // interleaved values, and MaxError compares all of them scaled by 0.5.
    std::vector<float> out = Render(4800);
    EXPECT_LT(MaxError(out, 0, sine, 0, sine.size(), 0.5f), 1e-6f);

    // Each later Play starts the clip again once it has ended, at the volume given.
    for (float volume : {1.0f, 0.25f, 0.0f}) {
        // Each earlier render used up the whole clip, so every Play here restarts from frame 0.
        // Volume 0 expects a silent buffer, since the scaled reference is all zeros.
        SCOPED_TRACE(volume);
        source->Play(volume);
        EXPECT_FLOAT_EQ(source->GetVolume(), volume);
        out = Render(4800);
        EXPECT_LT(MaxError(out, 0, sine, 0, sine.size(), volume), 1e-6f);
    }
    // The clip plays once: after its last frame the output is silent.
    EXPECT_EQ(MaxAbs(Render(960)), 0.0f);
}

TEST_F(SourceTest, LoopOffEndsOnItsOwnAndLoopRepeatsUntilStopped)
{
    LoadLevel("level.lumora", {{"Speaker", sinePath}});
    AudioSource* source = SourceOf("Speaker");
    ASSERT_NE(source, nullptr);
    // Kept so the slot can be checked after the sound ends. The test also relies on a later Play
    // reusing it.
    const unsigned slot = source->GetChannelID();

    source->Play(false, 1.0f);
    EXPECT_FALSE(source->IsLoop());
    // The clip plus 2400 frames more. MaxAbs from index 9600 (sine.size()) covers only that tail,
    // which must be silent because the loop is off.
    std::vector<float> out = Render(4800 + 2400);
    EXPECT_LT(MaxError(out, 0, sine, 0, sine.size()), 1e-6f);
    EXPECT_EQ(MaxAbs(out, sine.size()), 0.0f);
    // The slot is checked only after one engine frame. The release of an ended sound is observed
    // after a Frames call, not after mixing alone.
    Frames(1);
    // Ended by itself: the slot is released, but the source still reports playing.
    EXPECT_FALSE(Engine().channelInUse[slot]);
    EXPECT_TRUE(source->IsPlaying());

    source->Play(true, 1.0f);
    EXPECT_TRUE(source->IsLoop());
    // Three full laps plus 1000 frames. The check after the loop covers the first 2000 values,
    // which are the opening 1000 frames of the fourth lap.
    out = Render(4800 * 3 + 1000);
    for (std::size_t lap = 0; lap < 3; ++lap)
        EXPECT_LT(MaxError(out, lap * sine.size(), sine, 0, sine.size()), 1e-6f) << "lap " << lap;
    EXPECT_LT(MaxError(out, 3 * sine.size(), sine, 0, 2000), 1e-6f);
    Frames(2);
    EXPECT_TRUE(Engine().channelInUse[slot]) << "a looping sound keeps its slot";
    EXPECT_TRUE(ChannelPlays(source));

    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(MaxAbs(Render(1000)), 0.0f);
    Frames(1);
    EXPECT_FALSE(Engine().channelInUse[slot]);
}

TEST_F(SourceTest, PauseKeepsThePlaceAndResumeGoesOnFromIt)
{
    LoadLevel("level.lumora", {{"Speaker", sinePath}});
    AudioSource* source = SourceOf("Speaker");
    ASSERT_NE(source, nullptr);
    // Called while nothing is paused, so it must not start the sound; Play below still starts from
    // frame 0.
    source->Resume(); // nothing paused: no effect
    source->Play(true, 1.0f);
    // 1000 frames played here are 2000 interleaved values. After Resume, the output matches the
    // sine from value 2000 onward, so the 2000 paused frames did not advance the position.
    std::vector<float> out = Render(1000);
    source->Pause();
    EXPECT_EQ(MaxAbs(Render(2000)), 0.0f);
    Frames(1);
    EXPECT_TRUE(ChannelPlays(source)) << "a paused channel still holds its sound";
    EXPECT_TRUE(source->IsPlaying());
    source->Resume();
    out = Render(1000);
    EXPECT_LT(MaxError(out, 0, sine, 2000, 2000), 1e-6f);
}

TEST_F(SourceTest, SecondPlayDoesNotRestartAPlayingSound)
{
    LoadLevel("level.lumora", {{"Speaker", sinePath}});
    AudioSource* source = SourceOf("Speaker");
    ASSERT_NE(source, nullptr);
    source->Play(false, 1.0f);
    std::vector<float> first = Render(1000);
    // Ignored because the first sound is still playing. The 3800 frames rendered next are compared
    // from value 2000, and 2000 + 7600 = 9600 ends exactly at the clip's last frame.
    source->Play(true, 0.3f);
    EXPECT_FALSE(source->IsLoop()) << "loop and volume stay as they were";
    EXPECT_FLOAT_EQ(source->GetVolume(), 1.0f);
    std::vector<float> rest = Render(3800);
    EXPECT_LT(MaxError(rest, 0, sine, 2000, rest.size()), 1e-6f);
    // Ended: the next Play starts from the beginning.
    source->Play();
    std::vector<float> again = Render(4800);
    EXPECT_LT(MaxError(again, 0, sine, 0, sine.size()), 1e-6f);
}

TEST_F(SourceTest, FadeOutRampsToSilenceOverTwoSecondsAndStopsThere)
{
    // A 1 s constant clip, looped, so each output value equals the current gain times 0.5. This
    // makes the fade ramp readable sample by sample.
    const std::string level = WriteClip("level.wav", Constant(48000, 0.5f));
    LoadLevel("level.lumora", {{"Speaker", level}});
    AudioSource* source = SourceOf("Speaker");
    ASSERT_NE(source, nullptr);
    source->Play(true, 0.5f);
    Render(1000);
    source->FadeOut(2.0f);
    const std::size_t length = 96000; // 2 s at 48 kHz
    std::vector<float> out = Render(length + 1000);
    // From the source's volume (0.5 x 0.5) down to 0, one step per frame.
    float worst = 0.0f;
    for (std::size_t k = 0; k < length; ++k) {
        // Linear ramp from 0.25. For example, at k = 48000 (halfway through the 96000 frames) the
        // expected value is 0.25 × 0.5 = 0.125.
        const float expected = 0.25f * (1.0f - static_cast<float>(k) / static_cast<float>(length));
        worst = std::max(worst, std::fabs(out[2 * k] - expected));
        worst = std::max(worst, std::fabs(out[2 * k + 1] - expected));
    }
    EXPECT_LT(worst, 1e-5f);
    EXPECT_FLOAT_EQ(out[0], 0.25f);
    // The last frame of the fade is still above zero, and silence starts exactly at frame 96000.
    EXPECT_GT(out[2 * (length - 1)], 0.0f);
    EXPECT_EQ(MaxAbs(out, 2 * length), 0.0f);
    EXPECT_FALSE(ChannelPlays(source)) << "the channel stops at the end of the fade";
    EXPECT_TRUE(source->IsPlaying());
    Frames(1);
    EXPECT_FALSE(Engine().channelInUse[source->GetChannelID()]);
    // Without a sound in the slot a fade has nothing to act on.
    source->FadeOut(1.0f);
    source->FadeIn(1.0f);
    EXPECT_EQ(MaxAbs(Render(1000)), 0.0f);
}

TEST_F(SourceTest, FadeInRisesFromSilenceToTheSourceVolumeAndUnpauses)
{
    const std::string level = WriteClip("level.wav", Constant(48000, 0.5f));
    LoadLevel("level.lumora", {{"Speaker", level}});
    AudioSource* source = SourceOf("Speaker");
    ASSERT_NE(source, nullptr);
    // Target level 0.5 × 0.8 = 0.4. FadeIn on the paused channel ramps as 0.4 × k / 48000; for
    // example, 0.2 at k = 24000.
    source->Play(true, 0.8f);
    source->Pause();
    EXPECT_EQ(MaxAbs(Render(100)), 0.0f);
    source->FadeIn(1.0f);
    const std::size_t length = 48000;
    std::vector<float> out = Render(length + 2000);
    float worst = 0.0f;
    for (std::size_t k = 0; k < length; ++k)
        worst = std::max(worst, std::fabs(out[2 * k] - 0.4f * static_cast<float>(k) / static_cast<float>(length)));
    EXPECT_LT(worst, 1e-5f);
    // After the 1 s ramp, the remaining 2000 frames (4000 values) hold steady at 0.4.
    EXPECT_LT(MaxError(out, 2 * length, Constant(2000, 0.4f), 0, 4000), 1e-6f);
    EXPECT_TRUE(ChannelPlays(source));
}

TEST_F(SourceTest, MasterVolumeAndListenerMuteActOnEverySound)
{
    // The camera entry's last flag gives it the AudioListener fetched below. The Speaker's two
    // flags set loop and play on awake, so it is already playing when the level loads.
    LoadLevel("level.lumora", {{"Main Camera", "", 1.0f, false, false, true}, {"Speaker", sinePath, 1.0f, true, true}});
    AudioSource* source = SourceOf("Speaker");
    GameObject* camera = GameObject::Find("Main Camera");
    ASSERT_NE(source, nullptr);
    ASSERT_NE(camera, nullptr);
    AudioListener* listener = camera->GetComponent<AudioListener>();
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(Engine().listener, listener);
    EXPECT_FLOAT_EQ(AudioSource::GetMasterVolume(), 1.0f);

    AudioSource::SetMasterVolume(0.5f);
    EXPECT_FLOAT_EQ(AudioSource::GetMasterVolume(), 0.5f);
    std::vector<float> out = Render(4800);
    // The master volume scales the sine, whose amplitude is 0.8, to a peak of 0.4.
    EXPECT_LT(MaxError(out, 0, sine, 0, sine.size(), 0.5f), 1e-6f);

    EXPECT_FALSE(listener->IsMute());
    listener->ToggleMute(true);
    EXPECT_TRUE(listener->IsMute());
    EXPECT_EQ(MaxAbs(Render(4800)), 0.0f);
    listener->ToggleMute(false);
    EXPECT_FALSE(listener->IsMute());
    out = Render(4800);
    EXPECT_LT(MaxError(out, 0, sine, 0, sine.size(), 0.5f), 1e-6f);
    // The source's own mute flag is only stored.
    source->ToggleMute(true);
    EXPECT_TRUE(source->IsMute());
    // The source's mute leaves the output unchanged: the sine amplitude of 0.8 times the master
    // volume of 0.5 gives a peak of 0.4.
    EXPECT_NEAR(MaxAbs(Render(4800)), 0.4f, 1e-3f);
}

TEST_F(SourceTest, PauseAllAndResumeAllLeaveASelfPausedSourcePaused)
{
    LoadLevel("level.lumora", {{"A", WriteClip("a.wav", Constant(4800, 0.1f)), 1.0f, true, true},
                               {"B", WriteClip("b.wav", Constant(4800, 0.2f)), 1.0f, true, true},
                               {"C", WriteClip("c.wav", Constant(4800, 0.4f)), 1.0f, true, true}});
    AudioSource* a = SourceOf("A");
    AudioSource* b = SourceOf("B");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Three constant loops mix by addition: 0.1 + 0.2 + 0.4 = 0.7. With B paused, the sum is 0.1 +
    // 0.4 = 0.5.
    EXPECT_NEAR(Render(100)[0], 0.7f, 1e-6f);
    b->Pause();
    EXPECT_NEAR(Render(100)[0], 0.5f, 1e-6f);
    a->PauseAll();
    EXPECT_EQ(MaxAbs(Render(100)), 0.0f);
    // ResumeAll resumes only what PauseAll paused. B was already paused by itself, so it stays
    // paused until its own Resume.
    a->ResumeAll();
    EXPECT_NEAR(Render(100)[0], 0.5f, 1e-6f) << "B was paused before PauseAll and stays paused";
    a->ResumeAll(); // nothing marked any more
    EXPECT_NEAR(Render(100)[0], 0.5f, 1e-6f);
    b->Resume();
    EXPECT_NEAR(Render(100)[0], 0.7f, 1e-6f);
}

TEST_F(SourceTest, ChangeClipSwitchesSoundsAndKeepsTheSameClipPlaying)
{
    const std::string other = WriteClip("other.wav", Constant(4800, 0.3f));
    LoadLevel("level.lumora", {{"Speaker", sinePath, 1.0f, true, true}});
    AudioSource* source = SourceOf("Speaker");
    ASSERT_NE(source, nullptr);
    Audio* first = source->GetAudioClip();

    // Naming the loaded clip again keeps the same Audio object and leaves the channel playing.
    source->ChangeClip(sinePath);
    EXPECT_EQ(source->GetAudioClip(), first);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_TRUE(ChannelPlays(source)) << "changing to the same clip does not stop it";

    // A different file replaces the clip and stops the source. It stays silent until Play is
    // called.
    source->ChangeClip(other);
    ASSERT_NE(source->GetAudioClip(), nullptr);
    EXPECT_EQ(source->GetAudioClip()->GetFilePath(), other);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(MaxAbs(Render(100)), 0.0f);
    source->Play(false, 1.0f);
    EXPECT_NEAR(Render(100)[0], 0.3f, 1e-6f);

    // A missing file clears the clip and logs exactly one line. After that, Play cannot start
    // anything.
    source->ChangeClip((folder / "missing.wav").string());
    EXPECT_EQ(source->GetAudioClip(), nullptr);
    EXPECT_EQ(CountLogged("Audio File not found: " + (folder / "missing.wav").string()), 1u);
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(MaxAbs(Render(100)), 0.0f);
}

TEST_F(SourceTest, OneShotPlaysBesideTheSourcesOwnSound)
{
    const std::string shot = WriteClip("shot.wav", Constant(1000, 0.5f));
    LoadLevel("level.lumora", {{"Speaker", WriteClip("bed.wav", Constant(4800, 0.1f)), 1.0f, true, true}});
    AudioSource* source = SourceOf("Speaker");
    ASSERT_NE(source, nullptr);
    const unsigned slot = source->GetChannelID();
    // Shot samples are 0.5 × 0.4 = 0.2. Added to the 0.1 bed, this gives 0.3 for frames 0 to 999,
    // and only 0.1 from frame 1000 on.
    source->PlayOneShot(shot, 0.4f);
    std::vector<float> out = Render(2000);
    EXPECT_NEAR(out[0], 0.3f, 1e-6f);
    EXPECT_NEAR(out[2 * 999], 0.3f, 1e-6f);
    EXPECT_NEAR(out[2 * 1000], 0.1f, 1e-6f);
    // The one-shot plays beside the source's sound and leaves its slot and loop flag untouched.
    EXPECT_EQ(source->GetChannelID(), slot);
    EXPECT_TRUE(source->IsLoop());
    EXPECT_TRUE(ChannelPlays(source));
}

TEST_F(SourceTest, PlayOnAwakeLoopStartsWithTheLevelAndStopsWhenItUnloads)
{
    LoadLevel("level.lumora", {{"Music", sinePath, 0.5f, true, true}});
    AudioSource* music = SourceOf("Music");
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_TRUE(music->IsLoop());
    // Two laps: 9600 frames, checked as two consecutive copies of the clip at volume 0.5.
    std::vector<float> out = Render(4800 * 2);
    EXPECT_LT(MaxError(out, 0, sine, 0, sine.size(), 0.5f), 1e-6f);
    EXPECT_LT(MaxError(out, sine.size(), sine, 0, sine.size(), 0.5f), 1e-6f);
    Frames(3);
    EXPECT_TRUE(Engine().channelInUse[music->GetChannelID()]);
    ASSERT_EQ(Engine().sources.size(), 1u);
    EXPECT_EQ(Engine().sources.front(), music);

    // Loading an empty level removes the source from the engine's list, silences the mix and frees
    // every slot.
    LoadLevel("empty.lumora", {});
    EXPECT_TRUE(Engine().sources.empty());
    EXPECT_EQ(MaxAbs(Render(1000)), 0.0f);
    for (bool inUse : Engine().channelInUse) EXPECT_FALSE(inUse);
}

TEST_F(SourceTest, StopAllAudioStopsSourcesAndOneShots)
{
    LoadLevel("level.lumora", {{"Music", sinePath, 1.0f, true, true}});
    // Stops the play-on-awake music. The one-shot then shows that later sounds still play until
    // the second call stops them too.
    AudioSource::StopAllAudio(); // from the first frame on nothing plays
    SourceOf("Music")->PlayOneShot(sinePath, 1.0f);
    EXPECT_GT(MaxAbs(Render(100)), 0.0f);
    AudioSource::StopAllAudio();
    EXPECT_EQ(MaxAbs(Render(1000)), 0.0f);
}

TEST_F(SourceTest, DocumentElementsAndEditorLabels)
{
    // The body of a source item, read into a source of its own.
    std::string item = SourceItem("Assets/x.ogg", 0.25f, true, true);
    // Drops the item's first line and everything from the closing Item tag, leaving only the
    // member elements. These are wrapped in a Serialiser element so the reader can fill a
    // free-standing source.
    item = item.substr(item.find('\n') + 1);
    item = item.substr(0, item.rfind("</Item>"));
    AudioSource source;
    Serialisation::Serialiser reader("<Serialiser type=\"AudioSource\">\n" + item + "</Serialiser>");
    reader.Element("Serialiser", source);
    EXPECT_FLOAT_EQ(source.GetVolume(), 0.25f);
    EXPECT_TRUE(source.IsLoop());

    Serialisation::Serialiser writer;
    writer.Element("Serialiser", source);
    const std::string text = writer.GetText();
    std::size_t at = 0;
    for (const char* element : {"<IsEnabled", "<volume type=\"float\">0.25", "<loop type=\"bool\">1",
                                "<onStart type=\"bool\">1", "<audioClip type=\"std::string\">Assets/x.ogg"}) {
        // The search starts where the previous element was found, so the elements must appear in
        // the written text in this order.
        const std::size_t found = text.find(element, at);
        ASSERT_NE(found, std::string::npos) << element << " in\n" << text;
        at = found;
    }

    const AudioSource fresh;
    EXPECT_FLOAT_EQ(fresh.GetVolume(), 1.0f);
    EXPECT_FALSE(fresh.IsLoop());
    EXPECT_EQ(fresh.GetAudioClip(), nullptr);

    std::vector<std::string> labels;
    const Reflection::Type sourceType = Reflection::Type::GetType("AudioSource");
    for (const Reflection::Member& member : sourceType.GetMemberTables()) labels.push_back(member.GetVarName());
    // The reflected labels must match these four strings in this order. Audio and AudioListener
    // expose no members at all.
    EXPECT_EQ(labels, (std::vector<std::string>{"Audio Clip", "Volume", "Looping", "Play On Awake"}));
    EXPECT_TRUE(Reflection::Type::GetType("AudioListener").GetMemberTables().empty());
    EXPECT_TRUE(Reflection::Type::GetType("Audio").GetMemberTables().empty());
}
