// Two panels in one window recording at once on a real sound server (a private PulseAudio or
// PipeWire instance whose default source is the monitor of its null sink), while one of them
// plays first.
#include <gtest/gtest.h>

#include <QVBoxLayout>

#include <FrameTestSupport.h>
#include <SoundPanel.h>
#include <mmsystem/Diagnostics.h>

#include "WidgetsTestSupport.h"

namespace widgets_test {
namespace {

using Tonwerk::SoundPanel;

TEST(SoundPanelServerTest, TwoPanelsRecordAtOnce)
{
    frame_test::TScratchDirectory scratch;
    frame_test::WriteTone(scratch.Path() / "ton.wav", 1.0);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new SoundPanel;
    auto* second = new SoundPanel;
    for (SoundPanel* panel : {first, second}) {
        layout->addWidget(panel);
        panel->setAskForFileName(false);
    }
    first->setRecordingFileName("Erste");
    second->setRecordingFileName("Zweite");
    second->loadSound("ton.wav");
    window.show();
    QSignalSpy firstRecorded(first, &SoundPanel::recordingEnded);
    QSignalSpy secondRecorded(second, &SoundPanel::recordingEnded);
    QSignalSpy secondPlayed(second, &SoundPanel::playbackEnded);

    Click(*first, "ToolButtonRecord");
    Click(*second, "ToolButtonPlay");
    ASSERT_TRUE(WaitForSignals(secondPlayed));
    Click(*second, "ToolButtonRecord");
    EXPECT_EQ(mciGetOpenDeviceCount(), 2u);
    ASSERT_TRUE(first->isRecording());
    ASSERT_TRUE(second->isRecording());
    Click(*second, "ToolButtonStop");
    EXPECT_TRUE(first->isRecording());
    Click(*first, "ToolButtonStop");

    ASSERT_EQ(firstRecorded.count(), 1);
    ASSERT_EQ(secondRecorded.count(), 1);
    EXPECT_EQ(firstRecorded.at(0).at(0).toString(), "Erste.wav");
    EXPECT_EQ(secondRecorded.at(0).at(0).toString(), "Zweite.wav");
    // The first recording heard the second panel's playback of a second.
    EXPECT_GE(frame_test::ReadWaveInfo(scratch.Path() / "Erste.wav").Frames, 44100 * 9 / 10);
    EXPECT_GT(frame_test::ReadWaveInfo(scratch.Path() / "Zweite.wav").Frames, 0);
    EXPECT_EQ(mciGetOpenDeviceCount(), 0u);
}

}  // namespace
}  // namespace widgets_test
