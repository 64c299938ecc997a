// How long MCI_OPEN + MCI_PLAY of a sound file take to return, for a 1 GiB wave file side by
// side with a 1-second one of the same format: opening reads the header only, so the two should
// take about as long. Both files are written into a scratch folder at the start; SDL's dummy
// driver plays them. Each iteration opens, plays and closes the short file, then the long one;
// only open + play are timed.
//
//   BM_OpenPlayLongAgainstShort   counters: the median of each file's times in milliseconds and
//                                 their ratio, long / short (goal: at most 1.2).
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <mmsystem/MMSystem.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int Rate = 44100;
constexpr int Channels = 2;
constexpr std::uint64_t FrameBytes = Channels * 2;
constexpr std::uint64_t LongFileBytes = std::uint64_t{1} << 30;

class TScratch {
public:
    TScratch() : FPath(fs::temp_directory_path() / ("tonwerk-open-bench-" + std::to_string(getpid())))
    {
        fs::create_directories(FPath);
    }
    ~TScratch() { fs::remove_all(FPath); }
    const fs::path& Path() const { return FPath; }

private:
    fs::path FPath;
};

// A 16-bit stereo wave file of noise, written a second at a time.
bool WriteNoise(const fs::path& path, std::uint64_t frames)
{
    std::mt19937 random(1);
    std::vector<std::int16_t> block(Rate * Channels);
    for (auto& sample : block)
        sample = static_cast<std::int16_t>(random());
    SF_INFO info{};
    info.samplerate = Rate;
    info.channels = Channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    bool written = true;
    for (std::uint64_t done = 0; written && done < frames; done += Rate) {
        const auto count = static_cast<sf_count_t>(std::min<std::uint64_t>(Rate, frames - done));
        written = sf_writef_short(file, block.data(), count) == count;
    }
    return sf_close(file) == 0 && written;
}

// Opens and plays the file, and gives the seconds these two took; closes it after. Negative
// when a command failed.
double OpenAndPlay(const std::string& name)
{
    const auto start = Clock::now();
    MCI_OPEN_PARMS open{0, 0, nullptr, name.c_str(), nullptr};
    if (mciSendCommandA(0, MCI_OPEN, MCI_OPEN_ELEMENT | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&open)) != 0)
        return -1;
    MCI_PLAY_PARMS play{};
    const MCIERROR played = mciSendCommandA(open.wDeviceID, MCI_PLAY, 0, reinterpret_cast<DWORD_PTR>(&play));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    MCI_GENERIC_PARMS generic{};
    mciSendCommandA(open.wDeviceID, MCI_CLOSE, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&generic));
    return played == 0 ? seconds : -1;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void BM_OpenPlayLongAgainstShort(benchmark::State& state)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("TONWERK_AUDIO", "sdl", 1);
    TScratch scratch;
    const std::string shortName = (scratch.Path() / "second.wav").string();
    const std::string longName = (scratch.Path() / "gibibyte.wav").string();
    if (!WriteNoise(shortName, Rate) || !WriteNoise(longName, LongFileBytes / FrameBytes)) {
        state.SkipWithError("the files could not be written");
        return;
    }

    std::vector<double> shortTimes;
    std::vector<double> longTimes;
    for (auto _ : state) {
        const double shortSeconds = OpenAndPlay(shortName);
        const double longSeconds = OpenAndPlay(longName);
        if (shortSeconds < 0 || longSeconds < 0) {
            state.SkipWithError("open or play failed");
            return;
        }
        shortTimes.push_back(shortSeconds);
        longTimes.push_back(longSeconds);
        state.SetIterationTime(shortSeconds + longSeconds);
    }
    const double shortMedian = Median(shortTimes);
    const double longMedian = Median(longTimes);
    state.counters["short_ms"] = shortMedian * 1000;
    state.counters["long_ms"] = longMedian * 1000;
    state.counters["long_over_short"] = longMedian / shortMedian;
    state.counters["long_file_MiB"] = static_cast<double>(fs::file_size(longName)) / (1024.0 * 1024.0);
}
BENCHMARK(BM_OpenPlayLongAgainstShort)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
