"""Simple shapes as sets of pixel positions, and ways to paint them onto a canvas.

Pixel (x, y) covers the square [x, x+1) x [y, y+1); a shape holds the pixels whose centre lies
inside it, so shapes given in whole coordinates come out crisp and symmetric.
"""

import math


def rectangle(left, top, right, bottom):
    """The pixels from (left, top) to (right, bottom), both corners included."""
    return {(x, y) for x in range(left, right + 1) for y in range(top, bottom + 1)}


def _inside_polygon(px, py, points):
    inside = False
    for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]):
        if (y1 > py) != (y2 > py):
            crossing = x1 + (py - y1) * (x2 - x1) / (y2 - y1)
            if px < crossing:
                inside = not inside
    return inside


def polygon(points):
    xs = [x for x, _ in points]
    ys = [y for _, y in points]
    return {(x, y)
            for x in range(math.floor(min(xs)), math.ceil(max(xs)))
            for y in range(math.floor(min(ys)), math.ceil(max(ys)))
            if _inside_polygon(x + 0.5, y + 0.5, points)}


def ellipse(cx, cy, rx, ry):
    return {(x, y)
            for x in range(math.floor(cx - rx), math.ceil(cx + rx))
            for y in range(math.floor(cy - ry), math.ceil(cy + ry))
            if ((x + 0.5 - cx) / rx) ** 2 + ((y + 0.5 - cy) / ry) ** 2 <= 1.0}


def circle(cx, cy, radius):
    return ellipse(cx, cy, radius, radius)


def arc(cx, cy, inner_radius, outer_radius, half_angle_degrees):
    """A ring segment opening to the right, as a sound wave leaves a speaker."""
    limit = math.radians(half_angle_degrees)
    pixels = set()
    for x in range(math.floor(cx), math.ceil(cx + outer_radius)):
        for y in range(math.floor(cy - outer_radius), math.ceil(cy + outer_radius)):
            dx, dy = x + 0.5 - cx, y + 0.5 - cy
            if inner_radius <= math.hypot(dx, dy) < outer_radius and abs(math.atan2(dy, dx)) <= limit:
                pixels.add((x, y))
    return pixels


def mirrored(shape, width):
    """The shape flipped left to right within a picture of the given width."""
    return {(width - 1 - x, y) for x, y in shape}


def translated(shape, dx, dy):
    return {(x + dx, y + dy) for x, y in shape}


def border(shape):
    """The pixels of the shape that touch a pixel outside it (up, down, left or right)."""
    return {(x, y) for x, y in shape
            if not {(x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)} <= shape}


def fill(canvas, shape, colour):
    for x, y in shape:
        canvas.set(x, y, colour)


def blend(top_colour, bottom_colour, fraction):
    return tuple(round(a + (b - a) * fraction) for a, b in zip(top_colour, bottom_colour))


def fill_gradient(canvas, shape, top_colour, bottom_colour):
    """Fills the shape with a colour running from its top row to its bottom row."""
    top = min(y for _, y in shape)
    bottom = max(y for _, y in shape)
    for x, y in shape:
        fraction = (y - top) / (bottom - top) if bottom > top else 0.0
        canvas.set(x, y, blend(top_colour, bottom_colour, fraction))


def fill_outlined(canvas, shape, fill_colour, outline_colour):
    fill(canvas, shape, fill_colour)
    fill(canvas, border(shape), outline_colour)


def fill_shaded(canvas, shape, top_colour, bottom_colour, outline_colour):
    """A gradient body with a one-pixel outline: reads clearly on light and dark buttons."""
    fill_gradient(canvas, shape, top_colour, bottom_colour)
    fill(canvas, border(shape), outline_colour)
