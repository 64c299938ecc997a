// Modal displays, message boxes and file dialogs as real Qt windows, and the posted-message queue
// drained from Qt's event loops while they run.
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <gmock/gmock.h>

#include <atomic>
#include <thread>

#include <vcl/Messages.h>

#include "QtSampleFormFixture.h"

using testing::Contains;
using testing::ElementsAre;

namespace {

// Ends a modal display that a failed script left running.
std::function<void()> EndModal(TForm& form)
{
    // The function captures the form by reference and may only run while the form lives. A nonzero
    // modal result makes ShowModal return, and mrAbort is a result that no test here expects, so a
    // stuck script ends in a failed comparison instead of a hang.
    return [&form] { form.SetModalResult(mrAbort); };
}

// Clicks one of the form's buttons, as the user would.
std::function<void(TQtSampleForm&)> ClickOn(TButton* TQtSampleForm::*button)
{
    // The button comes as a pointer to member because the table of cases is built before there is
    // a form. It is resolved with form.*button only when the click happens.
    return [button](TQtSampleForm& form) { QTest::mouseClick(WidgetOf(form, *(form.*button)), Qt::LeftButton); };
}

bool ModalWindowShown(const TForm& form)
{
    // The script asks this before ShowModal has made the window, so a null window is a normal "not
    // yet". A window shown modelessly does not count either.
    const QWidget* window = WindowOf(form);
    return window != nullptr && window->windowModality() == Qt::ApplicationModal;
}

} // namespace

// How a modal display ends, through the real window.
struct TModalEndCase {
    // Becomes the last part of the test's name, so it may hold only letters and digits.
    const char* Name;
    std::function<void(TQtSampleForm&)> Act;
    TModalResult Expected;
};

// GoogleTest finds this by argument-dependent lookup. Without it a failing case would be printed
// as the raw bytes of the struct.
void PrintTo(const TModalEndCase& c, std::ostream* os) { *os << c.Name; }

class QtModalEndTest : public QtSampleFormTest, public testing::WithParamInterface<TModalEndCase> {};

TEST_P(QtModalEndTest, EndsWithTheResultOfTheClassLibrary)
{
    // ShowModal blocks until the display ends, so the script has to be complete and started before
    // it. Its steps then run from inside Qt's event loop.
    TTimedScript script(EndModal(*Form));
    script.Step("the modal window", [&] { return ModalWindowShown(*Form); }, [&] { GetParam().Act(*Form); });
    script.Start();

    const TModalResult result = Form->ShowModal();

    // Checked before the result, because a stuck script also spoils the result: Failure() then
    // tells the cause and the mrAbort below it is only the consequence.
    EXPECT_TRUE(script.Done()) << script.Failure();
    EXPECT_EQ(result, GetParam().Expected);
    EXPECT_EQ(WindowOf(*Form), nullptr);  // hidden again
}

INSTANTIATE_TEST_SUITE_P(
    Ends, QtModalEndTest,
    testing::Values(
        TModalEndCase{"OkButton", ClickOn(&TQtSampleForm::ButtonOk), mrOk},
        TModalEndCase{"CancelButton", ClickOn(&TQtSampleForm::ButtonCancel), mrCancel},
        // The window frame's close button: Qt asks the window to close, the class library decides.
        TModalEndCase{"CloseThroughTheFrame", [](TQtSampleForm& form) { WindowOf(form)->close(); }, mrCancel},
        TModalEndCase{"ReturnOnATrackBar",
                      [](TQtSampleForm& form) {
                          // The key goes to a track bar and not to a button, so mrOk shows that
                          // Return also confirms from another control.
                          QTest::keyClick(WidgetOf(form, *form.TrackBarBalance), Qt::Key_Return);
                      },
                      mrOk},
        TModalEndCase{"EscapeOnTheWindow", [](TQtSampleForm& form) { QTest::keyClick(WindowOf(form), Qt::Key_Escape); },
                      mrCancel}),
    [](const testing::TestParamInfo<TModalEndCase>& info) { return info.param.Name; });

