// Unit TonwerkDlgTest: the test program's main form and the program entry.
#include "TonwerkDlgTest.h"

#include <vcl/Dialogs.h>

// The fixed test directory with the sample sounds. The build puts the POSIX one at
// <install prefix>/share/tonwerk/Soundbeispiele (TONWERK_TEST_SOUND_DIR).
#ifdef _WIN32
#define TONWERK_TEST_SOUND_DIR "D:\\Soundkomponente\\SoundFrame\\Soundbeispiele"
// The argument must be a string literal: adjacent literals are joined when the program is
// compiled, so "Ansage.wav" and the directory become one constant path. A variable would not
// compile here.
#define TONWERK_TEST_SOUND_FILE(name) TONWERK_TEST_SOUND_DIR "\\" name
#else
#ifndef TONWERK_TEST_SOUND_DIR
#error "TONWERK_TEST_SOUND_DIR names the directory of the sample sounds"
#endif
#define TONWERK_TEST_SOUND_FILE(name) TONWERK_TEST_SOUND_DIR "/" name
#endif

TTestForm* TestForm = nullptr;

const TClassInfo& TTestForm::StaticClass()
{
    // The strings are the names by which the layout record reaches these fields and handlers, so a
    // member renamed in the record must be renamed here too. The description is built once, on the
    // first call.
    static const TClassInfo info = TClassBuilder<TTestForm, TForm>("TTestForm")
                                       .Field("TonwerkDialog", &TTestForm::TonwerkDialog)
                                       .Field("TonwerkForm1", &TTestForm::TonwerkForm1)
                                       .Field("ButtonPlay", &TTestForm::ButtonPlay)
                                       .Field("ButtonLoad", &TTestForm::ButtonLoad)
                                       .Field("ButtonRecord", &TTestForm::ButtonRecord)
                                       .Field("Button1", &TTestForm::Button1)
                                       .Method("FormClick", &TTestForm::FormClick)
                                       .Method("TonwerkDlg1EndRecord", &TTestForm::TonwerkDlg1EndRecord)
                                       .Method("ButtonPlayClick", &TTestForm::ButtonPlayClick)
                                       .Method("ButtonLoadClick", &TTestForm::ButtonLoadClick)
                                       .Method("ButtonRecordClick", &TTestForm::ButtonRecordClick)
                                       .Method("Button1Click", &TTestForm::Button1Click)
                                       .Method("TonwerkForm1EndRecord", &TTestForm::TonwerkForm1EndRecord);
    return info;
}
VCL_REGISTER_CLASS(TTestForm);

TTestForm::TTestForm(TComponent* Owner) : TForm(Owner)
{
    // Fills the component pointers from the layout record; until then they hold the null of their
    // initialisers. The click handlers use TonwerkForm1 without a null check, so the record has to
    // contain it.
    InitInheritedComponent(this, StaticClass());
}

void TTestForm::FormClick(TObject*)
{
    // Set on each click, before Execute, which gets only a bare file name. The component accepts
    // only existing directories, so if this one is absent the earlier setting stays.
    TonwerkForm1->SetInitialDir(TONWERK_TEST_SOUND_DIR);
    TonwerkForm1->Execute("Test1.wav", false);
}

// Leaves doStandard as it came in: true on entry means the save dialog still follows, now
// proposing the name set here. The incoming proposal is overwritten before the message shows it.
void TTestForm::TonwerkDlg1EndRecord(TObject*, bool&, AnsiString& SoundName)
{
    SoundName = "NeuerSound.wav";
    ShowMessage("OnEndRecord: '" + SoundName + "'");
}

void TTestForm::ButtonPlayClick(TObject*)
{
    if (!TonwerkForm1->Play())
        ShowMessage("Kann nichts abspielen!");
}

void TTestForm::ButtonLoadClick(TObject*)
{
    // Passes a full path, so loading does not depend on FormClick having set the initial directory
    // first.
    if (!TonwerkForm1->Load(TONWERK_TEST_SOUND_FILE("Ansage.wav")))
        ShowMessage("Kann Datei nicht laden!");
}

void TTestForm::ButtonRecordClick(TObject*)
{
    if (!TonwerkForm1->Record())
        ShowMessage("Kann nichts aufnehmen!");
}

void TTestForm::Button1Click(TObject*)
{
    if (!TonwerkForm1->Stop())
        ShowMessage("Kann nichts beenden!");
}

void TTestForm::TonwerkForm1EndRecord(TObject*, bool& doStandard, AnsiString& SoundName)
{
    // Unlike TonwerkDlg1EndRecord, this suppresses the save dialog, so the name set next is final
    // and not a proposal.
    doStandard = false;
    SoundName = "Default.wav";
}

int WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    try {
        Application->Initialize();
        Application->CreateForm(TTestForm::StaticClass(), &TestForm);
        Application->Run();
    } catch (Exception& exception) {
        // Reached when start-up or the message loop lets an Exception through; the loop is not
        // resumed, and WinMain then returns 0 as after a normal close.
        Application->ShowException(exception);
    }
    return 0;
}
