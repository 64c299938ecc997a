/*
 * Starts child processes on pipes, reads what they print line by line and waits for their end; on
 * top of this it runs the search that a fresh process makes for takes left behind. A test
 * constructs a TChildProcess, follows its output, sends it commands and then reaps it, by one of
 * the waiting methods or through the destructor. FEnded notes that the child has been reaped,
 * after which the destructor leaves its pid alone. The remaining functions give the arguments and
 * environment for such children and read back the sound files they leave.
 */
#include "TakeTestSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <sstream>

extern char** environ;

namespace mmtest {

TChildProcess::TChildProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment)
{
    int input[2];
    int output[2];
    // Close-on-exec keeps these ends out of other children: one that inherited a write end would
    // hold back the end of file ReadLine relies on. The copies that adddup2 makes for this child
    // do not carry the flag.
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    std::vector<std::string> variables(environment);
    for (char** variable = environ; *variable != nullptr; ++variable)
        variables.emplace_back(*variable); // the first of a name counts: the extra ones come first
    std::vector<char*> argv;
    std::vector<char*> envp;
    // posix_spawn takes pointers to writable text, so the arguments are copied; the copies must
    // not change or move until the call returns.
    std::vector<std::string> argumentCopies(arguments);
    for (std::string& argument : argumentCopies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    if (posix_spawn(&FPid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        FPid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent gives up the child's ends. If it kept output[1] open, reading output[0] would not
    // reach end of file when the child dies.
    close(input[0]);
    close(output[1]);
    FInput = input[1];
    FOutput = output[0];
}

TChildProcess::~TChildProcess()
{
    if (FPid > 0 && !FEnded)
        Kill();
    if (FInput >= 0)
        close(FInput);
    if (FOutput >= 0)
        close(FOutput);
}

std::optional<std::string> TChildProcess::ReadLine()
{
    // One deadline covers the whole line, however many pieces it comes in: each poll waits only
    // for the time that is left.
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    for (;;) {
        const std::size_t end = FBuffered.find('\n');
        if (end != std::string::npos) {
            std::string line = FBuffered.substr(0, end);
            // What follows the newline stays for the next call: "frames 5\nfra" returns "frames 5"
            // and keeps "fra". A last piece without a newline is not returned.
            FBuffered.erase(0, end + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{FOutput, POLLIN, 0};
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0)
            return std::nullopt;
        char chunk[4096];
        const ssize_t read = ::read(FOutput, chunk, sizeof chunk);
        if (read <= 0)
            return std::nullopt;
        FBuffered.append(chunk, static_cast<std::size_t>(read));
    }
}

std::optional<std::string> TChildProcess::ReadUntil(const std::string& prefix)
{
    // Lines that do not match are dropped. Patience applies to each line, so this can wait longer
    // than that while the child keeps printing.
    while (const std::optional<std::string> line = ReadLine()) {
        if (line->rfind(prefix, 0) == 0)
            return line->substr(prefix.size());
    }
    return std::nullopt;
}

void TChildProcess::Send(const std::string& line)
{
    const std::string text = line + "\n";
    EXPECT_EQ(write(FInput, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

void TChildProcess::Kill()
{
    kill(FPid, SIGKILL);
    WaitKilled();
}

bool TChildProcess::WaitKilled()
{
    int status = 0;
    // With WNOHANG waitpid returns at once, with 0 while the child runs and with its pid the one
    // time it is reaped; status is valid only then.
    FEnded = WaitUntil([&] { return waitpid(FPid, &status, WNOHANG) == FPid; });
    return FEnded && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

int TChildProcess::WaitExit()
{
    int status = 0;
    FEnded = WaitUntil([&] { return waitpid(FPid, &status, WNOHANG) == FPid; });
    // -1 stands both for a child still running when the wait is over and for one ended by a
    // signal.
    return FEnded && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TSearchResult SearchInANewProcess()
{
    TSearchResult result;
    TChildProcess child({TAKE_CHILD, "recover"});
    EXPECT_TRUE(child.Started());
    while (const std::optional<std::string> line = child.ReadLine()) {
        if (line->rfind("recovered ", 0) == 0)
            result.Recovered.push_back(line->substr(10));
        else if (line->rfind("searched ", 0) == 0)
            std::sscanf(line->c_str(), "searched recovered=%u held=%u unreadable=%u", &result.RecoveredCount,
                        &result.Held, &result.Unreadable);
    }
    // The loop above also ends when the child stays silent too long; only the exit status tells
    // that the search ran to its end.
    EXPECT_EQ(child.WaitExit(), 0);
    EXPECT_EQ(result.RecoveredCount, result.Recovered.size());
    return result;
}

std::vector<std::string> RecordingChild(const TSoundSpec& sound, bool watched)
{
    std::vector<std::string> arguments{TAKE_CHILD, "record", std::to_string(sound.Channels), std::to_string(sound.Rate),
                                       std::to_string(sound.Bits)};
    if (!watched)
        arguments.emplace_back("--unwatched");
    return arguments;
}

std::vector<std::string> KillAt(const std::string& point)
{
    // Under AddressSanitizer the preloaded library comes before the sanitizer's runtime, which
    // the runtime allows when told.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    // Options already set are kept in front: "a=1" becomes "a=1:verify_asan_link_order=0".
    const std::string sanitizerOptions = sanitizer != nullptr && *sanitizer != '\0' ? std::string(sanitizer) + ":" : "";
    return {std::string("LD_PRELOAD=") + KILL_AT_LIBRARY, "TONWERK_TEST_KILL_AT=" + point,
            "ASAN_OPTIONS=" + sanitizerOptions + "verify_asan_link_order=0"};
}

TSoundFileData ReadSoundFile(const fs::path& path)
{
    TSoundFileData data;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return data;
    data.Frames = info.frames;
    data.Format = info.format;
    // Any format other than unsigned 8-bit is counted as two bytes a sample, which fits the 8-bit
    // and 16-bit takes of these tests.
    const int bytesPerSample = (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_U8 ? 1 : 2;
    data.Samples.resize(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels * bytesPerSample));
    // sf_read_raw returns the bytes it read, and the second resize cuts the buffer to them: 1000
    // frames of 16-bit stereo ask for 4000 bytes.
    data.Samples.resize(static_cast<std::size_t>(sf_read_raw(file, data.Samples.data(), static_cast<sf_count_t>(data.Samples.size()))));
    sf_close(file);
    return data;
}

bool IsRecoveredName(const std::string& name)
{
    static const std::regex pattern(R"(Aufnahme \d{4}-\d\d-\d\d \d\d-\d\d-\d\d( \(\d+\))?\.wav)");
    return std::regex_match(name, pattern);
}

} // namespace mmtest
