// The peak level of a sound by position: for each block of a few milliseconds, the largest
// sample of each channel, kept for the last few seconds. The playback writes it ahead of what is
// heard and reads it at the position being heard; the capture writes it as frames come in.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace mmsystem {

class TPeakLevel {
public:
    // Blocks of about 5 ms at the rate; history: 1024 blocks.
    explicit TPeakLevel(int rate);

    // Forgets every block; only while no one writes.
    void Clear();

    // One writer thread: the frames from frame index 'first' on. Stereo 16-bit, or samples of a
    // recording format (8-bit unsigned or 16-bit signed, 1 or 2 channels).
    void AddStereo16(std::uint64_t first, const std::int16_t* frames, std::size_t count);
    void AddRecorded(std::uint64_t first, const void* samples, std::size_t count, int channels, int bits);

    // Any thread: the peaks of the frames [end - span, end) that are still kept: low word left,
    // high word right, 0 to 32767.
    std::uint32_t Peak(std::uint64_t end, std::uint64_t span) const;

private:
    static constexpr std::size_t BlockCount = 1024;

    void Add(std::uint64_t frame, int left, int right);
    // The frames [first, first + count) of interleaved samples, a block at a time: one store per
    // block, not per frame. sample(i) gives sample i (from the first frame's first) as 16 bits.
    template <int Channels, typename Sample>
    void AddFrames(std::uint64_t first, std::size_t count, Sample sample);
    template <int Bits, int Channels>
    void AddRecordedFormat(std::uint64_t first, const unsigned char* bytes, std::size_t count);

    const std::uint64_t FBlockFrames;
    // Per slot: the block's index (high 32 bits) and its right and left peaks (16 bits each).
    std::array<std::atomic<std::uint64_t>, BlockCount> FBlocks{};
};

} // namespace mmsystem
