// The peak level of what a recording takes, in each format a recording may have: the largest
// distance from silence per channel, a mono channel on both sides, 8-bit samples scaled to 16 bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "PeakLevel.h"

namespace mmtest {
namespace {

using mmsystem::TPeakLevel;

constexpr int Rate = 44100;
// Frames enough for several of the level's blocks.
constexpr std::size_t Frames = 1000;

std::uint32_t Peaks(std::uint32_t left, std::uint32_t right) { return left | (right << 16); }

struct TFormatCase {
    std::string Name;
    int Channels;
    int Bits;
    std::vector<unsigned char> Frame; // the bytes of the one frame that is not silent
    std::uint32_t Expected;
};

std::ostream& operator<<(std::ostream& out, const TFormatCase& format) { return out << format.Name; }

class RecordedLevel : public testing::TestWithParam<TFormatCase> {};

TEST_P(RecordedLevel, IsTheLargestSampleOfEachChannel)
{
    const TFormatCase& format = GetParam();
    const unsigned char silence = format.Bits == 8 ? 128 : 0;
    std::vector<unsigned char> samples(Frames * format.Frame.size(), silence);
    std::copy(format.Frame.begin(), format.Frame.end(), samples.begin() + Frames / 2 * format.Frame.size());

    TPeakLevel level(Rate);
    level.AddRecorded(0, samples.data(), Frames, format.Channels, format.Bits);
    EXPECT_EQ(level.Peak(Frames, Frames), format.Expected);
}

// The largest distance from silence of one channel of a format's frames, computed sample by sample.
std::uint32_t ChannelPeak(const std::vector<unsigned char>& bytes, const TFormatCase& format, std::size_t frame,
                          int channel)
{
    const std::size_t sample = frame * format.Channels + channel;
    const int value = format.Bits == 8 ? (bytes[sample] - 128) * 256
                                       : static_cast<std::int16_t>(bytes[2 * sample] | (bytes[2 * sample + 1] << 8));
    return static_cast<std::uint32_t>(std::min(std::abs(value), 32767));
}

TEST_P(RecordedLevel, EachBlockHoldsTheLargestSamplesOfItsFrames)
{
    const TFormatCase& format = GetParam();
    std::mt19937 random(7);
    std::vector<unsigned char> bytes(Frames * format.Frame.size());
    for (unsigned char& byte : bytes)
        byte = static_cast<unsigned char>(random());

    // Blocks are 220 frames at this rate; the frames start and end inside a block.
    constexpr std::uint64_t BlockFrames = 220;
    constexpr std::uint64_t First = 37;
    TPeakLevel level(Rate);
    level.AddRecorded(First, bytes.data(), Frames, format.Channels, format.Bits);
    for (std::uint64_t begin = 0; begin < First + Frames; begin += BlockFrames) {
        std::uint32_t left = 0;
        std::uint32_t right = 0;
        for (std::uint64_t frame = std::max(begin, First); frame < std::min(begin + BlockFrames, First + Frames); ++frame) {
            left = std::max(left, ChannelPeak(bytes, format, frame - First, 0));
            right = std::max(right, ChannelPeak(bytes, format, frame - First, format.Channels - 1));
        }
        EXPECT_EQ(level.Peak(begin + BlockFrames, BlockFrames), Peaks(left, right)) << "block from frame " << begin;
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryFormat, RecordedLevel,
    testing::Values(
        // little-endian 16-bit: -1000 left, 2000 right
        TFormatCase{"Stereo16", 2, 16, {0x18, 0xFC, 0xD0, 0x07}, Peaks(1000, 2000)},
        // the most negative sample reads as the most positive one
        TFormatCase{"Stereo16Extremes", 2, 16, {0x00, 0x80, 0xFF, 0x7F}, Peaks(32767, 32767)},
        TFormatCase{"Mono16", 1, 16, {0xE0, 0xB1}, Peaks(20000, 20000)}, // -20000
        // unsigned 8-bit: 0 is the lowest sample, 128 silence
        TFormatCase{"Stereo8", 2, 8, {0, 128}, Peaks(32767, 0)},
        TFormatCase{"Mono8", 1, 8, {192}, Peaks(16384, 16384)}),
    [](const testing::TestParamInfo<TFormatCase>& info) { return info.param.Name; });

TEST(RecordedLevelBlocks, ALaterSpanReadsOnlyItsOwnFrames)
{
    const std::vector<std::int16_t> loud(2 * Frames, 30000);
    const std::vector<std::int16_t> quiet(2 * Frames, 300);
    TPeakLevel level(Rate);
    level.AddRecorded(0, loud.data(), Frames, 2, 16);
    level.AddRecorded(Frames, quiet.data(), Frames, 2, 16);
    // Blocks are 220 frames at this rate: the last 400 frames lie wholly in the quiet part.
    EXPECT_EQ(level.Peak(2 * Frames, 400), Peaks(300, 300));
    EXPECT_EQ(level.Peak(2 * Frames, 2 * Frames), Peaks(30000, 30000));
}

} // namespace
} // namespace mmtest
