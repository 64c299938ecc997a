// The completion notices: which commands post what, to which window, in which order.
// SDL's dummy driver plays at the pace of real time, so a playback of a second outlasts the
// commands that a test sends right after starting it.
#include "MmTestSupport.h"

namespace mmtest {
namespace {

// Fixture for the notice tests. Each test drives a device through the MCI helpers and then
// compares the whole log, order included, with the notices it expects, so a surplus notice fails a
// test just as a missing one does.
class Notices : public TMmTest {
protected:
    void SetUp() override
    {
        // Must come first: the base makes the scratch folder the current directory, and the
        // relative file names here and in the tests resolve against it.
        TMmTest::SetUp();
        // 22050 frames at 22050 Hz last one second, long enough to be interrupted; the 800 frames
        // at 8000 Hz below last 100 ms, for tests that wait for the end.
        WriteWaveFile("second.wav", {2, 22050, 16}, NoiseSamples(22050, 2, 16, 1));
        WriteWaveFile("short.wav", {1, 8000, 8}, NoiseSamples(800, 1, 8, 2));
    }

    TNotice Notice(HWND window, WPARAM code, MCIDEVICEID device) const
    {
        return {window, code, static_cast<LPARAM>(device)};
    }

    // The log, complete up to now.
    const std::vector<TNotice>& Settled()
    {
        // The reference returned is to the live log, so notices dispatched later show up in it
        // too.
        Log.Settle();
        return Log.Notices();
    }
};

TEST_F(Notices, PlayToTheEndPostsSuccessfulWithTheDevice)
{
    const MCIDEVICEID device = OpenFile("short.wav");
    const HWND window = Log.NewWindow();
    ASSERT_EQ(Play(device, window), 0u);
    // Wait before closing: a close while the playback is pending would turn its notice into
    // MCI_NOTIFY_ABORTED.
    ASSERT_TRUE(Log.WaitForCount(1));
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
    EXPECT_EQ(Settled(), std::vector<TNotice>{Notice(window, MCI_NOTIFY_SUCCESSFUL, device)});
}

TEST_F(Notices, PauseKeepsThePlayNoticeAndResumePostsItsOwnAtOnce)
{
    const MCIDEVICEID device = OpenFile("second.wav");
    const HWND play = Log.NewWindow();
    const HWND resume = Log.NewWindow();
    ASSERT_EQ(Play(device, play), 0u);
    ASSERT_EQ(Generic(device, MCI_PAUSE), 0u);
    ASSERT_EQ(Generic(device, MCI_RESUME, resume), 0u);
    ASSERT_TRUE(Log.WaitForCount(2));
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
    // The resume comes first because it is done at once, while the play still has most of its
    // second to go. The extra parentheses keep the macro from splitting its argument at the comma
    // between the braces.
    EXPECT_EQ(Settled(), (std::vector<TNotice>{Notice(resume, MCI_NOTIFY_SUCCESSFUL, device),
                                               Notice(play, MCI_NOTIFY_SUCCESSFUL, device)}));
}

TEST_F(Notices, PausedPlaybackPlaysOnWhereItStopped)
{
    const MCIDEVICEID device = OpenFile("second.wav");
    const HWND play = Log.NewWindow();
    ASSERT_EQ(Play(device, play), 0u);
    // Makes sure the pause falls inside the playback; before the first frame there would be no
    // position to go on from.
    ASSERT_TRUE(WaitUntil([&] { return Statistics(device).FramesPlayed > 0; }));
    ASSERT_EQ(Generic(device, MCI_PAUSE), 0u);
    ASSERT_EQ(Generic(device, MCI_RESUME), 0u);
    ASSERT_TRUE(Log.WaitForCount(1));
    EXPECT_EQ(Statistics(device).FramesPlayed, 22050u) << "every frame once";
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
}

TEST_F(Notices, StopAndCloseAbortThePendingPlay)
{
    for (UINT command : {MCI_STOP, MCI_CLOSE}) {
        SCOPED_TRACE(command);
        // A log for each round, hiding the fixture's Log, so that the notices of the MCI_STOP
        // round don't count in the MCI_CLOSE round.
        TNoticeLog log;
        const MCIDEVICEID device = OpenFile("second.wav");
        const HWND play = log.NewWindow();
        const HWND halt = log.NewWindow();
        ASSERT_EQ(Play(device, play), 0u);
        ASSERT_EQ(Generic(device, command, halt), 0u);
        // In the other round the command under test has already closed the device.
        if (command == MCI_STOP) {
            ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
        }
        log.Settle();
        // The interrupted play is settled before the command reports its own success.
        EXPECT_EQ(log.Notices(), (std::vector<TNotice>{Notice(play, MCI_NOTIFY_ABORTED, device),
                                                       Notice(halt, MCI_NOTIFY_SUCCESSFUL, device)}));
    }
}

TEST_F(Notices, NewPlaySupersedesThePendingOne)
{
    const MCIDEVICEID device = OpenFile("short.wav");
    const HWND first = Log.NewWindow();
    const HWND second = Log.NewWindow();
    ASSERT_EQ(Play(device, first), 0u);
    // Has to be sent within the 100 ms that the first playback lasts; after that the first notice
    // would be a successful one.
    ASSERT_EQ(Play(device, second), 0u);
    ASSERT_TRUE(Log.WaitForCount(2));
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
    EXPECT_EQ(Settled(), (std::vector<TNotice>{Notice(first, MCI_NOTIFY_SUPERSEDED, device),
                                               Notice(second, MCI_NOTIFY_SUCCESSFUL, device)}));
}

TEST_F(Notices, PlayAtTheEndEndsAtOnce)
{
    const MCIDEVICEID device = OpenFile("short.wav");
    const HWND window = Log.NewWindow();
    ASSERT_EQ(Play(device, window), 0u);
    ASSERT_TRUE(Log.WaitForCount(1));
    // Without MCI_FROM a play starts at the current position, which the first one left at the end
    // of the file.
    ASSERT_EQ(Play(device, window), 0u);
    ASSERT_TRUE(Log.WaitForCount(2));
    EXPECT_EQ(Statistics(device).FramesPlayed, 0u) << "nothing is left to play";
    ASSERT_EQ(Play(device, window, MCI_FROM, 0), 0u);
    ASSERT_TRUE(Log.WaitForCount(3));
    // The count belongs to the latest play alone: 800, then 0, then 800 again, not a running total
    // of 1600.
    EXPECT_EQ(Statistics(device).FramesPlayed, 800u) << "from the start again";
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
    EXPECT_EQ(Settled(), std::vector<TNotice>(3, Notice(window, MCI_NOTIFY_SUCCESSFUL, device)));
}

TEST_F(Notices, PlayFromToPlaysThatPart)
{
    const MCIDEVICEID device = OpenFile("second.wav");
    const HWND window = Log.NewWindow();
    // From 100 ms to 150 ms at 22050 Hz.
    ASSERT_EQ(Play(device, window, MCI_FROM | MCI_TO, 100, 150), 0u);
    ASSERT_TRUE(Log.WaitForCount(1));
    // 100 ms is frame 2205; 150 ms is 3307.5, cut to 3307. That leaves 1102 frames.
    EXPECT_EQ(Statistics(device).FramesPlayed, 3307u - 2205u);
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
}

TEST_F(Notices, PlayWithWaitReturnsAtTheEnd)
{
    const MCIDEVICEID device = OpenFile("short.wav");
    MCI_PLAY_PARMS parms{};
    ASSERT_EQ(mciSendCommandA(device, MCI_PLAY, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&parms)), 0u);
    // No wait is needed here, since MCI_WAIT has held the command until the last frame was played.
    EXPECT_EQ(Statistics(device).FramesPlayed, 800u);
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
}

TEST_F(Notices, RecordStaysPendingUntilCloseAborts)
{
    const MCIDEVICEID device = OpenRecording();
    const HWND record = Log.NewWindow();
    const HWND resume = Log.NewWindow();
    ASSERT_EQ(Record(device, record), 0u);
    ASSERT_EQ(Generic(device, MCI_PAUSE), 0u);
    ASSERT_EQ(Generic(device, MCI_RESUME, resume), 0u);
    ASSERT_TRUE(Log.WaitForCount(1));
    // A recording has no end of its own, so after the resume its notice is still outstanding and
    // only the close brings it.
    EXPECT_EQ(Log.Notices(), std::vector<TNotice>{Notice(resume, MCI_NOTIFY_SUCCESSFUL, device)});
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
    EXPECT_EQ(Settled(), (std::vector<TNotice>{Notice(resume, MCI_NOTIFY_SUCCESSFUL, device),
                                               Notice(record, MCI_NOTIFY_ABORTED, device)}));
}

TEST_F(Notices, NewRecordSupersedesThePendingOne)
{
    const MCIDEVICEID device = OpenRecording();
    const HWND first = Log.NewWindow();
    const HWND second = Log.NewWindow();
    ASSERT_EQ(Record(device, first), 0u);
    ASSERT_EQ(Record(device, second), 0u);
    ASSERT_EQ(Generic(device, MCI_STOP), 0u);
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
    // Stop and close together yield a single abort for the second recording; neither asked for a
    // notice of its own.
    EXPECT_EQ(Settled(), (std::vector<TNotice>{Notice(first, MCI_NOTIFY_SUPERSEDED, device),
                                               Notice(second, MCI_NOTIFY_ABORTED, device)}));
}

TEST_F(Notices, OpenWithNotifyPostsTheNewDevice)
{
    const HWND window = Log.NewWindow();
    // The device ID goes in as 0 and is filled in by the open; the close and the expected notice
    // both use that value.
    MCI_OPEN_PARMS parms{Callback(window), 0, nullptr, "short.wav", nullptr};
    ASSERT_EQ(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_ELEMENT | MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&parms)), 0u);
    ASSERT_EQ(Generic(parms.wDeviceID, MCI_CLOSE), 0u);
    EXPECT_EQ(Settled(), std::vector<TNotice>{Notice(window, MCI_NOTIFY_SUCCESSFUL, parms.wDeviceID)});
}

