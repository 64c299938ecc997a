// The samples of a recording, kept in a temporary file while the recording lasts.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <mmsystem/MMSystem.h>

#include "WaveFormat.h"

namespace mmsystem {

class TRecordingFile {
public:
    // A new, empty file in the system's folder for temporary files. It has no name there: it is
    // removed as soon as it is made and goes away with its descriptor, even if the process dies.
    static MCIERROR Create(std::unique_ptr<TRecordingFile>& file);

    ~TRecordingFile();
    TRecordingFile(const TRecordingFile&) = delete;
    TRecordingFile& operator=(const TRecordingFile&) = delete;

    // Appends raw sample bytes; false when they could not all be written.
    bool Append(const void* bytes, std::size_t size);
    std::uint64_t Size() const { return FSize.load(); }

    // Writes the samples as a RIFF WAVE PCM file of the format, completely or not at all: the
    // file is written in the target's folder and renamed onto the target once it is complete and
    // on the disk. A symbolic link is written through to the file it names; a read-only file is
    // refused and left as it was; a file replaced keeps its permissions.
    MCIERROR SaveAsWave(const std::string& path, const TWaveFormat& format) const;

private:
    explicit TRecordingFile(int descriptor) : FDescriptor(descriptor) {}

    int FDescriptor;
    std::atomic<std::uint64_t> FSize{0};
};

} // namespace mmsystem
