// Window messages: handles, the posted-message queue and dispatch to a window procedure.
#pragma once

#include <chrono>
#include <functional>

#include <vcl/Closure.h>
#include <vcl/System.h>

struct HWND__;
using HWND = HWND__*;

struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};

using TWndMethod = TClosure<void(TMessage&)>;

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_USER = 0x0400;

// A new window handle whose messages go to the method; never null.
HWND AllocateHWnd(TWndMethod method);
// Releases the handle; messages still queued for it are dropped.
void DeallocateHWnd(HWND handle);
bool IsWindow(HWND handle);

// Creates the queue now if it does not exist yet. Static objects are destroyed in the reverse
// order of their construction, and exit handlers run in that order too: a library that posts
// from an exit handler calls this before registering the handler, so the queue outlives it.
void InitMessageQueue();

// Queues a message for the handle's window procedure. Safe from any thread; false when the handle
// names no window. Messages are delivered in the order they were posted.
bool PostMessage(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam);
// Calls the handle's window procedure at once (user-interface thread only); 0 for an unknown handle.
LRESULT SendMessage(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam);

// The queue as the message loops see it (user-interface thread only).
// Dispatches the oldest queued message; false when the queue was empty.
bool DispatchPostedMessage();
// Dispatches what is queued now (not what those messages post in turn); returns the count.
int DispatchPostedMessages();
// Blocks until a message is queued or the timeout passes; true when one is queued.
bool WaitPostedMessage(std::chrono::milliseconds timeout);
// Called, from the posting thread, after every successful post: lets a toolkit loop wake up and
// drain the queue. An empty function removes the hook.
void SetPostedMessageWakeup(std::function<void()> wakeup);
