// The output device: fallback to SDL's dummy driver, and a silent system when no
// driver opens at all.

#include "AudioTestSupport.h"

#include "platform/AudioDevice.h"

#include <gtest/gtest.h>

using namespace AudioTest;
using SoundLib::Result;

namespace {

// Device callback that writes frames * 2 zeros, one per channel of interleaved stereo.
void Silence(void*, float* out, int frames)
{
    for (int i = 0; i < frames * 2; ++i) out[i] = 0.0f;
}

} // namespace

TEST(AudioDevice, TriesTheDriversInOrderAndReportsWhyNoneOpened)
{
    Host::AudioDevice device;
    std::string error;
    // With one unknown driver, Open fails and the error message names that driver.
    EXPECT_FALSE(device.Open(&Silence, nullptr, {"no-such-driver"}, error));
    EXPECT_FALSE(device.IsOpen());
    EXPECT_EQ(device.DriverCount(), 0);
    EXPECT_NE(error.find("no-such-driver"), std::string::npos) << error;

    // Drivers are tried in list order; the unknown one fails and the device opens on "dummy".
    ASSERT_TRUE(device.Open(&Silence, nullptr, {"no-such-driver", "dummy"}, error)) << error;
    EXPECT_EQ(device.DriverCount(), 1);
    EXPECT_EQ(device.DriverName(), "dummy");
    EXPECT_GT(device.BufferFrames(), 0);
    // After Close, IsOpen is false again.
    device.Close();
    EXPECT_FALSE(device.IsOpen());
}

TEST(AudioDevice, DefaultOrderEndsOnTheDummyDriver)
{
    // Whatever SDL picks first (the tests run with SDL_AUDIODRIVER=dummy; without a
    // sound card the default fails), a device opens.
    Host::AudioDevice device;
    std::string error;
    // An empty list means the default order, which still ends on a driver that opens.
    ASSERT_TRUE(device.Open(&Silence, nullptr, {}, error)) << error;
    EXPECT_EQ(device.DriverCount(), 1);
}

TEST(SoundSystem, RunsOnTheDummyDevice)
{
    SoundLib::System* system = nullptr;
    ASSERT_EQ(SoundLib::System_Create(&system), Result::Ok);
    ASSERT_EQ(system->setDriverList({"dummy"}), Result::Ok);
    int drivers = 0;
    ASSERT_EQ(system->getNumDrivers(&drivers), Result::Ok);
    ASSERT_EQ(drivers, 1);
    EXPECT_EQ(system->getDriverName(), "dummy");
    EXPECT_EQ(system->setSoftwareChannels(32), Result::Ok);
    ASSERT_EQ(system->init(256, 0, nullptr), Result::Ok);
    SoundLib::ChannelGroup master;
    ASSERT_EQ(system->getMasterChannelGroup(&master), Result::Ok);
    SoundLib::Sound* sound = nullptr;
    ASSERT_EQ(system->createSound(TestOgg().string().c_str(), SoundLib::ModeDefault, &sound), Result::Ok);
    // Looping keeps the channel playing, so IsPlaying stays true for the checks that follow.
    sound->setMode(SoundLib::LoopNormal);
    SoundLib::Channel channel;
    ASSERT_EQ(system->playSound(sound, master, false, &channel), Result::Ok);
    EXPECT_TRUE(IsPlaying(channel));
    EXPECT_EQ(system->update(), Result::Ok);
    // Mixing belongs to the device here.
    float buffer[64];
    // With a real device, calling mix by hand is refused as Unsupported, unlike the Offline
    // fixture.
    EXPECT_EQ(system->mix(buffer, 32), Result::Unsupported);
    // Released while the device thread mixes the sound.
    EXPECT_EQ(sound->release(), Result::Ok);
    // Releasing the sound stops the channel that was playing it.
    EXPECT_FALSE(IsPlaying(channel));
    EXPECT_EQ(system->release(), Result::Ok);
}

