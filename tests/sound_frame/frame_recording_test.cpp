// Recording and saving: the record button, the recording format, the end-of-recording event,
// the save dialog, and what a failed record or save command leaves.
#include "FrameTestSupport.h"

#include <sndfile.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>

namespace frame_test {
namespace {

// A host that handles OnEndRecord and remembers how it was called.
struct TEndRecordHost {
    // May stay empty: EndRecord then changes neither argument, and what the panel passed in
    // stands.
    std::function<void(bool& doStandard, AnsiString& soundName)> Action;
    // Goes up before Action runs, so an Action can ask which call it is in. The first call sees 1.
    int Calls = 0;
    TObject* Sender = nullptr;
    // The two OnEntry values are taken before Action runs, because both arguments are references
    // that Action may overwrite. They show what the panel offered, not what the host answered.
    bool DoStandardOnEntry = false;
    AnsiString NameOnEntry;

    // Has the signature of the panel's event. It records the call first and hands over to Action
    // last, so the call is on record even if Action throws.
    void EndRecord(TObject* sender, bool& doStandard, AnsiString& soundName)
    {
        ++Calls;
        Sender = sender;
        DoStandardOnEntry = doStandard;
        NameOnEntry = soundName;
        if (Action)
            Action(doStandard, soundName);
    }
    // The event carries the address of this object. Take it from a host that already stands in its
    // final place, not from one that is still to be copied or moved.
    TEndRecordEvent Event() { return TEndRecordEvent(this, &TEndRecordHost::EndRecord); }
    // Saves under the name without a dialog.
    static TEndRecordHost Naming(const AnsiString& name)
    {
        // The lambda in Action holds its own copy of the name, so the returned host does not
        // depend on the argument's lifetime. It refers to nothing in the local host either, which
        // is what makes returning it by value possible.
        TEndRecordHost host;
        host.Action = [name](bool& doStandard, AnsiString& soundName) {
            doStandard = false;
            soundName = name;
        };
        return host;
    }
};

// A query that fails counts as 0 frames, the same as a recording that holds nothing yet. A wait
// for more than 0 therefore goes on polling in both cases.
std::uint64_t FramesRecorded(MCIDEVICEID device)
{
    MCI_WAVE_STATISTICS statistics{};
    return mciGetWaveStatistics(device, &statistics) == 0 ? statistics.FramesRecorded : 0;
}

// Common base of the recording tests. It adds the steps of a started recording to the panel, the
// scripted user interface and the scratch directory of TFrameTest.
class RecordingTest : public TFrameTest {
protected:
    // Presses record as the user does and waits until the recording holds some sound.
    void RecordSomething()
    {
        // The checks below expect exactly one open device, so a playback that runs before the
        // click must have been closed by it. A failed ASSERT leaves just this helper, and the
        // calling test goes on after it.
        frame->ToolButtonRecord->UserClick();
        ASSERT_EQ(mciGetOpenDeviceCount(), 1u);
        const MCIDEVICEID device = OpenDevice();
        ASSERT_NE(device, 0u);
        // Sound arrives with time. A stop straight after the click could meet a recording of 0
        // frames, and the tests that expect Frames above 0 in the saved file would depend on luck.
        ASSERT_TRUE(WaitUntil([&] { return FramesRecorded(device) > 0; }));
    }
    // Gives a path for file operations, whereas `scratch / name` gives the text that is compared
    // with the file line and handed to the dialogs. Nothing is created here.
    std::filesystem::path InScratch(const AnsiString& name) const { return scratch.Path() / name; }
};

TEST_F(RecordingTest, RecordStartsWithUnnamedAndEnablesTheFileButtons)
{
    frame->ToolButtonRecord->UserClick();
    EXPECT_EQ(Caption(), "Unnamed.wav");
    EXPECT_TRUE(frame->ToolButtonRecord->GetDown());
    EXPECT_FALSE(frame->ToolButtonStop->GetDown());
    EXPECT_TRUE(frame->ToolButtonPlay->GetEnabled());
    EXPECT_TRUE(frame->ToolButtonStop->GetEnabled());
    EXPECT_TRUE(frame->ToolButtonPause->GetEnabled());
    EXPECT_EQ(mciGetOpenDeviceCount(), 1u);
    // A recording never ends on a successful notice.
    PostNotice(MCI_NOTIFY_SUCCESSFUL);
    // The posted notice would close the device if the panel took it for the end of a playback. One
    // device still open shows that the recording survived it.
    EXPECT_EQ(mciGetOpenDeviceCount(), 1u);
    EXPECT_TRUE(ui.GetEntries().empty());
}

// What the host's handler does and how the user answers the save dialog decide where the
// recording goes.
struct TEndRecordCase {
    const char* Title;
    // Without a handler the test attaches no event, and DoStandard and Name of the row are not
    // read.
    bool HasHandler;
    bool DoStandard;       // left by the handler
    const char* Name;      // left by the handler
    // Decides which answer is queued before the stop. NoDialog queues none, and such rows also
    // have a null Proposed, so the test insists that no dialog came up.
    enum { NoDialog, Confirm, Cancel } Answer;
    const char* Chosen;    // confirmed in the dialog, inside the scratch directory
    // Null and empty differ here: null means that no dialog may appear, while "" means that one
    // appears and offers an empty name.
    const char* Proposed;  // the dialog's file name as offered
    // Null means that the recording is discarded, and the scratch directory must then hold no file
    // at all.
    const char* Saved;     // the file that receives the recording, inside the scratch directory
    const char* Caption;   // the file line afterwards; "*" marks the scratch directory
    const char* SoundDir;  // afterwards; "*" marks the scratch directory
};

void PrintTo(const TEndRecordCase& c, std::ostream* os) { *os << c.Title; }

// The missing extension is added when saving, not when proposing. In the fourth row the handler
// leaves "Vorschlag", the dialog offers exactly that, and the cancel saves "Vorschlag.wav". An
// extension counts only in the last part of the path, so "sub.d/take" becomes "sub.d/take.wav",
// while "take.snd" keeps its own.
const TEndRecordCase EndRecordCases[] = {
    {"HandlerNamesDefaultWav", true, false, "Default.wav", TEndRecordCase::NoDialog, nullptr, nullptr,
     "Default.wav", "Default.wav", "*"},
    {"NoHandlerConfirmedNameGetsWavExtension", false, true, nullptr, TEndRecordCase::Confirm, "sub/take", "Unnamed.wav",
     "sub/take.wav", "*/sub/take.wav", "*/sub/"},
    {"NoHandlerCancelSavesTheProposedName", false, true, nullptr, TEndRecordCase::Cancel, nullptr, "Unnamed.wav",
     "Unnamed.wav", "Unnamed.wav", "*"},
    {"HandlerProposalCancelledIsSavedWithExtension", true, true, "Vorschlag", TEndRecordCase::Cancel, nullptr,
     "Vorschlag", "Vorschlag.wav", "Vorschlag.wav", "*"},
    {"EmptyNameWithoutDialogDiscards", true, false, "", TEndRecordCase::NoDialog, nullptr, nullptr, nullptr,
     "Unnamed.wav", "*"},
    {"EmptyNameDialogCancelledDiscards", true, true, "", TEndRecordCase::Cancel, nullptr, "", nullptr, "Unnamed.wav",
     "*"},
    {"OtherExtensionIsKept", true, false, "take.snd", TEndRecordCase::NoDialog, nullptr, nullptr, "take.snd",
     "take.snd", "*"},
    {"DotInADirectoryIsNoExtension", true, false, "sub.d/take", TEndRecordCase::NoDialog, nullptr, nullptr,
     "sub.d/take.wav", "sub.d/take.wav", "*"},
};

class EndRecordTest : public RecordingTest, public ::testing::WithParamInterface<TEndRecordCase> {
protected:
    AnsiString InScratchText(const char* pattern) const
    {
        AnsiString text = pattern;
        // The test for empty comes first because a text without characters has no first one to
        // look at.
        if (!text.empty() && text[0] == '*')
            text = scratch.Path().string() + text.substr(1);
        return text;
    }
};

TEST_P(EndRecordTest, SavesWhereHandlerAndDialogSay)
{
    const TEndRecordCase& c = GetParam();
    // Both directories must exist before the stop: a save into a missing folder fails with a
    // message, and these cases expect none.
    std::filesystem::create_directory(InScratch("sub"));
    std::filesystem::create_directory(InScratch("sub.d"));
    TEndRecordHost host;
    if (c.HasHandler) {
        host.Action = [&](bool& doStandard, AnsiString& soundName) {
            doStandard = c.DoStandard;
            soundName = c.Name;
        };
        frame->SetOnEndRecord(host.Event());
    }
    // The answer is queued before the stop click, because the dialog opens and is answered within
    // that click.
    if (c.Answer == TEndRecordCase::Confirm)
        ui.ConfirmFileDialog(InScratch(c.Chosen).string());
    else if (c.Answer == TEndRecordCase::Cancel)
        ui.CancelFileDialog();

    RecordSomething();
    frame->ToolButtonStop->UserClick();

    // The handler runs once per stop, and it is offered the standard way and the name that the
    // file line showed during the recording.
    if (c.HasHandler) {
        EXPECT_EQ(host.Calls, 1);
        EXPECT_EQ(host.Sender, frame.get());
        EXPECT_TRUE(host.DoStandardOnEntry);
        EXPECT_EQ(host.NameOnEntry, "Unnamed.wav");
    }
    const auto dialogs = ui.EntriesOf(TScriptedUserInterface::TKind::SaveDialog);
    // Proposed also decides whether a dialog was due, so the rows need no separate flag for it.
    if (c.Proposed == nullptr) {
        EXPECT_TRUE(dialogs.empty());
    } else {
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].Dialog.FileName, c.Proposed);
        EXPECT_EQ(dialogs[0].Dialog.Title, "Sounddatei speichern");
        EXPECT_EQ(dialogs[0].Dialog.InitialDir, scratch.Path().string());
        const std::vector<TFileFilter> filters = {{"Wave-Dateien (*.wav)", "*.wav"}, {"Alle Dateien (*.*)", "*.*"}};
        EXPECT_EQ(dialogs[0].Dialog.Filters, filters);
    }
    // Fails if a queued answer was left over, that is, if an expected dialog did not come.
    EXPECT_TRUE(ui.AllAnswered());
    EXPECT_TRUE(ui.Messages().empty());

