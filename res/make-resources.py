#!/usr/bin/env python3
"""Draws the program's pictures and synthesises its warning sound.

Run by hand after changing a picture; the build only embeds the files it
writes (toolbar*.png, lamp_*.png, qvx*.png, tarnwell*.png, warning.wav) and
never runs this; the install step puts qvx*.png and qvx.svg into the desktop's
icon theme. Pictures named NAME@2x.png are the same pictures at double scale,
for screens that draw at twice the size. Python 3 standard library only. The
company picture's lettering is rendered from Liberation Sans Bold (Debian:
fonts-liberation).
The output depends on nothing but this script, the font and zlib: no dates
or other varying chunks go into the files.

    res/make-resources.py [output folder]     (default: this script's folder)
"""

import math
import os
import struct
import sys
import zlib

# --------------------------------------------------------------------------
# PNG and WAV writers

def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def write_png(path, width, height, colour_type, rows, palette=None):
    """rows: one bytes object a row, already in the layout of colour_type
    (2 = RGB, 3 = palette index, 6 = RGBA), 8 bits a sample. No time or text
    chunks, so the file depends on the pixels only."""
    assert len(rows) == height
    channels = {2: 3, 3: 1, 6: 4}[colour_type]
    raw = bytearray()
    for row in rows:
        assert len(row) == width * channels
        raw.append(0)  # filter: none
        raw += row
    png = b"\x89PNG\r\n\x1a\n"
    png += _chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0))
    if palette is not None:
        assert 0 < len(palette) <= 256
        png += _chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    png += _chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += _chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def write_palette_png(path, pixels, palette):
    """pixels: rows of palette indices."""
    write_png(path, len(pixels[0]), len(pixels), 3, [bytes(r) for r in pixels], palette)


def write_rgba_png(path, pixels):
    """pixels: rows of (r, g, b, a) tuples."""
    rows = [bytes(v for px in row for v in px) for row in pixels]
    write_png(path, len(pixels[0]), len(pixels), 6, rows)


def write_wav(path, samples, rate):
    """Canonical 44-byte header, PCM 16-bit mono."""
    data = struct.pack("<%dh" % len(samples), *samples)
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16)
    header += b"data" + struct.pack("<I", len(data))
    with open(path, "wb") as f:
        f.write(header + data)


# --------------------------------------------------------------------------
# Toolbar: nine 17 x 16 buttons drawn pixel by pixel in the 16 classic colours

CLASSIC = {
    "k": (0, 0, 0),        "W": (255, 255, 255),
    "r": (128, 0, 0),      "R": (255, 0, 0),
    "g": (0, 128, 0),      "G": (0, 255, 0),
    "o": (128, 128, 0),    "Y": (255, 255, 0),
    "n": (0, 0, 128),      "B": (0, 0, 255),
    "p": (128, 0, 128),    "M": (255, 0, 255),
    "t": (0, 128, 128),    "C": (0, 255, 255),
    "d": (128, 128, 128),  "s": (192, 192, 192),
}
# "." is transparent.

BUTTON_W, BUTTON_H = 17, 16

NEW = """
.................
...kkkkkkkk......
...kWWWWWWkk.....
...kWWWWWWksk....
...kWWWWWWkssk...
...kWWWWWWkkkkk..
...kWWWWWWWWWWk..
...kWWWWWWWWWWk..
...kWWWWWWWWWWk..
...kWWWWWWWWWWk..
...kWWWWWWWWWWk..
...kWWWWWWWWWWk..
...kWWWWWWWWWWk..
...kWWWWWWWWWWk..
...kWWWWWWWWWWk..
...kkkkkkkkkkkk..
"""

OPEN = """
.................
.................
.kkkk............
kYWYYk...........
kWYYYYkkkkkkk....
kYYYYYYYYYYYYk...
kYYYYYYYYYYYYk...
kYYYkkkkkkkkkkkkk
kYYkWYYYYYYYYYYYk
kYYkYYYYYYYYYYYok
kYkYYYYYYYYYYYok.
kYkYYYYYYYYYYYok.
kkYYYYYYYYYYYok..
kkYYYYYYYYYYYok..
kkkkkkkkkkkkkk...
.................
"""

SAVE = """
.................
.kkkkkkkkkkkkkk..
.knkWWWWWWWWknnk.
.knkWWWWWWWWknnk.
.knkWddddddWknnk.
.knkWWWWWWWWknnk.
.knkWddddddWknnk.
.knkWWWWWWWWknnk.
.knnkkkkkkkknnnk.
.knnnnnnnnnnnnnk.
.knnnsssssssnnnk.
.knnnskkssssnnnk.
.knnnskkssssnnnk.
.knnnskkssssnnnk.
.kkkksssssssskkk.
.................
"""

PRINT = """
.................
.....kkkkkkkk....
.....kWWWWWWk....
.....kWkkkkWk....
.....kWWWWWWk....
.....kWkkkkWk....
..kkkkkkkkkkkkk..
.kWsssssssssssdk.
.ksssssssssssGdk.
.kdddddddddddddk.
.kdkkkkkkkkkkkdk.
.kkkWWWWWWWWkkkk.
....kWkkkkkWk....
....kWWWWWWWk....
....kkkkkkkkk....
.................
"""

