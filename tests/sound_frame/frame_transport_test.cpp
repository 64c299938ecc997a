// Playback and transport: the play, pause and stop buttons over real wave files, and the
// completion notices that reach the panel's window.
#include "FrameTestSupport.h"

#include <PlaybackEnd.h>

namespace frame_test {
namespace {

using playback_end::Clock;
using playback_end::EndsInTime;

class TransportTest : public TFrameTest {
protected:
    // Takes a tone of the length and presses play as the user does.
    void PlayTone(double seconds)
    {
        ASSERT_TRUE(frame->LoadSound(Tone("ton.wav", seconds)));
        PlayStart = Clock::now();
        frame->ToolButtonPlay->UserClick();
        ASSERT_EQ(mciGetOpenDeviceCount(), 1u);
    }
    bool Stopped() const { return frame->ToolButtonStop->GetDown() && mciGetOpenDeviceCount() == 0; }
    // Presses play and tells whether the playback of the length then ends in time.
    testing::AssertionResult PlaysToItsEndInTime(std::chrono::milliseconds length)
    {
        const Clock::time_point start = Clock::now();
        frame->ToolButtonPlay->UserClick();
        return EndsInTime(*frame->ToolButtonStop, [&] { return Stopped(); }, start, length);
    }

    Clock::time_point PlayStart;  // of the last PlayTone
};

TEST_F(TransportTest, PlaybackRunsToItsEndAndStopsItself)
{
    PlayTone(0.3);
    EXPECT_TRUE(frame->ToolButtonPlay->GetDown());
    EXPECT_FALSE(frame->ToolButtonStop->GetDown());

    // The successful notice at the end presses the stop button, which closes the device.
    ASSERT_TRUE(EndsInTime(*frame->ToolButtonStop, [&] { return Stopped(); }, PlayStart, 300ms));
    EXPECT_FALSE(frame->ToolButtonPlay->GetDown());
    EXPECT_TRUE(frame->ToolButtonPlay->GetEnabled());
    EXPECT_TRUE(ui.GetEntries().empty());

    // Stopped for good: the next start plays the file again.
    EXPECT_TRUE(PlaysToItsEndInTime(300ms));
}

TEST_F(TransportTest, MissingFileShowsOneErrorAndKeepsPlayDownUntilStop)
{
    ASSERT_TRUE(frame->LoadSound("fehlt.wav"));
    ui.AcknowledgeMessage();
    frame->ToolButtonPlay->UserClick();
    EXPECT_EQ(ui.Messages(), std::vector<AnsiString>{ErrorText(MCIERR_FILE_NOT_FOUND)});
    EXPECT_TRUE(frame->ToolButtonPlay->GetDown());
    EXPECT_FALSE(frame->ToolButtonStop->GetDown());
    EXPECT_EQ(mciGetOpenDeviceCount(), 0u);

    // Still taken as playing: further starts are refused without a message.
    frame->ToolButtonPlay->UserClick();
    EXPECT_FALSE(frame->StartPlay());
    EXPECT_EQ(ui.Messages().size(), 1u);

    // Stop clears the state silently; the next start tries the file again.
    frame->ToolButtonStop->UserClick();
    EXPECT_TRUE(frame->ToolButtonStop->GetDown());
    EXPECT_FALSE(frame->ToolButtonPlay->GetDown());
    EXPECT_EQ(ui.Messages().size(), 1u);
    ui.AcknowledgeMessage();
    EXPECT_FALSE(frame->StartPlay());
    EXPECT_EQ(ui.Messages().size(), 2u);
    EXPECT_TRUE(ui.AllAnswered());
    frame->StopSound();
}

TEST_F(TransportTest, FailedPlayCommandKeepsTheDeviceUntilStop)
{
    ASSERT_TRUE(frame->LoadSound(Tone("ton.wav", 0.2)));
    {
        // The file opens; without sound output the play command fails.
        TEnvironmentVariable driver("SDL_AUDIODRIVER", "keiner");
        ui.AcknowledgeMessage();
        frame->ToolButtonPlay->UserClick();
    }
    EXPECT_EQ(ui.Messages(), std::vector<AnsiString>{ErrorText(MCIERR_NO_OUTPUT_DEVICE)});
    EXPECT_EQ(mciGetOpenDeviceCount(), 1u);
    EXPECT_TRUE(frame->ToolButtonPlay->GetDown());
    EXPECT_FALSE(frame->StartPlay());

    frame->ToolButtonStop->UserClick();
    EXPECT_EQ(mciGetOpenDeviceCount(), 0u);
    EXPECT_EQ(ui.Messages().size(), 1u);
    // With sound output back, the file plays to its end.
    EXPECT_TRUE(PlaysToItsEndInTime(200ms));
    EXPECT_TRUE(ui.AllAnswered());
}

TEST_F(TransportTest, EmptyCaptionSendsPlayToNoDeviceAndFails)
{
    ui.AcknowledgeMessage();
    EXPECT_FALSE(frame->StartPlay());
    EXPECT_EQ(ui.Messages(), std::vector<AnsiString>{ErrorText(MCIERR_INVALID_DEVICE_ID)});
    EXPECT_TRUE(frame->ToolButtonPlay->GetDown());
    EXPECT_FALSE(frame->StartPlay());
    EXPECT_EQ(ui.Messages().size(), 1u);
    frame->StopSound();
    EXPECT_EQ(mciGetOpenDeviceCount(), 0u);
    EXPECT_TRUE(ui.AllAnswered());
}

TEST_F(TransportTest, PauseResumeThenTheEndStops)
{
    PlayTone(1.0);
    frame->ToolButtonPause->UserClick();
    EXPECT_TRUE(frame->ToolButtonPause->GetDown());
    EXPECT_FALSE(frame->ToolButtonPlay->GetDown());
    EXPECT_FALSE(frame->ToolButtonPlay->GetEnabled());
    EXPECT_FALSE(frame->ToolButtonStop->GetDown());

    frame->ToolButtonPause->UserClick();
    EXPECT_FALSE(frame->ToolButtonPause->GetDown());
    EXPECT_TRUE(frame->ToolButtonPlay->GetDown());
    EXPECT_TRUE(frame->ToolButtonPlay->GetEnabled());

    // The resume's own notice, queued at once, is not taken for the end of the playback.
    DispatchPostedMessages();
    EXPECT_EQ(mciGetOpenDeviceCount(), 1u);
    EXPECT_TRUE(frame->ToolButtonPlay->GetDown());

    // The pause took no time worth counting.
    ASSERT_TRUE(EndsInTime(*frame->ToolButtonStop, [&] { return Stopped(); }, PlayStart, 1000ms));
    EXPECT_TRUE(ui.GetEntries().empty());
}

TEST_F(TransportTest, StopDuringPausedPlaybackKeepsThePauseFlag)
{
    PlayTone(5);
    frame->ToolButtonPause->UserClick();
    frame->ToolButtonStop->UserClick();
    EXPECT_FALSE(frame->ToolButtonPause->GetDown());
    EXPECT_FALSE(frame->ToolButtonPlay->GetDown());
    EXPECT_FALSE(frame->ToolButtonPlay->GetEnabled());
    EXPECT_EQ(mciGetOpenDeviceCount(), 0u);

    // A start from here (as a component's Play) runs paused in name: its first successful
    // notice only clears the flag, the next one ends it.
    EXPECT_TRUE(frame->StartPlay());
    PostNotice(MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(mciGetOpenDeviceCount(), 1u);
    EXPECT_TRUE(frame->ToolButtonPlay->GetDown());
    PostNotice(MCI_NOTIFY_SUCCESSFUL);
    EXPECT_TRUE(Stopped());

    // Taking a file enables the play button again.
    ASSERT_TRUE(frame->LoadSound(Caption()));
    EXPECT_TRUE(frame->ToolButtonPlay->GetEnabled());
    EXPECT_TRUE(ui.GetEntries().empty());
}

TEST_F(TransportTest, PauseWhileIdleIsSilentAndAbsorbsTheNextPlaybacksFirstNotice)
{
    ASSERT_TRUE(frame->LoadSound(Tone("ton.wav", 5)));
    frame->ToolButtonPause->UserClick();
    EXPECT_TRUE(frame->ToolButtonPause->GetDown());
    frame->ToolButtonPause->UserClick();
    EXPECT_FALSE(frame->ToolButtonPause->GetDown());
    EXPECT_TRUE(ui.GetEntries().empty());
    EXPECT_TRUE(frame->ToolButtonStop->GetDown());
    EXPECT_EQ(mciGetOpenDeviceCount(), 0u);

    frame->ToolButtonPlay->UserClick();
    PostNotice(MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(mciGetOpenDeviceCount(), 1u);
    PostNotice(MCI_NOTIFY_SUCCESSFUL);
    EXPECT_TRUE(Stopped());
    EXPECT_TRUE(ui.GetEntries().empty());
}

class NoticeCodeTest : public TransportTest, public ::testing::WithParamInterface<WPARAM> {};

TEST_P(NoticeCodeTest, OnlyASuccessfulNoticeEndsThePlayback)
{
    PlayTone(5);
    PostNotice(GetParam());
    EXPECT_EQ(mciGetOpenDeviceCount(), 1u);
    EXPECT_TRUE(frame->ToolButtonPlay->GetDown());
    EXPECT_FALSE(frame->ToolButtonStop->GetDown());
    PostNotice(MCI_NOTIFY_SUCCESSFUL);
    EXPECT_TRUE(Stopped());
    EXPECT_TRUE(ui.GetEntries().empty());
}

INSTANTIATE_TEST_SUITE_P(Codes, NoticeCodeTest,
                         ::testing::Values(MCI_NOTIFY_SUPERSEDED, MCI_NOTIFY_ABORTED, MCI_NOTIFY_FAILURE),
                         [](const auto& info) {
                             switch (info.param) {
                             case MCI_NOTIFY_SUPERSEDED: return std::string("Superseded");
                             case MCI_NOTIFY_ABORTED: return std::string("Aborted");
                             default: return std::string("Failure");
                             }
                         });

TEST_F(TransportTest, SuccessfulNoticeWhileIdleChangesNothing)
{
    ASSERT_TRUE(frame->LoadSound(Tone("ton.wav", 0.2)));
    PostNotice(MCI_NOTIFY_SUCCESSFUL);
    EXPECT_TRUE(frame->ToolButtonStop->GetDown());
    EXPECT_FALSE(frame->ToolButtonPlay->GetDown());
    EXPECT_EQ(mciGetOpenDeviceCount(), 0u);
    // The next playback is not taken as already paused: it still ends on its own notice.
    EXPECT_TRUE(PlaysToItsEndInTime(200ms));
}

TEST_F(TransportTest, OtherMessagesReachTheInheritedWindowProcedure)
{
    struct TKeyWatcher {
        std::vector<Word> Keys;
        void KeyDown(TObject*, Word& key, TShiftState) { Keys.push_back(key); }
    } watcher;
    frame->OnKeyDown = TKeyEvent(&watcher, &TKeyWatcher::KeyDown);
    ASSERT_TRUE(PostMessage(frame->GetHandle(), WM_KEYDOWN, VK_SPACE, 0));
    DispatchPostedMessages();
    EXPECT_EQ(watcher.Keys, std::vector<Word>{VK_SPACE});
}

TEST_F(TransportTest, StopWithNothingRunningSendsNothing)
{
    ASSERT_TRUE(frame->LoadSound(Tone("ton.wav", 0.2)));
    frame->ToolButtonStop->UserClick();
    frame->StopSound();
    EXPECT_TRUE(frame->ToolButtonStop->GetDown());
    EXPECT_TRUE(ui.GetEntries().empty());
    EXPECT_EQ(mciGetOpenDeviceCount(), 0u);
}

TEST_F(TransportTest, StopInCodeDuringPlaybackLeavesPlayDown)
{
    PlayTone(5);
    EXPECT_FALSE(frame->StartPlay());  // already playing
    frame->StopSound();
    EXPECT_EQ(mciGetOpenDeviceCount(), 0u);
    EXPECT_TRUE(frame->ToolButtonPlay->GetDown());
    EXPECT_FALSE(frame->ToolButtonStop->GetDown());
    // Stopped all the same: the next start opens the file again.
    EXPECT_TRUE(frame->StartPlay());
    EXPECT_EQ(mciGetOpenDeviceCount(), 1u);
}

TEST_F(TransportTest, FileNameOfMoreThan1023CharactersReachesTheOpenUnchanged)
{
    // A directory chain deep enough for a name of well over 1024 characters.
    std::filesystem::path directory = scratch.Path();
    while (directory.string().size() < 1100)
        directory /= std::string(100, 'd');
    std::filesystem::create_directories(directory);
    const std::filesystem::path file = directory / "ton.wav";
    // libsndfile takes names of up to 1023 characters: the tone is written nearby, then moved.
    std::filesystem::rename(Tone("ton.wav", 0.2), file);
    ASSERT_GT(file.string().size(), 1100u);

    ASSERT_TRUE(frame->LoadSound(file.string()));
    const Clock::time_point start = Clock::now();
    EXPECT_TRUE(frame->StartPlay());
    EXPECT_EQ(mciGetOpenDeviceCount(), 1u);
    EXPECT_TRUE(EndsInTime(*frame->ToolButtonStop, [&] { return Stopped(); }, start, 200ms));
    EXPECT_TRUE(ui.GetEntries().empty());
}

}  // namespace
}  // namespace frame_test
