// Sound files as they open and play: what a header may declare, floating-point samples at their
// own level, and files of more than two channels mixed down to stereo. Played output is read
// back from SDL's disk driver, which runs at the file's rate, sample for sample.
#include "MmTestSupport.h"

#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <numeric>
#include <type_traits>

#include "SoundFile.h"

namespace mmtest {
namespace {

// ---- wave files built byte by byte, for headers that no writer makes ----

void PutLittleEndian(std::vector<unsigned char>& bytes, std::uint64_t value, int size)
{
    // The lowest byte goes first, so 0xFFFE in two bytes becomes FE FF. Bytes of the value above
    // size are dropped, which WaveBytes relies on for fields that its largest declared values
    // overflow.
    for (int i = 0; i < size; ++i)
        bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// The id needs at least four characters; four are copied and its terminator is left out. The size
// is written as given and compared with nothing, so a caller can declare a length that the bytes
// it appends afterwards do not have.
void PutChunkHeader(std::vector<unsigned char>& bytes, const char* id, std::uint32_t size)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<unsigned char>(id[i]));
    PutLittleEndian(bytes, size, 4);
}

// A 16-bit PCM wave file whose header declares what the test asks.
struct TWaveHeader {
    // Cases name the members they change, and designated initializers must follow the order of
    // declaration, so moving a member breaks them. The struct also serves as a template argument
    // of Wave, which needs public members of literal types: a std::vector here would not compile.
    std::uint32_t Rate = 8000;
    std::uint16_t Channels = 1;
    // 14 cuts off the last field of a plain format, the bits per sample.
    std::uint32_t FormatSize = 16;      // the format chunk's declared and actual size; 40: extensible
    std::uint32_t ChannelMask = 0;      // the speaker layout of an extensible format
    int EmptyChunks = 0;                // empty chunks before the format
    // The chunk gets a header but no body, so the format chunk follows it at once, whatever size
    // is declared.
    std::uint32_t ListDeclaredSize = 0; // nonzero: a chunk before the format that declares this size
    std::uint32_t Frames = 64;          // of silence, unless samples are given
    std::uint16_t Bits = 16;            // of integer PCM; samples are given only for 16
    // A separate flag is needed because 0 is itself one of the sizes to declare, so DataSize alone
    // could not say whether it applies.
    bool OpenDataSize = false;          // the data chunk declares DataSize instead of its own
    std::uint32_t DataSize = 0;
};

constexpr std::uint32_t ExtensibleSize = 40;

// Builds the file front to back: RIFF header, optional extra chunks, format, data, and last the
// RIFF size, known once the rest is in place. Given samples replace the silence and decide the
// length of the data, and Frames is then ignored. They must already be interleaved for
// header.Channels.
std::vector<unsigned char> WaveBytes(const TWaveHeader& header, const std::vector<std::int16_t>& samples = {})
{
    std::vector<unsigned char> bytes;
    PutChunkHeader(bytes, "RIFF", 0); // patched below
    for (char c : {'W', 'A', 'V', 'E'})
        bytes.push_back(static_cast<unsigned char>(c));
    for (int chunk = 0; chunk < header.EmptyChunks; ++chunk)
        PutChunkHeader(bytes, "junk", 0);
    if (header.ListDeclaredSize != 0)
        PutChunkHeader(bytes, "LIST", header.ListDeclaredSize);
    const bool extensible = header.FormatSize == ExtensibleSize;
    // The bytes of one frame: 16 bits and 6 channels give 12. No channels give 0, and so an empty
    // data chunk. 65535 channels give 131070, which the format's two-byte field stores as 65534,
    // while the data size below uses the full value.
    const std::uint32_t blockAlign = header.Bits / 8u * header.Channels;
    std::vector<unsigned char> format;
    PutLittleEndian(format, extensible ? 0xFFFE : 1, 2); // extensible or PCM
    PutLittleEndian(format, header.Channels, 2);
    PutLittleEndian(format, header.Rate, 4);
    // The product is taken in 64 bits and then cut to four bytes: the rate 4294967295 with 2 bytes
    // a frame gives 8589934590, stored as 0xFFFFFFFE.
    PutLittleEndian(format, static_cast<std::uint64_t>(header.Rate) * blockAlign, 4);
    PutLittleEndian(format, blockAlign, 2);
    PutLittleEndian(format, header.Bits, 2);
    if (extensible) {
        // 22 covers what follows this field: 2 bytes of valid bits, 4 of mask and 16 of format
        // identifier. With the 16 bytes before it and its own 2, that makes the 40 of
        // ExtensibleSize.
        PutLittleEndian(format, 22, 2); // the extension's size
        PutLittleEndian(format, header.Bits, 2); // valid bits
        PutLittleEndian(format, header.ChannelMask, 4);
        for (unsigned char b : {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71})
            format.push_back(b); // PCM
    }
    // Leaves the 16 and 40 byte formats as they are and shortens the chunk for a smaller
    // FormatSize, so that the declared size matches the bytes present and the fault tested is a
    // missing field, not a misplaced next chunk.
    format.resize(header.FormatSize);
    PutChunkHeader(bytes, "fmt ", header.FormatSize);
    bytes.insert(bytes.end(), format.begin(), format.end());
    // Counts the bytes really written, 2 for a given sample. OpenDataSize changes the declared
    // number below, not this one.
    const auto dataSize = static_cast<std::uint32_t>(samples.empty() ? header.Frames * blockAlign : samples.size() * 2);
    PutChunkHeader(bytes, "data", header.OpenDataSize ? header.DataSize : dataSize);
    for (std::int16_t sample : samples)
        PutLittleEndian(bytes, static_cast<std::uint16_t>(sample), 2);
    // Appends zero bytes as the silence. When samples were given their bytes are already there,
    // and nothing is added.
    bytes.resize(bytes.size() + (samples.empty() ? dataSize : 0));
    // The RIFF size leaves out the first 8 bytes, its own id and size. The default header gives 12
    // + 24 + 8 + 128 = 172 bytes, so 164 is stored at offsets 4 to 7, over the 0 put there at the
    // start.
    const auto riffSize = static_cast<std::uint32_t>(bytes.size() - 8);
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = static_cast<unsigned char>(riffSize >> (8 * i));
    return bytes;
}

// ---- files written with libsndfile ----

// Writes interleaved samples in a format of libsndfile: 16-bit samples as they are, double
// samples at full scale 1.0.
template <typename TSample>
void WriteSoundFile(const fs::path& path, int format, int channels, int rate, const std::vector<TSample>& samples)
{
    // Cleared first, since libsndfile takes its settings for a new file from this struct and three
    // members are set here.
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    // A failed assertion leaves this function but not the caller, which goes on without the file
    // and fails at its own checks. ASSERT macros also require the void return type.
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    // The writef functions count frames, not samples: 128 stereo samples are 64 frames. The
    // channel count must not be 0, and samples beyond the last whole frame are not written.
    const sf_count_t frames = static_cast<sf_count_t>(samples.size() / channels);
    // Chosen at compile time, because the other branch would not compile for the given pointer
    // type. Element types other than std::int16_t and double are rejected for the same reason.
    if constexpr (std::is_same_v<TSample, std::int16_t>)
        EXPECT_EQ(sf_writef_short(file, samples.data(), frames), frames);
    else
        EXPECT_EQ(sf_writef_double(file, samples.data(), frames), frames);
    // Closing completes the header and flushes the data, so it has to come before the file is
    // opened or cut.
    sf_close(file);
}

::testing::AssertionResult WithinOneStep(const std::vector<std::int16_t>& actual, const std::vector<std::int16_t>& expected)
{
    // The output may be longer than expected, provided the rest is silence, but a shorter one
    // fails even if what it holds is right. This also catches the empty vector that PlayedOutput
    // returns when the file does not open.
    if (actual.size() < expected.size())
        return ::testing::AssertionFailure() << "the output holds " << actual.size() << " samples, expected at least "
                                             << expected.size();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // The subtraction is done in int, so even -32768 against 32767 gives a true difference.
        // One step is allowed for rounding that differs between the mixer and the expected values.
        if (std::abs(actual[i] - expected[i]) > 1)
            return ::testing::AssertionFailure() << "sample " << i << " is " << actual[i] << ", expected " << expected[i];
    }
    // The driver may go on writing after the sound ends; those samples must be exactly 0, without
    // the tolerance used above.
    for (std::size_t i = expected.size(); i < actual.size(); ++i) {
        if (actual[i] != 0)
            return ::testing::AssertionFailure() << "sample " << i << " after the end is " << actual[i] << ", not silence";
    }
    return ::testing::AssertionSuccess();
}

