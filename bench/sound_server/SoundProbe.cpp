// Tools of the sound server benchmark (sound_server_bench.sh) that are the same for every player:
//
//   tonwerk_sound_probe tone FILE SECONDS FREQUENCY RATE
//       writes a 16-bit stereo sine tone (amplitude 12000, starting at phase 0) as a WAV file
//   tonwerk_sound_probe heard MONITOR REFERENCE FREQUENCY
//       compares a recording of the sink's monitor (raw 16-bit little-endian stereo, 44.1 kHz)
//       with the tone file that was played: how long the tone was heard, how much of it is
//       missing, and whether it broke (a 10 ms window whose level drops by more than half, or
//       a jump of the sine's phase between windows, while the tone is heard)
//   tonwerk_sound_probe cpu [--interrupt-after SECONDS] -- COMMAND [ARGS...]
//       runs the command and reports its processor time (user + system, of it and the children
//       it waited for) and wall time; sends SIGINT after the given time, if any
//
// Prints key=value lines.
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double Amplitude = 12000;
constexpr int MonitorRate = 44100;
constexpr int MonitorChannels = 2;
constexpr double WindowSeconds = 0.010;
// Below half the level of the tone's typical window: a silent window.
constexpr double SilentLevel = 0.5;
// A phase step between two windows larger than this is a jump. The monitor of a sink at the
// file's rate holds the file's samples unchanged, so an unbroken tone steps by 0; one sample lost
// or inserted at 440 Hz and 44.1 kHz steps by 0.063, shared between two windows when it falls
// inside one.
constexpr double PhaseJumpRadians = 0.025;
// The command under "cpu" gets this long after the interrupt before it is killed.
constexpr auto GraceAfterInterrupt = std::chrono::seconds(10);

struct TSound {
    std::vector<double> Left;
    int Rate = 0;
};

void WriteTone(const std::string& name, double seconds, double frequency, int rate)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(name.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        throw std::runtime_error(name + ": " + sf_strerror(nullptr));
    const auto frames = static_cast<std::size_t>(std::llround(seconds * rate));
    std::vector<short> samples;
    samples.reserve(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        const auto value = static_cast<short>(std::lround(Amplitude * std::sin(2 * std::numbers::pi * frequency * i / rate)));
        samples.push_back(value);
        samples.push_back(value);
    }
    const bool complete = sf_writef_short(file, samples.data(), static_cast<sf_count_t>(frames)) == static_cast<sf_count_t>(frames);
    sf_close(file);
    if (!complete)
        throw std::runtime_error(name + ": the tone could not be written");
}

TSound ReadWaveLeft(const std::string& name)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(name.c_str(), SFM_READ, &info);
    if (file == nullptr)
        throw std::runtime_error(name + ": " + sf_strerror(nullptr));
    std::vector<short> samples(static_cast<std::size_t>(info.frames * info.channels));
    const sf_count_t read = sf_readf_short(file, samples.data(), info.frames);
    sf_close(file);
    TSound sound{{}, info.samplerate};
    for (sf_count_t i = 0; i < read; ++i)
        sound.Left.push_back(samples[static_cast<std::size_t>(i * info.channels)]);
    return sound;
}

TSound ReadMonitorLeft(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    if (!in)
        throw std::runtime_error(name + ": cannot be read");
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    constexpr std::size_t frameBytes = 2 * MonitorChannels;
    TSound sound{{}, MonitorRate};
    for (std::size_t at = 0; at + frameBytes <= bytes.size(); at += frameBytes) {
        std::int16_t sample = 0;
        std::memcpy(&sample, &bytes[at], 2); // little-endian, as this machine
        sound.Left.push_back(sample);
    }
    return sound;
}

// The part of the sound from the first to the last sample at half the peak level or more. The
// same rule on the played file and on the monitor makes their lengths comparable to a sample.
struct TSpan {
    std::size_t First = 0;
    std::size_t Count = 0;
};