# Upload and download share the picture of the PC above the gateway box; the
# arrow beside them says which way the configuration goes.
PC_AND_BOX = """
kkkkkkkkk
ksssssssk
ksnnnnnsk
ksnCnnnsk
ksnnnnnsk
ksnnnnnsk
ksssssssk
kkkkkkkkk
...kkk...
.kkkkkkk.
.........
kkkkkkkkk
kWssssssk
ksdsdssGk
ksdsdsssk
kkkkkkkkk
"""

# Rows 1 to 14 of the button.
ARROW_UP = """
...k...
..kGk..
.kGGGk.
kGGGGGk
kkGGGkk
.kGGGk.
.kGGGk.
.kGGGk.
.kGGGk.
.kGGGk.
.kGGGk.
.kGGGk.
.kGGGk.
.kkkkk.
"""


def _arrow(colour, down):
    rows = ARROW_UP.strip("\n").split("\n")
    if down:
        rows = rows[::-1]
    blank = "." * len(rows[0])
    return "\n".join([blank] + rows + [blank]).replace("G", colour)


def _side_by_side(left, right, gap):
    lrows = left.strip("\n").split("\n")
    rrows = right.strip("\n").split("\n")
    return "\n".join(l + "." * gap + r for l, r in zip(lrows, rrows))


UPLOAD = _side_by_side(PC_AND_BOX, _arrow("G", down=False), 1)
DOWNLOAD = _side_by_side(PC_AND_BOX, _arrow("B", down=True), 1)

MONITOR = """
.................
.kkkkkkkkkkkkkkk.
.ksssssssssssssk.
.kskkkkkkkkkkksk.
.kskkkkkkkkkkksk.
.kskkkGGkkkkkksk.
.kskkGkkGkkkkksk.
.ksGGkkkkGkkkGsk.
.kskkkkkkkGkGksk.
.kskkkkkkkkGkksk.
.kskkkkkkkkkkksk.
.ksssssssssssssk.
.kkkkkkkkkkkkkkk.
......kkkkk......
....kkkkkkkkk....
.................
"""

STOP = """
.................
.....rrrrrrr.....
....rWWWWWWWr....
...rWRRRRRRRWr...
..rWRRRRRRRRRWr..
.rWRRRRRRRRRRRWr.
.rWRRRRRRRRRRRWr.
.rWRRRRRRRRRRRWr.
.rWRRRRRRRRRRRWr.
.rWRRRRRRRRRRRWr.
.rWRRRRRRRRRRRWr.
.rWRRRRRRRRRRRWr.
..rWRRRRRRRRRWr..
...rWRRRRRRRWr...
....rWWWWWWWr....
.....rrrrrrr.....
"""

MANUAL = """
.................
....kkkkkkkkkkk..
...knBBBBBBBBBk..
...knBBWWWWBBBk..
...knBWWBBWWBBk..
...knBBBBBWWBBk..
...knBBBBWWBBBk..
...knBBBWWBBBBk..
...knBBBWWBBBBk..
...knBBBBBBBBBk..
...knBBBWWBBBBk..
...knBBBBBBBBBk..
...knkkkkkkkkkk..
...knWWWWWWWWWk..
....kkkkkkkkkkk..
.................
"""

TOOLBAR = [NEW, OPEN, SAVE, PRINT, UPLOAD, DOWNLOAD, MONITOR, STOP, MANUAL]


def art_rows(art, width, height):
    rows = art.strip("\n").split("\n")
    assert len(rows) == height, (len(rows), art)
    for r in rows:
        assert len(r) == width, (len(r), r)
    return rows


def scale2x(rows):
    """Doubles pixel art with the Scale2x rule: each pixel becomes four, and
    a corner takes a neighbour's colour where two neighbours meet on a
    diagonal, so slanted edges stay sharp instead of turning into steps."""
    h, w = len(rows), len(rows[0])
    out = [[None] * (2 * w) for _ in range(2 * h)]
    for y in range(h):
        for x in range(w):
            p = rows[y][x]
            a = rows[y - 1][x] if y > 0 else p
            b = rows[y][x + 1] if x + 1 < w else p
            c = rows[y][x - 1] if x > 0 else p
            d = rows[y + 1][x] if y + 1 < h else p
            e0 = a if c == a and c != d and a != b else p
            e1 = b if a == b and a != c and b != d else p
            e2 = c if d == c and d != b and c != a else p
            e3 = d if b == d and b != a and d != c else p
            out[2 * y][2 * x], out[2 * y][2 * x + 1] = e0, e1
            out[2 * y + 1][2 * x], out[2 * y + 1][2 * x + 1] = e2, e3
    return ["".join(r) for r in out]


