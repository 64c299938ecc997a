#include "TakeFolders.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace mmsystem {

namespace {

// How many numbered names a move tries before it gives up.
constexpr int MaximumNameNumber = 10000;

std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home == '/')
        return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && *found->pw_dir == '/')
        return found->pw_dir;
    return {};
}

// The base folder that the variable names, as the XDG base directory rules read it: a relative
// path counts as unset.
std::string BaseFolder(const char* variable, const char* belowHome)
{
    const char* value = std::getenv(variable);
    if (value != nullptr && *value == '/')
        return value;
    const std::string home = HomeFolder();
    return home.empty() ? home : home + "/" + belowHome;
}

// "name (n).ext" for n > 1.
std::string NumberedName(const std::string& name, int number)
{
    if (number == 1)
        return name;
    const std::size_t dot = name.rfind('.');
    const std::size_t stemEnd = dot == std::string::npos || dot == 0 ? name.size() : dot;
    return name.substr(0, stemEnd) + " (" + std::to_string(number) + ")" + name.substr(stemEnd);
}

// Gives the file its new name unless that name is taken: in one step where the file system can,
// else by a second link and the removal of the first.
int MoveIfFree(int fromFolder, const std::string& from, int toFolder, const std::string& to)
{
    if (renameat2(fromFolder, from.c_str(), toFolder, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL)
        return errno;
    if (linkat(fromFolder, from.c_str(), toFolder, to.c_str(), 0) != 0)
        return errno;
    unlinkat(fromFolder, from.c_str(), 0);
    return 0;
}

} // namespace

std::string StagedTakesFolder()
{
    const std::string base = BaseFolder("XDG_STATE_HOME", ".local/state");
    return base.empty() ? base : base + "/tonwerk/recordings";
}

std::string RecoveredTakesFolder()
{
    const std::string base = BaseFolder("XDG_DATA_HOME", ".local/share");
    return base.empty() ? base : base + "/tonwerk/recovered";
}

int MakeFolders(const std::string& path)
{
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string folder = path.substr(0, end);
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return errno;
        if (end == std::string::npos)
            break;
    }
    struct stat status {};
    if (stat(path.c_str(), &status) != 0)
        return errno;
    return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
}

bool LockTake(int descriptor)
{
    return flock(descriptor, LOCK_EX | LOCK_NB) == 0;
}

int MoveToFreeName(int fromFolder, const std::string& from, int toFolder, const std::string& name, std::string& moved)
{
    for (int number = 1; number <= MaximumNameNumber; ++number) {
        const std::string candidate = NumberedName(name, number);
        const int error = MoveIfFree(fromFolder, from, toFolder, candidate);
        if (error == 0) {
            moved = candidate;
            return 0;
        }
        if (error != EEXIST)
            return error;
    }
    return EEXIST;
}

} // namespace mmsystem
