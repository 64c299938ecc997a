// Recording from SDL's disk driver, which captures the bytes of a file in the opened format,
// and saving the recording as a wave file, also onto awkward targets and when killed half-way.
#include "MmTestSupport.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <map>
#include <random>

namespace mmtest {
namespace {

// Bytes in one frame, which is one sample for each channel: stereo at 16 bits gives 2 * 16 / 8 =
// 4. The tests use it to turn the frame counts of Statistics into byte offsets in the saved data.
int BlockAlign(const TSoundSpec& sound) { return sound.Channels * sound.Bits / 8; }

// The same seed gives the same bytes on each run, so a failure can be repeated. Random content
// also makes a shifted, dropped or doubled stretch show up in HoldsAt, which a constant or short
// repeating pattern could hide.
std::vector<unsigned char> RandomBytes(std::size_t count, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<unsigned char> bytes(count);
    for (unsigned char& byte : bytes)
        byte = static_cast<unsigned char>(random());
    return bytes;
}

// Only the top byte needs the cast: the others fit into an int after their shift, while a p[3] of
// 0x80 or more would reach the sign bit. The bytes 44 AC 00 00 give 0xAC44, which is 44100.
std::uint32_t Le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24; }
std::uint16_t Le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// The fields of a RIFF WAVE file as a reader sees them.
struct TWaveFile {
    // Becomes true only when ParseWave reaches a data chunk that lies within the file and comes
    // after a usable format chunk. The other fields may already be filled while this is still
    // false, so check it first.
    bool Valid = false;
    std::uint16_t FormatTag = 0;
    std::uint16_t Channels = 0;
    std::uint32_t SamplesPerSec = 0;
    std::uint32_t AvgBytesPerSec = 0;
    std::uint16_t BlockAlign = 0;
    std::uint16_t BitsPerSample = 0;
    std::vector<unsigned char> Data;
};

// Walks the chunks from offset 12 on and stops at the first data chunk, so anything behind that is
// not looked at. Every early return hands back a wave whose Valid is false.
TWaveFile ParseWave(const std::vector<unsigned char>& bytes)
{
    TWaveFile wave;
    // The length test comes first because the comparisons read up to offset 11. The RIFF size
    // counts what follows its own field, so a file of 2044 bytes must say 2036. Demanding equality
    // also turns down a file with a cut-off end or with leftover bytes behind the recording.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0 ||
        Le32(bytes.data() + 4) != bytes.size() - 8)
        return wave;
    bool format = false;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::uint32_t size = Le32(&bytes[at + 4]);
        const unsigned char* body = &bytes[at + 8];
        // A chunk that claims more bytes than the file has left ends the walk before its body is
        // read.
        if (at + 8 + size > bytes.size())
            return wave;
        // The fields read here end at offset 15 of the body, hence the minimum of 16. A shorter
        // format chunk is stepped over like an unknown one, and the wave then stays invalid.
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && size >= 16) {
            wave.FormatTag = Le16(body);
            wave.Channels = Le16(body + 2);
            wave.SamplesPerSec = Le32(body + 4);
            wave.AvgBytesPerSec = Le32(body + 8);
            wave.BlockAlign = Le16(body + 12);
            wave.BitsPerSample = Le16(body + 14);
            format = true;
        } else if (std::memcmp(&bytes[at], "data", 4) == 0) {
            wave.Data.assign(body, body + size);
            wave.Valid = format;
            return wave;
        }
        // RIFF chunks start at even offsets, and the pad byte is not part of the stated size: a
        // chunk of 5 bytes takes 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return wave;
}

::testing::AssertionResult IsWaveOfFormat(const TWaveFile& wave, const TSoundSpec& sound)
{
    if (!wave.Valid)
        return ::testing::AssertionFailure() << "not a complete RIFF WAVE file";
    const auto align = static_cast<std::uint16_t>(BlockAlign(sound));
    // Block alignment and byte rate are compared with values worked out from the other fields, so
    // a header that contradicts itself fails too. For stereo, 16 bits and 44100 Hz they must be 4
    // and 4 * 44100 = 176400.
    if (wave.FormatTag != WAVE_FORMAT_PCM || wave.Channels != sound.Channels ||
        wave.SamplesPerSec != static_cast<std::uint32_t>(sound.Rate) || wave.BitsPerSample != sound.Bits ||
        wave.BlockAlign != align || wave.AvgBytesPerSec != align * static_cast<std::uint32_t>(sound.Rate))
        return ::testing::AssertionFailure()
               << "format tag " << wave.FormatTag << ", " << wave.Channels << " channels, " << wave.SamplesPerSec
               << " Hz, " << wave.BitsPerSample << " bits, block " << wave.BlockAlign << ", " << wave.AvgBytesPerSec
               << " bytes/s";
    if (wave.Data.size() % align != 0)
        return ::testing::AssertionFailure() << "the data is no whole number of frames";
    return ::testing::AssertionSuccess();
}

// The data holds the expected bytes from byte offset 'at' on.
::testing::AssertionResult HoldsAt(const std::vector<unsigned char>& data, std::size_t at,
                                   const std::vector<unsigned char>& expected)
{
    // Keeps the indexing below within the data. More data than expected is no failure, because a
    // capture runs on past the input until it is stopped.
    if (data.size() < at + expected.size())
        return ::testing::AssertionFailure() << "the recording holds " << data.size() << " bytes, too few";
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (data[at + i] != expected[i])
            return ::testing::AssertionFailure() << "byte " << at + i << " differs from the captured input";
    }
    return ::testing::AssertionSuccess();
}

