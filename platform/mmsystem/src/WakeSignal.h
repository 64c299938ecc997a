// Wakes a worker thread from an audio callback without a lock or a system call that can block.
#pragma once

#include <atomic>
#include <chrono>
#include <semaphore>

namespace mmsystem {

class TWakeSignal {
public:
    // Any thread, also an audio callback. Several notices before the worker wakes count as one.
    void Notify()
    {
        if (!FPosted.exchange(true))
            FSemaphore.release();
    }

    // The worker: waits for a notice or the timeout.
    void Wait(std::chrono::milliseconds timeout)
    {
        if (FSemaphore.try_acquire_for(timeout))
            FPosted.store(false); // after taking the token, so that at most one is ever posted
    }

private:
    std::atomic<bool> FPosted{false};
    std::binary_semaphore FSemaphore{0};
};

} // namespace mmsystem
