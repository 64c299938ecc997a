/*
 * Delivers messages to window procedures looked up by handle, all through one process-wide queue
 * object. Posting appends to the queue under the mutex, then wakes waiting threads and the
 * optional wakeup callback. Dispatching takes the front message, finds the procedure of its handle
 * and runs it with the mutex released. Sending bypasses the queue and runs the procedure at once
 * on the calling thread. The free functions at the end forward to that single object.
 */
#include <vcl/Messages.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <unordered_map>

namespace {

struct TPosted {
    HWND Handle;
    TMessage Message;
};

// One process-wide queue. The mutex guards the handle table and the queue; window procedures run
// outside it, so they may post and allocate freely.
class TMessageQueue {
public:
    static TMessageQueue& Instance()
    {
        static TMessageQueue queue;
        return queue;
    }

    HWND Allocate(TWndMethod method)
    {
        std::lock_guard lock(FMutex);
        // The increment comes first, so the first handle is 1 and null is not handed out. The
        // counter only grows, so a message still queued for a removed window cannot reach a newer
        // one.
        HWND handle = reinterpret_cast<HWND>(++FLastHandle);
        FWindows.emplace(handle, method);
        return handle;
    }

    void Deallocate(HWND handle)
    {
        std::lock_guard lock(FMutex);
        // Messages already queued for the handle stay in the queue; DispatchOne drops them when
        // their turn comes.
        FWindows.erase(handle);
    }

    bool IsWindow(HWND handle)
    {
        std::lock_guard lock(FMutex);
        return FWindows.count(handle) != 0;
    }

    bool Post(HWND handle, const TMessage& message)
    {
        std::function<void()> wakeup;
        {
            std::lock_guard lock(FMutex);
            if (FWindows.count(handle) == 0)
                return false;
            FQueue.push_back({handle, message});
            // Copied under the lock and called after it is released, so the callback may itself
            // use the queue, and a concurrent SetWakeup cannot replace the function while it runs.
            wakeup = FWakeup;
        }
        FArrived.notify_all();
        if (wakeup)
            wakeup();
        return true;
    }

    LRESULT Send(HWND handle, TMessage message)
    {
        TWndMethod method;
        if (!Lookup(handle, method))
            return 0;
        // The procedure writes its answer into Result of this local copy. An unknown handle gives
        // 0, which a caller cannot tell from a procedure that left Result at 0.
        method(message);
        return message.Result;
    }

    // True means that an entry left the queue, even one dropped for want of a window; false means
    // that the queue was empty.
    bool DispatchOne()
    {
        TPosted posted;
        TWndMethod method;
        {
            std::lock_guard lock(FMutex);
            if (FQueue.empty())
                return false;
            posted = FQueue.front();
            FQueue.pop_front();
            auto it = FWindows.find(posted.Handle);
            if (it == FWindows.end())
                return true; // the window went away after the post: the message is dropped
            // The copy keeps the procedure callable after the unlock, even if it deallocates its
            // own handle while running.
            method = it->second;
        }
        method(posted.Message);
        return true;
    }

    int DispatchQueued()
    {
        std::size_t count;
        {
            std::lock_guard lock(FMutex);
            // The count is fixed before the loop, so messages posted by the procedures wait for
            // the next call. With 3 queued and the first one posting a fourth, this returns 3 and
            // leaves one. Without the limit, a procedure that reposts to itself would keep the
            // loop running.
            count = FQueue.size();
        }
        int dispatched = 0;
        while (count-- > 0 && DispatchOne())
            ++dispatched;
        return dispatched;
    }

    bool Wait(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(FMutex);
        // The predicate is tested before sleeping, so a message queued earlier returns true at
        // once, and spurious wakeups go back to waiting. The message itself stays queued for a
        // dispatch call.
        return FArrived.wait_for(lock, timeout, [this] { return !FQueue.empty(); });
    }

    void SetWakeup(std::function<void()> wakeup)
    {
        std::lock_guard lock(FMutex);
        FWakeup = std::move(wakeup);
    }

private:
    bool Lookup(HWND handle, TWndMethod& method)
    {
        std::lock_guard lock(FMutex);
        auto it = FWindows.find(handle);
        if (it == FWindows.end())
            return false;
        method = it->second;
        return true;
    }

    std::mutex FMutex;
    std::condition_variable FArrived;
    std::uintptr_t FLastHandle = 0;
    std::unordered_map<HWND, TWndMethod> FWindows;
    std::deque<TPosted> FQueue;
    std::function<void()> FWakeup;
};

} // namespace

void InitMessageQueue() { TMessageQueue::Instance(); }
HWND AllocateHWnd(TWndMethod method) { return TMessageQueue::Instance().Allocate(method); }
void DeallocateHWnd(HWND handle) { TMessageQueue::Instance().Deallocate(handle); }
bool IsWindow(HWND handle) { return handle != nullptr && TMessageQueue::Instance().IsWindow(handle); }

bool PostMessage(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return TMessageQueue::Instance().Post(handle, TMessage{msg, wParam, lParam, 0});
}

LRESULT SendMessage(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return TMessageQueue::Instance().Send(handle, TMessage{msg, wParam, lParam, 0});
}

bool DispatchPostedMessage() { return TMessageQueue::Instance().DispatchOne(); }
int DispatchPostedMessages() { return TMessageQueue::Instance().DispatchQueued(); }
bool WaitPostedMessage(std::chrono::milliseconds timeout) { return TMessageQueue::Instance().Wait(timeout); }
void SetPostedMessageWakeup(std::function<void()> wakeup) { TMessageQueue::Instance().SetWakeup(std::move(wakeup)); }
