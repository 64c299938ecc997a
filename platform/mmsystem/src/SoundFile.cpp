#include "SoundFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace mmsystem {

namespace {

// The frames that one read from the file takes at most.
constexpr std::size_t ScratchFrames = 4096;

// A floating-point sample at the 16-bit scale, as libsndfile scales integers: clipped to full
// scale, times 32767. Not-a-number plays as silence.
float AtSampleScale(float sample)
{
    if (std::isnan(sample))
        return 0.0f;
    return std::clamp(sample, -1.0f, 1.0f) * 32767.0f;
}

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

std::uint16_t LittleEndian16(const unsigned char* bytes)
{
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

bool ReadAt(int descriptor, void* buffer, std::size_t size, off_t offset)
{
    return pread(descriptor, buffer, size, offset) == static_cast<ssize_t>(size);
}

// The channel count and rate that a header declares, whatever the format.
MCIERROR CheckDeclaredFormat(std::int64_t channels, std::int64_t rate)
{
    if (channels < 1)
        return MCIERR_FILE_MALFORMED;
    if (channels > TSoundFile::MaximumChannels)
        return MCIERR_FILE_CHANNELS;
    if (rate < TSoundFile::MinimumRate || rate > TSoundFile::MaximumRate)
        return MCIERR_FILE_MALFORMED;
    return 0;
}

// Real wave files hold a handful of chunks before their sound data; a walk through more is refused.
constexpr int MaximumRiffChunks = 1024;

struct TRiffWave {
    bool IsWave = false;
    std::uint64_t DataBytes = 0; // the size of the sound data, within the file
    // Where the data chunk's size field lies when a writer left it open; 0 when it is not.
    off_t OpenSizeField = 0;
};

constexpr std::uint16_t WaveFormatPcm = 1;
constexpr std::uint16_t WaveFormatExtensible = 0xFFFE;

// Writers that stream a wave file leave the size of its sound data open: 0 and 0xFFFFFFFF, and
// 0x7FFFF000 where the file ends before it.
bool IsOpenDataSize(std::uint32_t size, off_t available)
{
    return size == 0 || size == 0xFFFFFFFF || (size == 0x7FFFF000 && static_cast<off_t>(size) > available);
}

// The sample encodings that a wave file may declare and libsndfile cannot decode: integer PCM of
// more than 32 bits.
MCIERROR CheckEncoding(const unsigned char* format, std::uint32_t formatSize)
{
    std::uint16_t tag = LittleEndian16(format);
    // An extensible format names its encoding in the first two bytes of its sub-format.
    if (tag == WaveFormatExtensible && formatSize >= 26)
        tag = LittleEndian16(format + 24);
    const std::uint16_t bits = LittleEndian16(format + 14);
    return tag == WaveFormatPcm && bits > 32 ? MCIERR_FILE_ENCODING : 0;
}

// Walks a RIFF WAVE file's chunks up to its sound data, each size checked against the file's
// length and no chunk read but the first 16 bytes of the format, whose channel count and rate are
// checked before libsndfile sizes anything from them. libsndfile plays whatever part of a cut-off
// file is there; a file whose sound data ends early is refused here instead. 0 for a sound file
// and for files of other formats.
MCIERROR CheckRiffWave(int descriptor, off_t fileSize, TRiffWave& wave)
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
    wave.IsWave = true;
    off_t position = 12;
    for (int chunks = 0; position + 8 <= fileSize; ++chunks) {
        if (chunks == MaximumRiffChunks)
            return MCIERR_FILE_MALFORMED;
        std::array<unsigned char, 8> chunk{};
        if (!ReadAt(descriptor, chunk.data(), chunk.size(), position))
            return MCIERR_FILE_READ;
        const std::uint32_t size = LittleEndian32(chunk.data() + 4);
        const off_t body = position + 8;
        if (std::memcmp(chunk.data(), "fmt ", 4) == 0) {
            constexpr std::size_t Required = 16;
            std::array<unsigned char, 26> format{};
            if (size < Required)
                return MCIERR_FILE_MALFORMED;
            const std::size_t read = std::min<std::size_t>(size, format.size());
            if (body + static_cast<off_t>(read) > fileSize)
                return MCIERR_FILE_TRUNCATED;
            if (!ReadAt(descriptor, format.data(), read, body))
                return MCIERR_FILE_READ;
            if (MCIERROR result = CheckDeclaredFormat(LittleEndian16(format.data() + 2), LittleEndian32(format.data() + 4));
                result != 0)
                return result;
            if (MCIERROR result = CheckEncoding(format.data(), static_cast<std::uint32_t>(read)); result != 0)
                return result;
        }
        if (std::memcmp(chunk.data(), "data", 4) == 0) {
            const bool sizeOpen = IsOpenDataSize(size, fileSize - body);
            if (!sizeOpen && body + static_cast<off_t>(size) > fileSize)
                return MCIERR_FILE_TRUNCATED;
            wave.DataBytes = sizeOpen ? static_cast<std::uint64_t>(fileSize - body) : size;
            wave.OpenSizeField = sizeOpen ? position + 4 : 0;
            return 0;
        }
        position = body + static_cast<off_t>(size) + (size & 1);
    }
    return MCIERR_FILE_TRUNCATED;
}

// The stored width of one sample; 0 for a compressed format. A FLAC file names the width its
// samples decode to, not what it stores.
int StoredSampleBytes(int format)
{
    if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC)
        return 0;
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
        return 1;
    case SF_FORMAT_PCM_16:
        return 2;
    case SF_FORMAT_PCM_24:
        return 3;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
        return 4;
    case SF_FORMAT_DOUBLE:
        return 8;
    default:
        return 0;
    }
}

