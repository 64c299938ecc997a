// What a playback hands to the sound output, read back from SDL's disk driver.
//
// The output device runs at the file's rate with signed 16-bit stereo samples, so no rate is
// converted on the way and every sample is compared exactly: mono goes to both channels, and
// each channel is scaled linearly by its word of the wave-output volume, rounded toward zero.
#include "MmTestSupport.h"

#include <algorithm>
#include <tuple>

namespace mmtest {
namespace {

// The model of the volume that both tests compare against. The sample must become signed before
// the multiplication: with an unsigned DWORD operand a negative sample would turn into a huge
// positive one. The largest product, -32768 * 65535, still fits in 32 bits. Integer division drops
// the fraction toward zero, so -12000 at 0x4000 gives -3000, and 65535 returns the sample
// unchanged.
std::int16_t Scaled(std::int16_t sample, DWORD channelVolume)
{
    return static_cast<std::int16_t>(static_cast<std::int32_t>(sample) * static_cast<std::int32_t>(channelVolume) / 65535);
}

// The stereo output that a file's samples should give at the volume.
std::vector<std::int16_t> ExpectedOutput(const std::vector<std::int16_t>& samples, int channels, DWORD volume)
{
    std::vector<std::int16_t> output;
    for (std::size_t frame = 0; frame < samples.size() / channels; ++frame) {
        const std::int16_t left = samples[frame * channels];
        // The last channel of the frame. For mono the index equals the left one, so the same
        // sample goes to both sides; for stereo it is the next sample.
        const std::int16_t right = samples[frame * channels + channels - 1];
        // The low word of the volume belongs to the left channel, the high word to the right:
        // 0x4000C000 scales left by 0xC000 and right by 0x4000.
        output.push_back(Scaled(left, volume & 0xFFFF));
        output.push_back(Scaled(right, volume >> 16));
    }
    return output;
}

::testing::AssertionResult SamplesMatch(const std::vector<std::int16_t>& actual, const std::vector<std::int16_t>& expected)
{
    // The length comes first because the loop below indexes the output by the expected size. A
    // longer output is accepted, provided that the surplus is silence.
    if (actual.size() < expected.size())
        return ::testing::AssertionFailure() << "the output holds " << actual.size() << " samples, expected at least "
                                             << expected.size();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (actual[i] != expected[i])
            return ::testing::AssertionFailure() << "sample " << i << " is " << actual[i] << ", expected " << expected[i];
    }
    for (std::size_t i = expected.size(); i < actual.size(); ++i) {
        if (actual[i] != 0)
            return ::testing::AssertionFailure() << "sample " << i << " after the end is " << actual[i] << ", not silence";
    }
    return ::testing::AssertionSuccess();
}

// Each parameter pairs a file format with a volume. The TEST_F on the alias below shares this
// fixture but has no parameter, so it must not call GetParam.
class PlaybackOutput : public TMmTest, public ::testing::WithParamInterface<std::tuple<TSoundSpec, DWORD>> {
protected:
    void TearDown() override
    {
        // The volume is set without reference to an opened file, so it would carry over into the
        // next test. The volume-change test relies on this: it expects full level at first without
        // setting it.
        waveOutSetVolume(0, 0xFFFFFFFF);
        TMmTest::TearDown();
    }
};

TEST_P(PlaybackOutput, IsTheFileScaledByTheWaveOutputVolume)
{
    const auto [sound, volume] = GetParam();
    // A fifth of a second; each rate in the list divides by 5 exactly, for example 11025 gives
    // 2205 frames.
    const std::size_t frames = static_cast<std::size_t>(sound.Rate) / 5;
    const std::vector<std::int16_t> samples = NoiseSamples(frames, sound.Channels, sound.Bits, 7);
    WriteWaveFile("sound.wav", sound, samples);
    UseDiskDriver(Scratch() / "output.raw", Scratch() / "input.raw", true);
    // Set before the playback starts, so that the very first sample is already scaled.
    ASSERT_EQ(waveOutSetVolume(0, volume), MMSYSERR_NOERROR);

    const MCIDEVICEID device = OpenFile("sound.wav");
    const HWND window = Log.NewWindow();
    ASSERT_EQ(Play(device, window), 0u);
    ASSERT_TRUE(Log.WaitForCount(1));
    EXPECT_EQ(Log.Notices()[0], (TNotice{window, MCI_NOTIFY_SUCCESSFUL, static_cast<LPARAM>(device)}));
    // Taken while the device is still open, after the notice has told that the playback is over.
    const MCI_WAVE_STATISTICS statistics = Statistics(device);
    EXPECT_EQ(statistics.FramesPlayed, frames);
    EXPECT_EQ(statistics.UnderrunFrames, 0u);
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);