// Eight-bit wave samples are unsigned with their middle at 0x80, whereas 16-bit samples are signed
// and rest at zero. 'from' must not exceed the data's size; when it equals the size there is
// nothing to check and the result is true.
bool IsSilence(const std::vector<unsigned char>& data, std::size_t from, int bits)
{
    const unsigned char silence = bits == 8 ? 0x80 : 0x00;
    return std::all_of(data.begin() + static_cast<std::ptrdiff_t>(from), data.end(), [&](unsigned char b) { return b == silence; });
}

class RecordingFormat : public TMmTest, public ::testing::WithParamInterface<TSoundSpec> {};

TEST_P(RecordingFormat, SavesTheCapturedSamplesInExactlyTheSetFormat)
{
    const TSoundSpec sound = GetParam();
    // A quarter of a second, rounded down to whole frames: 11025 / 4 gives 2756. Counting in
    // frames and multiplying by the block alignment keeps the input free of a split frame.
    const std::size_t frames = static_cast<std::size_t>(sound.Rate) / 4;
    const std::vector<unsigned char> input = RandomBytes(frames * BlockAlign(sound), 11);
    WriteBytes(Scratch() / "input.raw", input);
    UseDiskDriver(Scratch() / "output.raw", Scratch() / "input.raw", true);

    const MCIDEVICEID device = OpenRecording();
    ASSERT_EQ(SetFormat(device, sound.Channels, sound.Rate, sound.Bits), 0u);
    const HWND window = Log.NewWindow();
    ASSERT_EQ(Record(device, window), 0u);
    // The count may already be past 'frames' when this sees it, and it can grow until the stop.
    // The saved data is therefore the input followed by a tail of unknown length, which is why the
    // checks below compare a prefix and then the rest.
    ASSERT_TRUE(WaitUntil([&] { return Statistics(device).FramesRecorded >= frames; }));
    ASSERT_EQ(Generic(device, MCI_STOP), 0u);
    ASSERT_EQ(Save(device, "recording.wav"), 0u);
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
    Log.Settle();
    // The list is compared whole, so exactly one notice may arrive over recording, stopping,
    // saving and closing. It is the aborted one, since the recording was ended by a command.
    EXPECT_EQ(Log.Notices(), (std::vector<TNotice>{{window, MCI_NOTIFY_ABORTED, static_cast<LPARAM>(device)}}));

    const TWaveFile wave = ParseWave(ReadBytes("recording.wav"));
    ASSERT_TRUE(IsWaveOfFormat(wave, sound));
    EXPECT_TRUE(HoldsAt(wave.Data, 0, input));
    EXPECT_TRUE(IsSilence(wave.Data, input.size(), sound.Bits)) << "after the input the disk driver captures silence";

    // A second, independent reader. ParseWave shares this file's idea of the format, so libsndfile
    // opening the file and agreeing on sample type and length guards against a mistake made on
    // both sides. The structure is zeroed because sf_open wants its format field to be 0 when
    // reading.
    SF_INFO info{};
    SNDFILE* file = sf_open("recording.wav", SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    sf_close(file);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | (sound.Bits == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16));
    EXPECT_EQ(static_cast<std::size_t>(info.frames), wave.Data.size() / BlockAlign(sound));
}

// Two channel counts, four rates and two sample sizes make 16 formats, and so 16 runs of the test.
std::vector<TSoundSpec> AllRecordingFormats()
{
    std::vector<TSoundSpec> formats;
    for (int channels : {1, 2})
        for (int rate : {8000, 11025, 22050, 44100})
            for (int bits : {8, 16})
                formats.push_back({channels, rate, bits});
    return formats;
}

// Builds names such as 2ch_44100Hz_16bit. GoogleTest needs each name in a suite to be unique and
// made of letters, digits and underscores, so all three values go in.
INSTANTIATE_TEST_SUITE_P(AllFormats, RecordingFormat, ::testing::ValuesIn(AllRecordingFormats()),
                         [](const auto& info) {
                             return std::to_string(info.param.Channels) + "ch_" + std::to_string(info.param.Rate) + "Hz_" +
                                    std::to_string(info.param.Bits) + "bit";
                         });

// A recording that is halted and continued goes on in the same recording. Each new capture
// reads the disk driver's input from its start again, so the input shows up twice.
struct TContinueCase {
    const char* Name;
    UINT Halt;
    UINT Continue;
};

// GoogleTest finds this by its name and argument type, and prints the case's name in messages
// instead of the raw bytes of the structure.
void PrintTo(const TContinueCase& c, std::ostream* out) { *out << c.Name; }

class RecordingContinues : public TMmTest, public ::testing::WithParamInterface<TContinueCase> {};