// Formats whose samples come as floating point, at full scale +-1.0 and possibly beyond.
bool IsFloatingPoint(int format)
{
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
    case SF_FORMAT_VORBIS:
    case SF_FORMAT_OPUS:
    case SF_FORMAT_MPEG_LAYER_I:
    case SF_FORMAT_MPEG_LAYER_II:
    case SF_FORMAT_MPEG_LAYER_III:
        return true;
    default:
        return false;
    }
}

// Checks the frame count against the sound data there is, and gives the bytes per frame.
MCIERROR CheckFrames(const SF_INFO& info, std::uint64_t dataBytes, int& bytesPerFrame)
{
    if (info.frames < 0)
        return MCIERR_FILE_MALFORMED;
    const auto frames = static_cast<std::uint64_t>(info.frames);
    if (const int width = StoredSampleBytes(info.format); width != 0) {
        bytesPerFrame = width * info.channels;
        return frames <= dataBytes / static_cast<std::uint64_t>(bytesPerFrame) ? 0 : MCIERR_FILE_TRUNCATED;
    }
    const std::uint64_t average = frames > 0 ? (dataBytes + frames / 2) / frames : 1;
    bytesPerFrame = static_cast<int>(std::clamp<std::uint64_t>(average, 1, std::numeric_limits<int>::max()));
    return 0;
}