// Base of the tests that compare played sound. They write a file, work out its stereo samples and
// pass both to WithinOneStep.
class SoundFilePlayback : public TMmTest {
protected:
    // Plays the file to its end through the disk driver; the stereo output from its first sound.
    std::vector<std::int16_t> PlayedOutput(const std::string& name)
    {
        // The driver is chosen before the device is opened, so that the playback goes to the file
        // read back below.
        UseDiskDriver(Scratch() / "output.raw", Scratch() / "input.raw", true);
        const MCIDEVICEID device = OpenFile(name);
        if (device == 0)
            return {};
        const HWND window = Log.NewWindow();
        EXPECT_EQ(Play(device, window), 0u);
        EXPECT_TRUE(Log.WaitForCount(1));
        // The checks here are EXPECT, as ASSERT cannot be used in a function that returns a value,
        // so the code continues after a wait that failed. at() then reports an empty list with an
        // exception, where [] would be undefined.
        EXPECT_EQ(Log.Notices().at(0).Code, static_cast<WPARAM>(MCI_NOTIFY_SUCCESSFUL));
        EXPECT_EQ(Generic(device, MCI_CLOSE), 0u);
        // Read after the device is closed. Since the output is taken from its first sound,
        // expected samples should not begin with a silent frame, or the two would be out of step.
        return FromFirstSound(ReadSamples16(Scratch() / "output.raw"));
    }
};