TEST_P(RecordingContinues, AppendsToWhatWasRecorded)
{
    const TSoundSpec sound{1, 8000, 16};
    const std::size_t frames = 2000;
    const std::vector<unsigned char> input = RandomBytes(frames * BlockAlign(sound), 5);
    WriteBytes(Scratch() / "input.raw", input);
    UseDiskDriver(Scratch() / "output.raw", Scratch() / "input.raw", true);

    const MCIDEVICEID device = OpenRecording();
    ASSERT_EQ(SetFormat(device, sound.Channels, sound.Rate, sound.Bits), 0u);
    ASSERT_EQ(Record(device), 0u);
    ASSERT_TRUE(WaitUntil([&] { return Statistics(device).FramesRecorded >= frames; }));
    ASSERT_EQ(Generic(device, GetParam().Halt), 0u);
    // Read after the halt, when the first capture has ended. This is the frame at which the second
    // one must begin, and it can be larger than 'frames' because silence follows the input. If it
    // were 2300, the second copy would start at byte 2300 * 2 = 4600.
    const std::uint64_t first = Statistics(device).FramesRecorded;
    // Recording again goes through the Record helper, while resuming is a plain command without
    // parameters of its own.
    const MCIERROR continued = GetParam().Continue == MCI_RECORD ? Record(device) : Generic(device, GetParam().Continue);
    ASSERT_EQ(continued, 0u);
    ASSERT_TRUE(WaitUntil([&] { return Statistics(device).FramesRecorded >= first + frames; }));
    ASSERT_EQ(Generic(device, MCI_STOP), 0u);
    // A gap in the capture would shift the bytes behind it, so this tells lost frames apart from a
    // wrong joining point in the checks below.
    EXPECT_EQ(Statistics(device).LostFrames, 0u);
    ASSERT_EQ(Save(device, "recording.wav"), 0u);
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);

    const TWaveFile wave = ParseWave(ReadBytes("recording.wav"));
    ASSERT_TRUE(IsWaveOfFormat(wave, sound));
    EXPECT_TRUE(HoldsAt(wave.Data, 0, input));
    // Fails if continuing overwrote the first part, left a hole or began in the middle of the
    // input. Together with the check at offset 0 it shows that both captures are there, in order.
    EXPECT_TRUE(HoldsAt(wave.Data, first * BlockAlign(sound), input));
}

