/*
 * Covers colours, fonts, text measurement and bitmaps. Font setters report real changes through
 * OnChange, while text size comes from the widget set or, without one, from a table of character
 * widths. ReadBitmapFile checks a BMP file step by step and turns its pixels into opaque 32-bit
 * values, top row first. TBitmap takes its pixels from such a file, from a length-prefixed block
 * or from another bitmap, and all three go through SetPixels.
 */
#include <vcl/Graphics.h>
#include <vcl/WidgetSet.h>

#include <array>
#include <cmath>
#include <cstring>

namespace {

constexpr TEnumIdent kColorIdents[] = {
    {"clBlack", clBlack},
    {"clMaroon", clMaroon},
    {"clGreen", clGreen},
    {"clOlive", clOlive},
    {"clNavy", clNavy},
    {"clPurple", clPurple},
    {"clTeal", clTeal},
    {"clGray", clGray},
    {"clSilver", clSilver},
    {"clRed", clRed},
    {"clLime", clLime},
    {"clYellow", clYellow},
    {"clBlue", clBlue},
    {"clFuchsia", clFuchsia},
    {"clAqua", clAqua},
    {"clWhite", clWhite},
    {"clLtGray", clLtGray},
    {"clDkGray", clDkGray},
    {"clNone", clNone},
    {"clDefault", clDefault},
    {"clScrollBar", clScrollBar},
    {"clBackground", clBackground},
    {"clActiveCaption", clActiveCaption},
    {"clInactiveCaption", clInactiveCaption},
    {"clMenu", clMenu},
    {"clWindow", clWindow},
    {"clWindowFrame", clWindowFrame},
    {"clMenuText", clMenuText},
    {"clWindowText", clWindowText},
    {"clCaptionText", clCaptionText},
    {"clActiveBorder", clActiveBorder},
    {"clInactiveBorder", clInactiveBorder},
    {"clAppWorkSpace", clAppWorkSpace},
    {"clHighlight", clHighlight},
    {"clHighlightText", clHighlightText},
    {"clBtnFace", clBtnFace},
    {"clBtnShadow", clBtnShadow},
    {"clGrayText", clGrayText},
    {"clBtnText", clBtnText},
    {"clInactiveCaptionText", clInactiveCaptionText},
    {"clBtnHighlight", clBtnHighlight},
    {"cl3DDkShadow", cl3DDkShadow},
    {"cl3DLight", cl3DLight},
    {"clInfoText", clInfoText},
    {"clInfoBk", clInfoBk},
};

// The classic desktop scheme, 0x00BBGGRR, by system colour index.
constexpr std::uint32_t kSystemColors[] = {
    0xC8D0D4, 0xA56E3A, 0x6A240A, 0x808080, 0xC8D0D4, 0xFFFFFF, 0x000000, 0x000000, 0x000000,
    0xFFFFFF, 0xC8D0D4, 0xC8D0D4, 0x808080, 0x6A240A, 0xFFFFFF, 0xC8D0D4, 0x808080, 0x808080,
    0x000000, 0xC8D0D4, 0xFFFFFF, 0x404040, 0xC8D0D4, 0x000000, 0xE1FFFF,
};

constexpr TEnumIdent kCharsetIdents[] = {
    {"ANSI_CHARSET", ANSI_CHARSET},         {"DEFAULT_CHARSET", DEFAULT_CHARSET},
    {"SYMBOL_CHARSET", SYMBOL_CHARSET},     {"MAC_CHARSET", MAC_CHARSET},
    {"SHIFTJIS_CHARSET", SHIFTJIS_CHARSET}, {"HANGEUL_CHARSET", HANGEUL_CHARSET},
    {"GB2312_CHARSET", GB2312_CHARSET},     {"CHINESEBIG5_CHARSET", CHINESEBIG5_CHARSET},
    {"GREEK_CHARSET", GREEK_CHARSET},       {"TURKISH_CHARSET", TURKISH_CHARSET},
    {"HEBREW_CHARSET", HEBREW_CHARSET},     {"ARABIC_CHARSET", ARABIC_CHARSET},
    {"BALTIC_CHARSET", BALTIC_CHARSET},     {"RUSSIAN_CHARSET", RUSSIAN_CHARSET},
    {"THAI_CHARSET", THAI_CHARSET},         {"EASTEUROPE_CHARSET", EASTEUROPE_CHARSET},
    {"OEM_CHARSET", OEM_CHARSET},
};

constexpr TEnumIdent kFontStyleIdents[] = {
    {"fsBold", fsBold}, {"fsItalic", fsItalic}, {"fsUnderline", fsUnderline}, {"fsStrikeOut", fsStrikeOut}};

// A size in points whose height in pixels (4/3 of it at 96 pixels per inch) is a coordinate.
constexpr TIntRange FontSizeRange{-24575, 24575};

// Advance widths of the printable ASCII characters (32..126) in the default dialog font at a
// character height of 11 pixels.
constexpr int kReferenceHeight = 11;
// Stands in for control characters and for each character outside ASCII.
constexpr int kOtherCharWidth = 6;
constexpr std::array<Byte, 95> kCharWidths = {
    3, 3, 4, 6, 6, 9, 7, 2, 3, 3, 4, 6, 3, 3, 3, 3,   // space ! " # $ % & ' ( ) * + , - . /
    6, 6, 6, 6, 6, 6, 6, 6, 6, 6,                     // 0-9
    3, 3, 6, 6, 6, 6, 11,                             // : ; < = > ? @
    7, 8, 8, 8, 7, 6, 8, 8, 2, 5, 7, 6, 8, 8, 8, 7,   // A-P
    8, 8, 7, 6, 8, 7, 11, 7, 7, 7,                    // Q-Z
    3, 3, 3, 6, 6, 3,                                 // [ \ ] ^ _ `
    6, 6, 5, 6, 6, 3, 6, 6, 2, 2, 5, 2, 8, 6, 6, 6,   // a-p
    6, 3, 5, 3, 6, 5, 8, 5, 5, 5,                     // q-z
    3, 2, 3, 7,                                       // { | } ~
};

// Scales by a fraction and rounds a non-negative value to the nearest whole, halves up: 8 points
// at 96/72 is (768 + 36) / 72 = 11. The value is long long so that the product does not overflow
// before the division.
int RoundedScale(long long value, int numerator, int denominator)
{
    return static_cast<int>((value * numerator + denominator / 2) / denominator);
}

// ---------------------------------------------------------------------------------------------
// BMP decoding

class TByteReader {
public:
    // A view of the caller's bytes: it neither copies them nor checks the range. Each caller must
    // have compared the offset with the size beforehand.
    explicit TByteReader(std::span<const Byte> data) : FData(data) {}
    // Built from single bytes, lowest first, so it works at any alignment and on any byte order of
    // the machine. The bytes 36 10 00 00 in hex give 0x1036, or 4150.
    std::uint32_t U32(std::size_t at) const { return U16(at) | (static_cast<std::uint32_t>(U16(at + 2)) << 16); }
    std::int32_t I32(std::size_t at) const { return static_cast<std::int32_t>(U32(at)); }
    std::uint16_t U16(std::size_t at) const
    {
        return static_cast<std::uint16_t>(FData[at] | (FData[at + 1] << 8));
    }
    Byte U8(std::size_t at) const { return FData[at]; }

private:
    std::span<const Byte> FData;
};

// Being noreturn, it lets each check in the reader act as a guard: code after it can rely on the
// condition.
[[noreturn]] void BitmapFault(const AnsiString& reason) { throw EReadError("bad bitmap: " + reason); }

// Extracts one colour from a pixel. The mask 0x03E0 gives Shift 5 and Max 31, the largest value
// its five bits can hold.
struct TChannel {
    std::uint32_t Mask = 0;
    int Shift = 0;
    std::uint32_t Max = 0;