def scale3x(rows):
    """Triples pixel art with the Scale3x rule, the three-by-three sibling of
    Scale2x: edges and corners take a neighbour's colour where two
    neighbours meet on a diagonal, so slants stay slants."""
    h, w = len(rows), len(rows[0])
    out = [[None] * (3 * w) for _ in range(3 * h)]

    def at(y, x):
        return rows[min(max(y, 0), h - 1)][min(max(x, 0), w - 1)]

    for y in range(h):
        for x in range(w):
            a, b, c = at(y - 1, x - 1), at(y - 1, x), at(y - 1, x + 1)
            d, e, f = at(y, x - 1), at(y, x), at(y, x + 1)
            g, hh, i = at(y + 1, x - 1), at(y + 1, x), at(y + 1, x + 1)
            cell = [e] * 9
            if b != hh and d != f:
                cell[0] = d if d == b else e
                cell[1] = b if (d == b and e != c) or (b == f and e != a) else e
                cell[2] = f if b == f else e
                cell[3] = d if (d == b and e != g) or (d == hh and e != a) else e
                cell[5] = f if (b == f and e != i) or (hh == f and e != c) else e
                cell[6] = d if d == hh else e
                cell[7] = hh if (d == hh and e != i) or (hh == f and e != g) else e
                cell[8] = f if hh == f else e
            for k in range(9):
                out[3 * y + k // 3][3 * x + k % 3] = cell[k]
    return ["".join(r) for r in out]


def one_and_half(rows):
    """The art at one and a half times its size for 24-pixel buttons: drawn
    at three times with Scale3x, then every second pixel kept, so each line
    stays one crisp colour wide instead of blurring across two."""
    big = scale3x(rows)
    return ["".join(r[x] for x in range(0, len(r), 2)) for r in big[::2]]


def make_toolbar(path, scale=1):
    """scale is 1, 2 (double size), 1.5 (24-pixel buttons) or 3 (their
    double size)."""
    strip = [[] for _ in range(int(BUTTON_H * scale))]
    for art in TOOLBAR:
        rows = art_rows(art, BUTTON_W, BUTTON_H)
        if scale == 2:
            rows = scale2x(rows)
        elif scale == 1.5:
            rows = one_and_half(rows)
        elif scale == 3:
            rows = scale2x(one_and_half(rows))
        for y, row in enumerate(rows):
            for ch in row:
                strip[y].append((0, 0, 0, 0) if ch == "." else CLASSIC[ch] + (255,))
    write_rgba_png(path, strip)


# --------------------------------------------------------------------------
# Lamps: a disc with a dark rim, lit from the upper left, on a transparent
# ground, drawn from shapes at 16 pixels and again at 32 for double scale.

def _shade(colour, t):
    """t < 0 darkens towards black, t > 0 lightens towards white."""
    target = (0, 0, 0) if t < 0 else (255, 255, 255)
    return tuple(c + (d - c) * abs(t) for c, d in zip(colour, target))


def lamp_shapes(size, colour):
    pixel = 16 / size
    rim = max(1.0, size / 16) * pixel  # one pixel at 16, two at 32

    def face(x, y):
        # brighter towards the upper left, darker at the lower right
        d = math.hypot(x - 6.0, y - 6.0) / 9.0
        return _shade(colour, 0.35 - 0.8 * d if d > 0.44 else 0.35 * (1 - d / 0.44))

    return [
        ("disc", 8, 8, 7.5, ("flat", _shade(colour, -0.6))),
        ("disc", 8, 8, 7.5 - rim, ("shaded", face)),
        ("disc", 6.0, 5.8, 1.7, ("flat", _shade(colour, 0.75))),
    ]


def make_lamp(path, colour, size=16):
    write_rgba_png(path, render_shapes(size, lamp_shapes(size, colour), ss=8))


# --------------------------------------------------------------------------
# Program icon: a grey gateway box with two module slots and a green lamp.
# Drawn from shapes in a 16-unit grid: the same shapes are sampled 4 x 4 times
# a pixel for the PNG sizes (so the rectangles on the grid stay crisp and the
# round parts are smooth) and written as the scalable SVG.
#
# A shape is ("rect", x0, y0, x1, y1, corner radius, fill) or
# ("disc", cx, cy, r, fill); a fill is ("flat", rgb),
# ("vertical", top rgb, bottom rgb, y0, y1), a top-to-bottom gradient, or
# ("shaded", colour(x, y)).

def _inside(shape):
    if shape[0] == "rect":
        _, x0, y0, x1, y1, r, _fill = shape

        def inside(x, y):
            if not (x0 <= x < x1 and y0 <= y < y1):
                return False
            cx = min(max(x, x0 + r), x1 - r)
            cy = min(max(y, y0 + r), y1 - r)
            return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
        return inside
    _, cx, cy, r, _fill = shape
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def _colour(fill):
    if fill[0] == "flat":
        c = fill[1]
        return lambda x, y: c
    if fill[0] == "shaded":  # colour(x, y) of its own (the lamps' faces; PNG only)
        return fill[1]
    _, top, bottom, y0, y1 = fill

    def colour(x, y):
        t = min(max((y - y0) / (y1 - y0), 0.0), 1.0)
        return tuple(a + (b - a) * t for a, b in zip(top, bottom))
    return colour


def render_shapes(size, shapes, grid=16, ss=4):
    """shapes: as above, in grid units, painted in order. Returns rows of
    RGBA tuples; pixels no shape covers stay transparent."""
    painters = [(_inside(shape), _colour(shape[-1])) for shape in shapes]
    unit = grid / size
    pixels = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0]
            hits = 0
            for sy in range(ss):
                for sx in range(ss):
                    x = (px + (sx + 0.5) / ss) * unit
                    y = (py + (sy + 0.5) / ss) * unit
                    for inside, colour in reversed(painters):
                        if inside(x, y):
                            c = colour(x, y)
                            acc = [a + v for a, v in zip(acc, c)]
                            hits += 1
                            break
            if hits == 0:
                row.append((0, 0, 0, 0))
            else:
                rgb = tuple(int(round(a / hits)) for a in acc)
                row.append(rgb + (int(round(255 * hits / (ss * ss))),))
        pixels.append(row)
    return pixels


