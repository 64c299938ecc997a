// The panel on a real sound server (a private PulseAudio instance with a null sink, whose monitor
// is the default source): playback takes the sound's own time, and a recording hears what
// another panel plays.
#include "FrameTestSupport.h"

#include <PlaybackEnd.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <vector>

namespace frame_test {
namespace {

using playback_end::Clock;
using playback_end::EndsInTime;

class PulseFrameTest : public TFrameTest {
protected:
    bool Stopped(const TTonwerkFrameKomp& panel) const
    {
        return panel.ToolButtonStop->GetDown() && !panel.ToolButtonPlay->GetDown();
    }
};

// The largest absolute sample of a sound file, from 0 to 1.
double Peak(const std::filesystem::path& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        ADD_FAILURE() << "cannot read " << path;
        return 0;
    }
    std::vector<float> samples(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    double peak = 0;
    for (float sample : samples)
        peak = std::max(peak, static_cast<double>(std::fabs(sample)));
    return peak;
}

TEST_F(PulseFrameTest, PlaybackEndsAfterTheSoundsLengthAndStopsItself)
{
    ASSERT_TRUE(frame->LoadSound(Tone("ton.wav", 1.0)));
    const Clock::time_point start = Clock::now();
    frame->ToolButtonPlay->UserClick();
    ASSERT_TRUE(ui.GetEntries().empty()) << ::testing::PrintToString(ui.Messages());
    const auto closed = [&] { return Stopped(*frame) && mciGetOpenDeviceCount() == 0; };
    EXPECT_TRUE(EndsInTime(*frame->ToolButtonStop, closed, start, 1000ms));
    EXPECT_TRUE(ui.GetEntries().empty());
}

TEST_F(PulseFrameTest, RecordingHearsAnotherPanelsPlayback)
{
    // The recorder takes mono, 22050 Hz, 16 bit and names its file itself.
    frame->RadioGroupMonoStereo->UserPick(0);
    frame->RadioGroupSamplesPerSec->UserPick(2);
    struct THost {
        void EndRecord(TObject*, bool& doStandard, AnsiString& soundName)
        {
            doStandard = false;
            soundName = "gehoert.wav";
        }
    } host;
    frame->SetOnEndRecord(TEndRecordEvent(&host, &THost::EndRecord));
    TTonwerkFrameKomp player(nullptr);
    ASSERT_TRUE(player.LoadSound(Tone("ton.wav", 1.0)));

    frame->ToolButtonRecord->UserClick();
    const Clock::time_point start = Clock::now();
    player.ToolButtonPlay->UserClick();
    ASSERT_TRUE(ui.GetEntries().empty()) << ::testing::PrintToString(ui.Messages());
    ASSERT_TRUE(EndsInTime(*player.ToolButtonStop, [&] { return Stopped(player); }, start, 1000ms));
    frame->ToolButtonStop->UserClick();

    const TWaveInfo saved = ReadWaveInfo(scratch.Path() / "gehoert.wav");
    EXPECT_EQ(saved.Channels, 1);
    EXPECT_EQ(saved.SampleRate, 22050);
    EXPECT_GE(saved.Frames, 22050 * 9 / 10);
    // The tone was played at half of full scale; what came back is clearly not silence.
    EXPECT_GT(Peak(scratch.Path() / "gehoert.wav"), 0.2);
    EXPECT_TRUE(ui.GetEntries().empty());
}

TEST_F(PulseFrameTest, TheLevelMeterHearsAToneIntoTheSinkAndFallsToZeroInSilence)
{
    frame->SetShowPosition(true);
    struct TDiscard {
        void EndRecord(TObject*, bool& doStandard, AnsiString& soundName)
        {
            doStandard = false;
            soundName.clear();
        }
    } discard;
    frame->SetOnEndRecord(TEndRecordEvent(&discard, &TDiscard::EndRecord));
    TLevelMeter& meter = *frame->LevelMeterSound;
    const auto level = [&meter](TLevelMeter::TChannel channel) { return meter.GetLevel(channel); };
    TTonwerkFrameKomp player(nullptr);
    ASSERT_TRUE(player.LoadSound(Tone("ton.wav", 1.5)));

    frame->ToolButtonRecord->UserClick();
    ASSERT_TRUE(ui.GetEntries().empty()) << ::testing::PrintToString(ui.Messages());
    const Clock::time_point start = Clock::now();
    player.ToolButtonPlay->UserClick();
    // The tone is played at half of full scale into both channels of the sink.
    ASSERT_TRUE(WaitUntil([&] { return level(TLevelMeter::chLeft) > 8000 && level(TLevelMeter::chRight) > 8000; }));
    int peak = 0;
    ASSERT_TRUE(EndsInTime(*player.ToolButtonStop, [&] {
        peak = std::max({peak, level(TLevelMeter::chLeft), level(TLevelMeter::chRight)});
        return Stopped(player);
    }, start, 1500ms));
    EXPECT_LT(peak, 24000) << "half of full scale, not more";
    EXPECT_FALSE(meter.GetClipLit(TLevelMeter::chLeft));
    ASSERT_TRUE(WaitUntil([&] { return level(TLevelMeter::chLeft) == 0 && level(TLevelMeter::chRight) == 0; }));
    EXPECT_TRUE(std::regex_match(frame->LabelPosition->GetCaption(), std::regex("0:0[1-9]")))
        << frame->LabelPosition->GetCaption();

    frame->ToolButtonStop->UserClick();
    EXPECT_FALSE(frame->TimerPosition->GetEnabled());
    EXPECT_TRUE(ui.GetEntries().empty()) << ::testing::PrintToString(ui.Messages());
}

}  // namespace
}  // namespace frame_test
