// What the multimedia library counts about its devices, for tests, benchmarks and support.
// Not part of the command interface.
#pragma once

#include <cstdint>

#include <mmsystem/MMSystem.h>

struct MCI_WAVE_STATISTICS {
    // Frames handed to the sound output by the current or last playback.
    std::uint64_t FramesPlayed;
    // Output frames filled with silence because the file could not be read ahead in time.
    std::uint64_t UnderrunFrames;
    // Frames the recording holds, including those on their way into its file.
    std::uint64_t FramesRecorded;
    // Captured frames dropped because they could not be written away in time, or that the sound
    // server dropped.
    std::uint64_t LostFrames;
    // What plays or records: "pulse" (a sound server), "sdl" (SDL's audio devices), or "none"
    // before the first play or record.
    const char* Backend;
};

// The counters of an open device; MCIERR_INVALID_DEVICE_ID or MCIERR_NULL_PARAMETER_BLOCK else.
MCIERROR mciGetWaveStatistics(MCIDEVICEID device, MCI_WAVE_STATISTICS* statistics);

// How many devices are open.
unsigned mciGetOpenDeviceCount();
