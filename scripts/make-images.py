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
BACKGROUND = (0xec, 0xcf, 0x84)
BUTTON_ON = (0x1e, 0x96, 0xb8)
ORANGE = (0xff, 0x90, 0x00)
ABOUT_BOX = (0x29, 0x2e, 0x2f)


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
        if all(float(v).is_integer() for v in (x, y, w, h)):
            # Whole pixels are fully covered: the same result as sampling, without the cost.
            for py in range(max(0, int(y)), min(self.height, int(y + h))):
                for px in range(max(0, int(x)), min(self.width, int(x + w))):
                    self.blend(px, py, colour, 1.0)
            return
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

    def fill_circle(self, cx, cy, radius, colour):
        self.fill_shape(lambda px, py: (px - cx) ** 2 + (py - cy) ** 2 <= radius * radius,
                        cx - radius, cy - radius, cx + radius, cy + radius, colour)

    def fill_ring(self, cx, cy, radius, thickness, colour):
        inner = radius - thickness
        self.fill_shape(lambda px, py: inner * inner < (px - cx) ** 2 + (py - cy) ** 2 <= radius * radius,
                        cx - radius, cy - radius, cx + radius, cy + radius, colour)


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


# The maker logo, stretched to its place under the master column: a dark plate filling the whole
# image (so the stretched edges stay exact) inside a square frame, three nested rings and four bars of falling length.
def draw_maker_logo(c):
    w, h = c.width, c.height
    c.fill_rect(0, 0, w, h, BORDER + (255,))
    frame = mix(BORDER, HEADER_TEXT, 0.3) + (255,)
    for x, y, fw, fh in ((6, 6, w - 12, 3), (6, h - 9, w - 12, 3), (6, 9, 3, h - 18), (w - 9, 9, 3, h - 18)):
        c.fill_rect(x, y, fw, fh, frame)
    for i, radius in enumerate((58.0, 42.0, 26.0)):
        c.fill_ring(90.0, h / 2.0, radius, 9.0, mix(BACKGROUND, ORANGE, 0.3 * i) + (255,))
    for i, length in enumerate((250, 210, 170, 130)):
        c.fill_rounded_rect(180, 36 + i * 26, length, 14, 7.0, mix(HEADER_TEXT, BUTTON_OFF, 0.25 * i) + (255,))


# The product logo, under the invisible about button: a dark plate filling the whole image with
# a row of bars whose heights follow one period of a wave, and a dot at its end.
def draw_product_logo(c):
    w, h = c.width, c.height
    c.fill_rect(0, 0, w, h, PANEL_HEADER + (255,))
    c.outline_rounded_rect(2, 2, w - 4, h - 4, 6.0, 2.0, mix(PANEL_HEADER, HEADER_TEXT, 0.35) + (255,))
    bars = 16
    for i in range(bars):
        level = 0.5 + 0.42 * math.sin(2.0 * math.pi * (i + 0.5) / bars)
        bar_h = 6 + level * (h - 24)
        c.fill_rounded_rect(12 + i * 9, (h - bar_h) / 2.0, 6, bar_h, 2.0, mix(BUTTON_ON, HEADER_TEXT, i / (2.0 * bars)) + (255,))
    c.fill_circle(w - 26.0, h / 2.0, 9.0, ORANGE + (255,))


# The image in the about box, on the box's own colour: two interleaved waves of dots.
def draw_about_image(c):
    w, h = c.width, c.height
    c.fill_rect(0, 0, w, h, ABOUT_BOX + (255,))
    dots = 40
    for i in range(dots):
        x = 6 + i * (w - 12) / (dots - 1)
        phase = 2.0 * math.pi * i / (dots - 1)
        c.fill_circle(x, h / 2.0 - 18 * math.sin(phase), 2.6, HEADER_TEXT + (255,))
        c.fill_circle(x, h / 2.0 + 12 * math.sin(2.0 * phase), 2.0, BUTTON_ON + (255,))


# File name, width, height, alpha channel kept, painter.
IMAGES = [
    ("FaderTrack.png", 31, 73, False, draw_fader_track),
    ("PanelButtonFace.png", 26, 86, True, draw_panel_button_face),
    ("MakerLogo.png", 472, 168, False, draw_maker_logo),
    ("ProductLogo.png", 201, 60, False, draw_product_logo),
    ("AboutImage.png", 236, 58, False, draw_about_image),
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