TEST_F(QtSampleFormTest, OkButtonHandlerRunsWithTheModalResultAlreadySet)
{
    TTimedScript script(EndModal(*Form));
    script.Step("the modal window", [&] { return ModalWindowShown(*Form); },
                [&] { QTest::mouseClick(Widget(*Form->ButtonOk), Qt::LeftButton); });
    script.Start();
    EXPECT_EQ(Form->ShowModal(), mrOk);
    EXPECT_TRUE(script.Done()) << script.Failure();
    // The click handler writes the entry, and 1 is the value of mrOk: the result was set before
    // the handler ran. ElementsAre also demands that it ran exactly once.
    EXPECT_THAT(Form->Journal, ElementsAre("ButtonOk modal result 1"));
}

TEST_F(QtSampleFormTest, ClosingAModelessWindowThroughItsFrameHidesTheForm)
{
    ShowForm();
    // A QCloseEvent starts out accepted, so finding it not accepted below means that the window's
    // handler refused it. Sending it directly instead of calling close() keeps the event at hand
    // for that check.
    QCloseEvent closeEvent;
    QApplication::sendEvent(WindowOf(*Form), &closeEvent);
    EXPECT_FALSE(closeEvent.isAccepted());  // Qt does not close it; the class library hides it
    EXPECT_FALSE(Form->GetVisible());
    EXPECT_EQ(WindowOf(*Form), nullptr);
}

TEST_F(QtSampleFormTest, MessageBoxPostedDuringAModalDisplayIsARealBox)
{
    QString title;
    QString text;
    TTimedScript script(EndModal(*Form));
    // PostMessage only queues the message, so this step returns before the handler opens its box.
    // The box then runs a loop of its own inside the modal one, and the later steps must go on
    // from there. The last step waits for two journal entries, so OK on the form is clicked only
    // after the handler has come back from the box.
    script.Step("the modal window", [&] { return ModalWindowShown(*Form); },
                [&] { PostMessage(Form->GetHandle(), WM_SAMPLE_MESSAGE, 0, 0); })
        .Step("the message box", [] { return VisibleTopLevel<QMessageBox>() != nullptr; },
              [&] {
                  QMessageBox* box = VisibleTopLevel<QMessageBox>();
                  // Copied now, since the box is gone when the expectations run.
                  title = box->windowTitle();
                  text = box->text();
                  QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
              })
        .Step("the box closed", [&] { return Form->Journal.size() == 2; },
              [&] { QTest::mouseClick(Widget(*Form->ButtonOk), Qt::LeftButton); });
    script.Start();
    Application->SetTitle("Tonwerk");

    EXPECT_EQ(Form->ShowModal(), mrOk);
    EXPECT_TRUE(script.Done()) << script.Failure();
    EXPECT_EQ(text, "Die Aufnahme ist zu Ende.");
    EXPECT_EQ(title, "Tonwerk");
    EXPECT_THAT(Form->Journal, ElementsAre("message box opens", "message box closed", "ButtonOk modal result 1"));
    // Application outlives this test, so the title would otherwise carry over into later ones.
    Application->SetTitle("");
}

