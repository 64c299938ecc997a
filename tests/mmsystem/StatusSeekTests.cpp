// Where a device stands: MCI_STATUS in every mode and time format, MCI_SEEK, and the level of
// what is recorded or played, over SDL's disk and dummy drivers.
#include "MmTestSupport.h"

#include <algorithm>
#include <cmath>

namespace mmtest {
namespace {

// Sends one MCI_STATUS query and returns its dwReturn. Without an error pointer a refused query
// records a test failure but does not stop the test. With one the code goes to the caller and
// nothing is expected here, which is how the refusal tests ask for bad items.
DWORD_PTR StatusOf(MCIDEVICEID device, DWORD item, MCIERROR* error = nullptr)
{
    // Zeroed, so that a query that fills in nothing returns 0 and not stack contents.
    MCI_STATUS_PARMS parms{};
    parms.dwItem = item;
    const MCIERROR result = mciSendCommandA(device, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&parms));
    if (error != nullptr)
        *error = result;
    else
        EXPECT_EQ(result, 0u) << ErrorText(result);
    return parms.dwReturn;
}

// Returns the error instead of expecting success, since one test passes a format that must be
// refused. The format stays set on the device and governs the lengths and positions of the later
// status, seek and play commands.
MCIERROR SetTimeFormat(MCIDEVICEID device, DWORD format)
{
    MCI_SET_PARMS parms{};
    parms.dwTimeFormat = format;
    return mciSendCommandA(device, MCI_SET, MCI_SET_TIME_FORMAT | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&parms));
}

// The target is in the device's current time format and counts only when flags hold MCI_TO; the
// seeks to start and end leave it at 0. MCI_WAIT is added here, so a status query on the next line
// already sees the result of the seek.
MCIERROR SeekTo(MCIDEVICEID device, DWORD flags, DWORD to = 0)
{
    MCI_SEEK_PARMS parms{};
    parms.dwTo = to;
    return mciSendCommandA(device, MCI_SEEK, flags | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&parms));
}

// The level packs both channels in one value, left in the low word and right in the high one:
// 0x00007FFF is 32767 on the left and 0 on the right.
std::uint16_t LeftLevel(DWORD_PTR level) { return static_cast<std::uint16_t>(level & 0xFFFF); }
std::uint16_t RightLevel(DWORD_PTR level) { return static_cast<std::uint16_t>((level >> 16) & 0xFFFF); }

// ---- lengths and positions in each time format ----

struct TFormatCase {
    const char* Name;
    TSoundSpec Sound;
    // Counts frames, one sample for each channel, so a stereo sound holds twice as many samples as
    // this.
    std::size_t Frames;
    DWORD Format;
    DWORD Length; // in the format
};

// GoogleTest finds this by argument type and prints the case's name in failure messages, where it
// would otherwise dump the bytes of the struct.
void PrintTo(const TFormatCase& c, std::ostream* out) { *out << c.Name; }

class TimeFormats : public TMmTest, public ::testing::WithParamInterface<TFormatCase> {};

