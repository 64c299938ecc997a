// SDL's audio subsystem, started on first need and stopped when no device uses it any more, so
// that a later start reads SDL's driver settings from the environment again.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace mmsystem {

// One use of the audio subsystem; SDL counts the uses. Call from the command thread only.
class TAudioSystemUse {
public:
    TAudioSystemUse() = default;
    ~TAudioSystemUse() { Release(); }
    TAudioSystemUse(const TAudioSystemUse&) = delete;
    TAudioSystemUse& operator=(const TAudioSystemUse&) = delete;

    // Starts the subsystem unless this use holds it already; false when SDL has no driver.
    bool Acquire();
    void Release();

private:
    bool FHeld = false;
};

// The smallest power of two of sample frames that covers about 20 ms at the rate: SDL's buffer.
std::uint16_t DeviceBufferFrames(int rate);

// An opened SDL audio device, closed on destruction. Opened paused.
class TSdlAudioDevice {
public:
    TSdlAudioDevice() = default;
    ~TSdlAudioDevice() { Close(); }
    TSdlAudioDevice(const TSdlAudioDevice&) = delete;
    TSdlAudioDevice& operator=(const TSdlAudioDevice&) = delete;

    // Opens the default output or capture device in exactly this format; SDL converts from what
    // the hardware has. False when no device could be opened.
    bool Open(bool capture, const SDL_AudioSpec& wanted);
    void Close();
    bool IsOpen() const { return FId != 0; }

    void SetPaused(bool paused);
    // True once SDL has lost the device (unplugged, sound server gone). Safe from a worker thread
    // while the device stays open.
    bool IsLost() const;

private:
    SDL_AudioDeviceID FId = 0;
};

} // namespace mmsystem
