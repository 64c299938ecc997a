// The peak level of what a recording takes, in each format a recording may have: the largest
// distance from silence per channel, a mono channel on both sides, 8-bit samples scaled to 16 bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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
