// What the multimedia library counts about its devices, for tests, benchmarks and support.
// Not part of the command interface.
#pragma once

#include <cstdint>
#include <string>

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

// How a new recording keeps its samples while it records.
struct MCI_RECORDING_STAGING {
    // 0 while they go to the take's staged file in the takes folder ($XDG_STATE_HOME/tonwerk/
    // recordings, mmsystem/Recovery.h), which a process that dies leaves to be found again; else
    // why they go to an unnamed temporary file instead, which a crash loses
    // (MCIERR_TAKE_FOLDER_UNUSABLE, MCIERR_TAKE_FOLDER_FULL).
    MCIERROR FallbackReason;
    // The staged file's path; empty for a temporary file.
    std::string StagedFile;
};

// Of an open recording; MCIERR_INVALID_DEVICE_ID for any other device, or
// MCIERR_NULL_PARAMETER_BLOCK.
MCIERROR mciGetRecordingStaging(MCIDEVICEID device, MCI_RECORDING_STAGING* staging);

// What the search for takes that processes left behind found (mmsystem/Recovery.h).
struct MCI_RECOVERY_STATISTICS {
    bool Searched;         // the search has run in this process; all else is 0 until it has
    unsigned Recovered;    // takes completed and moved to the recovered folder
    unsigned HeldElsewhere; // takes that living processes hold: left as they are
    unsigned Unreadable;   // files named as takes that hold no take this library can complete: left
    std::uint64_t Microseconds; // how long the search held up the open (or the call) that ran it
};

MCI_RECOVERY_STATISTICS mciGetRecoveryStatistics();
