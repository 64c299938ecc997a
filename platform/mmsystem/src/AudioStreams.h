// The sound output and input as the playback and capture see them: one small interface with two
// implementations, a sound server through libpulse (PulseStreams) and SDL's audio devices for
// everything else (SdlStreams). Which one serves is chosen when a stream opens:
// TONWERK_AUDIO=pulse or =sdl forces one; otherwise the sound server whenever one answers, and
// SDL when none runs.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include <mmsystem/MMSystem.h>

#include "FrameRing.h"
#include "PeakLevel.h"
#include "WakeSignal.h"
#include "WaveFormat.h"

namespace mmsystem {

// Plays signed 16-bit stereo frames at one rate. The owner's worker writes what Writable()
// allows, and sleeps on the wake signal given at open, which the stream notifies whenever it
// takes more frames, has ended or has failed. Writable, Write and Drain come from that worker
// only; Start, Pause, Restart and the queries may come from the command thread as well, Restart
// only while no worker runs.
class TOutputStream {
public:
    virtual ~TOutputStream() = default;

    virtual const char* Backend() const = 0;
    // Frames that the stream takes now without blocking; 0 while it holds enough.
    virtual std::size_t Writable() = 0;
    virtual void Write(const std::int16_t* frames, std::size_t count) = 0;
    // Starts the sound, once the first frames are written; also after a pause.
    virtual void Start() = 0;
    // Holds the sound where it is; Start goes on from there.
    virtual void Pause() = 0;
    // Drops every frame not yet heard and holds the sound, as after the open: what is written
    // next plays from the next Start, and the counts below begin again at 0. The device stays
    // open.
    virtual void Restart() = 0;
    // No more frames follow: the stream plays out what it holds and then counts as ended.
    virtual void Drain() = 0;
    // True once, after a drain, the last frame has been heard.
    virtual bool Ended() = 0;
    // True once the device or the sound server is gone or does not answer, or refused what the
    // stream asked of it: the stream plays nothing more.
    virtual bool Failed() = 0;
    // The frames heard since the stream started, as the device or server reports them.
    virtual std::uint64_t FramesHeard() = 0;
    // Frames the device had to fill with silence because no frames were written in time.
    virtual std::uint64_t UnderrunFrames() = 0;
    // How often the owner must look at Failed() by itself: the stream cannot tell it.
    virtual std::optional<std::chrono::milliseconds> FailureCheckInterval() const { return std::nullopt; }
};

// Records frames of a recording format into a ring that the owner empties; notifies the wake
// signal when the ring holds a good part of its room, when the input has been finished and when
// it fails. The level of what comes in is kept in the peak level given at open.
class TInputStream {
public:
    virtual ~TInputStream() = default;

    virtual const char* Backend() const = 0;
    // Someone looks at what comes in (its level, the length so far): from now on the frames
    // come as soon as they are captured, not in the larger pieces that cost less.
    virtual void Watch() {}
    // Ends the input at the frames captured up to now: waits, for at most the bound, until the
    // device or server has delivered them, then takes no more. Returns the frames taken in all.
    virtual std::uint64_t Finish(std::chrono::milliseconds bound) = 0;
    // True once the device or the sound server is gone: no frames come any more.
    virtual bool Failed() = 0;
    // True while the sound server does not answer (frames may come again once it does).
    virtual bool Stalled() { return false; }
    // The frames taken so far, including those lost.
    virtual std::uint64_t FramesTaken() = 0;
    // Frames captured but lost: the ring was full, or the server dropped them.
    virtual std::uint64_t LostFrames() = 0;
    virtual std::optional<std::chrono::milliseconds> FailureCheckInterval() const { return std::nullopt; }
};

struct TOutputRequest {
    int Rate;
    TWakeSignal& Wake;
    // What the stream is called in a desktop's mixer: the file's name.
    const char* MediaName;
};

struct TInputRequest {
    TWaveFormat Format;
    TFrameRing& Ring;
    TPeakLevel& Level;
    TWakeSignal& Wake;
};

// Where an input stream puts what it captures: the ring that the capture's worker empties and the
// peak level, counting the frames taken and those lost because the ring was full. Wakes the
// worker for every quarter of the ring, not for every piece. One writer: the stream's own thread.
class TCapturedFrames {
public:
    explicit TCapturedFrames(const TInputRequest& request)
        : FFormat(request.Format), FRing(request.Ring), FLevel(request.Level), FWake(request.Wake)
    {
    }

    void Take(const void* samples, std::size_t frames);
    // Frames that the device or server captured but could not deliver.
    void CountLost(std::uint64_t frames) { FLost.fetch_add(frames, std::memory_order_relaxed); }
    std::size_t FrameBytes() const { return FRing.FrameBytes(); }
    TWakeSignal& Wake() const { return FWake; }

    // Any thread.
    std::uint64_t Taken() const { return FTaken.load(std::memory_order_relaxed); }
    std::uint64_t Lost() const { return FLost.load(std::memory_order_relaxed); }

private:
    const TWaveFormat FFormat;
    TFrameRing& FRing;
    TPeakLevel& FLevel;
    TWakeSignal& FWake;
    std::atomic<std::uint64_t> FTaken{0};
    std::atomic<std::uint64_t> FLost{0};
};

// Opens an output or input stream, paused (output) or running (input); the error code says why
// none could be opened.
MCIERROR OpenOutputStream(const TOutputRequest& request, std::unique_ptr<TOutputStream>& stream);
MCIERROR OpenInputStream(const TInputRequest& request, std::unique_ptr<TInputStream>& stream);

} // namespace mmsystem
