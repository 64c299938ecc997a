// Recording from SDL's disk driver, which captures the bytes of a file in the opened format,
// and saving the recording as a wave file.
#include "MmTestSupport.h"

#include <sndfile.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <random>

namespace mmtest {
namespace {

int BlockAlign(const TSoundSpec& sound) { return sound.Channels * sound.Bits / 8; }

std::vector<unsigned char> RandomBytes(std::size_t count, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<unsigned char> bytes(count);
    for (unsigned char& byte : bytes)
        byte = static_cast<unsigned char>(random());
    return bytes;
}

std::uint32_t Le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24; }
std::uint16_t Le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// The fields of a RIFF WAVE file as a reader sees them.
struct TWaveFile {
    bool Valid = false;
    std::uint16_t FormatTag = 0;
    std::uint16_t Channels = 0;
    std::uint32_t SamplesPerSec = 0;
    std::uint32_t AvgBytesPerSec = 0;
    std::uint16_t BlockAlign = 0;
    std::uint16_t BitsPerSample = 0;
    std::vector<unsigned char> Data;
};

TWaveFile ParseWave(const std::vector<unsigned char>& bytes)
{
    TWaveFile wave;
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0 ||
        Le32(bytes.data() + 4) != bytes.size() - 8)
        return wave;
    bool format = false;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::uint32_t size = Le32(&bytes[at + 4]);
        const unsigned char* body = &bytes[at + 8];
        if (at + 8 + size > bytes.size())
            return wave;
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
        at += 8 + size + (size & 1);
    }
    return wave;
}

::testing::AssertionResult IsWaveOfFormat(const TWaveFile& wave, const TSoundSpec& sound)
{
    if (!wave.Valid)
        return ::testing::AssertionFailure() << "not a complete RIFF WAVE file";
    const auto align = static_cast<std::uint16_t>(BlockAlign(sound));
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
    if (data.size() < at + expected.size())
        return ::testing::AssertionFailure() << "the recording holds " << data.size() << " bytes, too few";
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (data[at + i] != expected[i])
            return ::testing::AssertionFailure() << "byte " << at + i << " differs from the captured input";
    }
    return ::testing::AssertionSuccess();
}

bool IsSilence(const std::vector<unsigned char>& data, std::size_t from, int bits)
{
    const unsigned char silence = bits == 8 ? 0x80 : 0x00;
    return std::all_of(data.begin() + static_cast<std::ptrdiff_t>(from), data.end(), [&](unsigned char b) { return b == silence; });
}

class RecordingFormat : public TMmTest, public ::testing::WithParamInterface<TSoundSpec> {};

TEST_P(RecordingFormat, SavesTheCapturedSamplesInExactlyTheSetFormat)
{
    const TSoundSpec sound = GetParam();
    const std::size_t frames = static_cast<std::size_t>(sound.Rate) / 4;
    const std::vector<unsigned char> input = RandomBytes(frames * BlockAlign(sound), 11);
    WriteBytes(Scratch() / "input.raw", input);
    UseDiskDriver(Scratch() / "output.raw", Scratch() / "input.raw", true);

    const MCIDEVICEID device = OpenRecording();
    ASSERT_EQ(SetFormat(device, sound.Channels, sound.Rate, sound.Bits), 0u);
    const HWND window = Log.NewWindow();
    ASSERT_EQ(Record(device, window), 0u);
    ASSERT_TRUE(WaitUntil([&] { return Statistics(device).FramesRecorded >= frames; }));
    ASSERT_EQ(Generic(device, MCI_STOP), 0u);
    ASSERT_EQ(Save(device, "recording.wav"), 0u);
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
    Log.Settle();
    EXPECT_EQ(Log.Notices(), (std::vector<TNotice>{{window, MCI_NOTIFY_ABORTED, static_cast<LPARAM>(device)}}));

    const TWaveFile wave = ParseWave(ReadBytes("recording.wav"));
    ASSERT_TRUE(IsWaveOfFormat(wave, sound));
    EXPECT_TRUE(HoldsAt(wave.Data, 0, input));
    EXPECT_TRUE(IsSilence(wave.Data, input.size(), sound.Bits)) << "after the input the disk driver captures silence";

    SF_INFO info{};
    SNDFILE* file = sf_open("recording.wav", SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    sf_close(file);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | (sound.Bits == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16));
    EXPECT_EQ(static_cast<std::size_t>(info.frames), wave.Data.size() / BlockAlign(sound));
}

