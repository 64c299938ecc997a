// Unit TonwerkDlgTest: the test program's main form, which drives the modeless sound component the
// way a host program would, and the program entry WinMain.
#pragma once

#include <vcl/Classes.h>
#include <vcl/Forms.h>
#include <vcl/StdCtrls.h>
#include <vcl/System.h>

#include <TonwerkForm.h>

class TTestForm : public TForm {
public:
    VCL_DESCRIBED_CLASS

    // Published components, created from the layout record and owned by the form.
    TButton* TonwerkDialog = nullptr;
    TTonwerkForm* TonwerkForm1 = nullptr;
    TButton* ButtonPlay = nullptr;
    TButton* ButtonLoad = nullptr;
    TButton* ButtonRecord = nullptr;
    TButton* Button1 = nullptr;

    // Published handlers. FormClick belongs to the button TonwerkDialog; TonwerkDlg1EndRecord is
    // bound by nothing and ready for the OnEndRecord of a sound component.
    void FormClick(TObject* Sender);
    void TonwerkDlg1EndRecord(TObject* Sender, bool& doStandard, AnsiString& SoundName);
    void ButtonPlayClick(TObject* Sender);
    void ButtonLoadClick(TObject* Sender);
    void ButtonRecordClick(TObject* Sender);
    void Button1Click(TObject* Sender);
    void TonwerkForm1EndRecord(TObject* Sender, bool& doStandard, AnsiString& SoundName);

    explicit TTestForm(TComponent* Owner);
};

// The main form; null until Application->CreateForm has created it.
extern TTestForm* TestForm;

// The four arguments of a windowed program's entry.
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using LPSTR = char*;

// Creates the main form and runs the message loop until it closes. An Exception on the way is
// shown with Application->ShowException. Returns 0.
int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