    EXPECT_EQ(Caption(), InScratchText(c.Caption));
    EXPECT_EQ(frame->GetSoundDir(), InScratchText(c.SoundDir));
    EXPECT_FALSE(frame->ToolButtonRecord->GetDown());
    // The device is closed whether the recording was saved or discarded.
    EXPECT_EQ(mciGetOpenDeviceCount(), 0u);

    std::vector<AnsiString> expectedFiles;
    if (c.Saved != nullptr) {
        const TWaveInfo saved = ReadWaveInfo(InScratch(c.Saved));
        EXPECT_EQ(saved.Format & SF_FORMAT_TYPEMASK, SF_FORMAT_WAV);
        EXPECT_GT(saved.Frames, 0);
        // FileNames is compared against the top level of the scratch directory. "sub/take.wav" has
        // the parent path "sub" and stays out of the list; ReadWaveInfo above has already looked
        // at that file. "Default.wav" has no parent path and goes in.
        if (std::filesystem::path(c.Saved).parent_path().empty())
            expectedFiles.push_back(c.Saved);
    }
    // The whole list is compared, so a stray file fails the test as much as a missing one. For a
    // discarded recording the list is empty.
    EXPECT_EQ(scratch.FileNames(), expectedFiles);
}

INSTANTIATE_TEST_SUITE_P(Cases, EndRecordTest, ::testing::ValuesIn(EndRecordCases),
                         [](const auto& info) { return std::string(info.param.Title); });

// A proposed name that the user did not confirm never replaces an existing file: a cancel saves
// beside it. A name confirmed in the dialog, or set by the host without a dialog, is saved as given.
struct TExistingNameCase {
    const char* Title;
    // Must not be empty where LoadFirstDuringRecording is set or How is ConfirmProposal, since the
    // test then takes the first entry.
    std::vector<const char*> Existing;  // tone files present before, inside the scratch directory
    bool LoadFirstDuringRecording;      // LoadSound of the first one makes it the proposed name
    // Exactly one of the three is prepared: a cancelled dialog, a dialog that confirms the first
    // existing file, or a handler that names the file without a dialog.
    enum { Cancel, ConfirmProposal, HostNamesIt } How;
    const char* HostName;               // for HostNamesIt
    const char* Saved;                  // receives the recording
    // True where the name came in with its directory, through LoadSound or the dialog. A bare
    // name, from the host or the default, is shown bare.
    bool CaptionInScratch;              // the file line names Saved with the scratch directory
};

void PrintTo(const TExistingNameCase& c, std::ostream* os) { *os << c.Title; }