TEST_F(Notices, FailedCommandPostsNothing)
{
    const MCIDEVICEID device = OpenFile("short.wav");
    const HWND window = Log.NewWindow();
    // 5000 ms lies far beyond the 100 ms of the file.
    EXPECT_EQ(Play(device, window, MCI_FROM, 5000), MCIERR_OUT_OF_RANGE);
    EXPECT_EQ(Record(device, window), MCIERR_CANNOT_RECORD);
    // An ID that no open has returned in this test; only failure is required, not a particular
    // error code.
    EXPECT_NE(Generic(device + 1000, MCI_STOP, window), 0u);
    MCI_OPEN_PARMS parms{Callback(window), 0, nullptr, "missing.wav", nullptr};
    EXPECT_EQ(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_ELEMENT | MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&parms)),
              MCIERR_FILE_NOT_FOUND);
    // Also shows that the refused commands left the device open and usable.
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
    EXPECT_TRUE(Settled().empty());
}

// When the end of a playback comes, over SDL's dummy driver, which plays at the pace of real time.
class PlaybackEndsWithSuccess : public TMmTest, public ::testing::WithParamInterface<TEndCase> {};

// For PausedAndResumed, 1000 ms of sound and a 400 ms pause make the notice due between 1400 and
// 1550 ms after the play.
TEST_P(PlaybackEndsWithSuccess, AfterItsDuration)
{
    ExpectTheEndOnTime(GetParam(), Log);
}

// The members are given by position, so the zeros only fill the places up to the one a case is
// about. FromTo plays 500 to 1500 ms of a 2000 ms file, thus one second. Each name becomes part of
// a test's name and has to be unique, without spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaybackEndsWithSuccess,
    ::testing::Values(TEndCase{"OneSecond"}, TEndCase{"OneSecondWithWait", 1000, 0, 0, 0ms, 0ms, 0ms, 0, 0ms, true},
                      TEndCase{"OneSecondAskedForItsPosition", 1000, 0, 0, 0ms, 0ms, 0ms, 0, 20ms},
                      TEndCase{"PausedAndResumed", 1000, 0, 0, 300ms, 400ms}, TEndCase{"FromTo", 2000, 500, 1500},
                      TEndCase{"AfterASeek", 2000, 0, 0, 0ms, 0ms, 300ms, 1000}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Notices, ThePositionIsWhatWasHeardAroundAPause)
{
    // The reported position may differ from the wall clock by up to 50 ms.
    ExpectThePositionIsWhatWasHeard(50ms);
}

} // namespace
} // namespace mmtest
