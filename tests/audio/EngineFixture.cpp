/*
 * Builds the test levels and drives the engine for the audio tests. The unnamed helpers build the
 * serialised XML from the inside out: Float formats one number, Vector writes three equal
 * components, TransformItem a default transform and ObjectBody one GameObject, and LevelDocument
 * puts one child per Speaker under a root. The AudioEngineTest methods follow a fixed order. SetUp
 * resets the static audio settings and the test folder, and StartEngine creates the SystemEngine
 * that Frames, Render, Clock and Engine all reach through SystemEngine::system. TearDown deletes
 * it, restores the defaults and checks that no tracked objects outlived the test.
 */
#include "EngineFixture.h"

#include "core/Debug.h"
#include "scene/LevelManager.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace AudioTesting {

namespace {

// Formats with "%f", so six decimals: 1 becomes "1.000000" and 0.5 becomes "0.500000".
std::string Float(float value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    return text;
}

std::string Vector(const std::string& name, float v)
{
    return "<" + name + " type=\"Vector3\">\n<X type=\"float\">" + Float(v) + "</X>\n<Y type=\"float\">" + Float(v) +
           "</Y>\n<Z type=\"float\">" + Float(v) + "</Z>\n</" + name + ">\n";
}

std::string TransformItem()
{
    return "<Item type=\"Transform\">\n<IsEnabled type=\"bool\">1</IsEnabled>\n" + Vector("LocalPosition", 0) +
           Vector("WorldPosition", 0) + Vector("LocalRotation", 0) + Vector("WorldRotation", 0) +
           Vector("LocalScale", 1) + Vector("WorldScale", 1) + "</Item>\n";
}

std::string ObjectBody(const std::string& name, const std::string& children, const std::string& components)
{
    // With no children the Childrens element holds a single space instead of a list, and the
    // transform always comes before the given components.
    return "<Name type=\"std::string\">" + name + "</Name>\n<Tag type=\"std::string\"></Tag>\n" +
           "<IsActive type=\"bool\">1</IsActive>\n<Childrens>" + (children.empty() ? " " : "\n" + children) +
           "</Childrens>\n<Components>\n" + TransformItem() + components + "</Components>\n";
}

} // namespace

std::string SourceItem(const std::string& clip, float volume, bool loop, bool playOnAwake)
{
    return "<Item type=\"AudioSource\">\n<IsEnabled type=\"bool\">1</IsEnabled>\n<volume type=\"float\">" +
           Float(volume) + "</volume>\n<loop type=\"bool\">" + (loop ? "1" : "0") + "</loop>\n<onStart type=\"bool\">" +
           (playOnAwake ? "1" : "0") + "</onStart>\n<audioClip type=\"std::string\">" + clip +
           "</audioClip>\n</Item>\n";
}

std::string LevelDocument(const std::string& levelName, const std::vector<Speaker>& objects)
{
    std::string children;
    for (const Speaker& object : objects) {
        std::string components;
        // An empty clip leaves the object without an AudioSource; a requested listener is appended
        // after the source.
        if (!object.clip.empty()) components += SourceItem(object.clip, object.volume, object.loop, object.playOnAwake);
        if (object.listener)
            components += "<Item type=\"AudioListener\">\n<IsEnabled type=\"bool\">1</IsEnabled>\n</Item>\n";
        children += "<Item type=\"GameObject\">\n" + ObjectBody(object.name, "", components) + "</Item>\n";
    }
    // The root carries only the transform, and each Speaker becomes one direct child of it, in the
    // order given.
    return "<Serialiser type=\"Level\">\n<Root type=\"GameObject\">\n" + ObjectBody(levelName, children, "") +
           "</Root>\n</Serialiser>";
}

