// Records from the sound input into a recording file.
//
// The input device is opened in the recording's own format (SDL converts from the hardware's).
// The audio callback only copies the frames into a ring of a few seconds and counts the frames
// that did not fit; a worker thread appends the ring's frames to the recording file, so memory
// stays the same however long the recording runs.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <functional>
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

    explicit TCapture(TRecordingFile& file) : FFile(file) {}
    ~TCapture() { Stop(); }
    TCapture(const TCapture&) = delete;
    TCapture& operator=(const TCapture&) = delete;

    // Opens the input device, paused, in the format; false when there is none.
    bool Open(const TWaveFormat& format);
    // Starts taking frames; the device must be open.
    void Run(TFailureHandler onFailure);
    // Stops taking frames, writes what the ring holds and closes the device.
    void Stop();

    std::uint64_t LostFrames() const { return FLost.load(); }

private:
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

    std::atomic<bool> FStopRequested{false};
    std::atomic<bool> FHalted{false}; // the callback drops what comes: the capture has failed
    std::atomic<std::uint64_t> FLost{0};
};

} // namespace mmsystem
