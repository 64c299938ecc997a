// The application object and its loop, the message box, the file dialogs and the modal user
// interfaces (scripted and the console's).
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include <vcl/Dialogs.h>
#include <vcl/SysUtils.h>

#include "controls_support.h"
#include "forms_test_dialog.h"

namespace {

// WM_USER opens the range of numbers private to a window class, so no system message can be
// mistaken for a ping.
constexpr UINT WM_TEST_PING = WM_USER + 31;

// A window that counts the pings it receives.
class TPingTarget : public TPanel {
public:
    using TPanel::TPanel;
    // A plain int is enough: other threads just post, and the count changes on the thread that
    // dispatches the message.
    int Pings = 0;

protected:
    void WndProc(TMessage& Message) override
    {
        if (Message.Msg == WM_TEST_PING)
            ++Pings;
        else
            TPanel::WndProc(Message);
    }
};

using ApplicationLoop = vcltest::ApplicationTest;

TEST_F(ApplicationLoop, TheFirstFormCreatedBecomesTheMainForm)
{
    TTestSoundDialog* first = nullptr;
    TForm* second = nullptr;
    Application->CreateForm(first);
    Application->CreateForm(TTestSoundDialog::StaticClass(), &second);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Application->GetMainForm(), first);
    EXPECT_EQ(first->GetOwner(), Application);
    EXPECT_FALSE(first->GetVisible());
    TTestSoundDialog* wrong = nullptr;
    // The requested class must derive from the pointer's type, which is checked at run time here.
    // A refusal leaves the pointer null and, as the count at the end shows, no component behind.
    EXPECT_THROW(Application->CreateForm(TForm::StaticClass(), &wrong), EInvalidOperation) << "a TForm is no dialog";
    EXPECT_EQ(wrong, nullptr);
    EXPECT_THROW(Application->CreateForm(TPanel::StaticClass(), &second), EInvalidOperation);
    EXPECT_EQ(Application->GetComponentCount(), 2) << "a refused form does not stay";
}

TEST_F(ApplicationLoop, RunShowsTheMainFormAndReturnsWhenItCloses)
{
    TTestSoundDialog* main = nullptr;
    Application->CreateForm(main);
    auto* other = new TTestSoundDialog(Application);
    other->Show();
    // The handle is read on this thread, while the capture is set up, so the other thread touches
    // nothing but the message queue. If it posts before Run starts, WM_CLOSE simply waits there.
    std::thread closer([handle = main->GetHandle()] { PostMessage(handle, WM_CLOSE, 0, 0); });
    Application->Run();
    closer.join();
    EXPECT_TRUE(Application->GetTerminated());
    EXPECT_FALSE(main->GetVisible());
    EXPECT_TRUE(other->GetVisible()) << "closing another form ends nothing";
}

TEST_F(ApplicationLoop, ClosingAnotherFormDoesNotTerminate)
{
    TTestSoundDialog* main = nullptr;
    Application->CreateForm(main);
    auto* other = new TTestSoundDialog(Application);
    other->Show();
    other->Close();
    EXPECT_FALSE(Application->GetTerminated());
    main->Show();
    main->Close();
    EXPECT_TRUE(Application->GetTerminated());
}

TEST_F(ApplicationLoop, RunWithoutAMainFormReturnsAtOnce)
{
    Application->Run();
    EXPECT_FALSE(Application->GetTerminated());
}

TEST_F(ApplicationLoop, DestroyingTheMainFormTerminates)
{
    TTestSoundDialog* main = nullptr;
    Application->CreateForm(main);
    // The application must drop its pointer when the form is destroyed from outside; terminating
    // as well keeps Run from waiting for a form that can no longer be closed.
    delete main;
    EXPECT_EQ(Application->GetMainForm(), nullptr);
    EXPECT_TRUE(Application->GetTerminated());
}

