#include "WakeSignal.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>
#include <thread>

namespace mmsystem {

namespace {

using namespace std::chrono_literals;

// A wait that the kernel refuses (out of memory) sleeps this long at most instead.
constexpr std::chrono::milliseconds RefusedWaitSleep = 10ms;

} // namespace

TWakeSignal::TWakeSignal() : FDescriptor(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (FDescriptor < 0)
        throw std::system_error(errno, std::generic_category(), "eventfd");
}

TWakeSignal::~TWakeSignal()
{
    close(FDescriptor);
}

void TWakeSignal::Notify()
{
    const std::uint64_t one = 1;
    // Cannot block: the counter overflows only after 2^64 - 2 notices that no one took.
    [[maybe_unused]] const ssize_t written = write(FDescriptor, &one, sizeof one);
}

void TWakeSignal::Wait(std::optional<std::chrono::milliseconds> timeout)
{
    pollfd descriptor{FDescriptor, POLLIN, 0};
    const int milliseconds = timeout ? static_cast<int>(timeout->count()) : -1;
    int ready;
    do
        ready = poll(&descriptor, 1, milliseconds);
    while (ready < 0 && errno == EINTR);
    if (ready < 0) {
        // The worker looks at its state again, as after a notice, but does not spin.
        std::this_thread::sleep_for(timeout ? std::min(*timeout, RefusedWaitSleep) : RefusedWaitSleep);
        return;
    }
    if (ready == 0)
        return;
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(FDescriptor, &count, sizeof count);
}

} // namespace mmsystem
