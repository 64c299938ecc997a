/*
 * Builds the bytes of compact and padded wave headers and parses a padded one back. Both builders
 * fill a zeroed buffer of fixed size in file order through one writer and share the code for the
 * format chunk. The padded builder and the reader rely on the same offset constants, so a change
 * of layout has to suit both. Everything happens in memory: the samples and the pad byte after
 * them are counted here, not written.
 */
#include "WaveHeader.h"

#include <cstring>

#include <mmsystem/MMSystem.h>

namespace mmsystem {

namespace {

constexpr std::uint32_t RiffSizeLimit = 0xFFFFFFFF;
// In an RF64 file, the 32-bit sizes say: see the ds64 chunk.
constexpr std::uint32_t SizeInDs64 = 0xFFFFFFFF;
// Three 64-bit numbers and one 32-bit count: 3 * 8 + 4.
constexpr std::uint32_t Ds64BodyBytes = 28;
// The padded offsets come to 48 for the format chunk, 72 for the list and 4132 for the data
// chunk's header.
constexpr std::size_t FormatChunkAt = 12 + 8 + Ds64BodyBytes;
constexpr std::size_t PaddedListAt = FormatChunkAt + 8 + 16;
constexpr std::size_t PaddedDataChunkAt = PaddedHeaderBytes - 8;

// Writes at a moving position into a buffer that never grows, so callers must keep within the size
// they gave.
class THeaderWriter {
public:
    explicit THeaderWriter(std::size_t size) : FBytes(size, 0) {}

    void Id(const char* id) { Bytes(id, 4); }
    void Bytes(const void* bytes, std::size_t count)
    {
        std::memcpy(&FBytes[FAt], bytes, count);
        FAt += count;
    }
    void Le16(std::uint16_t value) { Le(value, 2); }
    void Le32(std::uint32_t value) { Le(value, 4); }
    void Le64(std::uint64_t value) { Le(value, 8); }
    // Bytes passed over stay zero from the construction of the buffer.
    void SkipTo(std::size_t at) { FAt = at; }
    std::size_t At() const { return FAt; }
    std::vector<unsigned char> Take() { return std::move(FBytes); }

private:
    void Le(std::uint64_t value, int bytes)
    {
        // Shifting out the low byte first gives little-endian output whatever the byte order of
        // the host.
        for (int i = 0; i < bytes; ++i)
            FBytes[FAt++] = static_cast<unsigned char>(value >> (8 * i));
    }

