// Timers: when they run, how the class library's loops drive them without a widget set, and what
// a widget set is asked for when it drives them; the level meter's bars and clip marks.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <vcl/ComCtrls.h>
#include <vcl/ExtCtrls.h>
#include <vcl/Forms.h>
#include <vcl/WidgetSet.h>

#include "controls_support.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Counts and times the ticks of a timer; an optional action runs inside each tick.
struct TTickLog {
    // Taken from a steady clock, so the differences between ticks hold even if the system time is
    // changed.
    std::vector<Clock::time_point> Times;
    std::function<void(TTimer&)> Action;
    // The time is stored before the action runs, so Count already includes the current tick inside
    // the action, and a tick whose action throws is counted too. Nothing touches the sender after
    // the action, which lets the action destroy the timer.
    void Tick(TObject* sender)
    {
        Times.push_back(Clock::now());
        if (Action)
            Action(*static_cast<TTimer*>(sender));
    }
    int Count() const { return static_cast<int>(Times.size()); }
};

// Gives each test a log and two helpers, one to make a timer that ticks into that log and one to
// run the loop until something has happened. Timers made in a test's body are destroyed before the
// fixture's Log, to which their handlers point.
class TimerLoop : public vcltest::ApplicationTest {
protected:
    std::unique_ptr<TTimer> Timer(Cardinal interval)
    {
        auto timer = std::make_unique<TTimer>(nullptr);
        // The handler is set last. A timer without one doesn't run, so it starts just once, with
        // its final interval.
        timer->SetInterval(interval);
        timer->SetOnTimer(TNotifyEvent(&Log, &TTickLog::Tick));
        return timer;
    }
    bool Until(const std::function<bool()>& condition)
    {
        // The limit of ten seconds turns a condition that never comes true into a failed test
        // instead of a hang.
        return Application->ProcessMessagesUntil(condition, 10s);
    }
    TTickLog Log;
};

TEST_F(TimerLoop, TicksNoSoonerThanEveryIntervalWhileTheLoopRuns)
{
    // Taken before the timer exists, so the first tick can't be less than one interval away from
    // it. Only lower bounds are checked, since a busy machine may deliver ticks late.
    const Clock::time_point start = Clock::now();
    const auto timer = Timer(30);
    ASSERT_TRUE(Until([&] { return Log.Count() >= 5; }));
    EXPECT_GE(Log.Times[0] - start, 30ms);
    for (std::size_t i = 1; i < Log.Times.size(); ++i)
        EXPECT_GE(Log.Times[i] - Log.Times[i - 1], 30ms) << "tick " << i;
}

TEST_F(TimerLoop, RunsOnlyWhileEnabledWithAnIntervalAndAHandler)
{
    struct TCase {
        const char* Name;
        bool Enabled;
        Cardinal Interval;
        bool Handler;
        bool Running;
    };
    // The first case meets all three conditions, and each of the others takes away exactly one of
    // them.
    const TCase cases[] = {
        {"enabled, interval, handler", true, 20, true, true},
        {"disabled", false, 20, true, false},
        {"interval 0", true, 0, true, false},
        {"no handler", true, 20, false, false},
    };
    for (const TCase& c : cases) {
        TTimer timer(nullptr);
        timer.SetEnabled(c.Enabled);
        timer.SetInterval(c.Interval);
        if (c.Handler)
            timer.SetOnTimer(TNotifyEvent(&Log, &TTickLog::Tick));
        EXPECT_EQ(timer.IsRunning(), c.Running) << c.Name;
    }
    TTimer defaults(nullptr);
    EXPECT_TRUE(defaults.GetEnabled());
    EXPECT_EQ(defaults.GetInterval(), 1000u);
}

TEST_F(TimerLoop, DisablingInItsHandlerStopsItAndEnablingStartsItAgain)
{
    const auto timer = Timer(10);
    // The timer stops itself in its first tick, so the count can be compared with exactly 1.
    Log.Action = [](TTimer& t) { t.SetEnabled(false); };
    ASSERT_TRUE(Until([&] { return Log.Count() == 1; }));
    EXPECT_FALSE(timer->IsRunning());
    // A second timer shows the loop going on while the first stays quiet.
    TTickLog other;
    TTimer witness(nullptr);
    witness.SetInterval(10);
    witness.SetOnTimer(TNotifyEvent(&other, &TTickLog::Tick));
    // Five ticks at 10 ms take about 50 ms, in which the first timer would have ticked again had
    // it still been running.
    ASSERT_TRUE(Until([&] { return other.Count() >= 5; }));
    EXPECT_EQ(Log.Count(), 1);

    // Without this the action would disable the timer again at its second tick, and the count
    // would never reach 3.
    Log.Action = nullptr;
    timer->SetEnabled(true);
    EXPECT_TRUE(Until([&] { return Log.Count() == 3; }));
}

