// A process that records, or looks for takes left behind, through the multimedia library's public
// interface, for the tests that kill a recording process and look at what the next one finds.
//
//   mmsystem_take_child record CHANNELS RATE BITS [--unwatched]
//       opens a recording, prints "staged PATH" (empty for a temporary file) and "fallback CODE",
//       records, prints "recording", then every 20 ms "frames N" (the frames recorded; not with
//       --unwatched, which leaves the input to deliver in its large pieces) and carries out the
//       commands that come on standard input, one a line:
//         stop        MCI_STOP, then prints "stopped N"
//         save NAME   MCI_SAVE, then prints "saved RESULT"
//         close       MCI_CLOSE, then prints "closed"
//         exit        ends the process with the device as it is (the library closes it at exit)
//   mmsystem_take_child recover
//       runs the search for takes left behind; prints "recovered PATH" for each take found, then
//       "searched recovered=N held=N unreadable=N microseconds=N"
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include <mmsystem/Diagnostics.h>
#include <mmsystem/MMSystem.h>
#include <mmsystem/Recovery.h>

namespace {

constexpr int ReportMilliseconds = 20;

void Say(const std::string& line)
{
    std::cout << line << std::endl;
}

MCIDEVICEID OpenRecording(int channels, int rate, int bits)
{
    MCI_OPEN_PARMS open{0, 0, "waveaudio", "", nullptr};
    if (mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&open)) != 0)
        return 0;
    MCI_WAVE_SET_PARMS format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<std::uint16_t>(channels);
    format.nSamplesPerSec = static_cast<DWORD>(rate);
    format.wBitsPerSample = static_cast<std::uint16_t>(bits);
    format.nBlockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    format.nAvgBytesPerSec = format.nBlockAlign * format.nSamplesPerSec;
    if (mciSendCommandA(open.wDeviceID, MCI_SET, 0x3F0002, reinterpret_cast<DWORD_PTR>(&format)) != 0)
        return 0;
    return open.wDeviceID;
}

std::uint64_t FramesRecorded(MCIDEVICEID device)
{
    MCI_WAVE_STATISTICS statistics{};
    mciGetWaveStatistics(device, &statistics);
    return statistics.FramesRecorded;
}

MCIERROR Generic(MCIDEVICEID device, UINT command)
{
    MCI_GENERIC_PARMS parms{};
    return mciSendCommandA(device, command, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&parms));
}

// Carries out one command line; false when the process is to end.
bool Carry(MCIDEVICEID device, const std::string& line)
{
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "stop") {
        Generic(device, MCI_STOP);
        Say("stopped " + std::to_string(FramesRecorded(device)));
    } else if (command == "save") {
        std::string name;
        std::getline(words >> std::ws, name);
        MCI_SAVE_PARMS save{0, name.c_str()};
        Say("saved " + std::to_string(mciSendCommandA(device, MCI_SAVE, MCI_SAVE_FILE | MCI_WAIT,
                                                      reinterpret_cast<DWORD_PTR>(&save))));
    } else if (command == "close") {
        Generic(device, MCI_CLOSE);
        Say("closed");
    } else if (command == "exit") {
        return false;
    }
    return true;
}

int Record(int channels, int rate, int bits, bool watched)
{
    const MCIDEVICEID device = OpenRecording(channels, rate, bits);
    if (device == 0)
        return 1;
    MCI_RECORDING_STAGING staging{};
    mciGetRecordingStaging(device, &staging);
    Say("staged " + staging.StagedFile);
    Say("fallback " + std::to_string(staging.FallbackReason));
    MCI_RECORD_PARMS record{};
    if (mciSendCommandA(device, MCI_RECORD, 0, reinterpret_cast<DWORD_PTR>(&record)) != 0)
        return 1;
    Say("recording");
    bool recording = true;
    std::string input; // what came on standard input, not yet carried out
    for (;;) {
        for (std::size_t end = input.find('\n'); end != std::string::npos; end = input.find('\n')) {
            const std::string line = input.substr(0, end);
            input.erase(0, end + 1);
            if (!Carry(device, line))
                return 0;
            recording = recording && line != "stop" && line != "close";
        }
        pollfd ready{STDIN_FILENO, POLLIN, 0};
        if (poll(&ready, 1, ReportMilliseconds) > 0) {
            char chunk[256];
            const ssize_t count = read(STDIN_FILENO, chunk, sizeof chunk);
            if (count <= 0)
                return 0;
            input.append(chunk, static_cast<std::size_t>(count));
        } else if (recording && watched) {
            Say("frames " + std::to_string(FramesRecorded(device)));
        }
    }
}

int Recover()
{
    for (const std::string& path : mciGetRecoveredRecordings())
        Say("recovered " + path);
    const MCI_RECOVERY_STATISTICS statistics = mciGetRecoveryStatistics();
    std::ostringstream line;
    line << "searched recovered=" << statistics.Recovered << " held=" << statistics.HeldElsewhere
         << " unreadable=" << statistics.Unreadable << " microseconds=" << statistics.Microseconds;
    Say(line.str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "record" && (argc == 5 || argc == 6))
        return Record(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                      argc == 5 || std::string(argv[5]) != "--unwatched");
    if (command == "recover" && argc == 2)
        return Recover();
    std::cerr << "usage: mmsystem_take_child record CHANNELS RATE BITS [--unwatched] | recover\n";
    return 2;
}
