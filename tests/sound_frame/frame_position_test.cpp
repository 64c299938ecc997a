// The panel's position row (ShowPosition): how it is added to the panel and taken away again, how
// it follows a playback and a recording, seeking with the track bar's keys, and the level meter
// over a known capture input. SDL's dummy driver plays and records silence at real-time pace; its
// disk driver plays into a file and records from one, for what is heard and what comes in.
#include "FrameTestSupport.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <PlaybackEnd.h>
#include <vcl/Forms.h>

namespace frame_test {
namespace {

using playback_end::Clock;
using playback_end::EndsInTime;

// What a layout check compares: every component of the panel with its parent and bounds.
struct TPlacedComponent {
    AnsiString Name;
    AnsiString ClassName;
    AnsiString Parent;
    TRect Bounds{};
    friend bool operator==(const TPlacedComponent&, const TPlacedComponent&) = default;
};
void PrintTo(const TPlacedComponent& c, std::ostream* os)
{
    *os << c.Name << ": " << c.ClassName << " in " << c.Parent << " at " << c.Bounds.Left << "," << c.Bounds.Top << " "
        << c.Bounds.Right - c.Bounds.Left << "x" << c.Bounds.Bottom - c.Bounds.Top;
}

std::vector<TPlacedComponent> Placement(const TTonwerkFrameKomp& frame)
{
    std::vector<TPlacedComponent> placed{{frame.GetName(), frame.ClassName(), "", frame.GetBoundsRect()}};
    for (int i = 0; i < frame.GetComponentCount(); ++i) {
        TComponent* component = frame.GetComponent(i);
        TPlacedComponent entry{component->GetName(), component->ClassName(), "", {}};
        if (auto* control = dynamic_cast<TControl*>(component)) {
            entry.Parent = control->GetParent() != nullptr ? control->GetParent()->GetName() : "";
            entry.Bounds = control->GetBoundsRect();
        }
        placed.push_back(entry);
    }
    return placed;
}

// 16-bit samples, interleaved, as raw little-endian bytes (the disk driver's files).
void WriteRaw(const std::filesystem::path& path, const std::vector<std::int16_t>& samples)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
}

std::vector<std::int16_t> ReadRaw(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::copy_n(bytes.data(), samples.size() * 2, reinterpret_cast<char*>(samples.data()));
    return samples;
}

// A mono wave file of whole seconds, second k holding the constant sample StepValue(k): what is
// heard tells where in the file it came from.
constexpr int StepRate = 8000;
std::int16_t StepValue(int second) { return static_cast<std::int16_t>(1000 * (second + 1)); }
void WriteSteps(const std::filesystem::path& path, int seconds)
{
    SF_INFO info{};
    info.samplerate = StepRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    for (int second = 0; second < seconds; ++second) {
        const std::vector<std::int16_t> samples(StepRate, StepValue(second));
        sf_writef_short(file, samples.data(), StepRate);
    }
    sf_close(file);
}

// Counts the ticks of the row's timer, still running the panel's own handler first.
class TTickCounter {
public:
    explicit TTickCounter(TTimer& timer) : FInner(timer.GetOnTimer())
    {
        timer.SetOnTimer(TNotifyEvent(this, &TTickCounter::Tick));
    }
    // Handles messages until this many more ticks have passed.
    bool WaitFor(int more)
    {
        const int until = FCount + more;
        return WaitUntil([&] { return FCount >= until; });
    }

private:
    void Tick(TObject* sender)
    {
        FInner(sender);
        ++FCount;
    }
    TNotifyEvent FInner;
    int FCount = 0;
};

class PositionRowTest : public TFrameTest {
protected:
    bool Stopped() const { return frame->ToolButtonStop->GetDown() && mciGetOpenDeviceCount() == 0; }
    // The row when no device is open.
    void ExpectIdle()
    {
        EXPECT_FALSE(frame->TimerPosition->GetEnabled());
        EXPECT_FALSE(frame->TrackBarPosition->GetEnabled());
        EXPECT_EQ(frame->TrackBarPosition->GetPosition(), 0);
        EXPECT_EQ(frame->LabelPosition->GetCaption(), "");
        EXPECT_EQ(frame->LevelMeterSound->GetLevel(TLevelMeter::chLeft), 0);
        EXPECT_EQ(frame->LevelMeterSound->GetLevel(TLevelMeter::chRight), 0);
    }
    // Ends a recording without asking for a name and without keeping it.
    void DiscardRecordingAtItsEnd()
    {
        frame->SetOnEndRecord(TEndRecordEvent(this, &PositionRowTest::Discard));
    }
    void Discard(TObject*, bool& doStandard, AnsiString& soundName)
    {
        doStandard = false;
        soundName.clear();
    }
};

TEST_F(PositionRowTest, OffIsThePanelOfTheRecordAndSwitchingOnAndOffAgainRestoresIt)
{
    EXPECT_FALSE(frame->GetShowPosition());
    EXPECT_NE(TTonwerkFrameKomp::StaticClass().FindProperty("ShowPosition"), nullptr);
    const std::vector<TPlacedComponent> record = Placement(*frame);
    EXPECT_EQ(frame->PanelPosition, nullptr);
    EXPECT_EQ(frame->TimerPosition, nullptr);

    frame->SetShowPosition(true);
    frame->SetShowPosition(true);  // the same value again changes nothing
    EXPECT_EQ(frame->GetHeight(), 190 + TTonwerkFrameKomp::PositionRowHeight);
    frame->SetShowPosition(false);
    EXPECT_EQ(Placement(*frame), record);

    // Over and over, as a host may switch it.
    frame->SetShowPosition(true);
    frame->SetShowPosition(false);
    EXPECT_EQ(Placement(*frame), record);
}

TEST_F(PositionRowTest, TheRowLiesUnderTheFileLineAndPushesThePanelsBelowDown)
{
    frame->SetShowPosition(true);
    const int row = TTonwerkFrameKomp::PositionRowHeight;
    ASSERT_NE(frame->PanelPosition, nullptr);
    EXPECT_EQ(frame->PanelPosition->GetParent(), frame.get());
    EXPECT_EQ(frame->PanelPosition->GetBoundsRect(), Bounds(0, 48, 295, row));
    EXPECT_EQ(frame->PanelModus->GetBoundsRect(), Bounds(0, 48 + row, 193, 142));
    EXPECT_EQ(frame->PanelTrackbars->GetBoundsRect(), Bounds(193, 48 + row, 94, 142));
    EXPECT_EQ(frame->GetHeight(), 190 + row);
    for (TControl* control : std::initializer_list<TControl*>{frame->TrackBarPosition, frame->LabelPosition,
                                                               frame->LevelMeterSound})
        EXPECT_EQ(control->GetParent(), frame->PanelPosition) << control->GetName();
    ExpectIdle();
    EXPECT_EQ(frame->TimerPosition->GetInterval(), 50u);
}

// However wide the panel is (the dialog's is 290, the layout record's 295) and whenever it gets
// that width, the row's controls lie side by side inside its bevels, and the level meter with its
// clip marks keeps as much room to the right edge as to the top and bottom.
class PositionRowWidthTest : public PositionRowTest, public ::testing::WithParamInterface<int> {
protected:
    void ExpectFitted()
    {
        ASSERT_EQ(frame->PanelPosition->GetWidth(), frame->GetWidth());
        const TRect inside = frame->PanelPosition->GetAlignRect();
        int right = inside.Left;
        for (TControl* control : std::initializer_list<TControl*>{frame->TrackBarPosition, frame->LabelPosition,
                                                                   frame->LevelMeterSound}) {
            SCOPED_TRACE(control->GetName());
            const TRect bounds = control->GetBoundsRect();
            EXPECT_GE(bounds.Left, right);
            EXPECT_GE(bounds.Top, inside.Top);
            EXPECT_LE(bounds.Bottom, inside.Bottom);
            right = bounds.Right;
        }
        const TRect meter = frame->LevelMeterSound->GetBoundsRect();
        EXPECT_GT(meter.Top, inside.Top);
        EXPECT_EQ(inside.Right - meter.Right, meter.Top - inside.Top);
        EXPECT_EQ(inside.Bottom - meter.Bottom, meter.Top - inside.Top);
    }
};

TEST_P(PositionRowWidthTest, TheLevelMeterKeepsAMarginToTheRightEdge)
{
    frame->SetWidth(GetParam());
    frame->SetShowPosition(true);
    SCOPED_TRACE("built at that width");
    ExpectFitted();
    frame->SetShowPosition(false);
    frame->SetWidth(295);
    frame->SetShowPosition(true);
    frame->SetWidth(GetParam());
    SCOPED_TRACE("given the width afterwards");
    ExpectFitted();
}

INSTANTIATE_TEST_SUITE_P(Widths, PositionRowWidthTest, ::testing::Values(290, 295, 400),
                         [](const auto& info) { return "Width" + std::to_string(info.param); });

TEST_F(PositionRowTest, FollowsAPlaybackToItsEndAndThenRests)
{
    frame->SetShowPosition(true);
    ASSERT_TRUE(frame->LoadSound(Tone("ton.wav", 1.0)));
    const Clock::time_point start = Clock::now();
    frame->ToolButtonPlay->UserClick();
    ASSERT_TRUE(frame->TimerPosition->GetEnabled());

    std::set<int> positions;
    bool backwards = false;
    int last = 0;
    int max = 0;
    AnsiString caption;
    EXPECT_TRUE(EndsInTime(*frame->ToolButtonStop, [&] {
        if (Stopped())
            return true;
        const int position = frame->TrackBarPosition->GetPosition();
        backwards = backwards || position < last;
        last = position;
        positions.insert(position);
        max = frame->TrackBarPosition->GetMax();
        if (position > 0)
            caption = frame->LabelPosition->GetCaption();
        return false;
    }, start, 1000ms));
    EXPECT_EQ(max, 1000) << "the length in milliseconds";
    EXPECT_FALSE(backwards);
    // About twenty updates in the second; a loaded machine may take fewer.
    EXPECT_GE(positions.size(), 5u);
    EXPECT_GE(*positions.rbegin(), 800) << "the row follows to the end";
    EXPECT_TRUE(std::regex_match(caption, std::regex("0:0[01] / 0:01"))) << caption;
    ExpectIdle();
    EXPECT_TRUE(ui.GetEntries().empty()) << ::testing::PrintToString(ui.Messages());
}

TEST_F(PositionRowTest, WhilePausedTheRowHoldsStillAndTheKeysSeek)
{
    frame->SetShowPosition(true);
    ASSERT_TRUE(frame->LoadSound(Tone("ton.wav", 3.0)));
    frame->ToolButtonPlay->UserClick();
    TTickCounter ticks(*frame->TimerPosition);
    ASSERT_TRUE(WaitUntil([&] { return frame->TrackBarPosition->GetPosition() >= 300; }));
    frame->ToolButtonPause->UserClick();
    ASSERT_TRUE(frame->ToolButtonPause->GetDown());
    ASSERT_TRUE(ticks.WaitFor(2));
    const int held = frame->TrackBarPosition->GetPosition();
    ASSERT_TRUE(ticks.WaitFor(5));
    EXPECT_EQ(frame->TrackBarPosition->GetPosition(), held);
    EXPECT_TRUE(frame->TrackBarPosition->GetEnabled());

    // Home goes back to the start, and the resumed playback goes on from there.
    frame->TrackBarPosition->UserKeyDown(VK_HOME);
    EXPECT_EQ(frame->TrackBarPosition->GetPosition(), 0);
    EXPECT_EQ(frame->LabelPosition->GetCaption(), "0:00 / 0:03");
    ASSERT_TRUE(ticks.WaitFor(2));
    EXPECT_EQ(frame->TrackBarPosition->GetPosition(), 0) << "still paused";
    frame->ToolButtonPause->UserClick();
    ASSERT_TRUE(WaitUntil([&] { return frame->TrackBarPosition->GetPosition() > 0; }));
    EXPECT_LT(frame->TrackBarPosition->GetPosition(), held);
    frame->ToolButtonStop->UserClick();
    ExpectIdle();
    EXPECT_TRUE(ui.GetEntries().empty()) << ::testing::PrintToString(ui.Messages());
}

// How the user moves the track bar five seconds on.
struct TSeekMove {
    const char* Name;
    void (*Move)(TTrackBar& trackBar);
};
void PrintTo(const TSeekMove& move, std::ostream* os) { *os << move.Name; }
const TSeekMove SeekMoves[] = {
    {"PageDown", [](TTrackBar& trackBar) { trackBar.UserKeyDown(VK_NEXT); }},
    {"Drag", [](TTrackBar& trackBar) { trackBar.UserMoveTo(trackBar.GetPosition() + 5000); }},
};

class PositionSeekTest : public PositionRowTest, public ::testing::WithParamInterface<TSeekMove> {};

TEST_P(PositionSeekTest, MovingTheTrackBarSeeksAndChangesWhatIsHeardNext)
{
    const std::filesystem::path played = scratch.Path() / "played.raw";
    const TEnvironmentVariable driver("SDL_AUDIODRIVER", "disk");
    const TEnvironmentVariable output("SDL_DISKAUDIOFILE", played.c_str());
    frame->SetShowPosition(true);
    WriteSteps(scratch.Path() / "stufen.wav", 8);
    ASSERT_TRUE(frame->LoadSound(scratch / "stufen.wav"));
    frame->ToolButtonPlay->UserClick();
    ASSERT_TRUE(WaitUntil([&] { return frame->TrackBarPosition->GetPosition() >= 200; }));
    ASSERT_LT(frame->TrackBarPosition->GetPosition(), 1000) << "the machine is too slow for this test";

    // Five seconds on, into the sixth second of the file; the rest of it is heard from the seek's
    // return on, then the end comes.
    GetParam().Move(*frame->TrackBarPosition);
    const Clock::time_point moved = Clock::now();
    const int from = frame->TrackBarPosition->GetPosition();
    EXPECT_GE(from, 5200);
    EXPECT_TRUE(std::regex_match(frame->LabelPosition->GetCaption(), std::regex("0:0[56] / 0:08")))
        << frame->LabelPosition->GetCaption();
    const std::chrono::milliseconds rest(8000 - from);
    ASSERT_TRUE(EndsInTime(*frame->ToolButtonStop, [&] { return Stopped(); }, moved, rest));
    EXPECT_TRUE(ui.GetEntries().empty()) << ::testing::PrintToString(ui.Messages());

    // The seconds of the file as heard, each run once, silence left out. A sample is matched to
    // its second by rounding: the balance in the middle takes a little off one channel.
    std::vector<int> heard;
    for (std::int16_t sample : ReadRaw(played)) {
        const int second = (sample + 500) / 1000 - 1;
        if (sample != 0 && (heard.empty() || heard.back() != second))
            heard.push_back(second);
    }
    // Before the seek, the first second and what was buffered of the second; then the sixth
    // second on to the end.
    const std::vector<int> afterSeek{5, 6, 7};
    ASSERT_GE(heard.size(), afterSeek.size()) << ::testing::PrintToString(heard);
    EXPECT_TRUE(std::equal(afterSeek.begin(), afterSeek.end(), heard.end() - 3)) << ::testing::PrintToString(heard);
    for (auto it = heard.begin(); it != heard.end() - 3; ++it)
        EXPECT_LE(*it, 1) << ::testing::PrintToString(heard);
}

INSTANTIATE_TEST_SUITE_P(Moves, PositionSeekTest, ::testing::ValuesIn(SeekMoves),
                         [](const ::testing::TestParamInfo<TSeekMove>& info) { return info.param.Name; });

// The user moves the bar to its end: the length as the device reports it, 3001 ms of a sound of
// 3.000816 s (no whole number of milliseconds).
constexpr std::size_t UnevenFrames = 44100 * 3 + 36;

enum class TDeviceState { Playing, Paused, Stopped };
const char* NameOf(TDeviceState state)
{
    static const char* const names[] = {"Playing", "Paused", "Stopped"};
    return names[static_cast<int>(state)];
}
void PrintTo(TDeviceState state, std::ostream* os) { *os << NameOf(state); }

struct TEndMove {
    const char* Name;
    void (*Move)(TTrackBar& trackBar);
};
const TEndMove EndMoves[] = {
    {"End", [](TTrackBar& trackBar) { trackBar.UserKeyDown(VK_END); }},
    {"PageDown", [](TTrackBar& trackBar) { trackBar.UserKeyDown(VK_NEXT); }},
    {"Down", [](TTrackBar& trackBar) { trackBar.UserKeyDown(VK_DOWN); }},
    {"Drag", [](TTrackBar& trackBar) { trackBar.UserMoveTo(trackBar.GetMax()); }},
};
void PrintTo(const TEndMove& move, std::ostream* os) { *os << move.Name; }

class PositionEndTest : public PositionRowTest,
                        public ::testing::WithParamInterface<std::tuple<TDeviceState, TEndMove>> {};

TEST_P(PositionEndTest, MovingTheBarToItsEndShowsNoBox)
{
    const auto [state, move] = GetParam();
    frame->SetShowPosition(true);
    WriteToneFrames(scratch.Path() / "ton.wav", UnevenFrames, 44100);
    ASSERT_TRUE(frame->LoadSound(scratch / "ton.wav"));
    TTrackBar& bar = *frame->TrackBarPosition;
    if (state == TDeviceState::Stopped) {
        // Pause pressed while idle: the playback's end notice then only clears the pause flag,
        // and the panel holds the stopped device until stop is pressed.
        frame->ToolButtonPause->UserClick();
    }
    frame->ToolButtonPlay->UserClick();
    ASSERT_EQ(bar.GetMax(), 3001);
    if (state == TDeviceState::Paused)
        frame->ToolButtonPause->UserClick();
    if (state == TDeviceState::Stopped) {
        bar.UserMoveTo(bar.GetMax() - 200);
        ASSERT_TRUE(WaitUntil([] { return OpenDeviceMode() == MCI_MODE_STOP; }));
        DispatchPostedMessages();  // the end notice
        ASSERT_TRUE(bar.GetEnabled());
    }

    // From within a second of the end, so that Down reaches it as well.
    bar.UserMoveTo(bar.GetMax() - 900);
    move.Move(bar);
    const Clock::time_point moved = Clock::now();
    EXPECT_TRUE(ui.GetEntries().empty()) << ::testing::PrintToString(ui.Messages());
    EXPECT_EQ(bar.GetPosition(), 3001);
    EXPECT_EQ(frame->LabelPosition->GetCaption(), "0:03 / 0:03");

    switch (state) {
    case TDeviceState::Playing:
        // Nothing is left to be heard: the playback ends at once.
        EXPECT_TRUE(EndsInTime(*frame->ToolButtonStop, [&] { return Stopped(); }, moved, 0ms));
        break;
    case TDeviceState::Paused:
        EXPECT_EQ(OpenDeviceMode(), MCI_MODE_PAUSE);
        break;
    case TDeviceState::Stopped:
        EXPECT_EQ(OpenDeviceMode(), MCI_MODE_STOP);
        break;
    }
    frame->ToolButtonStop->UserClick();
    ExpectIdle();
    EXPECT_TRUE(ui.GetEntries().empty()) << ::testing::PrintToString(ui.Messages());
}

std::string EndCaseName(const ::testing::TestParamInfo<PositionEndTest::ParamType>& info)
{
    return std::string(NameOf(std::get<0>(info.param))) + std::get<1>(info.param).Name;
}

INSTANTIATE_TEST_SUITE_P(StatesAndMoves, PositionEndTest,
                         ::testing::Combine(::testing::Values(TDeviceState::Playing, TDeviceState::Paused,
                                                              TDeviceState::Stopped),
                                            ::testing::ValuesIn(EndMoves)),
                         EndCaseName);

TEST_F(PositionRowTest, ARecordingShowsItsElapsedTimeAndTheTrackBarRefusesToSeek)
{
    frame->SetShowPosition(true);
    DiscardRecordingAtItsEnd();
    frame->ToolButtonRecord->UserClick();
    ASSERT_EQ(mciGetOpenDeviceCount(), 1u);
    EXPECT_TRUE(frame->TimerPosition->GetEnabled());
    EXPECT_FALSE(frame->TrackBarPosition->GetEnabled());
    std::set<AnsiString> shown;
    ASSERT_TRUE(WaitUntil([&] {
        shown.insert(frame->LabelPosition->GetCaption());
        return frame->LabelPosition->GetCaption() == "0:01";
    }));
    EXPECT_TRUE(shown.count("0:00")) << "counted up from the start";
    // The keys do nothing to a recording.
    frame->TrackBarPosition->UserKeyDown(VK_END);
    EXPECT_EQ(frame->TrackBarPosition->GetPosition(), 0);
    EXPECT_TRUE(ui.GetEntries().empty()) << ::testing::PrintToString(ui.Messages());
    // The dummy driver records silence.
    EXPECT_EQ(frame->LevelMeterSound->GetLevel(TLevelMeter::chLeft), 0);

    frame->ToolButtonStop->UserClick();
    ExpectIdle();
    EXPECT_TRUE(scratch.FileNames().empty());
}

// What the level meter shows of a sound, recorded through SDL's disk driver from a file or played
// into one: stereo, 8000 Hz, 16 bit, 0.6 s of a full-scale square wave on the left and a quiet one
// on the right, then silence.
class LevelMeterTest : public PositionRowTest, public ::testing::WithParamInterface<bool> {
protected:
    static std::vector<std::int16_t> LoudLeftQuietRight()
    {
        std::vector<std::int16_t> samples;
        for (int frameIndex = 0; frameIndex < StepRate * 20; ++frameIndex) {
            const bool sound = frameIndex < StepRate * 6 / 10;
            const bool high = frameIndex / 20 % 2 == 0;
            samples.push_back(sound ? (high ? 32767 : -32768) : 0);
            samples.push_back(sound ? (high ? 1000 : -1000) : 0);
        }
        return samples;
    }
    static void WriteWave(const std::filesystem::path& path, const std::vector<std::int16_t>& samples)
    {
        SF_INFO info{};
        info.samplerate = StepRate;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
        sf_writef_short(file, samples.data(), static_cast<sf_count_t>(samples.size() / 2));
        sf_close(file);
    }
};

// What the row showed after each of its updates.
struct TMeterReading {
    Clock::time_point Time;
    int Left, Right;
    bool LeftLit, RightLit;
};

class TMeterLog {
public:
    TMeterLog(TTimer& timer, const TLevelMeter& meter) : FInner(timer.GetOnTimer()), FMeter(meter)
    {
        timer.SetOnTimer(TNotifyEvent(this, &TMeterLog::Tick));
    }
    const std::vector<TMeterReading>& Readings() const { return FReadings; }
    const TMeterReading& Last() const { return FReadings.back(); }

private:
    void Tick(TObject* sender)
    {
        FInner(sender);
        using C = TLevelMeter;
        FReadings.push_back({Clock::now(), FMeter.GetLevel(C::chLeft), FMeter.GetLevel(C::chRight),
                             FMeter.GetClipLit(C::chLeft), FMeter.GetClipLit(C::chRight)});
    }
    TNotifyEvent FInner;
    const TLevelMeter& FMeter;
    std::vector<TMeterReading> FReadings;
};

TEST_P(LevelMeterTest, ShowsEachChannelAndHoldsTheClipMarkForASecond)
{
    const bool playing = GetParam();
    const std::filesystem::path incoming = scratch.Path() / "incoming.raw";
    const std::filesystem::path sound = scratch.Path() / "laut-leise.wav";
    if (playing)
        WriteWave(sound, LoudLeftQuietRight());
    else
        WriteRaw(incoming, LoudLeftQuietRight());
    const TEnvironmentVariable driver("SDL_AUDIODRIVER", "disk");
    const TEnvironmentVariable inputFile("SDL_DISKAUDIOFILEIN", incoming.c_str());
    const TEnvironmentVariable outputFile("SDL_DISKAUDIOFILE", (scratch.Path() / "played.raw").c_str());
    frame->RadioGroupMonoStereo->UserPick(1);
    frame->RadioGroupSamplesPerSec->UserPick(0);
    frame->RadioGroupBitsPerSample->UserPick(1);
    frame->SetShowPosition(true);
    DiscardRecordingAtItsEnd();
    const TMeterLog log(*frame->TimerPosition, *frame->LevelMeterSound);

    if (playing) {
        ASSERT_TRUE(frame->LoadSound(sound.string()));
        frame->ToolButtonPlay->UserClick();
    } else {
        frame->ToolButtonRecord->UserClick();
    }
    ASSERT_TRUE(WaitUntil([&] { return !log.Readings().empty() && log.Last().LeftLit; }));
    EXPECT_GE(log.Last().Left, 32512);
    ASSERT_TRUE(WaitUntil([&] { return log.Last().Left == 0; }));
    ASSERT_TRUE(WaitUntil([&] { return !log.Last().LeftLit; }));
    frame->ToolButtonStop->UserClick();
    ExpectIdle();
    EXPECT_TRUE(ui.GetEntries().empty()) << ::testing::PrintToString(ui.Messages());

    int rightMax = 0;
    const TMeterReading* lastClipped = nullptr;
    for (const TMeterReading& reading : log.Readings()) {
        rightMax = std::max(rightMax, reading.Right);
        EXPECT_FALSE(reading.RightLit);
        if (reading.Left >= 32512)
            lastClipped = &reading;
    }
    EXPECT_GE(rightMax, 800);
    EXPECT_LE(rightMax, 1200);
    ASSERT_NE(lastClipped, nullptr);
    // The mark goes out at the first update a second after the last clipped level; the row
    // updates every 50 ms.
    const auto out = std::find_if(lastClipped, &log.Last() + 1, [](const TMeterReading& r) { return !r.LeftLit; });
    ASSERT_NE(out, &log.Last() + 1);
    EXPECT_EQ(out->Right, 0);
    EXPECT_GE(out->Time - lastClipped->Time, 999ms) << "the mark stays lit for a second";
    EXPECT_LE(out->Time - lastClipped->Time, 1100ms) << "and goes out with the next updates";
}

INSTANTIATE_TEST_SUITE_P(Sound, LevelMeterTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Played" : "Recorded"); });

}  // namespace
}  // namespace frame_test
