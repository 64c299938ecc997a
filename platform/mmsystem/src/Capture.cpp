#include "Capture.h"

#include <chrono>

namespace mmsystem {

namespace {

// Room for this much sound in the ring: what the worker may fall behind before frames are lost.
constexpr std::uint32_t RingSeconds = 4;
constexpr std::size_t WriteChunkFrames = 16384;
constexpr std::chrono::milliseconds WorkerPollInterval{20};

} // namespace

bool TCapture::Open(const TWaveFormat& format)
{
    Stop();
    FRing = std::make_unique<TFrameRing>(format.SamplesPerSec * RingSeconds, format.BlockAlign());
    FWriteBuffer.assign(WriteChunkFrames * format.BlockAlign(), 0);
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(format.SamplesPerSec);
    wanted.format = format.BitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    wanted.channels = static_cast<Uint8>(format.Channels);
    wanted.samples = DeviceBufferFrames(wanted.freq);
    wanted.callback = &TCapture::AudioCallback;
    wanted.userdata = this;
    return FDevice.Open(true, wanted);
}

void TCapture::Run(TFailureHandler onFailure)
{
    FOnFailure = std::move(onFailure);
    FStopRequested = false;
    FHalted = false;
    FWorker = std::thread(&TCapture::Work, this);
    FDevice.SetPaused(false);
}

void TCapture::Stop()
{
    // Once paused, the callback does not run again: the worker's last drain takes every frame.
    FDevice.SetPaused(true);
    FStopRequested = true;
    FWake.Notify();
    if (FWorker.joinable())
        FWorker.join();
    FDevice.Close();
}

void TCapture::Work()
{
    for (;;) {
        const bool stopping = FStopRequested;
        if (!Drain()) {
            FHalted = true;
            FOnFailure();
            return;
        }
        if (stopping)
            return;
        if (FDevice.IsLost()) {
            FHalted = true;
            Drain();
            FOnFailure();
            return;
        }
        FWake.Wait(WorkerPollInterval);
    }
}

bool TCapture::Drain()
{
    const std::size_t frameBytes = FRing->FrameBytes();
    while (const std::size_t frames = FRing->Read(FWriteBuffer.data(), WriteChunkFrames)) {
        if (!FFile.Append(FWriteBuffer.data(), frames * frameBytes))
            return false;
    }
    return true;
}

void SDLCALL TCapture::AudioCallback(void* capture, Uint8* stream, int length)
{
    auto* self = static_cast<TCapture*>(capture);
    self->Take(stream, static_cast<std::size_t>(length) / self->FRing->FrameBytes());
}

void TCapture::Take(const Uint8* stream, std::size_t frames)
{
    if (FHalted.load(std::memory_order_relaxed))
        return;
    const std::size_t taken = FRing->Write(stream, frames);
    if (taken < frames)
        FLost.fetch_add(frames - taken, std::memory_order_relaxed);
    FWake.Notify();
}

} // namespace mmsystem