// The number for a free name starts at 2 and goes on until nothing is in the way: with
// "Unnamed.wav" and "Unnamed (2).wav" present, the recording lands in "Unnamed (3).wav". The last
// two rows show the other side: the host's "Default.wav" is used as it stands, whether or not it
// exists.
const TExistingNameCase ExistingNameCases[] = {
    {"CancelKeepsTheLoadedFile", {"wichtig.wav"}, true, TExistingNameCase::Cancel, nullptr, "wichtig (2).wav", true},
    {"CancelKeepsUnnamedAndItsNextNumber", {"Unnamed.wav", "Unnamed (2).wav"}, false, TExistingNameCase::Cancel,
     nullptr, "Unnamed (3).wav", false},
    {"ConfirmedProposalIsReplaced", {"wichtig.wav"}, true, TExistingNameCase::ConfirmProposal, nullptr, "wichtig.wav",
     true},
    {"HostNameIsReplaced", {"Default.wav"}, false, TExistingNameCase::HostNamesIt, "Default.wav", "Default.wav",
     false},
    {"HostNameWithoutDialogBesideAnother", {"Unnamed.wav"}, false, TExistingNameCase::HostNamesIt, "Default.wav",
     "Default.wav", false},
};

class ExistingNameTest : public RecordingTest, public ::testing::WithParamInterface<TExistingNameCase> {
protected:
    // Reads the whole file without translating line ends, so that two results are equal only if
    // the files are equal byte for byte.
    static std::string Bytes(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST_P(ExistingNameTest, OnlyAChosenNameReplacesAFile)
{
    const TExistingNameCase& c = GetParam();
    // The content of each existing file before the recording, by name, for the comparison at the
    // end.
    std::map<std::string, std::string> before;
    double seconds = 0.1;
    for (const char* name : c.Existing) {
        // The sum is made before the call, so the first tone lasts 0.2 seconds and the second 0.3.
        WriteTone(InScratch(name), seconds += 0.1);  // each of its own length, so of its own bytes
        before[name] = Bytes(InScratch(name));
    }
    // A string cannot be built from a null pointer, hence the replacement. It has no effect,
    // because the host is attached only for HostNamesIt, and those rows all carry a name.
    TEndRecordHost host = TEndRecordHost::Naming(c.HostName == nullptr ? "" : c.HostName);
    if (c.How == TExistingNameCase::HostNamesIt)
        frame->SetOnEndRecord(host.Event());
    if (c.How == TExistingNameCase::Cancel)
        ui.CancelFileDialog();
    if (c.How == TExistingNameCase::ConfirmProposal)
        ui.ConfirmFileDialog(scratch / c.Existing[0]);

    RecordSomething();
    // Loading comes after the record click, as that click sets the name back to "Unnamed.wav".
    // Loading during the recording changes the proposed name and leaves the recording running.
    if (c.LoadFirstDuringRecording) {
        ASSERT_TRUE(frame->LoadSound(scratch / c.Existing[0]));
    }
    frame->ToolButtonStop->UserClick();

    EXPECT_TRUE(ui.AllAnswered());
    EXPECT_TRUE(ui.Messages().empty());
    EXPECT_EQ(Caption(), c.CaptionInScratch ? scratch / c.Saved : AnsiString(c.Saved));
    // The recording, in the panel's format, not a tone file.
    const TWaveInfo saved = ReadWaveInfo(InScratch(c.Saved));
    // No format was picked in this test, so these are the panel's own settings: stereo at 44100
    // Hz.
    EXPECT_EQ(saved.Channels, 2);
    EXPECT_EQ(saved.SampleRate, 44100);
    for (const auto& [name, bytes] : before) {
        // A file that the row allows to be replaced is left out; the others must still have their
        // old bytes.
        if (name != c.Saved) {
            EXPECT_EQ(Bytes(InScratch(name)), bytes) << name << " was changed";
        }
    }
    std::vector<AnsiString> expectedFiles(c.Existing.begin(), c.Existing.end());
    expectedFiles.push_back(c.Saved);
    // When the recording replaces an existing file, its name is in the list twice: "wichtig.wav"
    // from Existing and again from Saved. unique removes only neighbours, so the list is sorted
    // first, and FileNames is expected in the same order.
    std::sort(expectedFiles.begin(), expectedFiles.end());
    expectedFiles.erase(std::unique(expectedFiles.begin(), expectedFiles.end()), expectedFiles.end());
    EXPECT_EQ(scratch.FileNames(), expectedFiles);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExistingNameTest, ::testing::ValuesIn(ExistingNameCases),
                         [](const auto& info) { return std::string(info.param.Title); });

// A cancelled proposal that cannot be saved is offered again; an existing file the user then
// confirms is chosen, and so replaced.
TEST_F(RecordingTest, ExistingNameConfirmedAfterAFailedSaveIsReplaced)
{
    WriteTone(InScratch("wichtig.wav"), 0.2);
    // The answers are used up in this order: the cancel makes the panel save under its proposal,
    // that save fails and shows the message, and the dialog that follows is confirmed with the
    // existing file.
    ui.CancelFileDialog();
    ui.AcknowledgeMessage();
    ui.ConfirmFileDialog(scratch / "wichtig.wav");
    RecordSomething();
    // LoadSound accepts a name in a folder that does not exist. That gives the running recording a
    // proposal which cannot be saved.
    ASSERT_TRUE(frame->LoadSound(scratch / "fehlt/x.wav"));
    frame->ToolButtonStop->UserClick();

    EXPECT_EQ(ui.Messages(), std::vector<AnsiString>{ErrorText(MCIERR_SAVE_FOLDER_MISSING)});
    const auto dialogs = ui.EntriesOf(TScriptedUserInterface::TKind::SaveDialog);
    ASSERT_EQ(dialogs.size(), 2u);
    // The second dialog offers the name that has just failed, not "Unnamed.wav".
    EXPECT_EQ(dialogs[1].Dialog.FileName, scratch / "fehlt/x.wav");
    EXPECT_TRUE(ui.AllAnswered());
    EXPECT_EQ(Caption(), scratch / "wichtig.wav");
    EXPECT_EQ(ReadWaveInfo(InScratch("wichtig.wav")).SampleRate, 44100);
    // Exactly one file: the confirmed name was replaced, and no numbered copy was put beside it.
    EXPECT_EQ(scratch.FileNames(), std::vector<AnsiString>{"wichtig.wav"});
}

// All sixteen choices of the three radio groups, read back from the saved files.
struct TFormatCase {
    // Channels runs from 0 to 1, SamplesPerSec from 0 to 3 and BitsPerSample from 0 to 1, the
    // order of the entries in the radio groups.
    int Channels, SamplesPerSec, BitsPerSample;  // item indices
};

class RecordFormatTest : public RecordingTest, public ::testing::WithParamInterface<TFormatCase> {};

// Picks a format while nothing is open, records, and reads the format back from the header of the
// saved file rather than from the panel.
TEST_P(RecordFormatTest, SavedFileHasTheChosenFormat)
{
    const TFormatCase& c = GetParam();
    frame->RadioGroupMonoStereo->UserPick(c.Channels);
    frame->RadioGroupSamplesPerSec->UserPick(c.SamplesPerSec);
    frame->RadioGroupBitsPerSample->UserPick(c.BitsPerSample);
    EXPECT_EQ(mciGetOpenDeviceCount(), 0u);  // picked while idle: kept for the next recording
    TEndRecordHost host = TEndRecordHost::Naming("take.wav");
    frame->SetOnEndRecord(host.Event());

    RecordSomething();
    frame->ToolButtonStop->UserClick();

    // Stands in the order of the radio group, so the item index is the array index: item 2 is
    // 22050 Hz.
    const int rates[] = {8000, 11025, 22050, 44100};
    const TWaveInfo saved = ReadWaveInfo(InScratch("take.wav"));
    EXPECT_EQ(saved.Channels, c.Channels + 1);
    EXPECT_EQ(saved.SampleRate, rates[c.SamplesPerSec]);
    // Compares the whole format word, container and sample type together. Item 0 of the bits group
    // must give unsigned 8 bit samples, item 1 signed 16 bit samples.
    EXPECT_EQ(saved.Format, SF_FORMAT_WAV | (c.BitsPerSample == 0 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16));
    EXPECT_GT(saved.Frames, 0);
    EXPECT_TRUE(ui.GetEntries().empty());
}

// Builds 2 * 4 * 2 = 16 cases, with the bits changing fastest: {0, 0, 0}, {0, 0, 1}, {0, 1, 0} and
// so on to {1, 3, 1}.
std::vector<TFormatCase> AllFormats()
{
    std::vector<TFormatCase> cases;
    for (int channels = 0; channels < 2; ++channels)
        for (int rate = 0; rate < 4; ++rate)
            for (int bits = 0; bits < 2; ++bits)
                cases.push_back({channels, rate, bits});
    return cases;
}

// Makes the test name from the choices, so that a failure names its format. Names must be unique
// and made of letters and digits: {1, 3, 1} gives "Stereo44100Hz16Bit". The list of rates has to
// stay in step with the one in the test above.
std::string FormatName(const ::testing::TestParamInfo<TFormatCase>& info)
{
    static const char* const rates[] = {"8000", "11025", "22050", "44100"};
    return std::string(info.param.Channels == 0 ? "Mono" : "Stereo") + rates[info.param.SamplesPerSec] +
           (info.param.BitsPerSample == 0 ? "Hz8Bit" : "Hz16Bit");
}

INSTANTIATE_TEST_SUITE_P(AllChoices, RecordFormatTest, ::testing::ValuesIn(AllFormats()), FormatName);

TEST_F(RecordingTest, NoChannelChoiceShowsTheSetErrorAndRecordsAllTheSame)
{
    // Index -1 is a group without a choice, which a user's pick cannot produce, so it is set
    // directly. The message is queued afterwards, because it belongs to the record click and not
    // to this line.
    frame->RadioGroupMonoStereo->SetItemIndex(-1);
    ui.AcknowledgeMessage();
    RecordSomething();
    EXPECT_EQ(ui.Messages(), std::vector<AnsiString>{ErrorText(MCIERR_BAD_WAVE_FORMAT)});
    EXPECT_TRUE(frame->ToolButtonRecord->GetDown());

    TEndRecordHost host = TEndRecordHost::Naming("take.wav");
    frame->SetOnEndRecord(host.Event());
    frame->ToolButtonStop->UserClick();
    EXPECT_EQ(host.Calls, 1);
    EXPECT_GT(ReadWaveInfo(InScratch("take.wav")).Frames, 0);
    EXPECT_TRUE(ui.AllAnswered());
}

TEST_F(RecordingTest, FormatPickDuringARecordingIsRefusedAndTheRecordingGoesOn)
{
    TEndRecordHost host = TEndRecordHost::Naming("take.wav");
    frame->SetOnEndRecord(host.Event());
    RecordSomething();
    ui.AcknowledgeMessage();
    frame->RadioGroupMonoStereo->UserPick(0);
    EXPECT_EQ(ui.Messages(), std::vector<AnsiString>{ErrorText(MCIERR_FORMAT_LOCKED)});
    EXPECT_EQ(mciGetOpenDeviceCount(), 1u);

    frame->ToolButtonStop->UserClick();
    const TWaveInfo saved = ReadWaveInfo(InScratch("take.wav"));
    // The refused pick was mono, so two channels in the file show that it did not reach the
    // running recording.
    EXPECT_EQ(saved.Channels, 2);
    EXPECT_EQ(saved.SampleRate, 44100);
    EXPECT_GT(saved.Frames, 0);
    EXPECT_TRUE(ui.AllAnswered());
}

TEST_F(RecordingTest, FormatPickDuringAPlaybackShowsTheDevicesAnswer)
{
    // Five seconds of tone leave the playback running while the checks below are made.
    ASSERT_TRUE(frame->LoadSound(Tone("ton.wav", 5)));
    frame->ToolButtonPlay->UserClick();
    ui.AcknowledgeMessage();
    frame->RadioGroupSamplesPerSec->UserPick(0);
    EXPECT_EQ(ui.Messages(), std::vector<AnsiString>{ErrorText(MCIERR_FORMAT_LOCKED)});
    EXPECT_EQ(mciGetOpenDeviceCount(), 1u);
    // The refusal must not disturb the playback: its device stays open and its button stays down.
    EXPECT_TRUE(frame->ToolButtonPlay->GetDown());
    EXPECT_TRUE(ui.AllAnswered());
}

TEST_F(RecordingTest, FailedRecordCommandLeavesNoRecording)
{
    TEndRecordHost host = TEndRecordHost::Naming("take.wav");
    frame->SetOnEndRecord(host.Event());
    {
        // No sound input: the device opens, the record command fails.
        TEnvironmentVariable driver("SDL_AUDIODRIVER", "keiner");
        // The message must be queued inside this block, before the click, and the click must come
        // before the block ends, as the driver setting goes back with the object's destruction.
        ui.AcknowledgeMessage();
        frame->ToolButtonRecord->UserClick();
    }
    EXPECT_EQ(ui.Messages(), std::vector<AnsiString>{ErrorText(MCIERR_NO_INPUT_DEVICE)});
    EXPECT_FALSE(frame->ToolButtonRecord->GetDown());
    // The device that had opened for the attempt must be closed again; otherwise the next record
    // press would not find the panel idle.
    EXPECT_EQ(mciGetOpenDeviceCount(), 0u);

    // Nothing to finish: a stop raises no event and saves nothing.
    frame->ToolButtonStop->UserClick();
    EXPECT_EQ(host.Calls, 0);
    EXPECT_TRUE(scratch.FileNames().empty());

    // With sound input back, the next press records.
    RecordSomething();
    // The handler was attached before the failed attempt and not again since. One call here shows
    // that the event survived the failure.
    frame->ToolButtonStop->UserClick();
    EXPECT_EQ(host.Calls, 1);
    EXPECT_GT(ReadWaveInfo(InScratch("take.wav")).Frames, 0);
    EXPECT_TRUE(ui.AllAnswered());
}

TEST_F(RecordingTest, StopDuringPausedRecordingSavesAndLeavesPauseDown)
{
    TEndRecordHost host = TEndRecordHost::Naming("take.wav");
    frame->SetOnEndRecord(host.Event());
    RecordSomething();
    frame->ToolButtonPause->UserClick();
    EXPECT_TRUE(frame->ToolButtonPause->GetDown());
    // A pause releases and disables the record button although the recording is still open. The
    // stop below must therefore go by the state of the recording and not by this button.
    EXPECT_FALSE(frame->ToolButtonRecord->GetDown());
    EXPECT_FALSE(frame->ToolButtonRecord->GetEnabled());

    frame->ToolButtonStop->UserClick();
    EXPECT_EQ(host.Calls, 1);
    EXPECT_GT(ReadWaveInfo(InScratch("take.wav")).Frames, 0);
    // Stopping saves the recording but does not lift the pause, so the record button stays
    // disabled as well. A stop of a paused playback behaves differently, see PauseLives.
    EXPECT_TRUE(frame->ToolButtonPause->GetDown());
    EXPECT_FALSE(frame->ToolButtonRecord->GetDown());
    EXPECT_FALSE(frame->ToolButtonRecord->GetEnabled());
    EXPECT_EQ(mciGetOpenDeviceCount(), 0u);
    EXPECT_TRUE(ui.GetEntries().empty());
}

TEST_F(RecordingTest, PauseAndResumeKeepTheRecording)
{
    TEndRecordHost host = TEndRecordHost::Naming("take.wav");
    frame->SetOnEndRecord(host.Event());
    RecordSomething();
    // The first click pauses, the second resumes the same recording.
    frame->ToolButtonPause->UserClick();
    frame->ToolButtonPause->UserClick();
    EXPECT_TRUE(frame->ToolButtonRecord->GetDown());
    EXPECT_TRUE(frame->ToolButtonRecord->GetEnabled());
    // The resume's notice is taken; the recording runs on.
    DispatchPostedMessages();
    // A resume posts a successful notice of its own. Taken for the end of the sound, it would
    // close the device here.
    EXPECT_EQ(mciGetOpenDeviceCount(), 1u);
    frame->ToolButtonStop->UserClick();
    EXPECT_EQ(host.Calls, 1);
    EXPECT_GT(ReadWaveInfo(InScratch("take.wav")).Frames, 0);
}

TEST_F(RecordingTest, HandlerExceptionLeavesTheRecordingForTheNextStop)
{
    TEndRecordHost host;
    // Captures the host by reference to read its counter, so this host has to stay where it is
    // while the event is attached.
    host.Action = [&](bool& doStandard, AnsiString& soundName) {
        if (host.Calls == 1)
            throw Exception("Host gestört");
        doStandard = false;
        soundName = "take.wav";
    };
    frame->SetOnEndRecord(host.Event());
    RecordSomething();
    // When the handler throws, the exception passes through StopSound before anything is saved or
    // closed. The device is still open afterwards, and a second stop asks the handler again.
    EXPECT_THROW(frame->StopSound(), Exception);
    EXPECT_EQ(mciGetOpenDeviceCount(), 1u);
    frame->StopSound();
    EXPECT_EQ(host.Calls, 2);
    EXPECT_EQ(mciGetOpenDeviceCount(), 0u);
    EXPECT_GT(ReadWaveInfo(InScratch("take.wav")).Frames, 0);
}

TEST_F(RecordingTest, DestructionDropsARunningRecording)
{
    TEndRecordHost host = TEndRecordHost::Naming("take.wav");
    frame->SetOnEndRecord(host.Event());
    RecordSomething();
    frame.reset();
    // Destroying the panel is not a stop: no event, no dialog and no file, just a closed device.
    EXPECT_EQ(host.Calls, 0);
    EXPECT_EQ(mciGetOpenDeviceCount(), 0u);
    EXPECT_TRUE(scratch.FileNames().empty());
    EXPECT_TRUE(ui.GetEntries().empty());
}

TEST_F(RecordingTest, DestructionClosesAPlayback)
{
    ASSERT_TRUE(frame->LoadSound(Tone("ton.wav", 5)));
    frame->ToolButtonPlay->UserClick();
    ASSERT_EQ(mciGetOpenDeviceCount(), 1u);
    frame.reset();
    EXPECT_EQ(mciGetOpenDeviceCount(), 0u);
}

// A save that fails is shown, and the user is asked again with the name that failed.
TEST_F(RecordingTest, FailedSaveIsShownAndOfferedAgainUntilItSucceeds)
{
    // The host names a file in a missing folder, so the first save fails without any dialog before
    // it. What follows is a message, a dialog, a message and a dialog, in the order queued below.
    TEndRecordHost host = TEndRecordHost::Naming(scratch / "fehlt/take.wav");
    frame->SetOnEndRecord(host.Event());
    AnsiString captionWhileAsked;
    ui.AcknowledgeMessage();
    // The function runs while the dialog is open and notes the file line at that moment, which
    // cannot be seen once the click has returned.
    ui.ConfirmFileDialog(scratch / "auch-fehlt/take.wav", [&] { captionWhileAsked = Caption(); });
    ui.AcknowledgeMessage();
    // Given without an extension: a name confirmed after failures still gets its ".wav".
    ui.ConfirmFileDialog(scratch / "take");
    RecordSomething();
    frame->ToolButtonStop->UserClick();

    EXPECT_EQ(ui.Messages(),
              (std::vector<AnsiString>{ErrorText(MCIERR_SAVE_FOLDER_MISSING), ErrorText(MCIERR_SAVE_FOLDER_MISSING)}));
    const auto dialogs = ui.EntriesOf(TScriptedUserInterface::TKind::SaveDialog);
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].Dialog.FileName, scratch / "fehlt/take.wav");
    EXPECT_EQ(dialogs[1].Dialog.FileName, scratch / "auch-fehlt/take.wav");
    // A name that failed does not show in the file line; it changes only with the save that
    // succeeds.
    EXPECT_EQ(captionWhileAsked, "Unnamed.wav");
    EXPECT_TRUE(ui.AllAnswered());

