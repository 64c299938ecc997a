// Playback and recording through a real sound server: a private PulseAudio or PipeWire server
// with a null sink that the test fixture starts (PULSE_SERVER names it). Its monitor is the default source,
// so a recording hears what was played.
#include "MmTestSupport.h"
#include "PulseInterposers.h"

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <vector>
#include <optional>
#include <atomic>
#include <functional>
#include <fstream>
#include <csignal>
#include <cstdlib>
#include <cstring>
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

// The frames of a saved sound file; -1 when libsndfile cannot read it.
sf_count_t FramesOf(const std::string& name)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(name.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return -1;
    sf_close(file);
    return info.frames;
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

class PlaybackEndsWithSuccess : public PulseServer, public ::testing::WithParamInterface<TEndCase> {};

TEST_P(PlaybackEndsWithSuccess, AfterItsDuration)
{
    ExpectTheEndOnTime(GetParam(), Log);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlaybackEndsWithSuccess,
    ::testing::Values(TEndCase{"OneSecond"}, TEndCase{"OneSecondWithWait", 1000, 0, 0, 0ms, 0ms, 0ms, 0, 0ms, true},
                      TEndCase{"TwoSeconds", 2000},
                      TEndCase{"OneSecondAskedForItsPosition", 1000, 0, 0, 0ms, 0ms, 0ms, 0, 20ms},
                      TEndCase{"PausedAndResumed", 1000, 0, 0, 300ms, 400ms},
                      TEndCase{"ResumedNearTheEnd", 1500, 0, 0, 800ms, 300ms},
                      TEndCase{"PausedAndResumedAskedForItsPosition", 1000, 0, 0, 300ms, 400ms, 0ms, 0, 20ms},
                      TEndCase{"FromTo", 2000, 500, 1500},
                      TEndCase{"FromToWithWait", 2000, 500, 1500, 0ms, 0ms, 0ms, 0, 0ms, true},
                      TEndCase{"FromToAskedForItsPosition", 2000, 500, 1500, 0ms, 0ms, 0ms, 0, 20ms},
                      TEndCase{"AfterASeek", 2000, 0, 0, 0ms, 0ms, 300ms, 1000}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PulseServer, PlaybackPlaysWithoutAnUnderrun)
{
    WriteWaveFile("second.wav", {2, 44100, 16}, Tone(440, 1.0, 44100));
    const MCIDEVICEID device = OpenFile("second.wav");
    MCI_PLAY_PARMS parms{};
    ASSERT_EQ(mciSendCommandA(device, MCI_PLAY, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&parms)), 0u);
    EXPECT_EQ(Statistics(device).UnderrunFrames, 0u);
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
}

// The position is what has been heard, before, during and after a pause.
TEST_F(PulseServer, ThePositionIsWhatWasHeardAroundAPause)
{
    ExpectThePositionIsWhatWasHeard(50ms);
}

bool ServerIsPipeWire()
{
    const char* script = std::getenv("TONWERK_SOUND_SERVER_SCRIPT");
    return script != nullptr && std::strstr(script, "pipewire") != nullptr;
}

// A constant level: its start and its end show to the frame in what the monitor records.
std::vector<std::int16_t> Level(std::int16_t value, double seconds, int rate)
{
    return std::vector<std::int16_t>(static_cast<std::size_t>(seconds * rate) * 2, value);
}

// The frames of the recording whose left sample is above the threshold: first and one past last.
std::pair<std::size_t, std::size_t> LoudSpan(const std::vector<std::int16_t>& samples, int threshold)
{
    const auto loud = [&](std::int16_t s) { return std::abs(s) > threshold; };
    const auto first = std::find_if(samples.begin(), samples.end(), loud);
    const auto last = std::find_if(samples.rbegin(), samples.rend(), loud).base();
    if (first == samples.end())
        return {0, 0};
    return {static_cast<std::size_t>(first - samples.begin()), static_cast<std::size_t>(last - samples.begin())};
}

// Records the null sink's monitor while the action plays into the sink, then saves it.
std::vector<std::int16_t> RecordMonitorDuring(const std::function<void()>& action, int rate)
{
    const MCIDEVICEID recording = OpenRecording();
    EXPECT_EQ(SetFormat(recording, 2, rate, 16), 0u);
    EXPECT_EQ(Record(recording), 0u);
    // The monitor is heard before the sound starts; watching the length also makes the
    // recording deliver what it captures at once.
    EXPECT_TRUE(WaitUntil([&] { return Statistics(recording).FramesRecorded > 0; }));
    action();
    // What the sink renders reaches the monitor a little later.
    const std::uint64_t recorded = Statistics(recording).FramesRecorded;
    EXPECT_TRUE(WaitUntil([&] { return Statistics(recording).FramesRecorded >= recorded + rate / 4; }));
    EXPECT_EQ(Generic(recording, MCI_STOP), 0u);
    EXPECT_EQ(Statistics(recording).LostFrames, 0u);
    EXPECT_EQ(Save(recording, "monitor.wav"), 0u);
    EXPECT_EQ(Generic(recording, MCI_CLOSE), 0u);
    return ReadLeftChannel("monitor.wav");
}

TEST_F(PulseServer, RecordingFromTheMonitorHoldsWhatWasPlayed)
{
    const int rate = 44100;
    std::vector<std::int16_t> played = Tone(440, 0.5, rate);
    const std::vector<std::int16_t> higher = Tone(1000, 0.5, rate);
    played.insert(played.end(), higher.begin(), higher.end());
    WriteWaveFile("tones.wav", {2, rate, 16}, played);

    const std::vector<std::int16_t> heard = RecordMonitorDuring([&] {
        const MCIDEVICEID file = OpenFile("tones.wav");
        const HWND window = Log.NewWindow();
        ASSERT_EQ(Play(file, window), 0u);
        ASSERT_TRUE(Log.WaitForCount(1));
        ASSERT_EQ(Generic(file, MCI_CLOSE), 0u);
    }, rate);
    const auto [start, last] = LoudSpan(heard, 3000);
    ASSERT_LT(start, last) << "the recording is silent";
    const std::size_t length = last - start;
    EXPECT_NEAR(static_cast<double>(length) / rate, 1.0, 0.05) << "the sound lasts as long as the file";
    const std::size_t quarter = length / 4;
    EXPECT_NEAR(Frequency(heard, start + quarter / 4, quarter, rate), 440, 15);
    EXPECT_NEAR(Frequency(heard, start + 2 * quarter + quarter / 4, quarter, rate), 1000, 15);
}

TEST_F(PulseServer, PlaysThroughTheServerItself)
{
    WriteWaveFile("short.wav", {2, 44100, 16}, Level(8000, 0.1, 44100));
    const MCIDEVICEID device = OpenFile("short.wav");
    ASSERT_EQ(Play(device), 0u);
    EXPECT_STREQ(Statistics(device).Backend, "pulse");
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
}

// What a desktop's mixer lists for the program's streams.
std::string SinkInputs()
{
    std::string listing;
    if (FILE* pactl = popen("pactl list sink-inputs 2>&1", "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, pactl) != nullptr)
            listing += line;
        pclose(pactl);
    }
    return listing;
}

TEST_F(PulseServer, TheMixerListsTheProgramAndTheSoundByName)
{
    WriteWaveFile("Ansage.wav", {2, 44100, 16}, Level(8000, 2.0, 44100));
    const auto listed = [&] {
        const MCIDEVICEID device = OpenFile("Ansage.wav");
        EXPECT_EQ(Play(device), 0u);
        const std::string listing = SinkInputs();
        EXPECT_EQ(Generic(device, MCI_CLOSE), 0u);
        return listing;
    };
    const std::string listing = listed();
    EXPECT_NE(listing.find("application.name = \"Tonwerk\""), std::string::npos) << listing;
    EXPECT_NE(listing.find("media.name = \"Ansage.wav\""), std::string::npos);
    EXPECT_NE(listing.find("media.role = \"production\""), std::string::npos);
    EXPECT_NE(listing.find("application.icon_name = "), std::string::npos);

    // A host program names itself the way every client of the server can.
    setenv("PULSE_PROP_application.name", "Hostprogramm", 1);
    const std::string named = listed();
    unsetenv("PULSE_PROP_application.name");
    EXPECT_NE(named.find("application.name = \"Hostprogramm\""), std::string::npos) << named;
}

// The index of the sink input that plays the named sound, as the server lists it; -1 when none
// does, -2 when more than one does.
int SinkInputOf(const std::string& mediaName)
{
    const std::string listing = SinkInputs();
    int found = -1;
    int current = -1;
    std::size_t at = 0;
    for (std::size_t end; (end = listing.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = listing.substr(at, end - at);
        if (line.rfind("Sink Input #", 0) == 0)
            current = std::stoi(line.substr(12));
        if (line.find("media.name = \"" + mediaName + "\"") != std::string::npos)
            found = found == -1 ? current : -2;
    }
    return found;
}

// A seek of a playing device goes on in the stream it has: it neither needs nor opens another.
TEST_F(PulseServer, ASeekGoesOnInTheStreamItHas)
{
    WriteWaveFile("seek.wav", {2, 44100, 16}, Level(8000, 2.0, 44100));
    const MCIDEVICEID device = OpenFile("seek.wav");
    const HWND window = Log.NewWindow();
    ASSERT_EQ(Play(device, window), 0u);
    ASSERT_TRUE(WaitUntil([&] { return Statistics(device).FramesPlayed > 0; }));
    const int stream = SinkInputOf("seek.wav");
    ASSERT_GE(stream, 0);
    // No new stream could be opened now.
    const std::string server = std::getenv("PULSE_SERVER");
    setenv("PULSE_SERVER", ("unix:" + (Scratch() / "nowhere").string()).c_str(), 1);
    MCI_SEEK_PARMS seek{0, 1500};
    const MCIERROR result = mciSendCommandA(device, MCI_SEEK, MCI_TO | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&seek));
    const auto sought = std::chrono::steady_clock::now();
    setenv("PULSE_SERVER", server.c_str(), 1);
    ASSERT_EQ(result, 0u) << ErrorText(result);
    EXPECT_EQ(DeviceStatus(device, MCI_STATUS_MODE), MCI_MODE_PLAY);
    EXPECT_GE(DeviceStatus(device, MCI_STATUS_POSITION), 1500u);
    EXPECT_EQ(SinkInputOf("seek.wav"), stream) << "the same stream, and no other";
    ASSERT_TRUE(Log.WaitForCount(1));
    EXPECT_EQ(Log.Notices()[0], (TNotice{window, MCI_NOTIFY_SUCCESSFUL, static_cast<LPARAM>(device)}));
    EXPECT_LE(std::chrono::steady_clock::now() - sought, 500ms + EndBound) << "the half second from the new position";
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
}

// A request that the server refuses, or that libpulse cannot send: a playback or a recording
// that cannot go on ends with a failure notice and stops, soon.
struct TRefusedCase {
    const char* Name;
    TRefusal Refusal;
    bool Recording = false;
    bool Pause = false; // the refusal meets a pause
};

void PrintTo(const TRefusedCase& c, std::ostream* out) { *out << c.Name; }

class RefusedRequest : public PulseServer, public ::testing::WithParamInterface<TRefusedCase> {
protected:
    void TearDown() override
    {
        Refusals = 0;
        PulseServer::TearDown();
    }
};

TEST_P(RefusedRequest, EndsThePlaybackOrRecordingWithAFailureNotice)
{
    using TClock = std::chrono::steady_clock;
    const TRefusedCase& c = GetParam();
    const int rate = 44100;
    // A drain is asked for at once when the whole sound fits into the server's buffer.
    WriteWaveFile("sound.wav", {2, rate, 16}, Level(8000, c.Refusal == RefuseDrain ? 0.5 : 5.0, rate));
    const MCIDEVICEID device = c.Recording ? OpenRecording() : OpenFile("sound.wav");
    if (c.Recording) {
        ASSERT_EQ(SetFormat(device, 2, rate, 16), 0u);
    }
    const HWND window = Log.NewWindow();
    if (c.Refusal == RefuseDrain)
        Refusals = c.Refusal;
    ASSERT_EQ(c.Recording ? Record(device, window) : Play(device, window), 0u);
    ASSERT_TRUE(WaitUntil([&] {
        const MCI_WAVE_STATISTICS statistics = Statistics(device);
        return statistics.FramesPlayed + statistics.FramesRecorded > 0;
    }));
    const TClock::time_point refused = TClock::now();
    Refusals = c.Refusal;
    if (c.Pause) {
        ASSERT_EQ(Generic(device, MCI_PAUSE), 0u);
    }
    ASSERT_TRUE(Log.WaitForCount(1));
    const TClock::duration noticed = TClock::now() - refused;
    Refusals = 0;
    EXPECT_EQ(Log.Notices()[0], (TNotice{window, MCI_NOTIFY_FAILURE, static_cast<LPARAM>(device)}));
    // A playback is asked for more every 400 ms, a recording gets a piece every 400 ms at most.
    EXPECT_LE(noticed, c.Refusal == RefuseDrain ? 500ms + EndBound : 400ms + EndBound);
    EXPECT_EQ(DeviceStatus(device, MCI_STATUS_MODE), MCI_MODE_STOP);
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, RefusedRequest,
    ::testing::Values(TRefusedCase{"Write", RefuseWrite}, TRefusedCase{"Cork", RefuseCork, false, true},
                      TRefusedCase{"Drain", RefuseDrain}, TRefusedCase{"Peek", RefusePeek, true}),
    [](const auto& info) { return std::string(info.param.Name); });

// A volume that the server refuses for a running playback is reported; the next one it takes.
TEST_F(PulseServer, ARefusedVolumeIsReported)
{
    WriteWaveFile("level.wav", {2, 44100, 16}, Level(8000, 2.0, 44100));
    const MCIDEVICEID device = OpenFile("level.wav");
    ASSERT_EQ(Play(device), 0u);
    Refusals = RefuseVolume;
    EXPECT_EQ(waveOutSetVolume(0, 0x40004000), MMSYSERR_ERROR);
    Refusals = 0;
    EXPECT_EQ(waveOutSetVolume(0, 0x40004000), MMSYSERR_NOERROR);
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
    EXPECT_EQ(waveOutSetVolume(0, 0xFFFFFFFF), MMSYSERR_NOERROR) << "no playback runs";
}

// A recording whose server will not hand over short pieces keeps every frame up to its stop.
TEST_F(PulseServer, ARecordingInLargePiecesKeepsItsEnd)
{
    using TClock = std::chrono::steady_clock;
    const int rate = 44100;
    Refusals = RefuseBufferAttr;
    const MCIDEVICEID recording = OpenRecording();
    ASSERT_EQ(SetFormat(recording, 2, rate, 16), 0u);
    ASSERT_EQ(Record(recording), 0u);
    const TClock::time_point started = TClock::now();
    EXPECT_EQ(DeviceStatus(recording, MCI_STATUS_MODE), MCI_MODE_RECORD);
    DeviceStatus(recording, MCI_STATUS_LENGTH); // asks for short pieces
    std::this_thread::sleep_until(started + 1s);
    const TClock::time_point stopping = TClock::now();
    ASSERT_EQ(Generic(recording, MCI_STOP), 0u);
    Refusals = 0;
    ASSERT_EQ(Save(recording, "large.wav"), 0u);
    ASSERT_EQ(Generic(recording, MCI_CLOSE), 0u);
    const sf_count_t frames = FramesOf("large.wav");
    ASSERT_GE(frames, 0) << sf_strerror(nullptr);
    const double ran = std::chrono::duration<double>(stopping - started).count();
    EXPECT_NEAR(static_cast<double>(frames) / rate, ran, 0.02) << "the recording ran for " << ran << " s";
}

// The panel closes the device on the successful notice: nothing of the sound may be cut then,
// also where the server converts the file's rate to the sink's.
class PlaybackEnd : public PulseServer, public ::testing::WithParamInterface<int> {};

TEST_P(PlaybackEnd, ClosedOnItsNoticeIsHeardToTheEnd)
{
    const int rate = GetParam();
    const int monitorRate = 44100;
    // A quiet lead-in: the monitor itself loses up to the sink's latency where a stream joins
    // the sink (paplay's streams too), which the lead-in absorbs. The loud span, from the step
    // up to the end, must be heard whole.
    std::vector<std::int16_t> sound = Level(3000, 0.05, rate);
    const std::vector<std::int16_t> loud = Level(12000, 0.45, rate);
    sound.insert(sound.end(), loud.begin(), loud.end());
    WriteWaveFile("half.wav", {2, rate, 16}, sound);
    const std::vector<std::int16_t> heard = RecordMonitorDuring([&] {
        const MCIDEVICEID file = OpenFile("half.wav");
        const HWND window = Log.NewWindow();
        ASSERT_EQ(Play(file, window), 0u);
        ASSERT_TRUE(Log.WaitForCount(1));
        EXPECT_EQ(Log.Notices()[0].Code, MCI_NOTIFY_SUCCESSFUL);
        ASSERT_EQ(Generic(file, MCI_CLOSE), 0u);
    }, monitorRate);
    const auto [first, last] = LoudSpan(heard, 7500);
    ASSERT_LT(first, last) << "the recording is silent";
    const std::size_t millisecond = monitorRate / 1000;
    ASSERT_GT(first, millisecond);
    EXPECT_NEAR(heard[first - millisecond], 3000, 300) << "the lead-in is heard before the step";
    // A close on the notice cut 7 to 16 ms when the notice came too early.
    EXPECT_NEAR(static_cast<double>(last - first) / monitorRate * 1000, 450.0, 2.0) << "milliseconds heard of 450";
}

INSTANTIATE_TEST_SUITE_P(Rates, PlaybackEnd, ::testing::Values(44100, 8000),
                         [](const auto& info) { return "At" + std::to_string(info.param) + "Hz"; });

// The wave-output volume is the stream's volume on the server: a change is heard at once,
// however much sound the server holds ahead.
TEST_F(PulseServer, AVolumeChangeIsHeardAtOnce)
{
    const int rate = 44100;
    WriteWaveFile("level.wav", {2, rate, 16}, Level(16000, 3.0, rate));
    const MCIDEVICEID recording = OpenRecording();
    ASSERT_EQ(SetFormat(recording, 2, rate, 16), 0u);
    ASSERT_EQ(Record(recording), 0u);
    ASSERT_TRUE(WaitUntil([&] { return Statistics(recording).FramesRecorded > 0; }));
    const MCIDEVICEID file = OpenFile("level.wav");
    ASSERT_EQ(Play(file), 0u);
    ASSERT_TRUE(WaitUntil([&] { return Statistics(file).FramesPlayed >= static_cast<std::uint64_t>(rate); }));
    // What the server's clock says has been heard of the file when the volume changes.
    const std::uint64_t heardAtTheChange = Statistics(file).FramesPlayed;
    const std::uint64_t recordedAtTheChange = Statistics(recording).FramesRecorded;
    ASSERT_EQ(waveOutSetVolume(0, 0x40004000), MMSYSERR_NOERROR);
    ASSERT_TRUE(WaitUntil([&] { return Statistics(recording).FramesRecorded >= recordedAtTheChange + rate / 2; }));
    ASSERT_EQ(Generic(file, MCI_CLOSE), 0u);
    waveOutSetVolume(0, 0xFFFFFFFF);
    ASSERT_EQ(Generic(recording, MCI_STOP), 0u);
    ASSERT_EQ(Save(recording, "monitor.wav"), 0u);
    ASSERT_EQ(Generic(recording, MCI_CLOSE), 0u);

    // The full level runs from the file's first frame to the last one before the change took.
    const std::vector<std::int16_t> heard = ReadLeftChannel("monitor.wav");
    const auto [first, last] = LoudSpan(heard, 12000);
    ASSERT_LT(first, last) << "the full level is not in the recording";
    EXPECT_LE(static_cast<double>(last - first) - static_cast<double>(heardAtTheChange), rate * 0.05)
        << "frames of full level after the change";
    ASSERT_LT(last + 10, heard.size());
    EXPECT_NEAR(heard[last + 10], 4000, 100) << "a quarter of the level after it";
}

// A recording holds the time it ran, measured from the return of the command that starts it
// (record, resume) to the call of the one that ends it (pause, stop). Also with every core of
// the machine busy.
struct TLengthCase {
    const char* Name;
    std::chrono::milliseconds Before;   // recording before the pause, or in all
    std::chrono::milliseconds PauseFor; // 0: no pause
    std::chrono::milliseconds After;    // recording after the resume
    bool Loaded = false;                // every core busy meanwhile
};

// Threads that keep every core busy for their lifetime.
class TCpuLoad {
public:
    TCpuLoad()
    {
        for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i)
            FThreads.emplace_back([this] {
                while (!FStop.load(std::memory_order_relaxed)) {
                }
            });
    }
    ~TCpuLoad()
    {
        FStop = true;
        for (std::thread& thread : FThreads)
            thread.join();
    }
    TCpuLoad(const TCpuLoad&) = delete;
    TCpuLoad& operator=(const TCpuLoad&) = delete;

private:
    std::atomic<bool> FStop{false};
    std::vector<std::thread> FThreads;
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
    std::optional<TCpuLoad> load;
    if (c.Loaded)
        load.emplace();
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
    load.reset();
    EXPECT_EQ(Statistics(recording).LostFrames, 0u);
    ASSERT_EQ(Save(recording, "timed.wav"), 0u);
    ASSERT_EQ(Generic(recording, MCI_CLOSE), 0u);
    Log.Settle();
    EXPECT_EQ(Log.Notices(), (std::vector<TNotice>{{window, MCI_NOTIFY_ABORTED, static_cast<LPARAM>(recording)}}));

    const sf_count_t frames = FramesOf("timed.wav");
    ASSERT_GE(frames, 0) << sf_strerror(nullptr);
    const double seconds = std::chrono::duration<double>(ran).count();
    EXPECT_NEAR(static_cast<double>(frames) / rate, seconds, 0.02) << "the recording ran for " << seconds << " s";
}

INSTANTIATE_TEST_SUITE_P(
    Spans, RecordingLength,
    ::testing::Values(TLengthCase{"OneSecond", 1000ms, 0ms, 0ms}, TLengthCase{"TwoSeconds", 2000ms, 0ms, 0ms},
                      TLengthCase{"TwoSecondsAroundAPause", 1000ms, 500ms, 1000ms},
                      TLengthCase{"TwoSecondsUnderLoad", 2000ms, 0ms, 0ms, true},
                      TLengthCase{"AroundAPauseUnderLoad", 1000ms, 500ms, 1000ms, true}),
    [](const auto& info) { return std::string(info.param.Name); });

// A recording that no one watches gets its frames in large pieces; once its length is asked
// for, what it shows follows what comes in.
TEST_F(PulseServer, AWatchedRecordingShowsWhatComesInAtOnce)
{
    using TClock = std::chrono::steady_clock;
    const int rate = 44100;
    const MCIDEVICEID recording = OpenRecording();
    ASSERT_EQ(SetFormat(recording, 2, rate, 16), 0u);
    ASSERT_EQ(Record(recording), 0u);
    const TClock::time_point started = TClock::now();
    ASSERT_TRUE(WaitUntil([&] { return Statistics(recording).FramesRecorded > 0; }));
    // What the length shows over a second.
    double worstLag = 0;
    for (const TClock::time_point until = TClock::now() + 1s; TClock::now() < until;) {
        const double recorded = static_cast<double>(Statistics(recording).FramesRecorded) / rate;
        worstLag = std::max(worstLag, std::chrono::duration<double>(TClock::now() - started).count() - recorded);
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(Generic(recording, MCI_CLOSE), 0u);
    // In pieces of 400 ms it would lag up to 400 ms.
    EXPECT_LT(worstLag, 0.15) << "seconds that the length lagged behind the recording's time";
}

// A program may end (exit, or a return from main) while its devices play, are paused or record:
// the exit closes them, and the process ends with the status it gave.
struct TExitCase {
    const char* Name;
    // Opens and starts the device; true when it runs.
    bool (*Start)(HWND window);
};

void PrintTo(const TExitCase& c, std::ostream* out) { *out << c.Name; }

class ProgramEnd : public PulseServer, public ::testing::WithParamInterface<TExitCase> {};

TEST_P(ProgramEnd, EndsCleanlyWithADeviceStillOpen)
{
    // A new run of this program: libpulse does not serve the fork of a process that used it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    WriteWaveFile("sound.wav", {2, 44100, 16}, Tone(440, 2, 44100));
    EXPECT_EXIT(
        {
            TNoticeLog log;
            std::exit(GetParam().Start(log.NewWindow()) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // The new run made its folder in this test's folder for temporary files, and ended without
    // removing it.
    for (const std::string& entry : FolderEntries(TempFolder()))
        fs::remove_all(TempFolder() / entry);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, ProgramEnd,
    ::testing::Values(TExitCase{"Playing", [](HWND window) { return Play(OpenFile("sound.wav"), window) == 0; }},
                      TExitCase{"Paused",
                                [](HWND window) {
                                    const MCIDEVICEID device = OpenFile("sound.wav");
                                    return Play(device, window) == 0 && Generic(device, MCI_PAUSE) == 0;
                                }},
                      TExitCase{"Recording", [](HWND window) { return Record(OpenRecording(), window) == 0; }}),
    [](const auto& info) { return std::string(info.param.Name); });

// A second server of the test's own, stopped in the middle of a playback or a recording.
// TONWERK_SOUND_SERVER_SCRIPT names the script of the kind of server the fixture runs.
int RunServerScript(const std::string& arguments)
{
    const char* script = std::getenv("TONWERK_SOUND_SERVER_SCRIPT");
    if (script == nullptr) {
        ADD_FAILURE() << "TONWERK_SOUND_SERVER_SCRIPT names no sound-server script";
        return -1;
    }
    return std::system(("bash " + std::string(script) + " " + arguments).c_str());
}

struct TLostCase {
    const char* Name;
    bool Recording;
};

void PrintTo(const TLostCase& c, std::ostream* out) { *out << c.Name; }

class LostServer : public PulseServer, public ::testing::WithParamInterface<TLostCase> {
protected:
    void TearDown() override
    {
        RunServerScript("stop " + (Scratch() / "lost").string());
        PulseServer::TearDown();
    }
};

TEST_P(LostServer, PostsFailureToThePendingNotice)
{
    const std::string folder = (Scratch() / "lost").string();
    ASSERT_EQ(RunServerScript("start " + folder + " >/dev/null"), 0);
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
    ASSERT_EQ(RunServerScript("stop " + folder), 0);
    // The server is gone once the script returns; its clients hear of it at once.
    const auto stopped = std::chrono::steady_clock::now();
    ASSERT_TRUE(Log.WaitForCount(1));
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, 100ms) << "the failure notice comes at once";
    EXPECT_EQ(Log.Notices()[0], (TNotice{window, MCI_NOTIFY_FAILURE, static_cast<LPARAM>(device)}));
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
    setenv("PULSE_SERVER", previous.c_str(), 1);
}

INSTANTIATE_TEST_SUITE_P(Devices, LostServer,
                         ::testing::Values(TLostCase{"Playback", false}, TLostCase{"Recording", true}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A server of the test's own, stopped with SIGSTOP for a while and continued: a frozen server
// holds up no command for long, and what it delivers once it runs again is kept.
class StalledServer : public PulseServer {
protected:
    using TClock = std::chrono::steady_clock;

    void SetUp() override
    {
        PulseServer::SetUp();
        if (IsSkipped())
            return;
        FFolder = (Scratch() / "stalled").string();
        ASSERT_EQ(RunServerScript("start " + FFolder + " >/dev/null"), 0);
        FPrevious = std::getenv("PULSE_SERVER");
        setenv("PULSE_SERVER", ("unix:" + FFolder + "/native").c_str(), 1);
        // Every process of the server: PulseAudio's, or PipeWire's three.
        for (const fs::directory_entry& entry : fs::directory_iterator(FFolder)) {
            const std::string name = entry.path().filename().string();
            if (name != "pid" && entry.path().extension() != ".pid")
                continue;
            std::ifstream pidFile(entry.path());
            pid_t pid = 0;
            if (pidFile >> pid && pid > 0)
                FPids.push_back(pid);
        }
        ASSERT_FALSE(FPids.empty()) << "the server's processes";
    }

    void TearDown() override
    {
        if (!FPids.empty()) {
            Signal(SIGCONT);
            RunServerScript("stop " + FFolder);
            setenv("PULSE_SERVER", FPrevious.c_str(), 1);
        }
        PulseServer::TearDown();
    }

    void Signal(int signal)
    {
        for (pid_t pid : FPids)
            kill(pid, signal);
    }
    void Freeze() { Signal(SIGSTOP); }
    void Thaw() { Signal(SIGCONT); }

    // A server that has not answered for 900 ms counts as stalled: its stall is noticed within a
    // second of its freeze. No command waits longer than a second for the server, and one that
    // waits for nothing of the server's returns at once.
    static constexpr std::chrono::milliseconds StallNoticed{1000};
    static constexpr std::chrono::milliseconds ServerBound{1000};
    static constexpr std::chrono::milliseconds AtOnce{100};
    // A recording's stop waits up to 90 ms for the frames still on their way.
    static constexpr std::chrono::milliseconds FramesOnTheirWay{90};

    // Runs the command and tells how long it took.
    static TClock::duration Timed(const std::function<void()>& command)
    {
        const TClock::time_point start = TClock::now();
        command();
        return TClock::now() - start;
    }

private:
    std::string FFolder;
    std::string FPrevious;
    std::vector<pid_t> FPids;
};

TEST_F(StalledServer, APlaybackFailsSoonAndNoCommandWaitsForTheServer)
{
    WriteWaveFile("long.wav", {2, 44100, 16}, Tone(440, 20, 44100));
    const MCIDEVICEID playing = OpenFile("long.wav");
    const MCIDEVICEID other = OpenFile("long.wav");
    const HWND window = Log.NewWindow();
    ASSERT_EQ(Play(playing, window), 0u);
    ASSERT_TRUE(WaitUntil([&] { return Statistics(playing).FramesPlayed > 0; }));

    Freeze();
    const TClock::duration noticed = Timed([&] { ASSERT_TRUE(Log.WaitForCount(1)); });
    EXPECT_EQ(Log.Notices()[0], (TNotice{window, MCI_NOTIFY_FAILURE, static_cast<LPARAM>(playing)}));
    EXPECT_LT(noticed, StallNoticed) << "the failure notice comes within a second";
    EXPECT_EQ(DeviceStatus(playing, MCI_STATUS_MODE), MCI_MODE_STOP);
    EXPECT_LT(Timed([&] { EXPECT_EQ(Generic(playing, MCI_STOP), 0u); }), AtOnce);
    // The connection is waited for, and nothing more.
    EXPECT_LT(Timed([&] { EXPECT_EQ(Play(other), MCIERR_SERVER_NOT_ANSWERING); }), ServerBound + AtOnce);
    EXPECT_NE(ErrorText(MCIERR_SERVER_NOT_ANSWERING).find("server"), std::string::npos);
    EXPECT_LT(Timed([&] { EXPECT_EQ(Generic(playing, MCI_CLOSE), 0u); }), AtOnce);

    Thaw();
    ASSERT_EQ(Play(other, window), 0u) << "a server that answers again plays again";
    EXPECT_EQ(Generic(other, MCI_CLOSE), 0u);
}

// A server that stops answering once the connection stands, before the stream is ready.
TEST_F(StalledServer, ThatStallsBeforeTheStreamIsReadyIsNotAnswering)
{
    WriteWaveFile("short.wav", {2, 44100, 16}, Tone(440, 0.2, 44100));
    const MCIDEVICEID file = OpenFile("short.wav");
    const MCIDEVICEID recording = OpenRecording();
    for (const auto& [what, start] :
         {std::pair<const char*, std::function<MCIERROR()>>{"play", [&] { return Play(file); }},
          std::pair<const char*, std::function<MCIERROR()>>{"record", [&] { return Record(recording); }}}) {
        SCOPED_TRACE(what);
        BeforeStreamConnects = [this] { Freeze(); };
        MCIERROR result = 0;
        const TClock::duration took = Timed([&] { result = start(); });
        BeforeStreamConnects = nullptr;
        Thaw();
        EXPECT_EQ(result, MCIERR_SERVER_NOT_ANSWERING) << ErrorText(result);
        // The stream is waited for, once the connection stands, and nothing more.
        EXPECT_LT(took, ServerBound + AtOnce);
        EXPECT_EQ(start(), 0u) << "a server that answers again serves again";
    }
    ASSERT_EQ(Generic(file, MCI_CLOSE), 0u);
    ASSERT_EQ(Generic(recording, MCI_CLOSE), 0u);
}

TEST_F(StalledServer, ARecordingKeepsWhatTheServerDeliversOnceItRunsAgain)
{
    const int rate = 44100;
    const MCIDEVICEID recording = OpenRecording();
    ASSERT_EQ(SetFormat(recording, 2, rate, 16), 0u);
    const HWND window = Log.NewWindow();
    ASSERT_EQ(Record(recording, window), 0u);
    const TClock::time_point started = TClock::now();
    std::this_thread::sleep_until(started + 1s);

    Freeze();
    const TClock::time_point frozen = TClock::now();
    const TClock::duration noticed = Timed([&] { ASSERT_TRUE(Log.WaitForCount(1)); });
    EXPECT_EQ(Log.Notices()[0], (TNotice{window, MCI_NOTIFY_FAILURE, static_cast<LPARAM>(recording)}));
    EXPECT_LT(noticed, StallNoticed) << "the failure notice comes within a second";
    EXPECT_EQ(DeviceStatus(recording, MCI_STATUS_MODE), MCI_MODE_NOT_READY);
    std::this_thread::sleep_until(frozen + 5s);
    Thaw();
    ASSERT_TRUE(WaitUntil([&] { return DeviceStatus(recording, MCI_STATUS_MODE) == MCI_MODE_RECORD; }));
    std::this_thread::sleep_until(TClock::now() + 2s);
    const TClock::time_point stopped = TClock::now();
    EXPECT_LT(Timed([&] { EXPECT_EQ(Generic(recording, MCI_STOP), 0u); }), FramesOnTheirWay + AtOnce);
    EXPECT_EQ(Statistics(recording).LostFrames, 0u);
    ASSERT_EQ(Save(recording, "across.wav"), 0u);
    ASSERT_EQ(Generic(recording, MCI_CLOSE), 0u);

    const sf_count_t frames = FramesOf("across.wav");
    ASSERT_GE(frames, 0) << sf_strerror(nullptr);
    const double ran = std::chrono::duration<double>(stopped - started).count();
    const double held = static_cast<double>(frames) / rate;
    // PulseAudio's null sink renders the time it was stopped once it runs again, and every
    // frame of it is kept; PipeWire's renders part of it.
    if (ServerIsPipeWire())
        EXPECT_GT(held, ran - 5.0) << "the recording ran for " << ran << " s, 5 s of it frozen";
    else
        EXPECT_NEAR(held, ran, 0.25) << "the recording ran for " << ran << " s";
    EXPECT_LE(held, ran + 0.05) << "nothing invented";
}

} // namespace
} // namespace mmtest
