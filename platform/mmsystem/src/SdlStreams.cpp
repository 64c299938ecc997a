#include "SdlStreams.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>

#include "WaveOutVolume.h"

namespace mmsystem {

namespace {

using namespace std::chrono_literals;

constexpr int OutputChannels = 2;
// SDL2 tells of a lost device only through its status, which the owner looks at this often.
constexpr std::chrono::milliseconds StatusInterval = 250ms;
// The output keeps this much sound between the owner and the callback, and wakes the owner for
// more when half of it has been played; the input wakes its owner for every quarter.
constexpr int OutputRingMilliseconds = 1000;
// After the last frame, the device still plays what it was handed: the stream ends once the
// callback has filled this many buffers of silence after it.
constexpr int BuffersAfterLastFrame = 2;

// The smallest power of two of sample frames that covers about 20 ms at the rate.
Uint16 DeviceBufferFrames(int rate)
{
    Uint16 frames = 64;
    while (frames < 4096 && frames * 50 < rate)
        frames *= 2;
    return frames;
}

// SDL's functions, from its library loaded on first need: it and the display libraries it
// depends on are not loaded into every program that uses this library, only when SDL serves.
struct TSdlLibrary {
    decltype(&SDL_SetHint) SetHint = nullptr;
    decltype(&SDL_SetHintWithPriority) SetHintWithPriority = nullptr;
    decltype(&SDL_InitSubSystem) InitSubSystem = nullptr;
    decltype(&SDL_QuitSubSystem) QuitSubSystem = nullptr;
    decltype(&SDL_OpenAudioDevice) OpenAudioDevice = nullptr;
    decltype(&SDL_CloseAudioDevice) CloseAudioDevice = nullptr;
    decltype(&SDL_PauseAudioDevice) PauseAudioDevice = nullptr;
    decltype(&SDL_GetAudioDeviceStatus) GetAudioDeviceStatus = nullptr;

    // The library's name on Linux for every SDL2 release.
    static constexpr const char* FileName = "libSDL2-2.0.so.0";

    bool Load()
    {
        void* library = dlopen(FileName, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return false;
        const bool complete = Find(library, "SDL_SetHint", SetHint) &&
                              Find(library, "SDL_SetHintWithPriority", SetHintWithPriority) &&
                              Find(library, "SDL_InitSubSystem", InitSubSystem) &&
                              Find(library, "SDL_QuitSubSystem", QuitSubSystem) &&
                              Find(library, "SDL_OpenAudioDevice", OpenAudioDevice) &&
                              Find(library, "SDL_CloseAudioDevice", CloseAudioDevice) &&
                              Find(library, "SDL_PauseAudioDevice", PauseAudioDevice) &&
                              Find(library, "SDL_GetAudioDeviceStatus", GetAudioDeviceStatus);
        if (!complete)
            dlclose(library);
        return complete;
    }

    template <typename Function>
    static bool Find(void* library, const char* name, Function& function)
    {
        function = reinterpret_cast<Function>(dlsym(library, name));
        return function != nullptr;
    }
};

// SDL's audio for the whole process: its library, loaded on first need, and its audio subsystem,
// started by the first open device and stopped with the last, so that a later start reads SDL's
// driver settings from the environment again. SDL counts the uses of a subsystem and keeps its
// table of open devices without a lock of its own: every start, stop, open and close goes
// through this one lock. Never destroyed: the exit's close of the devices still uses it.
class TSdlAudio {
public:
    static TSdlAudio& Instance()
    {
        static TSdlAudio* audio = new TSdlAudio;
        return *audio;
    }

    // A paused device; 0 when SDL is not installed or no device opens.
    SDL_AudioDeviceID Open(bool capture, const SDL_AudioSpec& wanted)
    {
        std::lock_guard lock(FMutex);
        if (!FLoaded || (FDevices == 0 && !StartSubsystem()))
            return 0;
        SDL_AudioSpec obtained{};
        const SDL_AudioDeviceID id = FLibrary.OpenAudioDevice(nullptr, capture ? 1 : 0, &wanted, &obtained, 0);
        if (id != 0)
            ++FDevices;
        else if (FDevices == 0)
            FLibrary.QuitSubSystem(SDL_INIT_AUDIO);
        return id;
    }

