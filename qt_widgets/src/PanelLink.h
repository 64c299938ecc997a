// What SoundPanel and SoundDialog share: the link between a sound panel (TTonwerkFrameKomp) and
// the Qt properties, slots and signals of the widget that shows it. Internal to the library.
#pragma once

#include <QObject>
#include <QString>

#include <filesystem>
#include <functional>
#include <optional>

#include <MCIFrameKomp.h>

namespace Tonwerk::detail {

// Runs the widget's calls into the panel, and tells in signals what the panel's own controls and
// the widget's calls changed. The panel's behaviour stays its own: the link only listens, through
// the click events of the stop, record and load buttons (the end of a playback presses stop) and
// the panel's OnEndRecord, whose name and dialog it sets as the widget's properties say.
class PanelLink : public QObject {
    Q_OBJECT

public:
    // showPosition adds or removes the panel's position row, with whatever the holder does around
    // it (a dialog form grows with its panel).
    PanelLink(TTonwerkFrameKomp& frame, std::function<void(bool)> showPosition);
    // Gives the panel's controls their own handlers back.
    ~PanelLink() override;
    PanelLink(const PanelLink&) = delete;
    PanelLink& operator=(const PanelLink&) = delete;

    TTonwerkFrameKomp& Frame() const { return FFrame; }

    QString SoundFile() const;
    QString SoundDir() const;
    void SetSoundDir(const QString& directory);
    bool ShowPosition() const { return FFrame.GetShowPosition(); }
    void SetShowPosition(bool value);
    bool AskForFileName() const { return FAskForFileName; }
    void SetAskForFileName(bool value) { FAskForFileName = value; }
    QString RecordingFileName() const { return FRecordingFileName; }
    void SetRecordingFileName(const QString& name) { FRecordingFileName = name; }

    bool LoadSound(const QString& fileName);
    bool Play();
    void Stop();
    bool Record();

signals:
    void soundFileChanged(const QString& fileName);
    void soundDirChanged(const QString& directory);
    void showPositionChanged(bool shown);
    void soundLoaded(const QString& fileName);
    void playbackEnded();
    void recordingEnded(const QString& fileName);

private:
    // What the signals tell of.
    struct TState {
        AnsiString File;
        AnsiString Directory;
        bool Playing = false;
        bool Recording = false;
    };
    // A file's last change; none when there is no such file.
    using TFileStamp = std::optional<std::filesystem::file_time_type>;

    TState ReadState() const;
    // Runs the call into the panel; once the outermost of the link's calls has returned, the
    // signals tell what changed since it began.
    void Call(const std::function<void()>& call);
    void TellChanges();
    // The name the recording that just ended was saved under; empty when none was saved.
    AnsiString SavedRecordingName(const AnsiString& shownName) const;

    void StopClick(TObject* Sender);
    void RecordClick(TObject* Sender);
    void LoadClick(TObject* Sender);
    void EndRecord(TObject* Sender, bool& doStandard, AnsiString& SoundName);

    TTonwerkFrameKomp& FFrame;
    std::function<void(bool)> FShowPosition;
    TNotifyEvent FStopClick;
    TNotifyEvent FRecordClick;
    TNotifyEvent FLoadClick;
    bool FAskForFileName = true;
    QString FRecordingFileName;

    TState FState;  // when the outermost call began
    int FCallDepth = 0;
    bool FSoundLoaded = false;
    // The file line and its file's stamp when the last recording's end began: a save under the
    // name it shows changes the stamp only.
    AnsiString FEndingName;
    TFileStamp FEndingStamp;
};

}  // namespace Tonwerk::detail
