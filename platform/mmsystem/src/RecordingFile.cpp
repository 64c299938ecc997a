#include "RecordingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "FileBytes.h"
#include "TakeFolders.h"
#include "WaveHeader.h"

namespace mmsystem {

namespace {

namespace fs = std::filesystem;

// The samples lie after room for a padded header (WaveHeader.h): at the same place within a page
// as in the file saved.
constexpr off_t SamplesOffset = PaddedHeaderBytes;
// The number of symbolic links followed before the name counts as a loop, as the kernel does.
constexpr int MaximumLinkHops = 40;
// How many names a new take tries before its folder counts as unusable.
constexpr int MaximumNameAttempts = 1000;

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

bool IsNoSpace(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

// Why the takes folder cannot hold a new take.
MCIERROR TakeFolderError(int error)
{
    return IsNoSpace(error) ? MCIERR_TAKE_FOLDER_FULL : MCIERR_TAKE_FOLDER_UNUSABLE;
}

// Why a take's samples could not be written.
MCIERROR TakeWriteError(int error)
{
    return IsNoSpace(error) ? MCIERR_RECORDING_DISK_FULL : MCIERR_RECORDING_WRITE;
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

// The new content of a save's target, written in the target's folder and put in its place only
// when complete. Where the file system allows it the file has no name until then, so that a process
// that dies while writing leaves nothing behind; elsewhere it has a hidden name from the start.
class TTargetWriter {
public:
    TTargetWriter() = default;
    ~TTargetWriter()
    {
        if (FDescriptor >= 0)
            close(FDescriptor);
        if (!FName.empty())
            unlink(FName.c_str());
    }
    TTargetWriter(const TTargetWriter&) = delete;
    TTargetWriter& operator=(const TTargetWriter&) = delete;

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

// The raw bytes are the wave file's sample format already: unsigned 8-bit, little-endian 16-bit.
// Below RIFF's limit the file has the classic header; beyond, it is an RF64 file with a padded
// header, and its samples lie where they lie in the recording's file.
bool WriteWave(int source, std::uint64_t size, int target, const TWaveFormat& format)
{
    const std::vector<unsigned char> header = FitsRiff(CompactHeaderBytes, size)
                                                  ? CompactWaveHeader(format, size)
                                                  : PaddedWaveHeader(format, size, std::string());
    const auto samplesAt = static_cast<off_t>(header.size());
    if (!WriteAll(target, header.data(), header.size(), 0) || !CopyBytes(source, SamplesOffset, target, samplesAt, size))
        return false;
    const char pad = 0;
    return (size & 1) == 0 || WriteAll(target, &pad, 1, samplesAt + static_cast<off_t>(size));
}

// Puts the entries of a folder on the disk, so that a name made there outlives a loss of power.
int SyncFolder(const std::string& folder)
{
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return errno;
    const int error = fsync(descriptor) == 0 ? 0 : errno;
    close(descriptor);
    return error;
}

} // namespace

TRecordingFile::TRecordingFile(int descriptor, std::string path, MCIERROR stagingError, std::time_t start)
    : FDescriptor(descriptor), FPath(std::move(path)), FStagingError(stagingError), FStart(start)
{
}

MCIERROR TRecordingFile::Create(std::unique_ptr<TRecordingFile>& file)
{
    const MCIERROR stagingError = CreateStaged(file);
    if (stagingError == 0)
        return 0;
    std::error_code error;
    const fs::path folder = fs::temp_directory_path(error);
    if (error)
        return MCIERR_TEMP_FILE;
    std::string name = (folder / "tonwerk-recording-XXXXXX").string();
    const int descriptor = mkostemp(name.data(), O_CLOEXEC);
    if (descriptor < 0)
        return MCIERR_TEMP_FILE;
    unlink(name.c_str());
    file.reset(new TRecordingFile(descriptor, std::string(), stagingError, std::time(nullptr)));
    return 0;
}

// The new file is made under a name that a recovery removes unless its maker holds the lock, and
// gets the take's own name once it is locked and holds a valid header: no other process ever
// finds a take that is unlocked or incomplete while its maker lives.
MCIERROR TRecordingFile::CreateStaged(std::unique_ptr<TRecordingFile>& file)
{
    static std::atomic<unsigned> counter{0};
    const std::string folder = StagedTakesFolder();
    if (folder.empty())
        return MCIERR_TAKE_FOLDER_UNUSABLE;
    if (const int error = MakeFolders(folder); error != 0)
        return TakeFolderError(error);
    const auto nameFor = [&](const char* prefix) {
        return folder + "/" + prefix + std::to_string(getpid()) + "-" + std::to_string(counter++) + TakeSuffix;
    };
    const std::time_t start = std::time(nullptr);
    const std::vector<unsigned char> header = PaddedWaveHeader(TWaveFormat{}, 0, RecordingTime(start));
    for (int attempt = 0; attempt < MaximumNameAttempts; ++attempt) {
        const std::string made = nameFor(NewTakePrefix);
        const int descriptor = open(made.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (descriptor < 0 && errno == EEXIST)
            continue;
        if (descriptor < 0)
            return TakeFolderError(errno);
        if (!LockTake(descriptor)) { // a recovery has found it and removes it
            close(descriptor);
            continue;
        }
        std::size_t written = 0;
        int error = WriteAll(descriptor, header.data(), header.size(), 0, written);
        std::string name;
        for (int number = 0; error == 0; ++number) {
            name = nameFor(TakePrefix);
            if (link(made.c_str(), name.c_str()) == 0)
                break;
            // EEXIST: a take of a process that had the same number; ENOENT: a recovery removed
            // the new file before it was locked.
            error = errno == EEXIST && number < MaximumNameAttempts ? 0 : errno;
        }
        unlink(made.c_str());
        if (error == 0) {
            file.reset(new TRecordingFile(descriptor, name, 0, start));
            return 0;
        }
        close(descriptor);
        if (error != ENOENT)
            return TakeFolderError(error);
    }
    return MCIERR_TAKE_FOLDER_UNUSABLE;
}

TRecordingFile::~TRecordingFile()
{
    // Unlinked before the lock goes with the descriptor: no one finds a take that this process
    // gave up.
    if (!FPath.empty())
        unlink(FPath.c_str());
    close(FDescriptor);
}

MCIERROR TRecordingFile::SetFormat(const TWaveFormat& format)
{
    if (MCIERROR error = WriteHeader(format, FStart); error != 0)
        return error;
    FFormat = format;
    return 0;
}

MCIERROR TRecordingFile::MarkStart()
{
    const std::time_t now = std::time(nullptr);
    if (MCIERROR error = WriteHeader(FFormat, now); error != 0)
        return error;
    FStart = now;
    return 0;
}

MCIERROR TRecordingFile::WriteHeader(const TWaveFormat& format, std::time_t start)
{
    if (FPath.empty())
        return 0;
    const std::uint64_t size = Size();
    const std::vector<unsigned char> header = PaddedWaveHeader(format, size, RecordingTime(start));
    std::size_t written = 0;
    if (const int error = WriteAll(FDescriptor, header.data(), header.size(), 0, written); error != 0)
        return TakeWriteError(error);
    FHeaderSize = size;
    return 0;
}

MCIERROR TRecordingFile::Append(const void* bytes, std::size_t size)
{
    const std::uint64_t end = FSize.load();
    std::size_t written = 0;
    const int error = WriteAll(FDescriptor, bytes, size, SamplesOffset + static_cast<off_t>(end), written);
    const std::size_t frameBytes = FFormat.BlockAlign();
    FSize.store(end + written / frameBytes * frameBytes);
    return error == 0 ? 0 : TakeWriteError(error);
}

MCIERROR TRecordingFile::Checkpoint(bool sync)
{
    if (FPath.empty())
        return 0;
    if (Size() != FHeaderSize) {
        if (MCIERROR error = WriteHeader(FFormat, FStart); error != 0)
            return error;
    }
    if (!sync || FSyncedSize == FHeaderSize)
        return 0;
    if (fdatasync(FDescriptor) != 0)
        return TakeWriteError(errno);
    FSyncedSize = FHeaderSize;
    if (!FNameOnDisk) {
        if (const int error = SyncFolder(fs::path(FPath).parent_path().string()); error != 0)
            return TakeWriteError(error);
        FNameOnDisk = true;
    }
    return 0;
}

MCIERROR TRecordingFile::SaveAsWave(const std::string& path) const
{
    fs::path file;
    if (MCIERROR error = FollowLinks(path, file); error != 0)
        return error;
    TTargetFile target;
    if (MCIERROR error = InspectTarget(file, target); error != 0)
        return error;
    TTargetWriter writer;
    if (MCIERROR error = writer.Create(file); error != 0)
        return error;
    if (target.Exists && fchmod(writer.Descriptor(), target.Mode) != 0)
        return MCIERR_SAVE_WRITE;
    if (!WriteWave(FDescriptor, Size(), writer.Descriptor(), FFormat) || fsync(writer.Descriptor()) != 0)
        return MCIERR_SAVE_WRITE;
    return writer.Publish(file);
}

} // namespace mmsystem
