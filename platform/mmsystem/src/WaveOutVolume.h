// The volume of wave output 0, read by every playback's audio callback.
#pragma once

#include <atomic>
#include <cstdint>

namespace mmsystem {

// Low word left, high word right. Constant-initialised and trivially destroyed, so that it is
// valid during the whole life of the process, its start and exit included.
extern std::atomic<std::uint32_t> WaveOutVolume;

} // namespace mmsystem