TEST_P(TimeFormats, GiveTheLengthAndTheSeekPosition)
{
    const TFormatCase& c = GetParam();
    WriteWaveFile("sound.wav", c.Sound, NoiseSamples(c.Frames, c.Sound.Channels, c.Sound.Bits, 3));
    const MCIDEVICEID device = OpenFile("sound.wav");
    // Has to be asked before the format is set, as afterwards the default can no longer be seen.
    EXPECT_EQ(StatusOf(device, MCI_STATUS_TIME_FORMAT), MCI_FORMAT_MILLISECONDS) << "the default";
    ASSERT_EQ(SetTimeFormat(device, c.Format), 0u);
    EXPECT_EQ(StatusOf(device, MCI_STATUS_TIME_FORMAT), c.Format);
    EXPECT_EQ(StatusOf(device, MCI_STATUS_LENGTH), c.Length);
    EXPECT_EQ(StatusOf(device, MCI_STATUS_POSITION), 0u);
    // Half the length need not fall on a frame: 1500 ms at 11025 Hz is 16537.5 frames, and the
    // position must still read back as 1500. In the stereo byte case half is 44100, a multiple of
    // the 4-byte frame.
    ASSERT_EQ(SeekTo(device, MCI_TO, static_cast<DWORD>(c.Length / 2)), 0u);
    EXPECT_EQ(StatusOf(device, MCI_STATUS_POSITION), c.Length / 2);
    ASSERT_EQ(SeekTo(device, MCI_SEEK_TO_END), 0u);
    EXPECT_EQ(StatusOf(device, MCI_STATUS_POSITION), c.Length);
    ASSERT_EQ(SeekTo(device, MCI_SEEK_TO_START), 0u);
    EXPECT_EQ(StatusOf(device, MCI_STATUS_POSITION), 0u);
    // Seeking a stopped device leaves it stopped and ready.
    EXPECT_EQ(StatusOf(device, MCI_STATUS_MODE), MCI_MODE_STOP);
    EXPECT_EQ(StatusOf(device, MCI_STATUS_READY), 1u);
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
}