    void Close(SDL_AudioDeviceID id)
    {
        std::lock_guard lock(FMutex);
        FLibrary.CloseAudioDevice(id);
        if (--FDevices == 0)
            FLibrary.QuitSubSystem(SDL_INIT_AUDIO);
    }

    // For the calls on an open device, which SDL serialises with the device's own lock.
    const TSdlLibrary& Library() const { return FLibrary; }

private:
    TSdlAudio() : FLoaded(FLibrary.Load()) {}

    bool StartSubsystem()
    {
        // SDL must not take over SIGINT and SIGTERM from the program that uses this library.
        FLibrary.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        FLibrary.SetHintWithPriority(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Tonwerk", SDL_HINT_DEFAULT);
        return FLibrary.InitSubSystem(SDL_INIT_AUDIO) == 0;
    }

    std::mutex FMutex;
    TSdlLibrary FLibrary;
    const bool FLoaded;
    unsigned FDevices = 0; // the lock's
};

// An opened SDL device, paused, closed on destruction.
class TSdlDevice {
public:
    bool Open(bool capture, const SDL_AudioSpec& wanted)
    {
        FId = TSdlAudio::Instance().Open(capture, wanted);
        return FId != 0;
    }
    ~TSdlDevice()
    {
        if (FId != 0)
            TSdlAudio::Instance().Close(FId);
    }
    void SetPaused(bool paused) { Sdl().PauseAudioDevice(FId, paused ? 1 : 0); }
    bool Lost() const { return Sdl().GetAudioDeviceStatus(FId) == SDL_AUDIO_STOPPED; }

private:
    static const TSdlLibrary& Sdl() { return TSdlAudio::Instance().Library(); }

    SDL_AudioDeviceID FId = 0;
};

// ---- output ----

class TSdlOutputStream final : public TOutputStream {
public:
    TSdlOutputStream(int rate, TWakeSignal& wake)
        : FWake(wake), FRing(static_cast<std::size_t>(rate) * OutputRingMilliseconds / 1000, OutputChannels * sizeof(std::int16_t)),
          FBufferFrames(DeviceBufferFrames(rate)), FRate(rate)
    {
    }

    bool Open()
    {
        SDL_AudioSpec wanted{};
        wanted.freq = FRate;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = OutputChannels;
        wanted.samples = FBufferFrames;
        wanted.callback = &TSdlOutputStream::Callback;
        wanted.userdata = this;
        return FDevice.Open(false, wanted);
    }

    ~TSdlOutputStream() override { FDevice.SetPaused(true); }

    const char* Backend() const override { return "sdl"; }
    std::size_t Writable() override { return FRing.Writable(); }
    void Write(const std::int16_t* frames, std::size_t count) override { FRing.Write(frames, count); }
    void Start() override { FDevice.SetPaused(false); }
    void Pause() override { FDevice.SetPaused(true); }

    void Restart() override
    {
        // Once paused, the callback does not run until the next Start.
        FDevice.SetPaused(true);
        FRing.Reset();
        FDraining.store(false, std::memory_order_relaxed);
        FEnded.store(false, std::memory_order_relaxed);
        FSilentBuffers = 0;
        FHanded.store(0, std::memory_order_relaxed);
        FUnderruns.store(0, std::memory_order_relaxed);
    }

    void Drain() override { FDraining.store(true, std::memory_order_release); }
    bool Ended() override { return FEnded.load(std::memory_order_acquire); }
    bool Failed() override { return FDevice.Lost(); }

    std::uint64_t FramesHeard() override
    {
        // The device plays one buffer while the callback fills the next.
        const std::uint64_t handed = FHanded.load(std::memory_order_relaxed);
        if (Ended())
            return handed;
        return handed > FBufferFrames ? handed - FBufferFrames : 0;
    }

    std::uint64_t UnderrunFrames() override { return FUnderruns.load(std::memory_order_relaxed); }
    std::optional<std::chrono::milliseconds> FailureCheckInterval() const override { return StatusInterval; }

private:
    static void SDLCALL Callback(void* self, Uint8* stream, int length)
    {
        const auto frames = static_cast<std::size_t>(length) / (OutputChannels * sizeof(std::int16_t));
        static_cast<TSdlOutputStream*>(self)->Mix(reinterpret_cast<std::int16_t*>(stream), frames);
    }

