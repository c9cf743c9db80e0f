// The audio system: clip cache, damaged and missing files, channel slots, one-shots,
// the focus hooks, the listener rule, and running with a dummy device or none.

#include "EngineFixture.h"

#include "support/TestSupport.h"

#include <algorithm>
#include <atomic>

using namespace AudioTesting;
using AudioTest::Sine;

namespace {

class EngineTest : public AudioEngineTest {
protected:
    void SetUp() override { AudioEngineTest::SetUp(); }
    void Start()
    {
        StartEngine();
        // The engine is created before the clip is written, and every test calls Start first so
        // sinePath is set before use.
        sinePath = WriteClip("sine.wav", sine);
    }
    std::size_t SlotsInUse()
    {
        // Counts the reserved entries of the engine's slot table.
        return static_cast<std::size_t>(
            std::count(std::begin(Engine().channelInUse), std::end(Engine().channelInUse), true));
    }

    // Interleaved stereo: getLength reports 4800 frames below, so the vector holds 9600 samples.
    const std::vector<float> sine = Sine(4800, 1000.0, 0.8f, 48000, 2);
    std::string sinePath;
};

} // namespace

TEST_F(EngineTest, StartsWithTheDefaultClipAndAnEmptyTable)
{
    Start();
    // Offline output reports exactly one driver.
    EXPECT_EQ(Engine().GetDriverCount(), 1);
    EXPECT_FALSE(Engine().masterGroup.isNull());
    ASSERT_NE(Engine().defaultClip, nullptr);
    EXPECT_EQ(Engine().defaultClip->GetFilePath(), "LumoraLib/test.ogg");
    EXPECT_EQ(Engine().defaultClip->GetFileNameWithExt(), "test.ogg");
    EXPECT_EQ(Engine().defaultClip->GetFileExtension(), "ogg");
    EXPECT_EQ(Engine().defaultClip->GetFileNameOnly(), "test");
    EXPECT_EQ(SlotsInUse(), 0u);
    EXPECT_EQ(Engine().listener, nullptr);
    EXPECT_FLOAT_EQ(Engine().masterVolume, 1.0f);
    // No "Audio File" message means the default clip loaded without a complaint.
    EXPECT_EQ(CountLogged("Audio File"), 0u);
}

TEST_F(EngineTest, ClipsAreLoadedOnceAndSharedByPath)
{
    Start();
    // Counted relative to the current size, since the cache may already hold entries after
    // start-up.
    const std::size_t before = Engine().clips.size();
    Audio* first = Engine().LoadAudio(sinePath);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Engine().LoadAudio(sinePath), first);
    EXPECT_EQ(Engine().clips.size(), before + 1);
    EXPECT_EQ(first->GetFilePath(), sinePath);
    // An empty path gives null without any log line.
    EXPECT_EQ(Engine().LoadAudio(""), nullptr);
    EXPECT_EQ(CountLogged("Audio File not found"), 0u) << "an empty path is not reported";

    // A path written with backslashes names the same file.
    std::string windows = sinePath;
    // The clip keeps the spelling it was asked with, and its length of 4800 frames shows the same
    // data was decoded.
    std::replace(windows.begin(), windows.end(), '/', '\\');
    Audio* other = Engine().LoadAudio(windows);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->GetFilePath(), windows);
    std::uint64_t frames = 0;
    other->GetSound()->getLength(&frames);
    EXPECT_EQ(frames, 4800u);
    Engine().PlayOneShot(0.5f, windows);
    // The one-shot at gain 0.5 must match the sine scaled by 0.5 over all 9600 samples.
    EXPECT_LT(MaxError(Render(4800), 0, sine, 0, sine.size(), 0.5f), 1e-6f);
}

