#include "WakeSignal.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace mmsystem {

TWakeSignal::TWakeSignal() : FDescriptor(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (FDescriptor < 0)
        throw std::system_error(errno, std::generic_category(), "eventfd");
}

TWakeSignal::~TWakeSignal() { close(FDescriptor); }

void TWakeSignal::Notify()
{
    const std::uint64_t one = 1;
    // Non-blocking: the counter is far from overflowing, and a failed write only means that a
    // notice is pending anyway.
    [[maybe_unused]] const ssize_t written = write(FDescriptor, &one, sizeof one);
}

void TWakeSignal::Wait(std::optional<std::chrono::milliseconds> timeout)
{
    pollfd descriptor{FDescriptor, POLLIN, 0};
    const int milliseconds = timeout ? static_cast<int>(timeout->count()) : -1;
    while (poll(&descriptor, 1, milliseconds) < 0 && errno == EINTR) {
    }
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t taken = read(FDescriptor, &count, sizeof count);
}

} // namespace mmsystem
