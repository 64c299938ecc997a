#include "RecordingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

namespace mmsystem {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t WaveHeaderBytes = 44;
// The samples lie in the recording's file where they lie in the wave file, after room for its
// header: the kernel copies whole pages then, which is far faster than copying to another offset.
constexpr off_t SamplesOffset = WaveHeaderBytes;
// A RIFF file counts its size in 32 bits; the header of a PCM wave file takes 44 bytes of them.
constexpr std::uint64_t MaximumWaveData = 0xFFFFFFFFull - WaveHeaderBytes;
// Where the kernel cannot copy between the two files, the body goes through a buffer this large.
constexpr std::size_t BufferedCopyBytes = 1024 * 1024;
// The most one copy_file_range call is asked for; the kernel caps a call at about 2 GiB anyway.
constexpr std::uint64_t KernelCopyStepBytes = 1ull << 30;
// The number of symbolic links followed before the name counts as a loop, as the kernel does.
constexpr int MaximumLinkHops = 40;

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
    case ELOOP:
        return MCIERR_SAVE_LINK_LOOP;
    default:
        return MCIERR_SAVE_WRITE;
    }
}

// ---- the target ----

// The file a name stands for once every symbolic link in its last part is followed, the way cp
// writes through a link; the name itself when it names nothing (yet).
MCIERROR FollowLinks(fs::path name, fs::path& file)
{
    for (int hop = 0; hop <= MaximumLinkHops; ++hop) {
        struct stat status {};
        if (lstat(name.c_str(), &status) != 0) {
            if (errno == ELOOP) // among the folders of the name
                return MCIERR_SAVE_LINK_LOOP;
            file = name; // new, or a folder that is missing: making the file tells which
            return 0;
        }
        if (!S_ISLNK(status.st_mode)) {
            file = name;
            return 0;
        }
        std::error_code error;
        const fs::path target = fs::read_symlink(name, error);
        if (error)
            return MCIERR_SAVE_WRITE;
        name = target.is_absolute() ? target : name.parent_path() / target;
    }
    return MCIERR_SAVE_LINK_LOOP;
}

struct TTargetFile {
    bool Exists = false;
    mode_t Mode = 0; // the permission bits of the existing file, which its replacement keeps
};

// The superuser may write to any file, so a file without any write permission bit counts as
// read-only for everyone.
bool IsReadOnly(const fs::path& file, mode_t mode)
{
    if ((mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return true;
    return faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EPERM);
}

MCIERROR InspectTarget(const fs::path& file, TTargetFile& target)
{
    struct stat status {};
    if (stat(file.c_str(), &status) != 0)
        return 0;
    if (S_ISDIR(status.st_mode))
        return MCIERR_SAVE_TARGET_IS_FOLDER;
    if (IsReadOnly(file, status.st_mode))
        return MCIERR_SAVE_READ_ONLY;
    target.Exists = true;
    target.Mode = status.st_mode & 07777;
    return 0;
}

// ---- the file being written ----

// A hidden name beside the target that no other save uses.
std::string HiddenName(const fs::path& target)
{
    static std::atomic<unsigned> counter{0};
    const fs::path folder = target.has_parent_path() ? target.parent_path() : ".";
    return (folder / ("." + target.filename().string() + "." + std::to_string(getpid()) + "-" +
                      std::to_string(counter++) + ".tmp"))
        .string();
}

// The new content of a target, written in the target's folder and put in its place only when
// complete. Where the file system allows it the file has no name until then, so that a process
// that dies while writing leaves nothing behind; elsewhere it has a hidden name from the start.
class TStagedFile {
public:
    TStagedFile() = default;
    ~TStagedFile()
    {
        if (FDescriptor >= 0)
            close(FDescriptor);
        if (!FName.empty())
            unlink(FName.c_str());
    }
    TStagedFile(const TStagedFile&) = delete;
    TStagedFile& operator=(const TStagedFile&) = delete;

    MCIERROR Create(const fs::path& target)
    {
        const fs::path folder = target.has_parent_path() ? target.parent_path() : ".";
        FDescriptor = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (FDescriptor >= 0)
            return 0;
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return CreateError(errno);
        return CreateNamed(target);
    }

    int Descriptor() const { return FDescriptor; }

    // Puts the complete file in the target's place.
    MCIERROR Publish(const fs::path& target)
    {
        if (FName.empty()) {
            if (MCIERROR error = LinkBeside(target); error != 0)
                return error;
        }
        const bool closed = close(FDescriptor) == 0;
        FDescriptor = -1;
        if (!closed)
            return MCIERR_SAVE_WRITE;
        // A link cannot replace an existing file; a rename can, in one step.
        if (rename(FName.c_str(), target.c_str()) != 0)
            return CreateError(errno);
        FName.clear();
        return 0;
    }

private:
    MCIERROR CreateNamed(const fs::path& target)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = HiddenName(target);
            FDescriptor = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (FDescriptor >= 0) {
                FName = std::move(name);
                return 0;
            }
            if (errno != EEXIST)
                return CreateError(errno);
        }
        return MCIERR_SAVE_WRITE;
    }

    // Gives the unnamed file a hidden name beside the target, the step before the rename.
    MCIERROR LinkBeside(const fs::path& target)
    {
        const std::string self = "/proc/self/fd/" + std::to_string(FDescriptor);
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = HiddenName(target);
            int linked = linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
            if (linked != 0 && errno == ENOENT) // no /proc: the direct way needs a privilege
                linked = linkat(FDescriptor, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
            if (linked == 0) {
                FName = std::move(name);
                return 0;
            }
            if (errno != EEXIST)
                return CreateError(errno);
        }
        return MCIERR_SAVE_WRITE;
    }

    int FDescriptor = -1;
    std::string FName; // the file's hidden name, while it has one
};

