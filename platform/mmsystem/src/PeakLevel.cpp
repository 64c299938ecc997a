#include "PeakLevel.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace mmsystem {

namespace {

constexpr std::uint64_t Empty = ~std::uint64_t{0};

// The highest peak: the most negative sample counts as the most positive one.
constexpr int MaximumPeak = 32767;

// Sample 'index' of a recording format's raw little-endian bytes as a 16-bit value.
template <int Bits>
std::int16_t RecordedSample(const unsigned char* bytes, std::size_t index)
{
    if constexpr (Bits == 8) {
        return static_cast<std::int16_t>((static_cast<int>(bytes[index]) - 128) * 256);
    } else if constexpr (std::endian::native == std::endian::little) {
        std::int16_t sample;
        std::memcpy(&sample, bytes + 2 * index, sizeof sample);
        return sample;
    } else {
        return static_cast<std::int16_t>(bytes[2 * index] | (bytes[2 * index + 1] << 8));
    }
}

// The peak of each channel over the samples [begin, end) of interleaved frames, begin at a
// frame's first channel. The samples are taken a fixed number of lanes at a time, the largest
// and the smallest of each lane kept apart, so that the compiler can run the loop on vector
// registers; sample(i) gives sample i as a 16-bit value.
template <int Channels, typename Sample>
std::array<int, Channels> ChannelPeaks(std::size_t begin, std::size_t end, Sample sample)
{
    constexpr std::size_t Lanes = 16;
    static_assert(Lanes % Channels == 0, "a lane keeps one channel");
    std::array<std::int16_t, Lanes> highest{};
    std::array<std::int16_t, Lanes> lowest{};
    std::size_t index = begin;
    for (; index + Lanes <= end; index += Lanes) {
        for (std::size_t lane = 0; lane < Lanes; ++lane) {
            const std::int16_t value = sample(index + lane);
            highest[lane] = std::max(highest[lane], value);
            lowest[lane] = std::min(lowest[lane], value);
        }
    }
    for (std::size_t lane = 0; index < end; ++index, ++lane) {
        const std::int16_t value = sample(index);
        highest[lane] = std::max(highest[lane], value);
        lowest[lane] = std::min(lowest[lane], value);
    }
    std::array<int, Channels> peaks{};
    for (std::size_t lane = 0; lane < Lanes; ++lane) {
        int& peak = peaks[lane % Channels];
        peak = std::max({peak, int{highest[lane]}, -int{lowest[lane]}});
    }
    for (int& peak : peaks)
        peak = std::min(peak, MaximumPeak);
    return peaks;
}

} // namespace

TPeakLevel::TPeakLevel(int rate) : FBlockFrames(std::max(1, rate / 200))
{
    Clear();
}

void TPeakLevel::Clear()
{
    for (auto& block : FBlocks)
        block.store(Empty, std::memory_order_relaxed);
}

void TPeakLevel::Add(std::uint64_t frame, int left, int right)
{
    const std::uint64_t block = frame / FBlockFrames;
    std::atomic<std::uint64_t>& slot = FBlocks[block % BlockCount];
    const std::uint64_t tag = (block & 0xFFFFFFFFu) << 32;
    std::uint64_t value = slot.load(std::memory_order_relaxed);
    if (value == Empty || (value & ~std::uint64_t{0xFFFFFFFFu}) != tag)
        value = tag;
    const auto oldLeft = static_cast<int>(value & 0xFFFF);
    const auto oldRight = static_cast<int>((value >> 16) & 0xFFFF);
    if (left <= oldLeft && right <= oldRight && value != tag)
        return;
    value = tag | (static_cast<std::uint64_t>(std::max(right, oldRight)) << 16) |
            static_cast<std::uint64_t>(std::max(left, oldLeft));
    slot.store(value, std::memory_order_relaxed);
}

template <int Channels, typename Sample>
void TPeakLevel::AddFrames(std::uint64_t first, std::size_t count, Sample sample)
{
    std::size_t index = 0;
    while (index < count) {
        const std::uint64_t frame = first + index;
        const std::size_t end = std::min<std::uint64_t>(count, index + (FBlockFrames - frame % FBlockFrames));
        const std::array<int, Channels> peaks = ChannelPeaks<Channels>(index * Channels, end * Channels, sample);
        // Mono: the one channel on both sides.
        Add(frame, peaks.front(), peaks.back());
        index = end;
    }
}

void TPeakLevel::AddStereo16(std::uint64_t first, const std::int16_t* frames, std::size_t count)
{
    AddFrames<2>(first, count, [&](std::size_t i) { return frames[i]; });
}

// One format's frames; its bits and channels are known when compiled, so that the loop runs
// without a test per sample.
template <int Bits, int Channels>
void TPeakLevel::AddRecordedFormat(std::uint64_t first, const unsigned char* bytes, std::size_t count)
{
    AddFrames<Channels>(first, count, [&](std::size_t i) { return RecordedSample<Bits>(bytes, i); });
}

void TPeakLevel::AddRecorded(std::uint64_t first, const void* samples, std::size_t count, int channels, int bits)
{
    const auto* bytes = static_cast<const unsigned char*>(samples);
    if (bits == 8 && channels == 1)
        AddRecordedFormat<8, 1>(first, bytes, count);
    else if (bits == 8)
        AddRecordedFormat<8, 2>(first, bytes, count);
    else if (channels == 1)
        AddRecordedFormat<16, 1>(first, bytes, count);
    else
        AddRecordedFormat<16, 2>(first, bytes, count);
}

std::uint32_t TPeakLevel::Peak(std::uint64_t end, std::uint64_t span) const
{
    if (end == 0 || span == 0)
        return 0;
    const std::uint64_t begin = end > span ? end - span : 0;
    const std::uint64_t firstBlock = begin / FBlockFrames;
    const std::uint64_t lastBlock = (end - 1) / FBlockFrames;
    std::uint32_t left = 0;
    std::uint32_t right = 0;
    for (std::uint64_t block = firstBlock; block <= lastBlock && block < firstBlock + BlockCount; ++block) {
        const std::uint64_t value = FBlocks[block % BlockCount].load(std::memory_order_relaxed);
        if (value == Empty || (value >> 32) != (block & 0xFFFFFFFFu))
            continue;
        left = std::max(left, static_cast<std::uint32_t>(value & 0xFFFF));
        right = std::max(right, static_cast<std::uint32_t>((value >> 16) & 0xFFFF));
    }
    return left | (right << 16);
}

} // namespace mmsystem
