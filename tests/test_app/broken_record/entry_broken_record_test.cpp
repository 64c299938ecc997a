// The program entry when the main form cannot be built: this test program carries a layout record
// of the main form whose "Play" button names a handler the form does not publish. The error
// escapes the form's construction; WinMain shows it and returns 0.
#include "TestFormFixture.h"

#include <TonwerkDlgTest.h>
#include <vcl/Forms.h>

namespace {

using TKind = TScriptedUserInterface::TKind;
using BrokenRecordEntryTest = TTestProgramFixture;

TEST_F(BrokenRecordEntryTest, ShowsTheRecordErrorAndReturnsZero)
{
    char commandLine[] = "";

    EXPECT_EQ(WinMain(nullptr, nullptr, commandLine, 1), 0);

    const auto& entries = FUser.GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Kind, TKind::Message);
    EXPECT_EQ(entries[0].Message.Kind, TMessageKind::Error);
    const AnsiString& text = entries[0].Message.Text;
    EXPECT_EQ(text.rfind("TTESTFORM line 32", 0), 0u) << text;  // the record and the binding's line
    EXPECT_NE(text.find("ButtonPlayClik"), AnsiString::npos) << text;
    EXPECT_EQ(TestForm, nullptr);
    EXPECT_EQ(Application->GetMainForm(), nullptr);
}

}  // namespace
