// The example Qt program's window on Qt's offscreen platform: a screenshot to look at after a run,
// checked for the panel in its layout beside the list of recordings.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QSet>

#include <FrameTestSupport.h>
#include <SoundPanel.h>

#include "RecordingsWindow.h"
#include "WidgetsTestSupport.h"

namespace widgets_test {
namespace {

// Counts the distinct pixel values of an area that must lie inside the image. QRect's bottom and
// right are the last row and column within it (top 0 and height 190 give bottom 189), hence the
// inclusive bounds.
int ColoursIn(const QImage& image, const QRect& area)
{
    QSet<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

TEST(ExampleScreenshotTest, TheWindowShowsThePanelBesideItsRecordings)
{
    frame_test::TScratchDirectory scratch;
    RecordingsWindow window;
    window.panel()->loadSound("/klang/ton.wav");
    window.panel()->setAskForFileName(false);
    ASSERT_TRUE(window.panel()->record());
    window.panel()->stop();
    window.show();
    // Grabbing waits for the panel to reach its size hint, or the picture could show a layout not
    // yet settled.
    ASSERT_TRUE(RunLoopUntil([&] { return window.panel()->isVisible() && window.panel()->size() == window.panel()->sizeHint(); }));

    const QImage shot = window.grab().toImage();
    ASSERT_TRUE(QDir().mkpath(SCREENSHOT_DIR));
    // Saved before the checks on its content, so the picture is there to look at even when they
    // fail.
    ASSERT_TRUE(shot.save(QString(SCREENSHOT_DIR) + "/QtExample.png"));

    const QRect panel(window.panel()->mapTo(&window, QPoint(0, 0)), window.panel()->size());
    const QRect list(window.recordings()->mapTo(&window, QPoint(0, 0)), window.recordings()->size());
    EXPECT_EQ(panel.size(), QSize(295, 190 + TTonwerkFrameKomp::PositionRowHeight));
    EXPECT_TRUE(shot.rect().contains(panel));
    EXPECT_FALSE(panel.intersects(list));
    // A panel at x 0 that is 295 wide has its right at 294, so a list starting directly at 295
    // still passes.
    EXPECT_LT(panel.right(), list.left()) << "the list beside the panel";
    // An area painted in one colour would count 1.
    EXPECT_GT(ColoursIn(shot, panel), 20);
    ASSERT_EQ(window.recordings()->count(), 1);
    EXPECT_EQ(window.recordings()->item(0)->text(), "Unnamed.wav");
}

}  // namespace
}  // namespace widgets_test
