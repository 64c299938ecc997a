// Helpers of the controls, forms and application tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include <vcl/Forms.h>
#include <vcl/Graphics.h>
#include <vcl/ScriptedUserInterface.h>

namespace vcltest {

// Writes a BMP file the way a paint program does: BITMAPINFOHEADER, uncompressed rows padded to
// 4 bytes, bottom-up unless topDown. For 1, 4 and 8 bits the pixels must be colours of the
// palette (0xAARRGGBB; alpha ignored); 16 bits are 5-5-5.
inline std::vector<Byte> WriteBmp(const TPixels& pixels, int bitCount, bool topDown = false,
                                  const std::vector<std::uint32_t>& palette = {})
{
    std::vector<Byte> out;
    auto put = [&out](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<Byte>(value >> (8 * i)));
    };
    const std::size_t stride = ((static_cast<std::size_t>(pixels.Width) * bitCount + 31) / 32) * 4;
    const std::size_t paletteBytes = bitCount <= 8 ? 4 * palette.size() : 0;
    const std::size_t offset = 14 + 40 + paletteBytes;
    const std::size_t size = offset + stride * pixels.Height;
    put('B', 1), put('M', 1), put(static_cast<std::uint32_t>(size), 4), put(0, 4), put(static_cast<std::uint32_t>(offset), 4);
    put(40, 4), put(static_cast<std::uint32_t>(pixels.Width), 4);
    put(static_cast<std::uint32_t>(topDown ? -pixels.Height : pixels.Height), 4);
    put(1, 2), put(static_cast<std::uint32_t>(bitCount), 2), put(0, 4), put(static_cast<std::uint32_t>(stride * pixels.Height), 4);
    put(2835, 4), put(2835, 4), put(bitCount <= 8 ? static_cast<std::uint32_t>(palette.size()) : 0, 4), put(0, 4);
    std::map<std::uint32_t, std::uint32_t> indexOf;
    if (bitCount <= 8)
        for (std::size_t i = 0; i < palette.size(); ++i) {
            put(palette[i] & 0xFFFFFFu, 4);
            indexOf.emplace(palette[i] & 0xFFFFFFu, static_cast<std::uint32_t>(i));
        }
    for (int row = 0; row < pixels.Height; ++row) {
        const int y = topDown ? row : pixels.Height - 1 - row;
        std::vector<Byte> line(stride, 0);
        for (int x = 0; x < pixels.Width; ++x) {
            const std::uint32_t c = pixels.At(x, y) & 0xFFFFFFu;
            const std::uint32_t r = c >> 16, g = (c >> 8) & 0xFF, b = c & 0xFF;
            if (bitCount <= 8) {
                const std::uint32_t index = indexOf.at(c);
                const std::size_t bit = static_cast<std::size_t>(x) * bitCount;
                line[bit / 8] = static_cast<Byte>(line[bit / 8] | (index << (8 - bitCount - bit % 8)));
            } else if (bitCount == 16) {
                const std::uint32_t v = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
                line[2 * x] = static_cast<Byte>(v), line[2 * x + 1] = static_cast<Byte>(v >> 8);
            } else {
                const std::size_t at = static_cast<std::size_t>(x) * (bitCount / 8);
                line[at] = static_cast<Byte>(b), line[at + 1] = static_cast<Byte>(g), line[at + 2] = static_cast<Byte>(r);
            }
        }
        out.insert(out.end(), line.begin(), line.end());
    }
    return out;
}

// The stored form of a picture property: 4-byte little-endian length, then the file.
inline std::vector<Byte> WithLength(const std::vector<Byte>& file)
{
    std::vector<Byte> out;
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<Byte>(file.size() >> (8 * i)));
    out.insert(out.end(), file.begin(), file.end());
    return out;
}

// Binary data as a layout record writes it.
inline std::string Hex(const std::vector<Byte>& data)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text = "{";
    for (Byte b : data) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text + "}";
}

inline TPixels Pixels(int width, int height, std::uint32_t fill)
{
    return {width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, fill)};
}

// Every case starts with a fresh application and a scripted user interface; the forms it left go
// at its end.
class ApplicationTest : public ::testing::Test {
protected:
    void TearDown() override { DoneApplication(); }
    TScriptedUserInterface UI;
};

} // namespace vcltest