// ---- what a header may declare ----

struct THeaderCase {
    const char* Name;
    // A plain function without parameters, so the settings of a case are template arguments of
    // Wave or Aiff. It must create the file that File names.
    void (*Prepare)();
    const char* File;
    MCIERROR Expected; // 0: the file opens and plays to its end
};

// GoogleTest finds this overload by the argument's namespace and prints the case's name instead of
// its raw bytes.
void PrintTo(const THeaderCase& c, std::ostream* out) { *out << c.Name; }

// Taking the header as a template argument turns each setting into a function of its own, whose
// address fits THeaderCase::Prepare.
template <TWaveHeader header>
void Wave()
{
    WriteBytes("sound.wav", WaveBytes(header));
}

template <int rate, int channels>
void Aiff()
{
    WriteSoundFile("sound.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, channels, rate, std::vector<double>(64 * channels, 0.25));
}

// A format whose header declares more frames than the file then holds, which libsndfile believes.
void CutSds()
{
    WriteSoundFile("sound.sds", SF_FORMAT_SDS | SF_FORMAT_PCM_16, 1, 8000, std::vector<double>(8000, 0.25));
    // The header still declares the sound written above while half of the file is gone, so the
    // mismatch shows only when the length is checked against the data.
    fs::resize_file("sound.sds", fs::file_size("sound.sds") / 2);
}

class SoundFileHeader : public TMmTest, public ::testing::WithParamInterface<THeaderCase> {};

TEST_P(SoundFileHeader, OpensOnlyWithARealRateAndLayout)
{
    const THeaderCase& c = GetParam();
    c.Prepare();
    // No device type is given, so the device has to be found from the file alone.
    MCI_OPEN_PARMS parms{0, 0, nullptr, c.File, nullptr};
    const MCIERROR result = mciSendCommandA(0, MCI_OPEN, MCI_OPEN_ELEMENT | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&parms));
    // Past this line the result is the expected one, so the branch below handles a refusal that
    // was asked for.
    ASSERT_EQ(result, c.Expected) << ErrorText(result);
    if (result != 0) {
        // A refused open must not leave a device behind.
        EXPECT_EQ(mciGetOpenDeviceCount(), 0u);
        return;
    }
    // Opening is not enough for an accepted header: the notice shows that the sound also reached
    // its end.
    const HWND window = Log.NewWindow();
    ASSERT_EQ(Play(parms.wDeviceID, window), 0u);
    ASSERT_TRUE(Log.WaitForCount(1));
    EXPECT_EQ(Log.Notices()[0].Code, static_cast<WPARAM>(MCI_NOTIFY_SUCCESSFUL));
    EXPECT_EQ(Generic(parms.wDeviceID, MCI_CLOSE), 0u);
}

