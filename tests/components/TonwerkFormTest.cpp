// The modeless sound component: one dialog form, created at the first Execute and kept; the host
// drives its panel through Play, Stop, Record and Load, visible or hidden.
#include "ComponentsTestSupport.h"

#include <PlaybackEnd.h>
#include <mmsystem/Diagnostics.h>
#include <mmsystem/MMSystem.h>
#include <vcl/SysUtils.h>

#include <ostream>

namespace {

using TKind = TScriptedUserInterface::TKind;
using namespace std::chrono_literals;

// ---------------------------------------------------------------------------------------------
// Before the first Execute

struct TDialogOperation {
    const char* Name;
    bool (*Call)(TTonwerkForm& component);
};

void PrintTo(const TDialogOperation& value, std::ostream* os) { *os << value.Name; }

const TDialogOperation kOperations[] = {
    {"Play", [](TTonwerkForm& c) { return c.Play(); }},
    {"Stop", [](TTonwerkForm& c) { return c.Stop(); }},
    {"Record", [](TTonwerkForm& c) { return c.Record(); }},
    {"Load", [](TTonwerkForm& c) { return c.Load("Test1.wav"); }},
};

class TTonwerkFormBeforeExecute : public TComponentsTest, public testing::WithParamInterface<TDialogOperation> {};

TEST_P(TTonwerkFormBeforeExecute, DoesNothingAndReturnsFalse)
{
    TTonwerkForm component(nullptr);
    EXPECT_FALSE(GetParam().Call(component));
    EXPECT_EQ(FormSoundDlg, nullptr);
    EXPECT_EQ(Application->GetComponentCount(), 0);
    EXPECT_EQ(mciGetOpenDeviceCount(), 0u);
    EXPECT_TRUE(Ui.GetEntries().empty());
}

INSTANTIATE_TEST_SUITE_P(TTonwerkForm, TTonwerkFormBeforeExecute, testing::ValuesIn(kOperations),
                         [](const testing::TestParamInfo<TDialogOperation>& info) { return info.param.Name; });

// The program's end destroys the dialog form: the component is then as before its first Execute,
// and the next Execute creates a form anew, which every operation reaches.
class TTonwerkFormAfterDoneApplication : public TTonwerkFormBeforeExecute {};

TEST_P(TTonwerkFormAfterDoneApplication, StartsAfreshWithANewDialog)
{
    TTonwerkForm component(nullptr);
    const AnsiString sound = WriteWave("Test1.wav", 2s);
    component.Execute(sound, false);
    ASSERT_NE(FormSoundDlg, nullptr);

    DoneApplication();

    EXPECT_EQ(FormSoundDlg, nullptr);
    EXPECT_FALSE(GetParam().Call(component));
    EXPECT_EQ(Application->GetComponentCount(), 0);

    component.Execute(sound, false);
    ASSERT_NE(FormSoundDlg, nullptr);
    EXPECT_EQ(DialogFormCount(), 1);
    EXPECT_TRUE(FormSoundDlg->GetVisible());
    EXPECT_EQ(FileLine(Frame(FormSoundDlg)), sound);
    EXPECT_TRUE(GetParam().Call(component));
    EXPECT_TRUE(Ui.GetEntries().empty());
}

INSTANTIATE_TEST_SUITE_P(TTonwerkForm, TTonwerkFormAfterDoneApplication, testing::ValuesIn(kOperations),
                         [](const testing::TestParamInfo<TDialogOperation>& info) { return info.param.Name; });

// ---------------------------------------------------------------------------------------------
// Execute

using TTonwerkFormTest = TComponentsTest;

TEST_F(TTonwerkFormTest, ExecuteShowsTheDialogModelesslyAndReturns)
{
    const auto sounds = MakeDir("sounds");
    TComponentsHostForm* host = CreateHost();
    TTonwerkForm& component = *host->TonwerkForm1;
    component.SetInitialDir(sounds.string());

    component.Execute("Test1.wav", false);

    ASSERT_NE(FormSoundDlg, nullptr);
    EXPECT_EQ(FormSoundDlg->GetOwner(), Application);
    EXPECT_TRUE(FormSoundDlg->GetVisible());
    EXPECT_FALSE(FormSoundDlg->IsModal());
    EXPECT_EQ(FormSoundDlg->GetModalResult(), mrOk);
    TTonwerkFrameKomp& frame = Frame(FormSoundDlg);
    EXPECT_TRUE(frame.GetOnEndRecord() == component.GetEndRecordEvent());
    EXPECT_EQ(frame.GetSoundDir(), sounds.string());
    EXPECT_EQ(FileLine(frame), WithDelim(sounds) + "Test1.wav");
    EXPECT_TRUE(frame.ToolButtonPlay->GetEnabled());
    EXPECT_EQ(mciGetOpenDeviceCount(), 0u);  // no AutoPlay
    EXPECT_TRUE(Ui.GetEntries().empty());
    EXPECT_TRUE(component.Stop());  // a dialog exists: true, though nothing plays
}

TEST_F(TTonwerkFormTest, ExecuteWithoutInitialDirTakesTheNameInThePanelsDirectory)
{
    TTonwerkForm component(nullptr);
    component.Execute("Test1.wav", false);
    EXPECT_EQ(FileLine(Frame(FormSoundDlg)), GetCurrentDir() + PathDelim + "Test1.wav");
}

TEST_F(TTonwerkFormTest, SecondExecuteReusesTheDialogAndHandsTheEventAgain)
{
    const auto first = MakeDir("first");
    const auto second = MakeDir("second");
    TComponentsHostForm* host = CreateHost();
    TTonwerkForm& component = *host->TonwerkForm1;
    component.SetInitialDir(first.string());
    component.Execute("a.wav", false);
    TFormSoundDlg* dialog = FormSoundDlg;
    dialog->Button1->UserClick();  // hidden
    ASSERT_FALSE(dialog->GetVisible());
    dialog->SetModalResult(mrNone);

    const TEndRecordEvent other(host, &TComponentsHostForm::TonwerkDlg1EndRecord);
    component.SetEndRecordEvent(other);
    component.SetInitialDir(second.string());
    component.Execute("b.wav", false);

    EXPECT_EQ(FormSoundDlg, dialog);
    EXPECT_EQ(DialogFormCount(), 1);
    EXPECT_TRUE(dialog->GetVisible());
    EXPECT_EQ(dialog->GetModalResult(), mrOk);
    EXPECT_TRUE(Frame(dialog).GetOnEndRecord() == other);
    EXPECT_EQ(FileLine(Frame(dialog)), WithDelim(second) + "b.wav");

    // An unassigned event clears the panel's; an empty name keeps the file.
    component.SetEndRecordEvent(TEndRecordEvent());
    component.Execute("", false);
    EXPECT_FALSE(Frame(dialog).GetOnEndRecord().Assigned());
    EXPECT_EQ(FileLine(Frame(dialog)), WithDelim(second) + "b.wav");
    EXPECT_EQ(DialogFormCount(), 1);
}

TEST_F(TTonwerkFormTest, ExecuteWhilePlayingLoadsTheNewFileAndStartsNothingNew)
{
    const AnsiString playing = WriteWave("playing.wav", 600ms);
    const AnsiString next = WriteWave("next.wav", 600ms);
    TTonwerkForm component(nullptr);
    const playback_end::Clock::time_point start = playback_end::Clock::now();
    component.Execute(playing, true);
    TTonwerkFrameKomp& frame = Frame(FormSoundDlg);
    ASSERT_TRUE(frame.ToolButtonPlay->GetDown());
    ASSERT_EQ(mciGetOpenDeviceCount(), 1u);

    component.Execute(next, true);

    EXPECT_EQ(FileLine(frame), next);
    EXPECT_TRUE(frame.ToolButtonPlay->GetDown());
    EXPECT_EQ(mciGetOpenDeviceCount(), 1u);
    EXPECT_TRUE(Ui.GetEntries().empty());  // no error shown for the refused start
    // The first playback runs to its end and the panel stops by itself.
    EXPECT_TRUE(playback_end::EndsInTime(*frame.ToolButtonStop, [] { return mciGetOpenDeviceCount() == 0; }, start,
                                         600ms));
    EXPECT_TRUE(frame.ToolButtonStop->GetDown());
}

// ---------------------------------------------------------------------------------------------
// The dialog's buttons in modeless use

struct TModelessClose {
    const char* Name;
    void (*Close)(TFormSoundDlg& dialog);
};

void PrintTo(const TModelessClose& value, std::ostream* os) { *os << value.Name; }

const TModelessClose kModelessCloses[] = {
    {"OkButton", [](TFormSoundDlg& dialog) { dialog.Button1->UserClick(); }},
    {"AbbrechenButton", [](TFormSoundDlg& dialog) { dialog.Button2->UserClick(); }},
    {"WindowFrame", [](TFormSoundDlg& dialog) { dialog.UserClose(); }},
};

class TTonwerkFormClose : public TComponentsTest, public testing::WithParamInterface<TModelessClose> {};

TEST_P(TTonwerkFormClose, OnlyHidesTheDialog)
{
    const AnsiString sound = WriteWave("long.wav", 5s);
    TTonwerkForm component(nullptr);
    component.Execute(sound, true);
    TFormSoundDlg* dialog = FormSoundDlg;
    Frame(dialog).RadioGroupMonoStereo->SetItemIndex(0);

    GetParam().Close(*dialog);

    EXPECT_FALSE(dialog->GetVisible());
    EXPECT_EQ(FormSoundDlg, dialog);
    EXPECT_EQ(DialogFormCount(), 1);
    EXPECT_EQ(mciGetOpenDeviceCount(), 1u);  // the playback goes on
    component.Execute("", false);
    EXPECT_TRUE(dialog->GetVisible());
    EXPECT_EQ(FileLine(Frame(dialog)), sound);
    EXPECT_EQ(Frame(dialog).RadioGroupMonoStereo->GetItemIndex(), 0);
    EXPECT_TRUE(Frame(dialog).ToolButtonPlay->GetDown());
    EXPECT_TRUE(Ui.GetEntries().empty());
}

INSTANTIATE_TEST_SUITE_P(TTonwerkForm, TTonwerkFormClose, testing::ValuesIn(kModelessCloses),
                         [](const testing::TestParamInfo<TModelessClose>& info) { return info.param.Name; });

TEST_F(TTonwerkFormTest, OkHandlerWithoutModalResultOnlySetsIt)
{
    TTonwerkForm component(nullptr);
    component.Execute("", false);
    FormSoundDlg->SetModalResult(mrNone);

    FormSoundDlg->Button1Click(nullptr);
    EXPECT_EQ(FormSoundDlg->GetModalResult(), mrOk);
    EXPECT_TRUE(FormSoundDlg->GetVisible());

    FormSoundDlg->Button1Click(nullptr);
    EXPECT_FALSE(FormSoundDlg->GetVisible());
}

// ---------------------------------------------------------------------------------------------
// Driving the hidden dialog

TEST_F(TTonwerkFormTest, HiddenDialogStillPlaysAndRecordsForTheHost)
{
    const AnsiString sound = WriteWave("short.wav", 300ms);
    const AnsiString recording = (WorkDir / "recording.wav").string();
    TComponentsHostForm* host = CreateHost();
    host->SaveAs = recording;
    TTonwerkForm& component = *host->TonwerkForm1;
    component.Execute(sound, false);
    TFormSoundDlg* dialog = FormSoundDlg;
    dialog->Button1->UserClick();
    ASSERT_FALSE(dialog->GetVisible());
    TTonwerkFrameKomp& frame = Frame(dialog);

    const playback_end::Clock::time_point start = playback_end::Clock::now();
    ASSERT_TRUE(component.Play());
    EXPECT_EQ(mciGetOpenDeviceCount(), 1u);
    EXPECT_FALSE(component.Play());  // already playing
    EXPECT_TRUE(playback_end::EndsInTime(*frame.ToolButtonStop, [] { return mciGetOpenDeviceCount() == 0; }, start,
                                         300ms));
    EXPECT_TRUE(frame.ToolButtonStop->GetDown());

    ASSERT_TRUE(component.Record());
    EXPECT_EQ(mciGetOpenDeviceCount(), 1u);
    EXPECT_TRUE(component.Stop());

    ASSERT_EQ(Journal.size(), 1u);
    EXPECT_EQ(Journal[0].Sender, &frame);
    EXPECT_TRUE(Journal[0].DoStandard);
    EXPECT_EQ(Journal[0].SoundName, "Unnamed.wav");
    EXPECT_TRUE(std::filesystem::is_regular_file(recording));
    EXPECT_EQ(FileLine(frame), recording);
    EXPECT_EQ(mciGetOpenDeviceCount(), 0u);
    EXPECT_FALSE(dialog->GetVisible());
    EXPECT_TRUE(Ui.GetEntries().empty());  // no save dialog, no error

    // Load acts on the hidden dialog too; a later Execute shows the panel as it is.
    EXPECT_TRUE(component.Load(sound));
    EXPECT_FALSE(component.Load(""));
    component.Execute("", false);
    EXPECT_TRUE(dialog->GetVisible());
    EXPECT_EQ(FileLine(frame), sound);
}

// ---------------------------------------------------------------------------------------------
// Next to the modal component

TEST_F(TTonwerkFormTest, ModalDialogComesAndGoesBesideTheModelessOne)
{
    TComponentsHostForm* host = CreateHost();
    TTonwerkForm& modeless = *host->TonwerkForm1;
    modeless.Execute("kept.wav", false);
    TFormSoundDlg* older = FormSoundDlg;

    Ui.ActInModal([&](TForm& form) {
        EXPECT_EQ(FormSoundDlg, &form);
        EXPECT_NE(FormSoundDlg, older);
        EXPECT_EQ(DialogFormCount(), 2);
        EXPECT_TRUE(older->GetVisible());
        EXPECT_TRUE(older->IsHeldBack());
        dynamic_cast<TFormSoundDlg&>(form).Button1->UserClick();
    });
    EXPECT_TRUE(host->TonwerkDlg1->Execute("modal.wav", false));

    // The older form stays as it was, but the modeless component no longer reaches it.
    EXPECT_EQ(FormSoundDlg, nullptr);
    EXPECT_EQ(DialogFormCount(), 1);
    EXPECT_TRUE(older->GetVisible());
    EXPECT_FALSE(older->IsHeldBack());
    EXPECT_EQ(FileLine(Frame(older)), GetCurrentDir() + PathDelim + "kept.wav");
    EXPECT_FALSE(modeless.Play());
    EXPECT_FALSE(modeless.Stop());
    EXPECT_FALSE(modeless.Record());
    EXPECT_FALSE(modeless.Load("x.wav"));

    modeless.Execute("new.wav", false);
    ASSERT_NE(FormSoundDlg, nullptr);
    EXPECT_NE(FormSoundDlg, older);
    EXPECT_EQ(DialogFormCount(), 2);
    EXPECT_EQ(FileLine(Frame(older)), GetCurrentDir() + PathDelim + "kept.wav");
    EXPECT_TRUE(Ui.AllAnswered());
}

// The class library refuses a modal display of a form that is visible already. Here the host
// asks for one while the panel reports, inside Execute, that the sound cannot be played: Execute
// drops the refusal and skips what it had still to do.
TEST_F(TTonwerkFormTest, InvalidOperationInsideExecuteIsDroppedAndEndsIt)
{
    TTonwerkForm component(nullptr);
    component.Execute("", false);
    TFormSoundDlg* dialog = FormSoundDlg;
    dialog->SetModalResult(mrNone);
    Ui.AcknowledgeMessage([dialog] { dialog->ShowModal(); });

    EXPECT_NO_THROW(component.Execute("missing.wav", true));

    EXPECT_EQ(Ui.Messages().size(), 1u);
    EXPECT_EQ(FileLine(Frame(dialog)), GetCurrentDir() + PathDelim + "missing.wav");
    EXPECT_EQ(dialog->GetModalResult(), mrNone);  // the last step did not run
    EXPECT_TRUE(Ui.EntriesOf(TKind::ModalDisplay).empty());
    EXPECT_EQ(FormSoundDlg, dialog);
    EXPECT_TRUE(Ui.AllAnswered());
}

TEST_F(TTonwerkFormTest, OtherExceptionsPassToTheCaller)
{
    TTonwerkForm component(nullptr);
    Ui.AcknowledgeMessage([] { throw Exception("the host gives up"); });
    EXPECT_THROW(component.Execute("missing.wav", true), Exception);
    EXPECT_NE(FormSoundDlg, nullptr);
}

// ---------------------------------------------------------------------------------------------
// The component destroyed while its dialog lives on

class TTonwerkFormOutlivedTest : public TComponentsTest {
protected:
    // A host whose component has shown the dialog and hidden it again while it records.
    void StartHiddenRecording()
    {
        Host = CreateHost();
        Host->SaveAs = (WorkDir / "host.wav").string();
        Host->TonwerkForm1->Execute("", false);
        Dialog = FormSoundDlg;
        Dialog->Button2->UserClick();
        ASSERT_TRUE(Host->TonwerkForm1->Record());
    }

