#include "Capture.h"

#include <chrono>
#include <system_error>

namespace mmsystem {

namespace {

using namespace std::chrono_literals;

// Room for this much sound in the ring: what the worker may fall behind, and what a sound
// server may deliver at once after a stall, before frames are lost.
constexpr std::uint32_t RingSeconds = 8;
// The longest a stop waits for frames captured before it that are still on their way: PipeWire
// hands over the last frames of a recording that got them in large pieces within two of its
// periods of 43 ms, seldom four of 21 ms; a stop still returns within 100 ms.
constexpr std::chrono::milliseconds FinishBound = 90ms;
constexpr int LevelSpanMilliseconds = 50;

} // namespace

MCIERROR TCapture::Start(const TWaveFormat& format, TFailureHandler onFailure)
{
    Stop();
    FFormat = format;
    FRing = std::make_unique<TFrameRing>(format.SamplesPerSec * RingSeconds, format.BlockAlign());
    FLevel = std::make_unique<TPeakLevel>(static_cast<int>(format.SamplesPerSec));
    std::unique_ptr<TInputStream> stream;
    if (MCIERROR result = OpenInputStream({format, *FRing, *FLevel, FWake}, stream); result != 0)
        return result;
    FOnFailure = std::move(onFailure);
    FStopRequested = false;
    FStream = std::move(stream);
    try {
        FWorker = std::thread(&TCapture::Work, this);
    } catch (const std::system_error&) {
        FStream.reset();
        return MCIERR_OUT_OF_RESOURCES;
    }
    FBackend = FStream->Backend();
    return 0;
}

void TCapture::Stop()
{
    if (!FStream)
        return;
    FStream->Finish(FinishBound);
    FStopRequested = true;
    FWake.Notify();
    FWorker.join();
    FLostBefore += FStream->LostFrames();
    FStream.reset();
}

std::uint64_t TCapture::PendingFrames() const
{
    if (FStream)
        FStream->Watch();
    return FRing ? FRing->Readable() : 0;
}

std::uint32_t TCapture::Level() const
{
    if (!FStream)
        return 0;
    FStream->Watch();
    const std::uint64_t span = FFormat.SamplesPerSec * LevelSpanMilliseconds / 1000;
    return FLevel->Peak(FStream->FramesTaken(), span);
}

bool TCapture::Stalled() const
{
    return FStream && FStream->Stalled();
}

void TCapture::Work()
{
    bool reported = false; // a failure is told once
    for (;;) {
        const bool stopping = FStopRequested;
        if (!Drain()) {
            FOnFailure(true);
            return;
        }
        if (stopping)
            return;
        if (FStream->Failed()) {
            Drain();
            FOnFailure(true);
            return;
        }
        if (FStream->Stalled() != reported) {
            reported = !reported;
            if (reported)
                FOnFailure(false);
        }
        FWake.Wait(FStream->FailureCheckInterval());
    }
}

bool TCapture::Drain()
{
    const std::size_t frameBytes = FRing->FrameBytes();
    return FRing->TakeInPlace(
        [&](const std::byte* frames, std::size_t count) { return FFile.Append(frames, count * frameBytes); });
}

} // namespace mmsystem
