// How the channels of a sound file become the two channels of the sound output.
//
// Mono plays on both sides, stereo as it is. A file of three channels or more is mixed down:
// - Where the file declares its speaker layout, with the usual downmix coefficients (ITU-R
//   BS.775): front left and right to their side at full gain, centre to both sides and the
//   surrounds (rear, side, height) to their side at -3 dB (0.7071), the low-frequency channel
//   dropped.
// - Where it declares none, or a position that is no speaker (ambisonics, unset), or a layout
//   that leaves a side silent: an even mix, channel i to the left when i is even and to the
//   right when it is odd, each side the average of its channels.
// Either way the gains into each side add up to 1, so that no full-scale input clips.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mmsystem {

class TStereoMix {
public:
    // positions: one libsndfile channel-map value (SF_CHANNEL_MAP_...) per channel, or empty
    // when the file declares no layout.
    TStereoMix(int channels, const std::vector<int>& positions);

    // Mixes frames of the file's channels, samples at the 16-bit scale (full scale 32767), to
    // interleaved 16-bit stereo, rounded to the nearest value.
    void Mix(const float* input, std::size_t frames, std::int16_t* stereo) const;

private:
    int FChannels;
    std::vector<float> FGains[2]; // [left, right][channel]
};

} // namespace mmsystem
