// Unit MCIFrameKomp: the sound panel. Plays and records wave audio through MCI, chooses the
// recording format, sets the wave-output volume and balance, and shows the current sound file.
#pragma once

#include <vcl/Buttons.h>
#include <vcl/Classes.h>
#include <vcl/ComCtrls.h>
#include <vcl/Controls.h>
#include <vcl/Dialogs.h>
#include <vcl/ExtCtrls.h>
#include <vcl/Forms.h>
#include <vcl/ImgList.h>
#include <vcl/Messages.h>
#include <vcl/StdCtrls.h>
#include <vcl/System.h>

#include <mmsystem/MMSystem.h>

// The file-type list of the panel's open and save dialogs.
inline constexpr const char SOUND_FILE_FILTER[] = "Wave-Dateien (*.wav)|*.wav|Alle Dateien (*.*)|*.*";

// Raised when a recording ends. On entry doStandard is true and SoundName is the proposed name;
// the handler may suppress the save dialog (doStandard false) and choose or empty the name.
using TEndRecordEvent = TClosure<void(TObject* Sender, bool& doStandard, AnsiString& SoundName)>;

class TTonwerkFrameKomp : public TFrame {
public:
    VCL_DESCRIBED_CLASS

    // Published components, created from the layout record and owned by the frame.
    TGroupBox* SoundFileInfo = nullptr;
    TScrollBox* ScrollBoxSoundFileName = nullptr;
    TLabel* SoundFileName = nullptr;
    TImageList* ImageListSoundbuttons = nullptr;
    TSaveDialog* SoundSpeichernDialog = nullptr;
    TOpenDialog* SoundOeffnenDialog = nullptr;
    TPanel* PanelTrackbars = nullptr;
    TPanel* PanelModus = nullptr;
    TToolBar* ToolBar1 = nullptr;
    TToolButton* ToolButtonPlay = nullptr;
    TToolButton* ToolButtonStop = nullptr;
    TToolButton* ToolButton1 = nullptr;
    TToolButton* ToolButtonPause = nullptr;
    TToolButton* ToolButton3 = nullptr;
    TToolButton* ToolButtonRecord = nullptr;
    TSpeedButton* SpeedButtonLoadSound = nullptr;
    TSpeedButton* SpeedButtonSoundOnOff = nullptr;
    TRadioGroup* RadioGroupMonoStereo = nullptr;
    TRadioGroup* RadioGroupSamplesPerSec = nullptr;
    TRadioGroup* RadioGroupBitsPerSample = nullptr;
    TTrackBar* TrackBarLoudness = nullptr;
    TTrackBar* TrackBarBalance = nullptr;
    TLabel* LabelLautstaerke = nullptr;
    TLabel* Label1 = nullptr;

    // Published handlers, bound by the layout record (ButtonOkClick is for a host's button).
    void SpeedButtonLoadSoundClick(TObject* Sender);
    void SpeedButtonSoundOnOffClick(TObject* Sender);
    void ToolButtonRecordClick(TObject* Sender);
    void SetRecordFormat(TObject* Sender);
    void ToolButtonPauseClick(TObject* Sender);
    void ToolButtonStopClick(TObject* Sender);
    void ToolButtonPlayClick(TObject* Sender);
    void TrackBarLoudnessChange(TObject* Sender);
    void TrackBarLoudnessKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void TrackBarBalanceKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void ButtonOkClick(TObject* Sender);

private:
    MCIDEVICEID FDeviceID;  // the one open MCI device; 0 = none
    int FSavedLoudness;
    bool FPlaying;
    bool FRecording;
    bool FPaused;
    TEndRecordEvent FOnEndRecord;
    AnsiString FSoundDir;

    void SetFileButtonsEnabled(bool enable);
    void ShowMciError(MCIERROR code);
    // Construction: both sliders from the wave-output volume of device 0.
    void SetUpVolume();
    // The recording branch of StopSound.
    void FinishRecording();
    // The error text of a recording device that posted its failure notice.
    void ShowRecordingFailure();
    // Runs the save dialog with the name; on confirm takes the chosen name and its directory.
    bool AskForSaveName(AnsiString& soundName);
    // Saves the stopped recording under the name, asking again after a failed save; an empty
    // name or a cancel discards it. With keepExisting, a name that an existing file or folder
    // takes gives way to the first free name formed from it.
    void SaveRecording(AnsiString soundName, bool keepExisting);
    // The file line: caption, and a scroll range that follows the label's new width.
    void ShowSoundFileName(const AnsiString& name);

protected:
    // Takes MCI's completion notices; every other message goes to the inherited procedure.
    void WndProc(TMessage& Message) override;

public:
    explicit TTonwerkFrameKomp(TComponent* Owner);
    ~TTonwerkFrameKomp() override;

    bool LoadSound(AnsiString name);
    bool StartPlay();
    void StopSound();
    bool StartRecord();

    // Property SoundDir (public).
    const AnsiString& GetSoundDir() const { return FSoundDir; }
    void SetSoundDir(const AnsiString& value) { FSoundDir = value; }
    // Property OnEndRecord (published).
    const TEndRecordEvent& GetOnEndRecord() const { return FOnEndRecord; }
    void SetOnEndRecord(const TEndRecordEvent& value) { FOnEndRecord = value; }

    // The transport's state, for a host that follows it: from StartPlay until StopSound (also
    // after a start that failed), and from StartRecord until StopSound.
    bool IsPlaying() const { return FPlaying; }
    bool IsRecording() const { return FRecording; }

    // ---- The position row ----
    // Property ShowPosition (published, false by default). True adds a row under the file line
    // (the panel grows by PositionRowHeight): a track bar of the position that the user moves to
    // seek while a playback runs or is paused, a time display, and a level meter of what is
    // heard or recorded. While a device is open the row follows it 20 times a second; otherwise
    // nothing runs. False takes the row away again.
    bool GetShowPosition() const { return FShowPosition; }
    void SetShowPosition(bool value);
    static constexpr int PositionRowHeight = 30;

    // The row's controls, owned by the panel; null while ShowPosition is false.
    TPanel* PanelPosition = nullptr;
    TTrackBar* TrackBarPosition = nullptr;
    TLabel* LabelPosition = nullptr;
    TLevelMeter* LevelMeterSound = nullptr;
    TTimer* TimerPosition = nullptr;

    // "m:ss" of a time in milliseconds.
    static AnsiString FormatPlayTime(DWORD milliseconds);

private:
    bool FShowPosition = false;
    bool FShowingDevicePosition = false;  // the row sets the track bar: no seek

    void BuildPositionRow();
    void RemovePositionRow();
    // The row's timer runs exactly while a device is open; the row shows the device at once.
    void FollowDevice();
    void PositionTimerTick(TObject* Sender);
    void ShowDeviceState();
    void ShowIdleRow();
    void TrackBarPositionChange(TObject* Sender);
    // An MCI_STATUS item of the open device; false when the device cannot tell it.
    bool DeviceStatus(DWORD item, DWORD_PTR& value) const;
};

namespace Mciframekomp {
// Puts the panel on the component palette page "Sound".
void Register();
}  // namespace Mciframekomp