    EXPECT_EQ(Caption(), scratch / "take.wav");
    EXPECT_EQ(frame->GetSoundDir(), scratch.Path().string() + "/");
    EXPECT_GT(ReadWaveInfo(InScratch("take.wav")).Frames, 0);
    EXPECT_EQ(mciGetOpenDeviceCount(), 0u);
}

TEST_F(RecordingTest, FailedSaveThenCancelDiscardsTheRecording)
{
    TEndRecordHost host = TEndRecordHost::Naming(scratch / "fehlt/take.wav");
    frame->SetOnEndRecord(host.Event());
    ui.AcknowledgeMessage();
    // A cancel usually saves under the proposal, but here the proposal is the very name that has
    // just failed. The recording is dropped instead, which is also what ends the loop of asking.
    ui.CancelFileDialog();
    RecordSomething();
    frame->ToolButtonStop->UserClick();

    EXPECT_EQ(ui.Messages().size(), 1u);
    EXPECT_TRUE(ui.AllAnswered());
    EXPECT_EQ(Caption(), "Unnamed.wav");
    EXPECT_TRUE(scratch.FileNames().empty());
    EXPECT_EQ(mciGetOpenDeviceCount(), 0u);
    EXPECT_FALSE(frame->ToolButtonRecord->GetDown());
}