INSTANTIATE_TEST_SUITE_P(HaltAndContinue, RecordingContinues,
                         ::testing::Values(TContinueCase{"StopThenRecord", MCI_STOP, MCI_RECORD},
                                           TContinueCase{"PauseThenResume", MCI_PAUSE, MCI_RESUME}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Shared by the tests that need a finished recording. The helpers return an open, stopped device
// which the test must close itself, and leave the bytes fed to the driver in FInput for
// comparison.
class RecordingSave : public TMmTest {
protected:
    // A recording of a quarter second of the input, stopped.
    MCIDEVICEID RecordQuarterSecond(const TSoundSpec& sound, bool setFormat = true)
    {
        return RecordFrames(sound, static_cast<std::size_t>(sound.Rate) / 4, setFormat);
    }

    // A recording of the given number of frames of the input at least, stopped.
    MCIDEVICEID RecordFrames(const TSoundSpec& sound, std::size_t frames, bool setFormat = true)
    {
        // The frame size comes from 'sound' even when the format is not set on the device. With
        // setFormat false, 'sound' must therefore name the format the device starts with, or the
        // input has the wrong length.
        FInput = RandomBytes(frames * BlockAlign(sound), 3);
        WriteBytes(Scratch() / "input.raw", FInput);
        UseDiskDriver(Scratch() / "output.raw", Scratch() / "input.raw", true);
        const MCIDEVICEID device = OpenRecording();
        if (setFormat) {
            // The checks here are EXPECT ones because the fatal ASSERT macros return without a
            // value and so cannot be used in a function that returns a device.
            EXPECT_EQ(SetFormat(device, sound.Channels, sound.Rate, sound.Bits), 0u);
        }
        EXPECT_EQ(Record(device), 0u);
        EXPECT_TRUE(WaitUntil([&] { return Statistics(device).FramesRecorded >= frames; }));
        EXPECT_EQ(Generic(device, MCI_STOP), 0u);
        return device;
    }

    std::vector<unsigned char> FInput;
};

TEST_F(RecordingSave, NewRecordingIsMono11025Hz8BitUntilSet)
{
    // Passed with setFormat false, so this only sizes the input and states what the saved header
    // must say; no format command reaches the device.
    const TSoundSpec standard{1, 11025, 8};
    const MCIDEVICEID device = RecordQuarterSecond(standard, false);
    ASSERT_EQ(Save(device, "recording.wav"), 0u);
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
    const TWaveFile wave = ParseWave(ReadBytes("recording.wav"));
    ASSERT_TRUE(IsWaveOfFormat(wave, standard));
    EXPECT_TRUE(HoldsAt(wave.Data, 0, FInput));
}

TEST_F(RecordingSave, RelativeNameResolvesAgainstTheCurrentDirectory)
{
    fs::create_directory("sub");
    const MCIDEVICEID device = RecordQuarterSecond({2, 8000, 16});
    // The name goes down, up and down again, so it works only if it is resolved step by step from
    // the current directory. The listing below also shows that nothing but the take was left in
    // the folder.
    ASSERT_EQ(Save(device, "sub/../sub/take.wav"), 0u);
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
    EXPECT_TRUE(ParseWave(ReadBytes(Scratch() / "sub" / "take.wav")).Valid);
    EXPECT_EQ(FolderEntries(Scratch() / "sub"), std::vector<std::string>{"take.wav"});
}

TEST_F(RecordingSave, ReplacesAnExistingFileWhole)
{
    // One mebibyte of old content is far longer than the new recording. Writing over its start
    // without cutting off the rest would leave a tail, and ParseWave then finds a RIFF size that
    // does not match the file.
    WriteBytes("recording.wav", std::vector<unsigned char>(1 << 20, 0x55));
    const TSoundSpec sound{1, 8000, 8};
    const MCIDEVICEID device = RecordQuarterSecond(sound);
    ASSERT_EQ(Save(device, "recording.wav"), 0u);
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
    const TWaveFile wave = ParseWave(ReadBytes("recording.wav"));
    EXPECT_TRUE(IsWaveOfFormat(wave, sound)) << "the file must hold the recording only";
}

// A save that fails half-way leaves the old file as it was and no partial file beside it.
TEST_F(RecordingSave, LeavesTheTargetUntouchedWhenWritingFails)
{
    const std::vector<unsigned char> old(100, 0x42);
    WriteBytes("recording.wav", old);
    const MCIDEVICEID device = RecordQuarterSecond({2, 44100, 16});

    // Writing past 4 KiB fails from here on (EFBIG instead of the signal).
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // SIGXFSZ ends the process by default. With the signal ignored, the write that crosses the
    // limit returns an error, which the save can report.
    auto* previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    // Only the soft limit goes down, so the process may raise it again afterwards. The recording
    // has at least 11025 frames of 4 bytes, 44100 in all, so the save is sure to run into 4096.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const MCIERROR result = Save(device, "recording.wav");
    // Limit and handler belong to the whole process. They are put back before any check, so that
    // neither a failing check nor a later test runs under them.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(result, MCIERR_SAVE_WRITE) << ErrorText(result);
    EXPECT_EQ(ReadBytes("recording.wav"), old);
    // A temporary file left by the failed save would appear in this listing, under whatever name
    // it was given.
    EXPECT_EQ(FolderEntries(Scratch()), (std::vector<std::string>{"input.raw", "recording.wav", "tmp"}));
    // The recording is still there: a second save succeeds.
    EXPECT_EQ(Save(device, "recording.wav"), 0u);
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
    EXPECT_TRUE(HoldsAt(ParseWave(ReadBytes("recording.wav")).Data, 0, FInput));
}

// ---- saving onto awkward targets ----

// What a folder holds, entry by entry: the kind, a file's bytes or a link's target, the
// permission bits. A save may change the one file that receives the recording, nothing else.
struct TEntry {
    char Kind; // 'f' file, 'l' symbolic link, 'd' folder
    std::string Content;
    mode_t Mode;
    // Compares kind, content and mode together, so a link replaced by a file with the right bytes
    // still counts as a change.
    friend bool operator==(const TEntry&, const TEntry&) = default;
};
using TTree = std::map<std::string, TEntry>;

// Describes links without following them: lstat looks at the link itself, and the iterator does
// not enter linked folders by default. Loops and links to nowhere can therefore be recorded like
// any other entry. Keys are paths relative to the root, such as sub/real.wav.
TTree Snapshot(const fs::path& root)
{
    TTree tree;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        struct stat status {};
        EXPECT_EQ(lstat(entry.path().c_str(), &status), 0) << entry.path();
        // Starts out as a folder with no content and is replaced below for links and files. The
        // mask drops the file type and keeps the permission bits, including set-id and sticky.
        TEntry seen{'d', "", static_cast<mode_t>(status.st_mode & 07777)};
        if (S_ISLNK(status.st_mode)) {
            // A link's own mode is entered as 0, so it plays no part in the comparison; its target
            // text does.
            seen = {'l', fs::read_symlink(entry.path()).string(), 0};
        } else if (S_ISREG(status.st_mode)) {
            const std::vector<unsigned char> bytes = ReadBytes(entry.path());
            seen = {'f', std::string(bytes.begin(), bytes.end()), seen.Mode};
        }
        tree[entry.path().lexically_relative(root).string()] = seen;
    }
    return tree;
}

// The names whose entries differ between the two trees, or that only one of them holds.
std::vector<std::string> Changed(const TTree& before, const TTree& after)
{
    // The first loop finds entries that were altered or removed, the second those that are new. An
    // entry that was renamed gives two names, the old and the new.
    std::vector<std::string> names;
    for (const auto& [name, entry] : before) {
        const auto found = after.find(name);
        if (found == after.end() || !(found->second == entry))
            names.push_back(name);
    }
    for (const auto& [name, entry] : after) {
        if (!before.contains(name))
            names.push_back(name);
    }
    // Puts altered and added names into one order, so that callers can compare with a plain list.
    std::sort(names.begin(), names.end());
    return names;
}

void PutFile(const char* name, mode_t mode)
{
    WriteBytes(name, std::vector<unsigned char>(100, 0x42));
    // Sets the mode outright, since the mode a file is created with depends on the umask. A
    // failing ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(chmod(name, mode), 0);
}

// Takes the link's name first, the other way round from create_symlink. The target is stored as
// text and need not exist.
void PutLink(const char* name, const char* target) { fs::create_symlink(target, name); }

// The umask in force while these tests save: a new file gets 0666 less it.
constexpr mode_t TestUmask = 027;
// Works out to 0640: the group loses write permission and others lose everything.
constexpr mode_t NewFileMode = 0666 & ~TestUmask;

struct TTargetCase {
    const char* Name;
    bool (*Prepare)(); // makes the folder's entries; false where this system cannot
    // The name given to Save. For a link it differs from Receiver, which names the file at the end
    // of the chain.
    const char* SaveName;
    MCIERROR Expected;
    const char* Receiver; // the file that holds the recording afterwards; null: none
    mode_t ReceiverMode;  // its permission bits
};

void PrintTo(const TTargetCase& c, std::ostream* out) { *out << c.Name; }

class SaveTarget : public RecordingSave, public ::testing::WithParamInterface<TTargetCase> {
protected:
    void TearDown() override
    {
        // Runs after every case, including those that never made this folder or were skipped.
        ReleaseUnwritableFolder(Scratch() / "locked");
        RecordingSave::TearDown();
    }
};

TEST_P(SaveTarget, ChangesOnlyTheFileThatReceivesTheRecording)
{
    const TTargetCase& c = GetParam();
    const TSoundSpec sound{2, 8000, 16};
    // Recording comes before the first snapshot, so that the driver's input file is in both trees
    // and only the save and the close lie between them.
    const MCIDEVICEID device = RecordQuarterSecond(sound);
    fs::create_directory("sub");
    if (!c.Prepare()) {
        Generic(device, MCI_CLOSE);
        GTEST_SKIP() << "this system cannot make the target";
    }
    const TTree before = Snapshot(Scratch());

    // The umask applies to the whole process, so it is changed for the save alone and restored
    // before any check. It decides the mode of a new file only; the cases with an existing
    // receiver expect that file's own mode.
    const mode_t previousUmask = umask(TestUmask);
    const MCIERROR result = Save(device, c.SaveName);
    umask(previousUmask);
    EXPECT_EQ(result, c.Expected) << ErrorText(result);
    EXPECT_NE(ErrorText(result), "");
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);

    const TTree after = Snapshot(Scratch());
    // One name at most may differ. This also proves that the links passed on the way are still
    // links with the same targets, and that a refused save touched nothing.
    EXPECT_EQ(Changed(before, after), c.Receiver ? std::vector<std::string>{c.Receiver} : std::vector<std::string>{});
    if (c.Receiver == nullptr)
        return;
    // Stops the test here if the receiver does not exist, as at() would otherwise throw.
    ASSERT_TRUE(after.contains(c.Receiver));
    const TEntry& receiver = after.at(c.Receiver);
    EXPECT_EQ(receiver.Kind, 'f');
    EXPECT_EQ(receiver.Mode, c.ReceiverMode) << std::oct << "mode 0" << receiver.Mode;
    const TWaveFile wave = ParseWave(ReadBytes(c.Receiver));
    EXPECT_TRUE(IsWaveOfFormat(wave, sound));
    EXPECT_TRUE(HoldsAt(wave.Data, 0, FInput));
}

