#!/usr/bin/env python3
"""Prints a file as the value of a binary property in a layout record (.dfm).

    python3 tools/pictures/dfm_binary.py FILE [--length-prefix] [--indent N]

The output is "{", then the bytes as upper-case hex, 64 digits to a line, each line indented by
N spaces, and "}" directly after the last digit, as the class library writes binary properties.
Paste it after "Bitmap = " of an image list (the file as it is) or after "Glyph.Data = " of a
speed button (with --length-prefix: the glyph's bitmap is stored behind its 4-byte length).
"""

import argparse
import struct
import sys
from pathlib import Path

HEX_DIGITS_PER_LINE = 64


def with_length_prefix(data):
    return struct.pack("<I", len(data)) + data


def binary_block(data, indent):
    digits = data.hex().upper()
    lines = [" " * indent + digits[start:start + HEX_DIGITS_PER_LINE]
             for start in range(0, len(digits), HEX_DIGITS_PER_LINE)] or [" " * indent]
    return "{\n" + "\n".join(lines) + "}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("file", type=Path)
    parser.add_argument("--length-prefix", action="store_true",
                        help="put the file's length (4 bytes, little-endian) before its bytes")
    parser.add_argument("--indent", type=int, default=6, metavar="N",
                        help="spaces before each line of hex digits (default: 6)")
    arguments = parser.parse_args()
    data = arguments.file.read_bytes()
    if arguments.length_prefix:
        data = with_length_prefix(data)
    sys.stdout.write(binary_block(data, arguments.indent) + "\n")


if __name__ == "__main__":
    main()