// A second start never ends or loses a running recording.
TEST_F(RecordingTest, PlayAndRecordDuringARecordingAreRefused)
{
    // Gives the panel a sound to play, so that the refusals below come from the recording and not
    // from a missing file.
    ASSERT_TRUE(frame->LoadSound(Tone("ton.wav", 5)));
    RecordSomething();
    const MCIDEVICEID recording = OpenDevice();

    frame->ToolButtonPlay->UserClick();
    EXPECT_FALSE(frame->ToolButtonPlay->GetDown());  // the click's press is taken back
    EXPECT_FALSE(frame->ToolButtonStop->GetDown());
    // The direct calls report the refusal by returning false; the clicks show it in the buttons.
    // Neither way brings up a message.
    EXPECT_FALSE(frame->StartPlay());
    EXPECT_FALSE(frame->StartRecord());
    frame->ToolButtonRecord->UserClick();
    EXPECT_TRUE(frame->ToolButtonRecord->GetDown());
    EXPECT_EQ(Caption(), "Unnamed.wav");
    EXPECT_EQ(mciGetOpenDeviceCount(), 1u);
    // The count alone would not notice a recording that was closed and replaced by a new one. The
    // same id shows that it is still the first device.
    EXPECT_EQ(OpenDevice(), recording);
    EXPECT_TRUE(ui.GetEntries().empty());

    // Attached only now, with the recording already running: the panel looks for the handler at
    // the stop, not at the start.
    TEndRecordHost host = TEndRecordHost::Naming("take.wav");
    frame->SetOnEndRecord(host.Event());
    frame->ToolButtonStop->UserClick();
    EXPECT_EQ(host.NameOnEntry, "Unnamed.wav");
    EXPECT_GT(ReadWaveInfo(InScratch("take.wav")).Frames, 0);
}

