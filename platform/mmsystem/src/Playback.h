// Streams a part of a sound file to the sound output.
//
// A worker thread reads the file as 16-bit stereo and keeps the output stream filled: a deep
// buffer on a sound server, a ring of a second for SDL's devices. The output stream is opened
// at the file's own rate; the server or SDL converts to what the hardware has. The position is
// the frame being heard, as the output reports it.
#pragma once

#include <atomic>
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
    // true). Not called for a playback that Stop ends.
    using TEndHandler = std::function<void(bool failed)>;

    TPlayback(TSoundFile& file, std::string mediaName);
    ~TPlayback() { Stop(); }
    TPlayback(const TPlayback&) = delete;
    TPlayback& operator=(const TPlayback&) = delete;

    // Plays frames [from, to) of the file, paused or not, in place of what plays now. On an
    // error what played goes on playing, unless the output could take only one stream.
    MCIERROR Start(std::int64_t from, std::int64_t to, bool paused, TEndHandler onEnd);
    void Pause();
    void Resume();
    // Ends the playback and closes the output; the position stays where it was heard.
    void Stop();
    // Only while nothing plays: where the next start without a position begins.
    void MoveTo(std::int64_t frame) { FStoppedPosition = frame; }

    // The file frame being heard; where the last playback stopped when none runs.
    std::int64_t Position() const;
    // The peak level of what is heard now: low word left, high word right; 0 when nothing plays.
    std::uint32_t Level() const;
    std::uint64_t FramesPlayed() const;
    std::uint64_t UnderrunFrames() const;
    const char* Backend() const { return FBackend; }

private:
    // One run from a start to its end or stop: its own output stream and worker.
    struct TRun {
        std::unique_ptr<TOutputStream> Stream;
        TWakeSignal Wake;
        std::thread Worker;
        std::int64_t From = 0;
        std::int64_t To = 0;
        std::atomic<bool> Go{false}; // the run before this one has ended: the file is this run's
        std::atomic<bool> StopRequested{false};
        // Pause and the worker's first start of the stream, one after the other.
        std::mutex StartMutex;
        std::atomic<bool> Paused{false};
        bool Started = false;
    };

    void Work(TRun& run, TEndHandler onEnd);
    // Reads the file into the stream until it takes no more; false once the range is read.
    bool Fill(TRun& run, std::int64_t& readPosition, bool& readFailed);

    TSoundFile& FFile;
    const std::string FMediaName;
    TPeakLevel FLevel;
    std::unique_ptr<TRun> FRun;
    std::int64_t FStoppedPosition = 0;
    std::uint64_t FStoppedFramesPlayed = 0;
    std::uint64_t FStoppedUnderruns = 0;
    const char* FBackend = "none";
};

} // namespace mmsystem
