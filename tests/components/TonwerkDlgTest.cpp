// The modal sound component: one dialog form per call, the user's answer as the result, the
// sound directory remembered after "OK", and the end of everything the panel was doing.
#include "ComponentsTestSupport.h"

#include <mmsystem/MMSystem.h>
#include <mmsystem/Diagnostics.h>
#include <vcl/SysUtils.h>

#include <ostream>

namespace {

using TKind = TScriptedUserInterface::TKind;

// One way to end the modal dialog, with the modal result it must give. The tests derive the
// expected answer of Execute from Result: mrOk means true, mrCancel false. Close is a plain
// function pointer, so a row's lambda cannot capture anything.
struct TModalClose {
    const char* Name;
    void (*Close)(TFormSoundDlg& dialog);
    TModalResult Result;
};

// GoogleTest finds this overload through the namespace of TModalClose, so it has to stay beside
// the type; failures then print the row's name instead of its raw bytes.
void PrintTo(const TModalClose& value, std::ostream* os) { *os << value.Name; }

// Name becomes part of the test name, so it must be unique and free of spaces and punctuation. The
// last row bypasses the button and passes no sender: the handler alone has to end the display with
// mrOk.
const TModalClose kModalCloses[] = {
    {"OkButton", [](TFormSoundDlg& dialog) { dialog.Button1->UserClick(); }, mrOk},
    {"AbbrechenButton", [](TFormSoundDlg& dialog) { dialog.Button2->UserClick(); }, mrCancel},
    {"WindowFrame", [](TFormSoundDlg& dialog) { dialog.UserClose(); }, mrCancel},
    {"OkHandlerCalledDirectly", [](TFormSoundDlg& dialog) { dialog.Button1Click(nullptr); }, mrOk},
};

class TTonwerkDlgClose : public TComponentsTest, public testing::WithParamInterface<TModalClose> {};

TEST_P(TTonwerkDlgClose, AnswersWhetherTheUserConfirmed)
{
    const auto start = MakeDir("start");
    const auto elsewhere = MakeDir("elsewhere");
    TTonwerkDlg dlg(nullptr);
    // Set without a trailing delimiter, which later tells an untouched value from one taken over
    // from the panel.
    dlg.SetInitialDir(start.string());

    // Proves that the action ran; otherwise the expectations inside it could be skipped unnoticed.
    bool shown = false;
    // The action is handed over before Execute because Execute returns only after the dialog has
    // closed. It captures locals by reference, which is fine as they outlive that call.
    Ui.ActInModal([&](TForm& form) {
        auto& dialog = dynamic_cast<TFormSoundDlg&>(form);
        shown = true;
        EXPECT_EQ(FormSoundDlg, &dialog);
        EXPECT_EQ(DialogFormCount(), 1);
        // The bare name passed to Execute is completed with InitialDir. The test writes no a.wav,
        // so the panel shows the path without the file being there.
        EXPECT_EQ(FileLine(Frame(&dialog)), WithDelim(start) + "a.wav");
        // The user takes a file from another directory before closing.
        Frame(&dialog).LoadSound((elsewhere / "b.wav").string());
        GetParam().Close(dialog);
    });
    const bool confirmed = dlg.Execute("a.wav", false);

    EXPECT_TRUE(shown);
    EXPECT_EQ(confirmed, GetParam().Result == mrOk);
    const auto displays = Ui.EntriesOf(TKind::ModalDisplay);
    ASSERT_EQ(displays.size(), 1u);
    EXPECT_EQ(displays[0].Result, GetParam().Result);
    EXPECT_EQ(displays[0].FormCaption, "MCIPlayer");
    // After "OK" the value comes from the panel and ends in a delimiter. After a cancel it is
    // exactly the string set above, without one, although the panel had already moved to the other
    // directory.
    EXPECT_EQ(dlg.GetInitialDir(), confirmed ? WithDelim(elsewhere) : start.string());
    EXPECT_EQ(FormSoundDlg, nullptr);
    EXPECT_EQ(DialogFormCount(), 0);
    EXPECT_TRUE(Ui.AllAnswered());
}

// The generator turns a row into a readable suffix, for example
// TTonwerkDlg/TTonwerkDlgClose.AnswersWhetherTheUserConfirmed/OkButton.
INSTANTIATE_TEST_SUITE_P(TTonwerkDlg, TTonwerkDlgClose, testing::ValuesIn(kModalCloses),
                         [](const testing::TestParamInfo<TModalClose>& info) { return info.param.Name; });

// The user records and saves in another directory through the save dialog: that directory is
// the next call's start only when the call is confirmed.
class TTonwerkDlgSaveDirectory : public TComponentsTest, public testing::WithParamInterface<TModalClose> {};

TEST_P(TTonwerkDlgSaveDirectory, IsTheNextStartOnlyAfterOk)
{
    const auto start = MakeDir("start");
    const auto chosen = MakeDir("chosen");
    TTonwerkDlg dlg(nullptr);
    dlg.SetInitialDir(start.string());
    Ui.ActInModal([&](TForm& form) {
        auto& dialog = dynamic_cast<TFormSoundDlg&>(form);
        // A fatal failure in the helper leaves this lambda only, not the test body, and skips the
        // steps below it.
        ASSERT_NO_FATAL_FAILURE(RecordSomething(Frame(&dialog)));
        // Stopping ends the recording and brings up the save dialog, whose answer is prepared
        // below before Execute starts. The panel's directory has therefore changed before the
        // dialog is closed.
        Frame(&dialog).ToolButtonStop->UserClick();
        EXPECT_EQ(Frame(&dialog).GetSoundDir(), WithDelim(chosen));
        GetParam().Close(dialog);
    });
    Ui.ConfirmFileDialog((chosen / "take.wav").string());
    const bool confirmed = dlg.Execute("", false);
    EXPECT_EQ(confirmed, GetParam().Result == mrOk);
    const AnsiString next = confirmed ? WithDelim(chosen) : start.string();
    EXPECT_EQ(dlg.GetInitialDir(), next);

    // Filled inside the second call, because the form and its panel are gone once Execute returns.
    AnsiString nextStart;
    Ui.ActInModal([&](TForm& form) {
        auto& dialog = dynamic_cast<TFormSoundDlg&>(form);
        nextStart = Frame(&dialog).GetSoundDir();
        dialog.Button2->UserClick();
    });
    // Cancelled on purpose: this call just reads the start directory and must leave InitialDir as
    // the first call left it.
    EXPECT_FALSE(dlg.Execute("", false));
    EXPECT_EQ(nextStart, next);
    EXPECT_EQ(dlg.GetInitialDir(), next);

    const auto saves = Ui.EntriesOf(TKind::SaveDialog);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].Dialog.InitialDir, start.string());
    // The file is written at Stop, before the dialog closes, so it has content in the cancelled
    // rows as well. Cancelling gives up the directory, not the recording.
    EXPECT_GT(SoundLength((chosen / "take.wav").string()), 0u);
    EXPECT_TRUE(Ui.AllAnswered());
}