// The four transport buttons as the user sees them.
struct TButtonStates {
    // The order matters: the tables below and ButtonsOf fill the eight values by position, as a
    // pair of down and enabled for play, stop, pause and record.
    bool PlayDown, PlayEnabled, StopDown, StopEnabled, PauseDown, PauseEnabled, RecordDown, RecordEnabled;
    friend bool operator==(const TButtonStates&, const TButtonStates&) = default;
};

// Prints a failed comparison in words: {false, false, ...} begins with "play up disabled; ". An
// enabled button gets no extra word.
void PrintTo(const TButtonStates& b, std::ostream* os)
{
    const auto one = [os](const char* name, bool down, bool enabled) {
        *os << name << (down ? " down" : " up") << (enabled ? "" : " disabled") << "; ";
    };
    one("play", b.PlayDown, b.PlayEnabled);
    one("stop", b.StopDown, b.StopEnabled);
    one("pause", b.PauseDown, b.PauseEnabled);
    one("record", b.RecordDown, b.RecordEnabled);
}

// Takes all eight values at one moment, so that a single comparison covers the four buttons.
TButtonStates ButtonsOf(const TTonwerkFrameKomp& frame)
{
    return {frame.ToolButtonPlay->GetDown(),   frame.ToolButtonPlay->GetEnabled(),
            frame.ToolButtonStop->GetDown(),   frame.ToolButtonStop->GetEnabled(),
            frame.ToolButtonPause->GetDown(),  frame.ToolButtonPause->GetEnabled(),
            frame.ToolButtonRecord->GetDown(), frame.ToolButtonRecord->GetEnabled()};
}

// The transport buttons through the life of a recording and of a playback, paused, resumed and
// paused again: a pause disables and releases the button of what runs (record or play) and leaves
// the other alone; the resume presses and enables it again. A stop of a paused recording keeps
// the pause down and the record button up and disabled.
struct TPauseStep {
    const char* Action;
    void (*Act)(TTonwerkFrameKomp& frame);
    TButtonStates After;  // play, stop, pause, record: down and enabled each
};

struct TPauseLife {
    const char* Name;
    // Selects how the life starts, by RecordSomething or by playing a tone, and whether the host
    // must be called at the end.
    bool Records;
    // The last step has to be a stop, because after the steps the test expects that no device is
    // open.
    std::vector<TPauseStep> Steps;
};

void PrintTo(const TPauseLife& life, std::ostream* os) { *os << life.Name; }

void ClickPause(TTonwerkFrameKomp& frame) { frame.ToolButtonPause->UserClick(); }
void ClickStop(TTonwerkFrameKomp& frame) { frame.ToolButtonStop->UserClick(); }

