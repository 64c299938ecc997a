/*
 * Wraps the class library's sound form in a QDialog and keeps the two in step: showing or ending
 * one shows or hides the other. Calls from the program go through the holding's PanelLink, whose
 * signals are passed on as the dialog's own. A click on one of the form's two buttons runs the
 * form's handler first and then ends the dialog through done(), while Escape reaches done() from
 * the Qt side. The holding can outlive the dialog, so it refers back to it only through a guarded
 * pointer.
 */
#include <SoundDialog.h>

#include <QPointer>
#include <QShortcut>

#include <FormDlg.h>

#include "PanelHolding.h"

namespace Tonwerk {

namespace {

// The dialog form inside the dialog; its buttons' clicks end the dialog once they have hidden
// the form (the form's own "OK" and "Abbrechen" handlers decide, as in a modal display).
struct DialogHolding : detail::PanelHolding {
    // form is the form that owned holds.
    DialogHolding(SoundDialog& dialog, std::unique_ptr<TFormSoundDlg> owned, TFormSoundDlg& form,
                  std::function<void(bool)> showPosition)
        : PanelHolding(dialog, std::move(owned), *form.TonwerkFrameKomp1, std::move(showPosition)), Dialog(&dialog),
          OkClick(form.Button1->OnClick), CancelClick(form.Button2->OnClick)
    {
        FormOf(*this).Button1->OnClick = TNotifyEvent(this, &DialogHolding::OkClicked);
        FormOf(*this).Button2->OnClick = TNotifyEvent(this, &DialogHolding::CancelClicked);
    }

    ~DialogHolding() override
    {
        // Runs before the base class's members are destroyed, so the form and its buttons still
        // exist; without this they would keep handlers that point into a dead object.
        FormOf(*this).Button1->OnClick = OkClick;
        FormOf(*this).Button2->OnClick = CancelClick;
    }

    // The cast is unchecked: it relies on the constructor having been given a TFormSoundDlg, as
    // PanelHolding itself knows only a TForm.
    static TFormSoundDlg& FormOf(const PanelHolding& holding) { return static_cast<TFormSoundDlg&>(holding.Form()); }

    void OkClicked(TObject* Sender) { Clicked(OkClick, Sender); }
    void CancelClicked(TObject* Sender) { Clicked(CancelClick, Sender); }

    void Clicked(const TNotifyEvent& handler, TObject* Sender)
    {
        handler(Sender);
        // A form still visible means the handler did not close it, so the dialog stays open too.
        // The pointer is null when the dialog was deleted while the handler ran.
        if (Form().GetVisible() || Dialog == nullptr)
            return;
        // Only mrOk accepts; every other modal result, mrNone included, counts as a rejection.
        const int result = Form().GetModalResult() == mrOk ? QDialog::Accepted : QDialog::Rejected;
        // Once the click has been handled: a receiver of the dialog's end may delete it.
        QMetaObject::invokeMethod(
            Dialog, [dialog = Dialog, result] { dialog->done(result); }, Qt::QueuedConnection);
    }