// The limits are tested on both sides: 999 and 1000 Hz, 768000 and 768001 Hz, 24 and 25 channels.
// The case of 65535 channels has 2 frames, about 262 kB, where the default 64 would need over 8
// MB.
INSTANTIATE_TEST_SUITE_P(
    Declared, SoundFileHeader,
    ::testing::Values(
        THeaderCase{"Rate1Hz", Wave<TWaveHeader{.Rate = 1}>, "sound.wav", MCIERR_FILE_MALFORMED},
        THeaderCase{"Rate4Hz", Wave<TWaveHeader{.Rate = 4}>, "sound.wav", MCIERR_FILE_MALFORMED},
        THeaderCase{"Rate999Hz", Wave<TWaveHeader{.Rate = 999}>, "sound.wav", MCIERR_FILE_MALFORMED},
        THeaderCase{"Rate1000Hz", Wave<TWaveHeader{.Rate = 1000}>, "sound.wav", 0},
        THeaderCase{"Rate768000Hz", Wave<TWaveHeader{.Rate = 768000}>, "sound.wav", 0},
        THeaderCase{"Rate768001Hz", Wave<TWaveHeader{.Rate = 768001}>, "sound.wav", MCIERR_FILE_MALFORMED},
        THeaderCase{"Rate200MHz", Wave<TWaveHeader{.Rate = 200000000}>, "sound.wav", MCIERR_FILE_MALFORMED},
        THeaderCase{"Rate1GHz", Wave<TWaveHeader{.Rate = 1000000000}>, "sound.wav", MCIERR_FILE_MALFORMED},
        THeaderCase{"RateLargestInt", Wave<TWaveHeader{.Rate = 2147483647}>, "sound.wav", MCIERR_FILE_MALFORMED},
        THeaderCase{"RateLargestUnsigned", Wave<TWaveHeader{.Rate = 4294967295u}>, "sound.wav", MCIERR_FILE_MALFORMED},
        THeaderCase{"NoChannels", Wave<TWaveHeader{.Channels = 0}>, "sound.wav", MCIERR_FILE_MALFORMED},
        THeaderCase{"TwentyFourChannels", Wave<TWaveHeader{.Channels = 24}>, "sound.wav", 0},
        THeaderCase{"TwentyFiveChannels", Wave<TWaveHeader{.Channels = 25}>, "sound.wav", MCIERR_FILE_CHANNELS},
        THeaderCase{"LargestChannelCount", Wave<TWaveHeader{.Channels = 65535, .Frames = 2}>, "sound.wav",
                    MCIERR_FILE_CHANNELS},
        THeaderCase{"FormatChunkTooShort", Wave<TWaveHeader{.FormatSize = 14}>, "sound.wav", MCIERR_FILE_MALFORMED},
        THeaderCase{"ChunkLongerThanTheFile", Wave<TWaveHeader{.ListDeclaredSize = 0xFFFFFFF0u}>, "sound.wav",
                    MCIERR_FILE_TRUNCATED},
        THeaderCase{"ThousandChunksBeforeTheSound", Wave<TWaveHeader{.EmptyChunks = 1000}>, "sound.wav", 0},
        THeaderCase{"EndlessChunksBeforeTheSound", Wave<TWaveHeader{.EmptyChunks = 100000}>, "sound.wav",
                    MCIERR_FILE_MALFORMED},
        THeaderCase{"AiffRate4Hz", Aiff<4, 1>, "sound.aiff", MCIERR_FILE_MALFORMED},
        THeaderCase{"AiffRate1GHz", Aiff<1000000000, 1>, "sound.aiff", MCIERR_FILE_MALFORMED},
        THeaderCase{"AiffTwentyFiveChannels", Aiff<8000, 25>, "sound.aiff", MCIERR_FILE_CHANNELS},
        THeaderCase{"AiffSixChannels", Aiff<8000, 6>, "sound.aiff", 0},
        THeaderCase{"FramesBeyondTheEnd", CutSds, "sound.sds", MCIERR_FILE_TRUNCATED},
        THeaderCase{"Pcm32Bit", Wave<TWaveHeader{.Bits = 32}>, "sound.wav", 0},
        THeaderCase{"Pcm40Bit", Wave<TWaveHeader{.Bits = 40}>, "sound.wav", MCIERR_FILE_ENCODING},
        THeaderCase{"Pcm64Bit", Wave<TWaveHeader{.Bits = 64}>, "sound.wav", MCIERR_FILE_ENCODING},
        THeaderCase{"ExtensiblePcm64Bit", Wave<TWaveHeader{.FormatSize = ExtensibleSize, .ChannelMask = 4, .Bits = 64}>,
                    "sound.wav", MCIERR_FILE_ENCODING}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---- a data size that a writer left open ----

struct TOpenSizeCase {
    const char* Name;
    std::uint32_t DeclaredSize;
};

void PrintTo(const TOpenSizeCase& c, std::ostream* out) { *out << c.Name; }

class OpenDataSize : public SoundFilePlayback, public ::testing::WithParamInterface<TOpenSizeCase> {};

// Writers that stream a wave file leave the size of its sound data open, as 0, 0xFFFFFFFF or
// 0x7FFFF000: the sound runs to the end of the file, and plays whole.
TEST_P(OpenDataSize, MeansTheSoundRunsToTheEndOfTheFile)
{
    const std::uint32_t frames = 4000;
    const std::vector<std::int16_t> samples = NoiseSamples(frames, 1, 16, 9);
    // The real data is 8000 bytes whatever the case declares.
    WriteBytes("open.wav", WaveBytes({.Frames = frames, .OpenDataSize = true, .DataSize = GetParam().DeclaredSize}, samples));
    const MCIDEVICEID device = OpenFile("open.wav");
    ASSERT_NE(device, 0u);
    // Sets the unit to samples so that the length is exact: the file should report 4000, where
    // milliseconds would give 500.
    MCI_SET_PARMS format{0, MCI_FORMAT_SAMPLES, 0};
    ASSERT_EQ(mciSendCommandA(device, MCI_SET, MCI_SET_TIME_FORMAT | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&format)), 0u);
    MCI_STATUS_PARMS length{0, 0, MCI_STATUS_LENGTH, 0};
    ASSERT_EQ(mciSendCommandA(device, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&length)), 0u);
    EXPECT_EQ(length.dwReturn, frames);
    // Closed here because PlayedOutput selects the disk driver and opens the file again.
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);

    // Mono plays alike on both sides, so a sample appears twice in a row: 4000 frames become 8000
    // values, and sound lost at the end fails the size check.
    std::vector<std::int16_t> stereo;
    for (std::int16_t sample : samples) {
        stereo.push_back(sample);
        stereo.push_back(sample);
    }
    EXPECT_TRUE(WithinOneStep(PlayedOutput("open.wav"), stereo));
}