std::vector<TSoundSpec> AllRecordingFormats()
{
    std::vector<TSoundSpec> formats;
    for (int channels : {1, 2})
        for (int rate : {8000, 11025, 22050, 44100})
            for (int bits : {8, 16})
                formats.push_back({channels, rate, bits});
    return formats;
}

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
    const std::uint64_t first = Statistics(device).FramesRecorded;
    const MCIERROR continued = GetParam().Continue == MCI_RECORD ? Record(device) : Generic(device, GetParam().Continue);
    ASSERT_EQ(continued, 0u);
    ASSERT_TRUE(WaitUntil([&] { return Statistics(device).FramesRecorded >= first + frames; }));
    ASSERT_EQ(Generic(device, MCI_STOP), 0u);
    EXPECT_EQ(Statistics(device).LostFrames, 0u);
    ASSERT_EQ(Save(device, "recording.wav"), 0u);
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);

    const TWaveFile wave = ParseWave(ReadBytes("recording.wav"));
    ASSERT_TRUE(IsWaveOfFormat(wave, sound));
    EXPECT_TRUE(HoldsAt(wave.Data, 0, input));
    EXPECT_TRUE(HoldsAt(wave.Data, first * BlockAlign(sound), input));
}

INSTANTIATE_TEST_SUITE_P(HaltAndContinue, RecordingContinues,
                         ::testing::Values(TContinueCase{"StopThenRecord", MCI_STOP, MCI_RECORD},
                                           TContinueCase{"PauseThenResume", MCI_PAUSE, MCI_RESUME}),
                         [](const auto& info) { return std::string(info.param.Name); });

