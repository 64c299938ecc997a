#include "FormDlg.h"

TFormSoundDlg* FormSoundDlg = nullptr;

const TClassInfo& TFormSoundDlg::StaticClass()
{
    static const TClassInfo info = TClassBuilder<TFormSoundDlg, TForm>("TFormSoundDlg")
                                       .Field("Button1", &TFormSoundDlg::Button1)
                                       .Field("Button2", &TFormSoundDlg::Button2)
                                       .Field("TonwerkFrameKomp1", &TFormSoundDlg::TonwerkFrameKomp1)
                                       .Method("Button1Click", &TFormSoundDlg::Button1Click)
                                       .Method("Button2Click", &TFormSoundDlg::Button2Click);
    return info;
}
VCL_REGISTER_CLASS(TFormSoundDlg);

TFormSoundDlg::TFormSoundDlg(TComponent* Owner) : TForm(Owner) { InitInheritedComponent(this, StaticClass()); }

// The application destroys the forms it owns when the program ends, and a host may destroy one
// earlier: a reference left behind would send the components' next call into freed memory.
TFormSoundDlg::~TFormSoundDlg()
{
    if (FormSoundDlg == this)
        FormSoundDlg = nullptr;
}

// A click reaches this handler with the button's modal result already given to the form, so it
// closes: that ends a modal display with "OK" and hides a modeless form. Called directly while the
// modal result is still 0, it only gives the form the result "OK".
void TFormSoundDlg::Button1Click(TObject*)
{
    if (GetModalResult() != mrNone)
        Close();
    else
        SetModalResult(mrOk);
}

void TFormSoundDlg::Button2Click(TObject*) { Close(); }

void TFormSoundDlg::SetShowPosition(bool value)
{
    const int before = TonwerkFrameKomp1->GetHeight();
    TonwerkFrameKomp1->SetShowPosition(value);
    const int grown = TonwerkFrameKomp1->GetHeight() - before;
    if (grown == 0)
        return;
    for (TButton* button : {Button1, Button2})
        button->SetTop(button->GetTop() + grown);
    SetHeight(GetHeight() + grown);
}
