// Plays and records through the multimedia library the way the sound panel does, for the sound
// server benchmark (sound_server_bench.sh), which measures it side by side with paplay and parec.
//
//   tonwerk_sound_client play FILE             play with a notice, close on the successful notice
//   tonwerk_sound_client record SECONDS FILE   record 44.1 kHz 16-bit stereo, stop, save, close
//   tonwerk_sound_client latency FILE COUNT    how long MCI_STOP, MCI_PAUSE and MCI_CLOSE take to
//                                              return during a playback of FILE and during a
//                                              recording, COUNT times each; and MCI_SEEK during
//                                              a playback, COUNT seeks in a row as a drag of the
//                                              position track bar makes them
//   tonwerk_sound_client recover               the search for takes that killed recordings left
//                                              behind, as a program's first device open runs it
//
// Prints key=value lines; exits non-zero when a command fails.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include <vcl/Messages.h>

#include <mmsystem/Diagnostics.h>
#include <mmsystem/MMSystem.h>
#include <mmsystem/Recovery.h>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The longest wait for a notice; beyond it the run counts as failed.
constexpr auto Patience = 60s;
// How far into a playback or recording the latency is measured: well after the first sound.
constexpr auto IntoTheSound = 300ms;

// A failed command: what was asked and the library's text for the error.
std::runtime_error CommandError(const std::string& what, MCIERROR code)
{
    char text[512] = "";
    mciGetErrorStringA(code, text, sizeof text);
    return std::runtime_error(what + ": " + text);
}

void Check(MCIERROR code, const char* what)
{
    if (code != 0)
        throw CommandError(what, code);
}

// The window that receives MM_MCINOTIFY, as the panel's frame does.
class TNoticeWindow {
public:
    TNoticeWindow() : FHandle(AllocateHWnd(TWndMethod(this, &TNoticeWindow::WndProc))) {}
    ~TNoticeWindow() { DeallocateHWnd(FHandle); }
    TNoticeWindow(const TNoticeWindow&) = delete;
    TNoticeWindow& operator=(const TNoticeWindow&) = delete;

    DWORD_PTR Callback() const { return reinterpret_cast<DWORD_PTR>(FHandle); }

    // Dispatches posted messages until a notice arrives; its code, or 0 after Patience.
    WPARAM WaitForNotice()
    {
        const auto deadline = Clock::now() + Patience;
        while (FCode == 0 && Clock::now() < deadline) {
            if (WaitPostedMessage(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())))
                DispatchPostedMessages();
        }
        const WPARAM code = FCode;
        FCode = 0;
        return code;
    }

private:
    void WndProc(TMessage& message)
    {
        if (message.Msg == MM_MCINOTIFY)
            FCode = message.WParam;
    }

    HWND FHandle;
    WPARAM FCode = 0;
};

// Keeps the message queue served for a while, as the user-interface thread would.
void ServeMessagesFor(Clock::duration span)
{
    const auto end = Clock::now() + span;
    for (auto now = Clock::now(); now < end; now = Clock::now()) {
        if (WaitPostedMessage(std::chrono::duration_cast<std::chrono::milliseconds>(end - now) + 1ms))
            DispatchPostedMessages();
    }
}

void Generic(MCIDEVICEID device, UINT command, const char* what)
{
    MCI_GENERIC_PARMS parms{};
    Check(mciSendCommandA(device, command, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&parms)), what);
}

MCIDEVICEID OpenFile(const std::string& name)
{
    MCI_OPEN_PARMS parms{0, 0, nullptr, name.c_str(), nullptr};
    Check(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_ELEMENT | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&parms)), "open");
    return parms.wDeviceID;
}

MCIDEVICEID OpenRecording()
{
    MCI_OPEN_PARMS parms{0, 0, "waveaudio", "", nullptr};
    Check(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&parms)),
          "open a recording");
    MCI_WAVE_SET_PARMS format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = 44100;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = format.nBlockAlign * format.nSamplesPerSec;
    const DWORD flags = MCI_WAIT | MCI_WAVE_SET_FORMATTAG | MCI_WAVE_SET_CHANNELS | MCI_WAVE_SET_SAMPLESPERSEC |
                        MCI_WAVE_SET_AVGBYTESPERSEC | MCI_WAVE_SET_BLOCKALIGN | MCI_WAVE_SET_BITSPERSAMPLE;
    Check(mciSendCommandA(parms.wDeviceID, MCI_SET, flags, reinterpret_cast<DWORD_PTR>(&format)), "set the format");
    return parms.wDeviceID;
}