def icon_shapes(size):
    """The icon's shapes for `size` pixels; the outline is whole pixels wide."""
    line = max(1, round(size / 24)) * 16 / size
    dark = ("flat", (48, 48, 56))
    shapes = [
        # box: dark outline, then the face with light from above
        ("rect", 0.5, 2.5, 15.5, 14.5, 1.5, dark),
        ("rect", 0.5 + line, 2.5 + line, 15.5 - line, 14.5 - line, 1.5 - line,
         ("vertical", (236, 236, 240), (160, 162, 170), 3, 14)),
        # name plate along the top
        ("rect", 2.5, 4, 13.5, 5.5, 0.0, ("flat", (40, 80, 160))),
    ]
    for x0 in (2.5, 6.5):
        shapes += [
            ("rect", x0, 7, x0 + 3, 13, 0.0, dark),                                # slot
            ("rect", x0 + line, 7 + line, x0 + 3 - line, 13 - line, 0.0,           # module front
             ("vertical", (90, 170, 170), (30, 110, 110), 7, 13)),
        ]
    shapes += [
        ("disc", 12.25, 9, 2.0, dark),                                             # lamp rim
        ("disc", 12.25, 9, 2.0 - line, ("flat", (0, 210, 0))),                     # lamp
        ("disc", 11.6, 8.35, 0.7, ("flat", (200, 255, 200))),                      # highlight
    ]
    return shapes


def _svg_number(v):
    text = "%.4f" % v
    return text.rstrip("0").rstrip(".") if "." in text else text


def _svg_colour(rgb):
    return "#%02x%02x%02x" % tuple(int(round(c)) for c in rgb)


def make_icon_svg(path, size=256):
    """The icon as SVG in its 16-unit grid, drawn with the outline of the
    largest PNG, so that it scales to any size the desktop asks for."""
    gradients = []
    body = []
    for shape in icon_shapes(size):
        fill = shape[-1]
        if fill[0] == "flat":
            paint = _svg_colour(fill[1])
        else:
            _, top, bottom, y0, y1 = fill
            name = "g%d" % len(gradients)
            gradients.append(
                '    <linearGradient id="%s" gradientUnits="userSpaceOnUse" x1="0" y1="%s" x2="0" y2="%s">\n'
                '      <stop offset="0" stop-color="%s"/>\n'
                '      <stop offset="1" stop-color="%s"/>\n'
                '    </linearGradient>\n'
                % (name, _svg_number(y0), _svg_number(y1), _svg_colour(top), _svg_colour(bottom)))
            paint = "url(#%s)" % name
        if shape[0] == "rect":
            _, x0, y0, x1, y1, r, _ = shape
            corner = ' rx="%s"' % _svg_number(r) if r > 0 else ""
            body.append('  <rect x="%s" y="%s" width="%s" height="%s"%s fill="%s"/>\n'
                        % (_svg_number(x0), _svg_number(y0), _svg_number(x1 - x0), _svg_number(y1 - y0),
                           corner, paint))
        else:
            _, cx, cy, r, _ = shape
            body.append('  <circle cx="%s" cy="%s" r="%s" fill="%s"/>\n'
                        % (_svg_number(cx), _svg_number(cy), _svg_number(r), paint))
    svg = ('<?xml version="1.0" encoding="UTF-8"?>\n'
           '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 16 16">\n'
           '  <title>QVX Configuration</title>\n'
           '  <defs>\n' + "".join(gradients) + '  </defs>\n' + "".join(body) + '</svg>\n')
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(svg)


# At 16 pixels the shapes blur, so that size is drawn pixel by pixel after them.
ICON16 = """
................
................
.kkkkkkkkkkkkkk.
kWWWWWWWWWWWWWWk
kWbbbbbbbbbbbbWk
kWWWWWWWWWWWWWWk
kssssssssssssssk
kskkkskkkssssssk
ksktksktkssggssk
ksktksktksgHGgsk
kskTkskTksgGGgsk
kskTkskTkssggssk
kskkkskkkssssssk
kddddddddddddddk
.kkkkkkkkkkkkkk.
................
"""
ICON16_COLOURS = {
    "k": (48, 48, 56), "W": (236, 236, 240), "s": (200, 201, 206), "d": (160, 162, 170),
    "b": (40, 80, 160), "t": (90, 170, 170), "T": (30, 110, 110),
    "g": (0, 128, 0), "G": (0, 210, 0), "H": (200, 255, 200),
}