TEST_F(ApplicationLoop, DoneApplicationDestroysTheFormsAndResets)
{
    TTestSoundDialog* main = nullptr;
    Application->CreateForm(main);
    new TTestSoundDialog(Application);
    // Terminates first, so that the flag is true and its return to false proves the reset.
    Application->Terminate();
    DoneApplication();
    EXPECT_EQ(Application->GetComponentCount(), 0);
    EXPECT_EQ(Application->GetMainForm(), nullptr);
    EXPECT_FALSE(Application->GetTerminated());
}

TEST_F(ApplicationLoop, InitializeRunsEachInitializerOnce)
{
    // Shared, so the count stays valid for as long as the registered function is kept.
    auto runs = std::make_shared<int>(0);
    RegisterApplicationInitializer([runs] { ++*runs; });
    Application->Initialize();
    Application->Initialize();
    EXPECT_EQ(*runs, 1);
}

TEST_F(ApplicationLoop, ProcessMessagesDispatchesWhatIsPendingWithoutWaiting)
{
    TPingTarget target(nullptr);
    PostMessage(target.GetHandle(), WM_TEST_PING, 0, 0);
    PostMessage(target.GetHandle(), WM_TEST_PING, 0, 0);
    Application->ProcessMessages();
    EXPECT_EQ(target.Pings, 2);
    // The queue is empty now, so a call that waited for a message would hang here. The 20 ms limit
    // then ends the wait for a third ping that nobody posts.
    Application->ProcessMessages();
    EXPECT_FALSE(Application->ProcessMessagesUntil([&] { return target.Pings == 3; }, std::chrono::milliseconds(20)));
}

TEST_F(ApplicationLoop, PostedMessagesArriveWhileAMessageBoxIsOpen)
{
    TPingTarget target(nullptr);
    // Declared outside the callback because it must survive it: the thread is started while the
    // box is open and joined after ShowMessage has returned.
    std::thread poster;
    // The callback runs while the message box is open, and its inner loop must dispatch the three
    // pings before the box is answered.
    UI.AcknowledgeMessage([&] {
        poster = std::thread([handle = target.GetHandle()] {
            for (int i = 0; i < 3; ++i)
                PostMessage(handle, WM_TEST_PING, 0, 0);
        });
        EXPECT_TRUE(Application->ProcessMessagesUntil([&] { return target.Pings == 3; }));
    });
    ShowMessage("Kann nichts abspielen!");
    poster.join();
    EXPECT_EQ(target.Pings, 3);
    EXPECT_EQ(UI.Messages(), (std::vector<AnsiString>{"Kann nichts abspielen!"}));
}

TEST_F(ApplicationLoop, PostedMessagesArriveWhileAFileDialogIsOpen)
{
    TPingTarget target(nullptr);
    TOpenDialog dialog(nullptr);
    UI.CancelFileDialog([&] {
        PostMessage(target.GetHandle(), WM_TEST_PING, 0, 0);
        EXPECT_TRUE(Application->ProcessMessagesUntil([&] { return target.Pings == 1; }));
    });
    EXPECT_FALSE(dialog.Execute());
}

TEST_F(ApplicationLoop, ShowMessageUsesTheApplicationsTitle)
{
    Application->SetTitle("Tonwerk");
    UI.AcknowledgeMessage();
    ShowMessage("OnEndRecord: 'NeuerSound.wav'");
    // The title belongs to the shared Application, so it is put back before the ASSERT below could
    // leave the test early.
    Application->SetTitle("");
    ASSERT_EQ(UI.GetEntries().size(), 1u);
    EXPECT_EQ(UI.GetEntries()[0].Message.Title, "Tonwerk");
    EXPECT_EQ(UI.GetEntries()[0].Message.Kind, TMessageKind::Information);
    EXPECT_TRUE(UI.AllAnswered());
}