void Play(MCIDEVICEID device, const TNoticeWindow& window)
{
    MCI_PLAY_PARMS parms{window.Callback(), 0, 0};
    Check(mciSendCommandA(device, MCI_PLAY, MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&parms)), "play");
}

void Record(MCIDEVICEID device)
{
    MCI_RECORD_PARMS parms{};
    Check(mciSendCommandA(device, MCI_RECORD, 0, reinterpret_cast<DWORD_PTR>(&parms)), "record");
}

MCI_WAVE_STATISTICS Statistics(MCIDEVICEID device)
{
    MCI_WAVE_STATISTICS statistics{};
    Check(mciGetWaveStatistics(device, &statistics), "statistics");
    return statistics;
}

DWORD Mode(MCIDEVICEID device)
{
    MCI_STATUS_PARMS parms{};
    parms.dwItem = MCI_STATUS_MODE;
    Check(mciSendCommandA(device, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&parms)), "status");
    return static_cast<DWORD>(parms.dwReturn);
}

double Milliseconds(Clock::duration span) { return std::chrono::duration<double, std::milli>(span).count(); }

int PlayToTheEnd(const std::string& name)
{
    TNoticeWindow window;
    const MCIDEVICEID device = OpenFile(name);
    const auto start = Clock::now();
    Play(device, window);
    const WPARAM code = window.WaitForNotice();
    const auto noticed = Clock::now();
    const MCI_WAVE_STATISTICS statistics = Statistics(device);
    Generic(device, MCI_CLOSE, "close");
    std::printf("notice=%s notice_ms=%.1f underrun_frames=%llu\n", code == MCI_NOTIFY_SUCCESSFUL ? "successful" : "other",
                Milliseconds(noticed - start), static_cast<unsigned long long>(statistics.UnderrunFrames));
    return code == MCI_NOTIFY_SUCCESSFUL ? 0 : 1;
}

int RecordFor(double seconds, const std::string& name)
{
    const MCIDEVICEID device = OpenRecording();
    Record(device);
    ServeMessagesFor(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)));
    Generic(device, MCI_STOP, "stop");
    const MCI_WAVE_STATISTICS statistics = Statistics(device);
    MCI_SAVE_PARMS save{0, name.c_str()};
    Check(mciSendCommandA(device, MCI_SAVE, MCI_SAVE_FILE | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&save)), "save");
    Generic(device, MCI_CLOSE, "close");
    std::printf("recorded_frames=%llu lost_frames=%llu\n", static_cast<unsigned long long>(statistics.FramesRecorded),
                static_cast<unsigned long long>(statistics.LostFrames));
    return 0;
}

// ---- latency ----

struct TSituation {
    const char* Name;
    DWORD Mode; // what the device reports while the sound runs
    MCIDEVICEID (*Start)(const std::string& file, const TNoticeWindow& window);
};

MCIDEVICEID StartPlayback(const std::string& file, const TNoticeWindow& window)
{
    const MCIDEVICEID device = OpenFile(file);
    Play(device, window);
    return device;
}

MCIDEVICEID StartRecording(const std::string&, const TNoticeWindow&)
{
    const MCIDEVICEID device = OpenRecording();
    Record(device);
    return device;
}

struct TTimedCommand {
    const char* Name;
    UINT Command;
};