# The program's icon set: the window's icons and the desktop's, one file a size.
ICON_SIZES = [("qvx16.png", 16), ("qvx.png", 32), ("qvx48.png", 48),
              ("qvx64.png", 64), ("qvx128.png", 128), ("qvx256.png", 256)]


def make_icon(path, size):
    if size == 16:
        pixels = [[(0, 0, 0, 0) if ch == "." else ICON16_COLOURS[ch] + (255,) for ch in row]
                  for row in art_rows(ICON16, 16, 16)]
    else:
        pixels = render_shapes(size, icon_shapes(size))
    write_rgba_png(path, pixels)


# --------------------------------------------------------------------------
# Lettering: a small TrueType reader (simple glyphs, cmap format 4, kern
# format 0) and a scanline rasteriser with 4 sub-scanlines a pixel and exact
# horizontal coverage.

FONT = "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf"


class TrueTypeFont:
    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = data = f.read()
        count, = struct.unpack_from(">H", data, 4)
        self.tables = {}
        for i in range(count):
            tag, _, offset, length = struct.unpack_from(">4sIII", data, 12 + 16 * i)
            self.tables[tag.decode("latin-1")] = (offset, length)
        head = self.tables["head"][0]
        self.units_per_em, = struct.unpack_from(">H", data, head + 18)
        self.long_loca = struct.unpack_from(">h", data, head + 50)[0] == 1
        self.num_glyphs, = struct.unpack_from(">H", data, self.tables["maxp"][0] + 4)
        self.num_hmetrics, = struct.unpack_from(">H", data, self.tables["hhea"][0] + 34)
        self.cmap = self._read_cmap()
        self.kerning = self._read_kern()

    def _read_cmap(self):
        data = self.data
        base = self.tables["cmap"][0]
        _, count = struct.unpack_from(">HH", data, base)
        sub = None
        for i in range(count):
            platform, encoding, offset = struct.unpack_from(">HHI", data, base + 4 + 8 * i)
            if (platform, encoding) in ((3, 1), (0, 3)):
                sub = base + offset
        if sub is None or struct.unpack_from(">H", data, sub)[0] != 4:
            raise ValueError("font has no Unicode cmap of format 4")
        segs = struct.unpack_from(">H", data, sub + 6)[0] // 2
        ends = struct.unpack_from(">%dH" % segs, data, sub + 14)
        starts = struct.unpack_from(">%dH" % segs, data, sub + 16 + 2 * segs)
        deltas = struct.unpack_from(">%dh" % segs, data, sub + 16 + 4 * segs)
        range_at = sub + 16 + 6 * segs
        ranges = struct.unpack_from(">%dH" % segs, data, range_at)
        cmap = {}
        for i in range(segs):
            for code in range(starts[i], min(ends[i], 0x7F) + 1):
                if ranges[i] == 0:
                    glyph = (code + deltas[i]) & 0xFFFF
                else:
                    at = range_at + 2 * i + ranges[i] + 2 * (code - starts[i])
                    glyph = struct.unpack_from(">H", data, at)[0]
                    if glyph:
                        glyph = (glyph + deltas[i]) & 0xFFFF
                cmap[chr(code)] = glyph
        return cmap

    def _read_kern(self):
        pairs = {}
        if "kern" not in self.tables:
            return pairs
        data = self.data
        at = self.tables["kern"][0]
        _, count = struct.unpack_from(">HH", data, at)
        at += 4
        for _ in range(count):
            _, length, coverage = struct.unpack_from(">HHH", data, at)
            if coverage >> 8 == 0 and coverage & 1:  # format 0, horizontal
                n, = struct.unpack_from(">H", data, at + 6)
                for i in range(n):
                    left, right, value = struct.unpack_from(">HHh", data, at + 14 + 6 * i)
                    pairs[(left, right)] = value
            at += length
        return pairs

    def advance(self, glyph):
        i = min(glyph, self.num_hmetrics - 1)
        return struct.unpack_from(">H", self.data, self.tables["hmtx"][0] + 4 * i)[0]

    def contours(self, glyph):
        """The glyph's outline as lists of (x, y, on_curve) in font units."""
        data = self.data
        loca = self.tables["loca"][0]
        if self.long_loca:
            start, end = struct.unpack_from(">II", data, loca + 4 * glyph)
        else:
            start, end = (2 * v for v in struct.unpack_from(">HH", data, loca + 2 * glyph))
        if start == end:
            return []
        at = self.tables["glyf"][0] + start
        n, = struct.unpack_from(">h", data, at)
        if n < 0:
            raise ValueError("composite glyphs are not supported")
        ends = struct.unpack_from(">%dH" % n, data, at + 10)
        points = ends[-1] + 1
        at += 10 + 2 * n
        at += 2 + struct.unpack_from(">H", data, at)[0]  # skip instructions
        flags = []
        while len(flags) < points:
            flag = data[at]
            at += 1
            repeat = 1
            if flag & 8:
                repeat += data[at]
                at += 1
            flags += [flag] * repeat

        def coords(short_bit, same_bit):
            nonlocal at
            value, out = 0, []
            for flag in flags:
                if flag & short_bit:
                    d = data[at]
                    at += 1
                    value += d if flag & same_bit else -d
                elif not flag & same_bit:
                    value += struct.unpack_from(">h", data, at)[0]
                    at += 2
                out.append(value)
            return out

        xs = coords(2, 16)
        ys = coords(4, 32)
        result, first = [], 0
        for last in ends:
            result.append([(xs[i], ys[i], flags[i] & 1) for i in range(first, last + 1)])
            first = last + 1
        return result


