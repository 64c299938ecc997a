// A form of the tests' own, built from its layout record (data/QtSampleForm.dfm): one of each
// control the system shows, with handlers that write what happened into a journal.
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

// Posted to the form: shows a message box, runs the open dialog, runs the save dialog.
constexpr UINT WM_SAMPLE_MESSAGE = WM_USER + 1;
constexpr UINT WM_SAMPLE_OPEN = WM_USER + 2;
constexpr UINT WM_SAMPLE_SAVE = WM_USER + 3;

class TQtSampleForm : public TForm {
public:
    VCL_DESCRIBED_CLASS
    explicit TQtSampleForm(TComponent* owner);

    TGroupBox* GroupBoxFile = nullptr;
    TScrollBox* ScrollBoxFile = nullptr;
    TLabel* LabelFile = nullptr;
    TPanel* PanelModus = nullptr;
    TLabel* LabelMode = nullptr;
    TRadioGroup* RadioGroupRate = nullptr;
    TToolBar* ToolBar1 = nullptr;
    TToolButton* ToolButtonPlay = nullptr;
    TToolButton* ToolButtonStop = nullptr;
    TToolButton* ToolButtonGap = nullptr;
    TToolButton* ToolButtonPause = nullptr;
    TToolButton* ToolButtonRecord = nullptr;
    TSpeedButton* SpeedButtonMute = nullptr;
    TPanel* PanelSliders = nullptr;
    TLabel* LabelLoudness = nullptr;
    TLabel* LabelBalance = nullptr;
    TTrackBar* TrackBarLoudness = nullptr;
    TTrackBar* TrackBarBalance = nullptr;
    TPanel* PanelButtons = nullptr;
    TButton* ButtonFail = nullptr;
    TButton* ButtonCancel = nullptr;
    TButton* ButtonOk = nullptr;
    TImageList* ImageList1 = nullptr;
    TOpenDialog* OpenDialog1 = nullptr;
    TSaveDialog* SaveDialog1 = nullptr;

    void ButtonOkClick(TObject* Sender);
    void ButtonFailClick(TObject* Sender);
    void ToolButtonClick(TObject* Sender);
    void SpeedButtonMuteClick(TObject* Sender);
    void RadioGroupRateClick(TObject* Sender);
    void TrackBarChange(TObject* Sender);
    // Left and right arrow do nothing on the loudness bar.
    void TrackBarLoudnessKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    // Page Up and Page Down swap on the balance bar; up and down arrow do nothing.
    void TrackBarBalanceKeyDown(TObject* Sender, Word& Key, TShiftState Shift);

    std::vector<std::string> Journal;

protected:
    void WndProc(TMessage& Message) override;
};
