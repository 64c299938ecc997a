// Wakes a worker thread from an audio callback or another thread, without a lock and without a
// system call that can block the notifier.
#pragma once

#include <chrono>
#include <optional>

namespace mmsystem {

class TWakeSignal {
public:
    TWakeSignal();
    ~TWakeSignal();
    TWakeSignal(const TWakeSignal&) = delete;
    TWakeSignal& operator=(const TWakeSignal&) = delete;

    // Any thread, also an audio callback. Several notices before the worker wakes count as one.
    // A system call: notify when there is work, not for every buffer.
    void Notify();

    // The worker: sleeps until a notice comes, or the timeout passes (none: no timeout). Takes
    // the notice, if one came. Where the kernel cannot wait, it sleeps a little and returns as
    // if a notice had come.
    void Wait(std::optional<std::chrono::milliseconds> timeout = std::nullopt);

private:
    // An eventfd: its counter is the notice, and the kernel wakes the sleeper, so nothing spins.
    int FDescriptor;
};

} // namespace mmsystem
