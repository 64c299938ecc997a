// Devices over the life of the process: identifiers, the formats that open, threads, SDL's
// driver between devices, and the program's exit with devices still open.
#include "MmTestSupport.h"

#include <sndfile.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <thread>

namespace mmtest {
namespace {

using DeviceLifecycle = TMmTest;

std::size_t ThreadCount()
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

TEST_F(DeviceLifecycle, IdentifiersAreNeverZeroAndNameOneOpenDevice)
{
    WriteWaveFile("sound.wav", {1, 8000, 16}, NoiseSamples(800, 1, 16, 1));
    const MCIDEVICEID first = OpenFile("sound.wav");
    const MCIDEVICEID second = OpenRecording();
    const MCIDEVICEID third = OpenFile("sound.wav");
    EXPECT_EQ(std::set<MCIDEVICEID>({0, first, second, third}).size(), 4u);
    ASSERT_EQ(Generic(second, MCI_CLOSE), 0u);
    EXPECT_EQ(Generic(second, MCI_STOP), MCIERR_INVALID_DEVICE_ID) << "a closed device is gone";
    const MCIDEVICEID fourth = OpenRecording();
    EXPECT_NE(fourth, 0u);
    EXPECT_NE(fourth, first);
    EXPECT_NE(fourth, third);
    EXPECT_EQ(mciGetOpenDeviceCount(), 3u);
    for (MCIDEVICEID device : {first, third, fourth})
        ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
}

TEST_F(DeviceLifecycle, OpensTheSoundFormatsThatLibsndfileReads)
{
    WriteWaveFile("LOUD.WAV", {2, 44100, 16}, NoiseSamples(100, 2, 16, 1));
    fs::copy_file("LOUD.WAV", "sound.xyz");
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    // Silence, which FLAC stores in far fewer bytes than its samples take.
    const std::vector<std::int16_t> silence(4000, 0);
    for (const auto& [name, format] : {std::pair{"sound.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
                                       std::pair{"sound.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16}}) {
        info.format = format;
        SNDFILE* file = sf_open(name, SFM_WRITE, &info);
        ASSERT_NE(file, nullptr) << name;
        sf_writef_short(file, silence.data(), static_cast<sf_count_t>(silence.size()));
        sf_close(file);
    }

    for (const auto& [name, frames] : {std::pair{"LOUD.WAV", 100u}, std::pair{"sound.aiff", 4000u},
                                       std::pair{"sound.flac", 4000u}}) {
        SCOPED_TRACE(name);
        const MCIDEVICEID device = OpenFile(name);
        ASSERT_NE(device, 0u);
        MCI_PLAY_PARMS parms{};
        EXPECT_EQ(mciSendCommandA(device, MCI_PLAY, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&parms)), 0u);
        EXPECT_EQ(Statistics(device).FramesPlayed, frames);
        ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
    }
    // With the device type given, the extension does not matter.
    MCI_OPEN_PARMS parms{0, 0, "WaveAudio", "sound.xyz", nullptr};
    ASSERT_EQ(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&parms)), 0u);
    ASSERT_EQ(Generic(parms.wDeviceID, MCI_CLOSE), 0u);
}

TEST_F(DeviceLifecycle, CloseLeavesNoThreadBehind)
{
    WriteWaveFile("sound.wav", {2, 22050, 16}, NoiseSamples(22050, 2, 16, 1));
    const std::size_t before = ThreadCount();
    const MCIDEVICEID file = OpenFile("sound.wav");
    const MCIDEVICEID recording = OpenRecording();
    ASSERT_EQ(Play(file), 0u);
    ASSERT_EQ(Record(recording), 0u);
    EXPECT_GT(ThreadCount(), before);
    ASSERT_EQ(Generic(file, MCI_PAUSE), 0u);
    ASSERT_EQ(Generic(recording, MCI_PAUSE), 0u);
    ASSERT_EQ(Generic(file, MCI_CLOSE), 0u);
    ASSERT_EQ(Generic(recording, MCI_CLOSE), 0u);
    EXPECT_EQ(ThreadCount(), before);
}

// SDL's audio starts again, with the driver the environment names now, once no device uses it.
TEST_F(DeviceLifecycle, NextDeviceTakesTheDriverTheEnvironmentNamesNow)
{
    WriteWaveFile("sound.wav", {1, 8000, 16}, NoiseSamples(800, 1, 16, 1));
    UseDummyDriver();
    const MCIDEVICEID first = OpenFile("sound.wav");
    MCI_PLAY_PARMS parms{};
    ASSERT_EQ(mciSendCommandA(first, MCI_PLAY, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&parms)), 0u);
    ASSERT_EQ(Generic(first, MCI_CLOSE), 0u);

