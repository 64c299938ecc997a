// Tonwerk::SoundDialog: the dialog form in a QDialog, its exec() and open() ended by the form's
// own buttons and by the window frame, and the panel's properties and signals on it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPointer>
#include <QTest>

#include <FormDlg.h>
#include <FrameTestSupport.h>
#include <QtTestSupport.h>
#include <SoundDialog.h>
#include <mmsystem/Diagnostics.h>

#include "WidgetsTestSupport.h"

namespace widgets_test {
namespace {

using Tonwerk::SoundDialog;

// Polled as the condition of a script step. It is false while the dialog is hidden or has no such
// button, so the step's click waits for the form to be shown and does not act on a null widget.
bool ButtonShown(const SoundDialog& dialog, const char* name)
{
    const auto* button = ControlWidget<QAbstractButton>(dialog, name);
    return dialog.isVisible() && button != nullptr && button->isVisible();
}

class SoundDialogTest : public testing::Test {
protected:
    void TearDown() override
    {
        // The member is a QPointer, so a test that has deleted the dialog itself leaves null here
        // and this delete does nothing. It has to come before the count, because a dialog that is
        // still playing holds a device.
        delete dialog;
        EXPECT_EQ(mciGetOpenDeviceCount(), 0u);
    }

    frame_test::TScratchDirectory scratch;
    QPointer<SoundDialog> dialog = new SoundDialog;
};

// How the user ends the dialog.
struct TEndCase {
    const char* Name;
    std::function<void(SoundDialog&)> End;
    int Expected;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// TEndCase; without it a failure would print the parameter as raw bytes.
void PrintTo(const TEndCase& c, std::ostream* os) { *os << c.Name; }

class SoundDialogEndTest : public SoundDialogTest, public testing::WithParamInterface<TEndCase> {};

TEST_P(SoundDialogEndTest, ExecReturnsWhatTheUserChose)
{
    // exec() blocks in its own event loop, so the script is set up and started first and acts from
    // inside that loop. The reject() handed over here ends exec() if the buttons never show.
    TTimedScript script([this] { dialog->reject(); });
    script.Step("the dialog's buttons", [this] { return ButtonShown(*dialog, "Button1"); },
                [this] { GetParam().End(*dialog); });
    script.Start();

    EXPECT_EQ(dialog->exec(), GetParam().Expected);
    EXPECT_TRUE(script.Done()) << script.Failure();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->form().GetVisible());
}

// The generator at the end turns Name into the last part of the test's name, so names have to be
// unique and consist of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Ends, SoundDialogEndTest,
    testing::Values(TEndCase{"Ok", [](SoundDialog& d) { Click(d, "Button1"); }, QDialog::Accepted},
                    TEndCase{"Abbrechen", [](SoundDialog& d) { Click(d, "Button2"); }, QDialog::Rejected},
                    TEndCase{"WindowFrame", [](SoundDialog& d) { d.close(); }, QDialog::Rejected},
                    // Escape where the focus is, as in any QDialog: a button of the panel.
                    TEndCase{"Escape",
                             [](SoundDialog& d) {
                                 QTest::keyClick(ControlWidget<QAbstractButton>(d, "Button1"), Qt::Key_Escape);
                             },
                             QDialog::Rejected}),
    [](const testing::TestParamInfo<TEndCase>& info) { return info.param.Name; });

TEST_F(SoundDialogTest, IsTheDialogFormAtItsSize)
{
    EXPECT_EQ(dialog->windowTitle(), "MCIPlayer");
    EXPECT_EQ(dialog->size(), QSize(290, 218));
    EXPECT_EQ(ControlWidget<QAbstractButton>(*dialog, "Button1")->text(), "OK");
    EXPECT_EQ(ControlWidget<QAbstractButton>(*dialog, "Button2")->text(), "Abbrechen");
    QSignalSpy shown(dialog.data(), &SoundDialog::showPositionChanged);
    dialog->setShowPosition(true);
    EXPECT_EQ(shown.count(), 1);
    // The position row is inserted above the buttons: the height of 218 and the button's top at
    // 192 grow by the same PositionRowHeight, so the button keeps its distance to the lower edge.
    EXPECT_EQ(dialog->size(), QSize(290, 218 + TTonwerkFrameKomp::PositionRowHeight));
    EXPECT_EQ(ControlWidget<QAbstractButton>(*dialog, "Button1")->y(), 192 + TTonwerkFrameKomp::PositionRowHeight);
}

TEST_F(SoundDialogTest, OpenTellsItsEndThroughFinished)
{
    // open() returns at once, unlike exec(), so the result arrives through this signal. The spy
    // has to exist before the click that ends the dialog.
    QSignalSpy finished(dialog.data(), &QDialog::finished);
    dialog->open();
    EXPECT_TRUE(dialog->isModal());
    ClickFromTheLoop(*dialog, "Button1");
    ASSERT_TRUE(WaitForSignals(finished));
    EXPECT_EQ(finished.at(0).at(0).toInt(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
}

// Closing only hides it: the panel keeps its sound and its playback, and the next display
// starts with the form shown again.
TEST_F(SoundDialogTest, KeepsItsSoundAndPlaybackWhenClosed)
{
    const std::filesystem::path tone = scratch.Path() / "ton.wav";
    frame_test::WriteTone(tone, 1.0);
    QSignalSpy loaded(dialog.data(), &SoundDialog::soundLoaded);
    QSignalSpy ended(dialog.data(), &SoundDialog::playbackEnded);
    ASSERT_TRUE(dialog->loadSound(QString::fromStdString(tone.string())));
    EXPECT_EQ(loaded.count(), 1);

    TTimedScript script([this] { dialog->reject(); });
    script.Step("the dialog's buttons", [this] { return ButtonShown(*dialog, "Button1"); },
                [this] {
                    // Both clicks fall into one step, so exec() returns while the tone of one
                    // second is still running; isPlaying() below relies on that.
                    Click(*dialog, "ToolButtonPlay");
                    Click(*dialog, "Button1");
                });
    script.Start();
    EXPECT_EQ(dialog->exec(), QDialog::Accepted);
    EXPECT_TRUE(script.Done()) << script.Failure();
    EXPECT_TRUE(dialog->isPlaying());
    ASSERT_TRUE(WaitForSignals(ended));

    // The finished script is used again: it gets a further step and needs its own start() before
    // the second exec().
    script.Step("the dialog again", [this] { return ButtonShown(*dialog, "Button2"); },
                [this] { Click(*dialog, "Button2"); });
    script.Start();
    EXPECT_EQ(dialog->exec(), QDialog::Rejected);
    EXPECT_TRUE(script.Done()) << script.Failure();
    EXPECT_EQ(dialog->soundFile(), QString::fromStdString(tone.string()));
}

TEST_F(SoundDialogTest, DeletedWhilePlayingLeavesNoDevice)
{
    const std::filesystem::path tone = scratch.Path() / "ton.wav";
    // Five seconds keep the sound from ending by itself, so the device count can drop from 1 to 0
    // only through the deletion.
    frame_test::WriteTone(tone, 5.0);
    dialog->loadSound(QString::fromStdString(tone.string()));
    dialog->show();
    ASSERT_TRUE(dialog->play());
    EXPECT_EQ(mciGetOpenDeviceCount(), 1u);
    delete dialog;
    EXPECT_EQ(mciGetOpenDeviceCount(), 0u);
}

}  // namespace
}  // namespace widgets_test
