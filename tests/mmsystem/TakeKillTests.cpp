// A recording process killed with SIGKILL at a point of its work: the next process finds the
// take again, holding every frame recorded but at most the last second, exactly once.
//
// Built twice: over SDL's disk driver at the pace of real time, whose input is known, so that
// the samples found again are compared with it; and on a private sound server
// (TAKE_KILL_ON_SOUND_SERVER), where the length is compared with the time the recording ran.
#include "TakeTestSupport.h"

#include <sndfile.h>

#include <cstdio>
#include <random>
#include <thread>

namespace mmtest {
namespace {

using TClock = std::chrono::steady_clock;

const TSoundSpec Sound{2, 44100, 16};
constexpr std::size_t FrameBytes = 4;
constexpr std::uint64_t OneSecond = 44100;

struct TKillCase {
    const char* Name;
    // The child is killed once it has recorded this long; where KillAt is given, it records this
    // long, then (Saves) stops and saves, and kills itself at that point.
    double Seconds;
    const char* KillAt;
    bool Saves;
};

void PrintTo(const TKillCase& c, std::ostream* out) { *out << c.Name; }

// The frames of a sound file as sox reads them; -1 when it cannot.
long long SoxFrames(const fs::path& path)
{
    FILE* sox = popen(("soxi -s '" + path.string() + "' 2>/dev/null").c_str(), "r");
    if (sox == nullptr)
        return -1;
    long long frames = -1;
    if (std::fscanf(sox, "%lld", &frames) != 1)
        frames = -1;
    pclose(sox);
    return frames;
}

class TakeKilled : public TMmTest, public ::testing::WithParamInterface<TKillCase> {
protected:
    void SetUp() override
    {
        TMmTest::SetUp();
#ifdef TAKE_KILL_ON_SOUND_SERVER
        if (std::getenv("PULSE_SERVER") == nullptr)
            GTEST_SKIP() << "PULSE_SERVER names no server (the CTest fixture starts one)";
        setenv("TONWERK_AUDIO", "pulse", 1);
#else
        std::mt19937 random(7);
        FInput.resize(8 * OneSecond * FrameBytes);
        for (unsigned char& byte : FInput)
            byte = static_cast<unsigned char>(random());
        WriteBytes(Scratch() / "input.raw", FInput);
        UseDiskDriver(Scratch() / "output.raw", Scratch() / "input.raw", false);
#endif
    }

#ifdef TAKE_KILL_ON_SOUND_SERVER
    // The frames recorded by now: a server delivers in real time, and the child does not look at
    // what comes in, so that it comes in the large pieces of a recording no one watches.
    static constexpr bool Watched = false;
    std::uint64_t RecordedFrames(TChildProcess&) const
    {
        return static_cast<std::uint64_t>(std::chrono::duration<double>(TClock::now() - FStarted).count() * OneSecond);
    }
    // The frames recorded when the child, which prints nothing more, dies.
    std::uint64_t RecordedBeforeDeath(TChildProcess& child)
    {
        while (child.ReadLine()) {
        }
        return RecordedFrames(child);
    }
#else
    // The frames recorded by now, as the child last reported them.
    static constexpr bool Watched = true;
    std::uint64_t RecordedFrames(TChildProcess& child)
    {
        if (const std::optional<std::string> frames = child.ReadUntil("frames "))
            FReported = std::stoull(*frames);
        return FReported;
    }
    // The frames recorded as the child last reported them before it died.
    std::uint64_t RecordedBeforeDeath(TChildProcess& child)
    {
        while (const std::optional<std::string> frames = child.ReadUntil("frames "))
            FReported = std::stoull(*frames);
        return FReported;
    }
    std::uint64_t FReported = 0;
#endif

