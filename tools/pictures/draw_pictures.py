#!/usr/bin/env python3
"""Draws the pictures of the sound panel, the dialog components and the test program.

    python3 tools/pictures/draw_pictures.py [--root DIR]

writes, below DIR (the project's root by default):
    sound_frame/pictures/ImageListSoundbuttons.bin   tool-bar images, colour BMP + mask BMP
    sound_frame/pictures/GlyphLoadSound.bmp          speed-button glyphs, normal + disabled
    sound_frame/pictures/GlyphSoundOnOff.bmp
    sound_frame/pictures/TTONWERKFRAMEKOMP.bmp       component-palette pictures
    components/pictures/TTONWERKFORM.bmp
    components/pictures/TTONWERKDLG.bmp
    test_app/MAINICON.ico                            application icon
The output depends on nothing but this code, so the files come out byte for byte the same.
"""

import argparse
from pathlib import Path

from bitmap_files import (BLACK, BLUE, FUCHSIA, GREEN, GREY, NAVY, OLIVE, RED, SILVER,
                          WHITE, YELLOW, Canvas, bmp_16_colours, icon_file_16_colours,
                          image_list_blob)
from shapes import (arc, circle, ellipse, fill, fill_outlined, fill_shaded, mirrored, polygon,
                    rectangle, translated)

PROJECT_ROOT = Path(__file__).resolve().parents[2]

# Glyphs and palette pictures take the colour of their lower-left pixel as transparent; this
# colour is used for nothing else.
BACKGROUND = FUCHSIA

TOOL_IMAGE_SIZE = 22
GLYPH_SIZE = 16
PALETTE_PICTURE_SIZE = 24
ICON_SIZE = 32

# Tool-bar symbol colours: gradient top, gradient bottom, outline.
PLAY_COLOURS = ((128, 232, 128), (0, 144, 0), (0, 72, 0))
TRANSPORT_COLOURS = ((120, 160, 240), (24, 56, 168), (8, 24, 96))
RECORD_COLOURS = ((255, 128, 120), (208, 0, 0), (112, 0, 0))
RECORD_GLINT = (255, 208, 200)


# --- tool-bar images, 22 by 22 -----------------------------------------------------------

def play_shape():
    return polygon([(7, 5), (7, 17), (19, 11)])


def pause_shape():
    return rectangle(6, 5, 9, 16) | rectangle(12, 5, 15, 16)


def stop_shape():
    return rectangle(6, 6, 15, 15)


def rewind_shape():
    return polygon([(5, 11), (11, 5), (11, 17)]) | polygon([(11, 11), (17, 5), (17, 17)])


def skip_back_shape():
    return rectangle(4, 5, 6, 16) | polygon([(7, 11), (19, 5), (19, 17)])


def eject_shape():
    return polygon([(4, 12), (11, 5), (18, 12)]) | rectangle(4, 14, 17, 16)


def record_image():
    image = Canvas(TOOL_IMAGE_SIZE, TOOL_IMAGE_SIZE)
    fill_shaded(image, circle(11, 11, 6.5), *RECORD_COLOURS)
    fill(image, ellipse(9, 8.5, 1.8, 1.3), RECORD_GLINT)
    return image


def symbol_image(shape, colours):
    image = Canvas(TOOL_IMAGE_SIZE, TOOL_IMAGE_SIZE)
    fill_shaded(image, shape, *colours)
    return image


def tool_bar_images():
    """The nine images in image-list order; the buttons use 0 play, 1 pause, 2 stop, 7 record."""
    width = TOOL_IMAGE_SIZE
    return [
        symbol_image(play_shape(), PLAY_COLOURS),
        symbol_image(pause_shape(), TRANSPORT_COLOURS),
        symbol_image(stop_shape(), TRANSPORT_COLOURS),
        symbol_image(rewind_shape(), TRANSPORT_COLOURS),
        symbol_image(mirrored(rewind_shape(), width), TRANSPORT_COLOURS),   # fast forward
        symbol_image(skip_back_shape(), TRANSPORT_COLOURS),
        symbol_image(mirrored(skip_back_shape(), width), TRANSPORT_COLOURS),  # skip forward
        record_image(),
        symbol_image(eject_shape(), TRANSPORT_COLOURS),
    ]


def image_strip(images):
    """The images side by side, as an image list stores them."""
    strip = Canvas(TOOL_IMAGE_SIZE * len(images), TOOL_IMAGE_SIZE)
    for index, image in enumerate(images):
        strip.paste(image, index * TOOL_IMAGE_SIZE, 0)
    return strip


