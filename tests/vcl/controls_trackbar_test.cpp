// Track bars: clamping, the change event, the key filter and the keys' actions.
#include <gtest/gtest.h>

#include <vector>

#include <vcl/ComCtrls.h>

namespace {

// Records the position each change event saw, and filters keys as a test asks.
class TrackBarTest : public ::testing::Test {
protected:
    // The range is set before the position because the default maximum is 10, to which 50 would be
    // clamped. The handlers are attached last, so the setup leaves Seen empty.
    TrackBarTest()
    {
        Bar.SetMax(100);
        Bar.SetLineSize(3);
        Bar.SetPageSize(20);
        Bar.SetPosition(50);
        Bar.OnChange = TNotifyEvent(this, &TrackBarTest::Changed);
        Bar.OnKeyDown = TKeyEvent(this, &TrackBarTest::KeyDown);
    }
    void Changed(TObject* sender)
    {
        EXPECT_EQ(sender, &Bar);
        // Reads the position from the bar inside the handler, which proves that the new value is
        // in place before the event is raised.
        Seen.push_back(Bar.GetPosition());
    }
    void KeyDown(TObject*, Word& key, TShiftState)
    {
        KeysSeen.push_back(key);
        // The key is passed by reference: what is written here is what the bar acts on afterwards,
        // and 0 swallows the key.
        key = KeyPassedOn;
    }
    TTrackBar Bar{nullptr};
    std::vector<int> Seen;
    std::vector<Word> KeysSeen;
    Word KeyPassedOn = 0;
};

// From 50 the calls give 70, nothing, 100 (500 clamped), nothing, and 0 (-4 clamped). The
// comparison is made after clamping, so setting 100 once more is no change.
TEST_F(TrackBarTest, PositionIsClampedAndEveryNewValueRaisesOneChangeBeforeReturning)
{
    Bar.SetPosition(70);
    Bar.SetPosition(70);
    Bar.SetPosition(500);
    Bar.SetPosition(100);
    Bar.SetPosition(-4);
    EXPECT_EQ(Bar.GetPosition(), 0);
    EXPECT_EQ(Seen, (std::vector<int>{70, 100, 0})) << "the same value again raises nothing";
}

// Narrowing moves 50 to 40, widening to 60 leaves it, and a minimum of 45 lifts it to 45. A
// maximum below the minimum, or the reverse, is refused and the old limit stays.
TEST_F(TrackBarTest, ANewRangeClampsThePositionWithAChange)
{
    Bar.SetMax(40);
    EXPECT_EQ(Bar.GetPosition(), 40);
    Bar.SetMax(60);
    Bar.SetMin(45);
    EXPECT_EQ(Bar.GetPosition(), 45);
    EXPECT_EQ(Seen, (std::vector<int>{40, 45})) << "a wider range moves nothing";
    EXPECT_THROW(Bar.SetMax(44), EInvalidOperation);
    EXPECT_THROW(Bar.SetMin(61), EInvalidOperation);
    EXPECT_EQ(Bar.GetMax(), 60);
}

struct TKeyCase {
    const char* Name;
    Word Key;
    int Expected;  // from position 50 in 0..100, LineSize 3, PageSize 20
};

// Adds the parameter to the existing fixture. TestWithParam would not do, as it brings in a second
// Test base.
class TrackBarKeys : public TrackBarTest, public ::testing::WithParamInterface<TKeyCase> {};

// VK_F1 does not move the bar itself, so any movement must come from the key the filter put in its
// place.
TEST_P(TrackBarKeys, TheKeyLeftByTheFilterMovesThePosition)
{
    KeyPassedOn = GetParam().Key;
    Bar.UserKeyDown(VK_F1);  // the filter turns it into the key of the case
    EXPECT_EQ(KeysSeen, (std::vector<Word>{VK_F1}));
    EXPECT_EQ(Bar.GetPosition(), GetParam().Expected);
    // An expected 50 means that the key does nothing, and then no event may be raised either.
    EXPECT_EQ(Seen.size(), GetParam().Expected == 50 ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Keys, TrackBarKeys,
                         ::testing::Values(TKeyCase{"Left", VK_LEFT, 47}, TKeyCase{"Up", VK_UP, 47},
                                           TKeyCase{"Right", VK_RIGHT, 53}, TKeyCase{"Down", VK_DOWN, 53},
                                           TKeyCase{"PageUp", VK_PRIOR, 30}, TKeyCase{"PageDown", VK_NEXT, 70},
                                           TKeyCase{"Home", VK_HOME, 0}, TKeyCase{"End", VK_END, 100},
                                           TKeyCase{"Zero", 0, 50}, TKeyCase{"Other", VK_SPACE, 50}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Pages of 20 lead from 50 to 70, 90 and 100, the last clamped from 110. The fourth key press
// finds the bar at its end.
TEST_F(TrackBarTest, KeysStopAtTheEnds)
{
    KeyPassedOn = VK_NEXT;
    for (int i = 0; i < 4; ++i)
        Bar.UserKeyDown(VK_NEXT);
    EXPECT_EQ(Bar.GetPosition(), 100);
    EXPECT_EQ(Seen, (std::vector<int>{70, 90, 100})) << "no change event at the end";
}

// A posted WM_KEYDOWN must pass through the filter too: End arrives, Home is acted on, and the bar
// lands on 0 instead of 100.
TEST_F(TrackBarTest, TheKeyMessageTakesTheSamePath)
{
    KeyPassedOn = VK_HOME;
    PostMessage(Bar.GetHandle(), WM_KEYDOWN, VK_END, 0);
    DispatchPostedMessages();
    EXPECT_EQ(KeysSeen, (std::vector<Word>{VK_END}));
    EXPECT_EQ(Bar.GetPosition(), 0);
}

// Disabling stops a key before the filter sees it and stops dragging, but SetPosition keeps
// working.
TEST_F(TrackBarTest, DisabledBarIgnoresUserInputButNotCode)
{
    Bar.SetEnabled(false);
    KeyPassedOn = VK_HOME;
    Bar.UserKeyDown(VK_HOME);
    Bar.UserMoveTo(10);
    EXPECT_TRUE(KeysSeen.empty());
    EXPECT_EQ(Bar.GetPosition(), 50);
    Bar.SetPosition(10);
    EXPECT_EQ(Bar.GetPosition(), 10);
}

// Dragging follows the rules of SetPosition: a repeated value raises nothing, and 1000 is clamped
// to 100.
TEST_F(TrackBarTest, DraggingMovesToAClampedPosition)
{
    Bar.UserMoveTo(80);
    Bar.UserMoveTo(80);
    Bar.UserMoveTo(1000);
    EXPECT_EQ(Seen, (std::vector<int>{80, 100}));
}

// Offsets are measured along the bar's orientation, with a margin of 8 pixels at each end. Offset
// 58 lies 50 pixels into the track of 100, so 65535/2 = 32767.5 is rounded to 32768; offsets
// outside the track give the nearest end.
TEST(TrackBarGeometry, VerticalBarHasItsMinimumAtTheTop)
{
    TTrackBar bar(nullptr);
    bar.SetOrientation(trVertical);
    bar.SetBounds(28, 18, 41, 116);  // a track of 100 pixels between the margins
    bar.SetMax(65535);
    EXPECT_EQ(bar.PositionAtOffset(0), 0);
    EXPECT_EQ(bar.PositionAtOffset(8), 0);
    EXPECT_EQ(bar.PositionAtOffset(58), 32768);
    EXPECT_EQ(bar.PositionAtOffset(108), 65535);
    EXPECT_EQ(bar.PositionAtOffset(500), 65535);
    bar.SetOrientation(trHorizontal);
    EXPECT_EQ(bar.PositionAtOffset(58), 65535) << "a horizontal bar measures its width (41): a track of 25";
    EXPECT_EQ(bar.PositionAtOffset(8), 0) << "its minimum is at the left";
}

// Uses a bar of its own, because the fixture's constructor has already changed the range and the
// step sizes.
TEST(TrackBarDefaults, AsTheClassLibrarysTrackBar)
{
    TTrackBar bar(nullptr);
    EXPECT_EQ(bar.GetMin(), 0);
    EXPECT_EQ(bar.GetMax(), 10);
    EXPECT_EQ(bar.GetPosition(), 0);
    EXPECT_EQ(bar.GetFrequency(), 1);
    EXPECT_EQ(bar.GetLineSize(), 1);
    EXPECT_EQ(bar.GetPageSize(), 2);
    EXPECT_EQ(bar.GetOrientation(), trHorizontal);
    EXPECT_EQ(bar.GetTickMarks(), tmBottomRight);
    EXPECT_EQ(bar.GetTickStyle(), tsAuto);
}

} // namespace
