// Records from the sound input into a recording file.
//
// The input device is opened in the recording's own format (SDL converts from the hardware's).
// The audio callback only copies the frames into a ring of a few seconds and counts the frames
// that did not fit; a worker thread appends the ring's frames to the recording file, so memory
// stays the same however long the recording runs.
//
// A capture device hands its frames over late, and how late varies: SDL gives them a buffer at
// a time, and a sound server queues them on the way. SDL 2.26's PulseAudio backend takes one
// fragment of a few milliseconds from its queue per wake-up of its main loop, so its queue
// grows to tenths of a second, under load to seconds; closing the device drops what the queue
// holds. The same backend throws away what it captures while SDL's thread finds the device
// paused, and once it has begun that it goes on long after the unpause (for seconds). Hence:
// - the device is unpaused right after it opens, and a start waits until it delivers; one
//   that delivers nothing for StartPatience is opened anew (at most StartAttempts times);
// - the recording holds the sound from its first delivered frame on: the first callback's
//   frames are taken as captured just before it, though not before the unpause;
// - a stop lets the device deliver the frames that the time from that first frame to the stop
//   implies, for at most DrainPatience, and takes no frame beyond them: the rest was captured
//   after the stop. Frames that a device delivered faster than real time before the stop (SDL's
//   disk driver without delay) stay.
#pragma once

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "AudioSystem.h"
#include "FrameRing.h"
#include "RecordingFile.h"
#include "WakeSignal.h"
#include "WaveFormat.h"

namespace mmsystem {

class TCapture {
public:
    // Runs on the worker thread when the input device is gone or the recording file cannot be
    // written; the capture has stopped taking frames then.
    using TFailureHandler = std::function<void()>;

    // How long a start waits for the device's first frames before it opens the device anew,
    // how often it tries, and the longest a stop waits for frames the device still holds.
    static constexpr std::chrono::milliseconds StartPatience{150};
    static constexpr int StartAttempts = 3;
    static constexpr std::chrono::milliseconds DrainPatience{2000};

    explicit TCapture(TRecordingFile& file) : FFile(file) {}
    ~TCapture() { Stop(); }
    TCapture(const TCapture&) = delete;
    TCapture& operator=(const TCapture&) = delete;

    // Opens the input device in the format and starts it: from here on its frames go into the
    // ring. Returns once it delivers (or after the last attempt); false when there is none.
    bool Open(const TWaveFormat& format);
    // Starts writing the frames to the file; the device must be open.
    void Run(TFailureHandler onFailure);
    // Stops taking frames: waits until the device has delivered the frames up to now, writes
    // what the ring holds and closes the device.
    void Stop();

    std::uint64_t LostFrames() const { return FLost.load(); }

private:
    using TClock = std::chrono::steady_clock;
    // No frame delivered yet.
    static constexpr std::int64_t NoDelivery = std::numeric_limits<std::int64_t>::min();

    static std::int64_t Microseconds(TClock::time_point time);
    // One attempt: opens the device, unpauses it and waits for its first frames; false when
    // they did not come. The device stays open either way, unless it could not be opened.
    bool StartDevice(const SDL_AudioSpec& wanted, bool& opened);
    // Ends the taking of frames at those that the time from the first delivered frame to now
    // implies (or at those taken already, if there are more) and waits until they are taken.
    void AwaitFramesUpToNow();

    static void SDLCALL AudioCallback(void* capture, Uint8* stream, int length);
    void Take(const Uint8* stream, std::size_t frames);

    void Work();
    // Moves the ring's frames into the file; false when the file cannot be written.
    bool Drain();

    TRecordingFile& FFile;
    TSdlAudioDevice FDevice;
    std::unique_ptr<TFrameRing> FRing;
    std::vector<Uint8> FWriteBuffer;
    std::thread FWorker;
    TWakeSignal FWake;
    TFailureHandler FOnFailure;
    std::uint32_t FRate = 0;
    bool FCapturing = false; // the device runs and takes frames; command thread only
    std::int64_t FStart = 0; // when the device was unpaused, in microseconds of TClock

    std::atomic<bool> FStopRequested{false};
    std::atomic<bool> FHalted{false}; // the callback drops what comes: the capture has failed
    std::atomic<std::uint64_t> FLost{0};
    // Written by the callback only: the frames of this start that it took (including those
    // lost), and when the first of them was captured. FLimit: the most it takes.
    std::atomic<std::uint64_t> FTaken{0};
    std::atomic<std::int64_t> FFirstFrameTime{NoDelivery};
    std::atomic<std::uint64_t> FLimit{0};
};

} // namespace mmsystem