std::optional<TSpan> Audible(const std::vector<double>& samples)
{
    double peak = 0;
    for (double s : samples)
        peak = std::max(peak, std::abs(s));
    if (peak < Amplitude / 10)
        return std::nullopt;
    const auto loud = [&](double s) { return std::abs(s) >= peak / 2; };
    const auto first = std::find_if(samples.begin(), samples.end(), loud);
    const auto last = std::find_if(samples.rbegin(), samples.rend(), loud).base();
    return TSpan{static_cast<std::size_t>(first - samples.begin()), static_cast<std::size_t>(last - first)};
}

double Milliseconds(std::size_t samples, int rate) { return 1000.0 * static_cast<double>(samples) / rate; }

// One window fitted with a*cos + b*sin of the tone, the sample index counted from the span's start,
// so that an unbroken tone has the same phase in every window.
struct TWindowFit {
    double Level; // root mean square
    double Phase;
};

TWindowFit FitWindow(const std::vector<double>& samples, std::size_t from, std::size_t count, std::size_t origin,
                     double frequency, int rate)
{
    double cc = 0, cs = 0, ss = 0, xc = 0, xs = 0, xx = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        const double angle = 2 * std::numbers::pi * frequency * static_cast<double>(i - origin) / rate;
        const double c = std::cos(angle), s = std::sin(angle), x = samples[i];
        cc += c * c;
        cs += c * s;
        ss += s * s;
        xc += x * c;
        xs += x * s;
        xx += x * x;
    }
    const double determinant = cc * ss - cs * cs;
    const double a = (xc * ss - xs * cs) / determinant;
    const double b = (xs * cc - xc * cs) / determinant;
    return {std::sqrt(xx / static_cast<double>(count)), std::atan2(b, a)};
}

double Wrapped(double radians) { return std::remainder(radians, 2 * std::numbers::pi); }

struct TBreaks {
    int Windows = 0;
    int SilentWindows = 0;
    int PhaseJumps = 0;
    double LargestJump = 0;
};

TBreaks FindBreaks(const TSound& sound, const TSpan& span, double frequency)
{
    const auto window = static_cast<std::size_t>(std::lround(WindowSeconds * sound.Rate));
    std::vector<TWindowFit> fits;
    for (std::size_t from = span.First; from + window <= span.First + span.Count; from += window)
        fits.push_back(FitWindow(sound.Left, from, window, span.First, frequency, sound.Rate));
    TBreaks breaks;
    breaks.Windows = static_cast<int>(fits.size());
    if (fits.empty())
        return breaks;
    std::vector<double> levels;
    for (const TWindowFit& fit : fits)
        levels.push_back(fit.Level);
    std::nth_element(levels.begin(), levels.begin() + levels.size() / 2, levels.end());
    const double typical = levels[levels.size() / 2];
    std::optional<double> previousPhase;
    for (const TWindowFit& fit : fits) {
        if (fit.Level < SilentLevel * typical) {
            ++breaks.SilentWindows;
            continue; // a silent window has no phase worth comparing
        }
        if (previousPhase) {
            const double jump = std::abs(Wrapped(fit.Phase - *previousPhase));
            breaks.LargestJump = std::max(breaks.LargestJump, jump);
            if (jump > PhaseJumpRadians)
                ++breaks.PhaseJumps;
        }
        previousPhase = fit.Phase;
    }
    return breaks;
}