// The two lives part at the stop. Recording ends with {false, true, true, true, true, true, false,
// false}: pause still down, record up and disabled. Playback ends with {false, false, true, true,
// false, true, false, true}: pause released, but play still disabled from the pause.
const TPauseLife PauseLives[] = {
    {"Recording",
     true,
     {{"pause", ClickPause, {false, true, false, true, true, true, false, false}},
      {"resume", ClickPause, {false, true, false, true, false, true, true, true}},
      {"pause again", ClickPause, {false, true, false, true, true, true, false, false}},
      {"stop", ClickStop, {false, true, true, true, true, true, false, false}}}},
    {"Playback",
     false,
     {{"pause", ClickPause, {false, false, false, true, true, true, false, true}},
      {"resume", ClickPause, {true, true, false, true, false, true, false, true}},
      {"pause again", ClickPause, {false, false, false, true, true, true, false, true}},
      {"stop", ClickStop, {false, false, true, true, false, true, false, true}}}},
};

class PauseButtonsTest : public RecordingTest, public ::testing::WithParamInterface<TPauseLife> {};

TEST_P(PauseButtonsTest, PauseTakesTheRunningButtonAndResumeGivesItBack)
{
    const TPauseLife& life = GetParam();
    // Attached for a playback too, where it must not be called: the count of 0 at the end shows
    // that stopping a playback raises no end-of-recording event.
    TEndRecordHost host = TEndRecordHost::Naming("take.wav");
    frame->SetOnEndRecord(host.Event());
    if (life.Records) {
        RecordSomething();
        EXPECT_EQ(ButtonsOf(*frame), (TButtonStates{false, true, false, true, false, true, true, true}));
    } else {
        ASSERT_TRUE(frame->LoadSound(Tone("ton.wav", 5)));
        frame->ToolButtonPlay->UserClick();
        EXPECT_EQ(ButtonsOf(*frame), (TButtonStates{true, true, false, true, false, true, false, true}));
    }
    for (const TPauseStep& step : life.Steps) {
        step.Act(*frame);
        DispatchPostedMessages();  // a resume's own notice
        EXPECT_EQ(ButtonsOf(*frame), step.After) << "after " << step.Action;
    }
    EXPECT_EQ(mciGetOpenDeviceCount(), 0u);
    EXPECT_EQ(host.Calls, life.Records ? 1 : 0);
    if (life.Records) {
        EXPECT_GT(ReadWaveInfo(InScratch("take.wav")).Frames, 0);
    }
    EXPECT_TRUE(ui.GetEntries().empty());
}

INSTANTIATE_TEST_SUITE_P(Lives, PauseButtonsTest, ::testing::ValuesIn(PauseLives),
                         [](const auto& info) { return std::string(info.param.Name); });

// A record click during a playback ends the playback first; the buttons then show a recording.
class RecordDuringAPlaybackTest : public RecordingTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RecordDuringAPlaybackTest, EndsThePlaybackFirst)
{
    const bool paused = GetParam();
    ASSERT_TRUE(frame->LoadSound(Tone("ton.wav", 5)));
    frame->ToolButtonPlay->UserClick();
    // Kept to tell the two devices apart: the recording must run on a device of its own, not on
    // the one that played.
    const MCIDEVICEID playback = OpenDevice();
    ASSERT_NE(playback, 0u);
    if (paused)
        frame->ToolButtonPause->UserClick();

    RecordSomething();
    EXPECT_NE(OpenDevice(), playback);
    // The same values as for a recording started from idle. In the paused case this also shows
    // that the click released the pause and enabled play again.
    const TButtonStates recording = {false, true, false, true, false, true, true, true};
    EXPECT_EQ(ButtonsOf(*frame), recording);

    TEndRecordHost host = TEndRecordHost::Naming("take.wav");
    frame->SetOnEndRecord(host.Event());
    frame->ToolButtonStop->UserClick();
    EXPECT_EQ(host.Calls, 1);
    EXPECT_GT(ReadWaveInfo(InScratch("take.wav")).Frames, 0);
    EXPECT_EQ(mciGetOpenDeviceCount(), 0u);
    EXPECT_TRUE(ui.GetEntries().empty());
}

