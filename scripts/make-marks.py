#!/usr/bin/env python3
"""Draws the result list's six mark images (unmarked, marked, both greyed,
a whole column marked in part, not similar) at 24 and 32 pixels, from the
shapes of the 16-pixel set resources/art/marks.bmp, so that larger displays
get images drawn at their size rather than stretched ones.

    scripts/make-marks.py            # writes resources/art/marks-24.bmp and marks-32.bmp

Pure red is the see-through colour, as in the 16-pixel set."""
import math
import os
import struct
import sys

TRANSPARENT = (255, 0, 0)
FRAME = (51, 65, 85)
FILL = (255, 255, 255)
GREY_FRAME = (150, 150, 150)
GREY_FILL = (235, 235, 235)
GREEN = (22, 130, 60)
RED = (200, 30, 30)

# The shapes in the co-ordinates of the 16-pixel set (a pixel x covers x..x+1).
BOX = (2, 15)  # the frame's outer edges, on both axes
CHECK = [(4.5, 7.5), (7.5, 11.0), (12.5, 4.5)]
CHECK_WIDTH = 1.6
SQUARE = (6, 11)
CROSS = [((5.5, 5.5), (11.5, 11.5)), ((11.5, 5.5), (5.5, 11.5))]
CROSS_WIDTH = 1.0


def distance_to_segment(p, a, b):
    (px, py), (ax, ay), (bx, by) = p, a, b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def draw(size):
    """The six images side by side, as rows of (r, g, b), top row first."""
    f = size / 16
    pixels = [[TRANSPARENT] * (6 * size) for _ in range(size)]
    lo, hi = round(BOX[0] * f), round(BOX[1] * f)
    frame = max(1, size // 16)
    square_lo, square_hi = round(SQUARE[0] * f), round(SQUARE[1] * f)
    for image in range(6):
        grey = image in (2, 3)
        for y in range(size):
            for x in range(size):
                if not (lo <= x < hi and lo <= y < hi):
                    continue
                edge = x < lo + frame or x >= hi - frame or y < lo + frame or y >= hi - frame
                colour = (GREY_FRAME if grey else FRAME) if edge else (GREY_FILL if grey else FILL)
                centre = ((x + 0.5) / f, (y + 0.5) / f)  # in 16-pixel co-ordinates
                if not edge:
                    if image in (1, 3):
                        near = min(distance_to_segment(centre, CHECK[i], CHECK[i + 1])
                                   for i in range(len(CHECK) - 1))
                        if near * f <= CHECK_WIDTH * f / 2:
                            colour = GREY_FRAME if grey else GREEN
                    elif image == 4:
                        if square_lo <= x < square_hi and square_lo <= y < square_hi:
                            colour = GREEN
                    elif image == 5:
                        near = min(distance_to_segment(centre, a, b) for a, b in CROSS)
                        if near * f <= CROSS_WIDTH * f / 2 + 0.1:
                            colour = RED
                pixels[y][image * size + x] = colour
    return pixels


def write_bmp(path, pixels):
    height, width = len(pixels), len(pixels[0])
    stride = (width * 3 + 3) & ~3
    body = bytearray()
    for row in reversed(pixels):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        body += line + bytes(stride - len(line))
    header = struct.pack('<2sIHHI', b'BM', 54 + len(body), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    with open(path, 'wb') as out:
        out.write(header + info + body)


def main():
    art = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'resources', 'art')
    sizes = [int(a) for a in sys.argv[1:]] or [24, 32]
    for size in sizes:
        path = os.path.join(art, f'marks-{size}.bmp')
        write_bmp(path, draw(size))
        print(os.path.normpath(path))


if __name__ == '__main__':
    main()
