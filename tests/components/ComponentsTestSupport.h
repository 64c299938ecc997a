// What the tests of the dialog components share: a host form as a program would have one, a
// fixture that gives every test a fresh application, a scripted user and a working directory of
// its own, and short wave files to play.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vcl/ScriptedUserInterface.h>

#include <FormDlg.h>
#include <TonwerkDlg.h>
#include <TonwerkForm.h>

// One call of a host's end-of-recording handler, with the values it found on entry.
struct TEndRecordCall {
    TObject* Sender = nullptr;
    bool DoStandard = false;
    AnsiString SoundName;
};
using TEndRecordJournal = std::vector<TEndRecordCall>;

// A host program's form holding both components; its layout record binds their OnEndRecord to
// the two handlers.
class TComponentsHostForm : public TForm {
public:
    VCL_DESCRIBED_CLASS
    explicit TComponentsHostForm(TComponent* Owner);

    TTonwerkForm* TonwerkForm1 = nullptr;
    TTonwerkDlg* TonwerkDlg1 = nullptr;

    // Both write into Journal; with SaveAs set they suppress the save dialog and name the
    // recording, as the test program does.
    void TonwerkForm1EndRecord(TObject* Sender, bool& doStandard, AnsiString& SoundName);
    void TonwerkDlg1EndRecord(TObject* Sender, bool& doStandard, AnsiString& SoundName);

    TEndRecordJournal* Journal = nullptr;
    AnsiString SaveAs;

private:
    void Answer(TObject* Sender, bool& doStandard, AnsiString& SoundName);
};

class TComponentsTest : public testing::Test {
protected:
    // Works in a new directory of its own, which is also the process's current directory.
    TComponentsTest();
    // Destroys every form of the application and leaves no dialog current.
    ~TComponentsTest() override;

    // A new host form owned by the application, journaling into Journal.
    TComponentsHostForm* CreateHost();
    // A new directory in the working directory.
    std::filesystem::path MakeDir(const std::string& name) const;
    // A mono 16-bit wave file in the working directory; returns its full name.
    AnsiString WriteWave(const std::string& name, std::chrono::milliseconds length) const;

    // The directory as the panel keeps it after taking a file from there: with its delimiter.
    static AnsiString WithDelim(const std::filesystem::path& dir);
    static TTonwerkFrameKomp& Frame(const TFormSoundDlg* form);
    // The panel's file line.
    static const AnsiString& FileLine(const TTonwerkFrameKomp& frame);
    // How many dialog forms are alive.
    static int DialogFormCount();
    // Handles messages until the condition holds; false after a generous bound.
    static bool WaitFor(const std::function<bool()>& condition);
    // Presses the panel's record button and waits until the recording holds some sound.
    static void RecordSomething(TTonwerkFrameKomp& frame);
    // The length in milliseconds of a sound file as the multimedia library opens it; 0 when it
    // cannot be opened.
    static DWORD_PTR SoundLength(const AnsiString& file);

    TScriptedUserInterface Ui;
    TEndRecordJournal Journal;
    std::filesystem::path WorkDir;

private:
    // The user's state and data folders during the test, beside its working directory.
    std::filesystem::path UserFolders() const { return WorkDir.string() + ".user"; }

    std::filesystem::path FPreviousDir;
};