INSTANTIATE_TEST_SUITE_P(TTonwerkDlg, TTonwerkDlgSaveDirectory, testing::ValuesIn(kModalCloses),
                         [](const testing::TestParamInfo<TModalClose>& info) { return info.param.Name; });

using TTonwerkDlgTest = TComponentsTest;

TEST_F(TTonwerkDlgTest, KeepsTheSoundDirectoryOfOkEvenWhenItHasGone)
{
    const auto gone = MakeDir("gone");
    TTonwerkDlg dlg(nullptr);
    Ui.ActInModal([&](TForm& form) {
        auto& dialog = dynamic_cast<TFormSoundDlg&>(form);
        Frame(&dialog).LoadSound((gone / "x.wav").string());
        // Removing works because x.wav was never written and the directory is empty; a directory
        // with content would make remove throw. It happens before the click, so "OK" stores a
        // directory that is already missing.
        std::filesystem::remove(gone);
        dialog.Button1->UserClick();
    });
    ASSERT_TRUE(dlg.Execute("", false));
    EXPECT_EQ(dlg.GetInitialDir(), WithDelim(gone));
    EXPECT_FALSE(DirectoryExists(dlg.GetInitialDir()));

    // The next call starts there all the same.
    Ui.ActInModal([&](TForm& form) {
        auto& dialog = dynamic_cast<TFormSoundDlg&>(form);
        EXPECT_EQ(Frame(&dialog).GetSoundDir(), WithDelim(gone));
        // The second call has a new form and gets no name, so x.wav is not carried over, and
        // without a file there is nothing to play.
        EXPECT_EQ(FileLine(Frame(&dialog)), "");
        EXPECT_FALSE(Frame(&dialog).ToolButtonPlay->GetEnabled());
        dialog.Button2->UserClick();
    });
    EXPECT_FALSE(dlg.Execute("", false));
    EXPECT_TRUE(Ui.AllAnswered());
}

