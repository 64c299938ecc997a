// The class library's Qt widget set under the panels of a Qt program: the first panel installs it,
// the last removes it, and a program that shows class-library forms of its own installs it itself
// and keeps it.
#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

#include <FormDlg.h>
#include <FrameTestSupport.h>
#include <QtTestSupport.h>
#include <SoundPanel.h>
#include <TonwerkDlg.h>
#include <vcl/Forms.h>
#include <vcl/StdCtrls.h>
#include <vcl/WidgetSet.h>
#include <vcl/qt/QtWidgetSet.h>

#include "WidgetsTestSupport.h"

namespace widgets_test {
namespace {

using Tonwerk::SoundPanel;

TEST(WidgetSetShareTest, TheFirstPanelInstallsTheWidgetSetAndTheLastRemovesIt)
{
    frame_test::TScratchDirectory scratch;
    ASSERT_EQ(GetWidgetSet(), nullptr);
    auto first = std::make_unique<SoundPanel>();
    TWidgetSet* installed = GetWidgetSet();
    ASSERT_NE(installed, nullptr);
    auto second = std::make_unique<SoundPanel>();
    EXPECT_EQ(GetWidgetSet(), installed);
    first.reset();
    EXPECT_EQ(GetWidgetSet(), installed);
    EXPECT_NE(ControlWidget(*second, "SoundPanelForm"), nullptr);
    second.reset();
    EXPECT_EQ(GetWidgetSet(), nullptr);
}

// A host's own form with a button that counts its clicks.
struct TClickCounter {
    int Clicks = 0;
    void Click(TObject*) { ++Clicks; }
};

QWidget* WindowNamed(const char* name)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == name && widget->isVisible())
            return widget;
    return nullptr;
}

TEST(WidgetSetShareTest, AHostWithFormsOfItsOwnKeepsItsInstallation)
{
    frame_test::TScratchDirectory scratch;
    int argc = 0;
    TQtWidgetSetInstallation installation(argc, nullptr);
    EXPECT_FALSE(installation.OwnsApplication());
    TWidgetSet* installed = GetWidgetSet();

    TForm form(nullptr);
    form.SetName("HostForm");
    auto* button = new TButton(&form);
    button->SetName("HostButton");
    button->SetParent(&form);
    TClickCounter counter;
    button->OnClick = TNotifyEvent(&counter, &TClickCounter::Click);
    form.Show();

    auto panel = std::make_unique<SoundPanel>();
    EXPECT_EQ(GetWidgetSet(), installed);
    panel.reset();
    EXPECT_EQ(GetWidgetSet(), installed);

    QWidget* window = WindowNamed("HostForm");
    ASSERT_NE(window, nullptr);
    Click(*window, "HostButton");
    EXPECT_EQ(counter.Clicks, 1);
}

// The class library's own modal dialog, run by a host that also has a panel: the panel's playback
// ends while the modal loop runs, and the dialog ends as the user chooses.
TEST(WidgetSetShareTest, APanelPlaysOnThroughTheClassLibrarysModalDialog)
{
    frame_test::TScratchDirectory scratch;
    frame_test::WriteTone(scratch.Path() / "ton.wav", 1.0);
    int argc = 0;
    TQtWidgetSetInstallation installation(argc, nullptr);
    SoundPanel panel;
    panel.show();
    panel.loadSound("ton.wav");
    QSignalSpy ended(&panel, &SoundPanel::playbackEnded);
    ASSERT_TRUE(panel.play());

    TTonwerkDlg dialog(nullptr);
    TTimedScript script([] {
        if (FormSoundDlg != nullptr)
            FormSoundDlg->SetModalResult(mrAbort);
    });
    script.Step("the panel's end, during the modal dialog",
                [&] { return WindowNamed("FormSoundDlg") != nullptr && ended.count() == 1; },
                [] { Click(*WindowNamed("FormSoundDlg"), "Button1"); });
    script.Start();
    EXPECT_TRUE(dialog.Execute("", false));
    EXPECT_TRUE(script.Done()) << script.Failure();
    EXPECT_FALSE(panel.isPlaying());
    DoneApplication();
}

}  // namespace
}  // namespace widgets_test
