// Streams a sound file to the sound output.
//
// The output device runs at the file's own rate with signed 16-bit stereo samples. A worker
// thread reads the file ahead, as stereo, into a ring of one second; the audio callback only
// takes frames from the ring and scales each channel by the wave-output volume:
// out = sample * channelVolume / 65535, rounded toward zero.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "AudioSystem.h"
#include "FrameRing.h"
#include "SoundFile.h"
#include "WakeSignal.h"

namespace mmsystem {

class TPlayback {
public:
    // Runs on the worker thread once the playback has played its last frame (failed false), or
    // when it cannot go on: the output device is gone or the file could not be read to the end
    // (failed true).
    using TEndHandler = std::function<void(bool failed)>;

    explicit TPlayback(TSoundFile& file);
    ~TPlayback() { Close(); }
    TPlayback(const TPlayback&) = delete;
    TPlayback& operator=(const TPlayback&) = delete;

    // Opens the output device, paused; false when there is none. A device that SDL has lost
    // is closed and opened anew.
    bool Open();
    // Ends what plays now; the device stays open and the position stays.
    void Halt();
    // Plays frames [from, to) of the file; the device must be open. Ends what played before.
    void Start(std::int64_t from, std::int64_t to, TEndHandler onEnd);
    void Pause() { FDevice.SetPaused(true); }
    void Resume() { FDevice.SetPaused(false); }
    // Ends the playback and closes the device; the position stays.
    void Close();

    // The file frame that plays now.
    std::int64_t Position() const { return FStart + static_cast<std::int64_t>(FConsumed.load()); }
    std::uint64_t FramesPlayed() const { return FConsumed.load(); }
    std::uint64_t UnderrunFrames() const { return FUnderruns.load(); }

private:
    static void SDLCALL AudioCallback(void* playback, Uint8* stream, int length);
    void Mix(std::int16_t* output, std::size_t frames);

    void Work();
    // Reads the file into the ring until the ring is full or the range is read.
    void Fill();

    TSoundFile& FFile;
    TSdlAudioDevice FDevice;
    TFrameRing FRing;
    std::vector<std::int16_t> FReadBuffer;
    std::thread FWorker;
    TWakeSignal FWake;
    TEndHandler FOnEnd;

    // Written by the command thread while neither the worker nor the callback runs.
    std::int64_t FStart = 0;
    std::int64_t FEnd = 0;
    // The worker's.
    std::int64_t FReadPosition = 0;

    std::atomic<bool> FStopRequested{false};
    std::atomic<bool> FInputDone{false}; // the worker has put the range's last frame into the ring
    bool FInputFailed = false;           // the worker's: the file could not be read to the end
    std::atomic<bool> FDrained{false};   // the callback has taken it out
    std::atomic<std::uint64_t> FConsumed{0};
    std::atomic<std::uint64_t> FUnderruns{0};
};

} // namespace mmsystem
