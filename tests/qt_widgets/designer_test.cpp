// The panel in Qt Designer's world: a .ui file that uses it, built with CMake's AUTOUIC, and the
// Designer plugin that puts it into Designer's widget box.
#include <gtest/gtest.h>

#include <QPluginLoader>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

#include <memory>

#include <FrameTestSupport.h>
#include <SoundPanel.h>

#include "WidgetsTestSupport.h"
#include "ui_PanelHost.h"

namespace widgets_test {
namespace {

using Tonwerk::SoundPanel;

// Nothing here sets the panel's properties: the values expected are those it has after setupUi.
// The position row is shown, so its height is added to the 190 pixels of the panel without it.
TEST(DesignerTest, AUiFileThatUsesThePanelShowsIt)
{
    frame_test::TScratchDirectory scratch;
    QWidget host;
    Ui::PanelHost ui;
    ui.setupUi(&host);
    host.show();

    ASSERT_NE(ui.soundPanel, nullptr);
    EXPECT_TRUE(ui.soundPanel->showPosition());
    EXPECT_FALSE(ui.soundPanel->askForFileName());
    EXPECT_EQ(ui.soundPanel->recordingFileName(), "Take");
    const QSize size(295, 190 + TTonwerkFrameKomp::PositionRowHeight);
    // The size is awaited in the event loop, because a layout may settle only after show() has
    // returned.
    EXPECT_TRUE(RunLoopUntil([&] { return ui.soundPanel->size() == size; }));
    QWidget* form = ControlWidget(*ui.soundPanel, "SoundPanelForm");
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_NE(ControlWidget(*ui.soundPanel, "TrackBarPosition"), nullptr);
}

TEST(DesignerTest, ThePluginLoadsAndNamesThePanel)
{
    frame_test::TScratchDirectory scratch;
    QPluginLoader loader(DESIGNER_PLUGIN);
    ASSERT_TRUE(loader.load()) << loader.errorString().toStdString();
    // The cast works through the interface's declared identifier, so the test needs no knowledge
    // of the plugin's own class.
    auto* plugin = qobject_cast<QDesignerCustomWidgetInterface*>(loader.instance());
    ASSERT_NE(plugin, nullptr);

    EXPECT_EQ(plugin->name(), "Tonwerk::SoundPanel");
    EXPECT_EQ(plugin->includeFile(), "SoundPanel.h");
    EXPECT_EQ(plugin->group(), "Tonwerk");
    EXPECT_FALSE(plugin->isContainer());
    EXPECT_FALSE(plugin->icon().isNull());
    EXPECT_TRUE(plugin->domXml().contains("class=\"Tonwerk::SoundPanel\""));
    QWidget parent;
    // Both the parent and the pointer would delete the widget. Declared after the parent, the
    // pointer goes first, and the widget's destructor takes it off the parent's list of children;
    // in the opposite order it would be deleted twice.
    std::unique_ptr<QWidget> made(plugin->createWidget(&parent));
    EXPECT_NE(qobject_cast<SoundPanel*>(made.get()), nullptr);
    EXPECT_EQ(made->parentWidget(), &parent);
}

}  // namespace
}  // namespace widgets_test
