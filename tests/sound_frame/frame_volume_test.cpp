// Volume, balance and mute: the sliders against the wave-output volume of device 0, and the
// sliders' key filters.
#include "FrameTestSupport.h"

#include <CaseNames.h>

namespace frame_test {
namespace {

// One device volume and the frame built over it. The loudness slider runs backwards, from 0 for
// full to 65535 for silence, and follows the louder channel: {8192, 16384} gives 65535 - 16384 =
// 49151. The balance runs from 0, left only, to 65535, right only.
struct TConstructionCase {
    TChannels Device;       // before construction
    int Loudness, Balance;  // slider positions afterwards
    TChannels LastWrite;    // the device volume afterwards
};

void PrintTo(const TConstructionCase& c, std::ostream* os)
{
    *os << "device " << c.Device.Left << ", " << c.Device.Right;
}

class VolumeSetUpTest : public ::testing::TestWithParam<TConstructionCase> {};

TEST_P(VolumeSetUpTest, SlidersComeFromTheDeviceVolumeAndWriteItBack)
{
    const TConstructionCase& c = GetParam();
    TScratchDirectory scratch;
    // The volume must be on the device before the frame is built, because the sliders take their
    // positions from it during construction.
    WriteDeviceVolume(c.Device);
    TTonwerkFrameKomp frame(nullptr);
    for (TTrackBar* slider : {frame.TrackBarLoudness, frame.TrackBarBalance}) {
        SCOPED_TRACE(slider->GetName());
        EXPECT_EQ(slider->GetMin(), 0);
        EXPECT_EQ(slider->GetMax(), 65535);
        // The steps are fractions of the range, cut to whole numbers: 65535 / 6 = 10922 for the
        // ticks, 65535 / 20 = 3276 for a line, 65535 / 5 = 13107 for a page.
        EXPECT_EQ(slider->GetFrequency(), 10922);
        EXPECT_EQ(slider->GetLineSize(), 3276);
        EXPECT_EQ(slider->GetPageSize(), 13107);
    }
    EXPECT_EQ(frame.TrackBarLoudness->GetPosition(), c.Loudness);
    EXPECT_EQ(frame.TrackBarBalance->GetPosition(), c.Balance);
    EXPECT_EQ(ReadDeviceVolume(), c.LastWrite);
}

// Writing back can cost the left channel 1: equal channels put the balance at 32768, just past the
// middle, so {65535, 65535} comes back as {65534, 65535}. In {8192, 16384} the left has half the
// volume of the right, which puts the balance about halfway between the middle and the right end,
// at 49152.
INSTANTIATE_TEST_SUITE_P(DeviceVolumes, VolumeSetUpTest,
                         ::testing::Values(TConstructionCase{{65535, 65535}, 0, 32768, {65534, 65535}},
                                           TConstructionCase{{32768, 65535}, 0, 49151, {32768, 65535}},
                                           TConstructionCase{{65535, 32768}, 0, 16384, {65535, 32768}},
                                           TConstructionCase{{32768, 32768}, 32767, 32768, {32767, 32768}},
                                           TConstructionCase{{8192, 16384}, 49151, 49152, {8191, 16384}},
                                           TConstructionCase{{65535, 0}, 0, 0, {65535, 0}},
                                           TConstructionCase{{0, 65535}, 0, 65535, {0, 65535}},
                                           TConstructionCase{{0, 0}, 65535, 32767, {0, 0}}),
                         testcase::PrintedName());

class VolumeTest : public TFrameTest {
protected:
    // A volume no slider position gives, to see that nothing was written.
    static constexpr TChannels Untouched{1, 2};

