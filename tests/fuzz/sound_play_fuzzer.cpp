// A sound file's bytes opened as a waveaudio element, its first tenth of a second (or all of a
// shorter file) played through SDL's disk driver, then closed. Every command is sent without
// MCI_WAIT; the end of the play is awaited as its notice, within a bound. Each input opens a
// sound device and its thread: slow, but the whole way from the file to the output.
// sound_file_fuzzer takes the file's own way, without a device, many times as fast.
#include <mmsystem/MMSystem.h>
#include <vcl/Messages.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace std::chrono_literals;

// Far longer than any play of a tenth of a second takes with the disk driver at full speed.
constexpr auto EndBound = 5s;
constexpr DWORD PlayedMilliseconds = 100;

std::filesystem::path InputFolder;
std::filesystem::path InputFile;

void RemoveInputFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(InputFolder, ignored);
}

// Receives the play's end notice.
struct TEndWatch {
    bool Ended = false;
    void WndProc(TMessage& message)
    {
        if (message.Msg == MM_MCINOTIFY)
            Ended = true;
    }
};

bool WriteInput(const std::uint8_t* data, std::size_t size)
{
    std::ofstream out(InputFile, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

MCIDEVICEID Open()
{
    MCI_OPEN_PARMS parms{0, 0, "waveaudio", InputFile.c_str(), nullptr};
    if (mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, reinterpret_cast<DWORD_PTR>(&parms)) != 0)
        return 0;
    return parms.wDeviceID;
}

// The first PlayedMilliseconds, or the whole sound when it is shorter.
MCIERROR Play(MCIDEVICEID device, HWND notify)
{
    MCI_PLAY_PARMS parms{reinterpret_cast<DWORD_PTR>(notify), 0, PlayedMilliseconds};
    const MCIERROR result = mciSendCommandA(device, MCI_PLAY, MCI_NOTIFY | MCI_FROM | MCI_TO,
                                            reinterpret_cast<DWORD_PTR>(&parms));
    if (result != MCIERR_OUT_OF_RANGE)
        return result;
    return mciSendCommandA(device, MCI_PLAY, MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&parms));
}

void AwaitEnd(const TEndWatch& watch)
{
    const auto deadline = std::chrono::steady_clock::now() + EndBound;
    while (!watch.Ended) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left <= 0ms) {
            std::fprintf(stderr, "the play of %u ms did not end within %lld s\n", PlayedMilliseconds,
                         static_cast<long long>(EndBound.count()));
            std::abort();
        }
        if (WaitPostedMessage(left))
            DispatchPostedMessages();
    }
}

void Close(MCIDEVICEID device)
{
    MCI_GENERIC_PARMS parms{0};
    mciSendCommandA(device, MCI_CLOSE, 0, reinterpret_cast<DWORD_PTR>(&parms));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // SDL's disk driver at full speed into nothing; no sound server is asked.
    setenv("TONWERK_AUDIO", "sdl", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    std::string pattern = (std::filesystem::temp_directory_path() / "tonwerk-sound-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    InputFolder = pattern;
    InputFile = InputFolder / "input.wav";
    std::atexit(RemoveInputFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!WriteInput(data, size)) {
        std::fprintf(stderr, "cannot write %s\n", InputFile.c_str());
        std::abort();
    }
    const MCIDEVICEID device = Open();
    if (device == 0)
        return 0;
    TEndWatch watch;
    HWND window = AllocateHWnd(TWndMethod(&watch, &TEndWatch::WndProc));
    if (Play(device, window) == 0)
        AwaitEnd(watch);
    Close(device);
    DispatchPostedMessages();  // what the close posted
    DeallocateHWnd(window);
    return 0;
}
