// A recording's take: its staged file in the user's takes folder, what a new process finds of
// the takes left behind, recordings that outgrow RIFF's 4 GiB, and a full disk.
#include "TakeTestSupport.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <random>

#include "WaveHeader.h"

namespace mmtest {
namespace {

using mmsystem::PaddedHeaderBytes;

// The sequence of mt19937 is fixed by the standard, so a seed gives the same bytes on every run,
// and different seeds tell recordings apart.
std::vector<unsigned char> Noise(std::size_t bytes, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<unsigned char> noise(bytes);
    for (unsigned char& byte : noise)
        byte = static_cast<unsigned char>(random());
    return noise;
}

bool StartsWith(const std::vector<unsigned char>& data, const std::vector<unsigned char>& prefix, std::size_t bytes)
{
    // The size checks come first and keep std::equal inside both buffers; data shorter than the
    // bytes asked for is a mismatch, not a shorter comparison.
    return data.size() >= bytes && prefix.size() >= bytes && std::equal(prefix.begin(), prefix.begin() + static_cast<std::ptrdiff_t>(bytes), data.begin());
}

DWORD_PTR StatusOf(MCIDEVICEID device, DWORD item)
{
    MCI_STATUS_PARMS parms{};
    parms.dwItem = item;
    // MCI_WAIT has the command finished when the call returns, so dwReturn can be read straight
    // away.
    EXPECT_EQ(mciSendCommandA(device, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&parms)), 0u);
    return parms.dwReturn;
}

MCI_RECORDING_STAGING Staging(MCIDEVICEID device)
{
    MCI_RECORDING_STAGING staging{};
    EXPECT_EQ(mciGetRecordingStaging(device, &staging), 0u);
    return staging;
}

// ---- a normal end leaves nothing to find ----

struct TEndCase {
    const char* Name;
    std::vector<std::string> Commands; // sent to the recording child, which then ends
};

void PrintTo(const TEndCase& c, std::ostream* out) { *out << c.Name; }

class TakeEnded : public TMmTest, public ::testing::WithParamInterface<TEndCase> {};

TEST_P(TakeEnded, LeavesNothingToFind)
{
    const TSoundSpec sound{1, 8000, 16};
    // 16000 bytes are 8000 frames of 16-bit mono, one second at this rate.
    WriteBytes(Scratch() / "input.raw", Noise(16000, 1));
    UseDiskDriver(Scratch() / "output.raw", Scratch() / "input.raw", false);
    TChildProcess child(RecordingChild(sound));
    ASSERT_TRUE(child.ReadUntil("recording"));
    // Waits for a quarter of a second of sound. A take without a single frame is removed by a
    // search anyway, so an empty folder would then say nothing about how the recording ended.
    while (const std::optional<std::string> frames = child.ReadUntil("frames ")) {
        if (std::stoull(*frames) >= 2000)
            break;
    }
    EXPECT_EQ(FolderEntries(StagedTakes()).size(), 1u) << "the take is staged while it records";
    for (const std::string& command : GetParam().Commands)
        child.Send(command);
    // Sent after the commands of every case. Where there are none, the device is still recording
    // when the process leaves, and closing it falls to the library.
    child.Send("exit");
    EXPECT_EQ(child.WaitExit(), 0);

    EXPECT_TRUE(FolderEntries(StagedTakes()).empty());
    // The empty folder shows that no take was left; the search shows besides that a new process
    // reports none, and the recovered folder that none was moved there.
    const TSearchResult found = SearchInANewProcess();
    EXPECT_TRUE(found.Recovered.empty());
    EXPECT_TRUE(FolderEntries(RecoveredTakes()).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Ends, TakeEnded,
    ::testing::Values(TEndCase{"Saved", {"stop", "save take.wav", "close"}}, TEndCase{"Discarded", {"stop", "close"}},
                      TEndCase{"ClosedWhileRecording", {"close"}}, TEndCase{"LeftOpenAtTheProgramsExit", {}}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---- two processes recording at once ----

using TakeProcesses = TMmTest;

TEST_F(TakeProcesses, TwoRecordingAtOnceKeepTheirOwnTakes)
{
    const TSoundSpec sound{1, 8000, 16};
    struct TRecorder {
        std::vector<unsigned char> Input;
        std::unique_ptr<TChildProcess> Child;
    };
    TRecorder recorders[2];
    for (int i = 0; i < 2; ++i) {
        TRecorder& recorder = recorders[i];
        // 32000 bytes are two seconds of 16-bit mono at 8000 Hz. The seeds 10 and 11 make the
        // inputs differ, so that sound in the wrong take shows.
        recorder.Input = Noise(8000 * 2 * 2, static_cast<std::uint32_t>(10 + i));
        const fs::path input = Scratch() / ("input" + std::to_string(i) + ".raw");
        WriteBytes(input, recorder.Input);
        // The driver's settings go to each child by itself and not through setenv, because the two
        // need different input files. They take precedence over variables of the same name in this
        // process.
        recorder.Child = std::make_unique<TChildProcess>(
            RecordingChild(sound), std::vector<std::string>{"SDL_DISKAUDIOFILEIN=" + input.string(), "TONWERK_AUDIO=sdl",
                                                            "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null"});
        ASSERT_TRUE(recorder.Child->ReadUntil("recording"));
    }
    // Both record now; a third process finds both takes held and leaves them alone.
    for (TRecorder& recorder : recorders) {
        // Each child gets to 8000 frames, one second, before the search runs. While one is read,
        // the other goes on printing into its pipe, and its older lines are read first when its
        // turn comes.
        while (const std::optional<std::string> frames = recorder.Child->ReadUntil("frames ")) {
            if (std::stoull(*frames) >= 8000)
                break;
        }
    }
    const std::vector<std::string> staged = FolderEntries(StagedTakes());
    ASSERT_EQ(staged.size(), 2u);
    const TSearchResult found = SearchInANewProcess();
    EXPECT_TRUE(found.Recovered.empty());
    EXPECT_EQ(found.Held, 2u);
    // The same names before and after: the search has neither moved nor removed a held take.
    EXPECT_EQ(FolderEntries(StagedTakes()), staged);

    for (int i = 0; i < 2; ++i) {
        TChildProcess& child = *recorders[i].Child;
        child.Send("stop");
        child.Send("save take" + std::to_string(i) + ".wav");
        // The "frames" lines that piled up and the "stopped" line are skipped on the way to the
        // answer; 0 is the result of a save that worked.
        EXPECT_EQ(child.ReadUntil("saved "), "0");
        child.Send("close");
        child.Send("exit");
        EXPECT_EQ(child.WaitExit(), 0);
        const TSoundFileData saved = ReadSoundFile(Scratch() / ("take" + std::to_string(i) + ".wav"));
        EXPECT_GE(saved.Frames, 8000);
        // Compares the first 16000 bytes, the second of sound that each child is known to have
        // recorded; the recording may go on past that by any amount.
        EXPECT_TRUE(StartsWith(saved.Samples, recorders[i].Input, 8000 * 2)) << "take " << i << " holds another's sound";
    }
    // Both takes were saved and closed, so with their processes gone there is nothing left to
    // recover.
    EXPECT_TRUE(SearchInANewProcess().Recovered.empty());
}

// ---- where the takes folder cannot be used ----

struct TFallbackCase {
    const char* Name;
    // Points the user's state folder at a place that cannot hold the takes folder; false where
    // this system cannot make one.
    bool (*Prepare)(const fs::path& scratch);
};

void PrintTo(const TFallbackCase& c, std::ostream* out) { *out << c.Name; }

class TakeFallback : public TMmTest, public ::testing::WithParamInterface<TFallbackCase> {
protected:
    void TearDown() override
    {
        // Gives the folder back before the base class tears down the test. This also runs for the
        // case that put a plain file there and after a skipped test.
        ReleaseUnwritableFolder(Scratch() / "state");
        TMmTest::TearDown();
    }
};

TEST_P(TakeFallback, RecordsIntoATemporaryFileAndSaysWhy)
{
    if (!GetParam().Prepare(Scratch()))
        GTEST_SKIP() << "this system cannot make such a state folder";
    // Has to be set before the device is opened, since the staging is asked for, and the fallback
    // expected, before anything is recorded.
    setenv("XDG_STATE_HOME", (Scratch() / "state").c_str(), 1);
    const TSoundSpec sound{2, 22050, 16};
    // 88200 bytes are 22050 frames of 16-bit stereo, one second.
    const std::vector<unsigned char> input = Noise(22050 * 4, 3);
    WriteBytes(Scratch() / "input.raw", input);
    UseDiskDriver(Scratch() / "output.raw", Scratch() / "input.raw", true);

    const MCIDEVICEID device = OpenRecording();
    ASSERT_NE(device, 0u) << "recording never fails for its takes folder";
    const MCI_RECORDING_STAGING staging = Staging(device);
    EXPECT_EQ(staging.FallbackReason, MCIERR_TAKE_FOLDER_UNUSABLE) << ErrorText(staging.FallbackReason);
    EXPECT_EQ(staging.StagedFile, "");
    ASSERT_EQ(SetFormat(device, sound.Channels, sound.Rate, sound.Bits), 0u);
    ASSERT_EQ(Record(device), 0u);
    // Waits for as many frames as the input holds, because the saved file is later compared with
    // the whole input.
    ASSERT_TRUE(WaitUntil([&] { return Statistics(device).FramesRecorded >= 22050; }));
    ASSERT_EQ(Generic(device, MCI_STOP), 0u);
    // Checked while the device is still open and holds the recording. A file without a name goes
    // with its last open descriptor, so nothing would stay behind if the process died here.
    EXPECT_EQ(FolderEntries(TempFolder()), std::vector<std::string>{}) << "the temporary file has no name";
    ASSERT_EQ(Save(device, "take.wav"), 0u);
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
    const TSoundFileData saved = ReadSoundFile("take.wav");
    EXPECT_EQ(saved.Format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_TRUE(StartsWith(saved.Samples, input, input.size()));
}

INSTANTIATE_TEST_SUITE_P(Places, TakeFallback,
                         ::testing::Values(TFallbackCase{"ReadOnlyStateFolder",
                                                         [](const fs::path& scratch) {
                                                             // The result is passed on: false makes the test skip
                                                             // where the folder cannot be made unwritable.
                                                             return PutUnwritableFolder(scratch / "state");
                                                         }},
                                           TFallbackCase{"StateFolderIsAFile",
                                                         [](const fs::path& scratch) {
                                                             // No folder can be created below a plain file,
                                                             // whatever rights the user has, so this case does
                                                             // not depend on permissions.
                                                             WriteBytes(scratch / "state", {1, 2, 3});
                                                             return true;
                                                         }}),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---- a take's file that cannot be written on ----

// Records until the take's file cannot be written: its failure notice comes, the device says why,
// and what it holds is what its file holds, which a save keeps whole.
class TakeWriteFailure : public TMmTest {
protected:
    // The caller puts the limit in place first. afterTheFailure runs once the failure notice has
    // come and before the save, for a caller whose limit would also bind the file that the save
    // writes.
    void RecordUntilTheWriteFails(MCIERROR why, const std::function<void()>& afterTheFailure = [] {})
    {
        const TSoundSpec sound{2, 44100, 16};
        // Two seconds, 352800 bytes, are more than either limit used here lets through (10002
        // bytes of samples, or a disk of 100 KiB), so the file gives out before the input does.
        const std::vector<unsigned char> input = Noise(2 * 44100 * 4, 4);
        WriteBytes(Scratch() / "input.raw", input);
        UseDiskDriver(Scratch() / "output.raw", Scratch() / "input.raw", true);
        const MCIDEVICEID device = OpenRecording();
        ASSERT_EQ(SetFormat(device, sound.Channels, sound.Rate, sound.Bits), 0u);
        // The path is kept from here because the size of the staged file is compared with the
        // statistics after the failure.
        const fs::path staged = Staging(device).StagedFile;
        ASSERT_NE(staged, "");
        const HWND window = Log.NewWindow();
        ASSERT_EQ(Record(device, window), 0u);
        // The only notice expected is the failure; the checks below rely on the device having
        // dealt with the failed write by then.
        ASSERT_TRUE(Log.WaitForCount(1));
        afterTheFailure();
        EXPECT_EQ(Log.Notices()[0], (TNotice{window, MCI_NOTIFY_FAILURE, static_cast<LPARAM>(device)}));
        EXPECT_EQ(StatusOf(device, MCI_WAVE_STATUS_FAILURE), why) << ErrorText(static_cast<MCIERROR>(StatusOf(device, MCI_WAVE_STATUS_FAILURE)));
        EXPECT_EQ(StatusOf(device, MCI_STATUS_MODE), MCI_MODE_STOP);

        const MCI_WAVE_STATISTICS statistics = Statistics(device);
        // The division drops a partial frame: 10002 bytes of samples give 2500 frames, and the two
        // bytes left over do not count.
        FHeld = (fs::file_size(staged) - PaddedHeaderBytes) / 4;
        EXPECT_EQ(statistics.FramesRecorded, FHeld) << "the recording holds what its file holds";
        EXPECT_GT(statistics.LostFrames, 0u) << "what did not fit is lost";
        // The mode is already stop after the failure; a stop must still succeed, so that a program
        // can go through its usual stop, save and close.
        ASSERT_EQ(Generic(device, MCI_STOP), 0u);
        ASSERT_EQ(Save(device, "take.wav"), 0u);
        const TSoundFileData saved = ReadSoundFile("take.wav");
        EXPECT_EQ(saved.Frames, static_cast<long long>(FHeld)) << "a save keeps every frame recorded";
        EXPECT_TRUE(StartsWith(saved.Samples, input, FHeld * 4));
        ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
        // Counted only after the close, since stopping, saving or closing could each have sent a
        // second notice.
        Log.Settle();
        EXPECT_EQ(Log.Notices().size(), 1u) << "the failure is told once";
    }

    // The frames the staged file held after the failure, for the tests to compare with their
    // limit. It stays 0 when an assertion ends the helper early, so their checks on it fail too.
    std::uint64_t FHeld = 0;
};

// A file of a limited size (RLIMIT_FSIZE): the write that crosses the limit writes part of a frame.
TEST_F(TakeWriteFailure, KeepsTheWholeFramesOfAWriteThatFailsHalfWay)
{
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // By default SIGXFSZ ends the process that writes past the limit. Ignored, it leaves the write
    // to fail with an error, which is what the test is about.
    auto* previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    // Only the soft limit is lowered: the hard one stays, so the process may raise the limit again
    // without privileges. The header counts towards the file's size, which leaves 10002 bytes for
    // samples.
    limited.rlim_cur = PaddedHeaderBytes + 10002;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    RecordUntilTheWriteFails(MCIERR_RECORDING_WRITE, [&] {
        // The limit is lifted before the handler returns; the other way round, a write between the
        // two could meet the limit with the default action in force and end the test program.
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    });
    EXPECT_EQ(FHeld, 2500u) << "10002 bytes are 2500 frames and half of one";
}

// The takes folder on a file system of 100 KiB, which a recording fills in about half a second.
class TakeOnAFullDisk : public TakeWriteFailure {
protected:
    void SetUp() override
    {
        TakeWriteFailure::SetUp();
        // The mount point has to exist, and the mount has to be there before the recording opens
        // its take below it.
        fs::create_directories(StateHome());
        if (mount("tmpfs", StateHome().c_str(), "tmpfs", 0, "size=100k,mode=0700") != 0)
            GTEST_SKIP() << "no tmpfs can be mounted here (" << std::strerror(errno) << "): the test needs root";
        // Set only after a successful mount, so that TearDown does not unmount anything when the
        // test was skipped.
        FMounted = true;
    }
    void TearDown() override
    {
        // MNT_DETACH takes the mount out of the tree even while a file on it is still open. It
        // goes before the base class's teardown, because a folder with something mounted on it
        // cannot be removed.
        if (FMounted)
            umount2(StateHome().c_str(), MNT_DETACH);
        TakeWriteFailure::TearDown();
    }

private:
    bool FMounted = false;
};

TEST_F(TakeOnAFullDisk, KeepsWhatFitAndSaysSo)
{
    RecordUntilTheWriteFails(MCIERR_RECORDING_DISK_FULL);
    // 102400 bytes hold at most 25600 frames, 0.58 s. The bound of 22050 frames, or 88200 bytes,
    // leaves 14200 bytes for the header and whatever else takes up room.
    EXPECT_GE(FHeld, 44100u / 2) << "about 0.56 s fit into 100 KiB";
    EXPECT_NE(ErrorText(MCIERR_RECORDING_DISK_FULL).find("full"), std::string::npos);
}

// ---- what a new process finds ----

// Takes as a process that dies leaves them, made here: a padded header, then the samples.
class TakeSearch : public TMmTest {
protected:
    void SetUp() override
    {
        TMmTest::SetUp();
        // No recording has run in these tests to create the folder, so it is made here before
        // takes are put into it.
        fs::create_directories(StagedTakes());
    }

    // A take that says it holds headerFrames, and holds the bytes given.
    fs::path PutTake(const std::string& name, const TSoundSpec& sound, std::uint64_t headerFrames,
                     const std::vector<unsigned char>& samples, const std::string& recorded = "2027-01-02 16:30:05")
    {
        const fs::path path = StagedTakes() / name;
        // The time written into the header later names the recovered take: "2027-01-02 16:30:05"
        // becomes "Aufnahme 2027-01-02 16-30-05.wav", with hyphens for the colons.
        std::vector<unsigned char> bytes = Header(sound, headerFrames, recorded);
        bytes.insert(bytes.end(), samples.begin(), samples.end());
        WriteBytes(path, bytes);
        return path;
    }

    static std::vector<unsigned char> Header(const TSoundSpec& sound, std::uint64_t frames, const std::string& recorded)
    {
        mmsystem::TWaveFormat format;
        format.Channels = static_cast<std::uint16_t>(sound.Channels);
        format.SamplesPerSec = static_cast<std::uint32_t>(sound.Rate);
        format.BitsPerSample = static_cast<std::uint16_t>(sound.Bits);
        // The header wants bytes, not frames: 10 frames of 16-bit stereo, with a block of 4 bytes,
        // are passed as 40.
        return mmsystem::PaddedWaveHeader(format, frames * format.BlockAlign(), recorded);
    }
};

TEST_F(TakeSearch, CompletesATakeFromTheSamplesItHolds)
{
    const std::vector<unsigned char> samples = Noise(1000 * 4 + 3, 5); // and part of a frame
    // The header speaks of 10 frames while 4003 bytes of samples follow. The search has to go by
    // the length of the file: 4003 bytes are 1000 frames and 3 bytes over.
    PutTake("take-1-1.wav", {2, 22050, 16}, 10, samples);
    const TSearchResult found = SearchInANewProcess();
    ASSERT_EQ(found.Recovered, std::vector<std::string>{(RecoveredTakes() / "Aufnahme 2027-01-02 16-30-05.wav").string()});
    const fs::path take = found.Recovered[0];
    EXPECT_EQ(fs::file_size(take), PaddedHeaderBytes + 4000) << "the partial frame is cut";
    const TSoundFileData data = ReadSoundFile(take);
    EXPECT_EQ(data.Frames, 1000);
    EXPECT_TRUE(StartsWith(data.Samples, samples, 4000));
    // The folder did not exist before, so these are the rights the search created it with: access
    // for the owner alone.
    EXPECT_EQ(fs::status(RecoveredTakes()).permissions(), fs::perms::owner_all);
    EXPECT_TRUE(FolderEntries(StagedTakes()).empty());
}

TEST_F(TakeSearch, TakesOfTheSameSecondGetNamesOfTheirOwn)
{
    fs::create_directories(RecoveredTakes());
    const std::vector<unsigned char> earlier = Noise(100, 6);
    // Takes the plain name in advance with bytes that are no sound file, so that replacing it
    // would show in the comparison below.
    WriteBytes(RecoveredTakes() / "Aufnahme 2027-01-02 16-30-05.wav", earlier);
    PutTake("take-1-1.wav", {1, 8000, 8}, 0, Noise(800, 7));
    PutTake("take-2-1.wav", {1, 8000, 8}, 0, Noise(801, 8));
    const TSearchResult found = SearchInANewProcess();
    EXPECT_EQ(found.Recovered.size(), 2u);
    // The first free number is 2. In the list the numbered names come before the plain one,
    // because a space sorts before a dot.
    EXPECT_EQ(FolderEntries(RecoveredTakes()),
              (std::vector<std::string>{"Aufnahme 2027-01-02 16-30-05 (2).wav", "Aufnahme 2027-01-02 16-30-05 (3).wav",
                                        "Aufnahme 2027-01-02 16-30-05.wav"}));
    EXPECT_EQ(ReadBytes(RecoveredTakes() / "Aufnahme 2027-01-02 16-30-05.wav"), earlier) << "an earlier one is kept";
    // 801 bytes of 8-bit mono: the data chunk gets its pad byte.
    for (const std::string& path : found.Recovered)
        EXPECT_GE(ReadSoundFile(path).Frames, 800);
}

TEST_F(TakeSearch, LeavesATakeThatALivingProcessHolds)
{
    const fs::path path = PutTake("take-1-1.wav", {1, 8000, 16}, 0, Noise(1600, 9));
    const int held = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // Stands in for a living recorder: the search meets the lock from another process and must
    // count the take as held.
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    const std::vector<unsigned char> before = ReadBytes(path);
    const TSearchResult found = SearchInANewProcess();
    EXPECT_TRUE(found.Recovered.empty());
    EXPECT_EQ(found.Held, 1u);
    EXPECT_EQ(ReadBytes(path), before) << "a held take is not touched";
    // The lock belongs to the open file and goes when its last descriptor is closed, which is also
    // what happens when a recording process dies.
    close(held);
    EXPECT_EQ(SearchInANewProcess().Recovered.size(), 1u) << "found once its process is gone";
}

TEST_F(TakeSearch, RemovesWhatHoldsNoSampleAndLeavesWhatIsNoTake)
{
    // Two of the four bytes of a 16-bit stereo frame: there is no whole frame to keep, so the file
    // is removed.
    PutTake("take-1-1.wav", {2, 44100, 16}, 0, {1, 2}); // less than a frame
    PutTake(".new-1-2.wav", {2, 44100, 16}, 0, {});      // died before it was named
    // Longer than a header, so it is the content and not the size that shows this is no take; its
    // name alone looks like one.
    const std::vector<unsigned char> garbage = Noise(PaddedHeaderBytes + 400, 10);
    WriteBytes(StagedTakes() / "take-1-3.wav", garbage);
    WriteBytes(StagedTakes() / "notes.txt", {'h', 'i'});
    const TSearchResult found = SearchInANewProcess();
    EXPECT_TRUE(found.Recovered.empty());
    // Only the garbage under a take's name is counted; notes.txt is passed over without being
    // counted, and both files stay.
    EXPECT_EQ(found.Unreadable, 1u);
    EXPECT_EQ(FolderEntries(StagedTakes()), (std::vector<std::string>{"notes.txt", "take-1-3.wav"}));
    EXPECT_EQ(ReadBytes(StagedTakes() / "take-1-3.wav"), garbage);
    fs::remove(StagedTakes() / "take-1-3.wav");
    fs::remove(StagedTakes() / "notes.txt");
}

// Sparse: the 5 GiB are never written.
TEST_F(TakeSearch, ATakePastRiffsLimitBecomesAnRf64File)
{
    const fs::path path = PutTake("take-1-1.wav", {2, 44100, 16}, 0, {});
    // 5 GiB at 4 bytes a frame are 1342177280 frames, more than the 32-bit sizes of a RIFF file
    // can describe.
    const std::uint64_t frames = 5ull * 1024 * 1024 * 1024 / 4;
    // truncate lengthens the file with a hole that reads as zeros. The one byte more is a partial
    // frame, which must not show in the frame count below.
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(PaddedHeaderBytes + frames * 4 + 1)), 0);
    const TSearchResult found = SearchInANewProcess();
    ASSERT_EQ(found.Recovered.size(), 1u);
    SF_INFO info{};
    SNDFILE* file = sf_open(found.Recovered[0].c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    sf_close(file);
    EXPECT_EQ(info.format, SF_FORMAT_RF64 | SF_FORMAT_PCM_16);
    EXPECT_EQ(info.frames, static_cast<sf_count_t>(frames));
}

// The recovered folder on another file system than the takes folder: the take is copied there
// and put on the disk before it leaves the takes folder.
class TakeSearchAcross : public TakeSearch {
protected:
    void SetUp() override
    {
        TakeSearch::SetUp();
        // The process id keeps test programs that run at the same time out of each other's folder.
        FMemory = fs::path("/dev/shm") / ("tonwerk-recovered-" + std::to_string(getpid()));
        std::error_code error;
        // create_directory also returns false when the folder is already there, so the tests run
        // only in a folder that this SetUp made.
        if (!fs::create_directory(FMemory, error))
            GTEST_SKIP() << "no memory file system at /dev/shm";
        // Only the data folder moves; the staged takes stay where they were. A rename cannot cross
        // file systems, so the search has to copy.
        setenv("XDG_DATA_HOME", FMemory.c_str(), 1);
    }
    void TearDown() override
    {
        fs::remove_all(FMemory);
        TakeSearch::TearDown();
    }
    // Where the search puts recovered takes below XDG_DATA_HOME; the tests on this fixture compare
    // with it instead of RecoveredTakes().
    fs::path Recovered() const { return FMemory / "tonwerk" / "recovered"; }

    fs::path FMemory;
};

TEST_F(TakeSearchAcross, CopiesTheTakeOnce)
{
    const std::vector<unsigned char> samples = Noise(8000, 11);
    PutTake("take-1-1.wav", {1, 8000, 16}, 0, samples);
    const TSearchResult found = SearchInANewProcess();
    // The result is the same as within one file system: the path returned is the final name, not
    // that of a copy in progress.
    ASSERT_EQ(found.Recovered, std::vector<std::string>{(Recovered() / "Aufnahme 2027-01-02 16-30-05.wav").string()});
    EXPECT_TRUE(StartsWith(ReadSoundFile(found.Recovered[0]).Samples, samples, samples.size()));
    EXPECT_TRUE(FolderEntries(StagedTakes()).empty());
    EXPECT_EQ(FolderEntries(Recovered()).size(), 1u) << "no copy left half-way";
    // The take has left the staged folder, so a second search has nothing to copy again.
    EXPECT_TRUE(SearchInANewProcess().Recovered.empty());
}

// A search that died once the copy was complete and the take marked so: the next one gives the
// copy its name, and the take goes.
TEST_F(TakeSearchAcross, FinishesACopyThatASearchBeforeLeftComplete)
{
    const std::vector<unsigned char> samples = Noise(8000, 12);
    // Here the header agrees with the samples, 4000 frames for 8000 bytes of 16-bit mono, as the
    // copy is meant to be complete already.
    const fs::path take = PutTake("take-1-1.wav", {1, 8000, 16}, 4000, samples);
    fs::create_directories(Recovered());
    fs::copy_file(take, Recovered() / ".take-1-1.wav.part");
    // The suffix marks the take as copied in full. The samples now exist twice, as the .part file
    // and as the marked take, and the search must turn them into a single recovered file.
    fs::rename(take, StagedTakes() / "take-1-1.wav.copied");
    const TSearchResult found = SearchInANewProcess();
    ASSERT_EQ(found.Recovered, std::vector<std::string>{(Recovered() / "Aufnahme 2027-01-02 16-30-05.wav").string()});
    EXPECT_TRUE(StartsWith(ReadSoundFile(found.Recovered[0]).Samples, samples, samples.size()));
    EXPECT_TRUE(FolderEntries(StagedTakes()).empty());
    // A single entry means that the .part file became the named take and that the samples were not
    // copied a second time.
    EXPECT_EQ(FolderEntries(Recovered()).size(), 1u);
}

// ---- the header of a file past RIFF's limit, as libsndfile reads it ----

struct THeaderCase {
    const char* Name;
    std::uint64_t Frames; // of 16-bit stereo
    // Chooses the header: the padded one that takes are staged with, or the compact one.
    bool Padded;
    int Expected;         // libsndfile's major format
};

void PrintTo(const THeaderCase& c, std::ostream* out) { *out << c.Name; }

class WaveHeaderSize : public TMmTest, public ::testing::WithParamInterface<THeaderCase> {};

// Written before a sparse body of the size, so that no test writes gigabytes.
TEST_P(WaveHeaderSize, IsReadByLibsndfile)
{
    const THeaderCase& c = GetParam();
    mmsystem::TWaveFormat format;
    format.Channels = 2;
    format.SamplesPerSec = 44100;
    format.BitsPerSample = 16;
    const std::uint64_t bytes = c.Frames * 4;
    const std::vector<unsigned char> header =
        c.Padded ? mmsystem::PaddedWaveHeader(format, bytes, "") : mmsystem::CompactWaveHeader(format, bytes);
    WriteBytes("sound.wav", header);
    // The file gets exactly the length the header speaks of, so the frame count libsndfile reports
    // can be compared with the case. The body is a hole and takes no room on the disk.
    ASSERT_EQ(truncate("sound.wav", static_cast<off_t>(header.size() + bytes)), 0);
    // FitsRiff has to give the answer that libsndfile finds in the header: true just where the
    // file is read as plain WAV, false where it is RF64.
    EXPECT_EQ(mmsystem::FitsRiff(header.size(), bytes), c.Expected == SF_FORMAT_WAV);
    SF_INFO info{};
    SNDFILE* file = sf_open("sound.wav", SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    sf_close(file);
    EXPECT_EQ(info.format, c.Expected | SF_FORMAT_PCM_16);
    EXPECT_EQ(info.frames, static_cast<sf_count_t>(c.Frames));
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.samplerate, 44100);
}

// The largest data a RIFF file holds after each header, in whole frames: 4 GiB less the rest of
// the RIFF chunk.
constexpr std::uint64_t LargestCompact = (0xFFFFFFFFull - 36) / 4;
// The RIFF size field leaves out the first 8 bytes of the file, hence the header less 8; in the
// compact case that is 44 - 8 = 36. There (4294967295 - 36) / 4 gives 1073741814 whole frames.
constexpr std::uint64_t LargestPadded = (0xFFFFFFFFull - (PaddedHeaderBytes - 8)) / 4;

// The sizes lie on both sides of the limit: the largest padded file that is still RIFF, and one
// frame more, which must turn it into RF64. Seven hours of 16-bit stereo at 44100 Hz are
// 4445280000 bytes, past the 4294967295 that 32 bits can hold.
INSTANTIATE_TEST_SUITE_P(
    Sizes, WaveHeaderSize,
    ::testing::Values(THeaderCase{"CompactSecond", 44100, false, SF_FORMAT_WAV},
                      THeaderCase{"CompactLargest", LargestCompact, false, SF_FORMAT_WAV},
                      THeaderCase{"PaddedSecond", 44100, true, SF_FORMAT_WAV},
                      THeaderCase{"PaddedLargestRiff", LargestPadded, true, SF_FORMAT_WAV},
                      THeaderCase{"PaddedOneFrameMore", LargestPadded + 1, true, SF_FORMAT_RF64},
                      THeaderCase{"PaddedPastFourGiB", LargestCompact + 1, true, SF_FORMAT_RF64},
                      THeaderCase{"PaddedNightOfSevenHours", 7ull * 3600 * 44100, true, SF_FORMAT_RF64}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace mmtest