    explicit TChannel(std::uint32_t mask) : Mask(mask)
    {
        // A zero mask has no lowest set bit, so the search below would never find one. Max stays 0
        // and Value answers 0 for this channel before it could divide by it.
        if (mask == 0)
            return;
        while (((mask >> Shift) & 1u) == 0)
            ++Shift;
        Max = mask >> Shift;
        // A single run of bits, moved down, is one less than a power of two, so it shares no bit
        // with its successor: 31 & 32 is 0. A mask of binary 101 gives 5 & 6 = 4 and is refused.
        if ((Max & (Max + 1)) != 0)
            BitmapFault("a colour mask is not one run of bits");
    }
    std::uint32_t Value(std::uint32_t pixel) const
    {
        if (Mask == 0)
            return 0;
        // Stretches the channel to 0..255 with rounding: of five bits, 31 gives 255 and 16 gives
        // (4080 + 15) / 31 = 132.
        return (((pixel & Mask) >> Shift) * 255u + Max / 2) / Max;
    }
};

// Packs a pixel as 0xAARRGGBB with full alpha. This is the reverse channel order of the 0x00BBGGRR
// used by ColorToRGB and the system colour table.
constexpr std::uint32_t Opaque(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

} // namespace

std::span<const TEnumIdent> TEnumIdents<TColor>::Table() { return kColorIdents; }
std::span<const TEnumIdent> TEnumIdents<TFontCharset>::Table() { return kCharsetIdents; }
std::span<const TEnumIdent> TEnumIdents<TFontStyle>::Table() { return kFontStyleIdents; }

// Resolves system colours and special values to a plain colour; despite the name, red stays in the
// lowest byte.
std::uint32_t ColorToRGB(TColor color)
{
    const std::int32_t value = color;
    // System colours are the negative values, numbered from SystemColor(0). An index past the
    // table gives black.
    if (value < 0) {
        const auto index = static_cast<std::size_t>(value - SystemColor(0));
        return index < std::size(kSystemColors) ? kSystemColors[index] : 0;
    }
    // Neither names a real colour, so both come out as white; masking them as below would yield a
    // colour by accident.
    if (color == clNone || color == clDefault)
        return 0xFFFFFF;
    return static_cast<std::uint32_t>(value) & 0xFFFFFFu;
}

// ---------------------------------------------------------------------------------------------
// TFont

const TClassInfo& TFont::StaticClass()
{
    static const TClassInfo info = TClassBuilder<TFont, TPersistent>("TFont")
                                       .Property("Charset", &TFont::SetCharset)
                                       .Property("Color", &TFont::SetColor)
                                       .Property("Height", &TFont::SetHeight, CoordinateRange)
                                       .Property("Name", &TFont::SetName)
                                       .Property("Style", &TFont::SetStyle)
                                       .Property("Size", &TFont::SetSize, FontSizeRange);
    return info;
}

namespace {
// Assigns and tells whether the value really changed, so that the setters call Changed only when
// there is something to report.
template <class T>
bool Store(T& field, const T& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}
} // namespace

void TFont::SetCharset(TFontCharset value)
{
    if (Store(FCharset, value))
        Changed();
}

void TFont::SetColor(TColor value)
{
    if (Store(FColor, value))
        Changed();
}

void TFont::SetHeight(int value)
{
    if (Store(FHeight, value))
        Changed();
}

void TFont::SetName(const AnsiString& value)
{
    if (Store(FName, value))
        Changed();
}

void TFont::SetStyle(TFontStyles value)
{
    if (Store(FStyle, value))
        Changed();
}

// A negative FHeight is a character height in pixels, turned to points at 96 per inch: -11 gives
// (792 + 48) / 96 = 8. A positive height gives a negative size.
int TFont::GetSize() const { return RoundedScale(-static_cast<long long>(FHeight), 72, 96); }

// Only the height is stored; the size is a second way to write it. 8 points become a height of
// -11, which GetSize reads back as 8, and SetHeight decides whether to notify.
void TFont::SetSize(int points) { SetHeight(-RoundedScale(points, 96, 72)); }

bool TFont::SameAs(const TFont& other) const
{
    return FCharset == other.FCharset && FColor == other.FColor && FHeight == other.FHeight &&
           FName == other.FName && FStyle == other.FStyle;
}

void TFont::Assign(const TPersistent* source)
{
    // The cast yields null for a null source as well as for another class, and both are left to
    // the inherited method.
    const auto* font = dynamic_cast<const TFont*>(source);
    if (font == nullptr) {
        TPersistent::Assign(source);
        return;
    }
    // Equal fonts, the font itself included, cause no notification.
    if (SameAs(*font))
        return;
    // Written to the fields and not through the setters, so listeners get one call once the font
    // is complete, not up to five with half-copied states. OnChange is not copied and stays with
    // the target.
    FCharset = font->FCharset;
    FColor = font->FColor;
    FHeight = font->FHeight;
    FName = font->FName;
    FStyle = font->FStyle;
    Changed();
}

void TFont::Changed() { OnChange(this); }

// ---------------------------------------------------------------------------------------------
// Text measurement

TSize EstimateTextExtent(const TFont& font, const AnsiString& text)
{
    const int height = font.GetHeight();
    // A negative height is the character height itself, a positive one the height of the whole
    // line. For 13 the characters get (143 + 6) / 13 = 11 pixels, and for -11 the line gets 11 + 2
    // = 13, so the two forms agree.
    const int em = height < 0 ? -height : RoundedScale(height, kReferenceHeight, kReferenceHeight + 2);
    const int lineHeight = height < 0 ? em + RoundedScale(em, 2, kReferenceHeight) : height;
    const bool bold = font.GetStyle().Contains(fsBold);
    long long width = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Only the first byte of a sequence is counted, so a two-byte letter such as an e with an
        // accent adds one width, not two.
        if ((c & 0xC0) == 0x80)
            continue;  // a continuation byte of a UTF-8 sequence
        width += (c >= 32 && c <= 126) ? kCharWidths[c - 32] : kOtherCharWidth;
        // Bold adds one pixel per character at the reference height, which is then scaled with the
        // rest.
        if (bold)
            ++width;
    }
    // The sum is scaled once at the end, so rounding errors do not pile up per character. "Az"
    // measures 7 + 5 = 12 at height -11 and (264 + 5) / 11 = 24 at -22.
    return {RoundedScale(width, em, kReferenceHeight), lineHeight};
}

