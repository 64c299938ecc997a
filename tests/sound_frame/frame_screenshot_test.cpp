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

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <numbers>

#include <vcl/qt/QtWidgetSet.h>

#include <FormDlg.h>
#include <sndfile.h>
#include <vcl/Forms.h>

#include "FrameTestSupport.h"

namespace frame_test {
namespace {

// Finds the form's native window by matching the Qt object name against the form's name, so each
// test gives its form a distinct one. Hidden windows are skipped; null means that no shown window
// bears the name, which the tests assert against before grabbing.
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
    // The form owns the frame and deletes it, hence the bare new with no delete.
    auto* frame = new TTonwerkFrameKomp(form.get());
    // The client area takes the frame's size, so that the grabbed picture has just the panel's
    // dimensions.
    form->SetClientWidth(frame->GetWidth());
    form->SetClientHeight(frame->GetHeight());
    frame->SetParent(form.get());
    // No such file has to exist: LoadSound takes the name alone and fills the caption.
    frame->LoadSound("/klang/ton.wav");
    form->Show();
    Application->ProcessMessages();

    QWidget* window = WindowOf(*form);
    ASSERT_NE(window, nullptr);
    const QImage shot = window->grab().toImage();
    // QImage::save creates no directories; mkpath also succeeds when the directory is already
    // there.
    ASSERT_TRUE(QDir().mkpath(SCREENSHOT_DIR));
    ASSERT_TRUE(shot.save(QString(SCREENSHOT_DIR) + "/TonwerkFrameKomp.png"));

    // Checked after saving, so the picture is there to look at even when an expectation fails.
    EXPECT_EQ(shot.size(), QSize(295, 190));
    // A blank window would give a single colour; more than 20 distinct ones mean that controls and
    // text were painted.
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

// The sound dialog with the position row during a playback of a full-scale sound: the level
// meter shows it with both clip marks lit, and keeps clear of the row's right edge, where the
// dialog's own border follows.
TEST(FrameScreenshotTest, PositionRowInTheDialogEndsInsideIt)
{
    TScratchDirectory scratch;
    TScriptedUserInterface ui;
    {
        // Stereo, 8000 Hz, 16 bit: a full-scale square wave, longer than the test runs.
        SF_INFO info{};
        info.samplerate = 8000;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open((scratch.Path() / "laut.wav").c_str(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
        std::vector<std::int16_t> samples(8000 * 30 * 2);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = i / 40 % 2 == 0 ? 32767 : -32768;
        sf_writef_short(file, samples.data(), static_cast<sf_count_t>(samples.size() / 2));
        sf_close(file);
    }
    const TEnvironmentVariable driver("SDL_AUDIODRIVER", "disk");
    const TEnvironmentVariable output("SDL_DISKAUDIOFILE", (scratch.Path() / "played.raw").c_str());

    const auto dialog = std::make_unique<TFormSoundDlg>(nullptr);
    dialog->SetShowPosition(true);
    TTonwerkFrameKomp& frame = *dialog->TonwerkFrameKomp1;
    ASSERT_TRUE(frame.LoadSound(scratch / "laut.wav"));
    dialog->Show();
    frame.ToolButtonPlay->UserClick();
    const TLevelMeter& meter = *frame.LevelMeterSound;
    const auto bothLit = [&] { return meter.GetClipLit(TLevelMeter::chLeft) && meter.GetClipLit(TLevelMeter::chRight); };
    ASSERT_TRUE(WaitUntil(bothLit));
    Application->ProcessMessages();
    QWidget* window = WindowOf(*dialog);
    ASSERT_NE(window, nullptr);
    const QImage shot = window->grab().toImage();
    ASSERT_TRUE(QDir().mkpath(SCREENSHOT_DIR));
    ASSERT_TRUE(shot.save(QString(SCREENSHOT_DIR) + "/FormSoundDlgPosition.png"));
    frame.ToolButtonStop->UserClick();
    EXPECT_TRUE(ui.GetEntries().empty()) << ::testing::PrintToString(ui.Messages());

    ASSERT_EQ(shot.width(), dialog->GetClientWidth());
    const TRect row = frame.PanelPosition->GetBoundsRect();
    ASSERT_EQ(row.Right, shot.width()) << "the row reaches the dialog's right border";
    const auto lit = [](const QColor& colour) { return colour.red() > 200 && colour.green() < 100; };
    int litInRow = 0;
    int rightmostLit = row.Left;
    for (int y = row.Top; y < row.Bottom; ++y) {
        for (int x = row.Left; x < row.Right; ++x) {
            if (lit(shot.pixelColor(x, y))) {
                ++litInRow;
                rightmostLit = std::max(rightmostLit, x);
            }
        }
    }
    EXPECT_GT(litInRow, 20) << "the lit clip marks are drawn";
    // The row's two bevels and a margin before them show no part of the meter.
    EXPECT_LT(rightmostLit, row.Right - 5);
}

}  // namespace
}  // namespace frame_test

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // The platform has to be set before the QApplication exists. An unset or empty variable
    // becomes offscreen, any other value stays.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    // The final 0 keeps a value already set in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("TONWERK_AUDIO", "sdl", 0);
    const TQtWidgetSetInstallation qt(argc, argv);
    return RUN_ALL_TESTS();
}