void AudioEngineTest::SetUp()
{
    // The engine's default clip is read from LumoraLib/test.ogg relative to the working directory,
    // so the file is copied there before any engine starts.
    std::filesystem::create_directories("LumoraLib");
    TestSupport::CopyFileOver(TestSupport::SourceDir() / "data/LumoraLib/test.ogg", "LumoraLib/test.ogg");
    folder = TestSupport::FreshFolder(std::string("engine_") +
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Offline output and an empty driver list are the defaults; a test may change them between
    // SetUp and StartEngine.
    AudioEngine::outputType = SoundLib::OutputType::Offline;
    AudioEngine::driverList.clear();
    SystemEngine::gameState = Stopped;
    // Tracked objects are counted before the engine exists, and TearDown expects the same count
    // afterwards.
    baseline = Reflection::LiveObjectCount();
}

void AudioEngineTest::StartEngine()
{
    // The mark is taken before construction, so messages logged while the engine starts count in
    // Logged and CountLogged.
    logMark = Debug::GetRecordCount();
    SystemEngine::system = new SystemEngine();
}

void AudioEngineTest::TearDown()
{
    delete SystemEngine::system;
    SystemEngine::system = nullptr;
    SystemEngine::gameState = Stopped;
    // Auto output and an empty driver list are put back, so the next test starts from the same
    // settings.
    AudioEngine::outputType = SoundLib::OutputType::Auto;
    AudioEngine::driverList.clear();
    EXPECT_EQ(Reflection::LiveObjectCount(), baseline) << "tracked objects left behind";
}

void AudioEngineTest::LoadLevel(const std::string& file, const std::vector<Speaker>& objects)
{
    const std::filesystem::path path = folder / file;
    // The level takes the file's stem as its name: level.lumora gives a root called level.
    TestSupport::WriteFile(path, LevelDocument(path.stem().string(), objects));
    LevelManager::LoadLevel(path.string());
    // One frame runs the level's start; a failing ASSERT_EQ below returns from this helper only,
    // not from the test.
    Frames(1);
    ASSERT_EQ(SystemEngine::gameState, Running);
}

void AudioEngineTest::Frames(int count)
{
    for (int i = 0; i < count; ++i) SystemEngine::system->Update();
}

AudioSource* AudioEngineTest::SourceOf(const std::string& objectName)
{
    GameObject* object = GameObject::Find(objectName);
    return object ? object->GetComponent<AudioSource>() : nullptr;
}

std::vector<float> AudioEngineTest::Render(std::size_t frames)
{
    // Two floats per frame; any sample that mix does not write keeps the fill value 123.
    std::vector<float> out(frames * 2, 123.0f);
    EXPECT_EQ(Engine().soundSystem->mix(out.data(), static_cast<int>(frames)), SoundLib::Result::Ok);
    return out;
}

std::uint64_t AudioEngineTest::Clock()
{
    std::uint64_t clock = 0;
    Engine().soundSystem->getDSPClock(&clock);
    return clock;
}

std::string AudioEngineTest::WriteClip(const std::string& name, const std::vector<float>& stereo)
{
    const std::filesystem::path path = folder / name;
    std::filesystem::create_directories(path.parent_path());
    AudioTest::WriteWav(path, stereo, 2, 48000, AudioTest::WavEncoding::Float32);
    return path.string();
}

std::vector<std::string> AudioEngineTest::Logged() const { return TestSupport::LogSince(logMark); }

std::size_t AudioEngineTest::CountLogged(const std::string& fragment) const
{
    return TestSupport::CountLogged(logMark, fragment);
}

float MaxError(const std::vector<float>& out, std::size_t from, const std::vector<float>& expected,
               std::size_t expectedFrom, std::size_t count, float gain)
{
    float worst = 0.0f;
    // Indices count samples, not frames: with interleaved stereo, frame f starts at sample 2f.
    for (std::size_t i = 0; i < count; ++i)
        worst = std::max(worst, std::fabs(out[from + i] - expected[expectedFrom + i] * gain));
    return worst;
}

float MaxAbs(const std::vector<float>& out, std::size_t from, std::size_t count)
{
    float peak = 0.0f;
    // Testing i - from < count instead of i < from + count keeps the default SIZE_MAX from
    // overflowing; a start past the end gives 0.
    for (std::size_t i = from; i < out.size() && i - from < count; ++i) peak = std::max(peak, std::fabs(out[i]));
    return peak;
}

// Constant(1000, 0.5f) holds 2000 samples, all 0.5.
std::vector<float> Constant(std::size_t frames, float value) { return std::vector<float>(frames * 2, value); }

} // namespace AudioTesting
