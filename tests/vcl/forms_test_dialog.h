// Stand-ins for the sound panel and its dialog, built from their own layout records with the
// class library's real controls: the dialog holds the panel inline with "OK" and "Abbrechen".
// They declare the fields and methods the records name; the methods log what they saw.
#pragma once

#include <string>
#include <vector>

#include <vcl/Buttons.h>
#include <vcl/ComCtrls.h>
#include <vcl/Dialogs.h>
#include <vcl/ExtCtrls.h>
#include <vcl/Forms.h>
#include <vcl/ImgList.h>
#include <vcl/StdCtrls.h>

class TTestSoundFrame : public TFrame {
public:
    VCL_DESCRIBED_CLASS
    explicit TTestSoundFrame(TComponent* owner);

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

    // What the handlers saw, in order: "<handler> <sender> <state>".
    std::vector<std::string> Calls;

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

private:
    void Note(const char* handler, TObject* sender, const std::string& state);
};

class TTestSoundDialog : public TForm {
public:
    VCL_DESCRIBED_CLASS
    explicit TTestSoundDialog(TComponent* owner);

    TButton* Button1 = nullptr;
    TButton* Button2 = nullptr;
    TTestSoundFrame* TonwerkFrameKomp1 = nullptr;

    // "OK": closes a form whose ModalResult is set, else sets mrOk.
    void Button1Click(TObject* Sender);
    // "Abbrechen": closes the form.
    void Button2Click(TObject* Sender);
};
