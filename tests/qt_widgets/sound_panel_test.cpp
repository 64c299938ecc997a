// Tonwerk::SoundPanel in a layout of a window that the test's own QApplication shows: driven through
// its slots and through clicks on its buttons over the real multimedia library, with its signals,
// its dialogs answered while the host's event loop runs, and its deletion at any time.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSlider>
#include <QVBoxLayout>

#include <memory>
#include <optional>

#include <FrameTestSupport.h>
#include <MCIFrameKomp.h>
#include <PlaybackEnd.h>
#include <QtTestSupport.h>
#include <SoundPanel.h>
#include <mmsystem/Diagnostics.h>

#include "WidgetsTestSupport.h"

namespace widgets_test {
namespace {

using Tonwerk::SoundPanel;
using Clock = std::chrono::steady_clock;

// When a stop button is first clicked, while the watch lives; the button's own handler runs as before.
struct TStopClickTime {
    // Inner copies the handler in the initializer list, before the body replaces it. The order
    // matters: copied afterwards, Inner would be this watch's own Clicked, which would then call
    // itself without end.
    explicit TStopClickTime(TControl& button) : Button(button), Inner(button.OnClick)
    {
        Button.OnClick = TNotifyEvent(this, &TStopClickTime::Clicked);
    }
    // Puts the handler back, since OnClick would otherwise point into a destroyed object. The
    // button therefore has to outlive the watch; in the test it does, as the panel is deleted in
    // TearDown, after the test's locals are gone.
    ~TStopClickTime() { Button.OnClick = Inner; }
    void Clicked(TObject* sender)
    {
        // Keeps the first click: with clicks at 1000 ms and 1200 ms, Time stays at 1000 ms. It is
        // noted before Inner runs, so the time the panel takes to stop is not part of the measure.
        Time = Time.value_or(Clock::now());
        Inner(sender);
    }
    TControl& Button;
    TNotifyEvent Inner;
    std::optional<Clock::time_point> Time;
};

// Gives the first argument of an emission as text. A negative index means the latest one: with two
// emissions, -1 becomes 1. The spy must hold at least one emission, which is why callers assert
// the count or wait for the signal first.
QString Text(const QSignalSpy& spy, int index = -1)
{
    return spy.at(index < 0 ? static_cast<int>(spy.count()) - 1 : index).at(0).toString();
}

// A window of the test with a label and a panel in a layout, and a scratch folder as the current
// directory.
class SoundPanelTest : public testing::Test {
protected:
    SoundPanelTest() : layout(new QVBoxLayout(&window))
    {
        // The layout belongs to the window, so a widget added to it becomes the window's child and
        // is deleted with it.
        layout->addWidget(new QLabel("A host's own widget"));
        panel = AddPanel();
        window.show();
    }

    void TearDown() override
    {
        // Explicit, although the window would delete its child: the window is destroyed after
        // TearDown, too late for the count below. For tests that delete the panel themselves the
        // QPointer is null and nothing happens.
        delete panel;
        EXPECT_EQ(mciGetOpenDeviceCount(), 0u);
    }

    SoundPanel* AddPanel()
    {
        auto* added = new SoundPanel;
        layout->addWidget(added);
        return added;
    }

    // A tone file in the scratch folder, by its full name.
    QString Tone(const char* name, double seconds)
    {
        // The name may contain a folder: for "klang/ton.wav" the folder klang is created first,
        // while for "ton.wav" the parent is the scratch folder itself and nothing needs creating.
        const std::filesystem::path path = scratch.Path() / name;
        std::filesystem::create_directories(path.parent_path());
        frame_test::WriteTone(path, seconds);
        return QString::fromStdString(path.string());
    }

    QString InScratch(const char* name) const { return QString::fromStdString((scratch.Path() / name).string()); }

