// The posted-message queue: handles, posting from any thread, dispatch to the window method.
#include <vcl/Messages.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Stores a copy of each message it gets, so tests check order and content afterwards from Received
// rather than inside the callback.
class TReceiver {
public:
    void WndProc(TMessage& message)
    {
        // Copied before Result is set, so the stored copy keeps the Result the message arrived
        // with.
        Received.push_back(message);
        message.Result = static_cast<LRESULT>(message.WParam) * 2;
        // The flag is cleared before posting, so the follow-up message does not post another:
        // WParam 10 leads to one extra message with 11.
        if (RepostOnce) {
            RepostOnce = false;
            PostMessage(Handle, message.Msg, message.WParam + 1, 0);
        }
    }
    std::vector<TMessage> Received;
    HWND Handle = nullptr;
    bool RepostOnce = false;
};

class CoreMessages : public testing::Test {
protected:
    void SetUp() override
    {
        // The queue outlives a single test. One call takes just the messages queued before it, so
        // the loop repeats until a call reports 0.
        while (DispatchPostedMessages() > 0) {
        }  // what earlier tests left queued
        // The handle is bound to the address of Receiver, so it has to be released in TearDown,
        // before the fixture's members are destroyed.
        Handle = AllocateHWnd(TWndMethod(&Receiver, &TReceiver::WndProc));
        Receiver.Handle = Handle;
    }
    void TearDown() override { DeallocateHWnd(Handle); }

    TReceiver Receiver;
    HWND Handle = nullptr;
};

TEST_F(CoreMessages, PostsFromManyThreadsArriveCompleteAndInOrder)
{
    constexpr int ThreadCount = 8;
    constexpr int PerThread = 5000;
    constexpr std::size_t Total = ThreadCount * PerThread;
    std::atomic<int> refused = 0;
    std::vector<std::thread> posters;
    for (int t = 0; t < ThreadCount; ++t)
        posters.emplace_back([this, t, &refused] {
            for (int i = 0; i < PerThread; ++i)
                if (!PostMessage(Handle, WM_USER + 1, static_cast<WPARAM>(t), i))
                    ++refused;
        });

    // The loop dispatches while the threads post.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    // Received has no lock: the test relies on WndProc running in this thread, inside the dispatch
    // call. The deadline turns a lost message into a failed size check instead of a hang, and the
    // 100ms wait lets it be rechecked.
    while (Receiver.Received.size() < Total && std::chrono::steady_clock::now() < deadline)
        if (WaitPostedMessage(100ms))
            DispatchPostedMessages();
    // Joined before the first ASSERT, which may return early; destroying a joinable std::thread
    // would terminate the process.
    for (std::thread& poster : posters)
        poster.join();

    EXPECT_EQ(refused, 0);
    ASSERT_EQ(Receiver.Received.size(), Total);
    // next[t] is the LParam expected next from thread t. Threads may interleave freely, so (0,0),
    // (3,0), (0,1) counts as in order, while (0,1) before (0,0) does not.
    std::vector<LPARAM> next(ThreadCount, 0);
    int outOfOrder = 0;
    for (const TMessage& message : Receiver.Received) {
        ASSERT_EQ(message.Msg, WM_USER + 1);
        // Has to stop the test on failure, because WParam is used as an index below.
        ASSERT_LT(message.WParam, static_cast<WPARAM>(ThreadCount));
        if (message.LParam != next[message.WParam]++)
            ++outOfOrder;
    }
    EXPECT_EQ(outOfOrder, 0);
    for (LPARAM count : next)
        EXPECT_EQ(count, PerThread);
}

TEST_F(CoreMessages, MessagesForAReleasedHandleAreDropped)
{
    TReceiver released;
    HWND releasedHandle = AllocateHWnd(TWndMethod(&released, &TReceiver::WndProc));
    ASSERT_TRUE(IsWindow(releasedHandle));
    ASSERT_NE(releasedHandle, Handle);
    EXPECT_TRUE(PostMessage(releasedHandle, WM_USER, 1, 0));
    EXPECT_TRUE(PostMessage(Handle, WM_USER, 2, 0));
    EXPECT_TRUE(PostMessage(releasedHandle, WM_USER, 3, 0));

    // Messages 1 and 3 are still queued here, on both sides of message 2, so dropping them must
    // not disturb their neighbour.
    DeallocateHWnd(releasedHandle);
    EXPECT_FALSE(IsWindow(releasedHandle));
    EXPECT_FALSE(PostMessage(releasedHandle, WM_USER, 4, 0));
    EXPECT_EQ(SendMessage(releasedHandle, WM_USER, 5, 0), 0);
    // Drains without checking the counts, so the test does not depend on whether dropped messages
    // are counted.
    while (DispatchPostedMessages() > 0) {
    }

    EXPECT_TRUE(released.Received.empty());
    ASSERT_EQ(Receiver.Received.size(), 1u);
    EXPECT_EQ(Receiver.Received[0].WParam, 2u);
}

