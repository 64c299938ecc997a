// How the multimedia library keeps up when the sound device is as fast as it can be: SDL's disk
// driver with SDL_DISKAUDIODELAY=0 plays and captures far faster than real time.
//
//   BM_LongRecording/30   records 30 minutes of 44.1 kHz 16-bit stereo; reports the time, the
//                         memory (resident set) during and after, frames lost, and the save.
//   BM_PlaybackFill/10    plays a 10-minute file of the same format; reports how fast the
//                         worker fills the playback buffer, and the frames the device had to
//                         fill with silence because the buffer ran empty.
//   BM_SaveAgainstCopy/60 records an hour of 44.1 kHz 16-bit mono (303 MiB), then times MCI_SAVE
//                         of it against `cp` of the recording's file plus `sync` (and plus an
//                         fsync of the copy only) on the same disk, in pairs; reports the ratios.
//   BM_CopyToOffset       copies 303 MiB of samples written in pieces, as a recording writes them,
//                         to offset 44 of a new file (copy_file_range, then fsync) from offset 44,
//                         80 and 4140 of their file: what the place of a recording's samples costs
//                         its save.
//   BM_TakeWriteCost      the processor time per second of writing 44.1 kHz 16-bit stereo to a file
//                         at a recording worker's pace, for 15 s each: every 2 s (a worker that
//                         waits for a quarter of its ring), every 250 ms, every 500 ms, and every
//                         500 ms with the header rewritten and the file synced once a second (a
//                         staged take).
//   BM_Rf64Recording/4608 records 4.5 GiB of 44.1 kHz 16-bit stereo (7.6 hours), past RIFF's
//                         4 GiB, saves it as an RF64 file and reads the staged take and the saved
//                         file back with sndfile-info and sox; reports the times and the disk used.
//                         Needs about 9.1 GiB free in the folder for temporary files.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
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