    // The order of the members counts. The scratch folder is made first and removed last, so it is
    // there for as long as the window and its children; the window has to precede the layout,
    // whose initializer takes its address.
    frame_test::TScratchDirectory scratch;
    QWidget window;
    QVBoxLayout* layout;
    QPointer<SoundPanel> panel;
};

TEST_F(SoundPanelTest, TakesThePanelsSizeInALayout)
{
    EXPECT_EQ(panel->sizeHint(), QSize(295, 190));
    // The layout applies a size when the event loop delivers its events, so the test runs the loop
    // until the size is there instead of comparing right after show() or a property change.
    ASSERT_TRUE(RunLoopUntil([&] { return panel->size() == QSize(295, 190); }));
    EXPECT_GT(panel->y(), 0) << "placed below the label";
    QWidget* form = ControlWidget(*panel, "SoundPanelForm");
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->geometry(), QRect(0, 0, 295, 190));

    QSignalSpy shown(panel.data(), &SoundPanel::showPositionChanged);
    panel->setShowPosition(true);
    ASSERT_EQ(shown.count(), 1);
    EXPECT_TRUE(shown.at(0).at(0).toBool());
    EXPECT_EQ(panel->sizeHint(), QSize(295, 190 + TTonwerkFrameKomp::PositionRowHeight));
    ASSERT_TRUE(RunLoopUntil([&] { return panel->size() == panel->sizeHint(); }));
    EXPECT_EQ(form->size(), panel->sizeHint());
    EXPECT_NE(ControlWidget(*panel, "TrackBarPosition"), nullptr);

