#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws every picture of Vorlen into OUTDIR and the application icon into ICONDIR.

    tools/draw_assets.py OUTDIR ICONDIR

Each picture is written at 1x and, drawn again at twice the resolution rather than
enlarged, as the Qt "@2x" file beside it. The application icon is drawn afresh at each
size of the desktop's icon theme (ICONDIR/hicolor/NxN/apps) and once more as SVG. The
output depends on nothing but this file and the DejaVu and Liberation fonts, so redrawing
gives byte-identical files.
"""

import math
import os
import sys

try:
    from PIL import Image, ImageDraw, ImageFont
except ImportError:
    # `python3` may be a private interpreter without Debian's python3-pil; the system one has it.
    if sys.executable != "/usr/bin/python3" and os.path.exists("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    raise

# Shapes are sampled this many times finer per axis and averaged down, which gives clean
# antialiased curves while edges on whole pixels stay sharp.
SUPERSAMPLE = 8

DEJAVU = "/usr/share/fonts/truetype/dejavu/"

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
NAVY = (0, 0, 128)
YELLOW = (255, 255, 0)


def font(path, size):
    # The basic layout engine needs no libraqm, so the glyphs come out the same whether or
    # not it is installed.
    return ImageFont.truetype(path, size, layout_engine=ImageFont.Layout.BASIC)


def mix(a, b, t):
    t = min(max(t, 0.0), 1.0)
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


class Sketch:
    """A w x h picture (in 1x pixels) drawn at `scale`, sampled SUPERSAMPLE times finer.

    Coordinates are 1x pixels with (0, 0) the top-left corner of the top-left pixel; a
    sample is painted when its centre lies inside the shape, so shapes whose edges fall on
    whole pixels come out without any blur and mirrored shapes give mirrored pixels.
    """

    def __init__(self, w, h, scale, ground):
        self.k = scale * SUPERSAMPLE
        # A ground with an alpha value gives a picture with transparency.
        mode = "RGBA" if len(ground) == 4 else "RGB"
        self.img = Image.new(mode, (w * self.k, h * self.k), ground)
        self.draw = ImageDraw.Draw(self.img)

    def _rows(self, y0, y1):
        first = max(math.ceil(y0 * self.k - 0.5), 0)
        last = min(math.ceil(y1 * self.k - 0.5), self.img.height)
        for row in range(first, last):
            yield row, (row + 0.5) / self.k

    def _span(self, row, xa, xb, color):
        first = max(math.ceil(xa * self.k - 0.5), 0)
        last = min(math.ceil(xb * self.k - 0.5), self.img.width)
        if last > first:
            self.draw.line([(first, row), (last - 1, row)], fill=color)

    def rect(self, x0, y0, x1, y1, color):
        for row, _ in self._rows(y0, y1):
            self._span(row, x0, x1, color)

    def polygon(self, points, color):
        """A convex polygon."""
        ys = [p[1] for p in points]
        edges = list(zip(points, points[1:] + points[:1]))
        for row, y in self._rows(min(ys), max(ys)):
            xs = []
            for (ax, ay), (bx, by) in edges:
                if (ay <= y < by) or (by <= y < ay):
                    xs.append(ax + (y - ay) * (bx - ax) / (by - ay))
            if len(xs) >= 2:
                self._span(row, min(xs), max(xs), color)

    def ellipse(self, cx, cy, rx, ry, color):
        for row, y in self._rows(cy - ry, cy + ry):
            t = (y - cy) / ry
            if abs(t) < 1:
                dx = rx * math.sqrt(1 - t * t)
                self._span(row, cx - dx, cx + dx, color)

    def round_rect(self, x0, y0, x1, y1, r, color):
        for row, y in self._rows(y0, y1):
            dy = max(y0 + r - y, y - (y1 - r), 0)
            dx = r - math.sqrt(max(r * r - dy * dy, 0))
            self._span(row, x0 + dx, x1 - dx, color)

    def shade(self, x0, y0, x1, y1, paint):
        """Per-sample colours: paint(x, y) gives a colour, or None to leave the sample."""
        px = self.img.load()
        for row, y in self._rows(y0, y1):
            first = max(math.ceil(x0 * self.k - 0.5), 0)
            last = min(math.ceil(x1 * self.k - 0.5), self.img.width)
            for col in range(first, last):
                c = paint((col + 0.5) / self.k, y)
                if c is not None:
                    px[col, row] = c

    def smooth(self, x0, y0, x1, y1, paint):
        """A fill without edges, over whole pixels: paint(x, y) is taken once per output
        pixel, at its centre, which spares sampling a gradient SUPERSAMPLE^2 times."""
        step = self.k // SUPERSAMPLE
        w, h = (x1 - x0) * step, (y1 - y0) * step
        patch = Image.new("RGB", (w, h))
        px = patch.load()
        for row in range(h):
            for col in range(w):
                px[col, row] = paint(x0 + (col + 0.5) / step, y0 + (row + 0.5) / step)
        big = patch.resize((w * SUPERSAMPLE, h * SUPERSAMPLE), Image.NEAREST)
        self.img.paste(big, (x0 * self.k, y0 * self.k))

    def picture(self):
        return self.img.reduce(SUPERSAMPLE)


# --- dice -------------------------------------------------------------------------------

# Pip places on a 3 x 3 grid, (column, row) from -1 to 1, in the usual die arrangement.
PIPS = {
    1: [(0, 0)],
    2: [(-1, -1), (1, 1)],
    3: [(-1, -1), (0, 0), (1, 1)],
    4: [(-1, -1), (1, -1), (-1, 1), (1, 1)],
    5: [(-1, -1), (1, -1), (0, 0), (-1, 1), (1, 1)],
    6: [(-1, -1), (1, -1), (-1, 0), (1, 0), (-1, 1), (1, 1)],
}


def pips(s, x, y, n, count, color, step, radius):
    """Pips of a die whose n x n face starts at (x, y); n is even and step a whole number of
    pixels, so every pip sits on the same sub-pixel spot and all pips come out alike."""
    c = n / 2
    for col, row in PIPS[count]:
        s.ellipse(x + c + col * step, y + c + row * step, radius, radius, color)


def bevel(s, x, y, n, width, top, left, right, bottom):
    """Four mitred bands around an n x n square, as on a raised button."""
    x1, y1, w = x + n, y + n, width
    s.polygon([(x, y), (x1, y), (x1 - w, y + w), (x + w, y + w)], top)
    s.polygon([(x, y), (x + w, y + w), (x + w, y1 - w), (x, y1)], left)
    s.polygon([(x1, y), (x1, y1), (x1 - w, y1 - w), (x1 - w, y + w)], right)
    s.polygon([(x, y1), (x + w, y1 - w), (x1 - w, y1 - w), (x1, y1)], bottom)


def raised_die(s, x, y, n, count, body, light, mid_light, shadow, deep_shadow, pip):
    """A die face as a raised tile lit from the top left, showing `count` pips."""
    # The face darkens a little away from the light.
    s.smooth(x, y, x + n, y + n,
             lambda u, v: mix(mix(body, WHITE, 0.10), mix(body, BLACK, 0.25),
                              ((u - x) + (v - y)) / (2 * n)))
    w = max(2, n // 10)
    bevel(s, x, y, n, w, light, mid_light, shadow, deep_shadow)
    # A one-pixel outline keeps the tile apart from a dark ground.
    bevel(s, x, y, n, 1 if n < 40 else 2, mix(light, WHITE, 0.35), mix(mid_light, WHITE, 0.2),
          mix(shadow, BLACK, 0.45), mix(deep_shadow, BLACK, 0.45))
    step = math.floor(n * 0.25 + 0.5)
    radius = n * 0.092 if n >= 32 else n * 0.1
    if n >= 32:
        # Each pip is a hollow: its upper left rim lies in shadow. Smaller dice need every
        # pixel of the pip to read as white.
        pips(s, x - n * 0.025, y - n * 0.025, n, count, mix(body, BLACK, 0.55), step, radius)
    pips(s, x, y, n, count, pip, step, radius)


BLUE_DIE = dict(body=(20, 30, 150), light=(110, 140, 250), mid_light=(80, 105, 225),
                shadow=(8, 12, 80), deep_shadow=(0, 0, 56), pip=WHITE)

RED_DIE = dict(body=(140, 0, 0), light=(255, 70, 60), mid_light=(235, 30, 25),
               shadow=(80, 0, 0), deep_shadow=(55, 0, 0), pip=WHITE)


def face(count, scale):
    s = Sketch(32, 32, scale, BLACK)
    raised_die(s, 0, 0, 32, count, **BLUE_DIE)
    return s.picture()


def design(count, scale):
    s = Sketch(32, 32, scale, BLACK)
    s.round_rect(2, 2, 30, 30, 4, WHITE)
    pips(s, 0, 0, 32, count, NAVY, 8, 2.9)
    return s.picture()


def arena_icon(scale):
    s = Sketch(32, 32, scale, BLACK)
    raised_die(s, 0, 0, 32, 6, **RED_DIE)
    return s.picture()


# --- lamp and logo ----------------------------------------------------------------------

def lamp(scale):
    grey = (192, 192, 192)
    s = Sketch(14, 14, scale, grey)
    cx = cy = 7.0
    s.ellipse(cx, cy, 6.2, 6.2, (20, 60, 20))
    dark, bright = (0, 110, 0), (120, 255, 120)

    def glass(x, y):
        r = math.hypot(x - cx, y - cy)
        if r >= 5.0:
            return None
        # The light falls from the top left: brightest a little off centre.
        t = math.hypot(x - (cx - 1.3), y - (cy - 1.3)) / 6.3
        c = mix(bright, dark, t ** 1.1)
        # A soft reflection of the window along the lower rim.
        if r > 3.4 and y > cy + 1:
            c = mix(c, (60, 200, 60), (r - 3.4) / 1.6 * 0.5)
        return c

    s.shade(0, 0, 14, 14, glass)

    def gloss(x, y):
        d = math.hypot((x - (cx - 1.6)) / 1.9, (y - (cy - 2.0)) / 1.3)
        if d >= 1:
            return None
        return mix(WHITE, (170, 255, 170), d ** 2)

    s.shade(0, 0, 14, 14, gloss)
    return s.picture()


def logo(scale):
    red, dark_red, light_red = (220, 16, 16), (110, 0, 0), (255, 110, 90)
    grey, light_grey, dark_grey = (150, 150, 150), (210, 210, 210), (80, 80, 80)
    s = Sketch(32, 32, scale, BLACK)
    # A grey die behind, tipped up to the right...
    s.round_rect(13, 2, 30, 19, 3, dark_grey)
    s.round_rect(13, 2, 29, 18, 3, light_grey)
    s.round_rect(14, 3, 29, 18, 2.5, grey)
    for px, py in ((17.5, 6.5), (25.5, 6.5), (25.5, 14.5)):
        s.ellipse(px, py, 1.5, 1.5, dark_grey)
    # ...and a red one in front whose five yellow pips make the V of the name.
    s.round_rect(2, 10, 24, 32, 4, BLACK)
    s.round_rect(3, 11, 24, 31, 3.5, dark_red)
    s.round_rect(3, 11, 23, 30, 3.5, light_red)
    s.round_rect(4, 12, 23, 30, 3, red)
    for px, py in ((7.5, 15.5), (18.5, 15.5), (10.25, 20.5), (15.75, 20.5), (13, 25.5)):
        s.ellipse(px, py, 2.1, 2.1, YELLOW)
    return s.picture()


# --- title picture ----------------------------------------------------------------------

def read_title_text(path):
    """The rules lines and the points table, from the file the title window reads too."""
    rules, points = [], []
    with open(path, encoding="utf-8") as source:
        for line in source:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            key, _, value = line.partition(": ")
            if key == "rule":
                rules.append(value)
            elif key == "points":
                count, ones, sixes = (int(v) for v in value.split())
                points.append((count, ones, sixes))
            else:
                raise ValueError(f"{path}: unknown line {line!r}")
    return rules, points


# The seven rules lines, and (count, points for ones, points for sixes) as the score tables
# give them.
RULES, POINTS = read_title_text(
    os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "assets", "title_text.txt"))

BANNER_HEIGHT = 72
RULES_LEFT = 16
# The window's "Till spel" button covers x 352..465, y 112..137: rules lines 3 and 4 lie
# beside it, and no line may run under it.
RULES_FIRST_BASELINE = 92
RULES_PITCH = 16
TABLE_TOP = 202
TABLE_ROW = 37
TABLE_DIE = 26
COLUMN_LEFT = (20, 256)


def banner(pic, scale):
    d = ImageDraw.Draw(pic)
    w = pic.width
    d.rectangle([0, 0, w - 1, BANNER_HEIGHT * scale - 1], fill=BLACK)
    # Thin yellow rules frame the name like a sign board.
    for y in (6, BANNER_HEIGHT - 7):
        d.rectangle([8 * scale, y * scale, w - 8 * scale - 1, (y + 1) * scale - 1], fill=YELLOW)
    f = font(DEJAVU + "DejaVuSerif-Bold.ttf", 50 * scale)
    text, spacing = "Vorlen", 6 * scale
    widths = [f.getlength(ch) for ch in text]
    x = (w - (sum(widths) + spacing * (len(text) - 1))) / 2
    baseline = 55 * scale
    for ch, cw in zip(text, widths):
        # Yellow stroke with black inside: hollow outline letters.
        d.text((round(x), baseline), ch, font=f, fill=BLACK, stroke_width=2 * scale,
               stroke_fill=YELLOW, anchor="ls")
        x += cw + spacing


def rules(pic, scale):
    d = ImageDraw.Draw(pic)
    f = font(DEJAVU + "DejaVuSansMono-Bold.ttf", 13 * scale)
    for i, line in enumerate(RULES):
        y = (RULES_FIRST_BASELINE + i * RULES_PITCH) * scale
        d.text((RULES_LEFT * scale, y), line, font=f, fill=NAVY, anchor="ls")


def small_die(count, scale):
    s = Sketch(TABLE_DIE, TABLE_DIE, scale, WHITE)
    raised_die(s, 0, 0, TABLE_DIE, count, **BLUE_DIE)
    return s.picture()


def table(pic, scale):
    d = ImageDraw.Draw(pic)
    f = font(DEJAVU + "DejaVuSansMono-Bold.ttf", 15 * scale)
    dice = {1: small_die(1, scale), 6: small_die(6, scale)}
    rows = []
    for count, ones, sixes in POINTS:
        rows += [(count, 1, ones), (count, 6, sixes)]
    for i, (count, pip, points) in enumerate(rows):
        left = COLUMN_LEFT[i // 6]
        top = TABLE_TOP + (i % 6) * TABLE_ROW
        mid = top + TABLE_ROW / 2
        baseline = round((mid + 5.5) * scale)
        d.text((left * scale, baseline), f"{count} st", font=f, fill=NAVY, anchor="ls")
        pic.paste(dice[pip], ((left + 50) * scale, (top + (TABLE_ROW - TABLE_DIE) // 2) * scale))
        d.text(((left + 86) * scale, baseline), "=", font=f, fill=NAVY, anchor="ls")
        # Points right-aligned so that the word "poäng" lines up down the column.
        d.text(((left + 148) * scale, baseline), str(points), font=f, fill=NAVY, anchor="rs")
        d.text(((left + 156) * scale, baseline), "poäng", font=f, fill=NAVY, anchor="ls")


def title(scale):
    pic = Image.new("RGB", (480 * scale, 432 * scale), WHITE)
    banner(pic, scale)
    rules(pic, scale)
    table(pic, scale)
    return pic


# --- application icon -------------------------------------------------------------------

# The icon of the game in the desktop's menus: the red die of the logo, raised like the
# dice of the game window, with the five yellow pips that make the V of the name, before a
# blue die of the game showing four. Each size is laid out on its own pixel grid so that
# bevels and pips land on whole pixels; the scalable one is the largest layout as SVG.
ICON_NAME = "se.vorlen.Vorlen"
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
TRANSPARENT = (0, 0, 0, 0)


class Shapes:
    """Shapes in drawing order, kept as data so that one geometry gives both the pixels
    and the SVG. Coordinates and colours as for Sketch."""

    def __init__(self):
        self.items = []

    def rect(self, x0, y0, x1, y1, color):
        self.items.append(("rect", (x0, y0, x1, y1), color))

    def polygon(self, points, color):
        self.items.append(("polygon", tuple(points), color))

    def circle(self, cx, cy, r, color):
        self.items.append(("circle", (cx, cy, r), color))

    def gradient(self, x0, y0, x1, y1, start, end):
        """A rectangle shading from `start` at its top left corner to `end` at its bottom
        right one, evenly along the diagonal."""
        self.items.append(("gradient", (x0, y0, x1, y1), (start, end)))

    def paint(self, s):
        for kind, g, color in self.items:
            if kind == "rect":
                s.rect(*g, color)
            elif kind == "polygon":
                s.polygon(list(g), color)
            elif kind == "circle":
                s.ellipse(g[0], g[1], g[2], g[2], color)
            else:
                x0, y0, x1, y1 = g
                span = (x1 - x0) + (y1 - y0)
                s.smooth(x0, y0, x1, y1, lambda u, v, a=color[0], b=color[1]:
                         mix(a, b, ((u - x0) + (v - y0)) / span))


def pip_size(n):
    """Pip diameter for an n-pixel die: about a sixth of it, of the same parity as n so
    that pips centred on the face's pixel grid cover whole pixels."""
    want = n * 0.17
    d = math.floor(want)
    if (n - d) % 2:
        d = d + 1 if d + 1 - want < want - (d - 1) else d - 1
    return max(d, 2 + n % 2)