TEST_F(TimerLoop, AHandlerThatRunsTheLoopIsNotEnteredAgain)
{
    int depth = 0;
    int deepest = 0;
    TTickLog other;
    TTimer witness(nullptr);
    witness.SetInterval(5);
    witness.SetOnTimer(TNotifyEvent(&other, &TTickLog::Tick));
    const auto timer = Timer(5);
    // The tick waits here for five more ticks of the witness, about 25 ms, so its own 5 ms timer
    // falls due several times meanwhile. Entering the handler again would raise depth to 2, and
    // deepest would keep that value after depth has gone down.
    Log.Action = [&](TTimer&) {
        ++depth;
        deepest = std::max(deepest, depth);
        // A modal box in a handler runs the loop like this, for many intervals.
        const int seen = other.Count();
        Application->ProcessMessagesUntil([&] { return other.Count() >= seen + 5; }, 10s);
        --depth;
    };
    ASSERT_TRUE(Until([&] { return Log.Count() >= 3; }));
    EXPECT_EQ(deepest, 1);
}

TEST_F(TimerLoop, AHandlerMayDestroyItsTimer)
{
    auto timer = Timer(5);
    // Destroys the timer while its own tick is still on the stack, so the code that called the
    // handler must not use the timer once the handler returns.
    Log.Action = [&](TTimer&) { timer.reset(); };
    ASSERT_TRUE(Until([&] { return Log.Count() == 1; }));
    EXPECT_EQ(timer, nullptr);
    // One more pass of the loop shows that no entry for the destroyed timer is left behind.
    Application->ProcessMessages();
    EXPECT_EQ(Log.Count(), 1);
}

TEST_F(TimerLoop, AnExceptionOfTheHandlerIsShownAndTheTimerRunsOn)
{
    // Comes before the loop runs, as the very first tick already throws and brings up a message.
    UI.AcknowledgeMessage();
    const auto timer = Timer(5);
    Log.Action = [](TTimer&) { throw EInvalidOperation("the tick went wrong"); };
    ASSERT_TRUE(Until([&] { return Log.Count() >= 2; }));
    ASSERT_GE(UI.Messages().size(), 1u);
    // The text is shown with a full stop that the thrown one doesn't have.
    EXPECT_EQ(UI.Messages()[0], "the tick went wrong.");
    EXPECT_TRUE(timer->IsRunning());
}

TEST_F(TimerLoop, RunWakesForTimersWithoutPostedMessages)
{
    TForm* main = nullptr;
    Application->CreateForm(TForm::StaticClass(), &main);
    const auto timer = Timer(20);
    // Closing the main form is what makes Run return. Without a tick, Run would not come back and
    // the test would hang.
    Log.Action = [main](TTimer&) { main->Close(); };
    const Clock::time_point start = Clock::now();
    Application->Run();
    EXPECT_EQ(Log.Count(), 1);
    // Run waits for messages in steps of 50 ms; a timer that is due sooner shortens the step.
    EXPECT_LT(Clock::now() - start, 5s);
}

// A form whose record holds a timer and a meter.
class TTickingForm : public TForm {
public:
    // The inherited constructor doesn't load a record, so the fields stay null until the test
    // calls LoadLayoutRecord.
    VCL_DESCRIBED_CLASS
    using TForm::TForm;
    TTimer* Timer1 = nullptr;
    TLevelMeter* Meter1 = nullptr;
    int Ticks = 0;
    void Timer1Timer(TObject*) { ++Ticks; }
};

const TClassInfo& TTickingForm::StaticClass()
{
    static const TClassInfo info = TClassBuilder<TTickingForm, TForm>("TTickingForm")
                                       .Field("Timer1", &TTickingForm::Timer1)
                                       .Field("Meter1", &TTickingForm::Meter1)
                                       .Method("Timer1Timer", &TTickingForm::Timer1Timer);
    return info;
}

TEST_F(TimerLoop, ALayoutRecordSetsUpATimerAndAMeter)
{
    // The names of the inner objects match the Field entries, and the value of OnTimer matches the
    // Method entry. Enabled isn't given, so the timer starts by its default of true.
    constexpr char record[] = "object TickingForm: TTickingForm\n"
                              "  object Meter1: TLevelMeter\n"
                              "    Left = 4\n"
                              "    Width = 80\n"
                              "    Height = 12\n"
                              "    Max = 1000\n"
                              "    ClipLevel = 990\n"
                              "    ClipHold = 500\n"
                              "  end\n"
                              "  object Timer1: TTimer\n"
                              "    Interval = 15\n"
                              "    OnTimer = Timer1Timer\n"
                              "  end\n"
                              "end\n";
    TTickingForm form(nullptr);
    LoadLayoutRecord(&form, ParseLayoutRecord(record, "TTICKINGFORM"), "TTICKINGFORM");
    ASSERT_NE(form.Timer1, nullptr);
    ASSERT_NE(form.Meter1, nullptr);
    EXPECT_EQ(form.Meter1->GetParent(), &form);
    EXPECT_EQ(form.Meter1->GetMax(), 1000);
    EXPECT_EQ(form.Meter1->GetClipLevel(), 990);
    EXPECT_EQ(form.Meter1->GetClipHold(), 500);
    EXPECT_EQ(form.Timer1->GetInterval(), 15u);
    // Counts in the form's own handler rather than in Log, which proves that the handler's name
    // was resolved to the method.
    EXPECT_TRUE(Until([&] { return form.Ticks >= 2; }));
}