def _flatten(contour, steps=8):
    """TrueType quadratic contour -> closed polygon (implied on-curve points
    between two off-curve ones)."""
    pts = [(x, y) for x, y, _ in contour]
    on = [o for _, _, o in contour]
    n = len(pts)
    if not any(on):
        pts.insert(0, ((pts[0][0] + pts[-1][0]) / 2, (pts[0][1] + pts[-1][1]) / 2))
        on.insert(0, 1)
        n += 1
    s = on.index(1)
    pts = pts[s:] + pts[:s]
    on = on[s:] + on[:s]
    poly = [pts[0]]
    i = 1
    while i <= n:
        p, is_on = pts[i % n], on[i % n]
        if is_on:
            poly.append(p)
            i += 1
            continue
        nxt, nxt_on = pts[(i + 1) % n], on[(i + 1) % n]
        end = nxt if nxt_on else ((p[0] + nxt[0]) / 2, (p[1] + nxt[1]) / 2)
        a = poly[-1]
        for k in range(1, steps + 1):
            t = k / steps
            poly.append(((1 - t) ** 2 * a[0] + 2 * (1 - t) * t * p[0] + t * t * end[0],
                         (1 - t) ** 2 * a[1] + 2 * (1 - t) * t * p[1] + t * t * end[1]))
        i += 2 if nxt_on else 1
    return poly


def text_polygons(font, text, size, x, baseline, tracking=0.0):
    """Polygons in pixel coordinates (y down) for text at the given pixel
    size, starting at x on the baseline; returns (polygons, width)."""
    scale = size / font.units_per_em
    polys, pen, prev = [], 0.0, None
    for ch in text:
        glyph = font.cmap[ch]
        if prev is not None:
            pen += font.kerning.get((prev, glyph), 0) * scale + tracking
        for contour in font.contours(glyph):
            polys.append([(x + pen + px * scale, baseline - py * scale)
                          for px, py in _flatten(contour)])
        pen += font.advance(glyph) * scale
        prev = glyph
    return polys, pen


def text_width(font, text, size, tracking=0.0):
    return text_polygons(font, text, size, 0, 0, tracking)[1]


def coverage(polys, width, height, sub=4):
    """Non-zero-winding coverage 0..1 for each pixel."""
    cov = [[0.0] * width for _ in range(height)]
    edges = []
    for poly in polys:
        for (x0, y0), (x1, y1) in zip(poly, poly[1:] + poly[:1]):
            if y0 != y1:
                edges.append((x0, y0, x1, y1))
    if not edges:
        return cov
    top = max(0, int(min(min(e[1], e[3]) for e in edges)))
    bottom = min(height, int(max(max(e[1], e[3]) for e in edges)) + 1)
    for py in range(top, bottom):
        row = cov[py]
        for k in range(sub):
            y = py + (k + 0.5) / sub
            crossings = []
            for x0, y0, x1, y1 in edges:
                if (y0 <= y < y1) or (y1 <= y < y0):
                    crossings.append((x0 + (y - y0) * (x1 - x0) / (y1 - y0), 1 if y1 > y0 else -1))
            crossings.sort()
            winding = 0
            for (xa, d), (xb, _) in zip(crossings, crossings[1:] + [(0, 0)]):
                winding += d
                if winding == 0 or xb <= xa:
                    continue
                xa, xb = max(xa, 0.0), min(xb, float(width))
                ia, ib = int(xa), int(xb)
                if ia == ib:
                    if ia < width:
                        row[ia] += (xb - xa) / sub
                    continue
                row[ia] += (ia + 1 - xa) / sub
                for i in range(ia + 1, ib):
                    row[i] += 1.0 / sub
                if ib < width:
                    row[ib] += (xb - ib) / sub
    for row in cov:
        for i, v in enumerate(row):
            row[i] = min(v, 1.0)
    return cov


# --------------------------------------------------------------------------
# Company picture: a mountain tarn at dusk under the name, 337 x 260 pixels,
# reduced to a 256-colour palette by median cut. The lower right corner (the
# dialog's OK button lies there) holds only water.

PICTURE_W, PICTURE_H = 337, 260
HORIZON = 176  # water line


def _mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def _ridge(x, base, waves):
    return base + sum(a * math.sin(f * x + p) for a, f, p in waves)


FAR_RIDGE = [(14, 0.021, 0.4), (6, 0.057, 2.1), (2.5, 0.16, 0.7)]
NEAR_RIDGE = [(10, 0.013, 3.9), (7, 0.041, 1.2), (2.0, 0.13, 5.0), (1.0, 0.37, 0.3)]