    // Runs the child until it is killed at the case's point; the frames it had recorded then.
    std::uint64_t RecordUntilKilled(const TKillCase& c)
    {
        TChildProcess child(RecordingChild(Sound, Watched), c.KillAt ? KillAt(c.KillAt) : std::vector<std::string>{});
        EXPECT_TRUE(child.Started());
        const std::optional<std::string> staged = child.ReadUntil("staged ");
        EXPECT_TRUE(staged && !staged->empty()) << "the take has no staged file";
        EXPECT_TRUE(child.ReadUntil("recording"));
        FStarted = TClock::now();
        const auto wanted = static_cast<std::uint64_t>(c.Seconds * OneSecond);
        std::uint64_t recorded = 0;
        while ((recorded = RecordedFrames(child)) < wanted) {
            if (!Watched)
                std::this_thread::sleep_until(FStarted + std::chrono::duration<double>(c.Seconds));
        }
        if (c.KillAt == nullptr) {
            recorded = RecordedFrames(child);
            child.Kill();
            return recorded;
        }
        if (c.Saves) {
            child.Send("stop");
            const std::optional<std::string> stopped = child.ReadUntil("stopped ");
            EXPECT_TRUE(stopped);
            recorded = stopped ? std::stoull(*stopped) : 0;
            child.Send("save take.wav");
            while (child.ReadLine()) { // until the child is gone
            }
        } else {
            recorded = RecordedBeforeDeath(child);
        }
        EXPECT_TRUE(child.WaitKilled()) << "the child was not killed at " << c.KillAt;
        return recorded;
    }

    std::vector<unsigned char> FInput;
    TClock::time_point FStarted;
};

TEST_P(TakeKilled, IsFoundAgainWithAllButAtMostItsLastSecondOnce)
{
    const TKillCase& c = GetParam();
    const std::uint64_t recorded = RecordUntilKilled(c);
    const std::vector<std::string> left = FolderEntries(StagedTakes());
    ASSERT_EQ(left.size(), 1u) << "the killed process left its take";
    EXPECT_FALSE(fs::exists(Scratch() / "take.wav")) << "the save was killed before it was done";
    // As it lies, before a recovery: a wave file whose header says what it held at its last
    // sync, a second ago at most, or two where the kill tore the header's write.
    const TSoundFileData staged = ReadSoundFile(StagedTakes() / left[0]);
    EXPECT_GE(staged.Frames, 0) << "libsndfile cannot read the take as it lies";
    EXPECT_GE(static_cast<std::uint64_t>(std::max<long long>(staged.Frames, 0)) + 5 * OneSecond / 2, recorded);
    EXPECT_EQ(SoxFrames(StagedTakes() / left[0]), staged.Frames) << "sox reads what libsndfile reads";

    const TSearchResult found = SearchInANewProcess();
    EXPECT_TRUE(FolderEntries(StagedTakes()).empty()) << "the take is no longer among the staged ones";
    if (found.Recovered.empty()) {
        EXPECT_LT(recorded, OneSecond) << "nothing found of " << recorded << " frames";
        return;
    }
    ASSERT_EQ(found.Recovered.size(), 1u);
    const fs::path take = found.Recovered[0];
    EXPECT_EQ(take.parent_path(), RecoveredTakes());
    EXPECT_TRUE(IsRecoveredName(take.filename().string())) << take;
    const TSoundFileData data = ReadSoundFile(take);
    ASSERT_GE(data.Frames, 0) << "libsndfile cannot read " << take;
    EXPECT_EQ(data.Format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const auto frames = static_cast<std::uint64_t>(data.Frames);
    if (c.Saves)
        EXPECT_EQ(frames, recorded) << "a stopped take is complete";
    else
        EXPECT_GE(frames + OneSecond, recorded) << "frames found of " << recorded << " recorded";
    if (!FInput.empty()) {
        const std::size_t compared = std::min(data.Samples.size(), FInput.size());
        EXPECT_TRUE(std::equal(FInput.begin(), FInput.begin() + static_cast<std::ptrdiff_t>(compared), data.Samples.begin()))
            << "the samples differ from those recorded";
    }

    const TSearchResult again = SearchInANewProcess();
    EXPECT_TRUE(again.Recovered.empty()) << "found twice";
    EXPECT_EQ(FolderEntries(RecoveredTakes()), std::vector<std::string>{take.filename().string()});
}

INSTANTIATE_TEST_SUITE_P(KillPoints, TakeKilled,
                         ::testing::Values(TKillCase{"BeforeTheFirstSecond", 0.5, nullptr, false},
                                           TKillCase{"AfterFiveSeconds", 5.0, nullptr, false},
                                           TKillCase{"DuringAHeaderUpdate", 0.0, "header:6", false},
                                           TKillCase{"DuringTheSave", 2.0, "copy_file_range:1", true}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace mmtest