// ---------------------------------------------------------------------------------------------
// A widget set that drives the timers

class TTimerWidgetSet : public TWidgetSet {
public:
    // Writes its creation and its end to the widget set's Log and is listed in Live in between. It
    // has no clock: a test makes it tick by calling Elapsed on its timer.
    class TPeer : public TTimerPeer {
    public:
        TPeer(TTimerWidgetSet& owner, TTimer& timer) : FOwner(owner), FTimer(timer)
        {
            FOwner.Log.push_back("create " + std::to_string(timer.GetInterval()));
            FOwner.Live.push_back(this);
        }
        ~TPeer() override
        {
            // Reads the interval at this moment, not the one the peer was made with. The timer
            // must therefore still be valid when its peer is destroyed.
            FOwner.Log.push_back("destroy " + std::to_string(FTimer.GetInterval()));
            std::erase(FOwner.Live, this);
        }
        TTimer& Timer() const { return FTimer; }

    private:
        TTimerWidgetSet& FOwner;
        TTimer& FTimer;
    };

    std::unique_ptr<TControlPeer> CreatePeer(TControl&) override { return nullptr; }
    // A fixed size for each character makes text measurements independent of fonts: "abc" is 24
    // wide and 13 high.
    TSize TextExtent(const TFont&, const AnsiString& text) override { return {8 * static_cast<int>(text.size()), 13}; }
    void ProcessEvents(bool) override {}
    TModalUserInterface& UserInterface() override { return GetUserInterface(); }
    // Makes no peer for a timer of this interval.
    static constexpr Cardinal LeftToTheLoop = 7;
    std::unique_ptr<TTimerPeer> CreateTimerPeer(TTimer& timer) override
    {
        // The interval is looked at when a peer is requested, so it has to be set before the timer
        // starts.
        if (timer.GetInterval() == LeftToTheLoop)
            return nullptr;
        return std::make_unique<TPeer>(*this, timer);
    }

    std::vector<std::string> Log;
    std::vector<TPeer*> Live;
};

class TimerWidgetSet : public TimerLoop {
protected:
    void TearDown() override
    {
        // Detaches the widget set before the fixture destroys Toolkit, so the class library isn't
        // left pointing to a dead object. It also happens when an assertion has ended the test
        // early.
        SetWidgetSet(nullptr);
        TimerLoop::TearDown();
    }
    TTimerWidgetSet Toolkit;
};

TEST_F(TimerWidgetSet, HoldsAPeerExactlyWhileRunningAndANewOneForEveryChange)
{
    SetWidgetSet(&Toolkit);
    auto timer = Timer(50);
    // The new interval is in place before the old peer goes, so the peer made with 50 logs
    // "destroy 25", followed by "create 25". Disabling the timer, clearing its handler and
    // destroying it each add one "destroy 25"; enabling it and setting the handler again each add
    // one "create 25".
    timer->SetInterval(25);
    timer->SetEnabled(false);
    timer->SetEnabled(true);
    timer->SetOnTimer(TNotifyEvent());
    timer->SetOnTimer(TNotifyEvent(&Log, &TTickLog::Tick));
    timer.reset();
    EXPECT_EQ(Toolkit.Log, (std::vector<std::string>{"create 50", "destroy 25", "create 25", "destroy 25",
                                                     "create 25", "destroy 25", "create 25", "destroy 25"}));
}

TEST_F(TimerWidgetSet, ItsPeerTicksThroughElapsedAndTheLoopRunsOnlyTimersWithoutPeer)
{
    SetWidgetSet(&Toolkit);
    const auto timer = Timer(5);
    ASSERT_EQ(Toolkit.Live.size(), 1u);
    TTickLog loopDriven;
    TTimer witness(nullptr);
    // Set before the handler: the other way round, the timer would start with its default interval
    // of 1000 and get a peer first.
    witness.SetInterval(TTimerWidgetSet::LeftToTheLoop);
    witness.SetOnTimer(TNotifyEvent(&loopDriven, &TTickLog::Tick));
    ASSERT_EQ(Toolkit.Live.size(), 1u);
    // Three ticks at 7 ms leave time enough for a 5 ms timer to tick, had the loop been driving it
    // as well.
    ASSERT_TRUE(Until([&] { return loopDriven.Count() >= 3; }));
    EXPECT_EQ(Log.Count(), 0) << "the loop ran a timer that the toolkit drives";
    Toolkit.Live[0]->Timer().Elapsed();
    EXPECT_EQ(Log.Count(), 1);
}

