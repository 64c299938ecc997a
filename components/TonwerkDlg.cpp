#include "TonwerkDlg.h"

#include <vcl/Forms.h>

#include "FormDlg.h"
#include "SoundDialogStart.h"

const TClassInfo& TTonwerkDlg::StaticClass()
{
    static const TClassInfo info = TClassBuilder<TTonwerkDlg, TComponent>("TTonwerkDlg")
                                       .Property("InitialDir", &TTonwerkDlg::SetInitialDir)
                                       .Property("OnEndRecord", &TTonwerkDlg::SetEndRecordEvent)
                                       .Property("ShowPosition", &TTonwerkDlg::SetShowPosition);
    return info;
}
VCL_REGISTER_CLASS(TTonwerkDlg);

TTonwerkDlg::TTonwerkDlg(TComponent* Owner) : TComponent(Owner) {}

AnsiString TTonwerkDlg::GetInitialDir() const { return FInitialDir; }

void TTonwerkDlg::SetInitialDir(const AnsiString& value) { SoundDialog::TakeExistingDirectory(FInitialDir, value); }

TEndRecordEvent TTonwerkDlg::GetEndRecordEvent() const { return FOnEndRecord; }

void TTonwerkDlg::SetEndRecordEvent(const TEndRecordEvent& value) { FOnEndRecord = value; }

bool TTonwerkDlg::Execute(const AnsiString& FileName, bool AutoPlay)
{
    FormSoundDlg = new TFormSoundDlg(Application);
    TFormSoundDlg* form = FormSoundDlg;
    bool confirmed = false;
    try {
        TTonwerkFrameKomp& frame = *form->TonwerkFrameKomp1;
        frame.SetOnEndRecord(GetEndRecordEvent());
        form->SetShowPosition(GetShowPosition());
        SoundDialog::PrepareFrame(frame, FInitialDir, FileName, AutoPlay);
        confirmed = form->ShowModal() == mrOk;
        // Taken as the panel has it, without the existence test of SetInitialDir.
        if (confirmed)
            FInitialDir = frame.GetSoundDir();
    } catch (const EInvalidOperation&) {
        confirmed = false;
    }
    // Any other exception leaves the form to its owner, the application, and FormSoundDlg on it.
    // Destroying the panel stops and closes its device; a recording still running is not saved.
    // Destroying the form clears FormSoundDlg.
    delete form;
    return confirmed;
}

namespace Tonwerkdlg {

void Register() { RegisterComponents("Sound", {&TTonwerkDlg::StaticClass()}); }

}  // namespace Tonwerkdlg
