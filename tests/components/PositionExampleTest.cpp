// The example host program's main form, driven without a display: its record gives the dialog
// component the position row, and its label tells how the dialog was left.
#include "ComponentsTestSupport.h"

#include <PositionExample.h>

namespace {

using TPositionExampleTest = TComponentsTest;

TEST_F(TPositionExampleTest, ShowsTheDialogWithThePositionRowAndTellsHowItWasLeft)
{
    TPositionExampleForm* form = nullptr;
    Application->CreateForm(TPositionExampleForm::StaticClass(), &form);
    ASSERT_NE(form->TonwerkDlg1, nullptr);
    EXPECT_TRUE(form->TonwerkDlg1->GetShowPosition()) << "set by the layout record";
    form->SetSoundFile(WriteWave("ton.wav", std::chrono::milliseconds(500)));

    struct TAnswer {
        const char* Name;
        // A pointer to a member, because the table is built before any dialog exists; it is
        // applied to the dialog once that is shown.
        TButton* TFormSoundDlg::*Button;
        const char* Result;
    };
    // Both rounds use the same main form, so the second one also shows that the label's earlier
    // text is replaced.
    for (const TAnswer& answer : {TAnswer{"OK", &TFormSoundDlg::Button1, "Mit OK geschlossen; Verzeichnis: "},
                                  TAnswer{"Abbrechen", &TFormSoundDlg::Button2, "Abgebrochen"}}) {
        SCOPED_TRACE(answer.Name);
        bool rowShown = false;
        // Queued before the click on ButtonSound, which returns only when the modal dialog has
        // been closed. The checks inside therefore run during that click, and rowShown carries
        // their result out.
        Ui.ActInModal([&](TForm& shown) {
            auto& dialog = dynamic_cast<TFormSoundDlg&>(shown);
            // 245 is the dialog's height without the position row, so the form must have grown by
            // exactly that row.
            rowShown = Frame(&dialog).PanelPosition != nullptr &&
                       dialog.GetHeight() == 245 + TTonwerkFrameKomp::PositionRowHeight;
            EXPECT_EQ(FileLine(Frame(&dialog)), form->GetSoundFile());
            (dialog.*answer.Button)->UserClick();
        });
        form->ButtonSound->UserClick();
        EXPECT_TRUE(rowShown);
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // test for a prefix. The directory that follows "Verzeichnis: " is left open.
        EXPECT_EQ(form->LabelResult->GetCaption().rfind(answer.Result, 0), 0u) << form->LabelResult->GetCaption();
    }
    EXPECT_EQ(DialogFormCount(), 0);
}

TEST_F(TPositionExampleTest, TellsInOneBoxWhichRecordingsTheStartFoundAgain)
{
    // An empty list must open no box at all; no answer has been queued for one yet.
    TPositionExampleForm::TellRecoveredRecordings({});
    EXPECT_TRUE(Ui.Messages().empty()) << "nothing found, nothing told";

    // The answer has to be waiting before the box opens.
    Ui.AcknowledgeMessage();
    TPositionExampleForm::TellRecoveredRecordings(
        {"/home/anna/.local/share/tonwerk/recovered/Aufnahme 2027-01-02 16-30-05.wav",
         "/home/anna/.local/share/tonwerk/recovered/Aufnahme 2027-01-02 16-30-05 (2).wav"});
    // Comparing the whole list shows that there was a single box, naming both files on lines of
    // their own.
    EXPECT_EQ(Ui.Messages(),
              std::vector<AnsiString>{"Aufnahmen, die bei einem Absturz nicht gespeichert wurden, sind wiedergefunden "
                                      "worden:\n\n/home/anna/.local/share/tonwerk/recovered/Aufnahme 2027-01-02 16-30-05.wav"
                                      "\n/home/anna/.local/share/tonwerk/recovered/Aufnahme 2027-01-02 16-30-05 (2).wav"});
    EXPECT_TRUE(Ui.AllAnswered());
}

}  // namespace
