#include "FileBytes.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace mmsystem {

namespace {

// Where the kernel cannot copy between the two files, the bytes go through a buffer this large.
constexpr std::size_t BufferedCopyBytes = 1024 * 1024;
// The most one copy_file_range call is asked for; the kernel caps a call at about 2 GiB anyway.
constexpr std::uint64_t KernelCopyStepBytes = 1ull << 30;

// The reasons for which the kernel declines to copy between two files, where a plain copy works.
bool KernelDeclinesCopy(int error)
{
    return error == EXDEV || error == ENOSYS || error == EINVAL || error == EOPNOTSUPP;
}

} // namespace

int WriteAll(int descriptor, const void* bytes, std::size_t size, off_t offset, std::size_t& written)
{
    const auto* data = static_cast<const char*>(bytes);
    written = 0;
    while (written < size) {
        const ssize_t count = pwrite(descriptor, data + written, size - written, offset + static_cast<off_t>(written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return errno;
        if (count == 0)
            return EIO;
        written += static_cast<std::size_t>(count);
    }
    return 0;
}

bool WriteAll(int descriptor, const void* bytes, std::size_t size, off_t offset)
{
    std::size_t written = 0;
    return WriteAll(descriptor, bytes, size, offset, written) == 0;
}

namespace {

bool CopyThroughBuffer(int source, off_t from, int target, off_t to, std::uint64_t size)
{
    std::vector<char> buffer(BufferedCopyBytes);
    while (size > 0) {
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size));
        const ssize_t read = pread(source, buffer.data(), wanted, from);
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0 || !WriteAll(target, buffer.data(), static_cast<std::size_t>(read), to))
            return false;
        from += read;
        to += read;
        size -= static_cast<std::uint64_t>(read);
    }
    return true;
}

} // namespace

bool CopyBytes(int source, off_t from, int target, off_t to, std::uint64_t size)
{
    while (size > 0) {
        const auto step = static_cast<std::size_t>(std::min(size, KernelCopyStepBytes));
        const ssize_t copied = copy_file_range(source, &from, target, &to, step, 0);
        if (copied < 0 && errno == EINTR)
            continue;
        if (copied < 0 && KernelDeclinesCopy(errno))
            return CopyThroughBuffer(source, from, target, to, size);
        if (copied <= 0) // an error, or the source ended early
            return false;
        size -= static_cast<std::uint64_t>(copied);
    }
    return true;
}

} // namespace mmsystem
