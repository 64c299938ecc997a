#include "Playback.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>

#include "WaveOutVolume.h"

namespace mmsystem {

namespace {

constexpr std::size_t ReadChunkFrames = 4096;
constexpr std::size_t MinimumRingFrames = 8192;
constexpr int OutputChannels = 2;
constexpr std::chrono::milliseconds WorkerPollInterval{20};

std::int16_t Scale(std::int32_t sample, std::int32_t volume)
{
    return static_cast<std::int16_t>(sample * volume / 65535);
}

} // namespace

TPlayback::TPlayback(TSoundFile& file)
    : FFile(file),
      FRing(std::max<std::size_t>(MinimumRingFrames, file.Rate()), sizeof(std::int16_t) * OutputChannels),
      FReadBuffer(ReadChunkFrames * OutputChannels)
{
}

bool TPlayback::Open()
{
    if (FDevice.IsOpen() && !FDevice.IsLost())
        return true;
    Close();
    SDL_AudioSpec wanted{};
    wanted.freq = FFile.Rate();
    wanted.format = AUDIO_S16SYS;
    wanted.channels = OutputChannels;
    wanted.samples = DeviceBufferFrames(wanted.freq);
    wanted.callback = &TPlayback::AudioCallback;
    wanted.userdata = this;
    return FDevice.Open(false, wanted);
}

void TPlayback::Start(std::int64_t from, std::int64_t to, TEndHandler onEnd)
{
    Halt();
    FRing.Clear();
    FStart = from;
    FEnd = std::max(from, to);
    FReadPosition = from;
    FConsumed = 0;
    FDrained = false;
    FInputFailed = !FFile.Seek(from);
    FInputDone = FInputFailed;
    // A full ring before the device starts: no underrun at the start, however fast the device.
    Fill();
    FOnEnd = std::move(onEnd);
    FStopRequested = false;
    FWorker = std::thread(&TPlayback::Work, this);
    FDevice.SetPaused(false);
}

void TPlayback::Close()
{
    Halt();
    FDevice.Close();
}

void TPlayback::Halt()
{
    // Once paused, the callback does not run again until Start.
    FDevice.SetPaused(true);
    FStopRequested = true;
    FWake.Notify();
    if (FWorker.joinable())
        FWorker.join();
}

void TPlayback::Work()
{
    while (!FStopRequested) {
        Fill();
        if (FDrained) {
            FOnEnd(FInputFailed);
            return;
        }
        if (FDevice.IsLost()) {
            FOnEnd(true);
            return;
        }
        FWake.Wait(WorkerPollInterval);
    }
}

void TPlayback::Fill()
{
    while (!FInputDone) {
        const std::size_t room = FRing.Writable();
        if (room == 0)
            return;
        const auto remaining = static_cast<std::uint64_t>(FEnd - FReadPosition);
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(std::min(room, ReadChunkFrames), remaining));
        const std::size_t read = wanted > 0 ? FFile.ReadStereo(FReadBuffer.data(), wanted) : 0;
        if (read == 0) {
            // The end of the range or of the file, or a read error: play what came before.
            FInputFailed = FFile.ReadFailed();
            FInputDone.store(true, std::memory_order_release);
            return;
        }
        FRing.Write(FReadBuffer.data(), read);
        FReadPosition += static_cast<std::int64_t>(read);
    }
}

void SDLCALL TPlayback::AudioCallback(void* playback, Uint8* stream, int length)
{
    const auto frames = static_cast<std::size_t>(length) / (OutputChannels * sizeof(std::int16_t));
    static_cast<TPlayback*>(playback)->Mix(reinterpret_cast<std::int16_t*>(stream), frames);
}

void TPlayback::Mix(std::int16_t* output, std::size_t frames)
{
    const std::uint32_t volume = WaveOutVolume.load(std::memory_order_relaxed);
    const std::int32_t left = static_cast<std::int32_t>(volume & 0xFFFF);
    const std::int32_t right = static_cast<std::int32_t>(volume >> 16);
    std::array<std::int16_t, 512> chunk;
    std::size_t done = 0;
    while (done < frames) {
        const std::size_t wanted = std::min(frames - done, chunk.size() / OutputChannels);
        const std::size_t got = FRing.Read(chunk.data(), wanted);
        if (got == 0)
            break;
        std::int16_t* out = output + done * OutputChannels;
        for (std::size_t frame = 0; frame < got; ++frame) {
            const std::int16_t* in = chunk.data() + frame * OutputChannels;
            out[2 * frame] = Scale(in[0], left);
            out[2 * frame + 1] = Scale(in[1], right);
        }
        done += got;
    }
    if (done < frames) {
        std::memset(output + done * OutputChannels, 0, (frames - done) * OutputChannels * sizeof(std::int16_t));
        if (FInputDone.load(std::memory_order_acquire) && FRing.Readable() == 0)
            FDrained = true;
        else
            FUnderruns.fetch_add(frames - done, std::memory_order_relaxed);
    }
    FConsumed.fetch_add(done, std::memory_order_relaxed);
    FWake.Notify();
}

} // namespace mmsystem