// The speaker positions that the file declares, one per channel; empty where it declares none.
std::vector<int> ChannelPositions(SNDFILE* handle, int channels)
{
    std::vector<int> positions(static_cast<std::size_t>(channels));
    if (sf_command(handle, SFC_GET_CHANNEL_MAP_INFO, positions.data(), static_cast<int>(positions.size() * sizeof(int))) !=
        SF_TRUE)
        positions.clear();
    return positions;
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

// The file as libsndfile reads it: the descriptor's bytes, except that a data size left open
// reads as the size of the sound data there is, which libsndfile then plays to the end.
class TSoundFile::TFileView {
public:
    TFileView(int descriptor, off_t size, const TRiffWave& wave) : FDescriptor(descriptor), FSize(size)
    {
        if (wave.OpenSizeField == 0)
            return;
        FPatchAt = wave.OpenSizeField;
        const auto dataBytes = static_cast<std::uint32_t>(std::min<std::uint64_t>(wave.DataBytes, 0xFFFFFFFE));
        for (std::size_t i = 0; i < FPatch.size(); ++i)
            FPatch[i] = static_cast<unsigned char>(dataBytes >> (8 * i));
    }
    ~TFileView() { close(FDescriptor); }
    TFileView(const TFileView&) = delete;
    TFileView& operator=(const TFileView&) = delete;

    SNDFILE* Open(SF_INFO& info)
    {
        static SF_VIRTUAL_IO io{&TFileView::Length, &TFileView::Seek, &TFileView::Read, &TFileView::Write,
                                &TFileView::Tell};
        return sf_open_virtual(&io, SFM_READ, &info, this);
    }

private:
    static TFileView& Of(void* view) { return *static_cast<TFileView*>(view); }

    static sf_count_t Length(void* view) { return Of(view).FSize; }

    static sf_count_t Seek(sf_count_t offset, int whence, void* view)
    {
        TFileView& self = Of(view);
        const sf_count_t base = whence == SEEK_CUR ? self.FPosition : whence == SEEK_END ? self.FSize : 0;
        if (base + offset < 0)
            return -1;
        self.FPosition = base + offset;
        return self.FPosition;
    }

    static sf_count_t Read(void* buffer, sf_count_t count, void* view)
    {
        TFileView& self = Of(view);
        const ssize_t read = pread(self.FDescriptor, buffer, static_cast<std::size_t>(count), self.FPosition);
        if (read <= 0)
            return 0;
        self.PatchInto(static_cast<unsigned char*>(buffer), read);
        self.FPosition += read;
        return read;
    }

    static sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t Tell(void* view) { return Of(view).FPosition; }

    // Puts the patched bytes into what was read from the file at the position.
    void PatchInto(unsigned char* bytes, sf_count_t count) const
    {
        if (FPatchAt == 0)
            return;
        for (std::size_t i = 0; i < FPatch.size(); ++i) {
            const sf_count_t at = FPatchAt + static_cast<sf_count_t>(i) - FPosition;
            if (at >= 0 && at < count)
                bytes[at] = FPatch[i];
        }
    }

    const int FDescriptor;
    const sf_count_t FSize;
    sf_count_t FPosition = 0;
    sf_count_t FPatchAt = 0;
    std::array<unsigned char, 4> FPatch{};
};

MCIERROR TSoundFile::Open(const std::string& path, std::unique_ptr<TSoundFile>& file)
{
    int descriptor = -1;
    off_t size = 0;
    if (MCIERROR result = OpenRegularFile(path, descriptor, size); result != 0)
        return result;
    TRiffWave wave;
    if (MCIERROR result = CheckRiffWave(descriptor, size, wave); result != 0) {
        close(descriptor);
        return result;
    }
    auto view = std::make_unique<TFileView>(descriptor, size, wave);
    SF_INFO info{};
    SNDFILE* handle = view->Open(info);
    if (handle == nullptr)
        return sf_error(nullptr) == SF_ERR_UNSUPPORTED_ENCODING ? MCIERR_FILE_ENCODING : MCIERR_FILE_MALFORMED;
    int bytesPerFrame = 1;
    MCIERROR result = CheckDeclaredFormat(info.channels, info.samplerate);
    if (result == 0)
        result = CheckFrames(info, wave.IsWave ? wave.DataBytes : static_cast<std::uint64_t>(size), bytesPerFrame);
    if (result != 0) {
        sf_close(handle);
        return result;
    }
    // From here the file's destructor closes the handle and the view its descriptor.
    file.reset(new TSoundFile(std::move(view), handle, info, bytesPerFrame));
    // The header may promise sound that the data does not decode to: read a little and rewind.
    std::array<std::int16_t, 2 * 64> probe{};
    if (info.frames > 0 && (file->ReadStereo(probe.data(), probe.size() / 2) == 0 || !file->Seek(0))) {
        file.reset();
        return MCIERR_FILE_MALFORMED;
    }
    return 0;
}

TSoundFile::TSoundFile(std::unique_ptr<TFileView> view, SNDFILE* handle, const SF_INFO& info, int bytesPerFrame)
    : FView(std::move(view)),
      FHandle(handle),
      FChannels(info.channels),
      FRate(info.samplerate),
      FFrames(info.frames),
      FBytesPerFrame(bytesPerFrame),
      FFloatingPoint(IsFloatingPoint(info.format)),
      FMix(info.channels, info.channels > 2 ? ChannelPositions(handle, info.channels) : std::vector<int>{}),
      FIntegerSamples(FFloatingPoint ? 0 : ScratchFrames * info.channels),
      FSamples(ScratchFrames * info.channels)
{
}

TSoundFile::~TSoundFile()
{
    sf_close(FHandle);
}

bool TSoundFile::Seek(std::int64_t frame)
{
    return sf_seek(FHandle, frame, SEEK_SET) == frame;
}

std::size_t TSoundFile::ReadStereo(std::int16_t* stereo, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        const std::size_t wanted = std::min(count - done, ScratchFrames);
        const std::size_t read = ReadPiece(wanted);
        FMix.Mix(FSamples.data(), read, stereo + 2 * done);
        done += read;
        if (read < wanted)
            break;
    }
    return done;
}

std::size_t TSoundFile::ReadPiece(std::size_t count)
{
    const auto samples = [this](sf_count_t frames) { return static_cast<std::size_t>(frames) * FChannels; };
    if (FFloatingPoint) {
        const sf_count_t read = sf_readf_float(FHandle, FSamples.data(), static_cast<sf_count_t>(count));
        if (read <= 0)
            return 0;
        std::transform(FSamples.begin(), FSamples.begin() + samples(read), FSamples.begin(), AtSampleScale);
        return static_cast<std::size_t>(read);
    }
    const sf_count_t read = sf_readf_short(FHandle, FIntegerSamples.data(), static_cast<sf_count_t>(count));
    if (read <= 0)
        return 0;
    std::copy(FIntegerSamples.begin(), FIntegerSamples.begin() + samples(read), FSamples.begin());
    return static_cast<std::size_t>(read);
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
