// The program entry: WinMain creates the main form, runs the message loop until the form closes and
// returns 0, also after an Exception, which it shows.
#include "TestFormFixture.h"

#include <FormDlg.h>
#include <TonwerkDlgTest.h>
#include <mmsystem/Diagnostics.h>
#include <vcl/Forms.h>

namespace {

using TKind = TScriptedUserInterface::TKind;
using EntryTest = TTestProgramFixture;

int RunWinMain()
{
    char commandLine[] = "";
    return WinMain(nullptr, nullptr, commandLine, 1);
}

TEST_F(EntryTest, ReturnsZeroWhenTheMainFormCloses)
{
    TQueuedAction user([] {
        EXPECT_NE(TestForm, nullptr);
        EXPECT_EQ(Application->GetMainForm(), TestForm);
        EXPECT_TRUE(Application->GetMainForm()->GetVisible());
        Application->GetMainForm()->UserClose();
    });

    EXPECT_EQ(RunWinMain(), 0);

    EXPECT_TRUE(user.Ran());
    EXPECT_TRUE(FUser.GetEntries().empty());
}

TEST_F(EntryTest, ReturnsZeroWhenTheMainFormClosesWhileTheDialogPlays)
{
    // The checks come after the close, so that a failing one cannot keep the loop running.
    bool dialogShown = false;
    unsigned openDevices = 0;
    TQueuedAction user([&] {
        TestForm->TonwerkDialog->UserClick();
        TestForm->ButtonPlay->UserClick();
        dialogShown = FormSoundDlg != nullptr && FormSoundDlg->GetVisible();
        openDevices = mciGetOpenDeviceCount();
        TestForm->UserClose();
    });

    EXPECT_EQ(RunWinMain(), 0);

    EXPECT_TRUE(user.Ran());
    EXPECT_TRUE(dialogShown);
    EXPECT_EQ(openDevices, 1u);
    EXPECT_TRUE(FUser.GetEntries().empty());
    DoneApplication();
    EXPECT_EQ(mciGetOpenDeviceCount(), 0u);  // the dialog's panel closed its device
}

TEST_F(EntryTest, ShowsAnExceptionRaisedInTheMessageLoopAndReturnsZero)
{
    // Code in the loop asks the class library for something it refuses: a visible form cannot
    // be shown modally.
    TQueuedAction user([] { TestForm->ShowModal(); });

    EXPECT_EQ(RunWinMain(), 0);

    ASSERT_TRUE(user.Ran());
    const auto& entries = FUser.GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Kind, TKind::Message);
    EXPECT_EQ(entries[0].Message.Kind, TMessageKind::Error);
    EXPECT_NE(entries[0].Message.Text.find("TestForm"), AnsiString::npos) << entries[0].Message.Text;
}

}  // namespace