INSTANTIATE_TEST_SUITE_P(Playback, RecordDuringAPlaybackTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Paused" : "Running"); });

// A record command that fails leaves the buttons as the click found them, but for the record
// button, which it releases. A playback that the click ended stays ended, as after a stop.
struct TFailedRecordCase {
    const char* Title;
    // Brings the panel into the state that the record click will meet. A plain function pointer is
    // enough, as the lambdas of the table capture nothing and get all they need as arguments.
    void (*Before)(TTonwerkFrameKomp& frame, const AnsiString& tone);
    bool EndsAPlayback;
};

void PrintTo(const TFailedRecordCase& c, std::ostream* os) { *os << c.Title; }

// The fourth row matters because a stopped, paused playback leaves play disabled. The failed
// record must leave it so, and not enable it on the way.
const TFailedRecordCase FailedRecordCases[] = {
    {"NoFileYet", [](TTonwerkFrameKomp&, const AnsiString&) {}, false},
    {"FileTaken", [](TTonwerkFrameKomp& f, const AnsiString& tone) { f.LoadSound(tone); }, false},
    {"PausePressedWhileIdle",
     [](TTonwerkFrameKomp& f, const AnsiString& tone) {
         f.LoadSound(tone);
         f.ToolButtonPause->UserClick();
     },
     false},
    {"AfterAPausedPlaybackWasStopped",
     [](TTonwerkFrameKomp& f, const AnsiString& tone) {
         f.LoadSound(tone);
         f.ToolButtonPlay->UserClick();
         f.ToolButtonPause->UserClick();
         f.ToolButtonStop->UserClick();
     },
     false},
    {"DuringAPlayback",
     [](TTonwerkFrameKomp& f, const AnsiString& tone) {
         f.LoadSound(tone);
         f.ToolButtonPlay->UserClick();
     },
     true},
};

class FailedRecordTest : public RecordingTest, public ::testing::WithParamInterface<TFailedRecordCase> {};

TEST_P(FailedRecordTest, LeavesTheButtonsAsTheClickFoundThem)
{
    const TFailedRecordCase& c = GetParam();
    c.Before(*frame, Tone("ton.wav", 5));
    // The preparation must be silent, or its message would be mistaken for the one of the failed
    // record.
    ASSERT_TRUE(ui.GetEntries().empty());
    // Taken before the click, as the state to come back to. After a playback it does not serve,
    // since the click has ended that: play up, stop down, pause and record up, all four enabled.
    TButtonStates expected = ButtonsOf(*frame);
    if (c.EndsAPlayback)
        expected = {false, true, true, true, false, true, false, true};
    {
        // No sound input: the device opens, the record command fails.
        TEnvironmentVariable driver("SDL_AUDIODRIVER", "keiner");
        ui.AcknowledgeMessage();
        frame->ToolButtonRecord->UserClick();
    }
    EXPECT_EQ(ui.Messages(), std::vector<AnsiString>{ErrorText(MCIERR_NO_INPUT_DEVICE)});
    EXPECT_EQ(mciGetOpenDeviceCount(), 0u);
    // Set for all rows, so that the expectation names the released record button whatever the
    // snapshot held.
    expected.RecordDown = false;
    EXPECT_EQ(ButtonsOf(*frame), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedRecordTest, ::testing::ValuesIn(FailedRecordCases),
                         [](const auto& info) { return std::string(info.param.Title); });

// A recording whose file cannot be written on keeps what it holds: the panel shows why it
// stopped, once, and a stop saves what it holds as usual.
struct TWriteFailureCase {
    const char* Title;
    // Also decides how the failure is brought about: MCIERR_RECORDING_DISK_FULL uses the small
    // file system, any other value the limit on the file size.
    MCIERROR Expected;
};

void PrintTo(const TWriteFailureCase& c, std::ostream* os) { *os << c.Title; }

// The user's state folder, where the take's file lies, on a file system of 100 KiB for the
// object's life; false where none can be mounted (the test needs root).
class TSmallStateFolder {
public:
    // Points XDG_STATE_HOME to the folder and mounts over it. The object must exist before the
    // record click, so that the take's file is created on the small file system.
    explicit TSmallStateFolder(const std::filesystem::path& folder)
        : FFolder(folder), FState("XDG_STATE_HOME", folder.c_str())
    {
        // A mount point has to exist before something can be mounted on it.
        std::filesystem::create_directories(folder);
        FMounted = mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=100k,mode=0700") == 0;
    }
    ~TSmallStateFolder()
    {
        // MNT_DETACH takes the file system out of the tree even if a file on it is still open; a
        // plain unmount would then fail as busy. This runs before the members are destroyed, so
        // the variable goes back after it.
        if (FMounted)
            umount2(FFolder.c_str(), MNT_DETACH);
    }
    // A copy would unmount the same folder a second time.
    TSmallStateFolder(const TSmallStateFolder&) = delete;
    TSmallStateFolder& operator=(const TSmallStateFolder&) = delete;
    bool Mounted() const { return FMounted; }

private:
    std::filesystem::path FFolder;
    TEnvironmentVariable FState;
    bool FMounted = false;
};

// The process's files may grow to a few kilobytes for the object's life (RLIMIT_FSIZE).
class TFileSizeLimit {
public:
    TFileSizeLimit()
    {
        getrlimit(RLIMIT_FSIZE, &FPrevious);
        // By default SIGXFSZ ends the process. Ignored, it lets the write return with an error
        // instead, which is what the panel has to report. It is ignored before the limit comes
        // into force.
        FPreviousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = FPrevious;
        // Lowers only the soft limit. The hard limit stays as it was, so Lift can raise the soft
        // one again without special rights.
        limited.rlim_cur = 16384;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~TFileSizeLimit() { Lift(); }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;
    // Restores in the reverse order: first the limit, then the signal handler. It may run twice,
    // by hand and again from the destructor, as both calls set the same saved values.
    void Lift()
    {
        setrlimit(RLIMIT_FSIZE, &FPrevious);
        std::signal(SIGXFSZ, FPreviousHandler);
    }

private:
    rlimit FPrevious{};
    void (*FPreviousHandler)(int) = nullptr;
};

class RecordingWriteFailureTest : public RecordingTest, public ::testing::WithParamInterface<TWriteFailureCase> {};

TEST_P(RecordingWriteFailureTest, ShowsWhyOnceAndSavesWhatTheRecordingHolds)
{
    const TWriteFailureCase& c = GetParam();
    // Both are optional because each case needs just one of them, and it must last to the end of
    // the test or until it is lifted.
    std::optional<TSmallStateFolder> small;
    std::optional<TFileSizeLimit> limit;
    if (c.Expected == MCIERR_RECORDING_DISK_FULL) {
        small.emplace(scratch.Path() / "state");
        if (!small->Mounted())
            GTEST_SKIP() << "no tmpfs can be mounted here (" << std::strerror(errno) << "): the test needs root";
    } else {
        limit.emplace();
    }
    TEndRecordHost host = TEndRecordHost::Naming("take.wav");
    frame->SetOnEndRecord(host.Event());
    // Queued before the click, since the message comes by itself while the recording runs, at a
    // moment the test does not choose.
    ui.AcknowledgeMessage();

    frame->ToolButtonRecord->UserClick();
    // Read while the recording is open, as the count of frames is asked from this device after the
    // failure.
    const MCIDEVICEID device = OpenDevice();
    ASSERT_TRUE(WaitUntil([&] { return !ui.Messages().empty(); })) << "no word of the failure";
    // The limit holds for every file of the process, so it would also hit "take.wav" when the stop
    // saves it.
    if (limit)
        limit->Lift();
    EXPECT_EQ(ui.Messages(), std::vector<AnsiString>{ErrorText(c.Expected)});
    // Asked before the stop, which closes the device. That it answers at all shows that the
    // failure left the recording open.
    const std::uint64_t held = FramesRecorded(device);
    EXPECT_GT(held, 0u);
    frame->ToolButtonStop->UserClick();

    EXPECT_EQ(host.Calls, 1);
    // An exact comparison: the saved file must hold every frame that the device counted, with none
    // lost at the point of failure.
    EXPECT_EQ(ReadWaveInfo(InScratch("take.wav")).Frames, static_cast<long long>(held));
    EXPECT_EQ(Caption(), "take.wav");
    EXPECT_EQ(ui.Messages().size(), 1u) << "the failure is shown once";
    EXPECT_TRUE(ui.AllAnswered());
}

INSTANTIATE_TEST_SUITE_P(Causes, RecordingWriteFailureTest,
                         ::testing::Values(TWriteFailureCase{"FullDisk", MCIERR_RECORDING_DISK_FULL},
                                           TWriteFailureCase{"FileSizeLimit", MCIERR_RECORDING_WRITE}),
                         [](const auto& info) { return std::string(info.param.Title); });

}  // namespace
}  // namespace frame_test
