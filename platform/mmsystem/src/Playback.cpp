/*
 * Plays a range of frames through an output stream, with one worker thread per run. Start launches
 * the worker, which waits until Release says that the output is its own; Work then fills the
 * stream, drains it after the last frame and calls the end handler. The commanding thread owns
 * FRun and FOutput and must join the old worker through EndRun before it restarts or destroys the
 * output.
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
    // An output that failed plays nothing more; a new one takes its place.
    if (FOutput && FOutput->Failed())
        Stop();
    auto run = std::make_unique<TRun>();
    run->From = from;
    // An end before the start becomes an empty range, so the subtractions of From from To never go
    // negative.
    run->To = std::max(from, to);
    run->Paused = paused;
    // Starting the thread can fail, so it is done while the old run is still untouched and can
    // play on.
    if (!Launch(*run, std::move(onEnd)))
        return MCIERR_OUT_OF_RESOURCES;
    if (FOutput) {
        // Once the old worker is joined and the new one still waits, nobody writes to the output
        // or to FLevel, so both can be reset.
        EndRun();
        FOutput->Restart();
    } else {
        const TOutputRequest request{FFile.Rate(), FWake, FMediaName.c_str()};
        if (MCIERROR result = OpenOutputStream(request, FOutput); result != 0) {
            // The waiting worker must be sent home and joined, as destroying a joinable
            // std::thread terminates the program.
            Release(*run, false);
            run->Worker.join();
            return result;
        }
        FBackend = FOutput->Backend();
    }
    // From here nothing fails: the new run has the output to itself.
    FLevel.Clear();
    FRun = std::move(run);
    Release(*FRun, true);
    return 0;
}

bool TPlayback::Launch(TRun& run, TEndHandler onEnd)
{
    try {
        run.Worker = std::thread([this, &run, onEnd = std::move(onEnd)] { Work(run, onEnd); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void TPlayback::Release(TRun& run, bool go)
{
    {
        // Changing the flags under the mutex keeps the worker from missing the signal between its
        // test and its sleep.
        std::lock_guard lock(run.ReleaseMutex);
        run.Go = go;
        run.StopRequested = !go;
    }
    run.Released.notify_one();
}

void TPlayback::Pause()
{
    if (!FRun)
        return;
    // Before the worker's first start only the flag is set; the worker reads it under this mutex
    // and leaves the stream unstarted.
    std::lock_guard lock(FRun->StartMutex);
    FRun->Paused = true;
    if (FRun->Started)
        FOutput->Pause();
}

void TPlayback::Resume()
{
    if (!FRun)
        return;
    std::lock_guard lock(FRun->StartMutex);
    FRun->Paused = false;
    if (FRun->Started)
        FOutput->Start();
}

void TPlayback::EndRun()
{
    if (!FRun)
        return;
    // Set before the signal, so the woken worker sees it. The join means that the end handler,
    // which runs on that worker, must not get here.
    FRun->StopRequested = true;
    FWake.Notify();
    FRun->Worker.join();
    FRun.reset();
}

void TPlayback::Stop()
{
    if (!FRun)
        return;
    // Read while the run still exists, since Position falls back to this very field without one.
    // The counters below likewise need the output before it is reset.
    FStoppedPosition = Position();
    EndRun();
    FStoppedFramesPlayed = FOutput->FramesHeard();
    FStoppedUnderruns = FOutput->UnderrunFrames();
    FOutput.reset();
}

std::int64_t TPlayback::Position() const
{
    if (!FRun)
        return FStoppedPosition;
    // Capped at the length of the range: from 1000 to 5000 with 4500 frames heard gives 5000, not
    // 5500.
    const auto heard = static_cast<std::int64_t>(
        std::min<std::uint64_t>(FOutput->FramesHeard(), static_cast<std::uint64_t>(FRun->To - FRun->From)));
    return FRun->From + heard;
}

std::uint32_t TPlayback::Level() const
{
    if (!FRun || FRun->Paused || FOutput->Ended())
        return 0;
    // At 44100 Hz this is 2205 frames.
    const auto span = static_cast<std::uint64_t>(FFile.Rate()) * LevelSpanMilliseconds / 1000;
    return FLevel.Peak(static_cast<std::uint64_t>(Position()), span);
}

std::uint64_t TPlayback::FramesPlayed() const
{
    return FRun ? FOutput->FramesHeard() : FStoppedFramesPlayed;
}

std::uint64_t TPlayback::UnderrunFrames() const
{
    return FRun ? FOutput->UnderrunFrames() : FStoppedUnderruns;
}

void TPlayback::Work(TRun& run, const TEndHandler& onEnd)
{
    {
        std::unique_lock lock(run.ReleaseMutex);
        run.Released.wait(lock, [&] { return run.Go || run.StopRequested; });
    }
    if (run.StopRequested)
        return;
    TOutputStream& stream = *FOutput;
    std::int64_t readPosition = run.From;
    // A failed seek skips the filling but still drains and starts the stream, so the failure
    // reaches the handler by the normal end.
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
        FWake.Wait(stream.FailureCheckInterval());
    }
}

bool TPlayback::Fill(TRun& run, std::int64_t& readPosition, bool& readFailed)
{
    std::array<std::int16_t, ReadChunkFrames * 2> chunk;
    while (std::size_t room = FOutput->Writable()) {
        const auto remaining = static_cast<std::uint64_t>(run.To - readPosition);
        // With room for 10000 frames and 1500 left in the range, 1500 are read; at the end of the
        // range it is 0.
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>({room, ReadChunkFrames, remaining}));
        const std::size_t read = wanted > 0 ? FFile.ReadStereo(chunk.data(), wanted) : 0;
        if (read == 0) {
            // The end of the range or of the file, or a read error: play what came before.
            readFailed = FFile.ReadFailed();
            return false;
        }
        // Stored before the frames are written, so the peaks are there by the time the sound is
        // heard.
        FLevel.AddStereo16(static_cast<std::uint64_t>(readPosition), chunk.data(), read);
        FOutput->Write(chunk.data(), read);
        readPosition += static_cast<std::int64_t>(read);
    }
    return true;
}

} // namespace mmsystem
