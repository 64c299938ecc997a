// The samples of a recording, kept in a file while the recording lasts.
//
// The file is the take's staged file: a wave file of its own in the user's takes folder
// (TakeFolders.h), named, locked for as long as this object lives, and with a header that the
// capture brings up to date, so that a process that dies leaves a take that the next one finds
// again (Recovery.h). Where that folder cannot be used, the samples go to an unnamed file in the
// folder for temporary files instead, which goes away with the process. Either way the samples
// lie where a padded wave header leaves them (WaveHeader.h); the staged file switches to RF64 as
// it outgrows RIFF.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

#include <mmsystem/MMSystem.h>

#include "WaveFormat.h"

namespace mmsystem {

class TRecordingFile {
public:
    // A new, empty file. Fails only when neither kind of file can be made.
    static MCIERROR Create(std::unique_ptr<TRecordingFile>& file);

    // Removes the file.
    ~TRecordingFile();
    TRecordingFile(const TRecordingFile&) = delete;
    TRecordingFile& operator=(const TRecordingFile&) = delete;

    // 0 for a staged file; else why the samples go to a temporary file (MCIERR_TAKE_FOLDER_*).
    MCIERROR StagingError() const { return FStagingError; }
    // The staged file's path; empty for a temporary file.
    const std::string& StagedPath() const { return FPath; }

    // The format and the start of the take, set while no frame has been appended and no capture
    // runs; 0 or the error of the header's write, as for Append.
    const TWaveFormat& Format() const { return FFormat; }
    MCIERROR SetFormat(const TWaveFormat& format);
    // The take begins now: the time by which a recovery names it.
    MCIERROR MarkStart();

    // Appends raw sample bytes in the file's format; 0, or the error (MCIERR_RECORDING_DISK_FULL,
    // MCIERR_RECORDING_WRITE) of a write that failed, which keeps the whole frames it wrote.
    MCIERROR Append(const void* bytes, std::size_t size);
    // The sample bytes held: whole frames only.
    std::uint64_t Size() const { return FSize.load(); }

    // Brings the staged file's header up to date with what the file holds and, with sync, puts
    // header and samples on the disk, so that they outlive a loss of power. Does nothing when
    // nothing changed since, or for a temporary file. 0 or the error, as for Append.
    MCIERROR Checkpoint(bool sync);

    // Writes the samples as a RIFF WAVE PCM file (RF64 past RIFF's 4 GiB) of the format,
    // completely or not at all: the file is written in the target's folder and renamed onto the
    // target once it is complete and on the disk. A symbolic link is written through to the file
    // it names; a read-only file is refused and left as it was; a file replaced keeps its
    // permissions.
    MCIERROR SaveAsWave(const std::string& path) const;

private:
    TRecordingFile(int descriptor, std::string path, MCIERROR stagingError, std::time_t start);
    static MCIERROR CreateStaged(std::unique_ptr<TRecordingFile>& file);
    // The staged file's header for the samples held now, with this format and start.
    MCIERROR WriteHeader(const TWaveFormat& format, std::time_t start);

    const int FDescriptor;
    const std::string FPath; // empty for a temporary file
    const MCIERROR FStagingError;
    TWaveFormat FFormat;
    std::time_t FStart;
    std::atomic<std::uint64_t> FSize{0};
    // The header's state: the capture's worker's while it runs, the command thread's otherwise.
    std::uint64_t FHeaderSize = 0; // what the header says
    std::uint64_t FSyncedSize = 0; // what is on the disk
    bool FNameOnDisk = false;      // the folder's entry of the name is on the disk
};

} // namespace mmsystem