# --- shared motifs -------------------------------------------------------------------------

def eighth_note(canvas, head_x, head_y, colour, scale=1):
    """A note: an oval head, a stem rising from its right side and a flag."""
    fill(canvas, ellipse(head_x, head_y, 2 * scale, 1.5 * scale), colour)
    stem_left = round(head_x + 2 * scale) - round(scale)
    stem_right = stem_left + round(scale)
    top = round(head_y - 7 * scale)
    fill(canvas, rectangle(stem_left, top, stem_right - 1, round(head_y) - 1), colour)
    fill(canvas, polygon([(stem_right, top), (stem_right + 2.5 * scale, top + 2.5 * scale),
                          (stem_right + 1.5 * scale, top + 5 * scale),
                          (stem_right + 1.5 * scale, top + 3 * scale), (stem_right, top + 1.5 * scale)]),
         colour)


def speaker(canvas, left, top, size, box_colour, cone_colour):
    """A loudspeaker facing right, fitted into a square of the given size."""
    unit = size / 8
    box = polygon([(left, top + 2.5 * unit), (left + 2.5 * unit, top + 2.5 * unit),
                   (left + 2.5 * unit, top + 5.5 * unit), (left, top + 5.5 * unit)])
    cone = polygon([(left + 2.5 * unit, top + 2.5 * unit), (left + 4.5 * unit, top + 0.5 * unit),
                    (left + 4.5 * unit, top + 7.5 * unit), (left + 2.5 * unit, top + 5.5 * unit)])
    fill_outlined(canvas, box, box_colour, BLACK)
    fill_outlined(canvas, cone, cone_colour, BLACK)


def sound_waves(canvas, centre_x, centre_y, radii, thickness, colour):
    """Arcs leaving a speaker whose mouth is at the given centre."""
    for radius in radii:
        fill(canvas, arc(centre_x, centre_y, radius, radius + thickness, 50), colour)


# --- speed-button glyphs, 16 by 16, normal and disabled ----------------------------------

def load_sound_glyph():
    """An open folder with a note rising from it."""
    glyph = Canvas(GLYPH_SIZE, GLYPH_SIZE, BACKGROUND)
    back = polygon([(1, 3), (5, 3), (6, 4), (11, 4), (11, 14), (1, 14)])
    fill_outlined(glyph, back, OLIVE, BLACK)
    eighth_note(glyph, 11, 7, BLUE)
    front = polygon([(4, 8), (16, 8), (13, 14), (1, 14)])
    fill_outlined(glyph, front, YELLOW, BLACK)
    fill(glyph, rectangle(4, 9, 13, 9), WHITE)
    return glyph


def sound_on_off_glyph():
    """A loudspeaker sending out sound waves."""
    glyph = Canvas(GLYPH_SIZE, GLYPH_SIZE, BACKGROUND)
    speaker(glyph, 1, 1, 14, SILVER, GREY)
    sound_waves(glyph, 9, 8, (2, 4.5), 1.4, NAVY)
    return glyph


def disabled_glyph(glyph):
    """The greyed, embossed look of a disabled button: the glyph's dark parts in the shadow
    colour over a highlight offset by one pixel down and to the right; light parts vanish."""
    ink = {(x, y) for y, row in enumerate(glyph.rows) for x, colour in enumerate(row)
           if colour not in (BACKGROUND, WHITE, SILVER)}
    disabled = Canvas(glyph.width, glyph.height, BACKGROUND)
    fill(disabled, translated(ink, 1, 1), WHITE)
    fill(disabled, ink, GREY)
    return disabled


def glyph_pair(glyph):
    """The normal glyph and its disabled form side by side, as a two-glyph button takes them."""
    pair = Canvas(GLYPH_SIZE * 2, GLYPH_SIZE, BACKGROUND)
    pair.paste(glyph, 0, 0)
    pair.paste(disabled_glyph(glyph), GLYPH_SIZE, 0)
    return pair


# --- palette pictures, 24 by 24 -----------------------------------------------------------

def bevel(canvas, left, top, right, bottom, light, dark):
    """Light top and left edges, dark bottom and right edges: raised or sunken."""
    fill(canvas, rectangle(left, top, right, top) | rectangle(left, top, left, bottom), light)
    fill(canvas, rectangle(left, bottom, right, bottom) | rectangle(right, top, right, bottom), dark)


def raised_panel(canvas, left, top, right, bottom):
    fill(canvas, rectangle(left, top, right, bottom), SILVER)
    bevel(canvas, left, top, right, bottom, WHITE, BLACK)
    bevel(canvas, left + 1, top + 1, right - 1, bottom - 1, SILVER, GREY)


