/*
 * Plays a range of a sound file through an output stream, with one worker thread per run. Start
 * opens the stream and launches the worker, which fills the stream, starts it unless paused,
 * refills it as room appears, then drains it and reports the end through onEnd. Stop joins the
 * worker and keeps the last figures for the getters to return while there is no run.
 */
#include "Playback.h"

#include <algorithm>
#include <array>
#include <system_error>

namespace mmsystem {

namespace {

constexpr std::size_t ReadChunkFrames = 4096;
// The level is the peak of this much sound before the frame being heard.
constexpr int LevelSpanMilliseconds = 50;

} // namespace

TPlayback::TPlayback(TSoundFile& file, std::string mediaName)
    : FFile(file), FMediaName(std::move(mediaName)), FLevel(file.Rate())
{
}

MCIERROR TPlayback::Start(std::int64_t from, std::int64_t to, bool paused, TEndHandler onEnd)
{
    auto run = std::make_unique<TRun>();
    run->From = from;
    // Keeps To - From from going negative, as Position and Fill cast such differences to unsigned:
    // 300 to 200 becomes an empty range at 300.
    run->To = std::max(from, to);
    run->Paused = paused;
    const TOutputRequest request{FFile.Rate(), run->Wake, FMediaName.c_str()};
    MCIERROR result = OpenOutputStream(request, run->Stream);
    if (result != 0 && FRun) {
        // An output that takes one stream only (some of SDL's drivers): the new run needs the
        // old one's.
        Stop();
        result = OpenOutputStream(request, run->Stream);
    }
    if (result != 0)
        return result;
    try {
        // The worker waits for Go, so it leaves FFile and FLevel alone while the old run's worker
        // may still use them. Launching it before Stop means that a failure here does not itself
        // end the old run.
        run->Worker = std::thread(&TPlayback::Work, this, std::ref(*run), std::move(onEnd));
    } catch (const std::system_error&) {
        return MCIERR_OUT_OF_RESOURCES;
    }
    // From here nothing fails: the new run takes over once the one before has ended.
    Stop();
    FLevel.Clear();
    FBackend = run->Stream->Backend();
    FRun = std::move(run);
    FRun->Go = true;
    FRun->Wake.Notify();
    return 0;
}

void TPlayback::Pause()
{
    if (!FRun)
        return;
    // Until the worker has set Started, only the flag changes and the worker acts on it; the mutex
    // keeps that decision and this one apart.
    std::lock_guard lock(FRun->StartMutex);
    FRun->Paused = true;
    if (FRun->Started)
        FRun->Stream->Pause();
}

void TPlayback::Resume()
{
    if (!FRun)
        return;
    std::lock_guard lock(FRun->StartMutex);
    FRun->Paused = false;
    if (FRun->Started)
        FRun->Stream->Start();
}

void TPlayback::Stop()
{
    if (!FRun)
        return;
    FRun->StopRequested = true;
    FRun->Wake.Notify();
    // Must not be reached from onEnd, which runs on this very worker: a thread cannot join itself.
    FRun->Worker.join();
    // Read after the join, when the worker is done, and before the reset destroys the stream.
    FStoppedPosition = Position();
    FStoppedFramesPlayed = FRun->Stream->FramesHeard();
    FStoppedUnderruns = FRun->Stream->UnderrunFrames();
    FRun.reset();
}

std::int64_t TPlayback::Position() const
{
    if (!FRun)
        return FStoppedPosition;
    // Capped at the range's length: from 1000 to 5000 with 4200 frames heard gives 5000, not 5200.
    const auto heard = static_cast<std::int64_t>(std::min<std::uint64_t>(
        FRun->Stream->FramesHeard(), static_cast<std::uint64_t>(FRun->To - FRun->From)));
    return FRun->From + heard;
}

std::uint32_t TPlayback::Level() const
{
    if (!FRun || FRun->Paused || FRun->Stream->Ended())
        return 0;
    // At 44100 frames a second this is 2205 frames.
    const auto span = static_cast<std::uint64_t>(FFile.Rate()) * LevelSpanMilliseconds / 1000;
    return FLevel.Peak(static_cast<std::uint64_t>(Position()), span);
}

std::uint64_t TPlayback::FramesPlayed() const
{
    return FRun ? FRun->Stream->FramesHeard() : FStoppedFramesPlayed;
}

std::uint64_t TPlayback::UnderrunFrames() const
{
    return FRun ? FRun->Stream->UnderrunFrames() : FStoppedUnderruns;
}

void TPlayback::Work(TRun& run, TEndHandler onEnd)
{
    while (!run.Go && !run.StopRequested)
        run.Wake.Wait();
    if (run.StopRequested)
        return;
    TOutputStream& stream = *run.Stream;
    std::int64_t readPosition = run.From;
    bool readFailed = !FFile.Seek(run.From);
    // The first frames go in before the sound starts: no gap at the start.
    bool reading = !readFailed && Fill(run, readPosition, readFailed);
    if (!reading)
        stream.Drain();
    {
        std::lock_guard lock(run.StartMutex);
        if (!run.Paused)
            stream.Start();
        run.Started = true;
    }
    while (!run.StopRequested) {
        if (stream.Failed()) {
            onEnd(true);
            return;
        }
        if (reading) {
            reading = Fill(run, readPosition, readFailed);
            if (!reading)
                stream.Drain();
        } else if (stream.Ended()) {
            onEnd(readFailed);
            return;
        }
        run.Wake.Wait(stream.FailureCheckInterval());
    }
}

bool TPlayback::Fill(TRun& run, std::int64_t& readPosition, bool& readFailed)
{
    std::array<std::int16_t, ReadChunkFrames * 2> chunk;
    // Returns true once the stream is full, false when nothing more can be read. Room for 10000
    // frames is filled as 4096, 4096 and 1808 if the file delivers each in full.
    while (std::size_t room = run.Stream->Writable()) {
        const auto remaining = static_cast<std::uint64_t>(run.To - readPosition);
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>({room, ReadChunkFrames, remaining}));
        const std::size_t read = wanted > 0 ? FFile.ReadStereo(chunk.data(), wanted) : 0;
        if (read == 0) {
            // The end of the range or of the file, or a read error: play what came before.
            readFailed = FFile.ReadFailed();
            return false;
        }
        // Indexed by file position, as Level looks it up, and stored before the frames can be
        // heard.
        FLevel.AddStereo16(static_cast<std::uint64_t>(readPosition), chunk.data(), read);
        run.Stream->Write(chunk.data(), read);
        readPosition += static_cast<std::int64_t>(read);
    }
    return true;
}

} // namespace mmsystem
