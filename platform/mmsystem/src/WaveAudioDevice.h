// The wave-audio devices: a sound file to play, or a new recording.
//
// Commands of one device run one after the other under its command mutex, on the caller's
// thread; commands of different devices do not wait for each other. The playback and capture
// workers report the end of a playback and a lost input from their own threads; the state mutex
// guards the state and the pending notice between them. Lock order: command mutex, then state
// mutex; a worker takes only the state mutex.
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

#include "Capture.h"
#include "Playback.h"
#include "RecordingFile.h"
#include "SoundFile.h"
#include "WaveFormat.h"

namespace mmsystem {

// The part of a sound that MCI_PLAY asks for, in the device's time format; absent: from the
// current position, to the end.
struct TPlayRange {
    std::optional<DWORD> From;
    std::optional<DWORD> To;
};

// Where MCI_SEEK goes.
struct TSeekTarget {
    enum class TKind { Start, End, Position } Kind;
    DWORD Position = 0; // in the device's time format
};

class TWaveAudioDevice {
public:
    TWaveAudioDevice(MCIDEVICEID id, std::string alias) : FId(id), FAlias(std::move(alias)) {}
    virtual ~TWaveAudioDevice() = default;
    TWaveAudioDevice(const TWaveAudioDevice&) = delete;
    TWaveAudioDevice& operator=(const TWaveAudioDevice&) = delete;

    MCIDEVICEID Id() const { return FId; }
    const std::string& Alias() const { return FAlias; }
    std::mutex& CommandMutex() { return FCommandMutex; }

    // The commands, with the command mutex held. notify is the window for a notice that stays
    // pending until the playback ends or the recording stops; null when the command carries no
    // MCI_NOTIFY. A pending notice of an earlier command is superseded by a new one.
    virtual MCIERROR Play(const TPlayRange& range, HWND notify) = 0;
    virtual MCIERROR Record(HWND notify) = 0;
    virtual MCIERROR Pause() = 0;
    virtual MCIERROR Resume() = 0;
    // Stop and Close abort the pending notice.
    virtual MCIERROR Stop() = 0;
    virtual MCIERROR Seek(const TSeekTarget& target) = 0;
    // MCI_SET: the time format and, of a new recording, the wave format. On an error nothing
    // has changed.
    MCIERROR Set(DWORD flags, const MCI_WAVE_SET_PARMS& parms);
    MCIERROR Status(DWORD item, DWORD_PTR& value);
    virtual MCIERROR Save(const std::string& path) = 0;
    virtual void Close() = 0;
    virtual MCI_WAVE_STATISTICS Statistics() const = 0;
    // The file of a new recording; null for a playback.
    virtual const TRecordingFile* RecordingFile() const { return nullptr; }

    // Blocks until the device no longer plays (nor is paused in a playback). Call without the
    // command mutex, so that other commands can go on meanwhile.
    void WaitWhilePlaying();

protected:
    enum class TState { Stopped, Playing, PlayPaused, Recording, RecordPaused };

    // What a time format counts in: frames per second and bytes per frame of the sound.
    virtual int Rate() const = 0;
    virtual int BytesPerFrame() const = 0;
    std::int64_t ToFrames(DWORD position) const;
    DWORD FromFrames(std::int64_t frames) const;

    virtual MCIERROR SetWaveFormat(DWORD flags, const MCI_WAVE_SET_PARMS& parms) = 0;
    virtual std::int64_t PositionFrames() const = 0;
    virtual std::int64_t LengthFrames() const = 0;
    virtual std::uint32_t Level() const = 0;
    // True while the sound server or device does not answer.
    virtual bool Stalled() const = 0;
    // Why the device last failed (MCI_WAVE_STATUS_FAILURE); 0 while nothing failed.
    virtual MCIERROR Failure() const { return 0; }

    // A start of a worker, numbered: a worker reports for its run only, once the command that
    // started it has made it the device's current run. Command mutex held.
    unsigned NewRun() { return ++FLastRun; }
    // State mutex held: makes the run current.
    void CommitRun(unsigned run);
    // For a worker, state mutex held: waits until the command that started the run has
    // committed it; true when it is still the current run.
    bool AwaitRun(std::unique_lock<std::mutex>& lock, unsigned run);

