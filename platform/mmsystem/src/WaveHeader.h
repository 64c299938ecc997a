// The headers of the PCM wave files that this library writes.
//
// A compact header is the classic one of 44 bytes. A padded header takes 4140 bytes: the RIFF
// header, room for a ds64 chunk right after it (a JUNK chunk of the same size while the file is
// a RIFF file, as EBU Tech 3306 has it), the format chunk, optionally the time of recording (a
// LIST INFO chunk with ICRD), a JUNK chunk that fills up to the data chunk's header. Its samples
// start at 4096 + 44, where a compact file has them within a page of memory. A file whose RIFF
// chunk outgrows 32 bits is an RF64 file: its 64-bit sizes are in the ds64 chunk.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "WaveFormat.h"

namespace mmsystem {

constexpr std::uint64_t CompactHeaderBytes = 44;
constexpr std::uint64_t PaddedHeaderBytes = 4140;

// True when dataBytes of samples after a header of headerBytes fit a RIFF file; beyond, the file
// must be an RF64 file with a padded header.
bool FitsRiff(std::uint64_t headerBytes, std::uint64_t dataBytes);

// A compact header; dataBytes must fit a RIFF file with it.
std::vector<unsigned char> CompactWaveHeader(const TWaveFormat& format, std::uint64_t dataBytes);

// A padded header, of a RIFF or an RF64 file as the size needs; recorded is the time of recording
// ("2027-01-02 16:30:05") for the LIST INFO chunk, or empty for none.
std::vector<unsigned char> PaddedWaveHeader(const TWaveFormat& format, std::uint64_t dataBytes,
                                            const std::string& recorded);

// The time of recording as a header holds it: the local time, "2027-01-02 16:30:05".
std::string RecordingTime(std::time_t time);

// What a padded header holds.
struct TPaddedHeader {
    TWaveFormat Format;
    std::string Recorded; // empty when it holds no time of recording
};

// Reads the first PaddedHeaderBytes of a file; nothing when they are no padded header of a format
// that a recording can have. The sizes are not looked at: a file that was being written has some
// that are out of date.
std::optional<TPaddedHeader> ReadPaddedWaveHeader(const std::vector<unsigned char>& bytes);

} // namespace mmsystem
