#include "TonwerkForm.h"

#include <algorithm>

#include <vcl/Forms.h>

#include "FormDlg.h"
#include "SoundDialogStart.h"

const TClassInfo& TTonwerkForm::StaticClass()
{
    static const TClassInfo info = TClassBuilder<TTonwerkForm, TComponent>("TTonwerkForm")
                                       .Property("InitialDir", &TTonwerkForm::SetInitialDir)
                                       .Property("OnEndRecord", &TTonwerkForm::SetEndRecordEvent)
                                       .Property("ShowPosition", &TTonwerkForm::SetShowPosition);
    return info;
}
VCL_REGISTER_CLASS(TTonwerkForm);

TTonwerkForm::TTonwerkForm(TComponent* Owner) : TComponent(Owner) {}

// The dialog belongs to the application and may outlive this component and its host: a panel
// left holding the host's handler would call into a destroyed object at its next end of recording.
TTonwerkForm::~TTonwerkForm()
{
    for (const THandedEvent& handed : FHandedEvents)
        if (handed.Frame->GetOnEndRecord() == handed.Event)
            handed.Frame->SetOnEndRecord(TEndRecordEvent());
}

AnsiString TTonwerkForm::GetInitialDir() const { return FInitialDir; }

void TTonwerkForm::SetInitialDir(const AnsiString& value) { SoundDialog::TakeExistingDirectory(FInitialDir, value); }

TEndRecordEvent TTonwerkForm::GetEndRecordEvent() const { return FOnEndRecord; }

void TTonwerkForm::SetEndRecordEvent(const TEndRecordEvent& value) { FOnEndRecord = value; }

void TTonwerkForm::Execute(const AnsiString& FileName, bool AutoPlay)
{
    if (FormSoundDlg == nullptr)
        FormSoundDlg = new TFormSoundDlg(Application);
    TFormSoundDlg* form = FormSoundDlg;
    try {
        HandEventTo(*form->TonwerkFrameKomp1);
        form->SetShowPosition(GetShowPosition());
        SoundDialog::PrepareFrame(*form->TonwerkFrameKomp1, FInitialDir, FileName, AutoPlay);
        form->Show();
        // The dialog's "OK" then closes (hides) it instead of only setting the modal result.
        form->SetModalResult(mrOk);
    } catch (const EInvalidOperation&) {
        // A dialog that cannot be shown as asked is left as it is; the host hears nothing of it.
    }
}

bool TTonwerkForm::Play()
{
    if (FormSoundDlg == nullptr)
        return false;
    return FormSoundDlg->TonwerkFrameKomp1->StartPlay();
}

bool TTonwerkForm::Stop()
{
    if (FormSoundDlg == nullptr)
        return false;
    FormSoundDlg->TonwerkFrameKomp1->StopSound();
    return true;
}

bool TTonwerkForm::Record()
{
    if (FormSoundDlg == nullptr)
        return false;
    return FormSoundDlg->TonwerkFrameKomp1->StartRecord();
}

bool TTonwerkForm::Load(const AnsiString& FileName)
{
    if (FormSoundDlg == nullptr)
        return false;
    return FormSoundDlg->TonwerkFrameKomp1->LoadSound(FileName);
}

void TTonwerkForm::HandEventTo(TTonwerkFrameKomp& frame)
{
    const TEndRecordEvent event = GetEndRecordEvent();
    frame.SetOnEndRecord(event);
    const auto known = std::find_if(FHandedEvents.begin(), FHandedEvents.end(),
                                    [&frame](const THandedEvent& handed) { return handed.Frame == &frame; });
    if (known != FHandedEvents.end()) {
        known->Event = event;
        return;
    }
    FHandedEvents.push_back({&frame, event});
    FreeNotification(&frame);
}

void TTonwerkForm::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == TOperation::opRemove)
        std::erase_if(FHandedEvents, [component](const THandedEvent& handed) { return handed.Frame == component; });
}

namespace Tonwerkform {

void Register() { RegisterComponents("Sound", {&TTonwerkForm::StaticClass()}); }

}  // namespace Tonwerkform