// The user opens a file in the panel's open dialog; the next call starts in that file's
// directory only when the call before was confirmed.
TEST_F(TTonwerkDlgTest, DirectoryChosenInTheOpenDialogIsTheNextStartAfterOk)
{
    const auto chosen = MakeDir("chosen");
    const AnsiString chosenFile = (chosen / "b.wav").string();
    TTonwerkDlg dlg(nullptr);
    // Prepares one call: the action in the dialog and the answer to its open dialog. It has to run
    // before each Execute. The parameter close is captured by value because the inner lambda runs
    // after openAndClose has returned; the rest refers to locals of the test.
    const auto openAndClose = [&](void (*close)(TFormSoundDlg&)) {
        Ui.ActInModal([&, close](TForm& form) {
            auto& dialog = dynamic_cast<TFormSoundDlg&>(form);
            Frame(&dialog).SpeedButtonLoadSound->UserClick();
            EXPECT_EQ(Frame(&dialog).GetSoundDir(), WithDelim(chosen));
            close(dialog);
        });
        Ui.ConfirmFileDialog(chosenFile);
    };
    const auto cancel = [](TFormSoundDlg& dialog) { dialog.Button2->UserClick(); };
    const auto confirm = [](TFormSoundDlg& dialog) { dialog.Button1->UserClick(); };

    // InitialDir goes from "" (cancelled) to the chosen directory (confirmed) and stays there
    // through the last cancel.
    openAndClose(cancel);
    EXPECT_FALSE(dlg.Execute("", false));
    EXPECT_EQ(dlg.GetInitialDir(), "");
    openAndClose(confirm);
    EXPECT_TRUE(dlg.Execute("", false));
    EXPECT_EQ(dlg.GetInitialDir(), WithDelim(chosen));
    openAndClose(cancel);
    EXPECT_FALSE(dlg.Execute("", false));

    // Each open dialog started where the call started: the current directory while InitialDir
    // was empty, then the directory confirmed with "OK".
    const auto dialogs = Ui.EntriesOf(TKind::OpenDialog);
    ASSERT_EQ(dialogs.size(), 3u);
    EXPECT_EQ(dialogs[0].Dialog.InitialDir, GetCurrentDir());
    EXPECT_EQ(dialogs[1].Dialog.InitialDir, GetCurrentDir());
    EXPECT_EQ(dialogs[2].Dialog.InitialDir, WithDelim(chosen));
    EXPECT_EQ(dlg.GetInitialDir(), WithDelim(chosen));
    EXPECT_TRUE(Ui.AllAnswered());
}

// The mute button leaves the device at a tenth of the full level, and a dialog closed while muted
// leaves it there: the next call's panel starts from that level, its mute button up.
TEST_F(TTonwerkDlgTest, ADialogClosedWhileMutedLeavesATenthForTheNext)
{
    // The level belongs to the device and outlasts a dialog, so the test starts from a known one:
    // the low word is the left channel, the high word the right, both at 65535.
    ASSERT_EQ(waveOutSetVolume(0, 0xFFFFFFFF), MMSYSERR_NOERROR);
    TTonwerkDlg dlg(nullptr);
    Ui.ActInModal([&](TForm& form) {
        auto& dialog = dynamic_cast<TFormSoundDlg&>(form);
        Frame(&dialog).SpeedButtonSoundOnOff->UserClick();
        dialog.Button1->UserClick();
    });
    EXPECT_TRUE(dlg.Execute("", false));
    DWORD volume = 0;
    ASSERT_EQ(waveOutGetVolume(0, &volume), MMSYSERR_NOERROR);
    EXPECT_EQ(volume & 0xFFFF, 6552u) << "left: a tenth, a little less for the balance in the middle";
    EXPECT_EQ(volume >> 16, 6553u) << "right: a tenth of 65535";

    // Both start at values the checks below reject, so an action that did not run fails the test.
    int loudness = -1;
    bool muted = true;
    Ui.ActInModal([&](TForm& form) {
        auto& dialog = dynamic_cast<TFormSoundDlg&>(form);
        loudness = Frame(&dialog).TrackBarLoudness->GetPosition();
        muted = Frame(&dialog).SpeedButtonSoundOnOff->GetDown();
        dialog.Button2->UserClick();
    });
    EXPECT_FALSE(dlg.Execute("", false));
    // The track bar runs against the level: position 0 would be full volume, and 65535 - 6553 =
    // 58982 stands for a tenth. The position follows the right channel's 6553, not the left one's
    // 6552.
    EXPECT_EQ(loudness, 65535 - 6553);
    EXPECT_FALSE(muted);
    EXPECT_TRUE(Ui.AllAnswered());
    waveOutSetVolume(0, 0xFFFFFFFF);  // for whatever runs next in this process
}