    // With the state mutex held.
    void SetState(TState state);
    void ArmNotice(HWND window);
    void FinishNotice(WPARAM code);

    mutable std::mutex FMutex; // the state mutex
    TState FState = TState::Stopped;

private:
    const MCIDEVICEID FId;
    const std::string FAlias;
    std::mutex FCommandMutex;
    std::condition_variable FStateChanged;
    HWND FNoticeWindow = nullptr; // the pending notice's window; null when none is pending
    DWORD FTimeFormat = MCI_FORMAT_MILLISECONDS;
    unsigned FLastRun = 0;      // command mutex
    unsigned FCurrentRun = 0;   // state mutex
};

class TPlayerDevice final : public TWaveAudioDevice {
public:
    TPlayerDevice(MCIDEVICEID id, std::string alias, std::unique_ptr<TSoundFile> file, std::string mediaName);

    MCIERROR Play(const TPlayRange& range, HWND notify) override;
    MCIERROR Record(HWND) override { return MCIERR_CANNOT_RECORD; }
    MCIERROR Pause() override;
    MCIERROR Resume() override;
    MCIERROR Stop() override;
    MCIERROR Seek(const TSeekTarget& target) override;
    MCIERROR Save(const std::string&) override { return MCIERR_CANNOT_SAVE; }
    void Close() override;
    MCI_WAVE_STATISTICS Statistics() const override;

private:
    int Rate() const override { return FFile->Rate(); }
    int BytesPerFrame() const override { return FFile->BytesPerFrame(); }
    MCIERROR SetWaveFormat(DWORD, const MCI_WAVE_SET_PARMS&) override { return MCIERR_FORMAT_LOCKED; }
    std::int64_t PositionFrames() const override { return FPlayback.Position(); }
    std::int64_t LengthFrames() const override { return FFile->Frames(); }
    std::uint32_t Level() const override { return FPlayback.Level(); }
    bool Stalled() const override { return false; }

    // Starts frames [from, to) as a new run, paused or not; the state follows the caller. When
    // it fails and no run is left, the device stops and a pending notice gets failure.
    MCIERROR StartRun(std::int64_t from, std::int64_t to, bool paused, unsigned& run);
    void OnPlaybackEnd(unsigned run, bool failed);

    std::unique_ptr<TSoundFile> FFile;
    TPlayback FPlayback;
    std::int64_t FEnd = 0; // where the current playback ends
};

class TRecorderDevice final : public TWaveAudioDevice {
public:
    TRecorderDevice(MCIDEVICEID id, std::string alias, std::unique_ptr<TRecordingFile> file);

    MCIERROR Play(const TPlayRange&, HWND) override { return MCIERR_CANNOT_PLAY_RECORDING; }
    MCIERROR Record(HWND notify) override;
    MCIERROR Pause() override;
    MCIERROR Resume() override;
    MCIERROR Stop() override;
    MCIERROR Seek(const TSeekTarget&) override { return MCIERR_CANNOT_SEEK_RECORDING; }
    MCIERROR Save(const std::string& path) override;
    void Close() override;
    MCI_WAVE_STATISTICS Statistics() const override;
    const TRecordingFile* RecordingFile() const override { return FFile.get(); }

private:
    int Rate() const override { return static_cast<int>(FFile->Format().SamplesPerSec); }
    int BytesPerFrame() const override { return FFile->Format().BlockAlign(); }
    MCIERROR SetWaveFormat(DWORD flags, const MCI_WAVE_SET_PARMS& parms) override;
    std::int64_t PositionFrames() const override { return LengthFrames(); }
    std::int64_t LengthFrames() const override;
    std::uint32_t Level() const override { return FCapture.Level(); }
    bool Stalled() const override { return FCapture.Stalled(); }
    MCIERROR Failure() const override;

    // Starts the capture as a new run and commits the state; an error changes nothing.
    MCIERROR StartCapture(TState state, HWND notify);
    void OnCaptureFailure(unsigned run, MCIERROR reason, bool ended);

    std::unique_ptr<TRecordingFile> FFile;
    TCapture FCapture;
    MCIERROR FFailure = 0; // state mutex
};

} // namespace mmsystem