// For cases whose target needs no preparing. The folder 'sub' is made by the test itself for every
// case.
bool Nothing() { return true; }

// In each row, the expected result and the receiver go together: 0 comes with a file and its mode,
// an error with null and an unused mode. A new row must keep to this, because a null receiver ends
// the test before the recording is checked.
INSTANTIATE_TEST_SUITE_P(
    Targets, SaveTarget,
    ::testing::Values(
        TTargetCase{"NewFile", Nothing, "take.wav", 0, "take.wav", NewFileMode},
        TTargetCase{"ExistingFileKeepsItsMode", [] { PutFile("take.wav", 0600); return true; }, "take.wav", 0,
                    "take.wav", 0600},
        TTargetCase{"ReadOnlyFile", [] { PutFile("take.wav", 0444); return true; }, "take.wav", MCIERR_SAVE_READ_ONLY,
                    nullptr, 0},
        TTargetCase{"LinkToFile",
                    [] { PutFile("real.wav", 0640); PutLink("take.wav", "real.wav"); return true; }, "take.wav", 0,
                    "real.wav", 0640},
        // Each link's target counts from the link's own folder.
        TTargetCase{"ChainOfLinksThroughAFolder",
                    [] {
                        // Leads from take.wav to sub/hop.wav and on to sub/real.wav. If the second
                        // link were resolved from the current directory, the recording would land
                        // in a new real.wav beside take.wav, and the tree comparison would name
                        // the wrong file.
                        PutFile("sub/real.wav", 0600);
                        PutLink("sub/hop.wav", "real.wav");
                        PutLink("take.wav", "sub/hop.wav");
                        return true;
                    },
                    "take.wav", 0, "sub/real.wav", 0600},
        TTargetCase{"LinkToReadOnlyFile",
                    [] { PutFile("real.wav", 0444); PutLink("take.wav", "real.wav"); return true; }, "take.wav",
                    MCIERR_SAVE_READ_ONLY, nullptr, 0},
        TTargetCase{"LinkToMissingFileInExistingFolder", [] { PutLink("take.wav", "sub/new.wav"); return true; },
                    "take.wav", 0, "sub/new.wav", NewFileMode},
        TTargetCase{"LinkToMissingFolder", [] { PutLink("take.wav", "nowhere/new.wav"); return true; }, "take.wav",
                    MCIERR_SAVE_FOLDER_MISSING, nullptr, 0},
        TTargetCase{"LinkLoop",
                    [] { PutLink("take.wav", "loop.wav"); PutLink("loop.wav", "take.wav"); return true; }, "take.wav",
                    MCIERR_SAVE_LINK_LOOP, nullptr, 0},
        TTargetCase{"LinkToItself", [] { PutLink("take.wav", "take.wav"); return true; }, "take.wav",
                    MCIERR_SAVE_LINK_LOOP, nullptr, 0},
        TTargetCase{"LoopInTheFolderPart", [] { PutLink("loop", "loop"); return true; }, "loop/take.wav",
                    MCIERR_SAVE_LINK_LOOP, nullptr, 0},
        TTargetCase{"Folder", Nothing, "sub", MCIERR_SAVE_TARGET_IS_FOLDER, nullptr, 0},
        TTargetCase{"LinkToFolder", [] { PutLink("take.wav", "sub"); return true; }, "take.wav",
                    MCIERR_SAVE_TARGET_IS_FOLDER, nullptr, 0},
        TTargetCase{"MissingFolder", Nothing, "nowhere/take.wav", MCIERR_SAVE_FOLDER_MISSING, nullptr, 0},
        TTargetCase{"UnwritableFolder", [] { return PutUnwritableFolder("locked"); }, "locked/take.wav",
                    MCIERR_SAVE_DENIED, nullptr, 0}),
    [](const auto& info) { return std::string(info.param.Name); });