TEST_F(TTonwerkDlgTest, RecordingRunningWhenTheDialogClosesIsDiscarded)
{
    TComponentsHostForm* host = CreateHost();
    // Gives the host's handler a target, so a call to it would leave a file as well as a journal
    // entry.
    host->SaveAs = (WorkDir / "never.wav").string();
    Ui.ActInModal([&](TForm& form) {
        auto& dialog = dynamic_cast<TFormSoundDlg&>(form);
        Frame(&dialog).ToolButtonRecord->UserClick();
        EXPECT_EQ(mciGetOpenDeviceCount(), 1u);
        EXPECT_EQ(FileLine(Frame(&dialog)), "Unnamed.wav");
        dialog.Button1->UserClick();
    });
    EXPECT_TRUE(host->TonwerkDlg1->Execute("", false));

    // Even "OK" does not finish a running recording: the device is closed, but neither the host's
    // event nor the save dialog gets it, and no file appears under either name.
    EXPECT_TRUE(Journal.empty());
    EXPECT_EQ(mciGetOpenDeviceCount(), 0u);
    EXPECT_FALSE(std::filesystem::exists(WorkDir / "never.wav"));
    EXPECT_FALSE(std::filesystem::exists(WorkDir / "Unnamed.wav"));
    EXPECT_TRUE(Ui.EntriesOf(TKind::SaveDialog).empty());
    EXPECT_TRUE(Ui.AllAnswered());
}

TEST_F(TTonwerkDlgTest, AutoPlayStartsBeforeTheDialogShowsAndEndsWithIt)
{
    // Five seconds outlast the scripted dialog, so the device closed at the end is due to the
    // dialog's end, not to the sound running out.
    const AnsiString sound = WriteWave("long.wav", std::chrono::seconds(5));
    TTonwerkDlg dlg(nullptr);
    Ui.ActInModal([&](TForm& form) {
        auto& dialog = dynamic_cast<TFormSoundDlg&>(form);
        EXPECT_TRUE(Frame(&dialog).ToolButtonPlay->GetDown());
        EXPECT_EQ(mciGetOpenDeviceCount(), 1u);
        dialog.Button2->UserClick();
    });
    EXPECT_FALSE(dlg.Execute(sound, true));
    EXPECT_EQ(mciGetOpenDeviceCount(), 0u);
    EXPECT_TRUE(Ui.AllAnswered());
}

// The form is refused as a modal display when it is visible already: here the host shows it
// while the panel reports that the sound cannot be played.
TEST_F(TTonwerkDlgTest, InvalidOperationWhileStartingGivesFalseAndDestroysTheForm)
{
    const auto start = MakeDir("start");
    TTonwerkDlg dlg(nullptr);
    dlg.SetInitialDir(start.string());
    // Runs while the message about the missing file is up, that is inside Execute and before its
    // modal display. The form is then visible, the display raises EInvalidOperation, and Execute
    // turns that into false.
    Ui.AcknowledgeMessage([] { FormSoundDlg->Show(); });

    EXPECT_FALSE(dlg.Execute("missing.wav", true));

    EXPECT_EQ(Ui.Messages().size(), 1u);
    // The refusal comes before a display begins, so none is recorded; the one message is the
    // panel's own.
    EXPECT_TRUE(Ui.EntriesOf(TKind::ModalDisplay).empty());
    EXPECT_EQ(FormSoundDlg, nullptr);
    EXPECT_EQ(DialogFormCount(), 0);
    EXPECT_EQ(dlg.GetInitialDir(), start.string());
    EXPECT_TRUE(Ui.AllAnswered());
}

// Counterpart of the test above: Execute handles EInvalidOperation alone. With another exception
// its clean-up is skipped too, so FormSoundDlg still points to a live form.
TEST_F(TTonwerkDlgTest, OtherExceptionsPassToTheCallerAndLeaveTheFormAlive)
{
    TTonwerkDlg dlg(nullptr);
    Ui.AcknowledgeMessage([] { throw Exception("the host gives up"); });

    try {
        dlg.Execute("missing.wav", true);
        ADD_FAILURE() << "the exception did not reach the caller";
    } catch (const EInvalidOperation&) {
        ADD_FAILURE() << "an invalid-operation exception instead of the host's own";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "the host gives up");
    }
    EXPECT_NE(FormSoundDlg, nullptr);
    EXPECT_EQ(DialogFormCount(), 1);
}

}  // namespace