    std::vector<unsigned char> FBytes;
    std::size_t FAt = 0;
};

void FormatChunk(THeaderWriter& out, const TWaveFormat& format)
{
    out.Id("fmt ");
    out.Le32(16);
    out.Le16(WAVE_FORMAT_PCM);
    out.Le16(format.Channels);
    out.Le32(format.SamplesPerSec);
    out.Le32(format.AvgBytesPerSec());
    out.Le16(format.BlockAlign());
    out.Le16(format.BitsPerSample);
}

// The size of the RIFF chunk: everything after its first 8 bytes, the data's pad byte included.
std::uint64_t RiffChunkBytes(std::uint64_t headerBytes, std::uint64_t dataBytes)
{
    // With a compact header and 1001 bytes of samples this is 44 - 8 + 1001 + 1 = 1038, while the
    // data chunk's own size stays 1001.
    return headerBytes - 8 + dataBytes + (dataBytes & 1);
}

std::uint32_t Le32At(const std::vector<unsigned char>& bytes, std::size_t at)
{
    // The top byte is cast before its shift because, as a promoted int, a value of 128 or more
    // would reach the sign bit.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

std::uint16_t Le16At(const std::vector<unsigned char>& bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

bool IdAt(const std::vector<unsigned char>& bytes, std::size_t at, const char* id)
{
    return std::memcmp(&bytes[at], id, 4) == 0;
}

} // namespace

bool FitsRiff(std::uint64_t headerBytes, std::uint64_t dataBytes)
{
    // After a padded header the largest fitting size is 4294963162 bytes; one more byte also
    // brings a pad byte, and the sum passes the limit.
    return RiffChunkBytes(headerBytes, dataBytes) <= RiffSizeLimit;
}

std::vector<unsigned char> CompactWaveHeader(const TWaveFormat& format, std::uint64_t dataBytes)
{
    THeaderWriter out(CompactHeaderBytes);
    out.Id("RIFF");
    out.Le32(static_cast<std::uint32_t>(RiffChunkBytes(CompactHeaderBytes, dataBytes)));
    out.Id("WAVE");
    FormatChunk(out, format);
    out.Id("data");
    out.Le32(static_cast<std::uint32_t>(dataBytes));
    return out.Take();
}

std::vector<unsigned char> PaddedWaveHeader(const TWaveFormat& format, std::uint64_t dataBytes, const std::string& recorded)
{
    const bool rf64 = !FitsRiff(PaddedHeaderBytes, dataBytes);
    const std::uint64_t riffBytes = RiffChunkBytes(PaddedHeaderBytes, dataBytes);
    THeaderWriter out(PaddedHeaderBytes);
    out.Id(rf64 ? "RF64" : "RIFF");
    out.Le32(rf64 ? SizeInDs64 : static_cast<std::uint32_t>(riffBytes));
    out.Id("WAVE");
    out.Id(rf64 ? "ds64" : "JUNK");
    out.Le32(Ds64BodyBytes);
    if (rf64) {
        out.Le64(riffBytes);
        out.Le64(dataBytes);
        // The number of frames: 16-bit stereo has 4 bytes each, so 4000 bytes give 1000. The
        // format's block size must not be zero.
        out.Le64(dataBytes / format.BlockAlign());
        out.Le32(0); // no table of other chunks' sizes
    } else {
        // Leaves the 28 bytes of the JUNK body zero, so the format chunk starts at the same offset
        // in both kinds of file.
        out.SkipTo(FormatChunkAt);
    }
    FormatChunk(out, format);
    if (!recorded.empty()) {
        // A text with its terminating zero, of an even length.
        const std::uint32_t textBytes = static_cast<std::uint32_t>((recorded.size() + 2) & ~std::size_t{1});
        out.Id("LIST");
        // The INFO id, the ICRD chunk's header and its text: 19 characters take 20 bytes, which
        // makes 32.
        out.Le32(4 + 8 + textBytes);
        out.Id("INFO");
        out.Id("ICRD");
        out.Le32(textBytes);
        out.Bytes(recorded.data(), recorded.size());
        // Steps over one zero after a text of odd length and two after an even one.
        out.SkipTo(out.At() + textBytes - recorded.size());
    }
    out.Id("JUNK");
    // The position is already past the id, so only the 4 bytes of this size field are still to be
    // taken off. Without a list that is 4132 - 76 - 4 = 4052; with a 19-character time, 4012.
    out.Le32(static_cast<std::uint32_t>(PaddedDataChunkAt - out.At() - 4));
    out.SkipTo(PaddedDataChunkAt);
    out.Id("data");
    out.Le32(rf64 ? SizeInDs64 : static_cast<std::uint32_t>(dataBytes));
    return out.Take();
}

std::string RecordingTime(std::time_t time)
{
    // localtime_r fills this local struct, so concurrent calls share no result buffer.
    std::tm local{};
    char text[32] = "";
    if (localtime_r(&time, &local) != nullptr)
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

std::optional<TPaddedHeader> ReadPaddedWaveHeader(const std::vector<unsigned char>& bytes)
{
    // The reads below use fixed offsets without checks of their own and depend on this one.
    if (bytes.size() < PaddedHeaderBytes)
        return std::nullopt;
    // The outer id and the first chunk must match: RIFF with ds64, or RF64 with JUNK, is refused.
    const bool riff = IdAt(bytes, 0, "RIFF") && IdAt(bytes, 12, "JUNK");
    const bool rf64 = IdAt(bytes, 0, "RF64") && IdAt(bytes, 12, "ds64");
    if ((!riff && !rf64) || !IdAt(bytes, 8, "WAVE") || Le32At(bytes, 16) != Ds64BodyBytes ||
        !IdAt(bytes, FormatChunkAt, "fmt ") || Le32At(bytes, FormatChunkAt + 4) != 16 ||
        !IdAt(bytes, PaddedDataChunkAt, "data"))
        return std::nullopt;
    const std::size_t body = FormatChunkAt + 8;
    TPaddedHeader header;
    header.Format.Channels = Le16At(bytes, body + 2);
    header.Format.SamplesPerSec = Le32At(bytes, body + 4);
    header.Format.BitsPerSample = Le16At(bytes, body + 14);
    const TWaveFormat& format = header.Format;
    // The derived fields must agree with the others: 44100 samples per second in 16-bit stereo
    // need 176400 bytes per second and blocks of 4.
    if (Le16At(bytes, body) != WAVE_FORMAT_PCM || !format.IsSupported() ||
        Le32At(bytes, body + 8) != format.AvgBytesPerSec() || Le16At(bytes, body + 12) != format.BlockAlign())
        return std::nullopt;
    const std::size_t list = PaddedListAt;
    if (IdAt(bytes, list, "LIST") && IdAt(bytes, list + 8, "INFO") && IdAt(bytes, list + 12, "ICRD")) {
        const std::size_t textBytes = Le32At(bytes, list + 16);
        const std::size_t text = list + 20;
        // The length comes from the file, so it must end before the data chunk's header. A text
        // that does not is ignored, and the format is still returned.
        if (text + textBytes <= PaddedDataChunkAt) {
            const auto* first = reinterpret_cast<const char*>(&bytes[text]);
            // Stops at the first zero, or at the chunk's end when there is none.
            header.Recorded.assign(first, strnlen(first, textBytes));
        }
    }
    return header;
}

} // namespace mmsystem