// The lengths follow from the frames: 22050 frames at 44100 Hz last 500 ms and take 22050 * 4 =
// 88200 bytes in 16-bit stereo, while an 8-bit mono frame is a single byte. The names become part
// of the test names, so they must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Files, TimeFormats,
    ::testing::Values(TFormatCase{"StereoMilliseconds", {2, 44100, 16}, 22050, MCI_FORMAT_MILLISECONDS, 500},
                      TFormatCase{"StereoSamples", {2, 44100, 16}, 22050, MCI_FORMAT_SAMPLES, 22050},
                      TFormatCase{"StereoBytes", {2, 44100, 16}, 22050, MCI_FORMAT_BYTES, 88200},
                      TFormatCase{"Mono8BitBytes", {1, 8000, 8}, 4000, MCI_FORMAT_BYTES, 4000},
                      TFormatCase{"Mono16BitMilliseconds", {1, 11025, 16}, 11025 * 3, MCI_FORMAT_MILLISECONDS, 3000}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---- the end, as the device reports it, is a target ----

// Lengths that are no whole number of milliseconds (the length then reads rounded up) beside one
// that is, in each time format.
struct TReportedEndCase {
    const char* Name;
    TSoundSpec Sound;
    std::size_t Frames;
    DWORD Format;
    DWORD Length; // as the device reports it in the format
};

void PrintTo(const TReportedEndCase& c, std::ostream* out) { *out << c.Name; }

// 2836 frames at 44100 Hz last 64.3 ms and read as 65, and 8001 frames at 8000 Hz last 1000.125 ms
// and read as 1001. Taken literally, 65 ms is frame 2866.5, past the last one, yet a caller who
// asks for the length and seeks there must not be refused. Samples and bytes count exactly and
// need no rounding.
const TReportedEndCase ReportedEndCases[] = {
    {"Stereo44100Of2836FramesMilliseconds", {2, 44100, 16}, 2836, MCI_FORMAT_MILLISECONDS, 65},
    {"Stereo44100Of2836FramesSamples", {2, 44100, 16}, 2836, MCI_FORMAT_SAMPLES, 2836},
    {"Stereo44100Of2836FramesBytes", {2, 44100, 16}, 2836, MCI_FORMAT_BYTES, 2836 * 4},
    {"Mono8000Of8001FramesMilliseconds", {1, 8000, 8}, 8001, MCI_FORMAT_MILLISECONDS, 1001},
    {"Mono8000Of8001FramesBytes", {1, 8000, 8}, 8001, MCI_FORMAT_BYTES, 8001},
    {"Mono11025Of11026FramesMilliseconds", {1, 11025, 16}, 11026, MCI_FORMAT_MILLISECONDS, 1001},
    {"Mono11025Of11026FramesBytes", {1, 11025, 16}, 11026, MCI_FORMAT_BYTES, 11026 * 2},
    {"Stereo44100Of44100FramesMilliseconds", {2, 44100, 16}, 44100, MCI_FORMAT_MILLISECONDS, 1000},
    {"Stereo22050Of22051FramesSamples", {2, 22050, 16}, 22051, MCI_FORMAT_SAMPLES, 22051},
};

class ReportedEnd : public TMmTest, public ::testing::WithParamInterface<TReportedEndCase> {};

// Takes the length the device itself reports and uses it as a seek target, as the end of a play
// and as its start, then tries one unit more in each of these places.
TEST_P(ReportedEnd, IsASeekAndPlayTargetAndOnePastItIsRefused)
{
    const TReportedEndCase& c = GetParam();
    WriteWaveFile("sound.wav", c.Sound, NoiseSamples(c.Frames, c.Sound.Channels, c.Sound.Bits, 7));
    UseDiskDriver(Scratch() / "output.raw", Scratch() / "input.raw", true);
    const MCIDEVICEID device = OpenFile("sound.wav");
    ASSERT_EQ(SetTimeFormat(device, c.Format), 0u);
    ASSERT_EQ(StatusOf(device, MCI_STATUS_LENGTH), c.Length);

    // The second seek, inside the message, is sent only if the expectation has failed, because
    // GoogleTest evaluates the streamed text only then.
    EXPECT_EQ(SeekTo(device, MCI_TO, c.Length), 0u) << ErrorText(SeekTo(device, MCI_TO, c.Length));
    EXPECT_EQ(StatusOf(device, MCI_STATUS_POSITION), c.Length);
    // Moves away from the end first, so that the position of 0 checked after the refusals shows
    // that none of them moved the device.
    ASSERT_EQ(SeekTo(device, MCI_SEEK_TO_START), 0u);
    EXPECT_EQ(SeekTo(device, MCI_TO, c.Length + 1), MCIERR_OUT_OF_RANGE);
    EXPECT_EQ(Play(device, nullptr, MCI_TO, 0, c.Length + 1), MCIERR_OUT_OF_RANGE);
    EXPECT_EQ(Play(device, nullptr, MCI_FROM, c.Length + 1), MCIERR_OUT_OF_RANGE);
    EXPECT_EQ(StatusOf(device, MCI_STATUS_POSITION), 0u) << "a refused command moves nothing";
    EXPECT_EQ(StatusOf(device, MCI_STATUS_MODE), MCI_MODE_STOP);

    // A play to the reported end plays every frame; one from there ends at once.
    const HWND window = Log.NewWindow();
    // Starts a play and waits for its own notice. The log keeps the notices of earlier plays, so
    // the count is taken before the command and one more is awaited. A refused play returns false
    // at once and does not wait for a notice.
    const auto playsThenEnds = [&](DWORD flags, DWORD from, DWORD to) {
        const std::size_t notices = Log.Notices().size();
        const MCIERROR result = Play(device, window, flags, from, to);
        EXPECT_EQ(result, 0u) << ErrorText(result);
        return result == 0 && Log.WaitForCount(notices + 1) && Log.Notices().back().Code == MCI_NOTIFY_SUCCESSFUL;
    };
    EXPECT_TRUE(playsThenEnds(MCI_FROM | MCI_TO, 0, c.Length));
    // The rounded end is cut to what the file holds: a play to 65 ms counts 2836 frames, not 2866.
    EXPECT_EQ(Statistics(device).FramesPlayed, c.Frames);
    EXPECT_EQ(StatusOf(device, MCI_STATUS_POSITION), c.Length);
    // The last argument is only a filler, as MCI_TO is not among the flags.
    EXPECT_TRUE(playsThenEnds(MCI_FROM, c.Length, 0));
    // The count is that of the latest play, not a running total, or the frames of the play before
    // would still show here.
    EXPECT_EQ(Statistics(device).FramesPlayed, 0u);
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
}

INSTANTIATE_TEST_SUITE_P(Sounds, ReportedEnd, ::testing::ValuesIn(ReportedEndCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A playing or paused device, in each time format: 3.000816 s of sound, whose length reads
// 3001 ms.
struct TRunningEndCase {
    const char* Name;
    DWORD Format;
    DWORD Length;
};

void PrintTo(const TRunningEndCase& c, std::ostream* out) { *out << c.Name; }

class ReportedEndWhileRunning : public TMmTest, public ::testing::WithParamInterface<TRunningEndCase> {
protected:
    // 132336 frames. The 36 beyond three full seconds last 0.816 ms, which keeps the length from
    // being a whole number of milliseconds.
    static constexpr std::size_t Frames = 44100 * 3 + 36;
};

// One play runs through the whole test: it is paused, sent to the end, brought back, resumed and
// sent to the end again. Its single notice is due only when it gets there while playing.
TEST_P(ReportedEndWhileRunning, IsASeekTargetPlayingAndPaused)
{
    const TRunningEndCase& c = GetParam();
    WriteWaveFile("long.wav", {2, 44100, 16}, NoiseSamples(Frames, 2, 16, 5));
    const MCIDEVICEID device = OpenFile("long.wav");
    ASSERT_EQ(SetTimeFormat(device, c.Format), 0u);
    ASSERT_EQ(StatusOf(device, MCI_STATUS_LENGTH), c.Length);
    const HWND window = Log.NewWindow();

    ASSERT_EQ(Play(device, window), 0u);
    ASSERT_EQ(Generic(device, MCI_PAUSE), 0u);
    EXPECT_EQ(SeekTo(device, MCI_TO, c.Length + 1), MCIERR_OUT_OF_RANGE);
    EXPECT_EQ(SeekTo(device, MCI_TO, c.Length), 0u) << "paused";
    EXPECT_EQ(StatusOf(device, MCI_STATUS_MODE), MCI_MODE_PAUSE);
    EXPECT_EQ(StatusOf(device, MCI_STATUS_POSITION), c.Length);

    // Brings the paused play back from the end, so that there is sound left to play after the
    // resume and the device can be seen in play mode.
    ASSERT_EQ(SeekTo(device, MCI_SEEK_TO_START), 0u);
    ASSERT_EQ(Generic(device, MCI_RESUME), 0u);
    EXPECT_EQ(StatusOf(device, MCI_STATUS_MODE), MCI_MODE_PLAY);
    EXPECT_EQ(SeekTo(device, MCI_TO, c.Length + 1), MCIERR_OUT_OF_RANGE);
    EXPECT_EQ(StatusOf(device, MCI_STATUS_MODE), MCI_MODE_PLAY) << "a refused seek leaves the playback alone";
    EXPECT_EQ(SeekTo(device, MCI_TO, c.Length), 0u) << "playing";
    // No notice has been read up to here, so the first in the log being a success also shows that
    // neither the pause nor the earlier seeks aborted the play.
    ASSERT_TRUE(Log.WaitForCount(1));
    EXPECT_EQ(Log.Notices()[0].Code, MCI_NOTIFY_SUCCESSFUL) << "the play's notice, at the end";
    EXPECT_EQ(StatusOf(device, MCI_STATUS_POSITION), c.Length);
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
}

INSTANTIATE_TEST_SUITE_P(Formats, ReportedEndWhileRunning,
                         ::testing::Values(TRunningEndCase{"Milliseconds", MCI_FORMAT_MILLISECONDS, 3001},
                                           TRunningEndCase{"Samples", MCI_FORMAT_SAMPLES, 44100 * 3 + 36},
                                           TRunningEndCase{"Bytes", MCI_FORMAT_BYTES, (44100 * 3 + 36) * 4}),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---- seek, then play ----

class SeekAndPlay : public TMmTest {};

// Seeks in samples, plays with no start of its own and compares what the disk driver wrote with
// the file's samples from that frame on.
TEST_F(SeekAndPlay, PlaysExactlyTheSamplesFromThere)
{
    const TSoundSpec sound{2, 22050, 16};
    const std::size_t frames = 6000;
    const std::vector<std::int16_t> samples = NoiseSamples(frames, 2, 16, 11);
    WriteWaveFile("sound.wav", sound, samples);
    // The disk driver writes the played samples to output.raw, which makes an exact comparison
    // possible.
    UseDiskDriver(Scratch() / "output.raw", Scratch() / "input.raw", true);
    const MCIDEVICEID device = OpenFile("sound.wav");
    ASSERT_EQ(SetTimeFormat(device, MCI_FORMAT_SAMPLES), 0u);
    const DWORD from = 2345;
    ASSERT_EQ(SeekTo(device, MCI_TO, from), 0u);
    const HWND window = Log.NewWindow();
    ASSERT_EQ(Play(device, window), 0u);
    ASSERT_TRUE(Log.WaitForCount(1));
    EXPECT_EQ(Log.Notices()[0].Code, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(StatusOf(device, MCI_STATUS_POSITION), frames) << "played to the end";
    EXPECT_EQ(StatusOf(device, MCI_STATUS_MODE), MCI_MODE_STOP);
    // Closed before output.raw is read below.
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);

    std::vector<std::int16_t> output = ReadSamples16(Scratch() / "output.raw");
    const auto first = std::find_if(output.begin(), output.end(), [](std::int16_t s) { return s != 0; });
    // Drops the silence written ahead of the sound. Dividing and multiplying by 2 rounds down to a
    // whole frame: if the first nonzero sample is a right one at index 4097, only 4096 samples go
    // and left and right stay paired. This relies on the frame sought not being zero in both
    // channels.
    output.erase(output.begin(), output.begin() + (first - output.begin()) / 2 * 2);
    // Two samples make a frame, so frame 2345 begins at sample 4690 and 12000 - 4690 = 7310
    // samples are expected.
    const std::vector<std::int16_t> expected(samples.begin() + 2 * from, samples.end());
    // Must stop the test when too little was written, since std::equal below reads as many samples
    // from the output as are expected. An output of silence alone ends here too, as the erase has
    // then emptied it.
    ASSERT_GE(output.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), output.begin())) << "the samples from the seek position on";
    EXPECT_TRUE(std::all_of(output.begin() + static_cast<std::ptrdiff_t>(expected.size()), output.end(),
                            [](std::int16_t s) { return s == 0; }))
        << "nothing after the end";
}

// A play without MCI_FROM starts where the device stands. At the end there is nothing left to
// play, but the notice still comes and reports success.
TEST_F(SeekAndPlay, SeekToTheEndThenPlayEndsAtOnce)
{
    WriteWaveFile("sound.wav", {1, 8000, 16}, NoiseSamples(800, 1, 16, 1));
    const MCIDEVICEID device = OpenFile("sound.wav");
    ASSERT_EQ(SeekTo(device, MCI_SEEK_TO_END), 0u);
    const HWND window = Log.NewWindow();
    ASSERT_EQ(Play(device, window), 0u);
    ASSERT_TRUE(Log.WaitForCount(1));
    EXPECT_EQ(Log.Notices()[0].Code, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(Statistics(device).FramesPlayed, 0u);
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
}

// SDL's dummy driver plays at the pace of real time: a playback is still running when the test
// looks at it.
TEST_F(SeekAndPlay, APlayingDeviceGoesOnFromThereAndKeepsItsNotice)
{
    WriteWaveFile("long.wav", {2, 44100, 16}, NoiseSamples(44100 * 3, 2, 16, 5));
    const MCIDEVICEID device = OpenFile("long.wav");
    const HWND window = Log.NewWindow();
    ASSERT_EQ(Play(device, window), 0u);
    // Waits until sound has really moved on, so that the seek meets a running playback and not one
    // about to start.
    ASSERT_TRUE(WaitUntil([&] { return StatusOf(device, MCI_STATUS_POSITION) > 0; }));
    EXPECT_EQ(StatusOf(device, MCI_STATUS_MODE), MCI_MODE_PLAY);
    // In milliseconds, the default format. 2700 of 3000 leaves 300 ms of sound: enough to see the
    // device still playing, and little to wait for.
    ASSERT_EQ(SeekTo(device, MCI_TO, 2700), 0u);
    EXPECT_GE(StatusOf(device, MCI_STATUS_POSITION), 2700u) << "the position is the seek's at once";
    EXPECT_EQ(StatusOf(device, MCI_STATUS_MODE), MCI_MODE_PLAY) << "it goes on playing";
    ASSERT_TRUE(Log.WaitForCount(1));
    // Compares the window and the device as well as the code, so the notice is known to be that of
    // the play started before the seek.
    EXPECT_EQ(Log.Notices()[0], (TNotice{window, MCI_NOTIFY_SUCCESSFUL, static_cast<LPARAM>(device)}))
        << "the play's notice, at the end";
    EXPECT_EQ(StatusOf(device, MCI_STATUS_POSITION), 3000u);
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
}

// A seek while paused moves the position only. The play stays pending, and the later stop is what
// ends it, with an aborted notice.
TEST_F(SeekAndPlay, APausedDeviceStaysPausedAtTheNewPosition)
{
    WriteWaveFile("long.wav", {2, 44100, 16}, NoiseSamples(44100 * 3, 2, 16, 5));
    const MCIDEVICEID device = OpenFile("long.wav");
    const HWND window = Log.NewWindow();
    ASSERT_EQ(Play(device, window), 0u);
    ASSERT_EQ(Generic(device, MCI_PAUSE), 0u);
    EXPECT_EQ(StatusOf(device, MCI_STATUS_MODE), MCI_MODE_PAUSE);
    ASSERT_EQ(SeekTo(device, MCI_TO, 1000), 0u);
    EXPECT_EQ(StatusOf(device, MCI_STATUS_MODE), MCI_MODE_PAUSE);
    EXPECT_EQ(StatusOf(device, MCI_STATUS_POSITION), 1000u);
    EXPECT_EQ(StatusOf(device, MCI_WAVE_STATUS_LEVEL), 0u) << "nothing is heard while paused";
    ASSERT_EQ(Generic(device, MCI_STOP), 0u);
    Log.Settle();
    // Compares the whole log, so an extra notice from the pause or the seek would fail the test as
    // well.
    EXPECT_EQ(Log.Notices(), (std::vector<TNotice>{{window, MCI_NOTIFY_ABORTED, static_cast<LPARAM>(device)}}));
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
}

// ---- what is refused, and changes nothing ----

TEST_F(SeekAndPlay, RefusedCommandsChangeNothing)
{
    WriteWaveFile("sound.wav", {1, 8000, 16}, NoiseSamples(8000, 1, 16, 1));
    const MCIDEVICEID device = OpenFile("sound.wav");
    // A position other than 0 or the end, so that a refused seek that moved the device after all
    // would show.
    ASSERT_EQ(SeekTo(device, MCI_TO, 400), 0u);
    // The commands are sent while the array is being filled, in the order written, and all of them
    // have run before the first result is checked. The sound lasts 1000 ms, which makes 1001 the
    // first target out of range.
    const struct {
        const char* What;
        MCIERROR Result;
        MCIERROR Expected;
    } cases[] = {
        {"seek beyond the end", SeekTo(device, MCI_TO, 1001), MCIERR_OUT_OF_RANGE},
        {"seek to two places", SeekTo(device, MCI_SEEK_TO_START | MCI_TO, 10), MCIERR_FLAGS_NOT_COMPATIBLE},
        {"seek to nowhere", SeekTo(device, 0), MCIERR_MISSING_PARAMETER},
        {"unknown time format", SetTimeFormat(device, 3), MCIERR_BAD_TIME_FORMAT},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.Result, c.Expected) << c.What << ": " << ErrorText(c.Result);
    EXPECT_EQ(StatusOf(device, MCI_STATUS_POSITION), 400u);
    EXPECT_EQ(StatusOf(device, MCI_STATUS_TIME_FORMAT), MCI_FORMAT_MILLISECONDS);

    MCIERROR error = 0;
    // Passing the error pointer turns off the expectation inside StatusOf, which would otherwise
    // fail the test on this refusal.
    StatusOf(device, 0x1234, &error);
    EXPECT_EQ(error, MCIERR_UNKNOWN_STATUS_ITEM);
    // Sent directly because StatusOf adds MCI_STATUS_ITEM to each query, and here that flag has to
    // be absent.
    MCI_STATUS_PARMS parms{};
    EXPECT_EQ(mciSendCommandA(device, MCI_STATUS, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&parms)),
              MCIERR_MISSING_STATUS_ITEM);
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
    // The id is used again after the close on purpose: it must be refused as no device's.
    StatusOf(device, MCI_STATUS_MODE, &error);
    EXPECT_EQ(error, MCIERR_INVALID_DEVICE_ID) << "a closed device";
    for (MCIERROR code : {MCIERR_UNKNOWN_STATUS_ITEM, MCIERR_MISSING_STATUS_ITEM, MCIERR_BAD_TIME_FORMAT,
                          MCIERR_FLAGS_NOT_COMPATIBLE, MCIERR_MISSING_PARAMETER, MCIERR_CANNOT_SEEK_RECORDING})
        EXPECT_EQ(ErrorText(code).find("error code"), std::string::npos) << code << " has a text of its own";
}

// ---- a recording ----

class RecordingStatus : public TMmTest {};

// A full-scale square wave on the left, silence on the right, then silence on both.
std::vector<std::int16_t> SquareThenSilence(std::size_t frames)
{
    std::vector<std::int16_t> samples(frames * 2, 0);
    // Only the even indices, the left channel, are written, and only in the first half. The sign
    // changes every 20 frames: frames 0 to 19 are high, 20 to 39 low, and so on.
    for (std::size_t frame = 0; frame < frames / 2; ++frame)
        samples[2 * frame] = (frame / 20) % 2 == 0 ? 32767 : -32768;
    return samples;
}

// Follows one recording from empty to stopped. The input is two seconds of square wave and two of
// silence, so the level can be checked against both in turn.
TEST_F(RecordingStatus, ModesLengthAndTheLevelOfWhatComesIn)
{
    const int rate = 22050;
    const std::size_t frames = static_cast<std::size_t>(rate) * 4;
    const std::vector<std::int16_t> input = SquareThenSilence(frames);
    // Writes the samples as raw bytes with no header. The recording format set below has to match
    // them, 16-bit stereo at the same rate, for the left and right levels to mean anything.
    WriteBytes(Scratch() / "input.raw", std::vector<unsigned char>(reinterpret_cast<const unsigned char*>(input.data()),
                                                                   reinterpret_cast<const unsigned char*>(input.data() + input.size())));
    UseDiskDriver(Scratch() / "output.raw", Scratch() / "input.raw", false);
    const MCIDEVICEID device = OpenRecording();
    ASSERT_EQ(SetFormat(device, 2, rate, 16), 0u);
    ASSERT_EQ(SetTimeFormat(device, MCI_FORMAT_SAMPLES), 0u);
    EXPECT_EQ(StatusOf(device, MCI_STATUS_MODE), MCI_MODE_STOP);
    EXPECT_EQ(StatusOf(device, MCI_STATUS_LENGTH), 0u);
    EXPECT_EQ(StatusOf(device, MCI_WAVE_STATUS_LEVEL), 0u) << "nothing is recorded yet";
    EXPECT_EQ(SeekTo(device, MCI_SEEK_TO_START), MCIERR_CANNOT_SEEK_RECORDING);

    ASSERT_EQ(Record(device), 0u);
    EXPECT_EQ(StatusOf(device, MCI_STATUS_MODE), MCI_MODE_RECORD);
    // Polls because the level reads 0 until the first input has arrived.
    ASSERT_TRUE(WaitUntil([&] { return LeftLevel(StatusOf(device, MCI_WAVE_STATUS_LEVEL)) == 32767; }))
        << "a full-scale square wave reads full scale";
    EXPECT_EQ(RightLevel(StatusOf(device, MCI_WAVE_STATUS_LEVEL)), 0u) << "the silent channel reads 0";
    EXPECT_GT(StatusOf(device, MCI_STATUS_LENGTH), 0u);
    EXPECT_EQ(StatusOf(device, MCI_STATUS_POSITION), StatusOf(device, MCI_STATUS_LENGTH)) << "a recording stands at its end";
    // Half of the input is 44100 frames, and a tenth of a second more makes 46305. By then the
    // square wave lies well behind, and the level is taken from silence alone.
    ASSERT_TRUE(WaitUntil([&] { return StatusOf(device, MCI_STATUS_LENGTH) > frames / 2 + rate / 10; }));
    EXPECT_EQ(StatusOf(device, MCI_WAVE_STATUS_LEVEL), 0u) << "silence reads 0";

    ASSERT_EQ(Generic(device, MCI_PAUSE), 0u);
    EXPECT_EQ(StatusOf(device, MCI_STATUS_MODE), MCI_MODE_PAUSE);
    EXPECT_EQ(StatusOf(device, MCI_WAVE_STATUS_LEVEL), 0u);
    ASSERT_EQ(Generic(device, MCI_STOP), 0u);
    EXPECT_EQ(StatusOf(device, MCI_STATUS_MODE), MCI_MODE_STOP);
    // Compared only after the stop, when the length no longer grows between the two queries. The
    // format is still samples, so the length is a count of frames.
    EXPECT_EQ(StatusOf(device, MCI_STATUS_LENGTH), Statistics(device).FramesRecorded) << "what the recording holds";
    ASSERT_EQ(SetTimeFormat(device, MCI_FORMAT_BYTES), 0u);
    // The time format may change once the recording is made; the same length then reads as 4 bytes
    // for each 16-bit stereo frame.
    EXPECT_EQ(StatusOf(device, MCI_STATUS_LENGTH), Statistics(device).FramesRecorded * 4);
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
}

// The counterpart for playback, with the sound on the right channel so that swapped words in the
// level would be noticed.
TEST_F(RecordingStatus, APlayingDeviceReportsTheLevelOfWhatIsHeard)
{
    std::vector<std::int16_t> samples(44100 * 2 * 2);
    // A sine that peaks at 16000 and repeats about every 126 frames; the left samples keep the 0
    // they were created with.
    for (std::size_t frame = 0; frame < samples.size() / 2; ++frame)
        samples[2 * frame + 1] = static_cast<std::int16_t>(16000 * std::sin(frame * 0.05));
    WriteWaveFile("right.wav", {2, 44100, 16}, samples);
    const MCIDEVICEID device = OpenFile("right.wav");
    EXPECT_EQ(StatusOf(device, MCI_WAVE_STATUS_LEVEL), 0u);
    ASSERT_EQ(Play(device), 0u);
    // The threshold lies a little under the peak of 16000, as the level need not catch the very
    // top of the wave.
    ASSERT_TRUE(WaitUntil([&] { return RightLevel(StatusOf(device, MCI_WAVE_STATUS_LEVEL)) > 15000; }));
    EXPECT_EQ(LeftLevel(StatusOf(device, MCI_WAVE_STATUS_LEVEL)), 0u);
    ASSERT_EQ(Generic(device, MCI_STOP), 0u);
    EXPECT_EQ(StatusOf(device, MCI_WAVE_STATUS_LEVEL), 0u) << "nothing plays";
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
}

} // namespace
} // namespace mmtest