TEST_F(EngineTest, MissingFilesAreLoggedEveryTimeAndNeverCached)
{
    Start();
    const std::string missing = (folder / "nope.wav").string();
    EXPECT_EQ(Engine().LoadAudio(missing), nullptr);
    EXPECT_EQ(Engine().LoadAudio(missing), nullptr);
    // Failures are not cached, so each call tries again and logs again.
    EXPECT_EQ(CountLogged("Audio File not found: " + missing), 2u);
    EXPECT_EQ(Engine().clips.count(missing), 0u);

    // A one-shot of a missing file: logged, nothing plays, no slot is taken.
    Engine().PlayOneShot(1.0f, missing);
    EXPECT_EQ(CountLogged("Audio File not found: " + missing), 3u);
    EXPECT_EQ(SlotsInUse(), 0u);
    EXPECT_EQ(MaxAbs(Render(1000)), 0.0f);

    // A source whose clip is missing falls back to the default clip.
    LoadLevel("level.lumora", {{"Speaker", missing, 1.0f, false, true}});
    AudioSource* source = SourceOf("Speaker");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetAudioClip(), Engine().defaultClip);
    EXPECT_GT(MaxAbs(Render(4800)), 0.1f);
}

TEST_F(EngineTest, DamagedFilesAreRefusedWithTheirReasonAndNothingBreaks)
{
    Start();
    // Needing more than 1000 bytes keeps the half-length and altered cases meaningful.
    const std::vector<unsigned char> ogg = AudioTest::ReadBytes(AudioTest::TestOgg());
    ASSERT_GT(ogg.size(), 1000u);
    std::vector<unsigned char> flipped = ogg;
    // XOR changes the middle byte, so the file keeps its valid start but is damaged inside.
    flipped[ogg.size() / 2] ^= 0x5A;
    AudioTest::WriteWav(folder / "whole.wav", sine, 2, 48000, AudioTest::WavEncoding::Pcm16);
    std::vector<unsigned char> wav = AudioTest::ReadBytes(folder / "whole.wav");
    std::vector<unsigned char> garbage(4096);
    // The bytes come from a fixed formula, so a failing case repeats on every run.
    for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<unsigned char>(i * 37 + 11);

    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    const std::vector<Case> cases = {
        {"empty.ogg", {}},
        {"garbage.wav", garbage},
        {"half.ogg", std::vector<unsigned char>(ogg.begin(), ogg.begin() + static_cast<long>(ogg.size() / 2))},
        {"flipped.ogg", flipped},
        {"header-only.wav", std::vector<unsigned char>(wav.begin(), wav.begin() + 44)},
        {"cut.wav", std::vector<unsigned char>(wav.begin(), wav.begin() + static_cast<long>(wav.size() / 3))},
    };
    std::vector<std::string> paths;
    for (const Case& c : cases) {
        paths.push_back((folder / c.name).string());
        AudioTest::WriteBytes(paths.back(), c.bytes);
    }
    // A directory with an audio name exists but is no file, so it must be reported unreadable, not
    // missing.
    std::filesystem::create_directories(folder / "folder.ogg");
    paths.push_back((folder / "folder.ogg").string());

    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        // Taken before each load, so exactly one new "Audio File" line can be checked.
        const std::size_t messages = CountLogged("Audio File");
        EXPECT_EQ(Engine().LoadAudio(path), nullptr);
        // One message, with the reason: a file that is there is not called missing.
        EXPECT_EQ(CountLogged("Audio File not found: " + path), 0u);
        // The reason follows in parentheses after the path.
        EXPECT_EQ(CountLogged("Audio File unreadable: " + path + " ("), 1u);
        EXPECT_EQ(CountLogged("Audio File"), messages + 1);
        EXPECT_EQ(Engine().clips.count(path), 0u);
        Engine().PlayOneShot(1.0f, path);
        EXPECT_EQ(SlotsInUse(), 0u);
    }
    EXPECT_EQ(MaxAbs(Render(2000)), 0.0f);

    // Sources naming them fall back to the default clip and play it.
    std::vector<Speaker> speakers;
    // Seven speakers (six byte cases plus the directory), each at volume 0.1 and playing on awake.
    for (std::size_t i = 0; i < paths.size(); ++i)
        speakers.push_back({"Speaker" + std::to_string(i), paths[i], 0.1f, false, true});
    LoadLevel("level.lumora", speakers);
    for (std::size_t i = 0; i < paths.size(); ++i)
        EXPECT_EQ(SourceOf("Speaker" + std::to_string(i))->GetAudioClip(), Engine().defaultClip);
    std::vector<float> out = Render(24000);
    EXPECT_GT(MaxAbs(out), 0.1f);
    // Every mixed sample must be finite as well as audible.
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return std::isfinite(v); }));
}