// Layout that depends on this can differ between a run with a widget set and one without, where
// the widths are estimates.
TSize TextExtent(const TFont& font, const AnsiString& text)
{
    if (TWidgetSet* widgetSet = GetWidgetSet())
        return widgetSet->TextExtent(font, text);
    return EstimateTextExtent(font, text);
}

// ---------------------------------------------------------------------------------------------
// Pixels

TPixels TPixels::Section(int x, int y, int width, int height) const
{
    // The rectangle must lie wholly inside; nothing is cut to fit. A width or height of 0 is
    // allowed, even at the far edge, and gives an empty section.
    if (x < 0 || y < 0 || width < 0 || height < 0 || x + width > Width || y + height > Height)
        throw EInvalidOperation("the section " + std::to_string(width) + "x" + std::to_string(height) + " at " +
                                std::to_string(x) + "," + std::to_string(y) + " does not lie inside " +
                                std::to_string(Width) + "x" + std::to_string(Height) + " pixels");
    TPixels section{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            section.At(column, row) = At(x + column, y + row);
    return section;
}

// Any fault throws EReadError through BitmapFault, and nothing is returned in part. Each block is
// checked against the file size before it is read, because TByteReader does no checking of its
// own.
TBitmapFile ReadBitmapFile(std::span<const Byte> data)
{
    constexpr std::size_t kFileHeader = 14;
    // 18 bytes are enough for the reads up to the header size field at offset 14, which decides
    // what may be read next.
    if (data.size() < kFileHeader + 4)
        BitmapFault("only " + std::to_string(data.size()) + " bytes, too short for a BMP file");
    const TByteReader in(data);
    if (in.U8(0) != 'B' || in.U8(1) != 'M')
        BitmapFault("no \"BM\" signature at the start");
    std::size_t fileSize = in.U32(2);
    // A size field of 0 is taken to mean all the data. A size smaller than the data is accepted
    // too, and the bytes after it are ignored.
    if (fileSize == 0)
        fileSize = data.size();
    if (fileSize > data.size())
        BitmapFault("the file says " + std::to_string(fileSize) + " bytes but only " +
                    std::to_string(data.size()) + " are there");
    const std::size_t pixelOffset = in.U32(10);
    const std::size_t headerSize = in.U32(kFileHeader);
    if (headerSize == 12)
        BitmapFault("OS/2 bitmap headers are not supported");
    // With at least 40 bytes of info header the file reaches offset 54, which covers all the fixed
    // fields below; the last of them ends at 50.
    if (headerSize < 40 || kFileHeader + headerSize > fileSize)
        BitmapFault("an info header of " + std::to_string(headerSize) + " bytes does not fit");

    const std::int32_t width = in.I32(18);
    const std::int32_t rawHeight = in.I32(22);
    const int bitCount = in.U16(28);
    const std::uint32_t compression = in.U32(30);
    const std::uint32_t colorsUsed = in.U32(46);
    constexpr std::int32_t kMaxSide = 16384;
    if (in.U16(26) != 1)
        BitmapFault("the plane count is not 1");
    // The side limit also makes the later negation of rawHeight possible, as the smallest 32-bit
    // number has no positive counterpart, and it bounds the memory to 16384 x 16384 pixels.
    if (width <= 0 || rawHeight == 0 || width > kMaxSide || rawHeight > kMaxSide || rawHeight < -kMaxSide)
        BitmapFault("a size of " + std::to_string(width) + "x" + std::to_string(rawHeight) + " pixels");
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        BitmapFault(std::to_string(bitCount) + " bits per pixel are not supported");
    constexpr std::uint32_t kRgb = 0, kBitFields = 3;
    // Masks supplied by the file make sense only for 16 and 32 bits, where a pixel is one packed
    // number.
    if (compression != kRgb && !(compression == kBitFields && (bitCount == 16 || bitCount == 32)))
        BitmapFault("compression method " + std::to_string(compression) + " with " + std::to_string(bitCount) +
                    " bits per pixel is not supported");
    // A negative height marks rows stored from the top down; a positive one means the bottom row
    // comes first.
    const bool topDown = rawHeight < 0;
    const int height = topDown ? -rawHeight : rawHeight;

    // Colour masks: in the header from version 3 on, else right after a 40-byte header.
    std::uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};  // 16 bits 5-5-5
    // Used when the file brings no masks of its own.
    if (bitCount == 32)
        masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF;
    std::size_t tableOffset = kFileHeader + headerSize;
    if (compression == kBitFields) {
        // Headers of 52 bytes or more include the masks at offset 54. Shorter ones have them
        // directly behind the header, which for 40 bytes is also offset 54.
        const std::size_t maskOffset = headerSize >= 52 ? kFileHeader + 40 : tableOffset;
        if (maskOffset + 12 > fileSize)
            BitmapFault("the colour masks lie beyond the file");
        for (int i = 0; i < 3; ++i)
            masks[i] = in.U32(maskOffset + 4 * static_cast<std::size_t>(i));
        if (headerSize < 52)
            tableOffset += 12;
    }
    // Building the channels checks the masks once, before any pixel is read.
    const TChannel red(masks[0]), green(masks[1]), blue(masks[2]);

    std::vector<std::uint32_t> palette;
    if (bitCount <= 8) {
        const std::size_t maxColors = std::size_t{1} << bitCount;
        // A count of 0 stands for the full palette, 16 colours at 4 bits. A smaller count is
        // allowed, so the pixel loop has to check each index.
        const std::size_t count = colorsUsed == 0 ? maxColors : colorsUsed;
        if (count > maxColors)
            BitmapFault("a palette of " + std::to_string(count) + " colours for " + std::to_string(bitCount) +
                        " bits per pixel");
        if (tableOffset + 4 * count > fileSize)
            BitmapFault("the palette lies beyond the file");
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t at = tableOffset + 4 * i;
            // A palette entry holds blue, green, red and a fourth byte that is not used.
            palette.push_back(Opaque(in.U8(at + 2), in.U8(at + 1), in.U8(at)));
        }
    }

    // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) /
    // 32 = 4 words, so 16 bytes with one of padding.
    const std::size_t stride = ((static_cast<std::size_t>(width) * bitCount + 31) / 32) * 4;
    // This one check covers all the reads in the loops below, as no row reaches beyond its stride.
    if (pixelOffset < kFileHeader + headerSize || pixelOffset + stride * height > fileSize)
        BitmapFault("the pixel data (" + std::to_string(stride * height) + " bytes at " +
                    std::to_string(pixelOffset) + ") lies beyond the file of " + std::to_string(fileSize) + " bytes");

    TBitmapFile result;
    result.BitCount = bitCount;
    result.FileSize = fileSize;
    result.Pixels = {width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
    // The indices are kept beside the colours for palette files only; at higher depths the list
    // stays empty.
    if (bitCount <= 8)
        result.Indices.resize(static_cast<std::size_t>(width) * height);
    for (int row = 0; row < height; ++row) {
        // Turns the file's row order into top-first: in a picture 3 rows high stored bottom up,
        // row 0 of the file is y = 2.
        const int y = topDown ? row : height - 1 - row;
        const std::size_t rowStart = pixelOffset + stride * static_cast<std::size_t>(row);
        for (int x = 0; x < width; ++x) {
            std::uint32_t pixel;
            if (bitCount <= 8) {
                const std::size_t bit = static_cast<std::size_t>(x) * bitCount;
                // The leftmost pixel sits in the highest bits of a byte. At 4 bits x = 2 starts at
                // bit 8, so it is in byte 1 with shift 4, and x = 3 follows with shift 0.
                const unsigned shift = 8 - bitCount - (bit % 8);
                const unsigned index = (in.U8(rowStart + bit / 8) >> shift) & ((1u << bitCount) - 1);
                if (index >= palette.size())
                    BitmapFault("pixel " + std::to_string(x) + "," + std::to_string(y) + " uses colour " +
                                std::to_string(index) + " of a palette of " + std::to_string(palette.size()));
                result.Indices[static_cast<std::size_t>(y) * width + x] = static_cast<Byte>(index);
                pixel = palette[index];
            } else if (bitCount == 24) {
                const std::size_t at = rowStart + 3 * static_cast<std::size_t>(x);
                // The three bytes are stored as blue, green, red.
                pixel = Opaque(in.U8(at + 2), in.U8(at + 1), in.U8(at));
            } else {
                const std::uint32_t raw = bitCount == 16 ? in.U16(rowStart + 2 * static_cast<std::size_t>(x))
                                                         : in.U32(rowStart + 4 * static_cast<std::size_t>(x));
                // Only the three masked colours are used; bits outside them, such as an alpha byte
                // at 32 bits, are dropped and the pixel becomes opaque.
                pixel = Opaque(red.Value(raw), green.Value(raw), blue.Value(raw));
            }
            result.Pixels.At(x, y) = pixel;
        }
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// TBitmap

const TClassInfo& TBitmap::StaticClass()
{
    static const TClassInfo info = TClassBuilder<TBitmap, TPersistent>("TBitmap").Property("Data", &TBitmap::SetData);
    return info;
}

// The bottom left pixel names the transparent colour; an empty bitmap has no such pixel and gives
// 0.
std::uint32_t TBitmap::GetTransparentColor() const
{
    return FPixels.Empty() ? 0 : FPixels.At(0, FPixels.Height - 1);
}

void TBitmap::SetPixels(TPixels pixels)
{
    // At relies on the data holding exactly one value per pixel, so a mismatch is refused before
    // the old pixels are replaced.
    if (pixels.Data.size() != static_cast<std::size_t>(pixels.Width) * static_cast<std::size_t>(pixels.Height) ||
        pixels.Width < 0 || pixels.Height < 0)
        throw EInvalidOperation("the pixels do not fill " + std::to_string(pixels.Width) + "x" +
                                std::to_string(pixels.Height));
    FPixels = std::move(pixels);
    // Sent on every call, even when the new pixels equal the old ones, unlike the setters of
    // TFont.
    OnChange(this);
}

// The file is decoded completely before SetPixels runs, so a bad one throws and leaves the present
// picture untouched.
void TBitmap::LoadFromBitmapFile(std::span<const Byte> file) { SetPixels(ReadBitmapFile(file).Pixels); }

// Expects a four-byte length, lowest byte first, followed by a BMP file of exactly that size: a
// file of 4150 bytes arrives as 4154. Missing and surplus bytes are both refused.
void TBitmap::SetData(const std::vector<Byte>& data)
{
    if (data.size() < 4)
        throw EReadError("bad bitmap data: " + std::to_string(data.size()) + " bytes, too short for its length");
    const std::uint32_t length = TByteReader(data).U32(0);
    if (length != data.size() - 4)
        throw EReadError("bad bitmap data: the length says " + std::to_string(length) + " bytes but " +
                         std::to_string(data.size() - 4) + " follow");
    LoadFromBitmapFile(std::span<const Byte>(data).subspan(4));
}

void TBitmap::Assign(const TPersistent* source)
{
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(source)) {
        // SetPixels takes its argument by value, so the source keeps its own pixels and the two
        // bitmaps share nothing afterwards.
        SetPixels(bitmap->FPixels);
        return;
    }
    TPersistent::Assign(source);
}