def icon_die(shapes, x, y, n, d, spots, palette):
    """A raised die n pixels wide at (x, y), lit from the top left, with pips d pixels wide
    at `spots`: whole-pixel offsets of their centres from the centre of the face."""
    p = palette
    shapes.gradient(x, y, x + n, y + n, mix(p["body"], WHITE, 0.10), mix(p["body"], BLACK, 0.25))
    w = max(1, round(n / 10))
    bevel(shapes, x, y, n, w, p["light"], p["mid_light"], p["shadow"], p["deep_shadow"])
    # A thin outer rim keeps the die apart from whatever lies behind it.
    rim = max(1, round(n / 64))
    if w > rim:
        bevel(shapes, x, y, n, rim, mix(p["light"], WHITE, 0.35), mix(p["mid_light"], WHITE, 0.2),
              mix(p["shadow"], BLACK, 0.45), mix(p["deep_shadow"], BLACK, 0.45))
    for dx, dy in spots:
        cx, cy = x + n / 2 + dx, y + n / 2 + dy
        if d <= 2:
            # Two pixels square: a round pip would only blur them.
            shapes.rect(cx - 1, cy - 1, cx + 1, cy + 1, p["pip"])
            continue
        if d >= 6:
            # A hollow: the pip's upper left rim lies in shadow.
            hollow = max(1, round(d / 10))
            shapes.circle(cx - hollow, cy - hollow, d / 2, mix(p["body"], BLACK, 0.55))
        shapes.circle(cx, cy, d / 2, p["pip"])