INSTANTIATE_TEST_SUITE_P(Sizes, OpenDataSize,
                         ::testing::Values(TOpenSizeCase{"Zero", 0}, TOpenSizeCase{"AllOnes", 0xFFFFFFFF},
                                           TOpenSizeCase{"StreamingWriter", 0x7FFFF000}),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---- floating-point samples ----

struct TFloatCase {
    const char* Name;
    int Format;
    // The expected mix covers 1, 2 and 4 channels. Another count would be compared with its first
    // and last channel alone.
    int Channels;
    double Amplitude;
    // Counts interleaved samples, not frames: 7 marks the indexes 6, 13, 20 and so on, which in a
    // stereo file fall on the right and the left channel by turns.
    std::size_t NotANumberEvery; // 0: none
};

void PrintTo(const TFloatCase& c, std::ostream* out) { *out << c.Name; }

class FloatPlayback : public SoundFilePlayback, public ::testing::WithParamInterface<TFloatCase> {};

// A float sample plays at its own level, 1.0 being full scale: clipped beyond it, times 32767
// and rounded, as libsndfile scales integer samples. Each channel is clipped before channels are
// mixed: four channels, without a layout, mix evenly (left the average of channels 0 and 2).
TEST_P(FloatPlayback, PlaysAtTheFilesOwnLevel)
{
    const TFloatCase& c = GetParam();
    const int rate = 8000;
    const std::size_t frames = 1600;
    std::vector<double> samples;
    std::vector<std::int16_t> expected;
    for (std::size_t frame = 0; frame < frames; ++frame) {
        std::vector<double> level; // of each channel, clipped, at the 16-bit scale
        for (int channel = 0; channel < c.Channels; ++channel) {
            // The quarter of pi makes the first sample nonzero, as PlayedOutput starts at the
            // first sound. Adding the channel number shifts the channels against each other, so
            // swapped channels would not match.
            const double phase = 2 * std::numbers::pi * 440 * static_cast<double>(frame) / rate + std::numbers::pi / 4 + channel;
            const std::size_t index = frame * c.Channels + channel;
            const bool notANumber = c.NotANumberEvery != 0 && index % c.NotANumberEvery == c.NotANumberEvery - 1;
            const double value = notANumber ? std::nan("") : c.Amplitude * std::sin(phase);
            samples.push_back(value);
            // The file gets the value unclipped, and the clipped level is what must be heard. A
            // value that is not a number is handled apart, because std::clamp would pass it on and
            // std::lround has no defined result for it.
            level.push_back(notANumber ? 0 : std::clamp(value, -1.0, 1.0) * 32767);
        }
        // The order matters: channels at 3.0 and -0.5 clip to 1.0 and -0.5 and average 0.25, about
        // 8192, while mixing first would give 1.25 and play at full scale.
        const double left = c.Channels == 4 ? (level[0] + level[2]) / 2 : level[0];
        // For mono the last channel is also channel 0, so both sides get the same level.
        const double right = c.Channels == 4 ? (level[1] + level[3]) / 2 : level[c.Channels - 1];
        expected.push_back(static_cast<std::int16_t>(std::lround(left)));
        expected.push_back(static_cast<std::int16_t>(std::lround(right)));
    }
    WriteSoundFile("float.wav", SF_FORMAT_WAV | c.Format, c.Channels, rate, samples);
    EXPECT_TRUE(WithinOneStep(PlayedOutput("float.wav"), expected));
}

INSTANTIATE_TEST_SUITE_P(Levels, FloatPlayback,
                         ::testing::Values(TFloatCase{"QuietMono", SF_FORMAT_FLOAT, 1, 0.05, 0},
                                           TFloatCase{"QuietStereo", SF_FORMAT_FLOAT, 2, 0.05, 0},
                                           TFloatCase{"QuietDouble", SF_FORMAT_DOUBLE, 1, 0.05, 0},
                                           TFloatCase{"FullScale", SF_FORMAT_FLOAT, 2, 1.0, 0},
                                           TFloatCase{"BeyondFullScaleIsClipped", SF_FORMAT_FLOAT, 2, 3.0, 0},
                                           TFloatCase{"ClippedBeforeTheMix", SF_FORMAT_FLOAT, 4, 3.0, 0},
                                           TFloatCase{"NotANumberIsSilence", SF_FORMAT_FLOAT, 2, 0.5, 7}),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---- more than two channels ----

// The speaker bits of an extensible wave format's channel mask, in channel order.
enum : std::uint32_t {
    FrontLeft = 0x1,
    FrontRight = 0x2,
    FrontCenter = 0x4,
    LowFrequency = 0x8,
    BackLeft = 0x10,
    BackRight = 0x20,
    BackCenter = 0x100,
    // Channels are stored in the order of their bits, so the sides come after the backs: in the
    // SevenPointOne case channels 4 and 5 are the backs and 6 and 7 the sides.
    SideLeft = 0x200,
    SideRight = 0x400,
};

struct TMixCase {
    const char* Name;
    std::uint32_t FormatSize; // 16: no layout; ExtensibleSize: the mask's
    // WaveBytes writes it for an extensible format and otherwise ignores it.
    std::uint32_t Mask;
    // Its length is the file's channel count, and both gain lists must be as long, since Mixed
    // indexes them by it.
    std::vector<std::int16_t> Constants; // one per channel, in every frame
    // What each channel gives to each side before the gains are scaled to add up to 1.
    std::vector<double> Left;
    std::vector<double> Right;
};

void PrintTo(const TMixCase& c, std::ostream* out) { *out << c.Name; }

// A weighted average: dividing by the total keeps the result within the range of the constants, so
// the cast cannot overflow. The gains must not add up to 0. For the left of Quad, (4000 - 12000 *
// 0.7071) / 1.7071 rounds to -2627.
std::int16_t Mixed(const std::vector<std::int16_t>& constants, const std::vector<double>& gains)
{
    const double total = std::accumulate(gains.begin(), gains.end(), 0.0);
    double sum = 0;
    for (std::size_t channel = 0; channel < constants.size(); ++channel)
        sum += gains[channel] / total * constants[channel];
    return static_cast<std::int16_t>(std::lround(sum));
}

class MixedPlayback : public SoundFilePlayback, public ::testing::WithParamInterface<TMixCase> {};

TEST_P(MixedPlayback, GivesTheLayoutsStereoMix)
{
    const TMixCase& c = GetParam();
    const std::size_t frames = 1600;
    std::vector<std::int16_t> samples;
    // Constant channels make the output depend on the gains alone; the same frame is repeated
    // throughout.
    for (std::size_t frame = 0; frame < frames; ++frame)
        samples.insert(samples.end(), c.Constants.begin(), c.Constants.end());
    const TWaveHeader header{.Channels = static_cast<std::uint16_t>(c.Constants.size()), .FormatSize = c.FormatSize,
                             .ChannelMask = c.Mask};
    WriteBytes("surround.wav", WaveBytes(header, samples));

    const std::int16_t left = Mixed(c.Constants, c.Left);
    const std::int16_t right = Mixed(c.Constants, c.Right);
    std::vector<std::int16_t> expected;
    for (std::size_t frame = 0; frame < frames; ++frame)
        expected.insert(expected.end(), {left, right});
    EXPECT_TRUE(WithinOneStep(PlayedOutput("surround.wav"), expected));
}

// The plain format chunk, which has no field for a speaker mask.
constexpr std::uint32_t NoLayout = 16;
constexpr double H = 0.70710678; // -3 dB

// Gives 1 to the channels whose index is even for first 0 and odd for first 1. With 24 channels
// Mixed then weighs 12 of them by one twelfth each.
std::vector<double> Alternate(int channels, int first)
{
    std::vector<double> gains(static_cast<std::size_t>(channels));
    for (int channel = 0; channel < channels; ++channel)
        gains[static_cast<std::size_t>(channel)] = channel % 2 == first ? 1.0 : 0.0;
    return gains;
}

// Distinct levels from -12000 up in steps of 1000, so a missing or misplaced channel changes the
// average. For 24 channels the even ones average -1000 and the odd ones 0. Beyond 45 channels the
// values would leave the 16-bit range.
std::vector<std::int16_t> Ramp(int channels)
{
    std::vector<std::int16_t> constants(static_cast<std::size_t>(channels));
    for (int channel = 0; channel < channels; ++channel)
        constants[static_cast<std::size_t>(channel)] = static_cast<std::int16_t>(1000 * (channel + 1) - 13000);
    return constants;
}

constexpr std::uint32_t FivePointOne = FrontLeft | FrontRight | FrontCenter | LowFrequency | BackLeft | BackRight;

// The low frequency channel has gain 0 on both sides, and its loud 30000 would show in the mix if
// it were let in. At full scale the unscaled left sum would be about 79100, far over the 16-bit
// limit. Masks that leave a side without a speaker, or name fewer speakers than there are
// channels, are expected to mix like a file without a layout.
INSTANTIATE_TEST_SUITE_P(
    Layouts, MixedPlayback,
    ::testing::Values(
        TMixCase{"FivePointOne", ExtensibleSize, FivePointOne, {3000, -5000, 7000, 30000, 11000, -13000},
                 {1, 0, H, 0, H, 0}, {0, 1, H, 0, 0, H}},
        TMixCase{"FivePointOneAtFullScaleDoesNotClip", ExtensibleSize, FivePointOne,
                 {32767, -32768, 32767, 32767, 32767, -32768}, {1, 0, H, 0, H, 0}, {0, 1, H, 0, 0, H}},
        TMixCase{"FivePointOneWithSides", ExtensibleSize,
                 FrontLeft | FrontRight | FrontCenter | LowFrequency | SideLeft | SideRight,
                 {3000, -5000, 7000, 30000, 11000, -13000}, {1, 0, H, 0, H, 0}, {0, 1, H, 0, 0, H}},
        TMixCase{"Quad", ExtensibleSize, FrontLeft | FrontRight | BackLeft | BackRight, {4000, 8000, -12000, 16000},
                 {1, 0, H, 0}, {0, 1, 0, H}},
        TMixCase{"SevenPointOne", ExtensibleSize, FivePointOne | SideLeft | SideRight,
                 {1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000}, {1, 0, H, 0, H, 0, H, 0}, {0, 1, H, 0, 0, H, 0, H}},
        TMixCase{"ThreeFrontsAndBackCenter", ExtensibleSize, FrontLeft | FrontRight | FrontCenter | BackCenter,
                 {4000, 8000, -12000, 16000}, {1, 0, H, H}, {0, 1, H, H}},
        TMixCase{"LayoutLeavingTheRightSilentMixesEvenly", ExtensibleSize, FrontLeft | BackLeft | SideLeft,
                 {9000, -3000, 6000}, {1, 0, 1}, {0, 1, 0}},
        TMixCase{"MaskShorterThanTheChannelsMixesEvenly", ExtensibleSize, FrontLeft | FrontRight,
                 {4000, 8000, -12000, 16000}, {1, 0, 1, 0}, {0, 1, 0, 1}},
        TMixCase{"ExtensibleWithoutMaskMixesEvenly", ExtensibleSize, 0, {4000, 8000, -12000, 16000}, {1, 0, 1, 0},
                 {0, 1, 0, 1}},
        TMixCase{"ThreeChannelsWithoutLayout", NoLayout, 0, {9000, -3000, 6000}, {1, 0, 1}, {0, 1, 0}},
        TMixCase{"FourChannelsWithoutLayout", NoLayout, 0, {4000, 8000, -12000, 16000}, {1, 0, 1, 0}, {0, 1, 0, 1}},
        TMixCase{"TwentyFourChannelsWithoutLayout", NoLayout, 0, Ramp(24), Alternate(24, 0), Alternate(24, 1)}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---- the file as the playback reads it ----

using SoundFileReading = TMmTest;

// Longer reads than one piece of the reader's buffer come out whole, and a seek lands exactly.
TEST_F(SoundFileReading, LongReadsAndSeeksGiveTheSameMix)
{
    const int channels = 6;
    const std::size_t frames = 10000;
    const std::vector<std::int16_t> samples = NoiseSamples(frames, channels, 16, 3);
    WriteSoundFile("noise.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, channels, 8000, samples);
    // No layout: each side the average of its three channels.
    std::vector<std::int16_t> expected;
    for (std::size_t frame = 0; frame < frames; ++frame) {
        const std::int16_t* in = samples.data() + frame * channels;
        // The three samples add up in int without overflow, and dividing by 3.0 keeps the fraction
        // for the rounding.
        expected.push_back(static_cast<std::int16_t>(std::lround((in[0] + in[2] + in[4]) / 3.0)));
        expected.push_back(static_cast<std::int16_t>(std::lround((in[1] + in[3] + in[5]) / 3.0)));
    }

    std::unique_ptr<mmsystem::TSoundFile> file;
    ASSERT_EQ(mmsystem::TSoundFile::Open("noise.wav", file), 0u);
    // Room for 10 frames more than the file holds, two values a frame, so that the read can run
    // past the end.
    std::vector<std::int16_t> stereo(2 * (frames + 10));
    ASSERT_EQ(file->ReadStereo(stereo.data(), frames + 10), frames);
    // Drops the 20 values beyond the frames that were read, so that the comparison covers the
    // sound alone.
    stereo.resize(2 * frames);
    EXPECT_TRUE(WithinOneStep(stereo, expected));
    // At the end a further read gives 0 frames, which must not count as a failure: ReadFailed
    // tells the two apart.
    EXPECT_EQ(file->ReadStereo(stereo.data(), 1), 0u);
    EXPECT_FALSE(file->ReadFailed());

    // Goes back from the end of the file, to a frame in the middle of the sound.
    ASSERT_TRUE(file->Seek(5001));
    std::vector<std::int16_t> part(2 * 100);
    ASSERT_EQ(file->ReadStereo(part.data(), 100), 100u);
    // Frame 5001 starts at value 10002 of the stereo samples, and 100 frames end before value
    // 10202. A seek that was off by one frame would compare different noise.
    EXPECT_TRUE(WithinOneStep(part, {expected.begin() + 2 * 5001, expected.begin() + 2 * 5101}));
}

struct TFrameSizeCase {
    const char* Name;
    int Format;
    int Channels;
    // Stored bytes, not the 16-bit stereo that ReadStereo hands out: 24-bit samples in six
    // channels take 3 * 6 = 18.
    int Expected;
};

void PrintTo(const TFrameSizeCase& c, std::ostream* out) { *out << c.Name; }

class SoundFileFrameSize : public TMmTest, public ::testing::WithParamInterface<TFrameSizeCase> {};

TEST_P(SoundFileFrameSize, IsTheStoredSizeOfOneFrame)
{
    const TFrameSizeCase& c = GetParam();
    WriteSoundFile("sound.wav", c.Format, c.Channels, 8000, std::vector<double>(8000 * c.Channels, 0.125));
    std::unique_ptr<mmsystem::TSoundFile> file;
    ASSERT_EQ(mmsystem::TSoundFile::Open("sound.wav", file), 0u);
    EXPECT_EQ(file->Channels(), c.Channels);
    EXPECT_EQ(file->Rate(), 8000);
    EXPECT_EQ(file->BytesPerFrame(), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, SoundFileFrameSize,
    ::testing::Values(TFrameSizeCase{"Unsigned8BitMono", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 1},
                      TFrameSizeCase{"MuLawStereo", SF_FORMAT_WAV | SF_FORMAT_ULAW, 2, 2},
                      TFrameSizeCase{"ALawMono", SF_FORMAT_WAV | SF_FORMAT_ALAW, 1, 1},
                      TFrameSizeCase{"Pcm16Stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 4},
                      TFrameSizeCase{"Pcm24SixChannels", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 6, 18},
                      TFrameSizeCase{"Pcm32Stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 2, 8},
                      TFrameSizeCase{"FloatStereo", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 8},
                      TFrameSizeCase{"DoubleMono", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 1, 8},
                      // Compressed to half a byte a frame: counted as 1.
                      TFrameSizeCase{"ImaAdpcmMono", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1, 1}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace mmtest
