// The test program's main form over the real component and multimedia libraries: what each button
// shows before and after the sound dialog exists, and where every recording goes.
#include "TestFormFixture.h"

#include <sndfile.h>

#include <ostream>

#include <FormDlg.h>
#include <TonwerkDlgTest.h>
#include <mmsystem/Diagnostics.h>
#include <mmsystem/MMSystem.h>
#include <vcl/Forms.h>
#include <vcl/SysUtils.h>

namespace fs = std::filesystem;
using TKind = TScriptedUserInterface::TKind;

namespace {

AnsiString MciErrorText(MCIERROR code)
{
    char buffer[1024];
    mciGetErrorStringA(code, buffer, sizeof buffer);
    return buffer;
}

// The main form as WinMain creates it, shown.
class TestFormTest : public TTestProgramFixture {
protected:
    void SetUp() override
    {
        TTestProgramFixture::SetUp();
        Application->CreateForm(TTestForm::StaticClass(), &TestForm);
        TestForm->Show();
    }

    // A failed ASSERT leaves just this helper, not the calling test, so the failure is reported
    // here and the test goes on. The log is cleared last, so a test sees just the entries that its
    // own clicks cause.
    void OpenDialog()
    {
        TestForm->TonwerkDialog->UserClick();
        ASSERT_NE(FormSoundDlg, nullptr);
        FUser.Clear();
    }
    // Dereferences FormSoundDlg, which is null until the first click on TonwerkDialog, so call
    // this and FileLine after that click.
    TTonwerkFrameKomp& Panel() const { return *FormSoundDlg->TonwerkFrameKomp1; }
    AnsiString FileLine() const { return Panel().SoundFileName->GetCaption(); }
    // Needs nothing of the fixture: the member pointer names the button, and TestForm supplies the
    // form at the moment of the click. That lets a table of cases name buttons before any form
    // exists.
    static void Click(TButton* TTestForm::*button) { (TestForm->*button)->UserClick(); }
};

// ---------------------------------------------------------------------------------------------
// Before the first click on "TonwerkDialog"

struct TTransportCase {
    // Doubles as the test's name in the suite below, so it has to be unique and made of letters,
    // digits or underscores.
    const char* Caption;
    TButton* TTestForm::*Button;
    const char* Message;
};

void PrintTo(const TTransportCase& c, std::ostream* os) { *os << c.Caption; }

class TransportBeforeDialogTest : public TestFormTest, public ::testing::WithParamInterface<TTransportCase> {};

TEST_P(TransportBeforeDialogTest, ShowsItsMessageAndNothingElse)
{
    const TTransportCase& c = GetParam();
    // Guards the table itself: a member such as Button1 does not tell which button it is, so the
    // caption proves that the case clicks the intended one.
    ASSERT_EQ((TestForm->*c.Button)->GetCaption(), c.Caption);

    Click(c.Button);

    EXPECT_EQ(FUser.Messages(), std::vector<AnsiString>{c.Message});
    // Messages() lists texts alone; counting the entries as well rules out a file dialog next to
    // the message.
    EXPECT_EQ(FUser.GetEntries().size(), 1u);
    EXPECT_EQ(FormSoundDlg, nullptr);
    EXPECT_EQ(mciGetOpenDeviceCount(), 0u);
    EXPECT_TRUE(fs::is_empty(FWork));
}

INSTANTIATE_TEST_SUITE_P(Buttons, TransportBeforeDialogTest,
                         ::testing::Values(TTransportCase{"Load", &TTestForm::ButtonLoad, "Kann Datei nicht laden!"},
                                           TTransportCase{"Play", &TTestForm::ButtonPlay, "Kann nichts abspielen!"},
                                           TTransportCase{"Record", &TTestForm::ButtonRecord, "Kann nichts aufnehmen!"},
                                           TTransportCase{"Stop", &TTestForm::Button1, "Kann nichts beenden!"}),
                         [](const auto& info) { return std::string(info.param.Caption); });

// ---------------------------------------------------------------------------------------------
// The dialog button

TEST_F(TestFormTest, DialogButtonShowsTest1FromTheTestDirectoryWithoutPlaying)
{
    TestForm->TonwerkDialog->UserClick();

    ASSERT_NE(FormSoundDlg, nullptr);
    EXPECT_TRUE(FormSoundDlg->GetVisible());
    EXPECT_EQ(TestForm->TonwerkForm1->GetInitialDir(), TestSoundDir().string());
    EXPECT_EQ(FileLine(), (TestSoundDir() / "Test1.wav").string());
    EXPECT_TRUE(Panel().ToolButtonPlay->GetEnabled());
    EXPECT_EQ(mciGetOpenDeviceCount(), 0u);
    EXPECT_TRUE(FUser.GetEntries().empty());

    // Again, after the user closed it: the same dialog, shown with Test1.wav anew.
    TTonwerkFrameKomp& panel = Panel();
    // Puts another name on the panel first. Without it the file line would already read Test1.wav,
    // and the check after the second click would prove nothing.
    panel.LoadSound("Other.wav");
    FormSoundDlg->Button2->UserClick();
    ASSERT_FALSE(FormSoundDlg->GetVisible());
    TFormSoundDlg* first = FormSoundDlg;
    TestForm->TonwerkDialog->UserClick();
    EXPECT_EQ(FormSoundDlg, first);
    EXPECT_TRUE(FormSoundDlg->GetVisible());
    EXPECT_EQ(FileLine(), (TestSoundDir() / "Test1.wav").string());
    EXPECT_TRUE(FUser.GetEntries().empty());
}

TEST_F(TestFormTest, DialogButtonWithoutTheTestDirectoryTakesTest1FromTheCurrentDirectory)
{
    // The form already exists here, so the directory is looked for at the click and not when the
    // form is created. Without it the initial directory stays empty and the bare name resolves
    // against the current directory.
    fs::remove_all(TestSoundDir());

    TestForm->TonwerkDialog->UserClick();

    ASSERT_NE(FormSoundDlg, nullptr);
    EXPECT_TRUE(FormSoundDlg->GetVisible());
    EXPECT_EQ(TestForm->TonwerkForm1->GetInitialDir(), "");
    EXPECT_EQ(FileLine(), GetCurrentDir() + PathDelim + "Test1.wav");
    EXPECT_TRUE(FUser.GetEntries().empty());
}

// ---------------------------------------------------------------------------------------------
// Once the dialog exists

TEST_F(TestFormTest, StopNeverShowsAMessage)
{
    OpenDialog();

    Click(&TTestForm::Button1);  // nothing plays
    Click(&TTestForm::ButtonPlay);
    EXPECT_EQ(mciGetOpenDeviceCount(), 1u);
    Click(&TTestForm::Button1);  // ends the playback
    EXPECT_EQ(mciGetOpenDeviceCount(), 0u);
    Click(&TTestForm::Button1);  // nothing plays again
    // This Button1 belongs to the sound dialog and hides it, whereas TTestForm::Button1 is the
    // main form's Stop button.
    FormSoundDlg->Button1->UserClick();
    ASSERT_FALSE(FormSoundDlg->GetVisible());
    Click(&TTestForm::Button1);  // the dialog is hidden

    EXPECT_TRUE(FUser.GetEntries().empty());
}

TEST_F(TestFormTest, LoadOfAMissingAnnouncementFailsOnlyWhenPlayed)
{
    ASSERT_FALSE(fs::exists(TestSoundDir() / "Ansage.wav"));
    OpenDialog();

    // Load just takes over the name: the file line changes although no such file is there, and the
    // error waits until Play opens the device.
    Click(&TTestForm::ButtonLoad);
    EXPECT_TRUE(FUser.GetEntries().empty());
    EXPECT_EQ(FileLine(), (TestSoundDir() / "Ansage.wav").string());

    Click(&TTestForm::ButtonPlay);
    EXPECT_EQ(FUser.Messages(), (std::vector<AnsiString>{MciErrorText(MCIERR_FILE_NOT_FOUND), "Kann nichts abspielen!"}));

    // The failed play holds the panel until "Stop": no new attempt, no MCI text.
    FUser.Clear();
    Click(&TTestForm::ButtonPlay);
    EXPECT_EQ(FUser.Messages(), std::vector<AnsiString>{"Kann nichts abspielen!"});

    FUser.Clear();
    Click(&TTestForm::Button1);
    Click(&TTestForm::ButtonPlay);
    EXPECT_EQ(FUser.Messages(), (std::vector<AnsiString>{MciErrorText(MCIERR_FILE_NOT_FOUND), "Kann nichts abspielen!"}));
    EXPECT_EQ(mciGetOpenDeviceCount(), 0u);
}

TEST_F(TestFormTest, PlayWhilePlayingShowsItsMessage)
{
    // The tone has to last past the second Play click; had it ended by then, the test would no
    // longer meet a running playback.
    WriteTone(TestSoundDir() / "Ansage.wav", 5);
    OpenDialog();
    Click(&TTestForm::ButtonLoad);

    Click(&TTestForm::ButtonPlay);
    EXPECT_TRUE(FUser.GetEntries().empty());
    EXPECT_EQ(mciGetOpenDeviceCount(), 1u);

    Click(&TTestForm::ButtonPlay);
    EXPECT_EQ(FUser.Messages(), std::vector<AnsiString>{"Kann nichts abspielen!"});
    EXPECT_EQ(mciGetOpenDeviceCount(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Recordings

// How a recording is made: the format picked on the panel (-1: the layout's choice), the record
// button used, the stop button used, and the format expected in Default.wav.
struct TRecordingCase {
    const char* Name;
    // Positions in the panel's radio groups. As the cases below use them, 0 and 1 are mono and
    // stereo, 0, 1 and 2 are 8000, 11025 and 22050 Hz, and 0 and 1 are 8 and 16 bits.
    int MonoStereo, SamplesPerSec, BitsPerSample;
    bool RecordOnPanel, StopOnPanel;
    // Channels, sample rate and libsndfile subtype. Eight-bit WAV samples are unsigned, hence
    // SF_FORMAT_PCM_U8 in that case.
    TWaveFileFormat Expected;
};

void PrintTo(const TRecordingCase& c, std::ostream* os) { *os << c.Name; }

class RecordingTest : public TestFormTest, public ::testing::WithParamInterface<TRecordingCase> {
protected:
    // Starts and stops at once, without waiting for sound. Either button may come from the panel
    // or from the main form, so the cases can mix them; the recording is complete and saved when
    // the stop click returns.
    void RecordOnce(const TRecordingCase& c)
    {
        if (c.RecordOnPanel)
            Panel().ToolButtonRecord->UserClick();
        else
            Click(&TTestForm::ButtonRecord);
        if (c.StopOnPanel)
            Panel().ToolButtonStop->UserClick();
        else
            Click(&TTestForm::Button1);
    }
};

TEST_P(RecordingTest, IsSavedAsDefaultWavInTheCurrentDirectoryWithoutADialog)
{
    const TRecordingCase& c = GetParam();
    OpenDialog();
    // Remembered before recording, because saving into the current directory must not move the
    // panel's sound directory there.
    const AnsiString soundDir = Panel().GetSoundDir();
    const auto pick = [](TRadioGroup* group, int index) {
        if (index >= 0)
            group->UserPick(index);
    };
    pick(Panel().RadioGroupMonoStereo, c.MonoStereo);
    pick(Panel().RadioGroupSamplesPerSec, c.SamplesPerSec);
    pick(Panel().RadioGroupBitsPerSample, c.BitsPerSample);

    RecordOnce(c);

    const fs::path saved = FWork / "Default.wav";
    ASSERT_TRUE(fs::exists(saved));
    EXPECT_EQ(ReadWaveFileFormat(saved), c.Expected);
    EXPECT_EQ(FileLine(), "Default.wav");
    EXPECT_EQ(Panel().GetSoundDir(), soundDir);
    EXPECT_EQ(mciGetOpenDeviceCount(), 0u);
    EXPECT_TRUE(FUser.GetEntries().empty());

    // The next recording replaces it, again without asking.
    fs::remove(saved);
    RecordOnce(c);
    // The first file was removed before this recording, so finding one proves a second save and
    // not a leftover.
    EXPECT_TRUE(fs::exists(saved));
    // One entry in the work directory means that the recorder leaves no temporary file or numbered
    // copy behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(FWork), fs::directory_iterator()), 1);
    EXPECT_TRUE(FUser.GetEntries().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Formats, RecordingTest,
    ::testing::Values(TRecordingCase{"LayoutChoiceThroughTheForm", -1, -1, -1, false, false, {2, 44100, SF_FORMAT_PCM_16}},
                      TRecordingCase{"Mono8000Hz8BitOnThePanel", 0, 0, 0, true, true, {1, 8000, SF_FORMAT_PCM_U8}},
                      TRecordingCase{"Stereo11025Hz16BitStartedOnThePanel", 1, 1, 1, true, false, {2, 11025, SF_FORMAT_PCM_16}},
                      TRecordingCase{"Mono22050Hz16BitStoppedOnThePanel", 0, 2, 1, false, true, {1, 22050, SF_FORMAT_PCM_16}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(TestFormTest, DialogEndRecordHandlerNamesTheRecordingAndLeavesTheSaveDialogToTheUser)
{
    TestForm->TonwerkForm1->SetEndRecordEvent(TEndRecordEvent(TestForm, &TTestForm::TonwerkDlg1EndRecord));
    OpenDialog();
    Click(&TTestForm::ButtonRecord);
    // Answers are queued before the Stop click, since that click runs the message box and then the
    // save dialog before it returns. The queue order matches the order of the requests.
    FUser.AcknowledgeMessage();
    FUser.CancelFileDialog();

    Click(&TTestForm::Button1);

    const auto& entries = FUser.GetEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].Kind, TKind::Message);
    EXPECT_EQ(entries[0].Message.Text, "OnEndRecord: 'NeuerSound.wav'");
    EXPECT_EQ(entries[1].Kind, TKind::SaveDialog);
    EXPECT_EQ(entries[1].Dialog.FileName, "NeuerSound.wav");
    EXPECT_TRUE(FUser.AllAnswered());
    // Cancelled: the proposed name is saved all the same.
    EXPECT_TRUE(fs::exists(FWork / "NeuerSound.wav"));
    EXPECT_FALSE(fs::exists(FWork / "Default.wav"));
}

}  // namespace