    QPointer<SoundDialog> Dialog;
    TNotifyEvent OkClick;
    TNotifyEvent CancelClick;
};

}  // namespace

SoundDialog::SoundDialog(QWidget* parent) : QDialog(parent)
{
    // The reference taken here stays valid after the move below, which hands over ownership but
    // leaves the form where it is.
    auto form = std::make_unique<TFormSoundDlg>(nullptr);
    TFormSoundDlg& dialogForm = *form;
    // FitToForm() reads FHolding, so this callback must not run before the assignment is complete.
    // The link's constructor merely stores it; SetShowPosition() calls it later.
    FHolding = std::make_unique<DialogHolding>(*this, std::move(form), dialogForm, [this, &dialogForm](bool shown) {
        dialogForm.SetShowPosition(shown);
        FitToForm();
    });
    setWindowTitle(QString::fromStdString(dialogForm.GetCaption()));
    FitToForm();
    // Escape rejects, as in any QDialog: the form has no cancel button that would take it.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QDialog::reject);
    const detail::PanelLink* link = &FHolding->Link;
    connect(link, &detail::PanelLink::soundFileChanged, this, &SoundDialog::soundFileChanged);
    connect(link, &detail::PanelLink::soundDirChanged, this, &SoundDialog::soundDirChanged);
    connect(link, &detail::PanelLink::showPositionChanged, this, &SoundDialog::showPositionChanged);
    connect(link, &detail::PanelLink::soundLoaded, this, &SoundDialog::soundLoaded);
    connect(link, &detail::PanelLink::playbackEnded, this, &SoundDialog::playbackEnded);
    connect(link, &detail::PanelLink::recordingEnded, this, &SoundDialog::recordingEnded);
}

SoundDialog::~SoundDialog() { detail::Dispose(std::move(FHolding)); }

// Needed again after each change of the position row, because a fixed size does not follow the
// form by itself.
void SoundDialog::FitToForm()
{
    const TForm& dialogForm = FHolding->Form();
    setFixedSize(dialogForm.GetClientWidth(), dialogForm.GetClientHeight());
}

QString SoundDialog::soundFile() const { return FHolding->Link.SoundFile(); }
void SoundDialog::setSoundFile(const QString& fileName) { FHolding->Link.LoadSound(fileName); }
QString SoundDialog::soundDir() const { return FHolding->Link.SoundDir(); }
void SoundDialog::setSoundDir(const QString& directory) { FHolding->Link.SetSoundDir(directory); }
bool SoundDialog::showPosition() const { return FHolding->Link.ShowPosition(); }
void SoundDialog::setShowPosition(bool shown) { FHolding->Link.SetShowPosition(shown); }
bool SoundDialog::askForFileName() const { return FHolding->Link.AskForFileName(); }
void SoundDialog::setAskForFileName(bool ask) { FHolding->Link.SetAskForFileName(ask); }
QString SoundDialog::recordingFileName() const { return FHolding->Link.RecordingFileName(); }
void SoundDialog::setRecordingFileName(const QString& fileName) { FHolding->Link.SetRecordingFileName(fileName); }

// Asks the frame directly rather than through the link's Call(), since a query changes nothing
// that a signal would have to tell.
bool SoundDialog::isPlaying() const { return frame().IsPlaying(); }
bool SoundDialog::isRecording() const { return frame().IsRecording(); }
TFormSoundDlg& SoundDialog::form() const { return DialogHolding::FormOf(*FHolding); }
TTonwerkFrameKomp& SoundDialog::frame() const { return FHolding->Link.Frame(); }

bool SoundDialog::loadSound(const QString& fileName) { return FHolding->Link.LoadSound(fileName); }
bool SoundDialog::play() { return FHolding->Link.Play(); }
void SoundDialog::stop() { FHolding->Link.Stop(); }
bool SoundDialog::record() { return FHolding->Link.Record(); }

void SoundDialog::showEvent(QShowEvent* event)
{
    // A button click or done() has hidden the form by the time the dialog is shown again, so it is
    // shown anew here. The modal result is cleared first, or the last display's answer would still
    // stand.
    TForm& dialogForm = FHolding->Form();
    RunClassLibraryCall([&] {
        dialogForm.SetModalResult(mrNone);
        dialogForm.Show();
    });
    QDialog::showEvent(event);
}

void SoundDialog::done(int result)
{
    TForm& dialogForm = FHolding->Form();
    // After a button click the form is already hidden and keeps the result its handler set. On
    // Escape it is still visible: reject() calls done(Rejected), which sets mrCancel and closes
    // the form before the dialog itself ends.
    if (dialogForm.GetVisible())
        RunClassLibraryCall([&] {
            dialogForm.SetModalResult(result == Accepted ? mrOk : mrCancel);
            dialogForm.Close();
        });
    QDialog::done(result);
}

}  // namespace Tonwerk
