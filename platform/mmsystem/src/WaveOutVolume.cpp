#include "WaveOutVolume.h"

#include <mmsystem/MMSystem.h>

#include "PulseStreams.h"

namespace mmsystem {

constinit std::atomic<std::uint32_t> WaveOutVolume{0xFFFFFFFFu};

} // namespace mmsystem

MMRESULT waveOutGetVolume(HWAVEOUT device, DWORD* volume)
{
    if (device != nullptr)
        return MMSYSERR_BADDEVICEID;
    if (volume == nullptr)
        return MMSYSERR_INVALPARAM;
    *volume = mmsystem::WaveOutVolume.load(std::memory_order_relaxed);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutSetVolume(HWAVEOUT device, DWORD volume)
{
    if (device != nullptr)
        return MMSYSERR_BADDEVICEID;
    mmsystem::WaveOutVolume.store(volume, std::memory_order_relaxed);
    // Samples through SDL are scaled as they go out; a server applies it to its streams.
    return mmsystem::SetServerPlaybackVolume(volume) ? MMSYSERR_NOERROR : MMSYSERR_ERROR;
}