    panel->setShowPosition(false);
    ASSERT_TRUE(RunLoopUntil([&] { return panel->size() == QSize(295, 190); }));
    // Switching the row off takes the track bar away entirely and does not just hide it, so a
    // pointer to it must not be kept across setShowPosition(false).
    EXPECT_EQ(ControlWidget(*panel, "TrackBarPosition"), nullptr);
    EXPECT_EQ(shown.count(), 2);
}

TEST_F(SoundPanelTest, PlaysToItsEndThroughItsSlotsAndSaysSoInTheApplicationsExec)
{
    const QString tone = Tone("ton.wav", 1.0);
    QSignalSpy loaded(panel.data(), &SoundPanel::soundLoaded);
    QSignalSpy file(panel.data(), &SoundPanel::soundFileChanged);
    TEmissionLog log;
    log.Watch(panel.data(), &SoundPanel::playbackEnded);

    ASSERT_TRUE(panel->loadSound(tone));
    ASSERT_EQ(loaded.count(), 1);
    EXPECT_EQ(Text(loaded), tone);
    ASSERT_EQ(file.count(), 1);
    EXPECT_EQ(Text(file), tone);
    EXPECT_EQ(panel->soundFile(), tone);

    // The end is the end notice, which presses the panel's stop button: within the end's own bound
    // after the sound's second. The signal follows once the panel has stopped.
    TStopClickTime stopClicked(*panel->frame().ToolButtonStop);
    // Taken before play(), so whatever time the start needs counts as well and a sound of 1000 ms
    // cannot seem to end early. The upper bound has to cover that start too.
    const Clock::time_point start = Clock::now();
    ASSERT_TRUE(panel->play());
    EXPECT_TRUE(panel->isPlaying());
    ASSERT_TRUE(ExecUntil(panel.data(), &SoundPanel::playbackEnded));
    ASSERT_TRUE(stopClicked.Time.has_value());
    const auto ended = *stopClicked.Time - start;
    EXPECT_GE(ended, 1000ms);
    EXPECT_LE(ended, 1000ms + playback_end::EndBound);
    EXPECT_FALSE(panel->isPlaying());
    EXPECT_EQ(mciGetOpenDeviceCount(), 0u);
    // The end pressed the panel's own stop button.
    EXPECT_TRUE(ControlWidget<QAbstractButton>(*panel, "ToolButtonStop")->isChecked());
    EXPECT_FALSE(ControlWidget<QAbstractButton>(*panel, "ToolButtonPlay")->isChecked());
    ASSERT_EQ(log.Emissions().size(), 1u);
    EXPECT_EQ(log.Emissions()[0].Thread, qApp->thread());
    EXPECT_EQ(log.Emissions()[0].LoopLevel, 1) << "the host's loop, and no loop of the panel's own";
    EXPECT_EQ(loaded.count(), 1);
}

TEST_F(SoundPanelTest, PlaysAndStopsThroughClicksOnItsButtons)
{
    panel->loadSound(Tone("lang.wav", 5.0));
    QSignalSpy ended(panel.data(), &SoundPanel::playbackEnded);

    Click(*panel, "ToolButtonPlay");
    EXPECT_TRUE(panel->isPlaying());
    EXPECT_EQ(mciGetOpenDeviceCount(), 1u);
    Click(*panel, "ToolButtonStop");
    // No event loop runs between the click and this check: the stop button emits playbackEnded
    // before its click returns. With a sound of five seconds, the end cannot have come by itself.
    EXPECT_EQ(ended.count(), 1);
    EXPECT_FALSE(panel->isPlaying());
    EXPECT_EQ(mciGetOpenDeviceCount(), 0u);

    // The slots and the buttons act on the same panel.
    ASSERT_TRUE(panel->play());
    EXPECT_TRUE(ControlWidget<QAbstractButton>(*panel, "ToolButtonPlay")->isChecked());
    panel->stop();
    EXPECT_EQ(ended.count(), 2);
    EXPECT_EQ(mciGetOpenDeviceCount(), 0u);
}

TEST_F(SoundPanelTest, ARecordingsStartEndsAPlaybackAndShowsItsProposedName)
{
    panel->loadSound(Tone("lang.wav", 5.0));
    // With the question left on, the stop() at the end of the test would open a save dialog that
    // nobody answers.
    panel->setAskForFileName(false);
    ASSERT_TRUE(panel->play());
    // Both spies are created after loadSound() and play(), so they count just what the start of
    // the recording causes: one end of playback and one change of name from lang.wav to
    // Unnamed.wav.
    QSignalSpy ended(panel.data(), &SoundPanel::playbackEnded);
    QSignalSpy file(panel.data(), &SoundPanel::soundFileChanged);

    Click(*panel, "ToolButtonRecord");
    EXPECT_EQ(ended.count(), 1);
    EXPECT_TRUE(panel->isRecording());
    ASSERT_EQ(file.count(), 1);
    EXPECT_EQ(Text(file), "Unnamed.wav");
    panel->stop();
}

// How a recording's end goes: what the host set, what the files were, how the user answers.
struct TSaveCase {
    const char* Name;
    bool AskForFileName;
    // May lack the extension: "Take" is saved as Take.wav. An empty text means that the host
    // proposes no name, and the save falls back on Unnamed.wav.
    const char* RecordingFileName;
    std::vector<const char*> OlderFiles;      // in the scratch folder before the recording
    std::vector<const char*> DialogAnswers;   // for the save dialog, in turn; "" cancels
    bool ErrorBox;                            // a failed save's message box comes first
    // Empty when nothing was saved. It is relative to the scratch folder in either case;
    // ReportedIsAbsolute decides whether the signal is expected to carry the full path, as it does
    // for a name confirmed in the dialog.
    const char* Reported;                     // the name recordingEnded gives, in the scratch folder
    bool ReportedIsAbsolute;
};

void PrintTo(const TSaveCase& c, std::ostream* os) { *os << c.Name; }

class SoundPanelSaveTest : public SoundPanelTest, public testing::WithParamInterface<TSaveCase> {};

TEST_P(SoundPanelSaveTest, RecordingEndedNamesTheFileSaved)
{
    const TSaveCase& c = GetParam();
    for (const char* older : c.OlderFiles) {
        frame_test::WriteTone(scratch.Path() / older, 0.1);
        // Older than anything the recording's save writes.
        std::filesystem::last_write_time(scratch.Path() / older, std::filesystem::file_time_type::clock::now() - 1h);
    }
    panel->setAskForFileName(c.AskForFileName);
    panel->setRecordingFileName(c.RecordingFileName);
    QSignalSpy ended(panel.data(), &SoundPanel::recordingEnded);
    QSignalSpy file(panel.data(), &SoundPanel::soundFileChanged);

    ASSERT_TRUE(panel->record());
    // While recording, the file line shows Unnamed.wav whatever name the host has set; that name
    // comes into play when the recording is saved.
    EXPECT_EQ(panel->soundFile(), "Unnamed.wav");
    TTimedScript script;
    if (c.ErrorBox)
        script.Step("the failed save's message", MessageBoxShown, [] { AcknowledgeMessageBox(); });
    // Captured by copy, because the loop variable is gone by the time the script calls the action.
    // A case without dialogs or an error box adds no step, and its script still has to report
    // itself done.
    for (const char* answer : c.DialogAnswers)
        script.Step("the save dialog", FileDialogShown, [answer] { AnswerFileDialog(answer); });
    script.Start();
    // stop() returns after the message box and the dialogs have been answered, in a loop nested
    // inside it. The script must therefore be running already, and the signal can be checked
    // directly afterwards.
    panel->stop();

    EXPECT_TRUE(script.Done()) << script.Failure();
    EXPECT_FALSE(panel->isRecording());
    ASSERT_EQ(ended.count(), 1);
    const QString reported = c.ReportedIsAbsolute ? InScratch(c.Reported) : QString(c.Reported);
    EXPECT_EQ(Text(ended), reported);
    // The recording was given up, so the file line keeps its placeholder name and the folder holds
    // no more than the older files. There is no wave file to read, hence the early return.
    if (reported.isEmpty()) {
        EXPECT_EQ(panel->soundFile(), "Unnamed.wav");
        EXPECT_EQ(scratch.FileNames().size(), c.OlderFiles.size());
        return;
    }
    EXPECT_EQ(panel->soundFile(), reported);
    EXPECT_EQ(Text(file), reported);
    const frame_test::TWaveInfo saved = frame_test::ReadWaveInfo(scratch.Path() / c.Reported);
    EXPECT_EQ(saved.Channels, 2);
    EXPECT_EQ(saved.SampleRate, 44100);
}

INSTANTIATE_TEST_SUITE_P(
    Saves, SoundPanelSaveTest,
    testing::Values(
        TSaveCase{"DialogConfirmed", true, "", {}, {"Aufnahme"}, false, "Aufnahme.wav", true},
        TSaveCase{"DialogCancelled", true, "", {}, {""}, false, "Unnamed.wav", false},
        TSaveCase{"DialogCancelledBesideAnOlderTake", true, "", {"Unnamed.wav"}, {""}, false, "Unnamed (2).wav", false},
        TSaveCase{"DialogProposesTheHostsName", true, "Vorschlag", {}, {""}, false, "Vorschlag.wav", false},
        TSaveCase{"HostsNameWithoutAsking", false, "Take", {}, {}, false, "Take.wav", false},
        TSaveCase{"HostsNameOverAnOlderTake", false, "Take.wav", {"Take.wav"}, {}, false, "Take.wav", false},
        // Saved under the very name the file line showed: only the file tells that it was saved.
        TSaveCase{"HostsNameIsTheShownName", false, "Unnamed.wav", {"Unnamed.wav"}, {}, false, "Unnamed.wav", false},
        TSaveCase{"FailedAndGivenUp", false, "fehlt/Take.wav", {}, {""}, true, "", false}),
    [](const testing::TestParamInfo<TSaveCase>& info) { return info.param.Name; });

TEST_F(SoundPanelTest, RecordsThroughClicksAndItsSaveDialogIsAnsweredInTheHostsLoop)
{
    QSignalSpy ended(panel.data(), &SoundPanel::recordingEnded);
    QSignalSpy directory(panel.data(), &SoundPanel::soundDirChanged);
    TEmissionLog log;
    // Besides the count, the log records the thread and the depth of nested event loops for an
    // emission. Level 1 below proves that the signal is not sent from within the save dialog's own
    // loop.
    log.Watch(panel.data(), &SoundPanel::recordingEnded);

    Click(*panel, "ToolButtonRecord");
    ASSERT_TRUE(panel->isRecording());
    TTimedScript script;
    script.Step("the save dialog", FileDialogShown, [] { AnswerFileDialog("Aufnahme"); });
    script.Start();
    // The click is delivered by the loop that ExecUntil runs, as a user's would be. A direct
    // Click() would open the dialog before the host's loop had started, and the signal would come
    // before ExecUntil could wait for it.
    ClickFromTheLoop(*panel, "ToolButtonStop");
    ASSERT_TRUE(ExecUntil(panel.data(), &SoundPanel::recordingEnded));

    EXPECT_TRUE(script.Done()) << script.Failure();
    ASSERT_EQ(ended.count(), 1);
    EXPECT_EQ(Text(ended), InScratch("Aufnahme.wav"));
    ASSERT_EQ(directory.count(), 1);
    // The directory is reported with a trailing slash, whereas a fresh panel's soundDir() equals
    // QDir::currentPath(); a comparison of the two has to allow for that.
    EXPECT_EQ(Text(directory), QString::fromStdString(scratch.Path().string()) + "/");
    ASSERT_EQ(log.Emissions().size(), 1u);
    EXPECT_EQ(log.Emissions()[0].Thread, qApp->thread());
    EXPECT_EQ(log.Emissions()[0].LoopLevel, 1) << "once the dialog's own loop has ended";
    EXPECT_TRUE(std::filesystem::is_regular_file(scratch.Path() / "Aufnahme.wav"));
}

TEST_F(SoundPanelTest, TheLoadButtonsDialogLoadsASoundAndMovesTheSoundDirectory)
{
    const QString tone = Tone("klang/ton.wav", 1.0);
    QSignalSpy loaded(panel.data(), &SoundPanel::soundLoaded);
    QSignalSpy directory(panel.data(), &SoundPanel::soundDirChanged);
    EXPECT_EQ(panel->soundDir(), QDir::currentPath());

    TTimedScript script;
    script.Step("the open dialog", FileDialogShown, [&] { AnswerFileDialog(tone); });
    script.Start();
    ClickFromTheLoop(*panel, "SpeedButtonLoadSound");
    ASSERT_TRUE(WaitForSignals(loaded));

    EXPECT_TRUE(script.Done()) << script.Failure();
    EXPECT_EQ(Text(loaded), tone);
    EXPECT_EQ(panel->soundFile(), tone);
    ASSERT_EQ(directory.count(), 1);
    EXPECT_EQ(Text(directory), InScratch("klang/"));

    // Cancelled, the dialog takes nothing.
    script.Step("the open dialog again", FileDialogShown, [] { AnswerFileDialog(""); });
    script.Start();
    ClickFromTheLoop(*panel, "SpeedButtonLoadSound");
    // A cancelled dialog emits no signal to wait for, so the loop runs until the script is
    // through. Testing for a failure as well ends the wait when the dialog does not appear.
    ASSERT_TRUE(RunLoopUntil([&] { return script.Done() || !script.Failure().empty(); }));
    EXPECT_TRUE(script.Done()) << script.Failure();
    EXPECT_EQ(loaded.count(), 1);
}

TEST_F(SoundPanelTest, AMessageBoxOfThePanelIsAnsweredInTheHostsLoop)
{
    // Nothing creates fehlt.wav, so the name is accepted here and the error shows up when the play
    // button is clicked.
    panel->loadSound(InScratch("fehlt.wav"));
    QSignalSpy ended(panel.data(), &SoundPanel::playbackEnded);
    TTimedScript script;
    script.Step("the panel's message", MessageBoxShown, [] { AcknowledgeMessageBox(); });
    script.Start();
    ClickFromTheLoop(*panel, "ToolButtonPlay");
    ASSERT_TRUE(RunLoopUntil([&] { return script.Done() || !script.Failure().empty(); }));
    EXPECT_TRUE(script.Done()) << script.Failure();
    // A failed start leaves the panel playing nothing until it is stopped.
    EXPECT_TRUE(panel->isPlaying());
    panel->stop();
    // The stop reports an end although no sound was ever heard, so a host sees playbackEnded for a
    // failed start too.
    EXPECT_EQ(ended.count(), 1);
}

TEST_F(SoundPanelTest, ThePositionRowFollowsAPlaybackInTheHostsLoop)
{
    panel->setShowPosition(true);
    panel->loadSound(Tone("ton.wav", 2.0));
    // Looked up after setShowPosition(true), since the row's widgets do not exist before. The
    // sound of two seconds leaves a full second in which the label reads "0:01 / 0:02".
    auto* time = ControlWidget<QLabel>(*panel, "LabelPosition");
    auto* position = ControlWidget<QSlider>(*panel, "TrackBarPosition");
    ASSERT_NE(time, nullptr);
    ASSERT_NE(position, nullptr);

    ASSERT_TRUE(panel->play());
    EXPECT_TRUE(RunLoopUntil([&] { return time->text() == "0:01 / 0:02"; }));
    // The label shows whole seconds and the slider thousandths: once the text has reached 0:01,
    // the value is at least 1000.
    EXPECT_GE(position->value(), 1000);
    EXPECT_TRUE(position->isEnabled());
    panel->stop();
    EXPECT_EQ(time->text(), "");
}

// SDL's dummy driver records on one device at a time; the tests on the sound servers record on
// both panels at once (qt_widgets_server_test.cpp).
TEST_F(SoundPanelTest, TwoPanelsInOneWindowRecordAndPlayIndependently)
{
    // The window is this panel's parent and the unique_ptr its owner. That works because a deleted
    // child leaves its parent's list, and because the unique_ptr goes at the end of the test body,
    // before TearDown counts devices and before the window is destroyed.
    std::unique_ptr<SoundPanel> second(AddPanel());
    const QString tone = Tone("ton.wav", 1.0);
    for (SoundPanel* each : {panel.data(), second.get()}) {
        each->setAskForFileName(false);
        each->loadSound(tone);
    }
    panel->setRecordingFileName("Erste");
    second->setRecordingFileName("Zweite");
    QSignalSpy firstRecorded(panel.data(), &SoundPanel::recordingEnded);
    QSignalSpy secondRecorded(second.get(), &SoundPanel::recordingEnded);
    QSignalSpy firstPlayed(panel.data(), &SoundPanel::playbackEnded);
    QSignalSpy secondPlayed(second.get(), &SoundPanel::playbackEnded);

    Click(*panel, "ToolButtonRecord");
    Click(*second, "ToolButtonPlay");
    EXPECT_EQ(mciGetOpenDeviceCount(), 2u);
    ASSERT_TRUE(WaitForSignals(secondPlayed));
    EXPECT_TRUE(panel->isRecording()) << "the other panel's end leaves this one recording";
    EXPECT_EQ(firstPlayed.count(), 0);
    Click(*panel, "ToolButtonStop");
    ASSERT_EQ(firstRecorded.count(), 1);
    EXPECT_EQ(Text(firstRecorded), "Erste.wav");

    // The recording has replaced the panel's sound with Erste.wav, so the tone has to be loaded
    // again to be played for its full second.
    ASSERT_TRUE(panel->loadSound(tone));
    Click(*second, "ToolButtonRecord");
    Click(*panel, "ToolButtonPlay");
    EXPECT_EQ(mciGetOpenDeviceCount(), 2u);
    Click(*second, "ToolButtonStop");
    ASSERT_EQ(secondRecorded.count(), 1);
    EXPECT_EQ(Text(secondRecorded), "Zweite.wav");
    EXPECT_TRUE(panel->isPlaying()) << "the other panel's stop leaves this one playing";
    ASSERT_TRUE(WaitForSignals(firstPlayed));

    EXPECT_EQ(firstRecorded.count(), 1);
    EXPECT_EQ(secondPlayed.count(), 1);
    // Compared as a sorted list in which capitals come before small letters, so ton.wav is last.
    // Any leftover or numbered file would make the comparison fail.
    EXPECT_EQ(scratch.FileNames(), (std::vector<AnsiString>{"Erste.wav", "Zweite.wav", "ton.wav"}));
}

TEST_F(SoundPanelTest, AHiddenOrMovedPanelPlaysOnAndTellsItsEnd)
{
    panel->loadSound(Tone("ton.wav", 1.0));
    QSignalSpy ended(panel.data(), &SoundPanel::playbackEnded);
    ASSERT_TRUE(panel->play());
    panel->hide();
    EXPECT_FALSE(ControlWidget(*panel, "SoundPanelForm")->isVisible());
    QWidget other;
    auto* otherLayout = new QHBoxLayout(&other);
    // Adding the panel to the second window's layout makes it a child of that window and takes it
    // out of the first one while the sound runs. As it was hidden explicitly, it needs its own
    // show() after the window's.
    otherLayout->addWidget(panel);
    other.show();
    panel->show();
    EXPECT_TRUE(panel->isPlaying());
    ASSERT_TRUE(WaitForSignals(ended));
    EXPECT_TRUE(ControlWidget(*panel, "SoundPanelForm")->isVisible());
    EXPECT_EQ(panel->window(), &other);
    EXPECT_TRUE(ControlWidget<QAbstractButton>(*panel, "ToolButtonStop")->isChecked());
    // Done while the second window still exists, which as the new parent would otherwise delete
    // the panel itself. The QPointer is null afterwards, so TearDown has nothing left to delete.
    delete panel;
}

// Deleting a panel while a sound runs: nothing of it stays behind, and it says nothing more.
struct TDeleteCase {
    const char* Name;
    std::function<bool(SoundPanel&)> Start;
};

void PrintTo(const TDeleteCase& c, std::ostream* os) { *os << c.Name; }

class SoundPanelDeleteTest : public SoundPanelTest, public testing::WithParamInterface<TDeleteCase> {};

TEST_P(SoundPanelDeleteTest, LeavesNoDeviceThreadOrFileBehind)
{
    panel->loadSound(Tone("ton.wav", 5.0));
    // The baselines are taken after loading and before the start, so they contain what a loaded
    // but silent panel uses. The comparisons follow the deletion without an event loop in between:
    // threads and files must be gone when the destructor returns.
    const std::size_t threads = ThreadCount();
    const std::size_t files = OpenFileCount();
    const std::vector<AnsiString> names = scratch.FileNames();
    QSignalSpy played(panel.data(), &SoundPanel::playbackEnded);
    QSignalSpy recorded(panel.data(), &SoundPanel::recordingEnded);

    ASSERT_TRUE(GetParam().Start(*panel));
    EXPECT_EQ(mciGetOpenDeviceCount(), 1u);
    delete panel;

    EXPECT_EQ(mciGetOpenDeviceCount(), 0u);
    EXPECT_EQ(ThreadCount(), threads);
    EXPECT_EQ(OpenFileCount(), files);
    // For the recording this means that deletion drops the take: no file is written and no dialog
    // asks for a name.
    EXPECT_EQ(scratch.FileNames(), names);
    // The spies outlive the panel and keep their counts, so a signal sent from its destructor
    // would show up here.
    EXPECT_EQ(played.count() + recorded.count(), 0);
    EXPECT_EQ(window.findChild<QWidget*>("SoundPanelForm"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Deletes, SoundPanelDeleteTest,
    testing::Values(TDeleteCase{"WhilePlaying", [](SoundPanel& p) { return p.play(); }},
                    TDeleteCase{"WhileRecording", [](SoundPanel& p) { return p.record(); }}),
    [](const testing::TestParamInfo<TDeleteCase>& info) { return info.param.Name; });

// Deleted from the host's loop while its own save dialog is open: its widgets go at once, the panel
// saves what the user answers, and then closes its device.
TEST_F(SoundPanelTest, DeletedWhileItsSaveDialogIsOpenItFinishesTheSaveFirst)
{
    QSignalSpy recorded(panel.data(), &SoundPanel::recordingEnded);
    ASSERT_TRUE(panel->record());
    bool goneWithTheDialogOpen = false;
    TTimedScript script;
    // Both steps wait for the same dialog. The first deletes the panel from inside the dialog's
    // loop, while the panel's stop is still under way further up the stack; the second can answer
    // because the dialog has survived the panel.
    script.Step("the save dialog", FileDialogShown,
                [&] {
                    delete panel;
                    goneWithTheDialogOpen = window.findChild<QWidget*>("SoundPanelForm") == nullptr && FileDialogShown();
                })
        .Step("the save dialog, still", FileDialogShown, [] { AnswerFileDialog("Letzte"); });
    script.Start();
    ClickFromTheLoop(*panel, "ToolButtonStop");
    // The dialog's answer is not yet the end: the save and the closing of the device follow it.
    // Waiting for a device count of 0 makes sure that Letzte.wav is written before the test looks
    // for it.
    ASSERT_TRUE(RunLoopUntil([&] { return (script.Done() || !script.Failure().empty()) && mciGetOpenDeviceCount() == 0; }));

    EXPECT_TRUE(script.Done()) << script.Failure();
    EXPECT_TRUE(goneWithTheDialogOpen);
    // The file is saved, but the deleted panel no longer announces it; a host that deletes a panel
    // at this point gets no recordingEnded.
    EXPECT_EQ(recorded.count(), 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(scratch.Path() / "Letzte.wav"));
}

}  // namespace
}  // namespace widgets_test