// A folder of the benchmark's own, removed at the end. The recording's take goes there too,
// while it exists, and what a recovery would find (the user's state and data folders).
class TScratch {
public:
    TScratch() : FPath(Root() / ("tonwerk-mm-bench-" + std::to_string(getpid())))
    {
        fs::create_directories(FPath);
        setenv("TMPDIR", FPath.c_str(), 1);
        setenv("XDG_STATE_HOME", (FPath / "state").c_str(), 1);
        setenv("XDG_DATA_HOME", (FPath / "data").c_str(), 1);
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

// 16-bit noise of the given length, written in blocks so that the writer needs little memory.
void WriteNoise(const fs::path& path, std::uint64_t frames, int channels, bool wave)
{
    std::mt19937 random(1);
    std::vector<std::int16_t> block(static_cast<std::size_t>(Rate * channels));
    for (auto& sample : block)
        sample = static_cast<std::int16_t>(random());
    if (!wave) {
        std::ofstream out(path, std::ios::binary);
        for (std::uint64_t written = 0; written < frames; written += Rate)
            out.write(reinterpret_cast<const char*>(block.data()),
                      static_cast<std::streamsize>(std::min<std::uint64_t>(Rate, frames - written) * channels * 2));
        return;
    }
    SF_INFO info{};
    info.samplerate = Rate;
    info.channels = channels;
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

// A new recording of 44.1 kHz 16-bit sound; 0 when there is no recording device.
MCIDEVICEID OpenRecording(int channels)
{
    MCI_OPEN_PARMS open{0, 0, "waveaudio", "", nullptr};
    if (mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&open)) != 0)
        return 0;
    MCI_WAVE_SET_PARMS format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<std::uint16_t>(channels);
    format.nSamplesPerSec = Rate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = static_cast<std::uint16_t>(channels * 2);
    format.nAvgBytesPerSec = format.nBlockAlign * Rate;
    mciSendCommandA(open.wDeviceID, MCI_SET, 0x3F0002, reinterpret_cast<DWORD_PTR>(&format));
    return open.wDeviceID;
}

void BM_LongRecording(benchmark::State& state)
{
    const std::uint64_t frames = static_cast<std::uint64_t>(state.range(0)) * 60 * Rate;
    TScratch scratch;
    WriteNoise(scratch.Path() / "input.raw", frames, Channels, false);
    UseFastDiskDriver("/dev/null", scratch.Path() / "input.raw");

    for (auto _ : state) {
        const MCIDEVICEID device = OpenRecording(Channels);
        if (device == 0) {
            state.SkipWithError("no recording device");
            return;
        }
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
    WriteNoise(name, frames, Channels, true);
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

// Runs a program and waits for it; false unless it ran and succeeded.
bool Run(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double SecondsOf(const std::function<bool()>& work, bool& succeeded)
{
    const auto start = Clock::now();
    succeeded = work() && succeeded;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The recording's own file, its take in the takes folder: a padded header, then the samples.
// Empty when it has none.
std::string RecordingFile(MCIDEVICEID device)
{
    MCI_RECORDING_STAGING staging{};
    mciGetRecordingStaging(device, &staging);
    return staging.StagedFile;
}

// MCI_SAVE writes the recording and flushes it to the disk; the peers copy the same bytes, from
// the recording's own file, with cp and flush all (sync) or the copy only (sync FILE). Before
// each timing the disk is flushed and the target removed, so that each run starts from the same
// state; the order rotates.
void BM_SaveAgainstCopy(benchmark::State& state)
{
    constexpr int Pairs = 7;
    constexpr int MonoChannels = 1;
    const std::uint64_t frames = static_cast<std::uint64_t>(state.range(0)) * 60 * Rate;
    TScratch scratch;
    WriteNoise(scratch.Path() / "input.raw", frames, MonoChannels, false);
    UseFastDiskDriver("/dev/null", scratch.Path() / "input.raw");

    for (auto _ : state) {
        const MCIDEVICEID device = OpenRecording(MonoChannels);
        MCI_RECORD_PARMS record{};
        if (device == 0 || mciSendCommandA(device, MCI_RECORD, 0, reinterpret_cast<DWORD_PTR>(&record)) != 0) {
            state.SkipWithError("the recording did not start");
            return;
        }
        while (Statistics(device).FramesRecorded < frames)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        MCI_GENERIC_PARMS generic{};
        mciSendCommandA(device, MCI_STOP, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&generic));

        const std::string saved = (scratch.Path() / "saved.wav").string();
        const std::string copy = (scratch.Path() / "copy.wav").string();
        const std::string source = RecordingFile(device);
        auto save = [&](const std::string& target) {
            MCI_SAVE_PARMS parms{0, target.c_str()};
            return mciSendCommandA(device, MCI_SAVE, MCI_SAVE_FILE | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&parms)) == 0;
        };
        bool succeeded = !source.empty();
        struct TContestant {
            const std::string& Target;
            std::function<bool()> Work;
        };
        const std::vector<TContestant> contestants{
            {saved, [&] { return save(saved); }},
            {copy, [&] { return Run({"cp", source, copy}) && Run({"sync"}); }},
            {copy, [&] { return Run({"cp", source, copy}) && Run({"sync", copy}); }},
        };
        std::vector<std::vector<double>> seconds(contestants.size());
        for (int pair = 0; pair < Pairs; ++pair) {
            for (std::size_t turn = 0; turn < contestants.size(); ++turn) {
                const std::size_t which = (turn + static_cast<std::size_t>(pair)) % contestants.size();
                fs::remove(contestants[which].Target); // each writes a new file
                succeeded = Run({"sync"}) && succeeded;
                seconds[which].push_back(SecondsOf(contestants[which].Work, succeeded));
            }
        }
        const std::uint64_t savedBytes = fs::file_size(saved);
        const std::uint64_t sourceBytes = fs::file_size(source);
        mciSendCommandA(device, MCI_CLOSE, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&generic));
        if (!succeeded || fs::file_size(copy) != sourceBytes) {
            state.SkipWithError("a save or a copy failed");
            return;
        }
        std::vector<double> toSync;
        std::vector<double> toFsync;
        for (int pair = 0; pair < Pairs; ++pair) {
            toSync.push_back(seconds[0][pair] / seconds[1][pair]);
            toFsync.push_back(seconds[0][pair] / seconds[2][pair]);
        }
        state.SetIterationTime(Median(seconds[0]));
        state.counters["saved_MiB"] = MiB(savedBytes);
        state.counters["pairs"] = Pairs;
        state.counters["save_s"] = Median(seconds[0]);
        state.counters["cp_sync_s"] = Median(seconds[1]);
        state.counters["cp_fsync_s"] = Median(seconds[2]);
        state.counters["ratio_to_cp_sync"] = Median(toSync);
        state.counters["ratio_to_cp_sync_min"] = *std::min_element(toSync.begin(), toSync.end());
        state.counters["ratio_to_cp_sync_max"] = *std::max_element(toSync.begin(), toSync.end());
        state.counters["ratio_to_cp_fsync"] = Median(toFsync);
    }
}
BENCHMARK(BM_SaveAgainstCopy)->Arg(60)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// A file of samples at the offset, written in pieces of half a second of 44.1 kHz 16-bit stereo.
void WriteSamplesAt(const fs::path& path, off_t offset, std::uint64_t bytes)
{
    std::vector<char> piece(88200);
    std::mt19937 random(2);
    for (char& byte : piece)
        byte = static_cast<char>(random());
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    for (std::uint64_t written = 0; written < bytes; written += piece.size())
        pwrite(file, piece.data(), piece.size(), offset + static_cast<off_t>(written));
    fsync(file);
    close(file);
}

bool CopyTo44(const fs::path& source, off_t from, std::uint64_t bytes, const fs::path& target)
{
    const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    off_t to = 44;
    bool copied = in >= 0 && out >= 0;
    for (std::uint64_t left = bytes; copied && left > 0;) {
        const ssize_t count = copy_file_range(in, &from, out, &to, static_cast<std::size_t>(std::min<std::uint64_t>(left, 1u << 30)), 0);
        copied = count > 0;
        left -= copied ? static_cast<std::uint64_t>(count) : 0;
    }
    copied = copied && fsync(out) == 0;
    close(in);
    close(out);
    return copied;
}

// Seven rounds, the order rotating, the disk flushed and the target removed before each copy.
void BM_CopyToOffset(benchmark::State& state)
{
    constexpr int Rounds = 7;
    constexpr std::uint64_t Bytes = 303ull * 1024 * 1024;
    const off_t offsets[] = {44, 80, 4140};
    TScratch scratch;
    for (off_t offset : offsets)
        WriteSamplesAt(scratch.Path() / ("from" + std::to_string(offset)), offset, Bytes);
    const fs::path target = scratch.Path() / "copy.wav";
    for (auto _ : state) {
        std::vector<std::vector<double>> seconds(std::size(offsets));
        bool succeeded = true;
        for (int round = 0; round < Rounds; ++round) {
            for (std::size_t turn = 0; turn < std::size(offsets); ++turn) {
                const std::size_t which = (turn + static_cast<std::size_t>(round)) % std::size(offsets);
                fs::remove(target);
                succeeded = Run({"sync"}) && succeeded;
                const fs::path source = scratch.Path() / ("from" + std::to_string(offsets[which]));
                seconds[which].push_back(SecondsOf([&] { return CopyTo44(source, offsets[which], Bytes, target); }, succeeded));
            }
        }
        if (!succeeded) {
            state.SkipWithError("a copy failed");
            return;
        }
        state.SetIterationTime(Median(seconds[0]));
        for (std::size_t i = 0; i < std::size(offsets); ++i) {
            const std::string from = "from_" + std::to_string(offsets[i]);
            state.counters[from + "_s"] = Median(seconds[i]);
            state.counters[from + "_ratio"] = Median(seconds[i]) / Median(seconds[0]);
        }
    }
}
BENCHMARK(BM_CopyToOffset)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

double ProcessorSeconds()
{
    timespec time{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

// Writes what a recording takes in at the pace of real time, a piece per wake-up of a thread that
// waits on a timer, as the capture's worker does; with sync, the header is rewritten and the file
// synced once a second.
void BM_TakeWriteCost(benchmark::State& state)
{
    constexpr int Seconds = 15;
    const auto interval = std::chrono::milliseconds(state.range(0));
    const bool sync = state.range(1) != 0;
    const std::size_t bytesPerSecond = Rate * Channels * 2;
    const std::size_t piece = bytesPerSecond * static_cast<std::size_t>(interval.count()) / 1000;
    std::vector<char> samples(piece, 1);
    const std::vector<char> header(4140, 2);
    TScratch scratch;
    for (auto _ : state) {
        const int file = open((scratch.Path() / "take.wav").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const double start = ProcessorSeconds();
        off_t end = static_cast<off_t>(header.size());
        auto nextSync = Clock::now() + std::chrono::seconds(1);
        for (auto wake = Clock::now() + interval; end < static_cast<off_t>(Seconds * bytesPerSecond); wake += interval) {
            std::this_thread::sleep_until(wake);
            end += pwrite(file, samples.data(), samples.size(), end);
            if (sync && Clock::now() >= nextSync) {
                pwrite(file, header.data(), header.size(), 0);
                fdatasync(file);
                nextSync += std::chrono::seconds(1);
            }
        }
        const double spent = ProcessorSeconds() - start;
        close(file);
        state.SetIterationTime(Seconds);
        state.counters["processor_ms_per_second"] = 1000 * spent / Seconds;
    }
}
BENCHMARK(BM_TakeWriteCost)
    ->Args({2000, 0})
    ->Args({250, 0})
    ->Args({500, 0})
    ->Args({500, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// The standard output of a shell command; empty when it fails.
std::string Output(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char chunk[4096];
        for (std::size_t read; (read = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
            output.append(chunk, read);
        if (pclose(pipe) != 0)
            output.clear();
    }
    return output;
}

// The number after the label in a tool's report; -1 when it has none.
double NumberAfter(const std::string& text, const std::string& label)
{
    const std::size_t at = text.find(label);
    return at == std::string::npos ? -1 : std::atof(text.c_str() + at + label.size());
}

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

void BM_Rf64Recording(benchmark::State& state)
{
    const std::uint64_t frames = static_cast<std::uint64_t>(state.range(0)) * 1024 * 1024 / (Channels * 2);
    TScratch scratch;
    WriteNoise(scratch.Path() / "input.raw", 60ull * Rate, Channels, false); // then silence
    UseFastDiskDriver("/dev/null", scratch.Path() / "input.raw");
    for (auto _ : state) {
        const MCIDEVICEID device = OpenRecording(Channels);
        MCI_RECORD_PARMS record{};
        const auto start = Clock::now();
        if (device == 0 || mciSendCommandA(device, MCI_RECORD, 0, reinterpret_cast<DWORD_PTR>(&record)) != 0) {
            state.SkipWithError("the recording did not start");
            return;
        }
        while (Statistics(device).FramesRecorded < frames)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        MCI_GENERIC_PARMS generic{};
        mciSendCommandA(device, MCI_STOP, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&generic));
        const double recordSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        const MCI_WAVE_STATISTICS statistics = Statistics(device);

        // The staged take as a crash would leave it, then the file saved.
        const fs::path staged = RecordingFile(device);
        const std::string stagedInfo = Output("sndfile-info " + Quoted(staged));
        const fs::path saved = scratch.Path() / "night.wav";
        MCI_SAVE_PARMS save{0, saved.c_str()};
        const auto saveStart = Clock::now();
        const MCIERROR result = mciSendCommandA(device, MCI_SAVE, MCI_SAVE_FILE | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&save));
        const double saveSeconds = std::chrono::duration<double>(Clock::now() - saveStart).count();
        const std::uint64_t diskBytes = fs::file_size(staged) + fs::file_size(saved);
        mciSendCommandA(device, MCI_CLOSE, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&generic));
        if (result != 0) {
            state.SkipWithError("the recording could not be saved");
            return;
        }
        const std::string savedInfo = Output("sndfile-info " + Quoted(saved));
        const std::string soxInfo = Output("sox --i -s " + Quoted(saved));
        const auto readStart = Clock::now();
        const std::string soxRead = Output("sox " + Quoted(saved) + " -n stat 2>&1");
        const double soxSeconds = std::chrono::duration<double>(Clock::now() - readStart).count();

        state.SetIterationTime(recordSeconds);
        const double recorded = static_cast<double>(statistics.FramesRecorded);
        state.counters["recorded_GiB"] = recorded * Channels * 2 / (1024.0 * 1024 * 1024);
        state.counters["recorded_hours"] = recorded / Rate / 3600;
        state.counters["times_real_time"] = recorded / Rate / recordSeconds;
        state.counters["lost_frames"] = static_cast<double>(statistics.LostFrames);
        state.counters["save_s"] = saveSeconds;
        state.counters["disk_GiB"] = static_cast<double>(diskBytes) / (1024.0 * 1024 * 1024);
        state.counters["staged_rf64"] = stagedInfo.find("RF64") != std::string::npos;
        state.counters["staged_frames_ok"] = NumberAfter(stagedInfo, "Frames      :") == recorded;
        state.counters["saved_rf64"] = savedInfo.find("RF64") != std::string::npos;
        state.counters["sndfile_frames_ok"] = NumberAfter(savedInfo, "Frames      :") == recorded;
        state.counters["sox_frames_ok"] = std::atof(soxInfo.c_str()) == recorded;
        state.counters["sox_samples_read_ok"] = NumberAfter(soxRead, "Samples read:") == recorded * Channels;
        state.counters["sox_read_s"] = soxSeconds;
    }
}
BENCHMARK(BM_Rf64Recording)->Arg(4608)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
