// A host program of the component library: its main form, built from its own layout record,
// holds a modal sound component; a button opens the sound dialog, and a scripted user confirms it
// with "OK". With the Qt widget set in the package the forms are real (offscreen) Qt widgets.
// Exits 0 when the dialog came and went as a host expects.
#include <iostream>
#include <memory>

#include <vcl/Forms.h>
#include <vcl/ScriptedUserInterface.h>
#include <vcl/StdCtrls.h>
#include <vcl/SysUtils.h>
#include <vcl/WidgetSet.h>
#if __has_include(<vcl/qt/QtWidgetSet.h>)
#include <vcl/qt/QtWidgetSet.h>
#define HOST_WITH_QT 1
#endif

#include <FormDlg.h>
#include <TonwerkDlg.h>

class THostForm : public TForm {
public:
    VCL_DESCRIBED_CLASS
    explicit THostForm(TComponent* Owner) : TForm(Owner) { InitInheritedComponent(this, StaticClass()); }

    TButton* ButtonSound = nullptr;
    TTonwerkDlg* TonwerkDlg1 = nullptr;

    void ButtonSoundClick(TObject*)
    {
        ++Executions;
        Confirmed = TonwerkDlg1->Execute("host.wav", false);
    }

    int Executions = 0;
    bool Confirmed = false;
};

const TClassInfo& THostForm::StaticClass()
{
    static const TClassInfo info = TClassBuilder<THostForm, TForm>("THostForm")
                                       .Field("ButtonSound", &THostForm::ButtonSound)
                                       .Field("TonwerkDlg1", &THostForm::TonwerkDlg1)
                                       .Method("ButtonSoundClick", &THostForm::ButtonSoundClick);
    return info;
}

THostForm* HostForm = nullptr;

namespace {

int failures = 0;

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::cerr << "host program: " << what << '\n';
        ++failures;
    }
}

void RunHost()
{
    Application->Initialize();
    Application->CreateForm(HostForm);
    HostForm->Show();

    TScriptedUserInterface user;
    AnsiString dialogFile;
    user.ActInModal([&dialogFile](TForm& form) {
        auto& dialog = dynamic_cast<TFormSoundDlg&>(form);
        dialogFile = dialog.TonwerkFrameKomp1->SoundFileName->GetCaption();
        dialog.Button1->UserClick();
    });
    HostForm->ButtonSound->UserClick();

    Check(HostForm->Executions == 1, "the button did not run the dialog");
    Check(HostForm->Confirmed, "the dialog was not confirmed with OK");
    Check(user.AllAnswered(), "the scripted user was not asked as expected");
    Check(dialogFile == GetCurrentDir() + PathDelim + "host.wav", "the dialog did not show host.wav");
    Check(HostForm->TonwerkDlg1->GetInitialDir() == GetCurrentDir(), "InitialDir is not the confirmed directory");
    Check(FormSoundDlg == nullptr, "the dialog form outlived the call");
}

}  // namespace

int main(int argc, char** argv)
{
#ifdef HOST_WITH_QT
    const auto qt = InstallQtWidgetSet(argc, argv);
    Check(qt != nullptr && GetWidgetSet() != nullptr, "the Qt widget set is not installed");
#else
    (void)argc;
    (void)argv;
#endif
    try {
        RunHost();
    } catch (const Exception& e) {
        std::cerr << "host program: " << e.Message() << '\n';
        ++failures;
    }
    DoneApplication();
    return failures == 0 ? 0 : 1;
}
