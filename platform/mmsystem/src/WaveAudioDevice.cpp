/*
 * Implements the commands of the playing and recording wave devices over a base that keeps what
 * both share: state, pending notice, run number, and the conversion between frames and the chosen
 * time format. A start command draws a new run number, starts the playback or capture with a
 * callback that carries it, and then commits the number together with the new state under FMutex.
 * The callback waits until its run is committed or overtaken, so an early end is not lost and a
 * late one from a replaced run changes nothing.
 */
#include "WaveAudioDevice.h"

#include <algorithm>

#include "Notice.h"

namespace mmsystem {

namespace {

// Set admits only these three. ToFrames treats what is neither samples nor bytes as milliseconds,
// while FromFrames treats what is neither bytes nor milliseconds as samples, so a fourth format
// needs a branch in both.
bool IsTimeFormat(DWORD format)
{
    return format == MCI_FORMAT_MILLISECONDS || format == MCI_FORMAT_SAMPLES || format == MCI_FORMAT_BYTES;
}

} // namespace

// ---- common to both devices ----

void TWaveAudioDevice::WaitWhilePlaying()
{
    // A paused playback keeps the caller waiting; a stopped or recording device lets it return at
    // once.
    std::unique_lock lock(FMutex);
    FStateChanged.wait(lock, [this] { return FState != TState::Playing && FState != TState::PlayPaused; });
}

// The caller holds FMutex. All waiters are woken because WaitWhilePlaying and AwaitRun sleep on
// the same condition with different predicates.
void TWaveAudioDevice::SetState(TState state)
{
    FState = state;
    FStateChanged.notify_all();
}

// Called with FMutex held, after the start has succeeded; it releases a callback that already
// waits in AwaitRun.
void TWaveAudioDevice::CommitRun(unsigned run)
{
    FCurrentRun = run;
    FStateChanged.notify_all();
}

// False when a later run has taken over: if run 3 ends after run 4 was committed, 4 >= 3 ends the
// wait and 4 != 3 refuses it. The wait gives up the lock, which lets the starting command commit.
bool TWaveAudioDevice::AwaitRun(std::unique_lock<std::mutex>& lock, unsigned run)
{
    FStateChanged.wait(lock, [&] { return FCurrentRun >= run; });
    return FCurrentRun == run;
}

// There is one pending notice per device, so a window still waiting is told that it was superseded
// before the new one replaces it.
void TWaveAudioDevice::ArmNotice(HWND window)
{
    if (FNoticeWindow != nullptr)
        PostNotice(FNoticeWindow, MCI_NOTIFY_SUPERSEDED, FId);
    FNoticeWindow = window;
}

// Clearing the window makes each notice end once: a Stop after a playback that ended by itself
// posts nothing more.
void TWaveAudioDevice::FinishNotice(WPARAM code)
{
    if (FNoticeWindow != nullptr)
        PostNotice(FNoticeWindow, code, FId);
    FNoticeWindow = nullptr;
}

// Every position that the device reports is a target, its length included, which in milliseconds
// reads rounded up: that length stands for the end of the last frame, and whatever lies past it
// for a frame past the end, which the commands' range checks refuse.
std::int64_t TWaveAudioDevice::ToFrames(DWORD position) const
{
    // With 44101 frames at 44100 Hz the length reads as 1001 ms. Position 1001 gives frame 44101,
    // where plain conversion would give 44144, and 1002 gives 44102, which is out of range.
    const std::int64_t length = LengthFrames();
    const DWORD reportedLength = FromFrames(length);
    if (position >= reportedLength)
        return position == reportedLength ? length : length + 1;
    switch (FTimeFormat) {
    case MCI_FORMAT_SAMPLES:
        return position;
    case MCI_FORMAT_BYTES:
        // A position inside a frame goes back to that frame's start: with 4 bytes per frame, byte
        // 10 is in frame 2.
        return position / BytesPerFrame();
    default:
        // Widened before multiplying, since 100000 ms times 44100 already exceeds 32 bits.
        return static_cast<std::int64_t>(position) * Rate() / 1000;
    }
}

DWORD TWaveAudioDevice::FromFrames(std::int64_t frames) const
{
    std::int64_t value = frames;
    if (FTimeFormat == MCI_FORMAT_BYTES)
        value = frames * BytesPerFrame();
    else if (FTimeFormat == MCI_FORMAT_MILLISECONDS) // rounded up: a position read back is the one set
        value = (frames * 1000 + Rate() - 1) / Rate();
    // A value too large for a DWORD stays at the maximum instead of wrapping: 2^30 frames of 4
    // bytes read as 0xFFFFFFFF.
    return static_cast<DWORD>(std::clamp<std::int64_t>(value, 0, 0xFFFFFFFF));
}

MCIERROR TWaveAudioDevice::Set(DWORD flags, const MCI_WAVE_SET_PARMS& parms)
{
    // Checked before anything changes and applied last, so a refused time format leaves the wave
    // format alone and a refused wave format leaves the time format alone.
    if ((flags & MCI_SET_TIME_FORMAT) && !IsTimeFormat(parms.dwTimeFormat))
        return MCIERR_BAD_TIME_FORMAT;
    if (flags & ~(MCI_SET_TIME_FORMAT | MCI_NOTIFY | MCI_WAIT)) {
        if (MCIERROR result = SetWaveFormat(flags, parms); result != 0)
            return result;
    }
    if (flags & MCI_SET_TIME_FORMAT)
        FTimeFormat = parms.dwTimeFormat;
    return 0;
}

MCIERROR TWaveAudioDevice::Status(DWORD item, DWORD_PTR& value)
{
    switch (item) {
    case MCI_STATUS_LENGTH:
        value = FromFrames(LengthFrames());
        return 0;
    case MCI_STATUS_POSITION:
        value = FromFrames(PositionFrames());
        return 0;
    case MCI_STATUS_TIME_FORMAT:
        value = FTimeFormat;
        return 0;
    case MCI_STATUS_READY:
        value = Stalled() ? 0 : 1;
        return 0;
    case MCI_WAVE_STATUS_LEVEL:
        value = Level();
        return 0;
    // Asked before FMutex is taken below, because the recorder's Failure locks it itself.
    case MCI_WAVE_STATUS_FAILURE:
        value = Failure();
        return 0;
    case MCI_STATUS_MODE:
        break;
    default:
        return MCIERR_UNKNOWN_STATUS_ITEM;
    }
    std::lock_guard lock(FMutex);
    // Comes before the state, because a stalled recording is still in state Recording.
    if (Stalled()) {
        value = MCI_MODE_NOT_READY;
        return 0;
    }
    switch (FState) {
    case TState::Playing:
        value = MCI_MODE_PLAY;
        break;
    case TState::Recording:
        value = MCI_MODE_RECORD;
        break;
    case TState::PlayPaused:
    case TState::RecordPaused:
        value = MCI_MODE_PAUSE;
        break;
    case TState::Stopped:
        value = MCI_MODE_STOP;
        break;
    }
    return 0;
}

// ---- playback of a file ----

TPlayerDevice::TPlayerDevice(MCIDEVICEID id, std::string alias, std::unique_ptr<TSoundFile> file,
                             std::string mediaName)
    : TWaveAudioDevice(id, std::move(alias)), FFile(std::move(file)), FPlayback(*FFile, std::move(mediaName))
{
}

// Call without FMutex, which the failure branch takes itself. On success the caller must commit
// the run, or its end callback keeps waiting.
MCIERROR TPlayerDevice::StartRun(std::int64_t from, std::int64_t to, bool paused, unsigned& run)
{
    run = NewRun();
    const MCIERROR result = FPlayback.Start(from, to, paused, [this, run](bool failed) { OnPlaybackEnd(run, failed); });
    if (result != 0 && !FPlayback.Running()) {
        // What played had failed, and nothing took its place: that playback has ended.
        std::lock_guard lock(FMutex);
        // If the earlier playback still runs after a failed start, this is not reached, and its
        // state and notice stay as they were.
        if (FState != TState::Stopped) {
            SetState(TState::Stopped);
            FinishNotice(MCI_NOTIFY_FAILURE);
        }
    }
    return result;
}

MCIERROR TPlayerDevice::Play(const TPlayRange& range, HWND notify)
{
    const std::int64_t length = FFile->Frames();
    const std::int64_t to = range.To ? ToFrames(*range.To) : length;
    // Without a start, play goes on from the current position, capped at the end: at position 500
    // with end 300 it becomes the empty range 300 to 300, not an error.
    const std::int64_t from = range.From ? ToFrames(*range.From) : std::min(FPlayback.Position(), to);
    if (to > length || from > to)
        return MCIERR_OUT_OF_RANGE;
    unsigned run = 0;
    if (MCIERROR result = StartRun(from, to, false, run); result != 0)
        return result;
    // The run, end, notice and state change under one lock. An end callback woken by CommitRun
    // gets the mutex only afterwards, so its Stopped follows Playing and finds the new notice.
    std::lock_guard lock(FMutex);
    CommitRun(run);
    FEnd = to;
    if (notify != nullptr)
        ArmNotice(notify);
    SetState(TState::Playing);
    return 0;
}

void TPlayerDevice::OnPlaybackEnd(unsigned run, bool failed)
{
    std::unique_lock lock(FMutex);
    if (!AwaitRun(lock, run))
        return;
    SetState(TState::Stopped);
    FinishNotice(failed ? MCI_NOTIFY_FAILURE : MCI_NOTIFY_SUCCESSFUL);
}

MCIERROR TPlayerDevice::Seek(const TSeekTarget& target)
{
    const std::int64_t length = FFile->Frames();
    std::int64_t frame = 0;
    if (target.Kind == TSeekTarget::TKind::End)
        frame = length;
    else if (target.Kind == TSeekTarget::TKind::Position)
        frame = ToFrames(target.Position);
    if (frame > length)
        return MCIERR_OUT_OF_RANGE;
    // Only a snapshot: the playback may end before the new run is committed, which the check after
    // CommitRun allows for.
    TState state;
    {
        std::lock_guard lock(FMutex);
        state = FState;
    }
    if (state == TState::Stopped) {
        FPlayback.Stop();
        FPlayback.MoveTo(frame);
        return 0;
    }
    // A playback goes on from there, to the end it had; its notice stays pending.
    const std::int64_t to = std::max(frame, FEnd);
    unsigned run = 0;
    // A target past the old end moves the end along: with end 300 and target 400 the range is 400
    // to 400, with nothing left to play.
    if (MCIERROR result = StartRun(frame, to, state == TState::PlayPaused, run); result != 0)
        return result;
    std::lock_guard lock(FMutex);
    CommitRun(run);
    FEnd = to;
    if (FState == TState::Stopped) // the playback ended meanwhile: this one goes on in its place
        SetState(state);
    return 0;
}

MCIERROR TPlayerDevice::Pause()
{
    // The lock spans the playback call and the state change, so OnPlaybackEnd cannot set Stopped
    // between them and have it overwritten.
    std::lock_guard lock(FMutex);
    if (FState == TState::Playing) {
        FPlayback.Pause();
        SetState(TState::PlayPaused);
    }
    return 0;
}

MCIERROR TPlayerDevice::Resume()
{
    std::lock_guard lock(FMutex);
    if (FState == TState::PlayPaused) {
        FPlayback.Resume();
        SetState(TState::Playing);
    }
    return 0;
}

MCIERROR TPlayerDevice::Stop()
{
    // Done before FMutex is taken, so that an end callback can get the lock meanwhile. If it
    // finishes the notice first, the abort below posts nothing.
    FPlayback.Stop();
    std::lock_guard lock(FMutex);
    SetState(TState::Stopped);
    FinishNotice(MCI_NOTIFY_ABORTED);
    return 0;
}

void TPlayerDevice::Close()
{
    Stop();
}

MCI_WAVE_STATISTICS TPlayerDevice::Statistics() const
{
    return {FPlayback.FramesPlayed(), FPlayback.UnderrunFrames(), 0, 0, FPlayback.Backend()};
}

// ---- a new recording ----

TRecorderDevice::TRecorderDevice(MCIDEVICEID id, std::string alias, std::unique_ptr<TRecordingFile> file)
    : TWaveAudioDevice(id, std::move(alias)), FFile(std::move(file)), FCapture(*FFile)
{
}

MCIERROR TRecorderDevice::StartCapture(TState state, HWND notify)
{
    // Only a recording without samples is marked, so resuming one that has some keeps its first
    // start.
    if (FFile->Size() == 0) {
        if (MCIERROR result = FFile->MarkStart(); result != 0)
            return result;
    }
    const unsigned run = NewRun();
    const auto onFailure = [this, run](MCIERROR reason, bool ended) { OnCaptureFailure(run, reason, ended); };
    // A failed start returns before the commit, leaving state and pending notice unchanged.
    if (MCIERROR result = FCapture.Start(FFile->Format(), onFailure); result != 0)
        return result;
    std::lock_guard lock(FMutex);
    CommitRun(run);
    if (notify != nullptr)
        ArmNotice(notify);
    SetState(state);
    return 0;
}

MCIERROR TRecorderDevice::Record(HWND notify)
{
    {
        std::lock_guard lock(FMutex);
        // The capture goes on untouched; only the notice may change hands. A paused recording
        // falls through and is continued.
        if (FState == TState::Recording) {
            if (notify != nullptr)
                ArmNotice(notify);
            return 0;
        }
    }
    return StartCapture(TState::Recording, notify);
}

void TRecorderDevice::OnCaptureFailure(unsigned run, MCIERROR reason, bool ended)
{
    std::unique_lock lock(FMutex);
    if (!AwaitRun(lock, run))
        return;
    // Kept even if the recording was paused or stopped first, so that Status can still report it.
    FFailure = reason;
    if (FState != TState::Recording)
        return;
    // An input that stalls may answer again: it stays, and keeps what comes then.
    if (ended)
        SetState(TState::Stopped);
    // Posted for a stall too; if the input ends later, only the state changes, since the window is
    // cleared by then.
    FinishNotice(MCI_NOTIFY_FAILURE);
}

// A paused recording holds no input: pause ends the capture, resume starts a new one that
// appends to the same recording.
MCIERROR TRecorderDevice::Pause()
{
    {
        std::lock_guard lock(FMutex);
        if (FState != TState::Recording)
            return 0;
    }
    FCapture.Stop();
    // The state is read again because a failure may have stopped the recording while the lock was
    // free; it must then stay Stopped, not become paused.
    std::lock_guard lock(FMutex);
    if (FState == TState::Recording)
        SetState(TState::RecordPaused);
    return 0;
}

MCIERROR TRecorderDevice::Resume()
{
    {
        std::lock_guard lock(FMutex);
        if (FState != TState::RecordPaused)
            return 0;
    }
    // No window is passed, so the notice armed by Record stays pending through the pause.
    return StartCapture(TState::Recording, nullptr);
}

MCIERROR TRecorderDevice::Stop()
{
    FCapture.Stop();
    std::lock_guard lock(FMutex);
    SetState(TState::Stopped);
    FinishNotice(MCI_NOTIFY_ABORTED);
    return 0;
}

MCIERROR TRecorderDevice::SetWaveFormat(DWORD flags, const MCI_WAVE_SET_PARMS& parms)
{
    {
        std::lock_guard lock(FMutex);
        // A paused recording is locked too, even while it holds no sample.
        if (FState != TState::Stopped || FFile->Size() > 0)
            return MCIERR_FORMAT_LOCKED;
    }
    // Changes go to a copy, so a refused format leaves the file's own untouched.
    TWaveFormat format = FFile->Format();
    if (flags & MCI_WAVE_SET_CHANNELS)
        format.Channels = parms.nChannels;
    if (flags & MCI_WAVE_SET_SAMPLESPERSEC)
        format.SamplesPerSec = parms.nSamplesPerSec;
    if (flags & MCI_WAVE_SET_BITSPERSAMPLE)
        format.BitsPerSample = parms.wBitsPerSample;
    // Block alignment and byte rate follow from the rest; where given, they must agree.
    const bool pcm = !(flags & MCI_WAVE_SET_FORMATTAG) || parms.wFormatTag == WAVE_FORMAT_PCM;
    // Compared with the merged format: for 2 channels of 16 bits only a block alignment of 4
    // agrees.
    const bool blockAlign = !(flags & MCI_WAVE_SET_BLOCKALIGN) || parms.nBlockAlign == format.BlockAlign();
    const bool byteRate = !(flags & MCI_WAVE_SET_AVGBYTESPERSEC) || parms.nAvgBytesPerSec == format.AvgBytesPerSec();
    if (!pcm || !format.IsSupported() || !blockAlign || !byteRate)
        return MCIERR_BAD_WAVE_FORMAT;
    return FFile->SetFormat(format);
}

std::int64_t TRecorderDevice::LengthFrames() const
{
    // Frames still pending in the capture count as well: 4000 bytes at 4 per frame and 200 pending
    // make 1200.
    return static_cast<std::int64_t>(FFile->Size() / FFile->Format().BlockAlign() + FCapture.PendingFrames());
}

MCIERROR TRecorderDevice::Failure() const
{
    std::lock_guard lock(FMutex);
    return FFailure;
}

MCIERROR TRecorderDevice::Save(const std::string& path)
{
    {
        std::lock_guard lock(FMutex);
        // A paused recording may be saved, and its state stays paused.
        if (FState == TState::Recording)
            return MCIERR_DEVICE_RECORDING;
    }
    FCapture.Stop(); // a capture that failed or stalled may still hold its input
    return FFile->SaveAsWave(path);
}

void TRecorderDevice::Close()
{
    Stop();
}

MCI_WAVE_STATISTICS TRecorderDevice::Statistics() const
{
    return {0, 0, static_cast<std::uint64_t>(LengthFrames()), FCapture.LostFrames(), FCapture.Backend()};
}

} // namespace mmsystem
