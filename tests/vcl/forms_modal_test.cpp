// Forms shown modally and modelessly: the dialog's buttons, closing, the modal loop.
#include <gtest/gtest.h>

#include <thread>

#include "controls_support.h"
#include "forms_test_dialog.h"

namespace {

constexpr UINT WM_END_DISPLAY = WM_USER + 20;

// A control whose window procedure ends its form's modal display with the message's WParam.
class TEnder : public TPanel {
public:
    using TPanel::TPanel;

protected:
    // Needs the control to have been placed on a form, since the form is looked up from the
    // control. Other messages go on to TPanel, which keeps its usual handling.
    void WndProc(TMessage& Message) override
    {
        if (Message.Msg == WM_END_DISPLAY)
            GetParentForm(this)->SetModalResult(static_cast<TModalResult>(Message.WParam));
        else
            TPanel::WndProc(Message);
    }
};

class Dialog : public vcltest::ApplicationTest {
protected:
    TTestSoundDialog* Form = new TTestSoundDialog(Application);
};

struct TEndCase {
    const char* Name;
    std::function<void(TTestSoundDialog&)> Act;
    TModalResult Expected;
};

class ModalEnds : public Dialog, public ::testing::WithParamInterface<TEndCase> {};

TEST_P(ModalEnds, TheDisplayEndsWithTheResult)
{
    // The action is queued first and runs while ShowModal has the form on display; ShowModal does
    // not return before the display ends, so a call placed after it would come too late.
    UI.ActInModal([this](TForm& form) {
        EXPECT_EQ(&form, Form);
        EXPECT_TRUE(Form->GetVisible());
        EXPECT_TRUE(Form->IsModal());
        GetParam().Act(*Form);
    });
    Form->SetModalResult(mrAbort);  // ShowModal starts from 0 whatever was there
    EXPECT_EQ(Form->ShowModal(), GetParam().Expected);
    EXPECT_FALSE(Form->GetVisible());
    EXPECT_FALSE(Form->IsModal());
    ASSERT_EQ(UI.GetEntries().size(), 1u);
    EXPECT_EQ(UI.GetEntries()[0].FormName, "FormSoundDlg");
    EXPECT_EQ(UI.GetEntries()[0].FormCaption, "MCIPlayer");
    EXPECT_EQ(UI.GetEntries()[0].Result, GetParam().Expected);
    EXPECT_TRUE(UI.AllAnswered());
}

// Without a result of their own, hiding the form and terminating the application both count as
// mrCancel. CloseMessage posts instead of calling, so it also needs the modal loop to fetch
// messages.
INSTANTIATE_TEST_SUITE_P(
    Ways, ModalEnds,
    ::testing::Values(
        TEndCase{"Ok", [](TTestSoundDialog& d) { d.Button1->UserClick(); }, mrOk},
        TEndCase{"Abbrechen", [](TTestSoundDialog& d) { d.Button2->UserClick(); }, mrCancel},
        TEndCase{"WindowFrame", [](TTestSoundDialog& d) { d.UserClose(); }, mrCancel},
        TEndCase{"CloseMessage", [](TTestSoundDialog& d) { PostMessage(d.GetHandle(), WM_CLOSE, 0, 0); }, mrCancel},
        // The OK handler called with ModalResult 0 sets mrOk, which ends the display.
        TEndCase{"OkHandlerWithoutClick", [](TTestSoundDialog& d) { d.Button1Click(nullptr); }, mrOk},
        TEndCase{"CloseKeepsAResultSetBefore",
                 [](TTestSoundDialog& d) {
                     // A result already there is kept; Close does not replace it with mrCancel.
                     d.SetModalResult(mrRetry);
                     d.Close();
                 },
                 mrRetry},
        TEndCase{"Hide", [](TTestSoundDialog& d) { d.Hide(); }, mrCancel},
        TEndCase{"Terminate", [](TTestSoundDialog&) { Application->Terminate(); }, mrCancel}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Dialog, ShownModelesslyTheButtonsOnlyHideIt)
{
    // The unary + turns each lambda into a function pointer. Lambdas have distinct types, and the
    // braced list needs a single one.
    for (auto act : {+[](TTestSoundDialog& d) { d.Button1->UserClick(); },
                     +[](TTestSoundDialog& d) { d.Button2->UserClick(); }, +[](TTestSoundDialog& d) { d.UserClose(); }}) {
        Form->Show();
        Form->SetModalResult(mrOk);  // as the modeless component leaves it after Show
        Form->TonwerkFrameKomp1->TrackBarBalance->SetPosition(7);
        act(*Form);
        EXPECT_FALSE(Form->GetVisible());
        EXPECT_FALSE(Application->GetTerminated());
        // Shown again to prove the form was hidden and not destroyed or loaded afresh: the
        // position 7 set above is still there.
        Form->Show();
        EXPECT_EQ(Form->TonwerkFrameKomp1->TrackBarBalance->GetPosition(), 7) << "the form and its frame stay as they were";
        Form->Hide();
    }
    EXPECT_TRUE(UI.GetEntries().empty());
}

TEST_F(Dialog, OkHandlerWithoutClickOnAModelessFormKeepsItOpen)
{
    Form->Show();
    // Sets the result but does not close the form: no modal loop is running that would act on it.
    Form->Button1Click(nullptr);
    EXPECT_EQ(Form->GetModalResult(), mrOk);
    EXPECT_TRUE(Form->GetVisible());
}

TEST_F(Dialog, AVisibleOrDisabledFormCannotBeShownModally)
{
    Form->Show();
    EXPECT_THROW(Form->ShowModal(), EInvalidOperation);
    Form->Hide();
    Form->SetEnabled(false);
    EXPECT_THROW(Form->ShowModal(), EInvalidOperation);
    EXPECT_TRUE(UI.GetEntries().empty());
}

TEST_F(Dialog, OtherFormsAreHeldBackDuringTheModalDisplay)
{
    auto* other = new TTestSoundDialog(Application);
    other->Show();
    UI.ActInModal([&](TForm&) {
        EXPECT_TRUE(other->IsHeldBack());
        // These clicks on the held-back form have to be without effect, so it stays visible and
        // its play button stays up. The same click on the play button works once the display is
        // over.
        other->Button2->UserClick();
        other->UserClose();
        other->TonwerkFrameKomp1->ToolButtonPlay->UserClick();
        EXPECT_TRUE(other->GetVisible());
        EXPECT_FALSE(other->TonwerkFrameKomp1->ToolButtonPlay->GetDown());
        Form->TonwerkFrameKomp1->ToolButtonPlay->UserClick();  // the modal form itself takes input
        Form->Button1->UserClick();
    });
    EXPECT_EQ(Form->ShowModal(), mrOk);
    EXPECT_TRUE(Form->TonwerkFrameKomp1->ToolButtonPlay->GetDown());
    EXPECT_FALSE(other->IsHeldBack());
    other->TonwerkFrameKomp1->ToolButtonPlay->UserClick();
    EXPECT_TRUE(other->TonwerkFrameKomp1->ToolButtonPlay->GetDown());
}

TEST_F(Dialog, PostedMessagesArriveDuringTheModalDisplayAndMayEndIt)
{
    auto* ender = new TEnder(nullptr);
    ender->SetParent(Form);
    std::thread poster;
    UI.ActInModal([&](TForm&) {
        // The handle is fetched on the main thread when the lambda is made, so the other thread
        // does nothing but post. Started within the action, the post cannot come before the
        // display.
        poster = std::thread([handle = ender->GetHandle()] { PostMessage(handle, WM_END_DISPLAY, mrYes, 0); });
    });
    EXPECT_EQ(Form->ShowModal(), mrYes);
    // Joined before it goes out of scope; destroying a joinable std::thread terminates the
    // program.
    poster.join();
    EXPECT_TRUE(UI.AllAnswered());
}

TEST_F(Dialog, AModalDisplayWithoutAnAnswerEndsWithCancel)
{
    // With no action queued the display must not wait forever: it ends with mrCancel and leaves a
    // fault in its entry.
    EXPECT_EQ(Form->ShowModal(), mrCancel);
    ASSERT_EQ(UI.GetEntries().size(), 1u);
    EXPECT_FALSE(UI.GetEntries()[0].Answered);
    EXPECT_NE(UI.GetEntries()[0].Fault.find("no scripted answer"), std::string::npos);
    EXPECT_FALSE(UI.AllAnswered());
}

TEST_F(Dialog, AnActionThatLeavesTheDisplayOpenIsEndedAfterTheTimeout)
{
    // Short, because the test has to wait it out.
    UI.SetModalTimeout(std::chrono::milliseconds(30));
    UI.ActInModal([](TForm&) {});
    EXPECT_EQ(Form->ShowModal(), mrCancel);
    EXPECT_NE(UI.GetEntries()[0].Fault.find("left the display open"), std::string::npos);
}

TEST_F(Dialog, ModalDisplaysNest)
{
    auto* inner = new TTestSoundDialog(Application);
    // Answers are used up in the order given: this action for the outer form, the next for the
    // inner one, then AcknowledgeMessage for the message box. Entries are numbered by when a
    // display opened, so the outer form is entry 0 although it closes last.
    UI.ActInModal([&](TForm&) {
        EXPECT_EQ(inner->ShowModal(), mrCancel);
        EXPECT_TRUE(Form->IsModal());
        ShowMessage("zwischendurch");
        Form->Button1->UserClick();
    });
    UI.ActInModal([&](TForm&) {
        EXPECT_TRUE(Form->IsHeldBack()) << "the outer modal form waits for the inner one";
        Form->Button1->UserClick();
        EXPECT_EQ(Form->GetModalResult(), mrNone);
        inner->Button2->UserClick();
    });
    UI.AcknowledgeMessage();
    EXPECT_EQ(Form->ShowModal(), mrOk);
    ASSERT_EQ(UI.GetEntries().size(), 3u);
    EXPECT_EQ(UI.GetEntries()[1].Result, mrCancel);
    EXPECT_EQ(UI.GetEntries()[2].Message.Text, "zwischendurch");
    EXPECT_EQ(UI.GetEntries()[0].Result, mrOk);
    EXPECT_TRUE(UI.AllAnswered());
}

TEST_F(Dialog, AnExceptionInsideTheDisplayLeavesTheFormUsable)
{
    // The exception travels out through ShowModal, and the modal state has to be undone on the
    // way; the second display shows that the form can be used again.
    UI.ActInModal([](TForm&) { throw EInvalidOperation("mitten im Dialog"); });
    EXPECT_THROW(Form->ShowModal(), EInvalidOperation);
    EXPECT_FALSE(Form->GetVisible());
    EXPECT_FALSE(Form->IsModal());
    UI.ActInModal([](TForm& form) { static_cast<TTestSoundDialog&>(form).Button1->UserClick(); });
    EXPECT_EQ(Form->ShowModal(), mrOk);
}

TEST_F(Dialog, DestroyingAHeldBackFormDuringTheDisplayIsSafe)
{
    auto* other = new TTestSoundDialog(Application);
    UI.ActInModal([&](TForm&) {
        // The form goes while it is held back, so the end of the display must no longer reach for
        // it when the others are released.
        delete other;
        Form->Button1->UserClick();
    });
    EXPECT_EQ(Form->ShowModal(), mrOk);
}

} // namespace
