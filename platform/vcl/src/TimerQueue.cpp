#include "TimerQueue.h"

#include <algorithm>
#include <vector>

#include <vcl/ExtCtrls.h>
#include <vcl/Forms.h>

namespace {

using Clock = std::chrono::steady_clock;

// Every live timer; the loops look only at those that are queued.
std::vector<TTimer*>& AllTimers()
{
    static auto* timers = new std::vector<TTimer*>;
    return *timers;
}

} // namespace

void TTimerQueue::Add(TTimer& timer) { AllTimers().push_back(&timer); }

void TTimerQueue::Remove(TTimer& timer)
{
    auto& timers = AllTimers();
    timers.erase(std::remove(timers.begin(), timers.end(), &timer), timers.end());
}

bool TTimerQueue::IsLive(const TTimer* timer)
{
    const auto& timers = AllTimers();
    return std::find(timers.begin(), timers.end(), timer) != timers.end();
}

void TTimerQueue::Fire(TTimer& timer)
{
    // From now, not from when it was due: a loop that was held up runs a timer once, not in a burst.
    timer.FDue = Clock::now() + std::chrono::milliseconds(timer.FInterval);
    try {
        timer.Elapsed();
    } catch (const Exception& e) {
        Application->ShowException(e);
    }
}

bool TTimerQueue::FireDue()
{
    const Clock::time_point now = Clock::now();
    TTimer* due = nullptr;
    for (TTimer* timer : AllTimers())
        if (timer->FQueued && timer->FDue <= now && (due == nullptr || timer->FDue < due->FDue))
            due = timer;
    if (due == nullptr)
        return false;
    Fire(*due);
    return true;
}

void TTimerQueue::FireAllDue()
{
    const Clock::time_point now = Clock::now();
    std::vector<TTimer*> due;
    for (TTimer* timer : AllTimers())
        if (timer->FQueued && timer->FDue <= now)
            due.push_back(timer);
    // A handler may stop or destroy the others.
    for (TTimer* timer : due)
        if (IsLive(timer) && timer->FQueued && timer->FDue <= now)
            Fire(*timer);
}

std::optional<std::chrono::milliseconds> TTimerQueue::UntilNext()
{
    std::optional<Clock::time_point> next;
    for (const TTimer* timer : AllTimers())
        if (timer->FQueued && (!next || timer->FDue < *next))
            next = timer->FDue;
    if (!next)
        return std::nullopt;
    const Clock::duration left = std::max(*next - Clock::now(), Clock::duration::zero());
    return std::chrono::ceil<std::chrono::milliseconds>(left);
}

void TTimerQueue::WidgetSetChanged()
{
    // A copy: a peer's construction may run code that creates or destroys timers.
    const std::vector<TTimer*> timers = AllTimers();
    for (TTimer* timer : timers)
        if (IsLive(timer))
            timer->Rearm();
}
