// Pieces of the tests of takes: processes that record and are killed (mmsystem_take_child, with
// the kill interposer mmsystem_kill_at), and the search for takes that the next process runs.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "MmTestSupport.h"

namespace mmtest {

// A child process of this one with its standard input and output on pipes, killed if it still
// runs when this object goes.
class TChildProcess {
public:
    // Runs the program with the arguments; extra environment variables come on top of this
    // process's own.
    TChildProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {});
    ~TChildProcess();
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    bool Started() const { return FPid > 0; }
    // The next line the child prints; nothing once it has ended, or after Patience.
    std::optional<std::string> ReadLine();
    // Reads lines until one starts with the prefix; the rest of that line.
    std::optional<std::string> ReadUntil(const std::string& prefix);
    void Send(const std::string& line);
    // Kills the child with SIGKILL and waits for it.
    void Kill();
    // Waits until the child has ended; true when it died of SIGKILL.
    bool WaitKilled();
    // Waits until the child has ended; its exit status, or -1 when it did not exit.
    int WaitExit();

private:
    pid_t FPid = -1;
    int FInput = -1;
    int FOutput = -1;
    std::string FBuffered;
    bool FEnded = false;
};

// What the search of a new process found.
struct TSearchResult {
    std::vector<std::string> Recovered;
    unsigned RecoveredCount = 0;
    unsigned Held = 0;
    unsigned Unreadable = 0;
};

// A new process, which opens no device, looks for takes left behind.
TSearchResult SearchInANewProcess();

// The arguments that start a recording child.
std::vector<std::string> RecordingChild(const TSoundSpec& sound, bool watched = true);
// The environment that makes the child kill itself at the named point (KillAt.cpp).
std::vector<std::string> KillAt(const std::string& point);

// The frames a wave file holds and its bytes of samples, as libsndfile reads them; Frames is -1
// when libsndfile cannot read it.
struct TSoundFileData {
    long long Frames = -1;
    int Format = 0;
    std::vector<unsigned char> Samples;
};
TSoundFileData ReadSoundFile(const fs::path& path);

// The name a recovered take gets: "Aufnahme YYYY-MM-DD HH-MM-SS.wav", with " (N)" where taken.
bool IsRecoveredName(const std::string& name);

} // namespace mmtest