// Starts the sound, lets it run, and times the command; closes the device afterwards.
double TimeOnce(const TSituation& situation, const TTimedCommand& timed, const std::string& file)
{
    TNoticeWindow window;
    const MCIDEVICEID device = situation.Start(file, window);
    ServeMessagesFor(IntoTheSound);
    if (Mode(device) != situation.Mode)
        throw std::runtime_error(std::string("the ") + situation.Name + " did not run");
    MCI_GENERIC_PARMS parms{};
    const auto start = Clock::now();
    const MCIERROR result = mciSendCommandA(device, timed.Command, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&parms));
    const auto span = Clock::now() - start;
    Check(result, timed.Name);
    if (timed.Command != MCI_CLOSE)
        Generic(device, MCI_CLOSE, "close");
    return Milliseconds(span);
}

// Seeks of one playback in a row, SeekInterval apart, each to another place, as a drag does.
constexpr auto SeekInterval = 50ms;

std::vector<double> TimeSeeks(const std::string& file, int count)
{
    TNoticeWindow window;
    const MCIDEVICEID device = StartPlayback(file, window);
    ServeMessagesFor(IntoTheSound);
    if (Mode(device) != MCI_MODE_PLAY)
        throw std::runtime_error("the playback did not run");
    std::vector<double> spans;
    for (int i = 0; i < count; ++i) {
        MCI_SEEK_PARMS parms{};
        parms.dwTo = static_cast<DWORD>(1000 + 100 * (i % 20));
        const auto start = Clock::now();
        const MCIERROR result = mciSendCommandA(device, MCI_SEEK, MCI_TO | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&parms));
        spans.push_back(Milliseconds(Clock::now() - start));
        Check(result, "seek");
        if (Mode(device) != MCI_MODE_PLAY)
            throw std::runtime_error("the playback did not go on after a seek");
        ServeMessagesFor(SeekInterval);
    }
    Generic(device, MCI_CLOSE, "close");
    return spans;
}

void PrintSpread(const char* during, const char* command, std::vector<double> spans)
{
    std::sort(spans.begin(), spans.end());
    const std::size_t middle = spans.size() / 2;
    const double median = spans.size() % 2 == 1 ? spans[middle] : (spans[middle - 1] + spans[middle]) / 2;
    std::printf("during=%s command=%s count=%zu min_ms=%.2f median_ms=%.2f max_ms=%.2f\n", during, command, spans.size(),
                spans.front(), median, spans.back());
    std::fflush(stdout);
}

int MeasureLatency(const std::string& file, int count)
{
    static const TSituation situations[] = {{"playback", MCI_MODE_PLAY, StartPlayback},
                                            {"recording", MCI_MODE_RECORD, StartRecording}};
    static const TTimedCommand commands[] = {{"stop", MCI_STOP}, {"pause", MCI_PAUSE}, {"close", MCI_CLOSE}};
    for (const TSituation& situation : situations) {
        for (const TTimedCommand& command : commands) {
            std::vector<double> spans;
            for (int i = 0; i < count; ++i)
                spans.push_back(TimeOnce(situation, command, file));
            PrintSpread(situation.Name, command.Name, spans);
        }
    }
    PrintSpread("playback", "seek", TimeSeeks(file, count));
    return 0;
}

int Recover()
{
    for (const std::string& path : mciGetRecoveredRecordings())
        std::printf("recovered_file=%s\n", path.c_str());
    const MCI_RECOVERY_STATISTICS statistics = mciGetRecoveryStatistics();
    std::printf("recovered=%u held=%u unreadable=%u search_us=%llu\n", statistics.Recovered, statistics.HeldElsewhere,
                statistics.Unreadable, static_cast<unsigned long long>(statistics.Microseconds));
    return 0;
}

int Usage()
{
    std::fprintf(stderr, "usage: tonwerk_sound_client play FILE | record SECONDS FILE | latency FILE COUNT | recover\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 2 && args[0] == "play")
            return PlayToTheEnd(args[1]);
        if (args.size() == 3 && args[0] == "record")
            return RecordFor(std::stod(args[1]), args[2]);
        if (args.size() == 3 && args[0] == "latency")
            return MeasureLatency(args[1], std::stoi(args[2]));
        if (args.size() == 1 && args[0] == "recover")
            return Recover();
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "tonwerk_sound_client: %s\n", error.what());
        return 1;
    } catch (const std::logic_error&) { // a number that does not parse
        return Usage();
    }
    return Usage();
}