// ---- the wave file ----

void PutLe16(unsigned char* at, std::uint16_t value)
{
    at[0] = static_cast<unsigned char>(value);
    at[1] = static_cast<unsigned char>(value >> 8);
}

void PutLe32(unsigned char* at, std::uint32_t value)
{
    PutLe16(at, static_cast<std::uint16_t>(value));
    PutLe16(at + 2, static_cast<std::uint16_t>(value >> 16));
}

// The RIFF header, format chunk and data chunk header of a PCM wave file whose data chunk holds
// dataBytes bytes, followed by a pad byte when their number is odd.
std::array<unsigned char, WaveHeaderBytes> WaveHeader(const TWaveFormat& format, std::uint32_t dataBytes)
{
    std::array<unsigned char, WaveHeaderBytes> header{};
    unsigned char* at = header.data();
    std::copy_n("RIFF", 4, at);
    PutLe32(at + 4, static_cast<std::uint32_t>(WaveHeaderBytes - 8 + dataBytes + (dataBytes & 1)));
    std::copy_n("WAVEfmt ", 8, at + 8);
    PutLe32(at + 16, 16);
    PutLe16(at + 20, WAVE_FORMAT_PCM);
    PutLe16(at + 22, format.Channels);
    PutLe32(at + 24, format.SamplesPerSec);
    PutLe32(at + 28, format.AvgBytesPerSec());
    PutLe16(at + 32, format.BlockAlign());
    PutLe16(at + 34, format.BitsPerSample);
    std::copy_n("data", 4, at + 36);
    PutLe32(at + 40, dataBytes);
    return header;
}

// The reasons for which the kernel declines to copy between two files, where a plain copy works.
bool KernelDeclinesCopy(int error)
{
    return error == EXDEV || error == ENOSYS || error == EINVAL || error == EOPNOTSUPP;
}

bool CopyThroughBuffer(int source, off_t from, int target, off_t to, std::uint64_t size)
{
    std::vector<char> buffer(BufferedCopyBytes);
    while (size > 0) {
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size));
        const ssize_t read = pread(source, buffer.data(), wanted, from);
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0 || !WriteAll(target, buffer.data(), static_cast<std::size_t>(read), to))
            return false;
        from += read;
        to += read;
        size -= static_cast<std::uint64_t>(read);
    }
    return true;
}

// Copies size bytes from the offset 'at' of source to the same offset of target, in the kernel
// where it can (no trip through this process, and as fast as cp).
bool CopyBody(int source, int target, off_t at, std::uint64_t size)
{
    off_t from = at;
    off_t to = at;
    while (size > 0) {
        const auto step = static_cast<std::size_t>(std::min(size, KernelCopyStepBytes));
        const ssize_t copied = copy_file_range(source, &from, target, &to, step, 0);
        if (copied < 0 && errno == EINTR)
            continue;
        if (copied < 0 && KernelDeclinesCopy(errno))
            return CopyThroughBuffer(source, from, target, to, size);
        if (copied <= 0) // an error, or the source ended early
            return false;
        size -= static_cast<std::uint64_t>(copied);
    }
    return true;
}

// The raw bytes are the wave file's sample format already: unsigned 8-bit, little-endian 16-bit.
bool WriteWave(int source, std::uint64_t size, int target, const TWaveFormat& format)
{
    const auto dataBytes = static_cast<std::uint32_t>(size);
    const auto header = WaveHeader(format, dataBytes);
    if (!WriteAll(target, header.data(), header.size(), 0) || !CopyBody(source, target, SamplesOffset, size))
        return false;
    const char pad = 0;
    return (dataBytes & 1) == 0 || WriteAll(target, &pad, 1, SamplesOffset + static_cast<off_t>(size));
}

} // namespace

MCIERROR TRecordingFile::Create(std::unique_ptr<TRecordingFile>& file)
{
    std::error_code error;
    const fs::path folder = fs::temp_directory_path(error);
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
    if (!WriteAll(FDescriptor, bytes, size, SamplesOffset + static_cast<off_t>(end)))
        return false;
    FSize.store(end + size);
    return true;
}

MCIERROR TRecordingFile::SaveAsWave(const std::string& path, const TWaveFormat& format) const
{
    if (Size() > MaximumWaveData)
        return MCIERR_RECORDING_TOO_LONG;
    fs::path file;
    if (MCIERROR error = FollowLinks(path, file); error != 0)
        return error;
    TTargetFile target;
    if (MCIERROR error = InspectTarget(file, target); error != 0)
        return error;
    TStagedFile staged;
    if (MCIERROR error = staged.Create(file); error != 0)
        return error;
    if (target.Exists && fchmod(staged.Descriptor(), target.Mode) != 0)
        return MCIERR_SAVE_WRITE;
    if (!WriteWave(FDescriptor, Size(), staged.Descriptor(), format) || fsync(staged.Descriptor()) != 0)
        return MCIERR_SAVE_WRITE;
    return staged.Publish(file);
}

} // namespace mmsystem
