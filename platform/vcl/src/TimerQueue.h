// Internal: the timers that the class library's own message loops run (those without a peer).
#pragma once

#include <chrono>
#include <optional>

class TTimer;

class TTimerQueue {
public:
    static void Add(TTimer& timer);
    static void Remove(TTimer& timer);
    // Runs the handler of the queued timer that has been due longest, and queues it for one
    // interval from now; false when none is due. An Exception from the handler goes to
    // Application->ShowException.
    static bool FireDue();
    // FireDue for each timer due now, once: a handler slower than its interval cannot hold the
    // caller.
    static void FireAllDue();
    // How long until the next queued timer is due (0 when one is due); none without one.
    static std::optional<std::chrono::milliseconds> UntilNext();
    // The widget set was replaced: every running timer gets a peer of the new one, or is queued.
    static void WidgetSetChanged();

private:
    static bool IsLive(const TTimer* timer);
    static void Fire(TTimer& timer);
};