class RecordingSave : public TMmTest {
protected:
    // A recording of a quarter second of the input, stopped.
    MCIDEVICEID RecordQuarterSecond(const TSoundSpec& sound, bool setFormat = true)
    {
        const std::size_t frames = static_cast<std::size_t>(sound.Rate) / 4;
        FInput = RandomBytes(frames * BlockAlign(sound), 3);
        WriteBytes(Scratch() / "input.raw", FInput);
        UseDiskDriver(Scratch() / "output.raw", Scratch() / "input.raw", true);
        const MCIDEVICEID device = OpenRecording();
        if (setFormat) {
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
    ASSERT_EQ(Save(device, "sub/../sub/take.wav"), 0u);
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
    EXPECT_TRUE(ParseWave(ReadBytes(Scratch() / "sub" / "take.wav")).Valid);
    EXPECT_EQ(FolderEntries(Scratch() / "sub"), std::vector<std::string>{"take.wav"});
}

TEST_F(RecordingSave, ReplacesAnExistingFileWhole)
{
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
    auto* previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const MCIERROR result = Save(device, "recording.wav");
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(result, MCIERR_SAVE_WRITE) << ErrorText(result);
    EXPECT_EQ(ReadBytes("recording.wav"), old);
    EXPECT_EQ(FolderEntries(Scratch()), (std::vector<std::string>{"input.raw", "recording.wav", "tmp"}));
    // The recording is still there: a second save succeeds.
    EXPECT_EQ(Save(device, "recording.wav"), 0u);
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
    EXPECT_TRUE(HoldsAt(ParseWave(ReadBytes("recording.wav")).Data, 0, FInput));
}

// ---- setting the format ----

MCI_WAVE_SET_PARMS WaveFormat(int channels, int rate, int bits)
{
    MCI_WAVE_SET_PARMS parms{};
    parms.wFormatTag = WAVE_FORMAT_PCM;
    parms.nChannels = static_cast<std::uint16_t>(channels);
    parms.nSamplesPerSec = static_cast<DWORD>(rate);
    parms.wBitsPerSample = static_cast<std::uint16_t>(bits);
    parms.nBlockAlign = static_cast<std::uint16_t>(channels * (bits / 8));
    parms.nAvgBytesPerSec = parms.nBlockAlign * parms.nSamplesPerSec;
    return parms;
}

constexpr DWORD AllFormatFlags = MCI_WAIT | MCI_WAVE_SET_FORMATTAG | MCI_WAVE_SET_CHANNELS | MCI_WAVE_SET_SAMPLESPERSEC |
                                 MCI_WAVE_SET_AVGBYTESPERSEC | MCI_WAVE_SET_BLOCKALIGN | MCI_WAVE_SET_BITSPERSAMPLE;
static_assert(AllFormatFlags == 0x3F0002);

struct TBadFormat {
    const char* Name;
    MCI_WAVE_SET_PARMS Parms;
};

void PrintTo(const TBadFormat& c, std::ostream* out) { *out << c.Name; }

TBadFormat Changed(const char* name, MCI_WAVE_SET_PARMS parms, void (*change)(MCI_WAVE_SET_PARMS&))
{
    change(parms);
    return {name, parms};
}

class RejectedFormat : public TMmTest, public ::testing::WithParamInterface<TBadFormat> {};

TEST_P(RejectedFormat, IsAnErrorAndKeepsTheFormatBefore)
{
    const MCIDEVICEID device = OpenRecording();
    ASSERT_EQ(SetFormat(device, 2, 22050, 16), 0u);
    MCI_WAVE_SET_PARMS parms = GetParam().Parms;
    const MCIERROR result = mciSendCommandA(device, MCI_SET, AllFormatFlags, reinterpret_cast<DWORD_PTR>(&parms));
    EXPECT_EQ(result, MCIERR_BAD_WAVE_FORMAT) << ErrorText(result);

    const std::vector<unsigned char> input = RandomBytes(22050, 1);
    WriteBytes(Scratch() / "input.raw", input);
    UseDiskDriver(Scratch() / "output.raw", Scratch() / "input.raw", true);
    ASSERT_EQ(Record(device), 0u);
    ASSERT_TRUE(WaitUntil([&] { return Statistics(device).FramesRecorded >= 100; }));
    ASSERT_EQ(Generic(device, MCI_STOP), 0u);
    ASSERT_EQ(Save(device, "recording.wav"), 0u);
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
    EXPECT_TRUE(IsWaveOfFormat(ParseWave(ReadBytes("recording.wav")), {2, 22050, 16}));
}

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
    ASSERT_EQ(Record(recording), 0u);
    EXPECT_EQ(SetFormat(recording, 2, 44100, 16), MCIERR_FORMAT_LOCKED) << "it records";
    ASSERT_EQ(Generic(recording, MCI_CLOSE), 0u);

    WriteWaveFile("sound.wav", {1, 8000, 16}, NoiseSamples(800, 1, 16, 1));
    const MCIDEVICEID file = OpenFile("sound.wav");
    EXPECT_EQ(SetFormat(file, 1, 8000, 16), MCIERR_FORMAT_LOCKED) << "it plays a file";
    ASSERT_EQ(Generic(file, MCI_CLOSE), 0u);
}

// Block alignment and byte rate follow from channels, rate and bits when the flags leave them out.
TEST_F(FormatLock, FieldsLeftOutFollowFromTheOthers)
{
    const MCIDEVICEID device = OpenRecording();
    MCI_WAVE_SET_PARMS parms{};
    parms.nChannels = 2;
    parms.wBitsPerSample = 16;
    ASSERT_EQ(mciSendCommandA(device, MCI_SET, MCI_WAIT | MCI_WAVE_SET_CHANNELS | MCI_WAVE_SET_BITSPERSAMPLE,
                              reinterpret_cast<DWORD_PTR>(&parms)),
              0u);
    WriteBytes(Scratch() / "input.raw", RandomBytes(4 * 1000, 2));
    UseDiskDriver(Scratch() / "output.raw", Scratch() / "input.raw", true);
    ASSERT_EQ(Record(device), 0u);
    ASSERT_TRUE(WaitUntil([&] { return Statistics(device).FramesRecorded >= 1000; }));
    ASSERT_EQ(Generic(device, MCI_STOP), 0u);
    ASSERT_EQ(Save(device, "recording.wav"), 0u);
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
    EXPECT_TRUE(IsWaveOfFormat(ParseWave(ReadBytes("recording.wav")), {2, 11025, 16}));
}

} // namespace
} // namespace mmtest
