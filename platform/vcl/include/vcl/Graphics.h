// Colours, fonts, geometry and bitmaps.
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include <vcl/Classes.h>

// ---------------------------------------------------------------------------------------------
// Geometry

struct TPoint {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const TSize&, const TSize&) = default;
};

// Right and Bottom are exclusive, as the class library's rectangles.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

inline TRect Bounds(int left, int top, int width, int height) { return {left, top, left + width, top + height}; }

// ---------------------------------------------------------------------------------------------
// Colours

// A colour is 0x00BBGGRR, or a system colour: the lowest int32 plus the index of a system colour
// (resolved by ColorToRGB).
constexpr std::int32_t SystemColor(int index) { return std::numeric_limits<std::int32_t>::min() + index; }

enum TColor : std::int32_t {
    clBlack = 0x000000,
    clMaroon = 0x000080,
    clGreen = 0x008000,
    clOlive = 0x008080,
    clNavy = 0x800000,
    clPurple = 0x800080,
    clTeal = 0x808000,
    clGray = 0x808080,
    clSilver = 0xC0C0C0,
    clRed = 0x0000FF,
    clLime = 0x00FF00,
    clYellow = 0x00FFFF,
    clBlue = 0xFF0000,
    clFuchsia = 0xFF00FF,
    clAqua = 0xFFFF00,
    clWhite = 0xFFFFFF,
    clLtGray = 0xC0C0C0,
    clDkGray = 0x808080,
    clNone = 0x1FFFFFFF,
    clDefault = 0x20000000,
    clScrollBar = SystemColor(0),
    clBackground = SystemColor(1),
    clActiveCaption = SystemColor(2),
    clInactiveCaption = SystemColor(3),
    clMenu = SystemColor(4),
    clWindow = SystemColor(5),
    clWindowFrame = SystemColor(6),
    clMenuText = SystemColor(7),
    clWindowText = SystemColor(8),
    clCaptionText = SystemColor(9),
    clActiveBorder = SystemColor(10),
    clInactiveBorder = SystemColor(11),
    clAppWorkSpace = SystemColor(12),
    clHighlight = SystemColor(13),
    clHighlightText = SystemColor(14),
    clBtnFace = SystemColor(15),
    clBtnShadow = SystemColor(16),
    clGrayText = SystemColor(17),
    clBtnText = SystemColor(18),
    clInactiveCaptionText = SystemColor(19),
    clBtnHighlight = SystemColor(20),
    cl3DDkShadow = SystemColor(21),
    cl3DLight = SystemColor(22),
    clInfoText = SystemColor(23),
    clInfoBk = SystemColor(24),
};

template <>
struct TEnumIdents<TColor> {
    static std::span<const TEnumIdent> Table();
    static constexpr bool AcceptsIntegers = true;  // "Color = 16777215" as well as "Color = clWhite"
};

// The 0x00BBGGRR value of a colour: system colours resolve to the classic desktop scheme
// (clBtnFace 0xC8D0D4, clWindow white, clWindowText black, ...); clNone and clDefault give white.
std::uint32_t ColorToRGB(TColor color);

// ---------------------------------------------------------------------------------------------
// Fonts

// A character set as the class library numbers them; records name them (DEFAULT_CHARSET) or
// give the number.
enum TFontCharset : Byte {
    ANSI_CHARSET = 0,
    DEFAULT_CHARSET = 1,
    SYMBOL_CHARSET = 2,
    MAC_CHARSET = 77,
    SHIFTJIS_CHARSET = 128,
    HANGEUL_CHARSET = 129,
    GB2312_CHARSET = 134,
    CHINESEBIG5_CHARSET = 136,
    GREEK_CHARSET = 161,
    TURKISH_CHARSET = 162,
    HEBREW_CHARSET = 177,
    ARABIC_CHARSET = 178,
    BALTIC_CHARSET = 186,
    RUSSIAN_CHARSET = 204,
    THAI_CHARSET = 222,
    EASTEUROPE_CHARSET = 238,
    OEM_CHARSET = 255,
};
template <>
struct TEnumIdents<TFontCharset> {
    static std::span<const TEnumIdent> Table();
    static constexpr bool AcceptsIntegers = true;
};

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;
template <>
struct TEnumIdents<TFontStyle> {
    static std::span<const TEnumIdent> Table();
};