TEST_F(QtSampleFormTest, FileDialogsPostedDuringAModalDisplayAreRealDialogs)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const std::string dir = directory.path().toStdString();
    // The filter is a list of description and pattern pairs separated by bars. These two pairs
    // must arrive as two Qt name filters with the descriptions as their text.
    Form->OpenDialog1->SetFilter("Wave-Dateien (*.wav)|*.wav|Alle Dateien (*.*)|*.*");
    Form->OpenDialog1->SetInitialDir(dir);
    Form->OpenDialog1->SetTitle("Sounddatei laden");
    Form->SaveDialog1->SetFilter("Wave-Dateien (*.wav)|*.wav|Alle Dateien (*.*)|*.*");
    // FilterIndex counts from 1, so 2 selects the second pair, filters[1] below. The open dialog
    // sets no index and is expected to show filters[0].
    Form->SaveDialog1->SetFilterIndex(2);
    Form->SaveDialog1->SetInitialDir(dir);
    Form->SaveDialog1->SetTitle("Sounddatei speichern");
    // The script types only "neu"; this extension makes it "neu.wav", even though the selected
    // filter takes all files.
    Form->SaveDialog1->SetDefaultExt("wav");

    struct TSeen {
        QString Title;
        QStringList Filters;
        QString Filter;
        QString Directory;
        QFileDialog::AcceptMode Mode = QFileDialog::AcceptOpen;
    };
    std::vector<TSeen> seen;
    // Records what the dialog shows, then types the name and confirms (or cancels without a name).
    auto answer = [&](const QString& name) {
        // Needs no null check: the steps that call this wait for dialogShown first.
        QFileDialog* dialog = VisibleTopLevel<QFileDialog>();
        // Taken before the name is typed, so the record holds what the dialog opened with. The
        // values are copies, as the dialog does not last until the expectations.
        seen.push_back({dialog->windowTitle(), dialog->nameFilters(), dialog->selectedNameFilter(),
                        dialog->directory().absolutePath(), dialog->acceptMode()});
        if (name.isEmpty()) {
            dialog->reject();
            return;
        }
        // "fileNameEdit" and "buttonBox" are the object names inside Qt's own widget dialog. A
        // native dialog of the platform would have no such children, and findChild would return
        // null.
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(name);
        // The confirming button is a different standard button in each mode, and asking the box
        // for the one it lacks returns null.
        const auto kind =
            dialog->acceptMode() == QFileDialog::AcceptOpen ? QDialogButtonBox::Open : QDialogButtonBox::Save;
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>("buttonBox")->button(kind), Qt::LeftButton);
    };
    auto dialogShown = [] { return VisibleTopLevel<QFileDialog>() != nullptr; };
    // The count, like the message in post below, is captured by value: the inner lambda is called
    // long after the parameter is gone. Everything else may be a reference, because the locals
    // outlive the script's run.
    auto journalHas = [&](std::size_t count) { return [&, count] { return Form->Journal.size() == count; }; };
    auto post = [&](UINT msg) { return [&, msg] { PostMessage(Form->GetHandle(), msg, 0, 0); }; };

    TTimedScript script(EndModal(*Form));
    // Each round posts a message, answers the dialog and waits for the journal to grow by one.
    // Without that wait, "the save dialog again" could find the previous save dialog still on its
    // way out and answer it twice.
    script.Step("the modal window", [&] { return ModalWindowShown(*Form); }, post(WM_SAMPLE_OPEN))
        .Step("the open dialog", dialogShown, [&] { answer("probe.wav"); })
        .Step("the open dialog closed", journalHas(1), post(WM_SAMPLE_SAVE))
        .Step("the save dialog", dialogShown, [&] { answer("neu"); })
        .Step("the save dialog closed", journalHas(2), post(WM_SAMPLE_SAVE))
        .Step("the save dialog again", dialogShown, [&] { answer(""); })
        .Step("the second save dialog closed", journalHas(3),
              [&] { QTest::mouseClick(Widget(*Form->ButtonCancel), Qt::LeftButton); });
    script.Start();

    EXPECT_EQ(Form->ShowModal(), mrCancel);
    EXPECT_TRUE(script.Done()) << script.Failure();
    // The temporary directory may be reached through a symbolic link, so paths are compared in
    // their resolved form.
    const std::string canonical = QDir(directory.path()).canonicalPath().toStdString();
    EXPECT_THAT(Form->Journal, ElementsAre("opened " + canonical + "/probe.wav", "saved " + canonical + "/neu.wav",
                                           "save cancelled"));
    // Fatal, because the lines below index into the vector.
    ASSERT_EQ(seen.size(), 3u);
    const QStringList filters = {"Wave-Dateien (*.wav)", "Alle Dateien (*.*)"};
    EXPECT_EQ(seen[0].Title, "Sounddatei laden");
    EXPECT_EQ(seen[0].Filters, filters);
    EXPECT_EQ(seen[0].Filter, filters[0]);
    EXPECT_EQ(QDir(seen[0].Directory).canonicalPath(), QDir(directory.path()).canonicalPath());
    EXPECT_EQ(seen[0].Mode, QFileDialog::AcceptOpen);
    EXPECT_EQ(seen[1].Title, "Sounddatei speichern");
    EXPECT_EQ(seen[1].Filter, filters[1]);  // FilterIndex 2
    EXPECT_EQ(seen[1].Mode, QFileDialog::AcceptSave);
    // A cancelled dialog leaves the file name of the last confirmed one.
    EXPECT_EQ(Form->SaveDialog1->GetFileName(), canonical + "/neu.wav");
}

