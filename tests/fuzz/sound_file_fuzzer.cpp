// A sound file's bytes opened as a waveaudio element and driven without a sound device: the
// length and the position in each time format, seeks to what the device reports (its length
// included) and one past it, then the first and a middle piece of the sound decoded as the
// playback decodes it for the output (16-bit stereo pieces and their peak level). Aborts where
// the device breaks its own rules: a reported length it refuses as a target, or one past the
// length it takes. sound_play_fuzzer plays through a device.
#include <mmsystem/MMSystem.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "FuzzInput.h"
#include "PeakLevel.h"
#include "SoundFile.h"

namespace {

// The piece a playback reads at a time, and how many of them are decoded from each place.
constexpr std::size_t PieceFrames = 4096;
constexpr int PiecesPerPlace = 3;

[[noreturn]] void Broken(const char* rule, DWORD format, DWORD value)
{
    std::fprintf(stderr, "%s (time format %u, value %u)\n", rule, format, value);
    std::abort();
}

DWORD_PTR Status(MCIDEVICEID device, DWORD item)
{
    MCI_STATUS_PARMS parms{};
    parms.dwItem = item;
    mciSendCommandA(device, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&parms));
    return parms.dwReturn;
}

MCIERROR Seek(MCIDEVICEID device, DWORD flags, DWORD to = 0)
{
    MCI_SEEK_PARMS parms{0, to};
    return mciSendCommandA(device, MCI_SEEK, flags | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&parms));
}

// Where a stopped device stands and what it takes as a target, in one time format.
void DriveStopped(MCIDEVICEID device, DWORD format)
{
    MCI_SET_PARMS set{0, format, 0};
    if (mciSendCommandA(device, MCI_SET, MCI_SET_TIME_FORMAT | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&set)) != 0)
        Broken("a time format was refused", format, 0);
    for (DWORD item : {MCI_STATUS_POSITION, MCI_STATUS_MODE, MCI_STATUS_READY, MCI_WAVE_STATUS_LEVEL})
        Status(device, item);
    const auto length = static_cast<DWORD>(Status(device, MCI_STATUS_LENGTH));
    if (Seek(device, MCI_TO, length) != 0)
        Broken("the reported length was refused as a seek target", format, length);
    if (Status(device, MCI_STATUS_POSITION) != length)
        Broken("a seek to the reported length reads back another position", format, length);
    if (length < 0xFFFFFFFF && Seek(device, MCI_TO, length + 1) != MCIERR_OUT_OF_RANGE)
        Broken("a seek past the reported length was taken", format, length + 1);
    Seek(device, MCI_TO, length / 2);
    Seek(device, MCI_SEEK_TO_START);
    if (Status(device, MCI_STATUS_POSITION) != 0)
        Broken("a seek to the start does not read 0", format, 0);
}

// Pieces from a frame on, into the peak level, as the playback's worker reads them.
void Decode(mmsystem::TSoundFile& file, mmsystem::TPeakLevel& level, std::int64_t from)
{
    if (!file.Seek(from))
        return;
    std::array<std::int16_t, PieceFrames * 2> piece;
    std::int64_t position = from;
    for (int count = 0; count < PiecesPerPlace; ++count) {
        const std::size_t read = file.ReadStereo(piece.data(), PieceFrames);
        if (read > PieceFrames)
            Broken("a read gave more frames than asked for", 0, static_cast<DWORD>(read));
        if (read == 0)
            return;
        level.AddStereo16(static_cast<std::uint64_t>(position), piece.data(), read);
        position += static_cast<std::int64_t>(read);
        level.Peak(static_cast<std::uint64_t>(position), read);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Nothing here plays; should anything try, it finds SDL's silent driver, never a server.
    setenv("TONWERK_AUDIO", "sdl", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    fuzz_input::MakeFolder("tonwerk-sound-file-fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz_input::Write(data, size);
    const MCIDEVICEID device = fuzz_input::OpenDevice(MCI_WAIT);
    if (device == 0)
        return 0;
    for (DWORD format : {MCI_FORMAT_MILLISECONDS, MCI_FORMAT_SAMPLES, MCI_FORMAT_BYTES})
        DriveStopped(device, format);
    fuzz_input::CloseDevice(device, MCI_WAIT);

    std::unique_ptr<mmsystem::TSoundFile> file;
    if (mmsystem::TSoundFile::Open(fuzz_input::File().string(), file) != 0)
        Broken("a file that opened as a device does not open for decoding", 0, 0);
    mmsystem::TPeakLevel level(file->Rate());
    Decode(*file, level, 0);
    Decode(*file, level, file->Frames() / 2);
    return 0;
}