// Where the kernel cannot copy between the recording's file and the target (here: from a
// memory file system to the disk), the body goes through a buffer, in several pieces.
TEST_F(RecordingSave, CopiesAcrossFileSystems)
{
    // The process id keeps test processes running side by side out of each other's folder. If the
    // folder cannot be made, or is already there, the test is skipped.
    const fs::path memory = fs::path("/dev/shm") / ("tonwerk-save-" + std::to_string(getpid()));
    std::error_code error;
    if (!fs::create_directory(memory, error))
        GTEST_SKIP() << "no memory file system at /dev/shm";
    // Has to happen before the device is opened, so that the recording's own file is placed on the
    // memory file system.
    setenv("XDG_STATE_HOME", memory.c_str(), 1);
    const TSoundSpec sound{2, 44100, 16};
    const MCIDEVICEID device = RecordFrames(sound, 20 * 44100); // 3.4 MB: more than one buffer
    MCI_RECORDING_STAGING staging{};
    EXPECT_EQ(mciGetRecordingStaging(device, &staging), 0u);
    // Checks the condition the test depends on. With the recording's file elsewhere, the save
    // could stay within one file system and pass without using the buffer.
    EXPECT_EQ(fs::path(staging.StagedFile).parent_path(), memory / "tonwerk" / "recordings");
    // Failures from here to remove_all are not fatal, so the folder in shared memory is still
    // cleared away.
    EXPECT_EQ(Save(device, "take.wav"), 0u);
    EXPECT_EQ(Generic(device, MCI_CLOSE), 0u);
    EXPECT_TRUE(fs::is_empty(memory / "tonwerk" / "recordings")) << "the recording's file is gone with its device";
    fs::remove_all(memory);

    const TWaveFile wave = ParseWave(ReadBytes("take.wav"));
    EXPECT_TRUE(IsWaveOfFormat(wave, sound));
    EXPECT_TRUE(HoldsAt(wave.Data, 0, FInput));
}

// ---- a save killed half-way ----

// A child process that runs a piece of work under this process's control: it stops at the
// entry of each system call, so that it can be killed at an exact point of its work.
class TTracedChild {
public:
    explicit TTracedChild(const std::function<void()>& work)
    {
        // The child asks to be traced and then stops itself. It starts the work only when the
        // parent resumes it, so the parent can set its options first and no system call of the
        // work goes by unseen.
        FPid = fork();
        if (FPid == 0) {
            ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
            raise(SIGSTOP);
            work();
            // Leaves at once, without running the destructors and exit handlers the child
            // inherited from the test process.
            _exit(0);
        }
        int status = 0;
        // True only if the fork worked, the child stopped and the options took hold.
        // PTRACE_O_TRACESYSGOOD marks system call stops so that they differ from real traps, and
        // PTRACE_O_EXITKILL ends the child if the test process goes away.
        FStarted = FPid > 0 && Wait(status) && WIFSTOPPED(status) &&
                   ptrace(PTRACE_SETOPTIONS, FPid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL) == 0;
    }
    ~TTracedChild()
    {
        // Covers a test that returns early through a failed ASSERT: the child is killed and then
        // waited for, so that it is not left behind stopped or as a zombie.
        if (FPid > 0 && !FEnded) {
            kill(FPid, SIGKILL);
            int status = 0;
            Wait(status);
        }
    }
    // Two objects for one child would both try to kill and reap it.
    TTracedChild(const TTracedChild&) = delete;
    TTracedChild& operator=(const TTracedChild&) = delete;

    bool Started() const { return FStarted; }
    pid_t Pid() const { return FPid; }

    // Runs the child until it is about to make the system call; false when it ends first.
    bool RunToSystemCall(long number)
    {
        // Nothing is delivered on the first resume, which discards the SIGSTOP the child raised to
        // wait for its tracer.
        int signal = 0;
        while (ptrace(PTRACE_SYSCALL, FPid, nullptr, signal) == 0) {
            int status = 0;
            if (!Wait(status) || !WIFSTOPPED(status)) {
                // The wait has already collected an ended child, and its process id may be used
                // again, so the destructor must not signal it.
                FEnded = true;
                return false;
            }
            signal = 0;
            // SIGTRAP with 0x80 added, 5 + 128 = 133, is a stop at a system call. Any other stop
            // is a signal on its way to the child.
            if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
                signal = WSTOPSIG(status); // a signal for the child: deliver it
                continue;
            }
            __ptrace_syscall_info info{};
            // Each call stops the child twice, on entry and on exit. Accepting only the entry
            // means that the call has not run when this returns true.
            if (ptrace(PTRACE_GET_SYSCALL_INFO, FPid, sizeof info, &info) > 0 &&
                info.op == PTRACE_SYSCALL_INFO_ENTRY && info.entry.nr == static_cast<std::uint64_t>(number))
                return true;
        }
        return false;
    }

    // Kills the child; true when it died of the signal.
    bool Kill()
    {
        int status = 0;
        FEnded = kill(FPid, SIGKILL) == 0 && Wait(status);
        return FEnded && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

    // The targets of the child's open file descriptors.
    std::vector<std::string> OpenFiles() const
    {
        // Reads the links under /proc for the child. It is stopped while the test does this, so
        // its set of open files holds still; an entry that cannot be read is left out.
        std::vector<std::string> files;
        for (const fs::directory_entry& entry : fs::directory_iterator("/proc/" + std::to_string(FPid) + "/fd")) {
            std::error_code error;
            const fs::path target = fs::read_symlink(entry.path(), error);
            if (!error)
                files.push_back(target.string());
        }
        return files;
    }

private:
    bool Wait(int& status) const
    {
        // Polls without blocking, so WaitUntil and not the child decides how long the test waits.
        return WaitUntil([&] { return waitpid(FPid, &status, WNOHANG) == FPid; });
    }

    // Stays at -1 when fork fails, which is why the other methods test for a value above 0 before
    // they use it as a process id.
    pid_t FPid = -1;
    bool FStarted = false;
    bool FEnded = false;
};