def icon_shapes(size):
    """The icon laid out for a size x size pixel grid."""
    margin = 0 if size <= 24 else round(size / 32)
    room = size - 2 * margin
    front, back = round(room * 0.72), round(room * 0.6)
    # Both dice have pips of one size, centred on whole pixels of each face. Three pixels
    # are too few for a round pip and too many for a square one among five: a die a pixel
    # smaller takes pips of two.
    d = pip_size(front)
    if d == 3:
        front, d = front - 1, 2
    back -= (back - d) % 2
    shapes = Shapes()
    # The blue die behind, at the top right, shows four pips; the red one hides a fifth.
    step = round(back / 4)
    icon_die(shapes, size - margin - back, margin, back, d,
             [(-step, -step), (step, -step), (step, step), (-step, step)],
             BLUE_DIE)
    # The red die in front, at the bottom left: its pips make a V.
    outer = round(front / 4)
    inner = round(outer / 2)
    yellow = dict(RED_DIE, pip=YELLOW)
    icon_die(shapes, margin, size - margin - front, front, d,
             [(-outer, -outer), (outer, -outer), (-inner, 0), (inner, 0), (0, outer)],
             yellow)
    return shapes


def icon(size):
    s = Sketch(size, size, 1, TRANSPARENT)
    icon_shapes(size).paint(s)
    # Every sample is either opaque or clear, so the averaged colour is the colour times
    # its coverage; dividing by the coverage gives the colour of the shapes at the edges.
    pic = s.picture()
    px = pic.load()
    for y in range(pic.height):
        for x in range(pic.width):
            r, g, b, a = px[x, y]
            if 0 < a < 255:
                px[x, y] = tuple(min(255, round(c * 255 / a)) for c in (r, g, b)) + (a,)
    return pic