TEST_F(CoreMessages, PostToAnInvalidHandleFails)
{
    EXPECT_FALSE(PostMessage(nullptr, WM_USER, 0, 0));
    EXPECT_FALSE(IsWindow(nullptr));
    EXPECT_FALSE(PostMessage(reinterpret_cast<HWND>(~std::uintptr_t{0}), WM_USER, 0, 0));
    // A refused post must leave nothing behind in the queue.
    EXPECT_EQ(DispatchPostedMessages(), 0);
    EXPECT_TRUE(Receiver.Received.empty());
}

TEST_F(CoreMessages, SendCallsTheWindowMethodAtOnce)
{
    // The return value is the Result set by WndProc: 21 * 2 = 42.
    EXPECT_EQ(SendMessage(Handle, WM_KEYDOWN, 21, 7), 42);
    ASSERT_EQ(Receiver.Received.size(), 1u);
    EXPECT_EQ(Receiver.Received[0].Msg, WM_KEYDOWN);
    EXPECT_EQ(Receiver.Received[0].LParam, 7);
    EXPECT_FALSE(DispatchPostedMessage());
}

TEST_F(CoreMessages, DispatchTakesOnlyWhatWasQueuedBefore)
{
    Receiver.RepostOnce = true;
    PostMessage(Handle, WM_USER, 10, 0);
    PostMessage(Handle, WM_USER, 20, 0);

    // Handling 10 posts 11 during this call, yet the call ends after 10 and 20. Otherwise a
    // handler that keeps reposting could hold the loop forever.
    EXPECT_EQ(DispatchPostedMessages(), 2);
    ASSERT_EQ(Receiver.Received.size(), 2u);
    EXPECT_EQ(DispatchPostedMessages(), 1);  // the one the first message posted
    ASSERT_EQ(Receiver.Received.size(), 3u);
    EXPECT_EQ(Receiver.Received[2].WParam, 11u);
    EXPECT_FALSE(DispatchPostedMessage());
}

TEST_F(CoreMessages, WaitReturnsWhenAnotherThreadPosts)
{
    EXPECT_FALSE(WaitPostedMessage(10ms));  // nothing queued

    std::thread poster([this] { PostMessage(Handle, WM_CLOSE, 0, 0); });
    // The post may land before or during the wait; both must return true. Ten seconds is just the
    // upper limit.
    EXPECT_TRUE(WaitPostedMessage(10s));
    poster.join();
    EXPECT_TRUE(DispatchPostedMessage());
    ASSERT_EQ(Receiver.Received.size(), 1u);
    EXPECT_EQ(Receiver.Received[0].Msg, WM_CLOSE);
}

TEST_F(CoreMessages, WakeupRunsAfterEverySuccessfulPost)
{
    std::atomic<int> wakeups = 0;
    // The callback refers to a local counter, so it must be replaced before this test returns. The
    // checks up to there are EXPECTs, which do not leave early.
    SetPostedMessageWakeup([&wakeups] { ++wakeups; });
    PostMessage(Handle, WM_USER, 0, 0);
    // Joining at once ensures that this post has finished before the counter is read.
    std::thread([this] { PostMessage(Handle, WM_USER, 1, 0); }).join();
    PostMessage(nullptr, WM_USER, 2, 0);
    EXPECT_EQ(wakeups, 2);

    SetPostedMessageWakeup({});
    PostMessage(Handle, WM_USER, 3, 0);
    EXPECT_EQ(wakeups, 2);
    // Posts 0, 1 and 3 were accepted; clearing the callback does not stop messages from being
    // queued.
    EXPECT_EQ(DispatchPostedMessages(), 3);
}

} // namespace