    // The audio thread: copies from the ring and scales each channel by the wave-output volume.
    void Mix(std::int16_t* output, std::size_t frames)
    {
        const std::uint32_t volume = WaveOutVolume.load(std::memory_order_relaxed);
        const auto left = static_cast<std::int32_t>(volume & 0xFFFF);
        const auto right = static_cast<std::int32_t>(volume >> 16);
        const std::size_t got = FRing.Read(output, frames);
        for (std::size_t frame = 0; frame < got; ++frame) {
            output[2 * frame] = static_cast<std::int16_t>(output[2 * frame] * left / 65535);
            output[2 * frame + 1] = static_cast<std::int16_t>(output[2 * frame + 1] * right / 65535);
        }
        if (got < frames) {
            std::memset(output + got * OutputChannels, 0, (frames - got) * OutputChannels * sizeof(std::int16_t));
            if (!FDraining.load(std::memory_order_acquire))
                FUnderruns.fetch_add(frames - got, std::memory_order_relaxed);
            else if (got == 0 && ++FSilentBuffers >= BuffersAfterLastFrame && !FEnded.exchange(true))
                FWake.Notify();
        }
        FHanded.fetch_add(got, std::memory_order_relaxed);
        // Half the ring played: time for the owner to fill it again.
        const std::size_t readable = FRing.Readable();
        if (readable < FRing.Capacity() / 2 && readable + got >= FRing.Capacity() / 2)
            FWake.Notify();
    }

    TWakeSignal& FWake;
    TFrameRing FRing;
    const Uint16 FBufferFrames;
    const int FRate;
    std::atomic<bool> FDraining{false};
    std::atomic<bool> FEnded{false};
    int FSilentBuffers = 0; // the callback's, and Restart's while the callback does not run
    std::atomic<std::uint64_t> FHanded{0};
    std::atomic<std::uint64_t> FUnderruns{0};
    // Last: closed first, so that the callback never runs on a part-destroyed stream.
    TSdlDevice FDevice;
};

// ---- input ----

class TSdlInputStream final : public TInputStream {
public:
    explicit TSdlInputStream(const TInputRequest& request) : FFormat(request.Format), FCaptured(request) {}

    bool Open()
    {
        SDL_AudioSpec wanted{};
        wanted.freq = static_cast<int>(FFormat.SamplesPerSec);
        wanted.format = FFormat.BitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
        wanted.channels = static_cast<Uint8>(FFormat.Channels);
        wanted.samples = DeviceBufferFrames(wanted.freq);
        wanted.callback = &TSdlInputStream::Callback;
        wanted.userdata = this;
        if (!FDevice.Open(true, wanted))
            return false;
        FDevice.SetPaused(false);
        return true;
    }

    ~TSdlInputStream() override { FDevice.SetPaused(true); }

    const char* Backend() const override { return "sdl"; }

    std::uint64_t Finish(std::chrono::milliseconds) override
    {
        // Once paused, the callback does not run again: what it took is in the ring.
        FDevice.SetPaused(true);
        FCaptured.Wake().Notify();
        return FCaptured.Taken();
    }

    bool Failed() override { return FDevice.Lost(); }
    std::uint64_t FramesTaken() override { return FCaptured.Taken(); }
    std::uint64_t LostFrames() override { return FCaptured.Lost(); }
    std::optional<std::chrono::milliseconds> FailureCheckInterval() const override { return StatusInterval; }

private:
    // The audio thread.
    static void SDLCALL Callback(void* self, Uint8* stream, int length)
    {
        auto* input = static_cast<TSdlInputStream*>(self);
        input->FCaptured.Take(stream, static_cast<std::size_t>(length) / input->FCaptured.FrameBytes());
    }

    const TWaveFormat FFormat;
    TCapturedFrames FCaptured;
    TSdlDevice FDevice;
};

} // namespace

MCIERROR OpenSdlOutputStream(const TOutputRequest& request, std::unique_ptr<TOutputStream>& stream)
{
    auto output = std::make_unique<TSdlOutputStream>(request.Rate, request.Wake);
    if (!output->Open())
        return MCIERR_NO_OUTPUT_DEVICE;
    stream = std::move(output);
    return 0;
}

MCIERROR OpenSdlInputStream(const TInputRequest& request, std::unique_ptr<TInputStream>& stream)
{
    auto input = std::make_unique<TSdlInputStream>(request);
    if (!input->Open())
        return MCIERR_NO_INPUT_DEVICE;
    stream = std::move(input);
    return 0;
}

} // namespace mmsystem
