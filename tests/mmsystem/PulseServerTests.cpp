// Playback and recording through a real sound server: the private PulseAudio server with a null
// sink that the test fixture starts (PULSE_SERVER names it). Its monitor is the default source,
// so a recording hears what was played.
#include "MmTestSupport.h"

#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <thread>

namespace mmtest {
namespace {

class PulseServer : public TMmTest {
protected:
    void SetUp() override
    {
        TMmTest::SetUp();
        if (std::getenv("PULSE_SERVER") == nullptr)
            GTEST_SKIP() << "PULSE_SERVER names no server (the CTest fixture starts one)";
        setenv("TONWERK_AUDIO", "pulse", 1);
    }
};

std::vector<std::int16_t> Tone(double frequency, double seconds, int rate)
{
    std::vector<std::int16_t> samples;
    const auto frames = static_cast<std::size_t>(seconds * rate);
    for (std::size_t i = 0; i < frames; ++i) {
        const auto value = static_cast<std::int16_t>(12000 * std::sin(2 * std::numbers::pi * frequency * i / rate));
        samples.push_back(value);
        samples.push_back(value);
    }
    return samples;
}

std::vector<std::int16_t> ReadLeftChannel(const std::string& name)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(name.c_str(), SFM_READ, &info);
    EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
    if (file == nullptr)
        return {};
    std::vector<std::int16_t> samples(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_short(file, samples.data(), info.frames);
    sf_close(file);
    std::vector<std::int16_t> left;
    for (std::size_t i = 0; i < samples.size(); i += info.channels)
        left.push_back(samples[i]);
    return left;
}

// Upward zero crossings per second in [from, from + count).
double Frequency(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t count, int rate)
{
    int crossings = 0;
    for (std::size_t i = from + 1; i < from + count && i < samples.size(); ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0)
            ++crossings;
    }
    return crossings * static_cast<double>(rate) / static_cast<double>(count);
}

TEST_F(PulseServer, PlaybackEndsWithSuccessAfterItsDuration)
{
    WriteWaveFile("second.wav", {2, 44100, 16}, Tone(440, 1.0, 44100));
    const MCIDEVICEID device = OpenFile("second.wav");
    const HWND window = Log.NewWindow();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Play(device, window), 0u);
    ASSERT_TRUE(Log.WaitForCount(1));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(Log.Notices()[0], (TNotice{window, MCI_NOTIFY_SUCCESSFUL, static_cast<LPARAM>(device)}));
    EXPECT_GE(elapsed, 900ms) << "played faster than real time";
    EXPECT_LE(elapsed, 5s);
    EXPECT_EQ(Statistics(device).UnderrunFrames, 0u);
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
}

TEST_F(PulseServer, RecordingFromTheMonitorHoldsWhatWasPlayed)
{
    const int rate = 44100;
    std::vector<std::int16_t> played = Tone(440, 0.5, rate);
    const std::vector<std::int16_t> higher = Tone(1000, 0.5, rate);
    played.insert(played.end(), higher.begin(), higher.end());
    WriteWaveFile("tones.wav", {2, rate, 16}, played);

    const MCIDEVICEID recording = OpenRecording();
    ASSERT_EQ(SetFormat(recording, 2, rate, 16), 0u);
    ASSERT_EQ(Record(recording), 0u);
    const MCIDEVICEID file = OpenFile("tones.wav");
    const HWND window = Log.NewWindow();
    ASSERT_EQ(Play(file, window), 0u);
    ASSERT_TRUE(Log.WaitForCount(1));
    ASSERT_EQ(Generic(file, MCI_CLOSE), 0u);
    // What the sink renders reaches the monitor a little later.
    const std::uint64_t recorded = Statistics(recording).FramesRecorded;
    ASSERT_TRUE(WaitUntil([&] { return Statistics(recording).FramesRecorded >= recorded + rate / 4; }));
    ASSERT_EQ(Generic(recording, MCI_STOP), 0u);
    EXPECT_EQ(Statistics(recording).LostFrames, 0u);
    ASSERT_EQ(Save(recording, "heard.wav"), 0u);
    ASSERT_EQ(Generic(recording, MCI_CLOSE), 0u);

    const std::vector<std::int16_t> heard = ReadLeftChannel("heard.wav");
    const auto loud = [](std::int16_t s) { return std::abs(s) > 3000; };
    const auto first = std::find_if(heard.begin(), heard.end(), loud);
    ASSERT_NE(first, heard.end()) << "the recording is silent";
    const auto last = std::find_if(heard.rbegin(), heard.rend(), loud).base();
    const auto start = static_cast<std::size_t>(first - heard.begin());
    const auto length = static_cast<std::size_t>(last - first);
    EXPECT_NEAR(static_cast<double>(length) / rate, 1.0, 0.05) << "the sound lasts as long as the file";
    const std::size_t quarter = length / 4;
    EXPECT_NEAR(Frequency(heard, start + quarter / 4, quarter, rate), 440, 15);
    EXPECT_NEAR(Frequency(heard, start + 2 * quarter + quarter / 4, quarter, rate), 1000, 15);
}

