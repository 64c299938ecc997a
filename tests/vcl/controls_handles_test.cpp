// Window handles: created on first use, messages routed to the window procedure, released with
// the control.
#include <gtest/gtest.h>

#include <thread>

#include <vcl/ExtCtrls.h>
#include <vcl/Forms.h>

#include "controls_support.h"

namespace {

constexpr UINT WM_TEST_NOTICE = WM_USER + 7;

// A panel with its own window procedure, as a frame that takes notices has.
class TNoticePanel : public TPanel {
public:
    using TPanel::TPanel;
    std::vector<TMessage> Notices;
    bool ThrowOnNotice = false;

protected:
    // Handles the test's own message and hands the rest to the inherited procedure, which the
    // panel still needs for its normal behaviour.
    void WndProc(TMessage& Message) override
    {
        if (Message.Msg != WM_TEST_NOTICE) {
            TPanel::WndProc(Message);
            return;
        }
        // Throws before recording, so a failed notice leaves neither an entry nor a result.
        if (ThrowOnNotice)
            throw EInvalidOperation("the notice could not be handled");
        Notices.push_back(Message);
        // Becomes the return value of SendMessage and Perform, where the tests look for it.
        Message.Result = 42;
    }
};

using Handles = vcltest::ApplicationTest;

TEST_F(Handles, CreatedOnFirstUseAndKeptAfterwards)
{
    TNoticePanel panel(nullptr);
    EXPECT_FALSE(panel.HandleAllocated());
    HWND handle = panel.GetHandle();
    EXPECT_TRUE(panel.HandleAllocated());
    EXPECT_TRUE(IsWindow(handle));
    EXPECT_EQ(panel.GetHandle(), handle);
}

// Posted messages wait until the loop runs, while SendMessage and Perform call the window
// procedure before they return.
TEST_F(Handles, PostedAndSentMessagesReachTheOverriddenWindowProcedure)
{
    TNoticePanel panel(nullptr);
    ASSERT_TRUE(PostMessage(panel.GetHandle(), WM_TEST_NOTICE, 1, 0x3B9));
    // The handle is fetched in the capture, on the test's thread, so the worker merely posts.
    // Joining before the loop starts fixes the order of the two notices.
    std::thread poster([handle = panel.GetHandle()] { PostMessage(handle, WM_TEST_NOTICE, 2, 0); });
    poster.join();
    EXPECT_TRUE(Application->ProcessMessagesUntil([&] { return panel.Notices.size() == 2; }));
    EXPECT_EQ(panel.Notices[0].WParam, 1u);
    EXPECT_EQ(panel.Notices[0].LParam, 0x3B9);
    EXPECT_EQ(panel.Notices[1].WParam, 2u);
    EXPECT_EQ(SendMessage(panel.GetHandle(), WM_TEST_NOTICE, 3, 0), 42);
    EXPECT_EQ(panel.Perform(WM_TEST_NOTICE, 4, 0), 42);
    EXPECT_EQ(panel.Notices.size(), 4u);
    EXPECT_EQ(panel.Perform(WM_USER + 100, 0, 0), 0) << "an unknown message does nothing";
}

// Destroying the control must invalidate its handle, and a message still in the queue must not
// reach the deleted object.
TEST_F(Handles, ReleasedWhenTheControlGoes)
{
    auto* panel = new TNoticePanel(nullptr);
    HWND handle = panel->GetHandle();
    ASSERT_TRUE(PostMessage(handle, WM_TEST_NOTICE, 0, 0));
    delete panel;
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_FALSE(PostMessage(handle, WM_TEST_NOTICE, 0, 0));
    Application->ProcessMessages();  // the message queued before goes nowhere
}

TEST_F(Handles, AnExceptionInTheWindowProcedureIsShownAndTheLoopGoesOn)
{
    TNoticePanel panel(nullptr);
    panel.ThrowOnNotice = true;
    // Scripted before the loop runs, because the error is shown from within it.
    UI.AcknowledgeMessage();
    PostMessage(panel.GetHandle(), WM_TEST_NOTICE, 0, 0);
    EXPECT_TRUE(Application->ProcessMessagesUntil([&] { return !UI.GetEntries().empty(); }));
    ASSERT_EQ(UI.GetEntries().size(), 1u);
    EXPECT_EQ(UI.GetEntries()[0].Message.Kind, TMessageKind::Error);
    // The display adds the full stop; the exception's text has none.
    EXPECT_EQ(UI.GetEntries()[0].Message.Text, "the notice could not be handled.");
}

TEST_F(Handles, CloseMessageClosesAForm)
{
    // Application owns the form, so the test does not delete it. Reading it after the close relies
    // on closing to hide the form, not free it.
    auto* form = new TForm(Application);
    form->Show();
    PostMessage(form->GetHandle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(Application->ProcessMessagesUntil([&] { return !form->GetVisible(); }));
}

} // namespace
