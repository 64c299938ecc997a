// Unit PositionExample: the main form of the example host program. Its button shows the modal
// sound dialog with the panel's position row, on the sound given to the program, and its label
// tells how the dialog was left.
#pragma once

#include <string>
#include <vector>

#include <vcl/Classes.h>
#include <vcl/Forms.h>
#include <vcl/StdCtrls.h>

#include <TonwerkDlg.h>

class TPositionExampleForm : public TForm {
public:
    VCL_DESCRIBED_CLASS

    // Published components, created from the layout record and owned by the form.
    TButton* ButtonSound = nullptr;
    TButton* ButtonClose = nullptr;
    TLabel* LabelResult = nullptr;
    TTonwerkDlg* TonwerkDlg1 = nullptr;

    // Published handlers, bound by the layout record.
    void ButtonSoundClick(TObject* Sender);
    void ButtonCloseClick(TObject* Sender);

    explicit TPositionExampleForm(TComponent* Owner);

    // The sound the dialog opens with; empty for none.
    const AnsiString& GetSoundFile() const { return FSoundFile; }
    void SetSoundFile(const AnsiString& value) { FSoundFile = value; }

    // Tells the user in one message box which recordings the start found again (the takes of
    // recordings that a crash interrupted, mmsystem/Recovery.h); nothing when there are none.
    static void TellRecoveredRecordings(const std::vector<std::string>& files);

private:
    AnsiString FSoundFile;
};
