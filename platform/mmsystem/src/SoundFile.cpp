#include "SoundFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

namespace mmsystem {

namespace {

std::string LowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The extensions of the formats libsndfile reads, and the other usual names of some of them.
// Built once and never destroyed, so that a command during the program's exit still finds it.
const std::vector<std::string>& SoundFileExtensions()
{
    static const std::vector<std::string>* extensions = [] {
        auto* list = new std::vector<std::string>{"wav"};
        int count = 0;
        sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
        for (int index = 0; index < count; ++index) {
            SF_FORMAT_INFO info{};
            info.format = index;
            if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof info) != 0 || info.extension == nullptr)
                continue;
            const std::string extension = LowerCase(info.extension);
            if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_RAW)
                continue; // headerless: nothing tells its format
            list->push_back(extension);
            if (extension == "aiff")
                list->push_back("aif");
            if (extension == "oga")
                list->push_back("ogg");
            if (extension == "m1a")
                list->push_back("mp3");
        }
        return list;
    }();
    return *extensions;
}

std::uint32_t LittleEndian32(const unsigned char* bytes)
{
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

bool ReadAt(int descriptor, void* buffer, std::size_t size, off_t offset)
{
    return pread(descriptor, buffer, size, offset) == static_cast<ssize_t>(size);
}

// libsndfile plays whatever part of a cut-off RIFF WAVE file is there; a file whose sound data
// ends early is refused here instead. 0 for a complete file and for files of other formats.
MCIERROR CheckRiffComplete(int descriptor, off_t fileSize)
{
    std::array<unsigned char, 12> header{};
    if (!ReadAt(descriptor, header.data(), std::min<std::size_t>(header.size(), fileSize), 0))
        return MCIERR_FILE_READ;
    if (std::memcmp(header.data(), "RIFF", 4) != 0)
        return 0;
    if (fileSize < 12)
        return MCIERR_FILE_TRUNCATED;
    if (std::memcmp(header.data() + 8, "WAVE", 4) != 0)
        return 0;
    off_t position = 12;
    while (position + 8 <= fileSize) {
        std::array<unsigned char, 8> chunk{};
        if (!ReadAt(descriptor, chunk.data(), chunk.size(), position))
            return MCIERR_FILE_READ;
        const std::uint32_t size = LittleEndian32(chunk.data() + 4);
        if (std::memcmp(chunk.data(), "data", 4) == 0) {
            // 0 and 0xFFFFFFFF: a writer that streamed the file and left the size open.
            const bool sizeOpen = size == 0 || size == 0xFFFFFFFF;
            return sizeOpen || position + 8 + static_cast<off_t>(size) <= fileSize ? 0 : MCIERR_FILE_TRUNCATED;
        }
        position += 8 + static_cast<off_t>(size) + (size & 1);
    }
    return MCIERR_FILE_TRUNCATED;
}

MCIERROR OpenError(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return MCIERR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
        return MCIERR_FILE_ACCESS_DENIED;
    case ENOMEM:
    case EMFILE:
    case ENFILE:
        return MCIERR_OUT_OF_RESOURCES;
    default:
        return MCIERR_FILE_READ;
    }
}

// Opens without blocking on a named pipe or device and makes sure the name is an ordinary file.
MCIERROR OpenRegularFile(const std::string& path, int& descriptor, off_t& size)
{
    descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return OpenError(errno);
    struct stat status {};
    MCIERROR result = 0;
    if (fstat(descriptor, &status) != 0)
        result = MCIERR_FILE_READ;
    else if (S_ISDIR(status.st_mode))
        result = MCIERR_FILE_IS_FOLDER;
    else if (!S_ISREG(status.st_mode))
        result = MCIERR_FILE_NOT_REGULAR;
    else if (status.st_size == 0)
        result = MCIERR_FILE_EMPTY;
    else if (fcntl(descriptor, F_SETFL, O_RDONLY) != 0)
        result = MCIERR_FILE_READ;
    if (result != 0) {
        close(descriptor);
        descriptor = -1;
    }
    size = status.st_size;
    return result;
}

} // namespace

MCIERROR TSoundFile::Open(const std::string& path, std::unique_ptr<TSoundFile>& file)
{
    int descriptor = -1;
    off_t size = 0;
    if (MCIERROR result = OpenRegularFile(path, descriptor, size); result != 0)
        return result;
    if (MCIERROR result = CheckRiffComplete(descriptor, size); result != 0) {
        close(descriptor);
        return result;
    }
    SF_INFO info{};
    SNDFILE* handle = sf_open_fd(descriptor, SFM_READ, &info, SF_FALSE);
    if (handle == nullptr) {
        close(descriptor);
        return MCIERR_FILE_MALFORMED;
    }
    // From here the file's destructor closes the handle and the descriptor.
    file.reset(new TSoundFile(descriptor, handle, info));
    if (info.channels < 1 || info.samplerate < 1) {
        file.reset();
        return MCIERR_FILE_MALFORMED;
    }
    if (info.channels > 2) {
        file.reset();
        return MCIERR_FILE_CHANNELS;
    }
    // Float data comes out scaled to the 16-bit range instead of clipped.
    sf_command(handle, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
    // The header may promise sound that the data does not decode to: read a little and rewind.
    std::array<std::int16_t, 128> probe{};
    const std::size_t probeFrames = probe.size() / 2;
    if (info.frames > 0 && (file->Read(probe.data(), probeFrames) == 0 || !file->Seek(0))) {
        file.reset();
        return MCIERR_FILE_MALFORMED;
    }
    return 0;
}

namespace {

int StoredSampleBytes(int format)
{
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
        return 1;
    case SF_FORMAT_PCM_24:
        return 3;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
        return 4;
    case SF_FORMAT_DOUBLE:
        return 8;
    default:
        return 2;
    }
}

} // namespace

TSoundFile::TSoundFile(int descriptor, SNDFILE* handle, const SF_INFO& info)
    : FDescriptor(descriptor), FHandle(handle), FChannels(info.channels), FRate(info.samplerate), FFrames(info.frames),
      FBytesPerFrame(info.channels * StoredSampleBytes(info.format))
{
}

TSoundFile::~TSoundFile()
{
    sf_close(FHandle);
    close(FDescriptor);
}

bool TSoundFile::Seek(std::int64_t frame)
{
    return sf_seek(FHandle, frame, SEEK_SET) == frame;
}

std::size_t TSoundFile::Read(std::int16_t* samples, std::size_t count)
{
    const sf_count_t read = sf_readf_short(FHandle, samples, static_cast<sf_count_t>(count));
    return read > 0 ? static_cast<std::size_t>(read) : 0;
}

std::size_t TSoundFile::ReadStereo(std::int16_t* stereo, std::size_t count)
{
    const std::size_t read = Read(stereo, count);
    if (FChannels == 1) {
        for (std::size_t frame = read; frame-- > 0;)
            stereo[2 * frame] = stereo[2 * frame + 1] = stereo[frame];
    }
    return read;
}

bool IsSoundFileName(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    const std::string extension = LowerCase(path.substr(dot + 1));
    const auto& known = SoundFileExtensions();
    return std::find(known.begin(), known.end(), extension) != known.end();
}

} // namespace mmsystem