    UseDiskDriver(Scratch() / "output.raw", Scratch() / "input.raw", true);
    const MCIDEVICEID second = OpenFile("sound.wav");
    ASSERT_EQ(mciSendCommandA(second, MCI_PLAY, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&parms)), 0u);
    ASSERT_EQ(Generic(second, MCI_CLOSE), 0u);
    EXPECT_TRUE(fs::exists(Scratch() / "output.raw")) << "the second playback went to the dummy driver again";
}

// Devices of several threads open and close SDL's audio at the same time: each open finds it
// started, and the last close stops it.
TEST_F(DeviceLifecycle, DevicesOfSeveralThreadsShareSdlsAudio)
{
    WriteWaveFile("sound.wav", {1, 8000, 16}, NoiseSamples(80, 1, 16, 1));
    // At the pace of real time: SDL's disk driver at full speed does not end a device's thread
    // while other devices run.
    UseDiskDriver("/dev/null", Scratch() / "input.raw", false);
    constexpr int ThreadCount = 8;
    std::atomic<int> failures{0};
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int thread = 0; thread < ThreadCount; ++thread)
        threads.emplace_back([&] {
            for (int round = 0; round < 6; ++round) {
                MCI_OPEN_PARMS open{0, 0, nullptr, "sound.wav", nullptr};
                if (mciSendCommandA(0, MCI_OPEN, MCI_OPEN_ELEMENT | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&open)) != 0) {
                    ++failures;
                    continue;
                }
                MCI_PLAY_PARMS play{};
                if (mciSendCommandA(open.wDeviceID, MCI_PLAY, 0, reinterpret_cast<DWORD_PTR>(&play)) != 0)
                    ++failures;
                MCI_GENERIC_PARMS close{};
                mciSendCommandA(open.wDeviceID, MCI_CLOSE, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&close));
            }
            ++finished;
        });
    if (!WaitUntil([&] { return finished == ThreadCount; })) {
        std::fprintf(stderr, "the threads hang in SDL's audio\n");
        std::abort();
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0) << "plays that found no sound output";
}

// The program may end with devices playing and recording: the exit closes them in order.
TEST_F(DeviceLifecycle, ProgramEndsCleanlyWithDevicesStillOpen)
{
    // A fork of this process as it is, with the test's files; no thread runs here to fork.
    GTEST_FLAG_SET(death_test_style, "fast");
    WriteWaveFile("sound.wav", {2, 44100, 16}, NoiseSamples(44100, 2, 16, 1));
    WriteBytes(Scratch() / "input.raw", std::vector<unsigned char>(4000, 1));
    // SDL's dummy driver opens one output at a time; its disk driver, at the pace of real time, more.
    UseDiskDriver("/dev/null", Scratch() / "input.raw", false);
    EXPECT_EXIT(
        {
            TNoticeLog log;
            const HWND window = log.NewWindow();
            const MCIDEVICEID playing = OpenFile("sound.wav");
            const MCIDEVICEID paused = OpenFile("sound.wav");
            const MCIDEVICEID recording = OpenRecording();
            const bool started = Play(playing, window) == 0 && Play(paused, window) == 0 &&
                                 Generic(paused, MCI_PAUSE) == 0 && Record(recording, window) == 0;
            std::exit(started ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace mmtest
