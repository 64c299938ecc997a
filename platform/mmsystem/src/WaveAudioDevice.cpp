#include "WaveAudioDevice.h"

#include <algorithm>

#include "Notice.h"

namespace mmsystem {

namespace {

std::int64_t MillisecondsToFrames(DWORD milliseconds, int rate)
{
    return static_cast<std::int64_t>(milliseconds) * rate / 1000;
}

} // namespace

// ---- notices and state ----

void TWaveAudioDevice::WaitWhilePlaying()
{
    std::unique_lock lock(FMutex);
    FStateChanged.wait(lock, [this] { return FState != TState::Playing && FState != TState::PlayPaused; });
}

void TWaveAudioDevice::SetState(TState state)
{
    FState = state;
    FStateChanged.notify_all();
}

void TWaveAudioDevice::ArmNotice(HWND window)
{
    if (FNoticeWindow != nullptr)
        PostNotice(FNoticeWindow, MCI_NOTIFY_SUPERSEDED, FId);
    FNoticeWindow = window;
}

void TWaveAudioDevice::FinishNotice(WPARAM code)
{
    if (FNoticeWindow != nullptr)
        PostNotice(FNoticeWindow, code, FId);
    FNoticeWindow = nullptr;
}

// ---- playback of a file ----

TPlayerDevice::TPlayerDevice(MCIDEVICEID id, std::string alias, std::unique_ptr<TSoundFile> file)
    : TWaveAudioDevice(id, std::move(alias)), FFile(std::move(file)), FPlayback(*FFile)
{
}

MCIERROR TPlayerDevice::Play(const TPlayRange& range, HWND notify)
{
    const std::int64_t length = FFile->Frames();
    const std::int64_t to = range.To ? MillisecondsToFrames(*range.To, FFile->Rate()) : length;
    std::optional<std::int64_t> from;
    if (range.From)
        from = MillisecondsToFrames(*range.From, FFile->Rate());
    if (to > length || (from && *from > to))
        return MCIERR_OUT_OF_RANGE;
    if (!FAudio.Acquire() || !FPlayback.Open())
        return MCIERR_NO_OUTPUT_DEVICE;

    // From here nothing fails. The playback that runs now ends (its worker may still report
    // its end) before the new one takes over the state.
    FPlayback.Halt();
    const std::int64_t start = from.value_or(std::min(FPlayback.Position(), to));
    {
        std::lock_guard lock(FMutex);
        if (notify != nullptr)
            ArmNotice(notify);
        SetState(TState::Playing);
    }
    FPlayback.Start(start, to, [this](bool failed) { OnPlaybackEnd(failed); });
    return 0;
}

void TPlayerDevice::OnPlaybackEnd(bool failed)
{
    std::lock_guard lock(FMutex);
    if (FState != TState::Playing && FState != TState::PlayPaused)
        return;
    SetState(TState::Stopped);
    FinishNotice(failed ? MCI_NOTIFY_FAILURE : MCI_NOTIFY_SUCCESSFUL);
}

MCIERROR TPlayerDevice::Pause()
{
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
    FPlayback.Close();
    std::lock_guard lock(FMutex);
    SetState(TState::Stopped);
    FinishNotice(MCI_NOTIFY_ABORTED);
    return 0;
}

void TPlayerDevice::Close()
{
    Stop();
    FAudio.Release();
}

MCI_WAVE_STATISTICS TPlayerDevice::Statistics() const
{
    return {FPlayback.FramesPlayed(), FPlayback.UnderrunFrames(), 0, 0};
}

// ---- a new recording ----

TRecorderDevice::TRecorderDevice(MCIDEVICEID id, std::string alias, std::unique_ptr<TRecordingFile> file)
    : TWaveAudioDevice(id, std::move(alias)), FFile(std::move(file)), FCapture(*FFile)
{
}

bool TRecorderDevice::StartCapture()
{
    // Also closes what a failed capture left open.
    FCapture.Stop();
    return FAudio.Acquire() && FCapture.Open(FFormat);
}

MCIERROR TRecorderDevice::Record(HWND notify)
{
    {
        std::lock_guard lock(FMutex);
        if (FState == TState::Recording) {
            if (notify != nullptr)
                ArmNotice(notify);
            return 0;
        }
    }
    if (!StartCapture())
        return MCIERR_NO_INPUT_DEVICE;
    {
        std::lock_guard lock(FMutex);
        if (notify != nullptr)
            ArmNotice(notify);
        SetState(TState::Recording);
    }
    FCapture.Run([this] { OnCaptureFailure(); });
    return 0;
}

void TRecorderDevice::OnCaptureFailure()
{
    std::lock_guard lock(FMutex);
    if (FState != TState::Recording)
        return;
    SetState(TState::Stopped);
    FinishNotice(MCI_NOTIFY_FAILURE);
}

// A paused recording holds no input device: pause ends the capture, resume starts a new one
// that appends to the same recording.
MCIERROR TRecorderDevice::Pause()
{
    {
        std::lock_guard lock(FMutex);
        if (FState != TState::Recording)
            return 0;
    }
    FCapture.Stop();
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
    if (!StartCapture())
        return MCIERR_NO_INPUT_DEVICE;
    {
        std::lock_guard lock(FMutex);
        SetState(TState::Recording);
    }
    FCapture.Run([this] { OnCaptureFailure(); });
    return 0;
}

MCIERROR TRecorderDevice::Stop()
{
    FCapture.Stop();
    std::lock_guard lock(FMutex);
    SetState(TState::Stopped);
    FinishNotice(MCI_NOTIFY_ABORTED);
    return 0;
}

MCIERROR TRecorderDevice::Set(DWORD flags, const MCI_WAVE_SET_PARMS& parms)
{
    {
        std::lock_guard lock(FMutex);
        if (FState != TState::Stopped || FFile->Size() > 0)
            return MCIERR_FORMAT_LOCKED;
    }
    TWaveFormat format = FFormat;
    if (flags & MCI_WAVE_SET_CHANNELS)
        format.Channels = parms.nChannels;
    if (flags & MCI_WAVE_SET_SAMPLESPERSEC)
        format.SamplesPerSec = parms.nSamplesPerSec;
    if (flags & MCI_WAVE_SET_BITSPERSAMPLE)
        format.BitsPerSample = parms.wBitsPerSample;
    // Block alignment and byte rate follow from the rest; where given, they must agree.
    const bool pcm = !(flags & MCI_WAVE_SET_FORMATTAG) || parms.wFormatTag == WAVE_FORMAT_PCM;
    const bool blockAlign = !(flags & MCI_WAVE_SET_BLOCKALIGN) || parms.nBlockAlign == format.BlockAlign();
    const bool byteRate = !(flags & MCI_WAVE_SET_AVGBYTESPERSEC) || parms.nAvgBytesPerSec == format.AvgBytesPerSec();
    if (!pcm || !format.IsSupported() || !blockAlign || !byteRate)
        return MCIERR_BAD_WAVE_FORMAT;
    FFormat = format;
    return 0;
}

MCIERROR TRecorderDevice::Save(const std::string& path)
{
    {
        std::lock_guard lock(FMutex);
        if (FState == TState::Recording)
            return MCIERR_DEVICE_RECORDING;
    }
    FCapture.Stop(); // a capture that failed may still hold its device
    return FFile->SaveAsWave(path, FFormat);
}

void TRecorderDevice::Close()
{
    Stop();
    FAudio.Release();
}

MCI_WAVE_STATISTICS TRecorderDevice::Statistics() const
{
    return {0, 0, FFile->Size() / FFormat.BlockAlign(), FCapture.LostFrames()};
}

} // namespace mmsystem