def svg_number(v):
    return f"{v:.3f}".rstrip("0").rstrip(".")


def svg_color(c):
    return "#%02x%02x%02x" % tuple(c[:3])


def icon_svg(size=ICON_SIZES[-1]):
    """The largest layout as plain SVG 1.1: nothing outside the file, no text."""
    n = svg_number
    defs, body = [], []
    for kind, g, color in icon_shapes(size).items:
        if kind == "rect":
            x0, y0, x1, y1 = g
            body.append(f'<rect x="{n(x0)}" y="{n(y0)}" width="{n(x1 - x0)}" '
                        f'height="{n(y1 - y0)}" fill="{svg_color(color)}"/>')
        elif kind == "polygon":
            points = " ".join(f"{n(x)},{n(y)}" for x, y in g)
            body.append(f'<polygon points="{points}" fill="{svg_color(color)}"/>')
        elif kind == "circle":
            cx, cy, r = g
            body.append(f'<circle cx="{n(cx)}" cy="{n(cy)}" r="{n(r)}" '
                        f'fill="{svg_color(color)}"/>')
        else:
            x0, y0, x1, y1 = g
            name = f"shade{len(defs)}"
            # Along the diagonal, as Shapes.gradient: from (x0, y0) to the corner opposite.
            defs.append(f'<linearGradient id="{name}" gradientUnits="userSpaceOnUse" '
                        f'x1="{n(x0)}" y1="{n(y0)}" x2="{n(x1)}" y2="{n(y1)}">'
                        f'<stop offset="0" stop-color="{svg_color(color[0])}"/>'
                        f'<stop offset="1" stop-color="{svg_color(color[1])}"/>'
                        f'</linearGradient>')
            body.append(f'<rect x="{n(x0)}" y="{n(y0)}" width="{n(x1 - x0)}" '
                        f'height="{n(y1 - y0)}" fill="url(#{name})"/>')
    return "\n".join(
        ['<?xml version="1.0" encoding="UTF-8"?>',
         '<!-- SPDX-License-Identifier: GPL-3.0-or-later -->',
         f'<svg xmlns="http://www.w3.org/2000/svg" version="1.1" width="{size}" '
         f'height="{size}" viewBox="0 0 {size} {size}">',
         '<title>Vorlen</title>',
         '<defs>'] + defs + ['</defs>'] + body + ['</svg>', ''])