// A recording holds the time it ran, measured from the return of the command that starts it
// (record, resume) to the call of the one that ends it (pause, stop). SDL's PulseAudio backend
// hands the monitor's frames over late (what it still queues at the end belongs to the
// recording) and throws frames away while it sees a new device paused. Each start adds the
// device's first buffer, about 23 ms, captured while the command waited for it; 0.1 s leaves
// room for two of them and a late first buffer.
struct TLengthCase {
    const char* Name;
    std::chrono::milliseconds Before;   // recording before the pause, or in all
    std::chrono::milliseconds PauseFor; // 0: no pause
    std::chrono::milliseconds After;    // recording after the resume
};

void PrintTo(const TLengthCase& c, std::ostream* out) { *out << c.Name; }

class RecordingLength : public PulseServer, public ::testing::WithParamInterface<TLengthCase> {
protected:
    using TClock = std::chrono::steady_clock;

    // Lets the recording run for the span from now on; returns how long it ran.
    static TClock::duration Run(std::chrono::milliseconds span)
    {
        const TClock::time_point start = TClock::now();
        std::this_thread::sleep_until(start + span);
        return TClock::now() - start;
    }
};

TEST_P(RecordingLength, HoldsTheTimeItRan)
{
    const TLengthCase& c = GetParam();
    const int rate = 44100;
    const MCIDEVICEID recording = OpenRecording();
    ASSERT_EQ(SetFormat(recording, 2, rate, 16), 0u);
    const HWND window = Log.NewWindow();
    ASSERT_EQ(Record(recording, window), 0u);
    TClock::duration ran = Run(c.Before);
    if (c.PauseFor.count() > 0) {
        ASSERT_EQ(Generic(recording, MCI_PAUSE), 0u);
        std::this_thread::sleep_until(TClock::now() + c.PauseFor);
        ASSERT_EQ(Generic(recording, MCI_RESUME), 0u);
        ran += Run(c.After);
    }
    ASSERT_EQ(Generic(recording, MCI_STOP), 0u);
    EXPECT_EQ(Statistics(recording).LostFrames, 0u);
    ASSERT_EQ(Save(recording, "timed.wav"), 0u);
    ASSERT_EQ(Generic(recording, MCI_CLOSE), 0u);
    Log.Settle();
    EXPECT_EQ(Log.Notices(), (std::vector<TNotice>{{window, MCI_NOTIFY_ABORTED, static_cast<LPARAM>(recording)}}));

    SF_INFO info{};
    SNDFILE* file = sf_open("timed.wav", SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    sf_close(file);
    const double seconds = std::chrono::duration<double>(ran).count();
    EXPECT_NEAR(static_cast<double>(info.frames) / rate, seconds, 0.1)
        << "the recording ran for " << seconds << " s";
}

INSTANTIATE_TEST_SUITE_P(
    Spans, RecordingLength,
    ::testing::Values(TLengthCase{"OneSecond", 1000ms, 0ms, 0ms}, TLengthCase{"TwoSeconds", 2000ms, 0ms, 0ms},
                      TLengthCase{"TwoSecondsAroundAPause", 1000ms, 500ms, 1000ms}),
    [](const auto& info) { return std::string(info.param.Name); });

// A second server of the test's own, stopped in the middle of a playback or a recording.
struct TLostCase {
    const char* Name;
    bool Recording;
};

void PrintTo(const TLostCase& c, std::ostream* out) { *out << c.Name; }

class LostServer : public PulseServer, public ::testing::WithParamInterface<TLostCase> {
protected:
    void TearDown() override
    {
        std::system(("bash " PULSE_SERVER_SCRIPT " stop " + (Scratch() / "lost").string()).c_str());
        PulseServer::TearDown();
    }
};

TEST_P(LostServer, PostsFailureToThePendingNotice)
{
    const std::string folder = (Scratch() / "lost").string();
    ASSERT_EQ(std::system(("bash " PULSE_SERVER_SCRIPT " start " + folder + " >/dev/null").c_str()), 0);
    const std::string previous = std::getenv("PULSE_SERVER");
    setenv("PULSE_SERVER", ("unix:" + folder + "/native").c_str(), 1);

    WriteWaveFile("long.wav", {2, 44100, 16}, Tone(440, 20, 44100));
    const MCIDEVICEID device = GetParam().Recording ? OpenRecording() : OpenFile("long.wav");
    const HWND window = Log.NewWindow();
    ASSERT_EQ(GetParam().Recording ? Record(device, window) : Play(device, window), 0u);
    ASSERT_TRUE(WaitUntil([&] {
        const MCI_WAVE_STATISTICS statistics = Statistics(device);
        return statistics.FramesPlayed + statistics.FramesRecorded > 0;
    }));
    ASSERT_EQ(std::system(("bash " PULSE_SERVER_SCRIPT " stop " + folder).c_str()), 0);
    ASSERT_TRUE(Log.WaitForCount(1));
    EXPECT_EQ(Log.Notices()[0], (TNotice{window, MCI_NOTIFY_FAILURE, static_cast<LPARAM>(device)}));
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
    setenv("PULSE_SERVER", previous.c_str(), 1);
}

INSTANTIATE_TEST_SUITE_P(Devices, LostServer,
                         ::testing::Values(TLostCase{"Playback", false}, TLostCase{"Recording", true}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace mmtest