int Heard(const std::string& monitorName, const std::string& referenceName, double frequency)
{
    const TSound monitor = ReadMonitorLeft(monitorName);
    const TSound reference = ReadWaveLeft(referenceName);
    const std::optional<TSpan> expected = Audible(reference.Left);
    if (!expected)
        throw std::runtime_error(referenceName + ": holds no tone");
    const double referenceMs = Milliseconds(expected->Count, reference.Rate);
    const std::optional<TSpan> heard = Audible(monitor.Left);
    if (!heard) {
        std::printf("heard_ms=0 reference_ms=%.2f missing_ms=%.2f windows=0 broken=1\n", referenceMs, referenceMs);
        return 0;
    }
    const double heardMs = Milliseconds(heard->Count, monitor.Rate);
    const double missingMs = referenceMs - heardMs;
    const TBreaks breaks = FindBreaks(monitor, *heard, frequency);
    // A cut start or end is no break: only what happens while the tone is heard.
    const bool broken = breaks.SilentWindows > 0 || breaks.PhaseJumps > 0;
    std::printf("heard_ms=%.2f reference_ms=%.2f missing_ms=%.2f windows=%d silent_windows=%d phase_jumps=%d "
                "largest_jump_rad=%.3f broken=%d\n",
                heardMs, referenceMs, missingMs, breaks.Windows, breaks.SilentWindows, breaks.PhaseJumps,
                breaks.LargestJump, broken ? 1 : 0);
    return 0;
}

// ---- cpu ----

double Seconds(const timeval& time) { return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6; }

// Waits for SIGCHLD (blocked by the caller) until the deadline; true when it came.
bool ChildEndedBy(Clock::time_point deadline)
{
    sigset_t child;
    sigemptyset(&child);
    sigaddset(&child, SIGCHLD);
    for (;;) {
        const auto left = std::max(deadline - Clock::now(), Clock::duration::zero());
        const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        const timespec timeout{static_cast<time_t>(nanoseconds / 1'000'000'000), static_cast<long>(nanoseconds % 1'000'000'000)};
        if (sigtimedwait(&child, nullptr, &timeout) == SIGCHLD)
            return true;
        if (errno != EINTR)
            return false;
    }
}

int RunTimed(std::optional<double> interruptAfter, char** command)
{
    sigset_t child, previous;
    sigemptyset(&child);
    sigaddset(&child, SIGCHLD);
    sigprocmask(SIG_BLOCK, &child, &previous);
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) {
        sigprocmask(SIG_SETMASK, &previous, nullptr);
        execvp(command[0], command);
        std::fprintf(stderr, "tonwerk_sound_probe: %s: %s\n", command[0], std::strerror(errno));
        _exit(127);
    }
    // The command runs to its end, or until the interrupt and a grace period after it.
    bool ended = true;
    if (interruptAfter) {
        const auto interruptAt = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(*interruptAfter));
        if (!ChildEndedBy(interruptAt)) {
            kill(pid, SIGINT);
            ended = ChildEndedBy(Clock::now() + GraceAfterInterrupt);
        }
    }
    if (!ended)
        kill(pid, SIGKILL);
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const int exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::printf("cpu_s=%.6f user_s=%.6f system_s=%.6f wall_s=%.3f exit=%d\n", Seconds(usage.ru_utime) + Seconds(usage.ru_stime),
                Seconds(usage.ru_utime), Seconds(usage.ru_stime), wall, exitCode);
    return ended ? 0 : 1;
}

int Usage()
{
    std::fprintf(stderr, "usage: tonwerk_sound_probe tone FILE SECONDS FREQUENCY RATE\n"
                         "       tonwerk_sound_probe heard MONITOR REFERENCE FREQUENCY\n"
                         "       tonwerk_sound_probe cpu [--interrupt-after SECONDS] -- COMMAND [ARGS...]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 5 && args[0] == "tone") {
            WriteTone(args[1], std::stod(args[2]), std::stod(args[3]), std::stoi(args[4]));
            return 0;
        }
        if (args.size() == 4 && args[0] == "heard")
            return Heard(args[1], args[2], std::stod(args[3]));
        if (args.size() >= 3 && args[0] == "cpu") {
            std::optional<double> interruptAfter;
            std::size_t at = 1;
            if (args[at] == "--interrupt-after" && args.size() >= 5) {
                interruptAfter = std::stod(args[at + 1]);
                at += 2;
            }
            if (args[at] == "--" && at + 1 < args.size())
                return RunTimed(interruptAfter, argv + 1 + at + 1);
        }
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "tonwerk_sound_probe: %s\n", error.what());
        return 1;
    } catch (const std::logic_error&) { // a number that does not parse
        return Usage();
    }
    return Usage();
}
