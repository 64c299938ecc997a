#include "Capture.h"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace mmsystem {

namespace {

using namespace std::chrono_literals;

using TClock = std::chrono::steady_clock;

// Room for this much sound in the ring: what the worker may fall behind, and what a sound
// server may deliver at once after a stall, before frames are lost.
constexpr std::uint32_t RingSeconds = 8;
// A stop waits at most this long for frames captured before it that are still on their way.
constexpr std::chrono::milliseconds FinishBound = 90ms;
// The worker writes what has come in at least this often, so that a process that dies loses no
// more than its last second (this, and what its input still held), and puts header and samples
// on the disk this often, so that a loss of power loses about the last second.
constexpr std::chrono::milliseconds WriteInterval = 500ms;
constexpr std::chrono::milliseconds SyncInterval = 1000ms;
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
    FWritingFailed = false;
    FWrittenOfFailedPiece = 0;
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
    FLostBefore += FStream->LostFrames() + UnwrittenFrames();
    FStream.reset();
}

std::uint64_t TCapture::PendingFrames() const
{
    if (FStream)
        FStream->Watch();
    return FRing && !FWritingFailed ? FRing->Readable() : 0;
}

std::uint64_t TCapture::UnwrittenFrames() const
{
    return FRing && FWritingFailed ? FRing->Readable() - FWrittenOfFailedPiece : 0;
}

std::uint64_t TCapture::LostFrames() const
{
    return FLostBefore + (FStream ? FStream->LostFrames() + UnwrittenFrames() : 0);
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
    bool reported = false; // a stall is told once
    TClock::time_point nextSync = TClock::now() + SyncInterval;
    for (;;) {
        const bool stopping = FStopRequested;
        const bool lost = !stopping && FStream->Failed();
        if (MCIERROR error = Drain(); error != 0)
            return FailWriting(error);
        if (stopping || lost) {
            // The header tells what the file holds; the disk gets it with the next sync or save.
            if (MCIERROR error = FFile.Checkpoint(false); error != 0)
                return FailWriting(error);
            if (lost)
                FOnFailure(MCIERR_INPUT_LOST, true);
            return;
        }
        if (FStream->Stalled() != reported) {
            reported = !reported;
            if (reported)
                FOnFailure(MCIERR_INPUT_STALLED, false);
        }
        if (TClock::now() >= nextSync) {
            if (MCIERROR error = FFile.Checkpoint(true); error != 0)
                return FailWriting(error);
            nextSync = TClock::now() + SyncInterval;
        }
        FWake.Wait(std::min(FStream->FailureCheckInterval().value_or(WriteInterval), WriteInterval));
    }
}

MCIERROR TCapture::Drain()
{
    const std::size_t frameBytes = FRing->FrameBytes();
    MCIERROR error = 0;
    FRing->TakeInPlace([&](const std::byte* frames, std::size_t count) {
        const std::uint64_t before = FFile.Size();
        error = FFile.Append(frames, count * frameBytes);
        if (error != 0) // the piece stays in the ring, though its first frames are in the file
            FWrittenOfFailedPiece = (FFile.Size() - before) / frameBytes;
        return error == 0;
    });
    return error;
}

void TCapture::FailWriting(MCIERROR error)
{
    FWritingFailed = true;
    FFile.Checkpoint(false); // rewrites the header in place: it needs no room on a full disk
    FOnFailure(error, true);
}

} // namespace mmsystem