# --- output -----------------------------------------------------------------------------

def pictures():
    yield "title", title
    yield "logo", logo
    yield "arena_icon", arena_icon
    for k in range(1, 7):
        yield f"design{k}", lambda scale, k=k: design(k, scale)
    for k in range(1, 7):
        yield f"face{k}", lambda scale, k=k: face(k, scale)
    yield "lamp", lamp


def save(pic, path):
    # Fixed settings and no metadata chunks: same pixels, same bytes.
    pic.save(path, "PNG", optimize=False, compress_level=9)


def icon_paths(theme):
    """(size or None for the scalable one, path) of every icon file under the theme folder."""
    for size in ICON_SIZES:
        yield size, os.path.join(theme, f"{size}x{size}", "apps", f"{ICON_NAME}.png")
    yield None, os.path.join(theme, "scalable", "apps", f"{ICON_NAME}.svg")


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: draw_assets.py OUTDIR ICONDIR\n")
        return 2
    out, icons = argv[1], argv[2]
    os.makedirs(out, exist_ok=True)
    for name, draw in pictures():
        for scale, suffix in ((1, ""), (2, "@2x")):
            pic = draw(scale)
            assert pic.mode == "RGB"
            save(pic, os.path.join(out, f"{name}{suffix}.png"))
    for size, path in icon_paths(os.path.join(icons, "hicolor")):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if size is None:
            with open(path, "w", encoding="utf-8", newline="\n") as f:
                f.write(icon_svg())
        else:
            save(icon(size), path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
