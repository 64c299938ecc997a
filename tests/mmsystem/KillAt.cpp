// Kills the process that loads it (LD_PRELOAD) with SIGKILL at an exact point of its work, named by
// TONWERK_TEST_KILL_AT=CALL:N, at the N-th call of:
//   header           a write of a take's header: a pwrite at offset 0 to a file below
//                    XDG_STATE_HOME; half of it is written first, as a write torn by the kill
//   copy_file_range  a copy between files (a save copying the samples)
//   rename           a rename (a save putting its file in place)
// Every other call goes to the C library unchanged.
#include <dlfcn.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct TKillPoint {
    std::string Call;
    long Count = 0;
};

const TKillPoint& KillPoint()
{
    static const TKillPoint point = [] {
        TKillPoint parsed;
        const char* setting = std::getenv("TONWERK_TEST_KILL_AT");
        const char* colon = setting != nullptr ? std::strchr(setting, ':') : nullptr;
        if (colon != nullptr) {
            parsed.Call.assign(setting, colon);
            parsed.Count = std::atol(colon + 1);
        }
        return parsed;
    }();
    return point;
}

// True at the N-th call of the named kind.
bool IsTheCall(const char* call)
{
    static std::atomic<long> calls{0};
    return KillPoint().Call == call && ++calls == KillPoint().Count;
}

bool IsBelowStateHome(int descriptor)
{
    const char* home = std::getenv("XDG_STATE_HOME");
    char path[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
    const ssize_t length = readlink(link.c_str(), path, sizeof path - 1);
    if (home == nullptr || length <= 0)
        return false;
    path[length] = '\0';
    return std::strncmp(path, home, std::strlen(home)) == 0;
}

template <typename Function>
Function Next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

[[noreturn]] void Die()
{
    raise(SIGKILL);
    _exit(137);
}

ssize_t WriteAt(const char* name, int descriptor, const void* bytes, std::size_t size, off_t offset)
{
    using TWrite = ssize_t (*)(int, const void*, std::size_t, off_t);
    static const auto write = Next<TWrite>(name);
    if (offset == 0 && IsBelowStateHome(descriptor) && IsTheCall("header")) {
        write(descriptor, bytes, size / 2, offset);
        Die();
    }
    return write(descriptor, bytes, size, offset);
}

} // namespace

extern "C" {

ssize_t pwrite(int descriptor, const void* bytes, std::size_t size, off_t offset)
{
    return WriteAt("pwrite", descriptor, bytes, size, offset);
}

ssize_t pwrite64(int descriptor, const void* bytes, std::size_t size, off_t offset)
{
    return WriteAt("pwrite64", descriptor, bytes, size, offset);
}

ssize_t copy_file_range(int in, off_t* inOffset, int out, off_t* outOffset, std::size_t size, unsigned flags)
{
    using TCopy = ssize_t (*)(int, off_t*, int, off_t*, std::size_t, unsigned);
    static const auto copy = Next<TCopy>("copy_file_range");
    if (IsTheCall("copy_file_range"))
        Die();
    return copy(in, inOffset, out, outOffset, size, flags);
}

int rename(const char* from, const char* to)
{
    using TRename = int (*)(const char*, const char*);
    static const auto next = Next<TRename>("rename");
    if (IsTheCall("rename"))
        Die();
    return next(from, to);
}

} // extern "C"
