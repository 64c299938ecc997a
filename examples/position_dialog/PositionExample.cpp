/*
 * Connects a button to the modal sound dialog and shows in a label whether it was confirmed or
 * cancelled. StaticClass describes the form's components and handlers by name, and the constructor
 * passes that description on so the component pointers are set before a click handler uses them.
 * The message about recovered recordings is static and works without a form.
 */
#include "PositionExample.h"

#include <vcl/Dialogs.h>

const TClassInfo& TPositionExampleForm::StaticClass()
{
    using F = TPositionExampleForm;
    static const TClassInfo info = TClassBuilder<F, TForm>("TPositionExampleForm")
                                       .Field("ButtonSound", &F::ButtonSound)
                                       .Field("ButtonClose", &F::ButtonClose)
                                       .Field("LabelResult", &F::LabelResult)
                                       .Field("TonwerkDlg1", &F::TonwerkDlg1)
                                       .Method("ButtonSoundClick", &F::ButtonSoundClick)
                                       .Method("ButtonCloseClick", &F::ButtonCloseClick);
    return info;
}
VCL_REGISTER_CLASS(TPositionExampleForm);

TPositionExampleForm::TPositionExampleForm(TComponent* Owner) : TForm(Owner)
{
    InitInheritedComponent(this, StaticClass());
}

void TPositionExampleForm::ButtonSoundClick(TObject* /*Sender*/)
{
    if (TonwerkDlg1->Execute(FSoundFile, false))
        LabelResult->SetCaption("Mit OK geschlossen; Verzeichnis: " + TonwerkDlg1->GetInitialDir());
    else
        LabelResult->SetCaption("Abgebrochen");
}

void TPositionExampleForm::ButtonCloseClick(TObject* /*Sender*/) { Close(); }

void TPositionExampleForm::TellRecoveredRecordings(const std::vector<std::string>& files)
{
    if (files.empty())
        return;
    AnsiString text = "Aufnahmen, die bei einem Absturz nicht gespeichert wurden, sind wiedergefunden worden:\n";
    // Each name brings its own leading line break, so with the one ending the heading, a.wav and
    // b.wav appear as heading, blank line, a.wav, b.wav.
    for (const std::string& file : files)
        text += "\n" + file;
    ShowMessage(text);
}