TEST_F(EngineTest, AllocationSearchesOnFromTheLastSlotAndSharesSlotZeroWhenFull)
{
    Start();
    // From an empty table, slots come out in order, 0 up to ChannelCount - 1, which SlotsInUse
    // shows is 256.
    for (int i = 0; i < AudioEngine::ChannelCount; ++i) ASSERT_EQ(Engine().AllocateChannel(), i);
    EXPECT_EQ(SlotsInUse(), 256u);
    EXPECT_EQ(Engine().AllocateChannel(), 0) << "no free slot: slot 0, nothing reserved";
    EXPECT_EQ(Engine().nextChannel, 255);

    struct Case {
        int firstInUse, lastInUse, next, expected;
    };
    // Each case is the first reserved slot, the last reserved slot, nextChannel and the expected
    // result. Slots 0..9 reserved with next 9 give 10. Slots 9..255 reserved with next 9 wrap to
    // 3, because the line below also reserves 0..2. A full table with next 300 gives 0.
    for (const Case& c : {Case{0, 9, 9, 10}, Case{9, 255, 9, 3}, Case{0, 255, 300, 0}}) {
        SCOPED_TRACE(c.expected);
        std::fill(std::begin(Engine().channelInUse), std::end(Engine().channelInUse), false);
        for (int i = c.firstInUse; i <= c.lastInUse; ++i) Engine().channelInUse[i] = true;
        if (c.expected == 3) Engine().channelInUse[0] = Engine().channelInUse[1] = Engine().channelInUse[2] = true;
        Engine().nextChannel = c.next;
        EXPECT_EQ(Engine().AllocateChannel(), c.expected);
    }
    // After the last case (full table, nextChannel 300) the engine's nextChannel reads 0.
    EXPECT_EQ(Engine().nextChannel, 0);

    // With every slot reserved a one-shot takes over slot 0's handle.
    Engine().PlayOneShot(1.0f, sinePath);
    bool playing = false;
    Engine().channels[0].isPlaying(&playing);
    EXPECT_TRUE(playing);
}

TEST_F(EngineTest, AnEndedOneShotFreesItsSlotForTheNextAllocation)
{
    Start();
    const std::string shot = WriteClip("shot.wav", Constant(1000, 0.5f));
    Engine().PlayOneShot(0.4f, shot);
    // nextChannel holds the slot of the latest allocation: 0 on a fresh engine.
    const int slot = Engine().nextChannel;
    EXPECT_EQ(slot, 0);
    EXPECT_TRUE(Engine().channelInUse[slot]);
    std::vector<float> out = Render(1500);
    // Clip 0.5 times one-shot gain 0.4 gives 0.2.
    EXPECT_NEAR(out[0], 0.2f, 1e-6f);
    // Sample 2000 is frame 1000, where the 1000-frame clip has ended.
    EXPECT_EQ(MaxAbs(out, 2000), 0.0f);
    EXPECT_TRUE(Engine().channelInUse[slot]) << "released only by the next refresh";
    // The library update runs before the refresh; only after the refresh is the slot clear.
    Engine().UpdateLibrary();
    Engine().RefreshChannels();
    EXPECT_FALSE(Engine().channelInUse[slot]);
    EXPECT_EQ(Engine().AllocateChannel(), slot);
}

TEST_F(EngineTest, PlayingSourceKeepsItsSlotFromOneShots)
{
    Start();
    // Looping, but not playing on awake.
    LoadLevel("level.lumora", {{"A", WriteClip("a.wav", Constant(4800, 0.1f)), 1.0f, true, false}});
    AudioSource* a = SourceOf("A");
    ASSERT_NE(a, nullptr);
    Frames(1); // nothing plays yet: the slot is released
    EXPECT_FALSE(Engine().channelInUse[a->GetChannelID()]);
    a->Play();
    EXPECT_TRUE(Engine().channelInUse[a->GetChannelID()]);
    // The one-shot must not take the slot that the playing source holds.
    Engine().PlayOneShot(1.0f, WriteClip("shot.wav", Constant(100, 0.5f)));
    EXPECT_NE(Engine().nextChannel, static_cast<int>(a->GetChannelID()));
    a->Stop();
    // Sample 300 is frame 150, after the 100-frame shot; a zero there means the looping source
    // stopped too.
    EXPECT_EQ(Render(200)[2 * 150], 0.0f) << "Stop reaches the source's own sound";
}