TEST_F(ApplicationLoop, ShowExceptionShowsTheMessageEndedWithAFullStop)
{
    // A full stop is added unless the text is empty or already ends with a full stop or an
    // exclamation mark. The literal for "Größe" is split before the e, since e is a hexadecimal
    // digit and would otherwise join the \x9F escape.
    const std::pair<const char*, const char*> cases[] = {{"Datei fehlt", "Datei fehlt."},
                                                         {"Fehler 5", "Fehler 5."},
                                                         {"Fertig.", "Fertig."},
                                                         {"Kann nichts beenden!", "Kann nichts beenden!"},
                                                         {"Gr\xC3\xB6\xC3\x9F" "e", "Gr\xC3\xB6\xC3\x9F" "e."},
                                                         {"", ""}};
    for (const auto& [message, shown] : cases) {
        UI.AcknowledgeMessage();
        Application->ShowException(EInvalidOperation(message));
        EXPECT_EQ(UI.GetEntries().back().Message.Text, shown);
        EXPECT_EQ(UI.GetEntries().back().Message.Kind, TMessageKind::Error);
    }
}

TEST_F(ApplicationLoop, UnansweredAndMismatchedRequestsDoNotHang)
{
    TOpenDialog dialog(nullptr);
    dialog.SetFileName("alt.wav");
    EXPECT_FALSE(dialog.Execute()) << "no answer: cancelled";
    UI.AcknowledgeMessage();
    EXPECT_FALSE(dialog.Execute()) << "the answer is for a message box";
    EXPECT_EQ(UI.GetPendingAnswerCount(), 1u) << "and stays for it";
    // Takes the answer left over from the mismatch; the following call finds none and yet returns.
    // The four entries are thus two cancelled dialogs, one answered box and one unanswered box.
    ShowMessage("danach");
    ShowMessage("ohne Antwort");
    ASSERT_EQ(UI.GetEntries().size(), 4u);
    EXPECT_NE(UI.GetEntries()[0].Fault.find("no scripted answer for a file dialog"), std::string::npos);
    EXPECT_NE(UI.GetEntries()[1].Fault.find("for a message box, not for a file dialog"), std::string::npos);
    EXPECT_TRUE(UI.GetEntries()[2].Answered);
    EXPECT_FALSE(UI.GetEntries()[3].Answered);
    EXPECT_EQ(dialog.GetFileName(), "alt.wav");
    UI.Clear();
    EXPECT_TRUE(UI.AllAnswered());
}

// The file dialogs fill their request and take the answer.
class FileDialogs : public vcltest::ApplicationTest {
protected:
    void SetUp() override
    {
        Open.SetFilter("Wave-Dateien (*.wav)|*.wav|Alle Dateien (*.*)|*.*");
        Open.SetInitialDir("/daten/klang");
        Open.SetTitle("Sounddatei laden");
        // Differs from the names that the tests choose, so a kept name and a taken one can be told
        // apart.
        Open.SetFileName("/daten/klang/vorher.wav");
    }
    TOpenDialog Open{nullptr};
    TSaveDialog Save{nullptr};
};

TEST_F(FileDialogs, ConfirmSetsTheFileNameAndTheRequestIsRecorded)
{
    UI.ConfirmFileDialog("/daten/klang/neu.wav");
    ASSERT_TRUE(Open.Execute());
    EXPECT_EQ(Open.GetFileName(), "/daten/klang/neu.wav");
    ASSERT_EQ(UI.GetEntries().size(), 1u);
    const auto& entry = UI.GetEntries()[0];
    EXPECT_EQ(entry.Kind, TScriptedUserInterface::TKind::OpenDialog);
    EXPECT_EQ(entry.Dialog.Title, "Sounddatei laden");
    EXPECT_EQ(entry.Dialog.InitialDir, "/daten/klang");
    EXPECT_EQ(entry.Dialog.FileName, "/daten/klang/vorher.wav") << "the dialog offers the previous choice";
    EXPECT_EQ(entry.Dialog.Filters, (std::vector<TFileFilter>{{"Wave-Dateien (*.wav)", "*.wav"},
                                                               {"Alle Dateien (*.*)", "*.*"}}));
    EXPECT_TRUE(entry.Confirmed);
    EXPECT_EQ(entry.ChosenFile, "/daten/klang/neu.wav");
}