def frame_picture():
    """A small panel: the file line, play, stop and record, and a slider."""
    picture = Canvas(PALETTE_PICTURE_SIZE, PALETTE_PICTURE_SIZE, BACKGROUND)
    raised_panel(picture, 1, 1, 22, 22)
    fill(picture, rectangle(4, 4, 19, 7), WHITE)
    bevel(picture, 4, 4, 19, 7, GREY, WHITE)
    fill(picture, polygon([(4, 9), (4, 16), (8, 12.5)]), GREEN)
    fill(picture, rectangle(9, 10, 13, 14), NAVY)
    fill(picture, circle(17.5, 12.5, 2.6), RED)
    bevel(picture, 4, 18, 19, 19, GREY, WHITE)
    fill(picture, rectangle(10, 16, 12, 20), SILVER)
    bevel(picture, 10, 16, 12, 20, WHITE, GREY)
    return picture


def window_frame(canvas):
    """A window: dark border, blue caption, grey client area."""
    fill(canvas, rectangle(1, 2, 22, 21), BLACK)
    fill(canvas, rectangle(2, 3, 21, 5), NAVY)
    fill(canvas, rectangle(2, 6, 21, 20), SILVER)


# A pixel font for the caption of a tiny button: '#' is ink.
LETTERS = {
    "O": ["###", "#.#", "#.#", "#.#", "###"],
    "K": ["#.#", "##.", "#..", "##.", "#.#"],
}


def text(canvas, left, top, word, colour):
    for position, letter in enumerate(word):
        for row, line in enumerate(LETTERS[letter]):
            for column, mark in enumerate(line):
                if mark == "#":
                    canvas.set(left + position * 4 + column, top + row, colour)


def modeless_component_picture():
    """A window showing a loudspeaker."""
    picture = Canvas(PALETTE_PICTURE_SIZE, PALETTE_PICTURE_SIZE, BACKGROUND)
    window_frame(picture)
    speaker(picture, 3, 7, 13, WHITE, GREY)
    sound_waves(picture, 10.5, 13.5, (2.5, 5.5), 1.5, BLUE)
    return picture


def modal_component_picture():
    """A window showing a loudspeaker and an OK button: the dialog that waits for an answer."""
    picture = Canvas(PALETTE_PICTURE_SIZE, PALETTE_PICTURE_SIZE, BACKGROUND)
    window_frame(picture)
    speaker(picture, 3, 6, 10, WHITE, GREY)
    sound_waves(picture, 8.6, 11, (3,), 1.5, BLUE)
    fill(picture, rectangle(10, 14, 20, 20), SILVER)
    bevel(picture, 10, 14, 20, 20, WHITE, GREY)
    text(picture, 12, 15, "OK", BLACK)
    return picture


# --- application icon, 32 by 32 ------------------------------------------------------------

def application_icon():
    """A loudspeaker with sound waves and a note, on a transparent ground."""
    icon = Canvas(ICON_SIZE, ICON_SIZE)
    speaker(icon, 0, 5, 22, SILVER, GREY)
    sound_waves(icon, 12.4, 16, (3.5, 7.5), 2.2, BLUE)
    eighth_note(icon, 26, 25, NAVY, 1.5)
    return icon


# --- output ---------------------------------------------------------------------------------

def pictures():
    """Each output file, relative to the project's root, with its encoded content."""
    return {
        "sound_frame/pictures/ImageListSoundbuttons.bin": image_list_blob(image_strip(tool_bar_images())),
        "sound_frame/pictures/GlyphLoadSound.bmp": bmp_16_colours(glyph_pair(load_sound_glyph())),
        "sound_frame/pictures/GlyphSoundOnOff.bmp": bmp_16_colours(glyph_pair(sound_on_off_glyph())),
        "sound_frame/pictures/TTONWERKFRAMEKOMP.bmp": bmp_16_colours(frame_picture()),
        "components/pictures/TTONWERKFORM.bmp": bmp_16_colours(modeless_component_picture()),
        "components/pictures/TTONWERKDLG.bmp": bmp_16_colours(modal_component_picture()),
        "test_app/MAINICON.ico": icon_file_16_colours(application_icon()),
    }


def write_pictures(root):
    for relative_path, content in pictures().items():
        path = root / relative_path
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(content)
        print(path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", type=Path, default=PROJECT_ROOT,
                        help="folder to write the pictures below (default: the project's root)")
    write_pictures(parser.parse_args().root)


if __name__ == "__main__":
    main()
