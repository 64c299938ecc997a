// The wave-audio devices: a sound file to play, or a new recording.
//
// Commands run on the caller's thread with the device table's lock held. The playback and
// capture workers report the end of a playback and a lost device from their own threads; the
// device's mutex guards the state and the pending notice between them.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <vcl/Messages.h>

#include <mmsystem/Diagnostics.h>
#include <mmsystem/MMSystem.h>

#include "AudioSystem.h"
#include "Capture.h"
#include "Playback.h"
#include "RecordingFile.h"
#include "SoundFile.h"
#include "WaveFormat.h"

namespace mmsystem {

// The part of a sound that MCI_PLAY asks for, in milliseconds; absent: from the current
// position, to the end.
struct TPlayRange {
    std::optional<DWORD> From;
    std::optional<DWORD> To;
};

class TWaveAudioDevice {
public:
    TWaveAudioDevice(MCIDEVICEID id, std::string alias) : FId(id), FAlias(std::move(alias)) {}
    virtual ~TWaveAudioDevice() = default;
    TWaveAudioDevice(const TWaveAudioDevice&) = delete;
    TWaveAudioDevice& operator=(const TWaveAudioDevice&) = delete;

    MCIDEVICEID Id() const { return FId; }
    const std::string& Alias() const { return FAlias; }

    // The commands. notify is the window for a notice that stays pending until the playback
    // ends or the recording stops; null when the command carries no MCI_NOTIFY. A pending
    // notice of an earlier command is superseded by a new one.
    virtual MCIERROR Play(const TPlayRange& range, HWND notify) = 0;
    virtual MCIERROR Record(HWND notify) = 0;
    virtual MCIERROR Pause() = 0;
    virtual MCIERROR Resume() = 0;
    // Stop and Close abort the pending notice.
    virtual MCIERROR Stop() = 0;
    virtual MCIERROR Set(DWORD flags, const MCI_WAVE_SET_PARMS& parms) = 0;
    virtual MCIERROR Save(const std::string& path) = 0;
    virtual void Close() = 0;
    virtual MCI_WAVE_STATISTICS Statistics() const = 0;

    // Blocks until the device no longer plays (nor is paused in a playback). Call without the
    // device table's lock, so that other commands can go on meanwhile.
    void WaitWhilePlaying();

protected:
    enum class TState { Stopped, Playing, PlayPaused, Recording, RecordPaused };

    // With FMutex held.
    void SetState(TState state);
    void ArmNotice(HWND window);
    void FinishNotice(WPARAM code);

    mutable std::mutex FMutex;
    TState FState = TState::Stopped;
    // One use of SDL's audio subsystem, taken on the first play or record, kept until close.
    TAudioSystemUse FAudio;

private:
    const MCIDEVICEID FId;
    const std::string FAlias;
    std::condition_variable FStateChanged;
    HWND FNoticeWindow = nullptr; // the pending notice's window; null when none is pending
};

class TPlayerDevice final : public TWaveAudioDevice {
public:
    TPlayerDevice(MCIDEVICEID id, std::string alias, std::unique_ptr<TSoundFile> file);

    MCIERROR Play(const TPlayRange& range, HWND notify) override;
    MCIERROR Record(HWND) override { return MCIERR_CANNOT_RECORD; }
    MCIERROR Pause() override;
    MCIERROR Resume() override;
    MCIERROR Stop() override;
    MCIERROR Set(DWORD, const MCI_WAVE_SET_PARMS&) override { return MCIERR_FORMAT_LOCKED; }
    MCIERROR Save(const std::string&) override { return MCIERR_CANNOT_SAVE; }
    void Close() override;
    MCI_WAVE_STATISTICS Statistics() const override;

private:
    void OnPlaybackEnd(bool failed);

    std::unique_ptr<TSoundFile> FFile;
    TPlayback FPlayback;
};

class TRecorderDevice final : public TWaveAudioDevice {
public:
    TRecorderDevice(MCIDEVICEID id, std::string alias, std::unique_ptr<TRecordingFile> file);

    MCIERROR Play(const TPlayRange&, HWND) override { return MCIERR_CANNOT_PLAY_RECORDING; }
    MCIERROR Record(HWND notify) override;
    MCIERROR Pause() override;
    MCIERROR Resume() override;
    MCIERROR Stop() override;
    MCIERROR Set(DWORD flags, const MCI_WAVE_SET_PARMS& parms) override;
    MCIERROR Save(const std::string& path) override;
    void Close() override;
    MCI_WAVE_STATISTICS Statistics() const override;

private:
    // Opens the input and starts taking frames; false when there is no input device.
    bool StartCapture();
    void OnCaptureFailure();

    std::unique_ptr<TRecordingFile> FFile;
    TCapture FCapture;
    TWaveFormat FFormat;
};

} // namespace mmsystem