def _edge(y, top):
    """How much of the pixel row at y lies below an outline at height top."""
    return min(max(y - top + 0.5, 0.0), 1.0)


def _slope(x, base, waves):
    return _ridge(x + 0.5, base, waves) - _ridge(x - 0.5, base, waves)


def _near_ridge(x):
    return _ridge(x, 150, NEAR_RIDGE) - 16 * math.exp(-((x - 80) / 50) ** 2)


def _land(x, y):
    """Colour of sky, mountains and shore above the water line. The evening
    light comes from the right: slopes that face it are lighter."""
    sky = _mix((38, 74, 138), (232, 214, 196), min(max((y - 10) / (HORIZON - 10), 0.0), 1.0) ** 1.3)
    glow = math.exp(-(((x - 250) / 90) ** 2 + ((y - HORIZON) / 45) ** 2))
    colour = _mix(sky, (252, 226, 178), 0.55 * glow)
    far = _ridge(x, 128, FAR_RIDGE)
    lit = max(-1.0, min(1.0, 0.8 * _slope(x, 128, FAR_RIDGE)))
    rock = _mix((122, 138, 170), (150, 160, 182), min((y - far) / 40, 1.0))
    fade = math.exp(-max(y - far, 0) / 30)
    rock = _mix(rock, (176, 170, 182) if lit > 0 else (108, 122, 156), abs(lit) * 0.6 * fade)
    colour = _mix(colour, rock, _edge(y, far))
    near = _near_ridge(x)
    lit = max(-1.0, min(1.0, 0.6 * (_near_ridge(x + 0.5) - _near_ridge(x - 0.5))))
    fade = math.exp(-max(y - near, 0) / 18)
    hill = _mix((52, 78, 92), (70, 98, 96), min((y - near) / 25, 1.0))
    hill = _mix(hill, (96, 118, 104) if lit > 0 else (42, 62, 80), abs(lit) * 0.7 * fade)
    colour = _mix(colour, hill, _edge(y, near))
    shore = HORIZON - 4 + 1.5 * math.sin(x * 0.05)
    return _mix(colour, (46, 70, 58), _edge(y, shore))


def _scene(x, y):
    if y < HORIZON:
        return _land(x, y)
    depth = (y - HORIZON) / (PICTURE_H - HORIZON)
    ripple = 1.6 * math.sin(y * 0.9) * (0.3 + depth)
    mirrored = _land(min(max(x + ripple, 0), PICTURE_W - 1), 2 * HORIZON - y - 1)
    water = _mix((60, 96, 136), (28, 52, 88), depth)
    colour = _mix(mirrored, water, 0.35 + 0.4 * depth)
    # soft bands of light on the surface
    band = 0.5 + 0.5 * math.sin(y * 0.55 + 2.0 * math.sin(x * 0.02))
    return _mix(colour, (236, 220, 200), 0.10 * band * (1 - depth))


def _instrument(pixels, scale=1):
    """A level transmitter on a post at the left shore: pole, head, antenna.
    Drawn on the 1x pixel grid; at double scale each of its pixels is a 2 x 2
    block, which keeps its straight edges sharp."""
    def put(x, y, colour):
        for dy in range(scale):
            for dx in range(scale):
                pixels[y * scale + dy][x * scale + dx] = colour(pixels[y * scale + dy][x * scale + dx])

    dark = (34, 40, 46)
    for y in range(HORIZON - 30, HORIZON + 2):
        for x in (40, 41):
            put(x, y, lambda _: dark)
    for y in range(HORIZON - 40, HORIZON - 30):
        for x in range(35, 47):
            edge = x in (35, 46) or y in (HORIZON - 40, HORIZON - 31)
            put(x, y, lambda _, edge=edge: dark if edge else (196, 200, 206))
    put(43, HORIZON - 36, lambda _: (0, 200, 0))
    put(44, HORIZON - 36, lambda _: (0, 200, 0))
    for y in range(HORIZON - 52, HORIZON - 40):
        put(38, y, lambda _: dark)
    # its reflection, broken up by the ripples
    for y in range(HORIZON, HORIZON + 30):
        if y % 3:
            for x in (40, 41):
                put(x, y, lambda c: _mix(c, dark, 0.35))


def median_cut(colours, count):
    """colours: {rgb: pixel count}. Returns up to count palette entries."""
    boxes = [list(colours.items())]
    while len(boxes) < count:
        best, best_score = None, 0
        for i, box in enumerate(boxes):
            if len(box) < 2:
                continue
            spread = max(max(c[k] for c, _ in box) - min(c[k] for c, _ in box) for k in range(3))
            score = spread * math.sqrt(sum(n for _, n in box))
            if score > best_score:
                best, best_score = i, score
        if best is None:
            break
        box = boxes.pop(best)
        axis = max(range(3), key=lambda k: max(c[k] for c, _ in box) - min(c[k] for c, _ in box))
        box.sort(key=lambda e: (e[0][axis], e[0]))
        half, seen, cut = sum(n for _, n in box) / 2, 0, 1
        for j, (_, n) in enumerate(box):
            seen += n
            if seen >= half:
                cut = min(max(j + 1, 1), len(box) - 1)
                break
        boxes += [box[:cut], box[cut:]]
    palette = []
    for box in boxes:
        total = sum(n for _, n in box)
        palette.append(tuple(int(round(sum(c[k] * n for c, n in box) / total)) for k in range(3)))
    return sorted(set(palette))


