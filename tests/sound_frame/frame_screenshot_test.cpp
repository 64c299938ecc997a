// The panel on a form shown by the Qt widget set (offscreen): a screenshot to look at after a run,
// checked for its size and that it shows something.
#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QColor>
#include <QImage>
#include <QSet>
#include <QWidget>
#include <QtGlobal>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <numbers>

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

// The position row during a recording with a tone coming in (SDL's disk driver reads it from a
// file): the Qt timer drives the row, the meter shows the tone.
TEST(FrameScreenshotTest, PositionRowDuringARecordingIsDrawn)
{
    TScratchDirectory scratch;
    TScriptedUserInterface ui;
    // Stereo, 8000 Hz, 16 bit: a 400 Hz tone at 60 % of full scale for longer than the test runs.
    const std::filesystem::path incoming = scratch.Path() / "incoming.raw";
    {
        std::ofstream out(incoming, std::ios::binary);
        for (int i = 0; i < 8000 * 30; ++i) {
            const auto sample = static_cast<std::int16_t>(0.6 * 32767 * std::sin(2 * std::numbers::pi * 400 * i / 8000.0));
            for (int channel = 0; channel < 2; ++channel)
                out.write(reinterpret_cast<const char*>(&sample), sizeof sample);
        }
    }
    const TEnvironmentVariable driver("SDL_AUDIODRIVER", "disk");
    const TEnvironmentVariable input("SDL_DISKAUDIOFILEIN", incoming.c_str());
    const TEnvironmentVariable output("SDL_DISKAUDIOFILE", (scratch.Path() / "unused.raw").c_str());

    auto form = std::make_unique<TForm>(nullptr);
    form->SetName("PositionForm");
    auto* frame = new TTonwerkFrameKomp(form.get());
    frame->SetShowPosition(true);
    form->SetClientWidth(frame->GetWidth());
    form->SetClientHeight(frame->GetHeight());
    frame->SetParent(form.get());
    frame->RadioGroupMonoStereo->UserPick(1);
    frame->RadioGroupSamplesPerSec->UserPick(0);
    frame->RadioGroupBitsPerSample->UserPick(1);
    struct TDiscard {
        void EndRecord(TObject*, bool& doStandard, AnsiString& soundName)
        {
            doStandard = false;
            soundName.clear();
        }
    } discard;
    frame->SetOnEndRecord(TEndRecordEvent(&discard, &TDiscard::EndRecord));
    form->Show();
    frame->ToolButtonRecord->UserClick();
    ASSERT_TRUE(ui.GetEntries().empty()) << ::testing::PrintToString(ui.Messages());
    const TLevelMeter& meter = *frame->LevelMeterSound;
    ASSERT_TRUE(WaitUntil([&] {
        return frame->LabelPosition->GetCaption() == "0:01" && meter.GetLevel(TLevelMeter::chLeft) > 12000 &&
               meter.GetLevel(TLevelMeter::chRight) > 12000;
    }));
    Application->ProcessMessages();

    QWidget* window = WindowOf(*form);
    ASSERT_NE(window, nullptr);
    const QImage shot = window->grab().toImage();
    ASSERT_TRUE(QDir().mkpath(SCREENSHOT_DIR));
    ASSERT_TRUE(shot.save(QString(SCREENSHOT_DIR) + "/TonwerkFrameKompPosition.png"));
    frame->ToolButtonStop->UserClick();

    EXPECT_EQ(shot.size(), QSize(295, 190 + TTonwerkFrameKomp::PositionRowHeight));
    // Both bars of the meter are filled to more than a third of their length.
    const TRect row = frame->PanelPosition->GetBoundsRect();
    const TRect bars = meter.GetBoundsRect();
    const QRect area(row.Left + bars.Left, row.Top + bars.Top, bars.Right - bars.Left, bars.Bottom - bars.Top);
    for (const int y : {area.top() + 2, area.bottom() - 2}) {
        int filled = 0;
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor colour = shot.pixelColor(x, y);
            filled += colour.green() > 150 && colour.red() < 100 && colour.blue() < 100;
        }
        EXPECT_GT(filled, area.width() / 3) << "row " << y;
    }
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
