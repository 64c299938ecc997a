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

#include "FuzzInput.h"

namespace {

using namespace std::chrono_literals;

// Far longer than any play of a tenth of a second takes with the disk driver at full speed.
constexpr auto EndBound = 5s;
constexpr DWORD PlayedMilliseconds = 100;

// Receives the play's end notice.
struct TEndWatch {
    bool Ended = false;
    void WndProc(TMessage& message)
    {
        if (message.Msg == MM_MCINOTIFY)
            Ended = true;
    }
};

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

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // SDL's disk driver at full speed into nothing; no sound server is asked.
    setenv("TONWERK_AUDIO", "sdl", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    fuzz_input::MakeFolder("tonwerk-sound-fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz_input::Write(data, size);
    const MCIDEVICEID device = fuzz_input::OpenDevice(0);
    if (device == 0)
        return 0;
    TEndWatch watch;
    HWND window = AllocateHWnd(TWndMethod(&watch, &TEndWatch::WndProc));
    if (Play(device, window) == 0)
        AwaitEnd(watch);
    fuzz_input::CloseDevice(device, 0);
    DispatchPostedMessages();  // what the close posted
    DeallocateHWnd(window);
    return 0;
}
