// The panel on a form shown by the Qt widget set (offscreen): a screenshot to look at after a run,
// checked for its size and that it shows something.
#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QSet>
#include <QWidget>
#include <QtGlobal>

#include <memory>

#include <vcl/qt/QtWidgetSet.h>

#include "FrameTestSupport.h"

namespace frame_test {
namespace {

QWidget* WindowOf(const TForm& form)
{
    const QString name = QString::fromStdString(form.GetName());
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == name && widget->isVisible())
            return widget;
    return nullptr;
}

TEST(FrameScreenshotTest, PanelOnAFormIsDrawn)
{
    TScratchDirectory scratch;
    auto form = std::make_unique<TForm>(nullptr);
    form->SetName("PanelForm");
    auto* frame = new TTonwerkFrameKomp(form.get());
    form->SetClientWidth(frame->GetWidth());
    form->SetClientHeight(frame->GetHeight());
    frame->SetParent(form.get());
    frame->LoadSound("/klang/ton.wav");
    form->Show();
    Application->ProcessMessages();

    QWidget* window = WindowOf(*form);
    ASSERT_NE(window, nullptr);
    const QImage shot = window->grab().toImage();
    ASSERT_TRUE(QDir().mkpath(SCREENSHOT_DIR));
    ASSERT_TRUE(shot.save(QString(SCREENSHOT_DIR) + "/TonwerkFrameKomp.png"));

    EXPECT_EQ(shot.size(), QSize(295, 190));
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 20);
}

}  // namespace
}  // namespace frame_test

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("TONWERK_AUDIO", "sdl", 0);
    const TQtWidgetSetInstallation qt(argc, argv);
    return RUN_ALL_TESTS();
}