TEST_F(EngineTest, FocusHooksPauseEverySourceAndResumeThoseWithAClip)
{
    Start();
    LoadLevel("level.lumora", {{"A", WriteClip("a.wav", Constant(4800, 0.1f)), 1.0f, true, true},
                               {"B", WriteClip("b.wav", Constant(4800, 0.2f)), 1.0f, true, true}});
    AudioSource* b = SourceOf("B");
    ASSERT_NE(b, nullptr);
    // B is paused by the test before deactivation, yet it also resumes: 0.1 + 0.2 = 0.3.
    b->Pause();
    Engine().OnApplicationDeactivated();
    EXPECT_EQ(MaxAbs(Render(100)), 0.0f);
    Engine().OnApplicationActivated();
    EXPECT_NEAR(Render(100)[0], 0.3f, 1e-6f) << "every paused source with a clip resumes";

    // A source without a clip is left alone: here B names the slot of a one-shot.
    b->ChangeClip((folder / "missing.wav").string());
    ASSERT_EQ(b->GetAudioClip(), nullptr);
    Engine().PlayOneShot(1.0f, WriteClip("shot.wav", Constant(4800, 0.5f)));
    // B now names the one-shot's slot, so the mix is A's 0.1 plus the shot's 0.5.
    b->SetChannelID(static_cast<unsigned>(Engine().nextChannel));
    EXPECT_NEAR(Render(100)[0], 0.6f, 1e-6f);
    Engine().OnApplicationDeactivated();
    EXPECT_EQ(MaxAbs(Render(100)), 0.0f);
    Engine().OnApplicationActivated();
    // Only A's 0.1 returns: the shot paused through B stays paused because B has no clip.
    EXPECT_NEAR(Render(100)[0], 0.1f, 1e-6f);
}

TEST_F(EngineTest, OnlyOneListenerAtATime)
{
    Start();
    // Positional fields end with listener true: an object with only an AudioListener.
    LoadLevel("level.lumora", {{"Main Camera", "", 1.0f, false, false, true}});
    AudioListener* listener = GameObject::Find("Main Camera")->GetComponent<AudioListener>();
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(Engine().listener, listener);
    GameObject* second = GameObject::InstantiateEmpty("Second");
    // The second listener is refused: not added, logged once, and the engine keeps the first.
    second->AddComponent(AudioListener());
    EXPECT_EQ(second->GetComponent("AudioListener"), nullptr);
    EXPECT_EQ(CountLogged("No Multiple AudioListener"), 1u);
    EXPECT_EQ(Engine().listener, listener);
    // Loading another level clears the engine's listener.
    LoadLevel("empty.lumora", {});
    EXPECT_EQ(Engine().listener, nullptr);
}

TEST_F(EngineTest, DummyDeviceOpensAndSourcesPlayOnIt)
{
    // Set before Start, because the engine reads these statics when it is constructed.
    AudioEngine::outputType = SoundLib::OutputType::Auto;
    AudioEngine::driverList = {"dummy"};
    Start();
    EXPECT_EQ(Engine().GetDriverCount(), 1);
    EXPECT_EQ(Engine().soundSystem->getDriverName(), "dummy");
    EXPECT_NE(Engine().defaultClip, nullptr);
    LoadLevel("level.lumora", {{"Music", sinePath, 1.0f, true, true}});
    AudioSource* music = SourceOf("Music");
    ASSERT_NE(music, nullptr);
    bool playing = false;
    Engine().ChannelAt(music->GetChannelID())->isPlaying(&playing);
    EXPECT_TRUE(playing);
    music->FadeOut(0.01f);
    music->Stop();
    Frames(2);
    EXPECT_FALSE(Engine().channelInUse[music->GetChannelID()]);
}

