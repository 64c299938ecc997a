"""Pixel canvases and the Windows BMP and ICO encodings the project's pictures are stored in.

A canvas holds rows from the top down; each pixel is an (r, g, b) tuple, or None where the
picture is transparent. The encoders write rows bottom-up, as BMP and ICO files store them.
"""

import struct

BLACK = (0, 0, 0)
MAROON = (128, 0, 0)
GREEN = (0, 128, 0)
OLIVE = (128, 128, 0)
NAVY = (0, 0, 128)
PURPLE = (128, 0, 128)
TEAL = (0, 128, 128)
SILVER = (192, 192, 192)
GREY = (128, 128, 128)
RED = (255, 0, 0)
LIME = (0, 255, 0)
YELLOW = (255, 255, 0)
BLUE = (0, 0, 255)
FUCHSIA = (255, 0, 255)
AQUA = (0, 255, 255)
WHITE = (255, 255, 255)

# The standard 16-colour palette, in the order of Windows' 16-colour bitmaps.
VGA_PALETTE = [BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER,
               GREY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE]
MONOCHROME_PALETTE = [BLACK, WHITE]

FILE_HEADER_SIZE = 14
INFO_HEADER_SIZE = 40
BI_RGB = 0


class Canvas:
    def __init__(self, width, height, fill=None):
        self.width = width
        self.height = height
        self.rows = [[fill] * width for _ in range(height)]

    def contains(self, x, y):
        return 0 <= x < self.width and 0 <= y < self.height

    def set(self, x, y, colour):
        """Sets one pixel; pixels outside the canvas are dropped, so shapes may overhang."""
        if self.contains(x, y):
            self.rows[y][x] = colour

    def paste(self, other, left, top):
        for y, row in enumerate(other.rows):
            for x, colour in enumerate(row):
                self.set(left + x, top + y, colour)


def row_stride(width, bits_per_pixel):
    """Bytes per stored row: rows are padded to a multiple of four bytes."""
    return (width * bits_per_pixel + 31) // 32 * 4


def pad_row(data, width, bits_per_pixel):
    return data + bytes(row_stride(width, bits_per_pixel) - len(data))


def pack_bits(values, bits_per_pixel):
    """Packs small palette indices, the leftmost pixel in the most significant bits."""
    per_byte = 8 // bits_per_pixel
    packed = bytearray()
    for start in range(0, len(values), per_byte):
        byte = 0
        group = values[start:start + per_byte]
        for position, value in enumerate(group):
            byte |= value << (8 - bits_per_pixel * (position + 1))
        packed.append(byte)
    return bytes(packed)


def palette_index(colour, palette):
    if colour not in palette:
        raise ValueError(f"colour {colour} is not in the palette")
    return palette.index(colour)


def encode_indexed_rows(canvas, palette, bits_per_pixel, transparent_as=BLACK):
    rows = []
    for row in reversed(canvas.rows):
        indices = [palette_index(transparent_as if c is None else c, palette) for c in row]
        rows.append(pad_row(pack_bits(indices, bits_per_pixel), canvas.width, bits_per_pixel))
    return b"".join(rows)


def rgb555(colour):
    r, g, b = colour
    return (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3)


def encode_rgb555_rows(canvas, transparent_as=BLACK):
    rows = []
    for row in reversed(canvas.rows):
        words = [rgb555(transparent_as if c is None else c) for c in row]
        rows.append(pad_row(struct.pack(f"<{len(words)}H", *words), canvas.width, 16))
    return b"".join(rows)


def encode_mask_rows(canvas):
    """The AND mask of icons and image lists: 1 where the picture is transparent."""
    rows = []
    for row in reversed(canvas.rows):
        bits = [1 if c is None else 0 for c in row]
        rows.append(pad_row(pack_bits(bits, 1), canvas.width, 1))
    return b"".join(rows)


def encode_palette(palette):
    return b"".join(struct.pack("<4B", b, g, r, 0) for r, g, b in palette)


def info_header(width, height, bits_per_pixel, image_size, colours_used):
    return struct.pack("<IiiHHIIiiII", INFO_HEADER_SIZE, width, height, 1, bits_per_pixel,
                       BI_RGB, image_size, 0, 0, colours_used, 0)


def bmp_file(width, height, bits_per_pixel, palette, pixels):
    """A complete BMP file: file header, info header, palette, pixel rows."""
    colour_table = encode_palette(palette)
    offset = FILE_HEADER_SIZE + INFO_HEADER_SIZE + len(colour_table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return (header + info_header(width, height, bits_per_pixel, len(pixels), len(palette))
            + colour_table + pixels)


def bmp_16_colours(canvas):
    pixels = encode_indexed_rows(canvas, VGA_PALETTE, 4)
    return bmp_file(canvas.width, canvas.height, 4, VGA_PALETTE, pixels)


def bmp_rgb555(canvas):
    return bmp_file(canvas.width, canvas.height, 16, [], encode_rgb555_rows(canvas))


def bmp_mask(canvas):
    return bmp_file(canvas.width, canvas.height, 1, MONOCHROME_PALETTE, encode_mask_rows(canvas))


def image_list_blob(strip):
    """The image-list format: the colour BMP (5-5-5) directly followed by its mask BMP."""
    return bmp_rgb555(strip) + bmp_mask(strip)


def icon_file_16_colours(canvas):
    """An ICO file with one 16-colour image and its AND mask."""
    xor_rows = encode_indexed_rows(canvas, VGA_PALETTE, 4)
    and_rows = encode_mask_rows(canvas)
    # In an icon the header's height counts the colour rows and the mask rows together.
    image = (info_header(canvas.width, canvas.height * 2, 4, len(xor_rows) + len(and_rows), 16)
             + encode_palette(VGA_PALETTE) + xor_rows + and_rows)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry_size = 16
    entry = struct.pack("<BBBBHHII", canvas.width % 256, canvas.height % 256, 16, 0, 1, 4,
                        len(image), len(directory) + entry_size)
    return directory + entry + image