struct TKillCase {
    const char* Name;
    bool TargetExists;
    long KillAt; // the system call the save is killed at
};

void PrintTo(const TKillCase& c, std::ostream* out) { *out << c.Name; }

class SaveKilled : public RecordingSave, public ::testing::WithParamInterface<TKillCase> {};

TEST_P(SaveKilled, LeavesNothingBehind)
{
    const TKillCase& c = GetParam();
    const TSoundSpec sound{2, 44100, 16};
    const MCIDEVICEID device = RecordQuarterSecond(sound);
    if (c.TargetExists)
        PutFile("take.wav", 0644);
    const TTree before = Snapshot(Scratch());

    {
        // The child inherits the open device through the fork and saves from its own copy. Its
        // exit status would tell whether the save worked, but it gets that far only if the kill
        // point is never reached.
        TTracedChild child([&] { _exit(Save(device, "take.wav") == 0 ? 0 : 1); });
        ASSERT_TRUE(child.Started());
        ASSERT_TRUE(child.RunToSystemCall(c.KillAt)) << "the save ended before it got there";
        // The file being written is open, unnamed, in the target's folder.
        const std::vector<std::string> open = child.OpenFiles();
        // Linux shows an unnamed file in /proc as its folder, a '#' with a number, and a '
        // (deleted)' suffix. Both ends are matched, as the number changes from run to run.
        const std::string unnamed = (Scratch() / "#").string();
        EXPECT_TRUE(std::any_of(open.begin(), open.end(), [&](const std::string& file) {
            return file.starts_with(unnamed) && file.ends_with(" (deleted)");
        })) << "no unnamed file in the target's folder is open";
        // The child dies at the entry of the call, so the copy or the sync it was about to start
        // does not take place. The unnamed file has no entry in the folder and vanishes with its
        // last descriptor.
        EXPECT_TRUE(child.Kill());
    }
    // Compared after the block has ended, when the child is gone. Where a target existed, this
    // also shows that its old content and mode are whole.
    EXPECT_EQ(Changed(before, Snapshot(Scratch())), std::vector<std::string>{});

    // The recording itself is unharmed: this process saves it.
    ASSERT_EQ(Save(device, "take.wav"), 0u);
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
    EXPECT_TRUE(HoldsAt(ParseWave(ReadBytes("take.wav")).Data, 0, FInput));
}