TEST_F(FileDialogs, CancelLeavesTheFileName)
{
    UI.CancelFileDialog();
    EXPECT_FALSE(Open.Execute());
    EXPECT_EQ(Open.GetFileName(), "/daten/klang/vorher.wav");
    EXPECT_FALSE(UI.GetEntries()[0].Confirmed);
    EXPECT_TRUE(UI.AllAnswered());
}

TEST_F(FileDialogs, ABareNameIsTakenInTheInitialDirectory)
{
    // Answers are used in the order they were queued: the first meets the initial directory
    // /daten/klang, the second an empty one, which falls back to the current directory.
    UI.ConfirmFileDialog("neu.wav");
    UI.ConfirmFileDialog("auch.wav");
    ASSERT_TRUE(Open.Execute());
    EXPECT_EQ(Open.GetFileName(), "/daten/klang/neu.wav");
    Open.SetInitialDir("");
    ASSERT_TRUE(Open.Execute());
    EXPECT_EQ(Open.GetFileName(), GetCurrentDir() + PathDelim + "auch.wav");
}

TEST_F(FileDialogs, SaveDialogAddsTheDefaultExtension)
{
    Save.SetDefaultExt("wav");
    Save.SetFilter(Open.GetFilter());
    UI.ConfirmFileDialog("/tmp/aufnahme");
    // An extension given with the name wins, even one other than DefaultExt; just the name without
    // an extension gets .wav.
    UI.ConfirmFileDialog("/tmp/aufnahme.aiff");
    ASSERT_TRUE(Save.Execute());
    EXPECT_EQ(Save.GetFileName(), "/tmp/aufnahme.wav");
    ASSERT_TRUE(Save.Execute());
    EXPECT_EQ(Save.GetFileName(), "/tmp/aufnahme.aiff");
    EXPECT_EQ(UI.GetEntries()[0].Kind, TScriptedUserInterface::TKind::SaveDialog);
    EXPECT_EQ(UI.GetEntries()[0].Dialog.DefaultExt, "wav");
}

TEST_F(FileDialogs, AMalformedFilterIsRefused)
{
    // Three parts make one pair and a description without a pattern. The setter accepts that;
    // Execute refuses it before the user interface is asked, so the log stays empty.
    Open.SetFilter("Wave-Dateien (*.wav)|*.wav|Alle Dateien");
    EXPECT_THROW(Open.Execute(), EInvalidOperation);
    EXPECT_TRUE(UI.GetEntries().empty());
}

TEST(FileFilter, ParsesPairs)
{
    EXPECT_TRUE(ParseFileFilter("").empty());
    // One trailing bar is tolerated, and semicolons stay inside a pattern as they are; a
    // description without a pattern is refused.
    EXPECT_EQ(ParseFileFilter("Alle|*.*|"), (std::vector<TFileFilter>{{"Alle", "*.*"}}));
    EXPECT_EQ(ParseFileFilter("Klang|*.wav;*.aif|Text|*.txt"),
              (std::vector<TFileFilter>{{"Klang", "*.wav;*.aif"}, {"Text", "*.txt"}}));
    EXPECT_THROW(ParseFileFilter("Nur Text"), EInvalidOperation);
}

// Without a widget set and without a script: the console answers.
TEST(ConsoleUserInterface, MessagesGoToStandardErrorDialogsAndModalDisplaysAreCancelled)
{
    ::testing::internal::CaptureStderr();
    // A plain TEST, because the ApplicationTest fixture would have a script answer instead of the
    // console.
    ShowMessage("Kann Datei nicht laden!");
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("Kann Datei nicht laden!"), std::string::npos);
    TOpenDialog dialog(nullptr);
    dialog.SetFileName("bleibt.wav");
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.GetFileName(), "bleibt.wav");
    auto* form = new TTestSoundDialog(Application);
    // Returns at once with mrCancel, since nobody could close a modal form here.
    EXPECT_EQ(form->ShowModal(), mrCancel);
    // No fixture cleans up here: this destroys the form, which Application owns.
    DoneApplication();
}

} // namespace
