// Unit FormDlg: the sound dialog, a small window with the sound panel across its top and the
// buttons "OK" and "Abbrechen" below it. One form class serves modal and modeless use.
#pragma once

#include <vcl/Classes.h>
#include <vcl/Forms.h>
#include <vcl/StdCtrls.h>

#include <MCIFrameKomp.h>

class TFormSoundDlg : public TForm {
public:
    VCL_DESCRIBED_CLASS

    // Published components, created from the layout record and owned by the form.
    TButton* Button1 = nullptr;                       // "OK"
    TButton* Button2 = nullptr;                       // "Abbrechen"
    TTonwerkFrameKomp* TonwerkFrameKomp1 = nullptr;  // the hosted sound panel

    // Published handlers, bound by the layout record.
    void Button1Click(TObject* Sender);
    void Button2Click(TObject* Sender);

    explicit TFormSoundDlg(TComponent* Owner);
    // Clears FormSoundDlg when it names this form.
    ~TFormSoundDlg() override;

    // The panel's ShowPosition; the form grows (or shrinks) by the row's height, the buttons
    // staying below the panel.
    void SetShowPosition(bool value);
};

// The dialog form the components currently work with; null at start and whenever no dialog is
// current. The components set it; it does not own the form (the application does), and it is
// cleared when the form it names is destroyed, however that comes about.
extern TFormSoundDlg* FormSoundDlg;