// Both points, before the data is copied and before it is synced, are tried with and without an
// old file. The sync cases show that the file still has no name when its data is sent to the disk.
INSTANTIATE_TEST_SUITE_P(KillPoints, SaveKilled,
                         ::testing::Values(TKillCase{"NewFileWhileCopying", false, SYS_copy_file_range},
                                           TKillCase{"NewFileBeforeItIsOnTheDisk", false, SYS_fsync},
                                           TKillCase{"ExistingFileWhileCopying", true, SYS_copy_file_range},
                                           TKillCase{"ExistingFileBeforeItIsOnTheDisk", true, SYS_fsync}),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---- setting the format ----

MCI_WAVE_SET_PARMS WaveFormat(int channels, int rate, int bits)
{
    MCI_WAVE_SET_PARMS parms{};
    parms.wFormatTag = WAVE_FORMAT_PCM;
    parms.nChannels = static_cast<std::uint16_t>(channels);
    parms.nSamplesPerSec = static_cast<DWORD>(rate);
    parms.wBitsPerSample = static_cast<std::uint16_t>(bits);
    // The division comes first and rounds down, so 12 bits count as one byte and 24 as three.
    // Stereo at 16 bits gives 2 * 2 = 4, and at 44100 Hz a byte rate of 176400. As both fields
    // follow from the arguments, a bad argument is the only thing wrong with its case.
    parms.nBlockAlign = static_cast<std::uint16_t>(channels * (bits / 8));
    parms.nAvgBytesPerSec = parms.nBlockAlign * parms.nSamplesPerSec;
    return parms;
}

constexpr DWORD AllFormatFlags = MCI_WAIT | MCI_WAVE_SET_FORMATTAG | MCI_WAVE_SET_CHANNELS | MCI_WAVE_SET_SAMPLESPERSEC |
                                 MCI_WAVE_SET_AVGBYTESPERSEC | MCI_WAVE_SET_BLOCKALIGN | MCI_WAVE_SET_BITSPERSAMPLE;
// Pins the numeric value callers pass: MCI_WAIT is 0x2 and the six format flags fill the bits from
// 0x10000 to 0x200000.
static_assert(AllFormatFlags == 0x3F0002);

struct TBadFormat {
    const char* Name;
    MCI_WAVE_SET_PARMS Parms;
};

void PrintTo(const TBadFormat& c, std::ostream* out) { *out << c.Name; }

// An overload unrelated to the one that compares trees. It alters its own copy after WaveFormat
// has derived the dependent fields, so a single field can be made to disagree with the rest.
TBadFormat Changed(const char* name, MCI_WAVE_SET_PARMS parms, void (*change)(MCI_WAVE_SET_PARMS&))
{
    change(parms);
    return {name, parms};
}

class RejectedFormat : public TMmTest, public ::testing::WithParamInterface<TBadFormat> {};

TEST_P(RejectedFormat, IsAnErrorAndKeepsTheFormatBefore)
{
    const MCIDEVICEID device = OpenRecording();
    // Chosen to differ from the format of a new recording as well as from every rejected one. The
    // saved header can then show whether the refused command reset the format or took over part of
    // it.
    ASSERT_EQ(SetFormat(device, 2, 22050, 16), 0u);
    // A local copy, because the parameter is const and the command takes a pointer to data it
    // could write to.
    MCI_WAVE_SET_PARMS parms = GetParam().Parms;
    const MCIERROR result = mciSendCommandA(device, MCI_SET, AllFormatFlags, reinterpret_cast<DWORD_PTR>(&parms));
    EXPECT_EQ(result, MCIERR_BAD_WAVE_FORMAT) << ErrorText(result);

    const std::vector<unsigned char> input = RandomBytes(22050, 1);
    WriteBytes(Scratch() / "input.raw", input);
    UseDiskDriver(Scratch() / "output.raw", Scratch() / "input.raw", true);
    ASSERT_EQ(Record(device), 0u);
    // A hundred frames are enough to have something to save. Only the header's format is checked,
    // so the input is not compared.
    ASSERT_TRUE(WaitUntil([&] { return Statistics(device).FramesRecorded >= 100; }));
    ASSERT_EQ(Generic(device, MCI_STOP), 0u);
    ASSERT_EQ(Save(device, "recording.wav"), 0u);
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
    EXPECT_TRUE(IsWaveOfFormat(ParseWave(ReadBytes("recording.wav")), {2, 22050, 16}));
}

// The first six cases are consistent in themselves and fail on a single value. The last three
// begin as a good format and spoil one field: stereo at 16 bits and 8000 Hz needs a block of 4 and
// 32000 bytes per second, not 2 and 16000.
INSTANTIATE_TEST_SUITE_P(
    Formats, RejectedFormat,
    ::testing::Values(Changed("NoChannels", WaveFormat(0, 8000, 8), [](auto&) {}),
                      Changed("ThreeChannels", WaveFormat(3, 8000, 8), [](auto&) {}),
                      Changed("Rate48000", WaveFormat(1, 48000, 16), [](auto&) {}),
                      Changed("RateZero", WaveFormat(1, 0, 16), [](auto&) {}),
                      Changed("Bits12", WaveFormat(1, 8000, 12), [](auto&) {}),
                      Changed("Bits24", WaveFormat(2, 44100, 24), [](auto&) {}),
                      Changed("NotPcm", WaveFormat(1, 8000, 8), [](auto& p) { p.wFormatTag = 2; }),
                      Changed("WrongBlockAlign", WaveFormat(2, 8000, 16), [](auto& p) { p.nBlockAlign = 2; }),
                      Changed("WrongByteRate", WaveFormat(2, 8000, 16), [](auto& p) { p.nAvgBytesPerSec = 16000; })),
    [](const auto& info) { return std::string(info.param.Name); });

using FormatLock = RecordingSave;

TEST_F(FormatLock, OnlyANewRecordingWithoutSoundTakesAFormat)
{
    const MCIDEVICEID recording = RecordQuarterSecond({1, 8000, 8});
    EXPECT_EQ(SetFormat(recording, 2, 44100, 16), MCIERR_FORMAT_LOCKED) << "it holds sound";
    // Recording goes on with the sound already there, so this second refusal is checked while a
    // capture is running.
    ASSERT_EQ(Record(recording), 0u);
    EXPECT_EQ(SetFormat(recording, 2, 44100, 16), MCIERR_FORMAT_LOCKED) << "it records";
    ASSERT_EQ(Generic(recording, MCI_CLOSE), 0u);

    WriteWaveFile("sound.wav", {1, 8000, 16}, NoiseSamples(800, 1, 16, 1));
    const MCIDEVICEID file = OpenFile("sound.wav");
    // Asks for the very format the file has, so the refusal does not depend on the format being
    // different.
    EXPECT_EQ(SetFormat(file, 1, 8000, 16), MCIERR_FORMAT_LOCKED) << "it plays a file";
    ASSERT_EQ(Generic(file, MCI_CLOSE), 0u);
}

// Block alignment and byte rate follow from channels, rate and bits when the flags leave them out.
TEST_F(FormatLock, FieldsLeftOutFollowFromTheOthers)
{
    const MCIDEVICEID device = OpenRecording();
    // The rate stays 0 here, but its flag is not given, so the device must ignore the field and
    // keep its 11025 Hz.
    MCI_WAVE_SET_PARMS parms{};
    parms.nChannels = 2;
    parms.wBitsPerSample = 16;
    ASSERT_EQ(mciSendCommandA(device, MCI_SET, MCI_WAIT | MCI_WAVE_SET_CHANNELS | MCI_WAVE_SET_BITSPERSAMPLE,
                              reinterpret_cast<DWORD_PTR>(&parms)),
              0u);
    // A thousand frames of 4 bytes, two channels of two bytes each. This length already relies on
    // the block alignment the device has to work out.
    WriteBytes(Scratch() / "input.raw", RandomBytes(4 * 1000, 2));
    UseDiskDriver(Scratch() / "output.raw", Scratch() / "input.raw", true);
    ASSERT_EQ(Record(device), 0u);
    ASSERT_TRUE(WaitUntil([&] { return Statistics(device).FramesRecorded >= 1000; }));
    ASSERT_EQ(Generic(device, MCI_STOP), 0u);
    ASSERT_EQ(Save(device, "recording.wav"), 0u);
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
    // The expected header combines the two fields that were set with the rate that was not.
    // IsWaveOfFormat therefore asks for a block of 4 and a byte rate of 4 * 11025 = 44100.
    EXPECT_TRUE(IsWaveOfFormat(ParseWave(ReadBytes("recording.wav")), {2, 11025, 16}));
}

} // namespace
} // namespace mmtest
