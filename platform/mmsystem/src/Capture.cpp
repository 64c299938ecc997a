#include "Capture.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace mmsystem {

namespace {

// Room for this much sound in the ring: what the worker may fall behind before frames are lost.
constexpr std::uint32_t RingSeconds = 4;
constexpr std::size_t WriteChunkFrames = 16384;
constexpr std::chrono::milliseconds WorkerPollInterval{20};
// How often a start or a stop looks whether the device has delivered what it waits for.
constexpr std::chrono::milliseconds DevicePollInterval{1};

} // namespace

std::int64_t TCapture::Microseconds(TClock::time_point time)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(time.time_since_epoch()).count();
}

bool TCapture::Open(const TWaveFormat& format)
{
    Stop();
    FRate = format.SamplesPerSec;
    FRing = std::make_unique<TFrameRing>(format.SamplesPerSec * RingSeconds, format.BlockAlign());
    FWriteBuffer.assign(WriteChunkFrames * format.BlockAlign(), 0);
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(format.SamplesPerSec);
    wanted.format = format.BitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    wanted.channels = static_cast<Uint8>(format.Channels);
    wanted.samples = DeviceBufferFrames(wanted.freq);
    wanted.callback = &TCapture::AudioCallback;
    wanted.userdata = this;
    for (int attempt = 1;; ++attempt) {
        bool opened = false;
        if (StartDevice(wanted, opened) || attempt == StartAttempts)
            return opened; // the last device stays, in case it is only slow to start
        if (!opened)
            return false;
        // Nothing of this device goes into the recording: its start is the next one's.
        FCapturing = false;
        FDevice.Close();
    }
}

bool TCapture::StartDevice(const SDL_AudioSpec& wanted, bool& opened)
{
    // Neither the callback nor the worker runs here.
    FRing->Clear();
    FHalted = false;
    FTaken = 0;
    FFirstFrameTime = NoDelivery;
    FLimit = std::numeric_limits<std::uint64_t>::max();
    opened = FDevice.Open(true, wanted);
    if (!opened)
        return false;
    // At once: SDL's PulseAudio backend throws away what it captures while it sees the device
    // paused, and for long after.
    FStart = Microseconds(TClock::now());
    FDevice.SetPaused(false);
    FCapturing = true;
    const TClock::time_point deadline = TClock::now() + StartPatience;
    while (FFirstFrameTime.load() == NoDelivery) {
        if (FDevice.IsLost() || TClock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(DevicePollInterval);
    }
    return true;
}

void TCapture::Run(TFailureHandler onFailure)
{
    FOnFailure = std::move(onFailure);
    FStopRequested = false;
    FWorker = std::thread(&TCapture::Work, this);
}

void TCapture::Stop()
{
    if (FCapturing) {
        FCapturing = false;
        AwaitFramesUpToNow();
    }
    // Once paused, the callback does not run again: the worker's last drain takes every frame.
    FDevice.SetPaused(true);
    FStopRequested = true;
    FWake.Notify();
    if (FWorker.joinable())
        FWorker.join();
    else if (FRing && !FHalted)
        Drain(); // stopped before Run: the frames of the start are in the ring still
    FDevice.Close();
}

void TCapture::AwaitFramesUpToNow()
{
    const TClock::time_point now = TClock::now();
    const std::int64_t first = FFirstFrameTime.load();
    std::uint64_t due = 0;
    if (first != NoDelivery) {
        const auto elapsed = static_cast<std::uint64_t>(std::max<std::int64_t>(Microseconds(now) - first, 0));
        due = elapsed * FRate / 1000000;
    }
    // The callback may take a buffer more while the limit is set; it came before the stop.
    const std::uint64_t limit = std::max(due, FTaken.load());
    FLimit = limit;
    // A worker keeps writing the ring to the file meanwhile, so the wait loses nothing.
    const TClock::time_point deadline = now + DrainPatience;
    while (FTaken.load() < limit && !FHalted && !FDevice.IsLost() && TClock::now() < deadline)
        std::this_thread::sleep_for(DevicePollInterval);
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
    if (FFirstFrameTime.load(std::memory_order_relaxed) == NoDelivery) {
        // The buffer was being captured while it filled: its first frame is its length ago.
        const auto length = static_cast<std::int64_t>(frames * 1000000 / FRate);
        FFirstFrameTime.store(std::max(FStart, Microseconds(TClock::now()) - length), std::memory_order_relaxed);
    }
    // Frames beyond the limit were captured after the stop.
    const std::uint64_t taken = FTaken.load(std::memory_order_relaxed);
    const std::uint64_t limit = FLimit.load(std::memory_order_relaxed);
    if (taken >= limit)
        return;
    frames = static_cast<std::size_t>(std::min<std::uint64_t>(frames, limit - taken));
    const std::size_t written = FRing->Write(stream, frames);
    if (written < frames)
        FLost.fetch_add(frames - written, std::memory_order_relaxed);
    FTaken.store(taken + frames, std::memory_order_relaxed);
    FWake.Notify();
}

} // namespace mmsystem
