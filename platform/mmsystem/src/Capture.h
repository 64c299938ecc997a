// Records from the sound input into a recording file.
//
// The input stream delivers frames in the recording's own format into a ring of several
// seconds (the server or SDL converts from what the hardware has); a worker thread appends
// them to the recording file, so memory stays the same however long the recording runs. The
// worker also keeps the file's header up to date and puts the file on the disk about once a
// second, so that a process that dies leaves a complete take of all but its last second.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include <mmsystem/MMSystem.h>

#include "AudioStreams.h"
#include "FrameRing.h"
#include "PeakLevel.h"
#include "RecordingFile.h"
#include "WakeSignal.h"
#include "WaveFormat.h"

namespace mmsystem {

class TCapture {
public:
    // Runs on the worker thread with the reason when the input is gone or the recording file
    // cannot be written (ended true: the capture takes no more frames), or when the input stops
    // answering (ended false: the capture goes on taking what comes once it answers again).
    using TFailureHandler = std::function<void(MCIERROR reason, bool ended)>;

    explicit TCapture(TRecordingFile& file) : FFile(file) {}
    ~TCapture() { Stop(); }
    TCapture(const TCapture&) = delete;
    TCapture& operator=(const TCapture&) = delete;

    // Opens the input in the format and starts taking frames; on an error nothing runs.
    MCIERROR Start(const TWaveFormat& format, TFailureHandler onFailure);
    // Takes the frames captured up to now (waiting a bounded time for those still on their
    // way), writes them to the file and closes the input.
    void Stop();
    // PendingFrames and Level tell what comes in as it comes: asking either makes the input
    // deliver its frames at once for the rest of the run (TInputStream::Watch).
    // Frames taken but not yet in the file; 0 once the file could not be written, when they are
    // lost.
    std::uint64_t PendingFrames() const;
    // The peak level of the last tens of milliseconds; 0 when nothing is recorded.
    std::uint32_t Level() const;

    // True while the input does not answer.
    bool Stalled() const;
    std::uint64_t LostFrames() const;
    const char* Backend() const { return FBackend; }

private:
    void Work();
    // Moves the ring's frames into the file; 0 or the error of the write that failed.
    MCIERROR Drain();
    // Ends the work for a file that cannot be written: what did not fit is lost.
    void FailWriting(MCIERROR error);
    // Frames that could not be written and are lost.
    std::uint64_t UnwrittenFrames() const;

    TRecordingFile& FFile;
    TWaveFormat FFormat;
    std::unique_ptr<TFrameRing> FRing;
    std::unique_ptr<TPeakLevel> FLevel;
    TWakeSignal FWake;
    std::unique_ptr<TInputStream> FStream;
    std::thread FWorker;
    TFailureHandler FOnFailure;
    std::atomic<bool> FStopRequested{false};
    std::atomic<bool> FWritingFailed{false};
    std::uint64_t FWrittenOfFailedPiece = 0; // set before FWritingFailed
    std::uint64_t FLostBefore = 0; // lost by the inputs of earlier starts
    const char* FBackend = "none";
};

} // namespace mmsystem
