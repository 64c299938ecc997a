#include "RecordingFile.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

namespace mmsystem {

namespace {

constexpr std::size_t CopyChunkBytes = 64 * 1024; // a whole number of frames of every format
// A RIFF file counts its size in 32 bits; the header of a PCM wave file takes 44 bytes of them.
constexpr std::uint64_t MaximumWaveData = 0xFFFFFFFFull - 44;

bool WriteAll(int descriptor, const void* bytes, std::size_t size, off_t offset)
{
    const auto* data = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t written = pwrite(descriptor, data, size, offset);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
        offset += written;
    }
    return true;
}

MCIERROR CreateError(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return MCIERR_SAVE_FOLDER_MISSING;
    case EACCES:
    case EPERM:
    case EROFS:
        return MCIERR_SAVE_DENIED;
    case EISDIR:
        return MCIERR_SAVE_TARGET_IS_FOLDER;
    default:
        return MCIERR_SAVE_WRITE;
    }
}

// A new file beside the target, named so that it is hidden and never collides with another.
int CreateBeside(const std::filesystem::path& target, std::string& name, MCIERROR& error)
{
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = (folder / ("." + target.filename().string() + "." + std::to_string(getpid()) + "-" +
                          std::to_string(counter++) + ".tmp"))
                   .string();
        const int descriptor = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0)
            return descriptor;
        if (errno != EEXIST) {
            error = CreateError(errno);
            return -1;
        }
    }
    error = MCIERR_SAVE_WRITE;
    return -1;
}

// Writes the WAVE file into the open descriptor; false on any failure.
bool WriteWave(int source, std::uint64_t size, int target, const TWaveFormat& format)
{
    SF_INFO info{};
    info.samplerate = static_cast<int>(format.SamplesPerSec);
    info.channels = format.Channels;
    info.format = SF_FORMAT_WAV | (format.BitsPerSample == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16);
    SNDFILE* wave = sf_open_fd(target, SFM_WRITE, &info, SF_FALSE);
    if (wave == nullptr)
        return false;
    std::vector<char> chunk(CopyChunkBytes);
    bool complete = true;
    for (std::uint64_t offset = 0; complete && offset < size;) {
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), size - offset));
        const ssize_t read = pread(source, chunk.data(), wanted, static_cast<off_t>(offset));
        complete = read == static_cast<ssize_t>(wanted) && sf_write_raw(wave, chunk.data(), read) == read;
        offset += wanted;
    }
    // The raw bytes are the file's sample format already: unsigned 8-bit, little-endian 16-bit.
    return sf_close(wave) == 0 && complete;
}

} // namespace

MCIERROR TRecordingFile::Create(std::unique_ptr<TRecordingFile>& file)
{
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error)
        return MCIERR_TEMP_FILE;
    std::string name = (folder / "tonwerk-recording-XXXXXX").string();
    const int descriptor = mkostemp(name.data(), O_CLOEXEC);
    if (descriptor < 0)
        return MCIERR_TEMP_FILE;
    unlink(name.c_str());
    file.reset(new TRecordingFile(descriptor));
    return 0;
}

TRecordingFile::~TRecordingFile()
{
    close(FDescriptor);
}

bool TRecordingFile::Append(const void* bytes, std::size_t size)
{
    const std::uint64_t end = FSize.load();
    if (!WriteAll(FDescriptor, bytes, size, static_cast<off_t>(end)))
        return false;
    FSize.store(end + size);
    return true;
}

MCIERROR TRecordingFile::SaveAsWave(const std::string& path, const TWaveFormat& format) const
{
    if (Size() > MaximumWaveData)
        return MCIERR_RECORDING_TOO_LONG;
    struct stat status {};
    if (stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
        return MCIERR_SAVE_TARGET_IS_FOLDER;
    std::string temporary;
    MCIERROR error = 0;
    const int target = CreateBeside(path, temporary, error);
    if (target < 0)
        return error;
    bool written = WriteWave(FDescriptor, Size(), target, format) && fsync(target) == 0;
    written = close(target) == 0 && written;
    if (written && rename(temporary.c_str(), path.c_str()) == 0)
        return 0;
    error = written ? CreateError(errno) : MCIERR_SAVE_WRITE;
    unlink(temporary.c_str());
    return error;
}

} // namespace mmsystem