    // Drags the slider to the position, by way of another one so that the change event runs.
    static void DragTo(TTrackBar* slider, int position)
    {
        // A move to the position the slider already has would raise no change event. The neighbour
        // is the one below, so 65535 is reached from 65534; 0 has none below it and is reached
        // from 1.
        slider->UserMoveTo(position == 0 ? 1 : position - 1);
        slider->UserMoveTo(position);
    }
};

struct TSliderCase {
    int Loudness, Balance;
    TChannels Written;
};

void PrintTo(const TSliderCase& c, std::ostream* os) { *os << "loudness " << c.Loudness << ", balance " << c.Balance; }

class SliderVolumeTest : public VolumeTest, public ::testing::WithParamInterface<TSliderCase> {};

TEST_P(SliderVolumeTest, BothPositionsMakeTheVolume)
{
    const TSliderCase& c = GetParam();
    DragTo(frame->TrackBarLoudness, c.Loudness);
    DragTo(frame->TrackBarBalance, c.Balance);
    EXPECT_EQ(ReadDeviceVolume(), c.Written);
    // Either slider writes the volume of both.
    DragTo(frame->TrackBarLoudness, c.Loudness);
    EXPECT_EQ(ReadDeviceVolume(), c.Written);
}

// The louder channel gets 65535 less the loudness position, and the balance lowers the channel on
// the far side. Loudness 32767 leaves 32768, and balance 16384, about halfway to the left, halves
// the right channel to 16384. Balance 32767 keeps both channels equal, while 32768 takes 1 off the
// left.
INSTANTIATE_TEST_SUITE_P(Positions, SliderVolumeTest,
                         ::testing::Values(TSliderCase{0, 0, {65535, 0}}, TSliderCase{0, 65535, {0, 65535}},
                                           TSliderCase{0, 16384, {65535, 32768}},
                                           TSliderCase{0, 49151, {32768, 65535}},
                                           TSliderCase{0, 32767, {65535, 65535}},
                                           TSliderCase{0, 32768, {65534, 65535}},
                                           TSliderCase{1, 32767, {65534, 65534}},
                                           TSliderCase{32767, 16384, {32768, 16384}},
                                           TSliderCase{58982, 32768, {6552, 6553}}),
                         testcase::PrintedName());

TEST_F(VolumeTest, MuteAtFullLevelGoesToATenthAndBack)
{
    frame->SpeedButtonSoundOnOff->UserClick();
    EXPECT_TRUE(frame->SpeedButtonSoundOnOff->GetDown());
    // A tenth of the full level is 65535 / 10 = 6553, cut to a whole number, and 65535 - 6553 =
    // 58982.
    EXPECT_EQ(frame->TrackBarLoudness->GetPosition(), 58982);
    EXPECT_EQ(ReadDeviceVolume(), (TChannels{6552, 6553}));

    frame->SpeedButtonSoundOnOff->UserClick();
    EXPECT_FALSE(frame->SpeedButtonSoundOnOff->GetDown());
    EXPECT_EQ(frame->TrackBarLoudness->GetPosition(), 0);
    EXPECT_EQ(ReadDeviceVolume(), (TChannels{65534, 65535}));
}

TEST_F(VolumeTest, MuteAtTheMutedPositionWritesNothing)
{
    frame->TrackBarLoudness->UserMoveTo(58982);
    // Written after the move, which sets the volume itself. The slider already stands where mute
    // puts it, so neither click changes its position and the marker survives both.
    WriteDeviceVolume(Untouched);
    frame->SpeedButtonSoundOnOff->UserClick();
    EXPECT_EQ(ReadDeviceVolume(), Untouched);
    frame->SpeedButtonSoundOnOff->UserClick();
    EXPECT_EQ(frame->TrackBarLoudness->GetPosition(), 58982);
    EXPECT_EQ(ReadDeviceVolume(), Untouched);
}

TEST_F(VolumeTest, MuteBelowATenthMakesItLouder)
{
    // Position 65000 leaves a level of 535, below the muted level of 6553. Mute goes to a fixed
    // position, not to a share of the current level, so the slider moves up here.
    frame->TrackBarLoudness->UserMoveTo(65000);
    frame->SpeedButtonSoundOnOff->UserClick();
    EXPECT_EQ(frame->TrackBarLoudness->GetPosition(), 58982);
    EXPECT_EQ(ReadDeviceVolume(), (TChannels{6552, 6553}));
    frame->SpeedButtonSoundOnOff->UserClick();
    EXPECT_EQ(frame->TrackBarLoudness->GetPosition(), 65000);
}

TEST_F(VolumeTest, UnmuteDropsMovesMadeWhileMuted)
{
    frame->TrackBarLoudness->UserMoveTo(10000);
    frame->SpeedButtonSoundOnOff->UserClick();
    // Mute has already stored 10000, and this move does not replace it.
    frame->TrackBarLoudness->UserMoveTo(30000);
    frame->SpeedButtonSoundOnOff->UserClick();
    EXPECT_EQ(frame->TrackBarLoudness->GetPosition(), 10000);
}

TEST_F(VolumeTest, SilentDeviceStartsAtTheBottomAndTheTopIsFull)
{
    // The old frame goes first, so that the two never exist together: assigning the new one
    // directly would build it while the old one still lived.
    frame.reset();
    WriteDeviceVolume({0, 0});
    frame = std::make_unique<TTonwerkFrameKomp>(nullptr);
    EXPECT_EQ(frame->TrackBarLoudness->GetPosition(), 65535);
    // Silent channels give no ratio to derive a balance from, and the slider lands on 32767. There
    // full loudness reaches 65535 on both sides.
    EXPECT_EQ(frame->TrackBarBalance->GetPosition(), 32767);
    frame->TrackBarLoudness->UserMoveTo(0);
    EXPECT_EQ(ReadDeviceVolume(), (TChannels{65535, 65535}));
}

struct TKeyCase {
    const char* Title;
    bool Loudness;  // which slider; both start at 32768
    Word Key;
    int Position;  // afterwards
};

void PrintTo(const TKeyCase& c, std::ostream* os) { *os << c.Title; }

class SliderKeyTest : public VolumeTest, public ::testing::WithParamInterface<TKeyCase> {};

TEST_P(SliderKeyTest, FilteredKeysMoveTheSlider)
{
    const TKeyCase& c = GetParam();
    TTrackBar* slider = c.Loudness ? frame->TrackBarLoudness : frame->TrackBarBalance;
    DragTo(slider, 32768);
    // The drag has written a volume of its own, so the marker must follow it. From here on only
    // the key press can change the device.
    WriteDeviceVolume(Untouched);
    slider->UserKeyDown(c.Key);
    EXPECT_EQ(slider->GetPosition(), c.Position);
    // The volume follows a move, and only a move.
    if (c.Position == 32768)
        EXPECT_EQ(ReadDeviceVolume(), Untouched);
    else
        EXPECT_NE(ReadDeviceVolume(), Untouched);
}

// Position 0 is full loudness, so Up lowers the position: 32768 - 3276 = 29492. For the balance,
// Page Up raises it to 32768 + 13107 = 45875, against the usual direction of a track bar. The
// titles become test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Keys, SliderKeyTest,
                         ::testing::Values(TKeyCase{"LoudnessLeftDoesNothing", true, VK_LEFT, 32768},
                                           TKeyCase{"LoudnessRightDoesNothing", true, VK_RIGHT, 32768},
                                           TKeyCase{"LoudnessUpIsLouder", true, VK_UP, 32768 - 3276},
                                           TKeyCase{"LoudnessDownIsQuieter", true, VK_DOWN, 32768 + 3276},
                                           TKeyCase{"LoudnessPageUpIsLouder", true, VK_PRIOR, 32768 - 13107},
                                           TKeyCase{"LoudnessPageDownIsQuieter", true, VK_NEXT, 32768 + 13107},
                                           TKeyCase{"LoudnessHomeIsFull", true, VK_HOME, 0},
                                           TKeyCase{"LoudnessEndIsSilence", true, VK_END, 65535},
                                           TKeyCase{"BalancePageUpGoesRight", false, VK_PRIOR, 32768 + 13107},
                                           TKeyCase{"BalancePageDownGoesLeft", false, VK_NEXT, 32768 - 13107},
                                           TKeyCase{"BalanceUpDoesNothing", false, VK_UP, 32768},
                                           TKeyCase{"BalanceDownDoesNothing", false, VK_DOWN, 32768},
                                           TKeyCase{"BalanceLeftGoesLeft", false, VK_LEFT, 32768 - 3276},
                                           TKeyCase{"BalanceRightGoesRight", false, VK_RIGHT, 32768 + 3276},
                                           TKeyCase{"BalanceHomeIsLeft", false, VK_HOME, 0},
                                           TKeyCase{"BalanceEndIsRight", false, VK_END, 65535}),
                         [](const auto& info) { return std::string(info.param.Title); });

}  // namespace
}  // namespace frame_test
