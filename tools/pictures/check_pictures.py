#!/usr/bin/env python3
"""Reads the project's pictures back and checks their formats.

    python3 tools/pictures/check_pictures.py [--root DIR]

Parses every BMP and the icon independently of the code that drew them, and checks sizes, bit
depths, palettes, the image list's mask and the transparent-colour conventions. Exits non-zero
with a message on the first fault.
"""

import argparse
import struct
import sys
from pathlib import Path

PROJECT_ROOT = Path(__file__).resolve().parents[2]

VGA_PALETTE = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
               (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
               (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
BLACK_AND_WHITE = [(0, 0, 0), (255, 255, 255)]
# The drawings keep this colour for the ground of glyphs and palette pictures only.
GLYPH_BACKGROUND = (255, 0, 255)
GREY, WHITE = (128, 128, 128), (255, 255, 255)

TOOL_IMAGE_SIZE = 22
TOOL_IMAGE_COUNT = 9


class PictureError(Exception):
    pass


def require(condition, message):
    if not condition:
        raise PictureError(message)


class Bitmap:
    """The pixels of a BMP's image, from its info header on, addressed top-down."""

    def __init__(self, data, name, height_factor=1):
        (header_size, self.width, stored_height, planes, self.bits, compression, self.image_size,
         _, _, colours_used, _) = struct.unpack_from("<IiiHHIIiiII", data, 0)
        require(header_size == 40, f"{name}: info header is {header_size} bytes, not 40")
        require(stored_height > 0, f"{name}: rows are not stored bottom-up")
        require(planes == 1 and compression == 0, f"{name}: not an uncompressed BI_RGB bitmap")
        self.height = stored_height // height_factor
        self.stride = (self.width * self.bits + 31) // 32 * 4
        palette_count = colours_used or (1 << self.bits if self.bits <= 8 else 0)
        self.palette = [struct.unpack_from("<3B", data, 40 + 4 * i)[::-1]
                        for i in range(palette_count)]
        self.pixel_offset = 40 + 4 * palette_count
        self.pixels = data[self.pixel_offset:self.pixel_offset + self.stride * self.height]
        require(len(self.pixels) == self.stride * self.height, f"{name}: pixel rows cut short")
        self.name = name

    def value(self, x, y):
        """The palette index or, at 16 bits, the 5-5-5 word of pixel (x, y) from the top left."""
        row = self.pixels[(self.height - 1 - y) * self.stride:]
        if self.bits == 16:
            return struct.unpack_from("<H", row, 2 * x)[0]
        per_byte = 8 // self.bits
        byte = row[x // per_byte]
        shift = 8 - self.bits * (x % per_byte + 1)
        return byte >> shift & ((1 << self.bits) - 1)

    def colour(self, x, y):
        value = self.value(x, y)
        if self.bits == 16:
            return tuple((value >> shift & 31) << 3 for shift in (10, 5, 0))
        return self.palette[value]


def read_bmp_file(data, name):
    """Checks the file header of the BMP at the start of data; returns it and its length."""
    require(data[:2] == b"BM", f"{name}: no BMP signature")
    size, _, _, offset = struct.unpack_from("<IHHI", data, 2)
    require(size <= len(data), f"{name}: file header claims {size} bytes, {len(data)} present")
    bitmap = Bitmap(data[14:size], name)
    require(offset == 14 + bitmap.pixel_offset, f"{name}: pixel offset {offset} is wrong")
    require(size == offset + len(bitmap.pixels), f"{name}: file size {size} does not add up")
    require(bitmap.image_size == len(bitmap.pixels), f"{name}: wrong image size {bitmap.image_size}")
    return bitmap, size


def check_dimensions(bitmap, width, height, bits):
    require((bitmap.width, bitmap.height, bitmap.bits) == (width, height, bits),
            f"{bitmap.name}: {bitmap.width}x{bitmap.height} at {bitmap.bits} bpp, "
            f"expected {width}x{height} at {bits} bpp")


def check_16_colour_bmp(path, width, height):
    data = path.read_bytes()
    bitmap, size = read_bmp_file(data, path.name)
    require(size == len(data), f"{path.name}: {len(data) - size} bytes after the bitmap")
    check_dimensions(bitmap, width, height, 4)
    require(bitmap.palette == VGA_PALETTE, f"{path.name}: not the standard 16-colour palette")
    require(bitmap.colour(0, height - 1) == GLYPH_BACKGROUND,
            f"{path.name}: lower-left pixel is not the background colour")
    return bitmap


def cell_pixels(left, size):
    return [(x, y) for y in range(size) for x in range(left, left + size)]


def check_glyph_pair(path):
    """Two 16 by 16 glyphs: something drawn in each, the disabled one only in grey and white."""
    bitmap = check_16_colour_bmp(path, 32, 16)
    for left in (0, 16):
        drawn = [bitmap.colour(x, y) for x, y in cell_pixels(left, 16)
                 if bitmap.colour(x, y) != GLYPH_BACKGROUND]
        require(drawn, f"{path.name}: the glyph at x={left} is empty")
    disabled_colours = {bitmap.colour(x, y) for x, y in cell_pixels(16, 16)}
    require(disabled_colours <= {GLYPH_BACKGROUND, GREY, WHITE},
            f"{path.name}: the disabled glyph is not greyed: {sorted(disabled_colours)}")


def check_palette_picture(path):
    bitmap = check_16_colour_bmp(path, 24, 24)
    require(len({bitmap.colour(x, y) for x, y in cell_pixels(0, 24)}) > 2,
            f"{path.name}: hardly anything drawn")


def dominant(colour, channel):
    return colour[channel] >= 64 and all(colour[channel] > 2 * c
                                         for i, c in enumerate(colour) if i != channel)


def check_image_list(path):
    """A 5-5-5 colour strip of nine 22 by 22 images, then its 1-bit mask (1 = transparent)."""
    data = path.read_bytes()
    colours, colour_size = read_bmp_file(data, f"{path.name} (colour)")
    mask, mask_size = read_bmp_file(data[colour_size:], f"{path.name} (mask)")
    require(colour_size + mask_size == len(data),
            f"{path.name}: {len(data) - colour_size - mask_size} bytes after the mask")
    strip_width = TOOL_IMAGE_SIZE * TOOL_IMAGE_COUNT
    check_dimensions(colours, strip_width, TOOL_IMAGE_SIZE, 16)
    check_dimensions(mask, strip_width, TOOL_IMAGE_SIZE, 1)
    require(mask.palette == BLACK_AND_WHITE, f"{path.name}: mask palette is not black, white")
    for index in range(TOOL_IMAGE_COUNT):
        check_tool_image(colours, mask, index, path.name)
    check_symbol_colour(colours, mask, 0, 1, "play is not green", path.name)
    check_symbol_colour(colours, mask, 7, 0, "record is not red", path.name)


def check_tool_image(colours, mask, index, name):
    pixels = cell_pixels(index * TOOL_IMAGE_SIZE, TOOL_IMAGE_SIZE)
    opaque = [(x, y) for x, y in pixels if mask.value(x, y) == 0]
    require(len(opaque) > 20, f"{name}: image {index} is (nearly) empty")
    require(len(opaque) < len(pixels) / 2, f"{name}: image {index} hardly has a transparent ground")
    left = index * TOOL_IMAGE_SIZE
    corners = [(left, 0), (left + TOOL_IMAGE_SIZE - 1, 0), (left, TOOL_IMAGE_SIZE - 1),
               (left + TOOL_IMAGE_SIZE - 1, TOOL_IMAGE_SIZE - 1)]
    require(all(mask.value(x, y) == 1 for x, y in corners), f"{name}: image {index} has opaque corners")
    require(all(colours.value(x, y) == 0 for x, y in pixels if mask.value(x, y) == 1),
            f"{name}: image {index} is not black under its transparent pixels")


def check_symbol_colour(colours, mask, index, channel, fault, name):
    pixels = cell_pixels(index * TOOL_IMAGE_SIZE, TOOL_IMAGE_SIZE)
    opaque = [colours.colour(x, y) for x, y in pixels if mask.value(x, y) == 0]
    require(sum(dominant(c, channel) for c in opaque) > len(opaque) / 2, f"{name}: {fault}")


def check_icon(path, size):
    """One 16-colour image with its AND mask; the mask's 1 bits are transparent."""
    data = path.read_bytes()
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    require((reserved, kind, count) == (0, 1, 1), f"{path.name}: not an icon file with one image")
    width, height, colour_count, _, planes, bits, length, offset = struct.unpack_from("<BBBBHHII", data, 6)
    require((width, height, colour_count, planes, bits) == (size, size, 16, 1, 4),
            f"{path.name}: directory entry is not {size}x{size}, 16 colours")
    require(offset == 22 and offset + length == len(data), f"{path.name}: image offset or length wrong")
    image = data[offset:]
    colours = Bitmap(image, path.name, height_factor=2)
    check_dimensions(colours, size, size, 4)
    require(colours.palette == VGA_PALETTE, f"{path.name}: not the standard 16-colour palette")
    mask_stride = (size + 31) // 32 * 4
    mask_start = colours.pixel_offset + len(colours.pixels)
    require(len(image) == mask_start + mask_stride * size, f"{path.name}: AND mask missing or cut short")
    require(colours.image_size == len(colours.pixels) + mask_stride * size,
            f"{path.name}: image size {colours.image_size} is not colour rows plus mask rows")

    def transparent(x, y):
        row = image[mask_start + (size - 1 - y) * mask_stride:]
        return row[x // 8] >> (7 - x % 8) & 1 == 1

    opaque = [(x, y) for y in range(size) for x in range(size) if not transparent(x, y)]
    require(0 < len(opaque) < size * size, f"{path.name}: mask is all one way")
    require(all(colours.value(x, y) == 0 for y in range(size) for x in range(size)
                if transparent(x, y)), f"{path.name}: not black under its transparent pixels")


def check_all(root):
    check_image_list(root / "sound_frame/pictures/ImageListSoundbuttons.bin")
    check_glyph_pair(root / "sound_frame/pictures/GlyphLoadSound.bmp")
    check_glyph_pair(root / "sound_frame/pictures/GlyphSoundOnOff.bmp")
    for path in ("sound_frame/pictures/TTONWERKFRAMEKOMP.bmp",
                 "components/pictures/TTONWERKFORM.bmp",
                 "components/pictures/TTONWERKDLG.bmp"):
        check_palette_picture(root / path)
    check_icon(root / "test_app/MAINICON.ico", 32)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", type=Path, default=PROJECT_ROOT,
                        help="folder holding the pictures (default: the project's root)")
    try:
        check_all(parser.parse_args().root)
    except (PictureError, OSError, struct.error) as fault:
        sys.exit(f"check_pictures: {fault}")
    print("pictures ok")


if __name__ == "__main__":
    main()
