#!/usr/bin/env python3
"""Draws the plug-in's embedded PNG images into resources/ (or into the folder given).

Every image is one row of IMAGES: its file name, its size, whether it keeps an alpha channel,
and the function that paints it onto a Canvas. Output is byte-for-byte the same on every run:
fixed zlib settings, no row filtering choices, no time or text chunks.

    scripts/make-images.py [output-folder]
"""

import math
import os
import struct
import sys
import zlib

# Tones of the editor's palette (ARGB in the C++ look constants), as (r, g, b).
PANEL = (0xaf, 0xac, 0xa5)
PANEL_HEADER = (0x31, 0x2e, 0x2c)
BORDER = (0x21, 0x21, 0x21)
LINE = (0x24, 0x24, 0x24)
BUTTON_OFF = (0x48, 0x72, 0x7e)
HEADER_TEXT = (0xe4, 0xe2, 0xdb)


def mix(a, b, t):
    """The tone t of the way from a to b."""
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


class Canvas:
    """Straight (non-premultiplied) RGBA pixels with a few shape fills, anti-aliased by
    sampling each pixel on a fixed grid so the result does not depend on the machine."""

    SAMPLES = 4

    def __init__(self, width, height, background=(0, 0, 0, 0)):
        self.width = width
        self.height = height
        self.pixels = [list(background) for _ in range(width * height)]

    def blend(self, x, y, colour, coverage):
        if coverage <= 0.0 or not (0 <= x < self.width and 0 <= y < self.height):
            return
        r, g, b = colour[:3]
        a = (colour[3] / 255.0 if len(colour) > 3 else 1.0) * min(coverage, 1.0)
        dst = self.pixels[y * self.width + x]
        da = dst[3] / 255.0
        out_a = a + da * (1.0 - a)
        if out_a <= 0.0:
            return
        for i, c in enumerate((r, g, b)):
            dst[i] = int(round((c * a + dst[i] * da * (1.0 - a)) / out_a))
        dst[3] = int(round(out_a * 255.0))

    def fill_shape(self, inside, x0, y0, x1, y1, colour):
        """Fills every pixel of the box (x0, y0)-(x1, y1) by the share of its samples for which
        inside(px, py) holds."""
        n = self.SAMPLES
        for y in range(max(0, int(math.floor(y0))), min(self.height, int(math.ceil(y1)))):
            for x in range(max(0, int(math.floor(x0))), min(self.width, int(math.ceil(x1)))):
                hits = 0
                for sy in range(n):
                    for sx in range(n):
                        if inside(x + (sx + 0.5) / n, y + (sy + 0.5) / n):
                            hits += 1
                self.blend(x, y, colour, hits / (n * n))

    def fill_rect(self, x, y, w, h, colour):
        self.fill_shape(lambda px, py: x <= px < x + w and y <= py < y + h, x, y, x + w, y + h, colour)

    def fill_rounded_rect(self, x, y, w, h, radius, colour):
        def inside(px, py):
            if not (x <= px < x + w and y <= py < y + h):
                return False
            cx = min(max(px, x + radius), x + w - radius)
            cy = min(max(py, y + radius), y + h - radius)
            return (px - cx) ** 2 + (py - cy) ** 2 <= radius * radius
        self.fill_shape(inside, x, y, x + w, y + h, colour)

    def outline_rounded_rect(self, x, y, w, h, radius, thickness, colour):
        """A ring: the rounded rectangle minus the same shape inset by the thickness."""
        inner = (x + thickness, y + thickness, w - 2 * thickness, h - 2 * thickness, max(0.0, radius - thickness))

        def in_rounded(rx, ry, rw, rh, rr, px, py):
            if not (rx <= px < rx + rw and ry <= py < ry + rh):
                return False
            cx = min(max(px, rx + rr), rx + rw - rr)
            cy = min(max(py, ry + rr), ry + rh - rr)
            return (px - cx) ** 2 + (py - cy) ** 2 <= rr * rr

        self.fill_shape(lambda px, py: in_rounded(x, y, w, h, radius, px, py) and not in_rounded(*inner, px, py),
                        x, y, x + w, y + h, colour)


# The fader track: stretched to every fader, with the dark thumb drawn over its middle two
# thirds. A vertical slot with a lit edge, and a scale of short marks on both sides.
def draw_fader_track(c):
    c.fill_rect(0, 0, c.width, c.height, PANEL + (255,))
    slot_x, slot_w, top, bottom = 13, 5, 4, c.height - 4
    c.fill_rounded_rect(slot_x - 1, top - 1, slot_w + 2, bottom - top + 2, 2.5, mix(PANEL, BORDER, 0.35) + (255,))
    c.fill_rounded_rect(slot_x, top, slot_w, bottom - top, 2.0, LINE + (255,))
    c.fill_rect(slot_x + slot_w - 1, top + 2, 1, bottom - top - 4, mix(LINE, PANEL, 0.35) + (255,))
    marks = 9
    for i in range(marks):
        y = top + 2 + round(i * (bottom - top - 5) / (marks - 1))
        length = 6 if i % 4 == 0 else 4
        tone = mix(PANEL, BORDER, 0.55 if i % 4 == 0 else 0.4) + (255,)
        c.fill_rect(slot_x - 3 - length, y, length, 1, tone)
        c.fill_rect(slot_x + slot_w + 3, y, length, 1, tone)


# The face of the panel switch, a vertical handle drawn at twice the size it is shown: a dark
# rounded body with an outline and three grip ridges; transparent outside its corners.
def draw_panel_button_face(c):
    w, h = c.width, c.height
    c.fill_rounded_rect(0, 0, w, h, 6.0, PANEL_HEADER + (255,))
    c.outline_rounded_rect(0, 0, w, h, 6.0, 2.0, BORDER + (255,))
    c.fill_rounded_rect(4, 4, w - 8, h - 8, 3.0, mix(PANEL_HEADER, BUTTON_OFF, 0.35) + (255,))
    ridge_w, gap = 2, 4
    left = (w - (3 * ridge_w + 2 * gap)) / 2.0
    for i in range(3):
        x = left + i * (ridge_w + gap)
        c.fill_rounded_rect(x, h * 0.3, ridge_w, h * 0.4, 1.0, mix(BUTTON_OFF, HEADER_TEXT, 0.45) + (255,))
        c.fill_rect(x + ridge_w, h * 0.3 + 1, 1, h * 0.4 - 2, BORDER + (140,))


# File name, width, height, alpha channel kept, painter.
IMAGES = [
    ("FaderTrack.png", 31, 73, False, draw_fader_track),
    ("PanelButtonFace.png", 26, 86, True, draw_panel_button_face),
]


def png_bytes(canvas, alpha):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))

    channels = 4 if alpha else 3
    raw = bytearray()
    for y in range(canvas.height):
        raw.append(0)  # filter type None on every row
        for x in range(canvas.width):
            raw.extend(canvas.pixels[y * canvas.width + x][:channels])

    compressor = zlib.compressobj(9, zlib.DEFLATED, 15, 9, zlib.Z_DEFAULT_STRATEGY)
    compressed = compressor.compress(bytes(raw)) + compressor.flush()
    header = struct.pack(">IIBBBBB", canvas.width, canvas.height, 8, 6 if alpha else 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", compressed)
            + chunk(b"IEND", b""))


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = argv[1] if len(argv) > 1 else os.path.join(here, "..", "resources")
    os.makedirs(out_dir, exist_ok=True)
    for name, width, height, alpha, paint in IMAGES:
        canvas = Canvas(width, height)
        paint(canvas)
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(png_bytes(canvas, alpha))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
