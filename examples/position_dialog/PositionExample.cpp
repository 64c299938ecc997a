/*
 * Registers the form's components and handlers by name for the layout to bind, then runs the modal
 * dialog on a click and captions its result.
 */
#include "PositionExample.h"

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
    // The component pointers stay null until this call creates the components from the layout.
    InitInheritedComponent(this, StaticClass());
}

void TPositionExampleForm::ButtonSoundClick(TObject* /*Sender*/)
{
    // On true, Execute has already stored the panel's directory in InitialDir; false also covers
    // an EInvalidOperation caught inside Execute.
    if (TonwerkDlg1->Execute(FSoundFile, false))
        LabelResult->SetCaption("Mit OK geschlossen; Verzeichnis: " + TonwerkDlg1->GetInitialDir());
    else
        LabelResult->SetCaption("Abgebrochen");
}

void TPositionExampleForm::ButtonCloseClick(TObject* /*Sender*/) { Close(); }