// Records each message it receives, and whether a message box was open at the time.
class TMessageProbe {
public:
    // The window procedure is bound to this object's address, so a probe has to stay where it was
    // built.
    TMessageProbe() : FHandle(AllocateHWnd(TWndMethod(this, &TMessageProbe::WndProc))) {}
    // The destructor's body runs before the members are destroyed, so the handle is gone before
    // Seen is.
    ~TMessageProbe() { DeallocateHWnd(FHandle); }
    HWND Handle() const { return FHandle; }
    std::vector<std::string> Seen;

private:
    // Nothing is filtered: a message with WParam 42 and no box open gives "42 without a box". Seen
    // has no lock and relies on messages being handled in the thread that drains the queue, not in
    // the one that posts.
    void WndProc(TMessage& message)
    {
        const bool boxOpen = VisibleTopLevel<QMessageBox>() != nullptr;
        Seen.push_back(std::to_string(message.WParam) + (boxOpen ? " during the box" : " without a box"));
    }
    HWND FHandle;
};

TEST(QtWidgetSet, MessagesPostedFromAnotherThreadArriveWhileAMessageBoxIsOpen)
{
    // Declared before the thread that uses its handle, so it is destroyed after it.
    TMessageProbe probe;
    std::thread poster;
    TTimedScript script;
    script.Step("the message box", [] { return VisibleTopLevel<QMessageBox>() != nullptr; },
                [&] {
                    poster = std::thread([&probe] {
                        for (WPARAM i = 1; i <= 3; ++i)
                            PostMessage(probe.Handle(), WM_USER + 7, i, 0);
                    });
                })
        .Step("the messages", [&] { return probe.Seen.size() == 3; },
              [] { QTest::mouseClick(VisibleTopLevel<QMessageBox>()->button(QMessageBox::Ok), Qt::LeftButton); });
    script.Start();

    ShowMessage("Bitte warten");
    // The thread is started only if the first step ran. One that was started must be joined, since
    // destroying a joinable std::thread ends the process.
    if (poster.joinable())
        poster.join();

    EXPECT_TRUE(script.Done()) << script.Failure();
    // Besides the arrival during the box, this checks that messages from one thread keep their
    // order.
    EXPECT_THAT(probe.Seen, ElementsAre("1 during the box", "2 during the box", "3 during the box"));
}

TEST(QtWidgetSet, MessagesPostedFromAnotherThreadWakeTheMessageLoop)
{
    TMessageProbe probe;
    // HandleMessage waits in Qt's event loop until something arrives: the post must wake it. Only a
    // broken wakeup leaves the loop to the watchdog.
    bool watchdogFired = false;
    QTimer::singleShot(10000, [&] { watchdogFired = true; });
    std::thread poster([&probe] { PostMessage(probe.Handle(), WM_USER + 8, 42, 0); });
    // Checked again after each call, because HandleMessage may also return for some other event.
    // The post may come before or after the first wait; both must work.
    while (probe.Seen.empty() && !watchdogFired)
        Application->HandleMessage();
    poster.join();
    EXPECT_FALSE(watchdogFired);
    EXPECT_THAT(probe.Seen, ElementsAre("42 without a box"));
}