// With no driver at all the engine never initialises the system; every call it
// still makes must be a harmless no-op.
TEST(SoundSystem, NoDriverMeansASilentNoOpSystem)
{
    SoundLib::System* system = nullptr;
    ASSERT_EQ(SoundLib::System_Create(&system), Result::Ok);
    ASSERT_EQ(system->setDriverList({"no-such-driver"}), Result::Ok);
    int drivers = -1;
    ASSERT_EQ(system->getNumDrivers(&drivers), Result::Ok);
    // No driver opens, so the count is 0 while the call itself still returns Ok.
    EXPECT_EQ(drivers, 0);
    EXPECT_NE(system->getLastError().find("no-such-driver"), std::string::npos);
    EXPECT_EQ(system->setSoftwareChannels(32), Result::Ok);

    SoundLib::ChannelGroup master;
    // Without init there is no master group: the call fails and leaves the handle null.
    EXPECT_EQ(system->getMasterChannelGroup(&master), Result::Uninitialized);
    EXPECT_TRUE(master.isNull());
    // Every call on the null group handle returns InvalidHandle.
    EXPECT_EQ(master.setVolume(0.5f), Result::InvalidHandle);
    EXPECT_EQ(master.setMute(true), Result::InvalidHandle);
    bool mute = true;
    EXPECT_EQ(master.getMute(&mute), Result::InvalidHandle);
    // getMute writes false even though it fails, so callers never read a stale true.
    EXPECT_FALSE(mute);
    EXPECT_EQ(master.stop(), Result::InvalidHandle);
    EXPECT_EQ(master.release(), Result::InvalidHandle);

    // Sounds still load (they only need decoding) but never play.
    SoundLib::Sound* sound = nullptr;
    ASSERT_EQ(system->createSound(TestOgg().string().c_str(), SoundLib::ModeDefault, &sound), Result::Ok);
    EXPECT_EQ(sound->setMode(SoundLib::LoopNormal), Result::Ok);
    SoundLib::Channel channel;
    // Playing fails as Uninitialized and leaves the channel handle null.
    EXPECT_EQ(system->playSound(sound, master, false, &channel), Result::Uninitialized);
    EXPECT_TRUE(channel.isNull());
    // IsPlaying reports false here, so isPlaying writes false for a null handle.
    EXPECT_FALSE(IsPlaying(channel));
    EXPECT_EQ(channel.setVolume(1.0f), Result::InvalidHandle);
    EXPECT_EQ(channel.addFadePoint(0, 1.0f), Result::InvalidHandle);
    EXPECT_EQ(channel.setDelay(0, 100, true), Result::InvalidHandle);
    EXPECT_EQ(channel.setPaused(false), Result::InvalidHandle);
    EXPECT_EQ(channel.stop(), Result::InvalidHandle);
    EXPECT_EQ(system->update(), Result::Uninitialized);
    std::uint64_t clock = 1;
    EXPECT_EQ(system->getDSPClock(&clock), Result::Ok);
    // The clock reads 0 with Ok rather than failing, since no mixing has run.
    EXPECT_EQ(clock, 0u);
    int rate = 0;
    EXPECT_EQ(system->getSoftwareFormat(&rate, nullptr), Result::Ok);
    // The 48000 Hz software rate can be read even without init.
    EXPECT_EQ(rate, 48000);
    // An explicit init fails cleanly and leaves the system as it was.
    EXPECT_EQ(system->init(256, 0, nullptr), Result::Output);
    // After the failed init, the master group is still unavailable.
    EXPECT_EQ(system->getMasterChannelGroup(&master), Result::Uninitialized);
    EXPECT_EQ(sound->release(), Result::Ok);
    EXPECT_EQ(system->release(), Result::Ok);
}

TEST(SoundSystem, SetupCallsCheckTheirOrderAndArguments)
{
    SoundLib::System* system = nullptr;
    ASSERT_EQ(SoundLib::System_Create(&system), Result::Ok);
    ASSERT_EQ(system->setOutput(SoundLib::OutputType::Offline), Result::Ok);
    // Zero channels is refused.
    EXPECT_EQ(system->init(0, 0, nullptr), Result::InvalidParam);
    // A channel count above MaxChannels is refused.
    EXPECT_EQ(system->init(SoundLib::MaxChannels + 1, 0, nullptr), Result::InvalidParam);
    // Flags of 1 are refused.
    EXPECT_EQ(system->init(256, 1, nullptr), Result::InvalidParam);
    // A negative software channel count is refused.
    EXPECT_EQ(system->setSoftwareChannels(-1), Result::InvalidParam);
    float buffer[8];
    // Mixing before init fails as Uninitialized.
    EXPECT_EQ(system->mix(buffer, 4), Result::Uninitialized);
    ASSERT_EQ(system->init(256, 0, nullptr), Result::Ok);
    // A second init is refused, and so are the setup calls below once init has run.
    EXPECT_EQ(system->init(256, 0, nullptr), Result::Initialized);
    EXPECT_EQ(system->setSoftwareChannels(8), Result::Initialized);
    EXPECT_EQ(system->setOutput(SoundLib::OutputType::Auto), Result::Initialized);
    // The offline output reports its driver name as "offline".
    EXPECT_EQ(system->getDriverName(), "offline");
    SoundLib::Channel channel;
    SoundLib::ChannelGroup master;
    // A null sound is refused, and the channel handle stays null.
    EXPECT_EQ(system->playSound(nullptr, master, false, &channel), Result::InvalidParam);
    EXPECT_TRUE(channel.isNull());
    EXPECT_EQ(system->release(), Result::Ok);
}
