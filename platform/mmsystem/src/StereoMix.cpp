/*
 * Works out one gain per channel for each output side at construction, then applies these gains to
 * every frame in Mix. Mono and stereo get fixed gains; with more channels a declared layout is
 * tried first, and an even split takes over when that layout cannot be used. Both of these end in
 * Normalise, on which the clip-free sum depends.
 */
#include "StereoMix.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace mmsystem {

namespace {

constexpr float MinusThreeDecibels = 0.70710678f;

struct TSideGains {
    float Left;
    float Right;
};

// A speaker position's share of the two sides; false for a position that is no speaker.
bool PositionGains(int position, TSideGains& gains)
{
    switch (position) {
    case SF_CHANNEL_MAP_LEFT:
    case SF_CHANNEL_MAP_FRONT_LEFT:
    case SF_CHANNEL_MAP_FRONT_LEFT_OF_CENTER:
        gains = {1.0f, 0.0f};
        return true;
    case SF_CHANNEL_MAP_RIGHT:
    case SF_CHANNEL_MAP_FRONT_RIGHT:
    case SF_CHANNEL_MAP_FRONT_RIGHT_OF_CENTER:
        gains = {0.0f, 1.0f};
        return true;
    case SF_CHANNEL_MAP_MONO:
    case SF_CHANNEL_MAP_CENTER:
    case SF_CHANNEL_MAP_FRONT_CENTER:
    case SF_CHANNEL_MAP_REAR_CENTER:
    case SF_CHANNEL_MAP_TOP_CENTER:
    case SF_CHANNEL_MAP_TOP_FRONT_CENTER:
    case SF_CHANNEL_MAP_TOP_REAR_CENTER:
        gains = {MinusThreeDecibels, MinusThreeDecibels};
        return true;
    case SF_CHANNEL_MAP_REAR_LEFT:
    case SF_CHANNEL_MAP_SIDE_LEFT:
    case SF_CHANNEL_MAP_TOP_FRONT_LEFT:
    case SF_CHANNEL_MAP_TOP_REAR_LEFT:
        gains = {MinusThreeDecibels, 0.0f};
        return true;
    case SF_CHANNEL_MAP_REAR_RIGHT:
    case SF_CHANNEL_MAP_SIDE_RIGHT:
    case SF_CHANNEL_MAP_TOP_FRONT_RIGHT:
    case SF_CHANNEL_MAP_TOP_REAR_RIGHT:
        gains = {0.0f, MinusThreeDecibels};
        return true;
    case SF_CHANNEL_MAP_LFE:
        // Still a speaker, so the layout stays usable: returning false here would send every file
        // with a low-frequency channel to the even mix.
        gains = {0.0f, 0.0f};
        return true;
    default:
        return false;
    }
}

// Scales a side's gains to add up to 1; false when the side gets nothing.
bool Normalise(std::vector<float>& gains)
{
    // For front left, centre and rear left the sum is 1 + 0.7071 + 0.7071 = 2.4142, which gives
    // gains of about 0.414, 0.293 and 0.293.
    const float sum = std::accumulate(gains.begin(), gains.end(), 0.0f);
    if (sum <= 0.0f)
        return false;
    for (float& gain : gains)
        gain /= sum;
    return true;
}

// On false the vectors may be partly filled, or only one of them scaled; EvenGains then overwrites
// every entry.
bool LayoutGains(const std::vector<int>& positions, std::vector<float>& left, std::vector<float>& right)
{
    for (std::size_t channel = 0; channel < positions.size(); ++channel) {
        TSideGains gains{};
        if (!PositionGains(positions[channel], gains))
            return false;
        left[channel] = gains.Left;
        right[channel] = gains.Right;
    }
    return Normalise(left) && Normalise(right);
}

void EvenGains(std::vector<float>& left, std::vector<float>& right)
{
    for (std::size_t channel = 0; channel < left.size(); ++channel) {
        left[channel] = channel % 2 == 0 ? 1.0f : 0.0f;
        right[channel] = channel % 2 == 1 ? 1.0f : 0.0f;
    }
    Normalise(left);
    Normalise(right);
}

// Clamps before the narrowing cast, which would turn 32768 into -32768. In the default rounding
// mode halves go to the even neighbour: 2.5 becomes 2.
std::int16_t RoundToSample(float value)
{
    return static_cast<std::int16_t>(std::clamp(std::lrint(value), -32768L, 32767L));
}

} // namespace

TStereoMix::TStereoMix(int channels, const std::vector<int>& positions)
    : FChannels(channels),
      FGains{std::vector<float>(static_cast<std::size_t>(channels)), std::vector<float>(static_cast<std::size_t>(channels))}
{
    std::vector<float>& left = FGains[0];
    std::vector<float>& right = FGains[1];
    if (channels == 1) {
        left[0] = right[0] = 1.0f;
        return;
    }
    if (channels == 2) {
        left[0] = right[1] = 1.0f;
        return;
    }
    // A list of another length cannot be matched to the channels and counts as undeclared; this
    // also keeps LayoutGains inside its vectors.
    const bool declared = positions.size() == left.size();
    if (!declared || !LayoutGains(positions, left, right))
        EvenGains(left, right);
}

void TStereoMix::Mix(const float* input, std::size_t frames, std::int16_t* stereo) const
{
    const float* left = FGains[0].data();
    const float* right = FGains[1].data();
    for (std::size_t frame = 0; frame < frames; ++frame) {
        const float* in = input + frame * static_cast<std::size_t>(FChannels);
        float sumLeft = 0.0f;
        float sumRight = 0.0f;
        for (int channel = 0; channel < FChannels; ++channel) {
            sumLeft += left[channel] * in[channel];
            sumRight += right[channel] * in[channel];
        }
        stereo[2 * frame] = RoundToSample(sumLeft);
        stereo[2 * frame + 1] = RoundToSample(sumRight);
    }
}

} // namespace mmsystem
