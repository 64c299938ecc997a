// The file that a sound fuzz target hands each input to the library as: one scratch folder per
// run, removed at its end, and the input's bytes written anew as one wave file in it.
#pragma once

#include <mmsystem/MMSystem.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fuzz_input {

inline std::filesystem::path& Folder()
{
    static std::filesystem::path folder;
    return folder;
}

inline std::filesystem::path File() { return Folder() / "input.wav"; }

// Once, from LLVMFuzzerInitialize: the scratch folder, named from the prefix.
inline void MakeFolder(const char* prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    Folder() = pattern;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(Folder(), ignored);
    });
}

// The input as the file's whole content; aborts when it cannot be written.
inline void Write(const std::uint8_t* data, std::size_t size)
{
    std::ofstream out(File(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", File().c_str());
        std::abort();
    }
}

// The file opened as a waveaudio element with the given flags besides the element's; 0 when the
// library refuses it.
inline MCIDEVICEID OpenDevice(DWORD flags)
{
    const std::string name = File().string();
    MCI_OPEN_PARMS parms{0, 0, "waveaudio", name.c_str(), nullptr};
    if (mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT | flags, reinterpret_cast<DWORD_PTR>(&parms)) != 0)
        return 0;
    return parms.wDeviceID;
}

inline void CloseDevice(MCIDEVICEID device, DWORD flags)
{
    MCI_GENERIC_PARMS parms{0};
    mciSendCommandA(device, MCI_CLOSE, flags, reinterpret_cast<DWORD_PTR>(&parms));
}

} // namespace fuzz_input