    // Another program part stops the recording through a component of its own; the panel, with
    // no handler left, offers the save dialog.
    void StopThroughAnotherComponent()
    {
        Ui.ConfirmFileDialog((WorkDir / "kept.wav").string());
        TTonwerkForm other(nullptr);
        EXPECT_TRUE(other.Stop());
    }

    TComponentsHostForm* Host = nullptr;
    TFormSoundDlg* Dialog = nullptr;
};

TEST_F(TTonwerkFormOutlivedTest, PanelNoLongerCallsTheDestroyedHost)
{
    ASSERT_NO_FATAL_FAILURE(StartHiddenRecording());
    delete Host;

    EXPECT_FALSE(Frame(Dialog).GetOnEndRecord().Assigned());
    EXPECT_EQ(FormSoundDlg, Dialog);
    StopThroughAnotherComponent();

    EXPECT_TRUE(Journal.empty());
    EXPECT_TRUE(std::filesystem::is_regular_file(WorkDir / "kept.wav"));
    EXPECT_FALSE(std::filesystem::exists(WorkDir / "host.wav"));
    EXPECT_EQ(Ui.EntriesOf(TKind::SaveDialog).size(), 1u);
    EXPECT_TRUE(Ui.AllAnswered());
}

TEST_F(TTonwerkFormOutlivedTest, EventHandedOverLaterByAnotherComponentStays)
{
    ASSERT_NO_FATAL_FAILURE(StartHiddenRecording());
    TComponentsHostForm* later = CreateHost();
    later->SaveAs = (WorkDir / "later.wav").string();
    later->TonwerkForm1->Execute("", false);
    ASSERT_EQ(FormSoundDlg, Dialog);

    delete Host;

    EXPECT_TRUE(Frame(Dialog).GetOnEndRecord() == later->TonwerkForm1->GetEndRecordEvent());
    EXPECT_TRUE(later->TonwerkForm1->Stop());
    ASSERT_EQ(Journal.size(), 1u);
    EXPECT_EQ(Journal[0].Sender, &Frame(Dialog));
    EXPECT_TRUE(std::filesystem::is_regular_file(WorkDir / "later.wav"));
}

// A form that a modal call made unreachable still holds the event: it is taken back there too.
TEST_F(TTonwerkFormOutlivedTest, EveryPanelGivenTheEventLetsItGo)
{
    ASSERT_NO_FATAL_FAILURE(StartHiddenRecording());
    Ui.ActInModal([](TForm& form) { dynamic_cast<TFormSoundDlg&>(form).Button2->UserClick(); });
    TTonwerkDlg(nullptr).Execute("", false);
    Host->TonwerkForm1->Execute("", false);
    TFormSoundDlg* newer = FormSoundDlg;
    ASSERT_NE(newer, Dialog);

    delete Host;

    EXPECT_FALSE(Frame(Dialog).GetOnEndRecord().Assigned());
    EXPECT_FALSE(Frame(newer).GetOnEndRecord().Assigned());
    // The older panel still records; its end now takes the standard way.
    Ui.ConfirmFileDialog((WorkDir / "older.wav").string());
    Frame(Dialog).StopSound();
    EXPECT_TRUE(Journal.empty());
    EXPECT_TRUE(std::filesystem::is_regular_file(WorkDir / "older.wav"));
    EXPECT_TRUE(Ui.AllAnswered());
}

TEST_F(TTonwerkFormOutlivedTest, DialogDestroyedFirstLeavesNothingToTakeBack)
{
    TTonwerkForm component(nullptr);
    TComponentsHostForm* host = CreateHost();
    component.SetEndRecordEvent(TEndRecordEvent(host, &TComponentsHostForm::TonwerkForm1EndRecord));
    component.Execute("", false);
    ASSERT_TRUE(component.Record());

    DoneApplication();  // the program ends: forms first

    EXPECT_TRUE(Journal.empty());  // a recording is not passed on when its panel is destroyed
    EXPECT_EQ(mciGetOpenDeviceCount(), 0u);
}  // the component goes last and must not touch the destroyed panel

}  // namespace
