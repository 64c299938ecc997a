// The user's folders for takes: where a recording keeps its staged file while it records
// ($XDG_STATE_HOME/tonwerk/recordings, by default ~/.local/state/tonwerk/recordings), and where
// the takes that a process left behind are put once they are found again and completed
// ($XDG_DATA_HOME/tonwerk/recovered, by default ~/.local/share/tonwerk/recovered).
#pragma once

#include <string>

namespace mmsystem {

// The folders' paths; empty when the user has no home folder to put them in.
std::string StagedTakesFolder();
std::string RecoveredTakesFolder();

// Makes the folder and those above it that are missing, each readable by the user alone (0700);
// 0 or the error number.
int MakeFolders(const std::string& path);

// Where one take lives in the takes folder: "take-PID-N.wav" while it records. A name made beside
// it before it gets its own, and one that tells that its copy elsewhere is complete, show the
// state of a take moved between file systems.
constexpr const char* TakePrefix = "take-";
constexpr const char* TakeSuffix = ".wav";
constexpr const char* NewTakePrefix = ".new-";
constexpr const char* CopiedTakeSuffix = ".copied";

// Takes the lock that marks a take as held by a living process (an exclusive lock of its open
// file, which goes with the process); false when another open file of it holds the lock.
bool LockTake(int descriptor);

// Moves a file from one folder to another under a name that no file there has yet, without ever
// replacing one: the name given, else the same with " (2)", " (3)", ... before its extension. Puts
// the name used in 'moved'. 0 or the error number: EXDEV when the folders lie on different file
// systems.
int MoveToFreeName(int fromFolder, const std::string& from, int toFolder, const std::string& name, std::string& moved);

} // namespace mmsystem
