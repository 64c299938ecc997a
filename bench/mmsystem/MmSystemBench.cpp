// How the multimedia library keeps up when the sound device is as fast as it can be: SDL's disk
// driver with SDL_DISKAUDIODELAY=0 plays and captures far faster than real time.
//
//   BM_LongRecording/30   records 30 minutes of 44.1 kHz 16-bit stereo; reports the time, the
//                         memory (resident set) during and after, frames lost, and the save.
//   BM_PlaybackFill/10    plays a 10-minute file of the same format; reports how fast the
//                         worker fills the playback buffer, and the frames the device had to
//                         fill with silence because the buffer ran empty.
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <mmsystem/Diagnostics.h>
#include <mmsystem/MMSystem.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int Rate = 44100;
constexpr int Channels = 2;
constexpr int FrameBytes = Channels * 2;

// A folder of the benchmark's own, removed at the end. The recording's temporary file goes
// there too, while it exists.
class TScratch {
public:
    TScratch() : FPath(Root() / ("tonwerk-mm-bench-" + std::to_string(getpid())))
    {
        fs::create_directories(FPath);
        setenv("TMPDIR", FPath.c_str(), 1);
    }
    ~TScratch()
    {
        setenv("TMPDIR", Root().c_str(), 1);
        fs::remove_all(FPath);
    }
    const fs::path& Path() const { return FPath; }

private:
    static const fs::path& Root()
    {
        static const fs::path root = fs::temp_directory_path();
        return root;
    }

    fs::path FPath;
};

double MiB(std::uint64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

// A line of /proc/self/status in bytes: "VmRSS" (now) or "VmHWM" (the peak).
std::uint64_t ResidentBytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string name;
    while (status >> name) {
        std::uint64_t kilobytes = 0;
        if (name == field + ":" && status >> kilobytes)
            return kilobytes * 1024;
        status.ignore(1 << 16, '\n');
    }
    return 0;
}

// Noise of the given length, written in blocks so that the writer needs little memory.
void WriteNoise(const fs::path& path, std::uint64_t frames, bool wave)
{
    std::mt19937 random(1);
    std::vector<std::int16_t> block(Rate * Channels);
    for (auto& sample : block)
        sample = static_cast<std::int16_t>(random());
    if (!wave) {
        std::ofstream out(path, std::ios::binary);
        for (std::uint64_t written = 0; written < frames; written += Rate)
            out.write(reinterpret_cast<const char*>(block.data()),
                      static_cast<std::streamsize>(std::min<std::uint64_t>(Rate, frames - written) * FrameBytes));
        return;
    }
    SF_INFO info{};
    info.samplerate = Rate;
    info.channels = Channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    for (std::uint64_t written = 0; file != nullptr && written < frames; written += Rate)
        sf_writef_short(file, block.data(), static_cast<sf_count_t>(std::min<std::uint64_t>(Rate, frames - written)));
    sf_close(file);
}

MCI_WAVE_STATISTICS Statistics(MCIDEVICEID device)
{
    MCI_WAVE_STATISTICS statistics{};
    mciGetWaveStatistics(device, &statistics);
    return statistics;
}

