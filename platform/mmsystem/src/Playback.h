// Streams a part of a sound file to the sound output.
//
// A worker thread reads the file as 16-bit stereo and keeps the output stream filled: a deep
// buffer on a sound server, a ring of a second for SDL's devices. The output stream is opened
// at the file's own rate; the server or SDL converts to what the hardware has. The position is
// the frame being heard, as the output reports it.
//
// The output stays open from the first start to the stop: a new start (a seek, a play from
// elsewhere) ends the worker of the run before it and restarts the same output from the new
// place, so that it neither waits for a device to close nor needs a second one.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <mmsystem/MMSystem.h>

#include "AudioStreams.h"
#include "PeakLevel.h"
#include "SoundFile.h"
#include "WakeSignal.h"

namespace mmsystem {

class TPlayback {
public:
    // Runs on the worker thread once the last frame has been heard (failed false), or when the
    // playback cannot go on: the output is gone or the file could not be read to the end (failed
    // true). Not called for a playback that Stop or a new Start ends.
    using TEndHandler = std::function<void(bool failed)>;

    TPlayback(TSoundFile& file, std::string mediaName);
    ~TPlayback() { Stop(); }
    TPlayback(const TPlayback&) = delete;
    TPlayback& operator=(const TPlayback&) = delete;

    // Plays frames [from, to) of the file, paused or not, in place of what plays now. On an
    // error what played goes on playing, unless its output had failed: then nothing runs.
    MCIERROR Start(std::int64_t from, std::int64_t to, bool paused, TEndHandler onEnd);
    void Pause();
    void Resume();
    // Ends the playback and closes the output; the position stays where it was heard.
    void Stop();
    // Only while nothing plays: where the next start without a position begins.
    void MoveTo(std::int64_t frame) { FStoppedPosition = frame; }
    // True from a start to the stop: a run holds the output, playing, paused or played out.
    bool Running() const { return FRun != nullptr; }

    // The file frame being heard; where the last playback stopped when none runs.
    std::int64_t Position() const;
    // The peak level of what is heard now: low word left, high word right; 0 when nothing plays.
    std::uint32_t Level() const;
    std::uint64_t FramesPlayed() const;
    std::uint64_t UnderrunFrames() const;
    const char* Backend() const { return FBackend; }

private:
    // One run from a start to its end or to the next start: its worker and its part of the file.
    struct TRun {
        std::thread Worker;
        std::int64_t From = 0;
        std::int64_t To = 0;
        // The command thread lets the worker go once the output is the run's; it may also tell it
        // to stop before.
        std::mutex ReleaseMutex;
        std::condition_variable Released;
        bool Go = false;            // ReleaseMutex
        std::atomic<bool> StopRequested{false};
        // Pause and the worker's first start of the stream, one after the other; taken before
        // the output's own locks.
        std::mutex StartMutex;
        std::atomic<bool> Paused{false};
        bool Started = false;
    };

    // Starts a run's worker, which waits until Release; false when no thread can be started.
    bool Launch(TRun& run, TEndHandler onEnd);
    static void Release(TRun& run, bool go);
    // Ends the current run's worker; the output stays as it is.
    void EndRun();
    void Work(TRun& run, const TEndHandler& onEnd);
    // Reads the file into the stream until it takes no more; false once the range is read.
    bool Fill(TRun& run, std::int64_t& readPosition, bool& readFailed);

    TSoundFile& FFile;
    const std::string FMediaName;
    TPeakLevel FLevel;
    // The output's signal to whichever worker runs; only one does at a time.
    TWakeSignal FWake;
    std::unique_ptr<TOutputStream> FOutput;
    std::unique_ptr<TRun> FRun;
    std::int64_t FStoppedPosition = 0;
    std::uint64_t FStoppedFramesPlayed = 0;
    std::uint64_t FStoppedUnderruns = 0;
    const char* FBackend = "none";
};

} // namespace mmsystem