TEST_F(EngineTest, WithoutAnyDeviceTheGameRunsSilently)
{
    AudioEngine::outputType = SoundLib::OutputType::Auto;
    // No driver of this name exists, so no output device opens.
    AudioEngine::driverList = {"lumora-no-such-driver"};
    Start();
    EXPECT_EQ(Engine().GetDriverCount(), 0);
    EXPECT_TRUE(Engine().masterGroup.isNull());
    EXPECT_EQ(Engine().defaultClip, nullptr);
    EXPECT_EQ(CountLogged("No audio output device"), 1u);

    LoadLevel("level.lumora", {{"Main Camera", "", 1.0f, false, false, true},
                               {"Music", sinePath, 1.0f, true, true},
                               {"Lost", (folder / "missing.wav").string(), 1.0f, false, true}});
    AudioSource* music = SourceOf("Music");
    AudioSource* lost = SourceOf("Lost");
    ASSERT_NE(music, nullptr);
    ASSERT_NE(lost, nullptr);
    // Clips still load without a device, and a source reports playing while its channel handle is
    // null.
    ASSERT_NE(music->GetAudioClip(), nullptr) << "clips still load";
    EXPECT_EQ(lost->GetAudioClip(), nullptr) << "no default clip to fall back to";
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_TRUE(Engine().ChannelAt(music->GetChannelID())->isNull());

    // Each of these calls must go through without a device.
    music->FadeOut(1.0f);
    music->FadeIn(1.0f);
    music->Pause();
    music->Resume();
    music->PauseAll();
    music->ResumeAll();
    music->SetVolume(0.5f);
    music->PlayOneShot(sinePath, 1.0f);
    lost->Play();
    EXPECT_FALSE(lost->IsPlaying());
    AudioSource::SetMasterVolume(0.3f);
    EXPECT_FLOAT_EQ(AudioSource::GetMasterVolume(), 0.3f);
    AudioListener* listener = GameObject::Find("Main Camera")->GetComponent<AudioListener>();
    listener->ToggleMute(true);
    // Without a device, muting does not take effect.
    EXPECT_FALSE(listener->IsMute());
    Engine().OnApplicationDeactivated();
    Engine().OnApplicationActivated();
    Frames(5);
    AudioSource::StopAllAudio();
    LoadLevel("empty.lumora", {});
    EXPECT_EQ(SystemEngine::gameState, Running);
}

// Game tasks play, change and stop sounds while the frames refresh the channel table
// and the output is mixed (run in the ThreadSanitizer build too).
TEST_F(EngineTest, TasksPlaySoundsWhileFramesRun)
{
    Start();
    const std::string other = WriteClip("other.wav", Constant(2400, 0.25f));
    LoadLevel("tasks.lumora", {{"A", sinePath}, {"B", sinePath}, {"C", sinePath}});
    const std::size_t clipsBefore = Engine().clips.size();
    // Three tasks of 150 rounds each: 450 increments in total.
    constexpr int kRounds = 150;
    std::atomic<int> rounds{0};
    for (const char* name : {"A", "B", "C"}) {
        AudioSource* source = SourceOf(name);
        ASSERT_NE(source, nullptr);
        SystemEngine::system->StartTask("Test::Player", [&rounds, source, other, this] {
            // A task stops early if the game leaves Running.
            for (int k = 0; k < kRounds && SystemEngine::gameState == Running; ++k) {
                // Even rounds use sinePath and odd rounds the other clip.
                source->ChangeClip(k % 2 ? other : sinePath);
                source->Play(k % 4 == 0);
                source->PlayOneShot(sinePath, 0.1f);
                source->SetVolume(0.5f);
                if (k % 3 == 0) source->Stop();
                if (k % 5 == 0) source->FadeOut(0.01f);
                ++rounds;
            }
        });
    }
    // The frame cap bounds the test if the tasks stall; each frame also mixes 64 frames while the
    // tasks run.
    for (int frame = 0; frame < 100000 && rounds.load() < 3 * kRounds; ++frame) {
        Frames(1);
        Render(64);
    }
    SystemEngine::system->SweepTasks(true);
    EXPECT_EQ(rounds.load(), 3 * kRounds);
    // Three tasks asked for the new clip at once: it was loaded and cached once.
    EXPECT_EQ(Engine().clips.size(), clipsBefore + 1);
    // Everything stopped, the next frame frees every slot.
    AudioSource::StopAllAudio();
    // One frame after StopAllAudio must free every slot.
    Frames(1);
    EXPECT_EQ(SlotsInUse(), 0u);
    EXPECT_EQ(CountLogged("Audio File"), 0u);
}
