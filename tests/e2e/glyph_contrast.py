#!/usr/bin/env python3
"""The contrast ratio (WCAG 2) of text against what surrounds its glyphs, read
from two screenshots of the same text area in raw RGB (ImageMagick's rgb:):
MASK shows the text where it stands out (its glyphs are the pixels within 24
of COLOUR in every channel), SHOT shows it in the look to measure. The
glyphs' colour is the median of those pixels in SHOT; what surrounds them
the median of the pixels one and two pixels off a glyph pixel, glyphs
excluded. Prints the ratio with two decimals.

    glyph_contrast.py WIDTH HEIGHT R,G,B MASK.rgb SHOT.rgb
"""
import sys


def luminance(rgb):
    def linear(c):
        c = c / 255.0
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4

    r, g, b = rgb
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b)


def pixels(path, width, height):
    data = open(path, "rb").read()
    if len(data) != width * height * 3:
        sys.exit("%s holds %d bytes, not %d" % (path, len(data), width * height * 3))
    return [tuple(data[i:i + 3]) for i in range(0, len(data), 3)]


def median(values):
    values = sorted(values)
    return values[len(values) // 2]


def main():
    width, height = int(sys.argv[1]), int(sys.argv[2])
    colour = tuple(int(c) for c in sys.argv[3].split(","))
    mask = pixels(sys.argv[4], width, height)
    shot = pixels(sys.argv[5], width, height)
    glyph = set()
    for i, p in enumerate(mask):
        if all(abs(p[c] - colour[c]) <= 24 for c in range(3)):
            glyph.add(i)
    if len(glyph) < 20:
        sys.exit("no text of colour %s in the mask" % sys.argv[3])
    near = set()
    for i in glyph:
        x, y = i % width, i // width
        for dy in range(-2, 3):
            for dx in range(-2, 3):
                if (dx or dy) and 0 <= x + dx < width and 0 <= y + dy < height:
                    j = (y + dy) * width + x + dx
                    if j not in glyph:
                        near.add(j)
    # Anti-aliased edges mix both colours: the glyph's own pixels and their
    # nearest neighbours are judged by their medians.
    text = median(luminance(shot[i]) for i in glyph)
    around = median(luminance(shot[i]) for i in near)
    ratio = (max(text, around) + 0.05) / (min(text, around) + 0.05)
    print("%.2f" % ratio)


if __name__ == "__main__":
    main()
