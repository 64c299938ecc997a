// Peers coming and going: a form destroyed by its own input, controls created after the form is
// shown, frames, forms held back by another form's modal display, and the focus chain.
#include <QPushButton>
#include <QSlider>

#include <gmock/gmock.h>

#include <vcl/Messages.h>

#include "QtSampleFormFixture.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

bool NoWindowNamed(const char* name)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == name)
            return false;
    return true;
}

// A click handler that runs a modal dialog and destroys it afterwards, as a modal component does:
// the dialog's widgets go while the click is still being handled.
struct TModalDialogRunner {
    TModalResult Result = mrNone;
    void Click(TObject*)
    {
        auto* dialog = new TQtSampleForm(nullptr);
        dialog->SetName("QtSampleDialog");
        TTimedScript script([dialog] { dialog->SetModalResult(mrAbort); });
        script.Step("the dialog", [dialog] { return WindowOf(*dialog) != nullptr; },
                    [dialog] { QTest::mouseClick(WidgetOf(*dialog, *dialog->ButtonOk), Qt::LeftButton); });
        script.Start();
        Result = dialog->ShowModal();
        delete dialog;
    }
};

// Destroys the form when a message arrives.
struct TFormDestroyer {
    std::unique_ptr<TQtSampleForm>* Form;
    void WndProc(TMessage&) { Form->reset(); }
};

} // namespace

TEST_F(QtSampleFormTest, AFormDestroyedWhileInputIsHandledTakesItsWindowAlong)
{
    ShowForm();
    TModalDialogRunner runner;
    Form->ButtonFail->OnClick = TNotifyEvent(&runner, &TModalDialogRunner::Click);
    QTest::mouseClick(Widget(*Form->ButtonFail), Qt::LeftButton);
    EXPECT_EQ(runner.Result, mrOk);
    EXPECT_TRUE(WaitUntil([] { return NoWindowNamed("QtSampleDialog"); }));
    QTest::mouseClick(Widget(*Form->ToolButtonPause), Qt::LeftButton);  // the form goes on
    EXPECT_THAT(Form->Journal, ElementsAre("ToolButtonPause down"));

    // A posted message that destroys the form, drained from Qt's event loop.
    TFormDestroyer destroyer{&Form};
    const HWND handle = AllocateHWnd(TWndMethod(&destroyer, &TFormDestroyer::WndProc));
    PostMessage(handle, WM_USER, 0, 0);
    EXPECT_TRUE(WaitUntil([this] { return Form == nullptr && NoWindowNamed("QtSampleForm"); }));
    DeallocateHWnd(handle);
}

TEST_F(QtSampleFormTest, ControlsAddedToAShownFormGetWidgetsAtOnce)
{
    ShowForm();
    auto* frame = new TFrame(Form.get());
    frame->SetName("FrameExtra");
    frame->SetBounds(120, 60, 60, 40);
    frame->SetParent(Form->PanelModus);
    auto* button = new TButton(Form.get());
    button->SetName("ButtonExtra");
    button->SetCaption("Neu");
    button->SetBounds(4, 4, 50, 22);
    button->OnClick = TNotifyEvent(Form.get(), &TQtSampleForm::ButtonOkClick);
    button->SetParent(frame);

    auto* widget = Widget<QPushButton>(*button);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->text(), "Neu");
    EXPECT_EQ(widget->mapTo(Widget(*Form->PanelModus), QPoint(0, 0)), QPoint(124, 64));
    QTest::mouseClick(widget, Qt::LeftButton);
    EXPECT_THAT(Form->Journal, ElementsAre("ButtonOk modal result 0"));

    delete frame;  // its button with it
    EXPECT_EQ(Widget(*Form->PanelModus)->findChild<QWidget*>("ButtonExtra"), nullptr);
}

TEST_F(QtSampleFormTest, InputToAFormHeldBackByAModalDisplayIsIgnored)
{
    ShowForm();
    TQtSampleForm dialog(nullptr);
    dialog.SetName("QtSampleDialog");
    std::vector<std::string> heldBackJournal;
    TTimedScript script([&] { dialog.SetModalResult(mrAbort); });
    script.Step("the modal dialog", [&] { return WindowOf(dialog) != nullptr; },
                [&] {
                    QTest::mouseClick(Widget(*Form->ButtonOk), Qt::LeftButton);
                    QTest::mouseClick(Widget(*Form->ToolButtonPause), Qt::LeftButton);
                    QTest::keyClick(Widget(*Form->TrackBarBalance), Qt::Key_Right);
                    heldBackJournal = Form->Journal;
                    QTest::mouseClick(WidgetOf(dialog, *dialog.ButtonCancel), Qt::LeftButton);
                });
    script.Start();
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
    EXPECT_TRUE(script.Done()) << script.Failure();
    EXPECT_THAT(heldBackJournal, IsEmpty());
    EXPECT_FALSE(Form->ToolButtonPause->GetDown());
    EXPECT_EQ(Form->TrackBarBalance->GetPosition(), 50);

    // Afterwards the form takes input again.
    QTest::mouseClick(Widget(*Form->ToolButtonPause), Qt::LeftButton);
    EXPECT_THAT(Form->Journal, ElementsAre("ToolButtonPause down"));
}

TEST_F(QtSampleFormTest, TabFollowsTheTabOrderAndStopsOnceInARadioGroup)
{
    ShowForm();
    ASSERT_TRUE(QTest::qWaitForWindowActive(WindowOf(*Form)));
    Form->ButtonOk->SetTabOrder(0);
    Form->ButtonCancel->SetTabOrder(1);
    Form->ButtonFail->SetTabOrder(2);
    Form->PanelButtons->SetTabOrder(0);
    Form->GroupBoxFile->SetTabOrder(1);
    Form->PanelModus->SetTabOrder(2);
    Form->RadioGroupRate->SetTabOrder(0);
    QApplication::processEvents();  // the focus chain is ordered once the changes are handled

    std::vector<std::string> visited;
    Widget(*Form->ButtonOk)->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 5; ++i) {
        visited.push_back(QApplication::focusWidget()->objectName().toStdString());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_THAT(visited, ElementsAre("ButtonOk", "ButtonCancel", "ButtonFail", "RadioGroupRate.Item3",
                                     "TrackBarLoudness"));
}