    const std::vector<std::int16_t> output = ReadSamples16(Scratch() / "output.raw");
    // At volume 0 there is no first sound to align the comparison on, so the whole output is
    // checked for zeros instead.
    if (volume == 0)
        EXPECT_TRUE(std::all_of(output.begin(), output.end(), [](std::int16_t s) { return s == 0; }));
    else
        EXPECT_TRUE(SamplesMatch(FromFirstSound(output), ExpectedOutput(samples, sound.Channels, volume)));
}

// Six formats by six volumes make 36 tests. The volumes with one word at zero sound on one side
// only, and 0x4000C000 differs between the sides, so exchanged channels would show.
INSTANTIATE_TEST_SUITE_P(FormatsAndVolumes, PlaybackOutput,
                         ::testing::Combine(::testing::Values(TSoundSpec{1, 8000, 8}, TSoundSpec{2, 11025, 8},
                                                              TSoundSpec{1, 22050, 16}, TSoundSpec{2, 44100, 16},
                                                              TSoundSpec{2, 48000, 16}, TSoundSpec{1, 96000, 16}),
                                            ::testing::Values(0xFFFFFFFFu, 0x80008000u, 0x0000FFFFu, 0xFFFF0000u,
                                                              0x4000C000u, 0u)),
                         [](const auto& info) {
                             const TSoundSpec sound = std::get<0>(info.param);
                             char volume[16];
                             // Eight hex digits and the terminator take 9 of the 16 bytes. Test
                             // names allow no punctuation here, hence forms like
                             // 1ch_8000Hz_8bit_volume80008000.
                             std::snprintf(volume, sizeof volume, "%08X", static_cast<unsigned>(std::get<1>(info.param)));
                             return std::to_string(sound.Channels) + "ch_" + std::to_string(sound.Rate) + "Hz_" +
                                    std::to_string(sound.Bits) + "bit_volume" + volume;
                         });

using PlaybackSeek = PlaybackOutput;

// A seek of a playing device goes on in the output it has: the disk driver, which takes its
// file's name when a device opens, writes on into the same file, and from the first sound after
// the seek on the output holds the file's samples from the new position to the end.
TEST_F(PlaybackSeek, GoesOnInTheSameOutputFromTheNewPosition)
{
    const TSoundSpec sound{2, 8000, 16};
    const std::vector<std::int16_t> samples = NoiseSamples(2 * 8000, 2, 16, 8);
    WriteWaveFile("sound.wav", sound, samples);
    UseDiskDriver(Scratch() / "output.raw", Scratch() / "input.raw", false);
    const MCIDEVICEID device = OpenFile("sound.wav");
    const HWND window = Log.NewWindow();
    ASSERT_EQ(Play(device, window), 0u);
    ASSERT_TRUE(WaitUntil([&] { return Statistics(device).FramesPlayed >= 800; }));
    UseDiskDriver(Scratch() / "reopened.raw", Scratch() / "input.raw", false);
    MCI_SET_PARMS format{0, MCI_FORMAT_SAMPLES, 0};
    ASSERT_EQ(mciSendCommandA(device, MCI_SET, MCI_SET_TIME_FORMAT | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&format)), 0u);
    const DWORD target = 12000;
    MCI_SEEK_PARMS seek{0, target};
    ASSERT_EQ(mciSendCommandA(device, MCI_SEEK, MCI_TO | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&seek)), 0u);
    ASSERT_TRUE(Log.WaitForCount(1));
    EXPECT_EQ(Log.Notices()[0].Code, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(Statistics(device).FramesPlayed, 2 * 8000u - target) << "the frames from the new position";
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);

    EXPECT_FALSE(fs::exists(Scratch() / "reopened.raw")) << "the seek opened the output again";
    std::vector<std::int16_t> output = ReadSamples16(Scratch() / "output.raw");
    const auto lastSound = std::find_if(output.rbegin(), output.rend(), [](std::int16_t s) { return s != 0; });
    output.erase(lastSound.base(), output.end());
    const std::vector<std::int16_t> tail(samples.begin() + 2 * target, samples.end());
    ASSERT_GE(output.size(), tail.size());
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), output.end() - static_cast<std::ptrdiff_t>(tail.size())))
        << "the output ends with the samples from the new position";
}