void UseFastDiskDriver(const fs::path& output, const fs::path& input)
{
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    setenv("SDL_DISKAUDIOFILEIN", input.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
}

void BM_LongRecording(benchmark::State& state)
{
    const std::uint64_t frames = static_cast<std::uint64_t>(state.range(0)) * 60 * Rate;
    TScratch scratch;
    WriteNoise(scratch.Path() / "input.raw", frames, false);
    UseFastDiskDriver("/dev/null", scratch.Path() / "input.raw");

    for (auto _ : state) {
        MCI_OPEN_PARMS open{0, 0, "waveaudio", "", nullptr};
        if (mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&open)) != 0) {
            state.SkipWithError("no recording device");
            return;
        }
        const MCIDEVICEID device = open.wDeviceID;
        MCI_WAVE_SET_PARMS format{};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = Channels;
        format.nSamplesPerSec = Rate;
        format.wBitsPerSample = 16;
        format.nBlockAlign = FrameBytes;
        format.nAvgBytesPerSec = FrameBytes * Rate;
        mciSendCommandA(device, MCI_SET, 0x3F0002, reinterpret_cast<DWORD_PTR>(&format));
        MCI_RECORD_PARMS record{};

        const auto start = Clock::now();
        if (mciSendCommandA(device, MCI_RECORD, 0, reinterpret_cast<DWORD_PTR>(&record)) != 0) {
            state.SkipWithError("the recording did not start");
            return;
        }
        std::uint64_t residentAtOneMinute = 0;
        while (Statistics(device).FramesRecorded < frames) {
            if (residentAtOneMinute == 0 && Statistics(device).FramesRecorded >= 60u * Rate)
                residentAtOneMinute = ResidentBytes("VmRSS");
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        MCI_GENERIC_PARMS generic{};
        mciSendCommandA(device, MCI_STOP, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&generic));
        const double recordSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        const std::uint64_t residentAtEnd = ResidentBytes("VmRSS");
        const MCI_WAVE_STATISTICS statistics = Statistics(device);

        const std::string target = (scratch.Path() / "recording.wav").string();
        MCI_SAVE_PARMS save{0, target.c_str()};
        const auto saveStart = Clock::now();
        const MCIERROR saved = mciSendCommandA(device, MCI_SAVE, MCI_SAVE_FILE | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&save));
        const double saveSeconds = std::chrono::duration<double>(Clock::now() - saveStart).count();
        mciSendCommandA(device, MCI_CLOSE, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&generic));
        if (saved != 0) {
            state.SkipWithError("the recording could not be saved");
            return;
        }
        state.SetIterationTime(recordSeconds);
        state.counters["recorded_minutes"] = static_cast<double>(statistics.FramesRecorded) / Rate / 60;
        state.counters["times_real_time"] = static_cast<double>(statistics.FramesRecorded) / Rate / recordSeconds;
        state.counters["lost_frames"] = static_cast<double>(statistics.LostFrames);
        state.counters["rss_after_1_minute_MiB"] = MiB(residentAtOneMinute);
        state.counters["rss_at_end_MiB"] = MiB(residentAtEnd);
        state.counters["peak_rss_MiB"] = MiB(ResidentBytes("VmHWM"));
        state.counters["save_seconds"] = saveSeconds;
        state.counters["saved_MiB"] = MiB(fs::file_size(target));
    }
}
BENCHMARK(BM_LongRecording)->Arg(30)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_PlaybackFill(benchmark::State& state)
{
    const std::uint64_t frames = static_cast<std::uint64_t>(state.range(0)) * 60 * Rate;
    TScratch scratch;
    const std::string name = (scratch.Path() / "long.wav").string();
    WriteNoise(name, frames, true);
    UseFastDiskDriver("/dev/null", scratch.Path() / "input.raw");

    MCI_OPEN_PARMS open{0, 0, nullptr, name.c_str(), nullptr};
    if (mciSendCommandA(0, MCI_OPEN, MCI_OPEN_ELEMENT | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&open)) != 0) {
        state.SkipWithError("the file did not open");
        return;
    }
    const MCIDEVICEID device = open.wDeviceID;
    std::uint64_t underruns = 0;
    for (auto _ : state) {
        MCI_PLAY_PARMS play{};
        const auto start = Clock::now();
        if (mciSendCommandA(device, MCI_PLAY, MCI_FROM | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&play)) != 0) {
            state.SkipWithError("no playback device");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        underruns = Statistics(device).UnderrunFrames;
    }
    MCI_GENERIC_PARMS generic{};
    mciSendCommandA(device, MCI_CLOSE, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&generic));
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(frames) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["underrun_frames_total"] = static_cast<double>(underruns);
}
BENCHMARK(BM_PlaybackFill)->Arg(10)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