// A font description. Height < 0 is the character height in pixels (without internal leading),
// Height > 0 the cell height; Size is in points at 96 pixels per inch. Defaults: "MS Sans Serif",
// Height -11 (8 points), clWindowText, DEFAULT_CHARSET, no style. Every change runs OnChange.
class TFont : public TPersistent {
public:
    VCL_DESCRIBED_CLASS
    TFont() = default;
    TFont(const TFont&) = delete;
    TFont& operator=(const TFont&) = delete;

    TFontCharset GetCharset() const { return FCharset; }
    void SetCharset(TFontCharset value);
    TColor GetColor() const { return FColor; }
    void SetColor(TColor value);
    int GetHeight() const { return FHeight; }
    void SetHeight(int value);
    const AnsiString& GetName() const { return FName; }
    void SetName(const AnsiString& value);
    TFontStyles GetStyle() const { return FStyle; }
    void SetStyle(TFontStyles value);
    int GetSize() const;  // -Height * 72 / 96, rounded
    void SetSize(int points);

    // Copies another font's description; runs OnChange once when anything differed.
    void Assign(const TPersistent* source) override;
    bool SameAs(const TFont& other) const;

    TNotifyEvent OnChange;

private:
    void Changed();
    TFontCharset FCharset = DEFAULT_CHARSET;
    TColor FColor = clWindowText;
    int FHeight = -11;
    AnsiString FName = "MS Sans Serif";
    TFontStyles FStyle;
};

// The extent of a single line of text in the font (an empty text: 0 wide, one line high):
// measured by the widget set when one is installed, otherwise by EstimateTextExtent.
TSize TextExtent(const TFont& font, const AnsiString& text);
// A fixed estimate with the character widths of the class library's default dialog font, scaled
// to the font's height (one pixel wider per character in bold); the line is the character
// height plus 2/11 of it ("MS Sans Serif", Height -11: "Balance" 39 x 13).
TSize EstimateTextExtent(const TFont& font, const AnsiString& text);

// ---------------------------------------------------------------------------------------------
// Pixels and bitmaps

// 32-bit 0xAARRGGBB pixels, rows from top to bottom.
struct TPixels {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Data;

    bool Empty() const { return Width == 0 || Height == 0; }
    std::uint32_t At(int x, int y) const { return Data[static_cast<std::size_t>(y) * Width + x]; }
    std::uint32_t& At(int x, int y) { return Data[static_cast<std::size_t>(y) * Width + x]; }
    // A copy of the rectangle; EInvalidOperation when it does not lie inside.
    TPixels Section(int x, int y, int width, int height) const;
    friend bool operator==(const TPixels&, const TPixels&) = default;
};

// A decoded Windows bitmap file.
struct TBitmapFile {
    TPixels Pixels;             // opaque colours (alpha 0xFF)
    int BitCount = 0;           // bits per pixel as stored: 1, 4, 8, 16, 24 or 32
    std::vector<Byte> Indices;  // for 1, 4 and 8 bits: each pixel's palette index, rows top to bottom
    std::size_t FileSize = 0;   // the bytes the file takes at the start of the data
};

// Decodes an uncompressed BMP file (BITMAPINFOHEADER or a later header; 1, 4 and 8 bits with a
// palette, 16 bits 5-5-5, 24 and 32 bits, or 16 and 32 bits with bit-field masks; bottom-up or
// top-down) at the start of the data; bytes after the file are left alone. EReadError with the
// reason when the data is not such a file.
TBitmapFile ReadBitmapFile(std::span<const Byte> data);

// A picture held in pixels. In a layout record its "Data" is the stored form: a 4-byte
// little-endian length followed by a BMP file of exactly that length.
class TBitmap : public TPersistent {
public:
    VCL_DESCRIBED_CLASS
    TBitmap() = default;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int GetWidth() const { return FPixels.Width; }
    int GetHeight() const { return FPixels.Height; }
    bool Empty() const { return FPixels.Empty(); }
    const TPixels& GetPixels() const { return FPixels; }
    std::uint32_t GetPixel(int x, int y) const { return FPixels.At(x, y); }
    // The colour that glyphs treat as transparent: the bottom-left pixel (0 for an empty bitmap).
    std::uint32_t GetTransparentColor() const;

    void SetPixels(TPixels pixels);
    // Takes a BMP file (EReadError when malformed; the bitmap is unchanged then).
    void LoadFromBitmapFile(std::span<const Byte> file);
    // Takes the stored form (length prefix + BMP file); EReadError when malformed.
    void SetData(const std::vector<Byte>& data);
    void Assign(const TPersistent* source) override;

    TNotifyEvent OnChange;

private:
    TPixels FPixels;
};