using PlaybackVolume = PlaybackOutput;

// The volume is read by the audio callback, not applied while the file is read ahead: a change
// reaches every running playback with the next device buffer.
TEST_F(PlaybackVolume, ChangeReachesEveryRunningPlaybackAtOnce)
{
    const TSoundSpec sound{2, 8000, 16};
    // Three seconds, long enough for 4000 frames before the change and 4000 after it with plenty
    // left over.
    const std::size_t frames = 3 * 8000;
    std::vector<std::int16_t> samples;
    for (std::size_t frame = 0; frame < frames; ++frame) {
        // Constant levels that differ per channel let each output frame tell which volume it was
        // played at.
        samples.push_back(20000);
        samples.push_back(-12000);
    }
    WriteWaveFile("steady.wav", sound, samples);
    const MCIDEVICEID first = OpenFile("steady.wav");
    const MCIDEVICEID second = OpenFile("steady.wav");
    // The disk driver takes its file name when the device opens, that is on play.
    UseDiskDriver(Scratch() / "first.raw", Scratch() / "input.raw", false);
    ASSERT_EQ(Play(first), 0u);
    UseDiskDriver(Scratch() / "second.raw", Scratch() / "input.raw", false);
    ASSERT_EQ(Play(second), 0u);
    ASSERT_TRUE(WaitUntil([&] { return Statistics(first).FramesPlayed >= 4000 && Statistics(second).FramesPlayed >= 4000; }));

    const DWORD quieter = 0x40004000;
    ASSERT_EQ(waveOutSetVolume(0, quieter), MMSYSERR_NOERROR);
    // Read after the volume call has returned; these counts bound how much loud sound each output
    // may hold.
    const std::uint64_t playedAtChange[] = {Statistics(first).FramesPlayed, Statistics(second).FramesPlayed};
    ASSERT_TRUE(WaitUntil([&] {
        return Statistics(first).FramesPlayed >= playedAtChange[0] + 4000 &&
               Statistics(second).FramesPlayed >= playedAtChange[1] + 4000;
    }));
    ASSERT_EQ(Generic(first, MCI_CLOSE), 0u);
    ASSERT_EQ(Generic(second, MCI_CLOSE), 0u);

    const std::int16_t loud[] = {20000, -12000};
    // 5000 and -3000, a quarter of the loud levels.
    const std::int16_t quiet[] = {Scaled(20000, 0x4000), Scaled(-12000, 0x4000)};
    int index = 0;
    for (const char* name : {"first.raw", "second.raw"}) {
        SCOPED_TRACE(name);
        const std::vector<std::int16_t> output = FromFirstSound(ReadSamples16(Scratch() / name));
        // The output is walked as one loud run, then one quiet run; whatever follows must be
        // silence. A frame counts only if both channels match, so a side that changed alone would
        // end the run.
        std::size_t frame = 0;
        const std::size_t frameCount = output.size() / 2;
        while (frame < frameCount && output[2 * frame] == loud[0] && output[2 * frame + 1] == loud[1])
            ++frame;
        const std::size_t loudFrames = frame;
        while (frame < frameCount && output[2 * frame] == quiet[0] && output[2 * frame + 1] == quiet[1])
            ++frame;
        const std::size_t quietFrames = frame - loudFrames;
        EXPECT_GT(loudFrames, 0u);
        EXPECT_GE(quietFrames, 4000u);
        // Within 100 ms of sound after the change, whatever the device's buffer.
        EXPECT_LE(loudFrames, playedAtChange[index] + sound.Rate / 10);
        // Twice the frame index is the sample where the quiet run stopped. A ramp between the
        // volumes or a return to the loud level would leave nonzero samples here.
        EXPECT_TRUE(std::all_of(output.begin() + 2 * frame, output.end(), [](std::int16_t s) { return s == 0; }))
            << "the output holds other levels than the two volumes";
        ++index;
    }
}

} // namespace
} // namespace mmtest