TEST_F(TimerWidgetSet, ReplacingTheWidgetSetMovesRunningTimers)
{
    const auto timer = Timer(5);
    const auto stopped = Timer(5);
    stopped->SetEnabled(false);
    SetWidgetSet(&Toolkit);
    // Both timers existed before the widget set came, but only the running one is given a peer.
    EXPECT_EQ(Toolkit.Log, (std::vector<std::string>{"create 5"}));
    SetWidgetSet(nullptr);
    EXPECT_TRUE(Toolkit.Live.empty());
    // Back with the class library's loop.
    EXPECT_TRUE(Until([&] { return Log.Count() >= 2; }));
}

// ---------------------------------------------------------------------------------------------
// The level meter

TEST(LevelMeter, BarsFollowTheLevelsClampedToMax)
{
    TLevelMeter meter(nullptr);
    EXPECT_EQ(meter.GetMax(), 32767);
    struct TCase {
        int Left, Right, ShownLeft, ShownRight;
    };
    // The last case goes past both ends: -5 is shown as 0 and 40000 as 32767.
    for (const TCase c : {TCase{0, 0, 0, 0}, TCase{1000, 20000, 1000, 20000}, TCase{-5, 40000, 0, 32767}}) {
        meter.SetLevels(c.Left, c.Right);
        EXPECT_EQ(meter.GetLevel(TLevelMeter::chLeft), c.ShownLeft) << c.Left;
        EXPECT_EQ(meter.GetLevel(TLevelMeter::chRight), c.ShownRight) << c.Right;
    }
    meter.SetMax(10000);
    // The right level was still 32767 from the last case. Lowering Max cuts it to 10000 without a
    // new call of SetLevels, and the clip level is brought down too.
    EXPECT_EQ(meter.GetLevel(TLevelMeter::chRight), 10000);
    EXPECT_LE(meter.GetClipLevel(), 10000);
    EXPECT_THROW(meter.SetMax(0), EInvalidOperation);
    EXPECT_THROW(meter.SetClipLevel(10001), EInvalidOperation);
    EXPECT_THROW(meter.SetClipHold(-1), EInvalidOperation);
}

TEST(LevelMeter, AClipMarkStaysLitForTheHoldAfterTheLastClippedLevel)
{
    TLevelMeter meter(nullptr);
    meter.SetClipLevel(32000);
    // Times are passed in from a fixed start, so the test covers seconds without waiting and hits
    // the edges to the millisecond.
    const TLevelMeter::TClock::time_point t0{};
    struct TStep {
        int Ms, Left, Right;
        bool LeftLit, RightLit;
    };
    // The hold isn't set here, so the steps rest on its default of one second. A clip at 50 is lit
    // at 1049 and out at 1050; the one at 1500 lasts until just before 2500. Each channel counts
    // from its own last clip.
    const TStep steps[] = {
        {0, 31999, 0, false, false},     // just under the clip level
        {50, 32000, 0, true, false},     // at it: lit, only that channel
        {500, 100, 0, true, false},      // held
        {1049, 0, 0, true, false},       // still within the second
        {1050, 0, 32767, false, true},   // out after the hold; the other channel clips
        {1500, 32767, 0, true, true},    // clipped again: the hold starts anew
        {2499, 0, 0, true, false},       // right out a second after its clip, left still held
        {2500, 0, 0, false, false},
    };
    for (const TStep& s : steps) {
        meter.SetLevels(s.Left, s.Right, t0 + std::chrono::milliseconds(s.Ms));
        EXPECT_EQ(meter.GetClipLit(TLevelMeter::chLeft), s.LeftLit) << "at " << s.Ms << " ms";
        EXPECT_EQ(meter.GetClipLit(TLevelMeter::chRight), s.RightLit) << "at " << s.Ms << " ms";
    }
    // Both channels clip at three seconds, so the marks are surely lit before Reset has to put
    // them out without any time passing.
    meter.SetLevels(32767, 32767, t0 + 3s);
    meter.Reset();
    EXPECT_FALSE(meter.GetClipLit(TLevelMeter::chLeft));
    EXPECT_FALSE(meter.GetClipLit(TLevelMeter::chRight));
    EXPECT_EQ(meter.GetLevel(TLevelMeter::chLeft), 0);
}

}  // namespace
