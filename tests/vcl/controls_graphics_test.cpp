// Bitmaps, glyphs, image lists, text measurement and label sizing.
#include <gtest/gtest.h>

#include <vcl/Buttons.h>
#include <vcl/ImgList.h>
#include <vcl/StdCtrls.h>

#include "controls_support.h"

namespace {

using vcltest::Pixels;
using vcltest::WithLength;
using vcltest::WriteBmp;

// A 5 x 3 picture of distinct colours from a 16-colour palette (odd width: rows need padding).
struct TPicture {
    // Entry i has red 15*i, green 15*(15-i) and blue 8*i, so the 16 entries differ and none of the
    // channels overflows a byte. Entry 2, for example, is 0xFF1EC310.
    std::vector<std::uint32_t> Palette;
    TPixels Pixels;
    TPicture()
    {
        for (std::uint32_t i = 0; i < 16; ++i)
            Palette.push_back(0xFF000000u | (i * 0x0F0000u) | ((15 - i) * 0x000F00u) | (i * 0x000008u));
        // The member named Pixels hides the helper function of the same name inside this struct,
        // hence the qualified call.
        Pixels = vcltest::Pixels(5, 3, 0);
        // The index x + 5*y runs from 0 to 14, so the 15 pixels get 15 different colours and the
        // modulo does not wrap. A swapped row or a shifted column therefore shows up in a
        // comparison.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                Pixels.At(x, y) = Palette[static_cast<std::size_t>((x + 5 * y) % 16)];
    }
};

// One file format to write and read back. Name becomes the suffix of the test's name, so it has to
// consist of letters and digits.
struct TDepthCase {
    const char* Name;
    int BitCount;
    bool TopDown;
};

class BitmapDepths : public ::testing::TestWithParam<TDepthCase> {};

// Writes the picture at the depth and row order of the case and expects the reader to give back
// the same pixels. Depths that cannot hold the 16 colours first reduce the expected picture, and
// the file is then written from that reduced picture.
TEST_P(BitmapDepths, DecodesToTheSamePixels)
{
    TPicture picture;
    std::vector<std::uint32_t> palette = picture.Palette;
    TPixels expected = picture.Pixels;
    // WriteBmp looks each colour up in the palette and throws for one it lacks, so the picture is
    // reduced to black and white first. The threshold on red splits the entries between 7 (red
    // 105, black) and 8 (red 120, white).
    if (GetParam().BitCount == 1) {
        palette = {0xFF000000u, 0xFFFFFFFFu};
        for (std::uint32_t& p : expected.Data)
            p = (p >> 16 & 0xFF) > 0x70 ? palette[1] : palette[0];
    } else if (GetParam().BitCount == 16) {
        // 5 bits per channel: what the file holds is the colour rounded down to 5 bits.
        for (std::uint32_t& p : expected.Data) {
            // Expands the upper 5 bits back to 8, rounding to the nearest value: 105 gives 13,
            // then (13*255 + 15) / 31 = 107. Writing 107 again yields 13, so the expected picture
            // survives the trip through the file unchanged.
            auto five = [](std::uint32_t c) { return ((c >> 3) * 255 + 15) / 31; };
            p = 0xFF000000u | five(p >> 16 & 0xFF) << 16 | five(p >> 8 & 0xFF) << 8 | five(p & 0xFF);
        }
    }
    const std::vector<Byte> file = WriteBmp(expected, GetParam().BitCount, GetParam().TopDown, palette);
    const TBitmapFile decoded = ReadBitmapFile(file);
    EXPECT_EQ(decoded.BitCount, GetParam().BitCount);
    EXPECT_EQ(decoded.FileSize, file.size());
    EXPECT_EQ(decoded.Pixels, expected);
    // Palette indices are kept for depths up to 8 bits; deeper files have none.
    EXPECT_EQ(decoded.Indices.empty(), GetParam().BitCount > 8);
}

INSTANTIATE_TEST_SUITE_P(Depths, BitmapDepths,
                         ::testing::Values(TDepthCase{"Mono", 1, false}, TDepthCase{"Colors16", 4, false},
                                           TDepthCase{"Colors16TopDown", 4, true}, TDepthCase{"Colors256", 8, false},
                                           TDepthCase{"HighColor", 16, false}, TDepthCase{"TrueColor", 24, false},
                                           TDepthCase{"TrueColorTopDown", 24, true}, TDepthCase{"Rgbx", 32, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Turns a plain 16-bit file into one with explicit channel masks by patching its header. WriteBmp
// produces 54 header bytes and one 4-byte row; with the 12 mask bytes the file has 70, and the
// pixels start at 66.
TEST(Bitmap, FileWithBitFieldsMasks)
{
    // 2 x 1 pixels, 16 bits 5-6-5: pure red and pure green.
    std::vector<Byte> file = WriteBmp(Pixels(2, 1, 0xFF000000u), 16);
    file[30] = 3;  // BI_BITFIELDS, masks after the 40-byte header
    const std::uint32_t masks[] = {0xF800, 0x07E0, 0x001F};
    // The masks are stored as little-endian 32-bit values in the order red, green, blue.
    std::vector<Byte> maskBytes;
    for (std::uint32_t m : masks)
        for (int i = 0; i < 4; ++i)
            maskBytes.push_back(static_cast<Byte>(m >> (8 * i)));
    file.insert(file.begin() + 54, maskBytes.begin(), maskBytes.end());
    // The insertion moved the pixels, so the header's pixel offset and file size have to follow.
    // Both values, 66 and 70, fit in the low byte, and the higher bytes are already zero.
    file[10] = static_cast<Byte>(54 + 12);
    file[2] = static_cast<Byte>(file.size());
    file[66] = 0x00, file[67] = 0xF8;  // red
    file[68] = 0xE0, file[69] = 0x07;  // green
    const TBitmapFile decoded = ReadBitmapFile(file);
    EXPECT_EQ(decoded.Pixels.At(0, 0), 0xFFFF0000u);
    EXPECT_EQ(decoded.Pixels.At(1, 0), 0xFF00FF00u);
}

// One way to damage a good file: overwrite Bytes at Offset, cut the file to Truncate bytes, or
// both. Reason is a part of the message that the error must contain.
struct TMalformedCase {
    const char* Name;
    std::size_t Offset;  // where to damage a 24-bit 4 x 4 file
    std::vector<Byte> Bytes;
    std::size_t Truncate;  // 0: keep the length
    const char* Reason;
};

class MalformedBitmaps : public ::testing::TestWithParam<TMalformedCase> {};

// Checks the message as well as the exception type, so that a file rejected for some different
// fault does not pass. The undamaged file has 102 bytes: 54 of headers and 4 rows of 12.
TEST_P(MalformedBitmaps, AreReadErrorsWithTheReason)
{
    std::vector<Byte> file = WriteBmp(Pixels(4, 4, 0xFF123456u), 24);
    // An empty Bytes copies nothing, which leaves the content intact for the cases that just
    // truncate.
    std::copy(GetParam().Bytes.begin(), GetParam().Bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(GetParam().Offset));
    if (GetParam().Truncate != 0)
        file.resize(GetParam().Truncate);
    try {
        ReadBitmapFile(file);
        // Reached when the reader accepts the file. Exceptions of types other than EReadError are
        // not caught here and fail the test too.
        FAIL() << "accepted";
    } catch (const EReadError& e) {
        EXPECT_NE(e.Message().find(GetParam().Reason), std::string::npos) << e.Message();
    }
}

// The offsets address header fields: 10 pixel offset, 14 header size, 18 width, 26 planes, 28 bits
// per pixel, 30 compression. In PixelsBeyondTheFile the offset becomes 240, past the 102 bytes
// there are.
INSTANTIATE_TEST_SUITE_P(
    Faults, MalformedBitmaps,
    ::testing::Values(TMalformedCase{"NoSignature", 0, {'P', 'K'}, 0, "\"BM\""},
                      TMalformedCase{"TooShort", 0, {}, 10, "too short"},
                      TMalformedCase{"Truncated", 0, {}, 80, "says"},
                      TMalformedCase{"CoreHeader", 14, {12, 0, 0, 0}, 0, "OS/2"},
                      TMalformedCase{"Compressed", 30, {1, 0, 0, 0}, 0, "compression method 1"},
                      TMalformedCase{"OddDepth", 28, {7, 0}, 0, "7 bits per pixel"},
                      TMalformedCase{"ZeroWidth", 18, {0, 0, 0, 0}, 0, "size of 0x4"},
                      TMalformedCase{"PixelsBeyondTheFile", 10, {0xF0, 0, 0, 0}, 0, "beyond the file"},
                      TMalformedCase{"TwoPlanes", 26, {2, 0}, 0, "plane"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Bitmap, PaletteIndexOutsideThePalette)
{
    TPicture picture;
    std::vector<Byte> file = WriteBmp(picture.Pixels, 4, false, picture.Palette);
    // Offset 46 is the header's count of palette colours. The pixel offset stays as it was, so the
    // rows are still found and the first index above 3 is what fails.
    file[46] = 4;  // only 4 colours used, but the pixels use up to 15
    EXPECT_THROW(ReadBitmapFile(file), EReadError);
}

// Covers loading through the length prefix, the default transparent colour, and the guarantee that
// a rejected load changes nothing.
TEST(Bitmap, StoredDataIsALengthAndAFile)
{
    TPicture picture;
    const std::vector<Byte> file = WriteBmp(picture.Pixels, 4, false, picture.Palette);
    TBitmap bitmap;
    bitmap.SetData(WithLength(file));
    EXPECT_EQ(bitmap.GetPixels(), picture.Pixels);
    // The picture is 3 rows high, so (0, 2) is its bottom-left pixel.
    EXPECT_EQ(bitmap.GetTransparentColor(), picture.Pixels.At(0, 2));

    std::vector<Byte> wrongLength = WithLength(file);
    // The file has 130 bytes, so adding one to the low length byte gives 131 without a wrap: the
    // prefix now promises one byte more than follows.
    wrongLength[0] = static_cast<Byte>(wrongLength[0] + 1);
    EXPECT_THROW(bitmap.SetData(wrongLength), EReadError);
    // Two bytes are too few even for the 4-byte length.
    EXPECT_THROW(bitmap.SetData({1, 0}), EReadError);
    EXPECT_EQ(bitmap.GetPixels(), picture.Pixels) << "a failed load leaves the bitmap as it was";
}

TEST(SpeedButtonGlyph, TwoGlyphsSideBySideWithTheBottomLeftColourTransparent)
{
    // 32 x 16, 16 colours: left half the normal glyph, right half the disabled one.
    const std::uint32_t back = 0xFF808000u, normal = 0xFF000000u, disabled = 0xFF808080u;
    TPixels pixels = Pixels(32, 16, back);
    pixels.At(3, 4) = normal;
    // Column 19 of the strip is column 3 of the second glyph, so both glyphs have their mark at
    // the same place once they are cut apart.
    pixels.At(16 + 3, 4) = disabled;
    const std::vector<std::uint32_t> palette = {back, normal, disabled};
    TSpeedButton button(nullptr);
    button.GetGlyph()->SetData(WithLength(WriteBmp(pixels, 4, false, palette)));
    // The strip's 32 columns are divided by this count, which makes each glyph 16 wide.
    button.SetNumGlyphs(2);
    const TPixels up = button.GetGlyphPicture(0);
    const TPixels grey = button.GetGlyphPicture(1);
    ASSERT_EQ(up.Width, 16);
    ASSERT_EQ(up.Height, 16);
    EXPECT_EQ(up.At(3, 4), normal);
    EXPECT_EQ(up.At(0, 0), 0u) << "the background is transparent";
    EXPECT_EQ(grey.At(3, 4), disabled);
    // With two glyphs the valid indices are 0 and 1; an index past them gives an empty picture,
    // not an exception.
    EXPECT_TRUE(button.GetGlyphPicture(2).Empty());
}

// The image list's stored form: the images in a colour file followed by a 1-bit mask file.
std::vector<Byte> ImageListData(const TPixels& images, const TPixels& transparentWhere)
{
    // The two files are joined without a separator or length, so the end of the first has to come
    // from its own header. White in the mask means transparent, black opaque.
    std::vector<Byte> data = WriteBmp(images, 24);
    const std::vector<Byte> mask = WriteBmp(transparentWhere, 1, false, {0xFF000000u, 0xFFFFFFFFu});
    data.insert(data.end(), mask.begin(), mask.end());
    return data;
}

// A strip of 66 x 22 must be cut into three images of 22 x 22, with the mask cut along the same
// lines.
TEST(ImageList, ImagesSideBySideWithAMask)
{
    TPixels images = Pixels(66, 22, 0xFF00FF00u);
    TPixels mask = Pixels(66, 22, 0xFF000000u);
    // Marks column 5 of each image (strip columns 5, 27 and 49) with its own colour, so an image
    // cut at the wrong place or returned in the wrong order is noticed.
    for (int i = 0; i < 3; ++i)
        images.At(22 * i + 5, 6) = 0xFF000000u + static_cast<std::uint32_t>(i + 1);
    mask.At(22 + 1, 1) = 0xFFFFFFFFu;  // one transparent pixel in image 1
    TImageList list(nullptr);
    list.SetWidth(22);
    list.SetHeight(22);
    list.SetBitmapData(ImageListData(images, mask));
    ASSERT_EQ(list.GetCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list.GetImage(i).At(5, 6), 0xFF000000u + static_cast<std::uint32_t>(i + 1));
    // Mask column 23 is column 1 of image 1. The pixel becomes 0 there, while the same place in
    // image 0 keeps its colour.
    EXPECT_EQ(list.GetImage(1).At(1, 1), 0u);
    EXPECT_EQ(list.GetImage(0).At(1, 1), 0xFF00FF00u);
    EXPECT_THROW(list.GetImage(3), EInvalidOperation);
    list.SetWidth(11);
    EXPECT_EQ(list.GetCount(), 0) << "a new size empties the list";
}

// Describes a stored list with one fault. MaskBits of 0 leaves out the mask file, and ExtraBytes
// appends zero bytes after the last file.
struct TImageFaultCase {
    const char* Name;
    int ImagesWidth, ImagesHeight, MaskWidth, MaskBits;
    std::size_t ExtraBytes;
    const char* Reason;
};

class ImageListFaults : public ::testing::TestWithParam<TImageFaultCase> {};

// Each fault must raise an EReadError that names it, and the images already in the list must
// survive.
TEST_P(ImageListFaults, AreReadErrorsAndLeaveTheList)
{
    const TImageFaultCase& c = GetParam();
    std::vector<Byte> data = WriteBmp(Pixels(c.ImagesWidth, c.ImagesHeight, 0xFF000000u), 24);
    if (c.MaskBits != 0) {
        const std::vector<Byte> mask =
            WriteBmp(Pixels(c.MaskWidth, c.ImagesHeight, 0xFF000000u), c.MaskBits, false, {0xFF000000u, 0xFFFFFFFFu});
        data.insert(data.end(), mask.begin(), mask.end());
    }
    data.resize(data.size() + c.ExtraBytes);
    TImageList list(nullptr);
    list.SetWidth(10);
    list.SetHeight(10);
    // Gives the list one image beforehand; the final count of 1 shows that the failed load neither
    // cleared the list nor added to it.
    list.AddImages(Pixels(10, 10, 0xFFFFFFFFu));
    try {
        list.SetBitmapData(data);
        FAIL() << "accepted";
    } catch (const EReadError& e) {
        EXPECT_NE(e.Message().find(c.Reason), std::string::npos) << e.Message();
    }
    EXPECT_EQ(list.GetCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Faults, ImageListFaults,
                         ::testing::Values(TImageFaultCase{"NoMask", 20, 10, 0, 0, 0, "no mask"},
                                           TImageFaultCase{"ColourMask", 20, 10, 20, 4, 0, "4 bits per pixel"},
                                           TImageFaultCase{"MaskOfAnotherSize", 20, 10, 10, 1, 0, "the mask is 10x10"},
                                           TImageFaultCase{"NotARowOfImages", 25, 10, 25, 1, 0, "no row of 10x10"},
                                           TImageFaultCase{"WrongHeight", 20, 12, 20, 1, 0, "no row of 10x10"},
                                           TImageFaultCase{"BytesAfterTheMask", 20, 10, 20, 1, 3, "3 bytes follow"}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Listeners are told of additions and of clearing. The first one leaves in between, so it counts
// one change and the second counts two.
TEST(ImageList, TellsTheControlsThatShowIt)
{
    struct TListener : TObject {
        int Count = 0;
        void Changed(TObject*) { ++Count; }
    } a, b;
    TImageList list(nullptr);
    list.RegisterChanges(TNotifyEvent(&a, &TListener::Changed));
    list.RegisterChanges(TNotifyEvent(&b, &TListener::Changed));
    list.AddImages(Pixels(32, 16, 0xFF000000u));
    // The event is built anew here, so registrations are matched by object and method, not by the
    // identity of the event value.
    list.UnRegisterChanges(TNotifyEvent(&a, &TListener::Changed));
    list.Clear();
    EXPECT_EQ(a.Count, 1);
    EXPECT_EQ(b.Count, 2);
}

TEST(TextExtent, EstimateHasTheDefaultFontsProportions)
{
    TFont font;
    EXPECT_EQ(EstimateTextExtent(font, "Wiedergabe"), (TSize{58, 13}));
    EXPECT_EQ(EstimateTextExtent(font, "Balance"), (TSize{39, 13}));
    EXPECT_EQ(EstimateTextExtent(font, ""), (TSize{0, 13}));
    EXPECT_EQ(EstimateTextExtent(font, "\xC3\xA4"), (TSize{6, 13})) << "one character, however many bytes";
    // Doubling the default height doubles both dimensions: 39 x 13 becomes 78 x 26.
    font.SetHeight(-22);
    EXPECT_EQ(EstimateTextExtent(font, "Balance"), (TSize{78, 26}));
    font.SetStyle({fsBold});
    // Bold widens each of the 7 characters by 2 pixels at this height.
    EXPECT_EQ(EstimateTextExtent(font, "Balance").cx, 78 + 14);
    font.SetHeight(16);
    EXPECT_EQ(EstimateTextExtent(font, "x").cy, 16) << "a positive height is the cell height";
}

// While AutoSize is on, the label keeps its position and derives its size from the text, so the
// 100 x 100 passed to SetBounds does not last.
TEST(Label, AutoSizeFollowsTheCaptionAndTheFont)
{
    TLabel label(nullptr);
    label.SetBounds(28, 84, 100, 100);
    EXPECT_EQ(label.GetBoundsRect(), Bounds(28, 84, 3, 13)) << "an empty caption measures as a space";
    label.SetCaption("Balance");
    EXPECT_EQ(label.GetBoundsRect(), Bounds(28, 84, 39, 13));
    // The font is changed through its own pointer, so the label has to learn of it from the font
    // to measure again.
    label.GetFont()->SetHeight(-22);
    EXPECT_EQ(label.GetBoundsRect(), Bounds(28, 84, 78, 26));
    label.SetAutoSize(false);
    label.SetWidth(10);
    label.SetCaption("Wiedergabe");
    EXPECT_EQ(label.GetWidth(), 10);
    // Turning AutoSize on measures at once, without a new caption: 116 is twice the 58 of the
    // default font.
    label.SetAutoSize(true);
    EXPECT_EQ(label.GetWidth(), 116);
}

TEST(Font, SizeAndHeightAndChangeEvents)
{
    struct TCounter : TObject {
        int Count = 0;
        void Changed(TObject*) { ++Count; }
    } counter;
    TFont font;
    font.OnChange = TNotifyEvent(&counter, &TCounter::Changed);
    EXPECT_EQ(font.GetSize(), 8);
    font.SetSize(12);
    // At 96 dots per inch 12 points are 12*96/72 = 16 pixels; the negative sign marks a character
    // height.
    EXPECT_EQ(font.GetHeight(), -16);
    font.SetHeight(-16);
    TFont other;
    // The first Assign restores the default height and raises the second event; repeating it
    // changes nothing, as did setting -16 again above.
    font.Assign(&other);
    font.Assign(&other);
    EXPECT_EQ(counter.Count, 2) << "only real changes";
    EXPECT_TRUE(font.SameAs(other));
    TBitmap notAFont;
    EXPECT_THROW(font.Assign(&notAFont), EInvalidOperation);
}

// TColor holds blue in the high byte and red in the low one, so red is 0x0000FF. System colours
// are looked up, while an explicit colour passes through unchanged.
TEST(Colors, SystemColorsResolveToTheClassicScheme)
{
    EXPECT_EQ(ColorToRGB(clWhite), 0xFFFFFFu);
    EXPECT_EQ(ColorToRGB(clRed), 0x0000FFu);
    EXPECT_EQ(ColorToRGB(clBtnFace), 0xC8D0D4u);
    EXPECT_EQ(ColorToRGB(clWindowText), 0u);
    EXPECT_EQ(ColorToRGB(clWindow), 0xFFFFFFu);
    EXPECT_EQ(ColorToRGB(static_cast<TColor>(0x123456)), 0x123456u);
}

} // namespace