def make_company_picture(path, scale=1):
    w, h = PICTURE_W * scale, PICTURE_H * scale
    pixels = [[_scene((x + 0.5) / scale, (y + 0.5) / scale) for x in range(w)] for y in range(h)]
    _instrument(pixels, scale)

    font = TrueTypeFont(FONT)
    lines = [  # text, pixel size, baseline, colour, letter spacing
        ("Tarnwell", 66, 74, (255, 255, 255), 0.0),
        ("Field instrumentation", 17, 104, (236, 240, 248), 0.6),
    ]
    for text, size, baseline, colour, tracking in lines:
        size, baseline, tracking = size * scale, baseline * scale, tracking * scale
        x = (w - text_width(font, text, size, tracking)) / 2
        polys, _ = text_polygons(font, text, size, x, baseline, tracking)
        shadow = coverage([[(px + 1.5 * scale, py + 2 * scale) for px, py in p] for p in polys], w, h)
        cov = coverage(polys, w, h)
        for y in range(h):
            for xx in range(w):
                if shadow[y][xx]:
                    pixels[y][xx] = _mix(pixels[y][xx], (10, 20, 40), 0.45 * shadow[y][xx])
                if cov[y][xx]:
                    pixels[y][xx] = _mix(pixels[y][xx], colour, cov[y][xx])
    # a thin rule between the name and the line beneath it
    for xx in range(118 * scale, 220 * scale):
        t = 1 - abs((xx + 0.5) / scale - 0.5 - 168.5) / 51
        for yy in range(85 * scale, 86 * scale):
            pixels[yy][xx] = _mix(pixels[yy][xx], (255, 255, 255), 0.8 * min(1.0, 3 * t))

    rgb = [[tuple(int(round(min(max(v, 0), 255))) for v in px) for px in row] for row in pixels]
    counts = {}
    for row in rgb:
        for c in row:
            counts[c] = counts.get(c, 0) + 1
    palette = median_cut(counts, 256)
    nearest = {}
    for c in counts:
        nearest[c] = min(range(len(palette)), key=lambda i: (
            (palette[i][0] - c[0]) ** 2 + (palette[i][1] - c[1]) ** 2 + (palette[i][2] - c[2]) ** 2))
    write_palette_png(path, [[nearest[c] for c in row] for row in rgb], palette)


# --------------------------------------------------------------------------
# Warning sound: 84 ms at 22050 Hz, 880 Hz then 1320 Hz (a rising fifth),
# each tone with raised-cosine edges so it starts and ends without a click,
# and a touch of the second harmonic so it carries on small speakers.
# Peak -6 dBFS.

RATE = 22050
SOUND_SAMPLES = 1852  # 84 ms


def make_warning_sound(path):
    half = SOUND_SAMPLES // 2
    attack, release = int(0.003 * RATE), int(0.006 * RATE)
    signal = []
    for n in range(SOUND_SAMPLES):
        freq, k = (880.0, n) if n < half else (1320.0, n - half)
        length = half if n < half else SOUND_SAMPLES - half
        env = 1.0
        if k < attack:
            env = 0.5 - 0.5 * math.cos(math.pi * k / attack)
        elif k >= length - release:
            env = 0.5 - 0.5 * math.cos(math.pi * (length - 1 - k) / release)
        t = k / RATE
        signal.append(env * (math.sin(2 * math.pi * freq * t)
                             + 0.2 * math.sin(4 * math.pi * freq * t)))
    peak = max(abs(v) for v in signal)
    gain = 0.5 * 32767 / peak
    write_wav(path, [int(round(v * gain)) for v in signal], RATE)


# --------------------------------------------------------------------------
# Main

def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    make_toolbar(os.path.join(out, "toolbar.png"))
    make_toolbar(os.path.join(out, "toolbar@2x.png"), scale=2)
    make_toolbar(os.path.join(out, "toolbar24.png"), scale=1.5)
    make_toolbar(os.path.join(out, "toolbar24@2x.png"), scale=3)
    for name, colour in [("red", (255, 0, 0)), ("darkgreen", (0, 128, 0)),
                         ("brightgreen", (0, 255, 0)), ("yellow", (255, 255, 0))]:
        make_lamp(os.path.join(out, "lamp_%s.png" % name), colour)
        make_lamp(os.path.join(out, "lamp_%s@2x.png" % name), colour, size=32)
    for name, size in ICON_SIZES:
        make_icon(os.path.join(out, name), size)
    make_icon_svg(os.path.join(out, "qvx.svg"))
    make_company_picture(os.path.join(out, "tarnwell.png"))
    make_company_picture(os.path.join(out, "tarnwell@2x.png"), scale=2)
    make_warning_sound(os.path.join(out, "warning.wav"))


if __name__ == "__main__":
    main()
