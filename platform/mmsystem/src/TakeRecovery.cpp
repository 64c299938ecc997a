// Finding again the takes that processes left behind in the takes folder: each whose lock is free
// is completed where it lies and moved to the recovered folder in one step, or, between two file
// systems, copied there first. A take whose process lives holds its lock and is only looked at.
#include "TakeRecovery.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>

#include <mmsystem/Diagnostics.h>
#include <mmsystem/Recovery.h>

#include "FileBytes.h"
#include "TakeFolders.h"
#include "WaveHeader.h"

namespace mmsystem {

namespace {

struct TFound {
    std::vector<std::string> Recovered;
    MCI_RECOVERY_STATISTICS Statistics{};
    std::atomic<bool> Done{false}; // set once the search has written the rest
};

// What the search found, for the life of the process: never destroyed, so that exit handlers may
// still ask.
TFound& Found()
{
    static TFound* found = new TFound;
    return *found;
}

std::once_flag& SearchOnce()
{
    static std::once_flag* once = new std::once_flag;
    return *once;
}

class TDescriptor {
public:
    explicit TDescriptor(int descriptor) : FDescriptor(descriptor) {}
    ~TDescriptor()
    {
        if (FDescriptor >= 0)
            close(FDescriptor);
    }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;

    int Get() const { return FDescriptor; }
    bool Valid() const { return FDescriptor >= 0; }

private:
    int FDescriptor;
};

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

bool EndsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::vector<std::string> FolderNames(int folder)
{
    std::vector<std::string> names;
    DIR* listing = fdopendir(dup(folder));
    if (listing == nullptr)
        return names;
    while (const dirent* entry = readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    closedir(listing);
    return names;
}

enum class TLock { Taken, Held, Gone };

// Opens the file of the name and takes its lock: Held when a living process holds it, Gone when the
// name names no file of this kind any more (its process closed it meanwhile).
TLock OpenLocked(int folder, const std::string& name, std::optional<TDescriptor>& file)
{
    file.emplace(openat(folder, name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    struct stat opened {};
    if (!file->Valid() || fstat(file->Get(), &opened) != 0 || !S_ISREG(opened.st_mode))
        return TLock::Gone;
    if (!LockTake(file->Get()))
        return TLock::Held;
    // Still the file of this name, not one its process gave up after it was opened here.
    struct stat named {};
    if (fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_ino != opened.st_ino ||
        named.st_dev != opened.st_dev)
        return TLock::Gone;
    return TLock::Taken;
}

// "Aufnahme 2027-01-02 16-30-05.wav" of the time of recording "2027-01-02 16:30:05".
std::string RecoveredName(std::string recorded)
{
    for (char& c : recorded) {
        if (c == ':')
            c = '-';
    }
    return "Aufnahme " + recorded + ".wav";
}

// A time of recording as this library writes it; another text (a damaged header) does not name a file.
bool IsRecordingTime(const std::string& text)
{
    static constexpr char Pattern[] = "dddd-dd-dd dd:dd:dd";
    if (text.size() != sizeof Pattern - 1)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
        if (Pattern[i] == 'd' ? !digit : text[i] != Pattern[i])
            return false;
    }
    return true;
}

class TSearch {
public:
    explicit TSearch(TFound& found) : FFound(found) {}

    void Run()
    {
        const TDescriptor folder(open(StagedTakesFolder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!folder.Valid())
            return;
        FFolder = folder.Get();
        for (const std::string& name : FolderNames(FFolder)) {
            if (StartsWith(name, NewTakePrefix))
                RemoveAbandoned(name);
            else if (StartsWith(name, TakePrefix) && EndsWith(name, TakeSuffix))
                Recover(name);
            else if (StartsWith(name, TakePrefix) && EndsWith(name, std::string(TakeSuffix) + CopiedTakeSuffix))
                FinishCopy(name);
        }
    }

private:
    // A new take's file whose process died before it got its own name holds no sample.
    void RemoveAbandoned(const std::string& name)
    {
        std::optional<TDescriptor> file;
        if (OpenLocked(FFolder, name, file) == TLock::Taken)
            unlinkat(FFolder, name.c_str(), 0);
    }

    void Recover(const std::string& name)
    {
        std::optional<TDescriptor> file;
        const TLock lock = OpenLocked(FFolder, name, file);
        if (lock == TLock::Held)
            ++FFound.Statistics.HeldElsewhere;
        if (lock != TLock::Taken)
            return;
        const std::optional<std::string> recorded = Complete(file->Get());
        if (!recorded) {
            ++FFound.Statistics.Unreadable;
            return;
        }
        if (recorded->empty()) { // it holds no sample: nothing to keep
            unlinkat(FFolder, name.c_str(), 0);
            return;
        }
        if (!OpenRecoveredFolder())
            return;
        std::string moved;
        const int error = MoveToFreeName(FFolder, name, FRecovered->Get(), RecoveredName(*recorded), moved);
        if (error == 0)
            Count(moved);
        else if (error == EXDEV)
            CopyAcross(file->Get(), name, *recorded);
    }

    // Completes the take where it lies: a partial last frame cut, the header made from the samples
    // there. Its time of recording; empty when it holds no sample, nothing when it is no take.
    static std::optional<std::string> Complete(int file)
    {
        std::vector<unsigned char> bytes(PaddedHeaderBytes);
        struct stat status {};
        if (pread(file, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()) ||
            fstat(file, &status) != 0)
            return std::nullopt;
        const std::optional<TPaddedHeader> header = ReadPaddedWaveHeader(bytes);
        if (!header)
            return std::nullopt;
        const std::uint64_t frameBytes = header->Format.BlockAlign();
        const std::uint64_t data = (static_cast<std::uint64_t>(status.st_size) - PaddedHeaderBytes) / frameBytes * frameBytes;
        if (data == 0)
            return std::string();
        const std::vector<unsigned char> completed = PaddedWaveHeader(header->Format, data, header->Recorded);
        const char pad = 0;
        const off_t end = static_cast<off_t>(PaddedHeaderBytes + data);
        if (ftruncate(file, end) != 0 || ((data & 1) != 0 && !WriteAll(file, &pad, 1, end)) ||
            !WriteAll(file, completed.data(), completed.size(), 0))
            return std::nullopt;
        return IsRecordingTime(header->Recorded) ? header->Recorded : RecordingTime(status.st_mtime);
    }

    // Between two file systems: the take is copied to a hidden file in the recovered folder and
    // put on the disk, then renamed in the takes folder to say that its copy is complete, then the
    // copy gets its name and the take goes. A search that finds a take so renamed goes on from there.
    void CopyAcross(int file, const std::string& name, const std::string& recorded)
    {
        const std::string copy = CopyName(name);
        {
            const TDescriptor target(
                openat(FRecovered->Get(), copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
            struct stat status {};
            if (!target.Valid() || fstat(file, &status) != 0 ||
                !CopyBytes(file, 0, target.Get(), 0, static_cast<std::uint64_t>(status.st_size)) ||
                fdatasync(target.Get()) != 0) {
                unlinkat(FRecovered->Get(), copy.c_str(), 0);
                return;
            }
        }
        const std::string copied = name + CopiedTakeSuffix;
        if (renameat(FFolder, name.c_str(), FFolder, copied.c_str()) == 0)
            PublishCopy(copied, copy, recorded);
    }

    void FinishCopy(const std::string& copied)
    {
        std::optional<TDescriptor> file;
        if (OpenLocked(FFolder, copied, file) != TLock::Taken || !OpenRecoveredFolder())
            return;
        const std::string name = copied.substr(0, copied.size() - std::strlen(CopiedTakeSuffix));
        const std::optional<std::string> recorded = Complete(file->Get());
        if (recorded && !recorded->empty())
            PublishCopy(copied, CopyName(name), *recorded);
    }

    // The copy gets its name, unless that happened before the search that copied it ended.
    void PublishCopy(const std::string& copied, const std::string& copy, const std::string& recorded)
    {
        std::string moved;
        const int error = MoveToFreeName(FRecovered->Get(), copy, FRecovered->Get(), RecoveredName(recorded), moved);
        if (error == 0)
            Count(moved);
        if (error == 0 || error == ENOENT)
            unlinkat(FFolder, copied.c_str(), 0);
    }

    static std::string CopyName(const std::string& name) { return "." + name + ".part"; }

    bool OpenRecoveredFolder()
    {
        if (!FRecovered) {
            FRecoveredPath = RecoveredTakesFolder();
            const bool made = !FRecoveredPath.empty() && MakeFolders(FRecoveredPath) == 0;
            FRecovered.emplace(made ? open(FRecoveredPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1);
        }
        return FRecovered->Valid();
    }

    void Count(const std::string& moved)
    {
        FFound.Recovered.push_back(FRecoveredPath + "/" + moved);
        ++FFound.Statistics.Recovered;
    }

    TFound& FFound;
    int FFolder = -1;
    std::string FRecoveredPath;
    std::optional<TDescriptor> FRecovered;
};

} // namespace

void FindLeftTakesOnce()
{
    std::call_once(SearchOnce(), [] {
        const auto start = std::chrono::steady_clock::now();
        TFound& found = Found();
        TSearch(found).Run();
        found.Statistics.Searched = true;
        found.Statistics.Microseconds = static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
        found.Done = true;
    });
}

} // namespace mmsystem

std::vector<std::string> mciGetRecoveredRecordings()
{
    mmsystem::FindLeftTakesOnce();
    return mmsystem::Found().Recovered;
}

MCI_RECOVERY_STATISTICS mciGetRecoveryStatistics()
{
    const mmsystem::TFound& found = mmsystem::Found();
    return found.Done ? found.Statistics : MCI_RECOVERY_STATISTICS{};
}
