// The PCM format of a recording.
#pragma once

#include <cstdint>

namespace mmsystem {

struct TWaveFormat {
    // A new recording's format until one is set: mono, 11025 samples per second, 8 bits.
    std::uint16_t Channels = 1;
    std::uint32_t SamplesPerSec = 11025;
    std::uint16_t BitsPerSample = 8;

    std::uint16_t BlockAlign() const { return static_cast<std::uint16_t>(Channels * (BitsPerSample / 8)); }
    std::uint32_t AvgBytesPerSec() const { return BlockAlign() * SamplesPerSec; }

    // The formats a recording can have: 1 or 2 channels; 8000, 11025, 22050 or 44100 samples
    // per second; 8 bits (unsigned) or 16 bits (signed, little-endian).
    bool IsSupported() const
    {
        const bool channels = Channels == 1 || Channels == 2;
        const bool rate = SamplesPerSec == 8000 || SamplesPerSec == 11025 || SamplesPerSec == 22050 ||
                          SamplesPerSec == 44100;
        const bool bits = BitsPerSample == 8 || BitsPerSample == 16;
        return channels && rate && bits;
    }
};

} // namespace mmsystem
