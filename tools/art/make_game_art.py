#!/usr/bin/python3
"""Draws every image and sprite sheet of Talvenne from code, in one storybook style.

Run with Debian's python3 and PIL (python3-pil, fonts-dejavu-core, fonts-liberation):

    /usr/bin/python3 tools/art/make_game_art.py          # everything
    /usr/bin/python3 tools/art/make_game_art.py --list   # what it would write

Writes the images under data/Assets/..., the sprite manifest tools/art/sprites.manifest
(read by the content builder, which writes the ".data" description next to each image)
and the review contact sheet docs/art/contact-sheet.png.

The look: warm paper, near-black ink with tapering, slightly wobbling strokes and
cross-hatching, watercolour washes inside the lines printed a little off register. One
palette per book (Book 01 moss/teal/sepia, Book 02 slate/brass, amber and red only for
danger). Everything is drawn at 4x and reduced with a Lanczos filter. Every image has its
own fixed seed, so a rerun writes the same bytes.

Pixels per unit:
  100  characters and props in the book world (the player is about 1.2 units tall)
   50  the book pages and boards (24 x 13.5 units per page)
   72  the interface: HUD, in-game menus and main-menu screens. The engine samples
       textures with GL_NEAREST; an orthographic camera of View Size 5 at 1280 x 720
       shows 72 pixels per unit, so interface images drawn at 72 map pixel for pixel
       (a full 1280 x 720 screen is 17.78 x 10 units).

Art sized to use: a texture is never larger than it is drawn at the game's largest
supported resolution, 1920 x 1080. The book camera frames a page (13.5 units high) at
about 16 units, so the book world is drawn at no more than about 81 pixels per unit
there: the largest sheets of the book world (the bosses, the generators, the charging
beast, the canopy, the ink barrier) are drawn at 100 and re-cut (emit's `scale`) to 80 or
75 pixels per unit, frame by frame, their world sizes kept. The speed lines, a
full-screen overlay, are re-cut to 54 (three quarters of the interface's 72): soft ink
strokes over a wash, they look the same at 1280 x 720.

Animated sheets use 1, 2, 4 or 8 columns and rows: the engine walks frames by adding
1 / columns and 1 / rows in single precision, which is exact only for powers of two.
"""
import io
import math
import os
import random
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

import art_props

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
DATA = os.path.join(ROOT, "data")
MANIFEST = os.path.join(HERE, "sprites.manifest")
CONTACT = os.path.join(ROOT, "docs", "art", "contact-sheet.png")

SS = 4                      # supersampling factor of every drawing
WORLD_PPU = 100             # characters and props
PAGE_PPU = 50               # pages and boards
UI_PPU = 72                 # interface, pixel for pixel at 720p

# ---------------------------------------------------------------------------------------
# Palette
# ---------------------------------------------------------------------------------------
INK = (31, 26, 43)
INK_SOFT = (70, 60, 88)
PAPER = (242, 232, 208)
PAPER_LIGHT = (250, 244, 230)
PAPER_DARK = (222, 207, 176)
SEPIA = (120, 84, 52)
SEPIA_LIGHT = (176, 138, 96)
MOSS = (112, 142, 78)
MOSS_DEEP = (66, 98, 58)
TEAL = (72, 140, 138)
TEAL_PALE = (160, 200, 194)
SUN = (240, 196, 110)
SLATE = (86, 104, 128)
SLATE_DEEP = (52, 64, 84)
SLATE_PALE = (170, 184, 200)
STEEL = (130, 140, 150)
BRASS = (196, 160, 82)
BRASS_DEEP = (140, 104, 40)
AMBER = (236, 150, 40)
RED = (204, 52, 44)
CARMINE = (176, 38, 52)
INDIGO = (52, 58, 124)
GOLD = (214, 176, 92)
WHITE = (255, 252, 244)

FONT_DIRS = ["/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/liberation"]


def font_path(name):
    for folder in FONT_DIRS:
        path = os.path.join(folder, name)
        if os.path.exists(path):
            return path
    raise SystemExit("missing font " + name + " (install fonts-dejavu-core and fonts-liberation)")


_FONTS = {}


def font(name, size):
    key = (name, int(size))
    if key not in _FONTS:
        _FONTS[key] = ImageFont.truetype(font_path(name), int(size))
    return _FONTS[key]


SERIF_BOLD = "DejaVuSerif-Bold.ttf"
SERIF = "DejaVuSerif.ttf"
SERIF_ITALIC = "DejaVuSerif-Italic.ttf"
SERIF_BOLD_ITALIC = "DejaVuSerif-BoldItalic.ttf"
LIB_SERIF = "LiberationSerif-Regular.ttf"
LIB_SERIF_BOLD = "LiberationSerif-Bold.ttf"
LIB_SERIF_ITALIC = "LiberationSerif-Italic.ttf"
LIB_SERIF_BOLD_ITALIC = "LiberationSerif-BoldItalic.ttf"
SANS = "DejaVuSans.ttf"
SANS_BOLD = "DejaVuSans-Bold.ttf"
LIB_SANS_BOLD = "LiberationSans-Bold.ttf"


def seeded(name):
    """A random generator whose seed comes from the image's name (stable across runs)."""
    value = 2166136261
    for byte in name.encode("utf-8"):
        value = ((value ^ byte) * 16777619) & 0xFFFFFFFF
    return random.Random(value)


def lerp(a, b, t):
    return a + (b - a) * t


def clamp(v, lo, hi):
    return lo if v < lo else hi if v > hi else v


def smoothstep(t):
    t = clamp(t, 0.0, 1.0)
    return t * t * (3 - 2 * t)


# ---------------------------------------------------------------------------------------
# Geometry helpers (coordinates in output pixels, y downward)
# ---------------------------------------------------------------------------------------

def rot(v, degrees):
    a = math.radians(degrees)
    c, s = math.cos(a), math.sin(a)
    return (v[0] * c - v[1] * s, v[0] * s + v[1] * c)


def add(a, b):
    return (a[0] + b[0], a[1] + b[1])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1])


def mul(a, k):
    return (a[0] * k, a[1] * k)


def length(v):
    return math.hypot(v[0], v[1])


def bezier(p0, p1, p2, p3, n=24):
    out = []
    for i in range(n + 1):
        t = i / n
        u = 1 - t
        out.append((u * u * u * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t * t * t * p3[0],
                    u * u * u * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t * t * t * p3[1]))
    return out


def quad(p0, p1, p2, n=20):
    out = []
    for i in range(n + 1):
        t = i / n
        u = 1 - t
        out.append((u * u * p0[0] + 2 * u * t * p1[0] + t * t * p2[0], u * u * p0[1] + 2 * u * t * p1[1] + t * t * p2[1]))
    return out


def ellipse_pts(cx, cy, rx, ry, n=48, rng=None, jitter=0.0, start=0.0, angle=0.0):
    pts = []
    for i in range(n):
        a = start + 2 * math.pi * i / n
        r = 1.0 + (rng.uniform(-jitter, jitter) if rng and jitter else 0.0)
        x, y = math.cos(a) * rx * r, math.sin(a) * ry * r
        if angle:
            x, y = rot((x, y), angle)
        pts.append((cx + x, cy + y))
    return pts


def resample(pts, step):
    """Points along the polyline at roughly equal spacing (keeps both ends)."""
    if len(pts) < 2:
        return list(pts)
    out = [pts[0]]
    for a, b in zip(pts, pts[1:]):
        d = length(sub(b, a))
        n = max(1, int(d / step))
        for i in range(1, n + 1):
            out.append((a[0] + (b[0] - a[0]) * i / n, a[1] + (b[1] - a[1]) * i / n))
    return out


def smooth_noise_1d(rng, count=3):
    phases = [(rng.uniform(0, 2 * math.pi), rng.uniform(0.6, 1.6)) for _ in range(count)]

    def f(x):
        return sum(math.sin(x * fr + ph) / (k + 1) for k, (ph, fr) in enumerate(phases)) / 1.6
    return f


# ---------------------------------------------------------------------------------------
# Pad: a supersampled RGBA drawing surface
# ---------------------------------------------------------------------------------------

def random_l(size, rng, lo=0, hi=255):
    """An L image of uniform random values in lo..hi."""
    raw = Image.frombytes("L", size, rng.randbytes(size[0] * size[1]))
    span = hi - lo + 1
    return raw.point(lambda v: lo + v * span // 256)


def grow_box(box, margin, size):
    return (max(0, box[0] - margin), max(0, box[1] - margin), min(size[0], box[2] + margin),
            min(size[1], box[3] + margin))


class Pad:
    """An RGBA surface drawn at SS times its output size; coordinates are output pixels."""

    def __init__(self, w, h, bg=(0, 0, 0, 0), ss=SS):
        self.w, self.h, self.s = w, h, ss
        self.W, self.H = int(round(w * ss)), int(round(h * ss))
        self.img = Image.new("RGBA", (self.W, self.H), bg)
        self._noise = {}

    # -- masks ---------------------------------------------------------------------
    def mask(self):
        return Image.new("L", (self.W, self.H), 0)

    def P(self, pts):
        s = self.s
        return [(x * s, y * s) for x, y in pts]

    def poly_mask(self, pts, mask=None, value=255):
        m = mask or self.mask()
        ImageDraw.Draw(m).polygon(self.P(pts), fill=value)
        return m

    def ellipse_mask(self, cx, cy, rx, ry, mask=None, value=255):
        m = mask or self.mask()
        s = self.s
        ImageDraw.Draw(m).ellipse([(cx - rx) * s, (cy - ry) * s, (cx + rx) * s, (cy + ry) * s], fill=value)
        return m

    def rect_mask(self, x0, y0, x1, y1, mask=None, value=255):
        m = mask or self.mask()
        s = self.s
        ImageDraw.Draw(m).rectangle([x0 * s, y0 * s, x1 * s - 1, y1 * s - 1], fill=value)
        return m

    def noise(self, cell, seed, lo=0, hi=255):
        """Smooth value noise of the pad's size, cell in output pixels."""
        key = (cell, seed, lo, hi)
        if key not in self._noise:
            rng = random.Random(seed)
            cw = max(2, int(self.w / cell) + 3)
            ch = max(2, int(self.h / cell) + 3)
            small = random_l((cw, ch), rng, lo, hi)
            big = small.resize((int(cw * cell * self.s), int(ch * cell * self.s)), Image.BICUBIC)
            self._noise[key] = big.crop((int(cell * self.s), int(cell * self.s),
                                         int(cell * self.s) + self.W, int(cell * self.s) + self.H))
        return self._noise[key]

    # -- painting ------------------------------------------------------------------
    def fill(self, mask, color, opacity=1.0, at=None):
        """Paints colour through a mask (a full-size mask, or a piece placed at 'at')."""
        if at is None:
            box = mask.getbbox()
            if not box:
                return
            mask = mask.crop(box)
            at = box[:2]
        if opacity < 1.0:
            mask = mask.point(lambda v, k=opacity: int(v * k + 0.5))
        layer = Image.new("RGBA", mask.size, tuple(color[:3]) + (0,))
        layer.putalpha(mask)
        self.img.alpha_composite(layer, dest=(int(at[0]), int(at[1])))

    def stroke_mask(self, pts, width, rng, taper=0.3, wobble=0.5, mask=None, min_w=0.25, closed=False,
                    taper_end=None, widths=None):
        """An ink line along pts: width in output pixels, tapering ends, a little wobble."""
        m = mask or self.mask()
        d = ImageDraw.Draw(m)
        if closed:
            pts = list(pts) + [pts[0]]
        pts = resample(pts, clamp(width * 0.6, 0.8, 2.5))
        if len(pts) < 2:
            return m
        cum = [0.0]
        for a, b in zip(pts, pts[1:]):
            cum.append(cum[-1] + length(sub(b, a)))
        total = max(cum[-1], 1e-6)
        wob = smooth_noise_1d(rng)
        te = taper if taper_end is None else taper_end
        out = []
        for i, p in enumerate(pts):
            t = cum[i] / total
            a = pts[max(0, i - 1)]
            b = pts[min(len(pts) - 1, i + 1)]
            tx, ty = sub(b, a)
            n = length((tx, ty)) or 1.0
            nx, ny = -ty / n, tx / n
            off = wobble * wob(cum[i] * 0.12)
            prof = 1.0
            if taper > 0 and t < taper:
                prof = min(prof, smoothstep(t / taper))
            if te > 0 and t > 1 - te:
                prof = min(prof, smoothstep((1 - t) / te))
            w = width * (min_w + (1 - min_w) * prof)
            if widths:
                w *= lerp(widths[0], widths[1], t)
            out.append((p[0] + nx * off, p[1] + ny * off, w))
        s = self.s
        # runs of equal pixel width are drawn as one polyline with round joints
        pts4 = [(x * s, y * s, max(1, int(round(w * s)))) for x, y, w in out]
        caps = [pts4[0], pts4[-1]]
        run = [pts4[0]]
        for q in pts4[1:]:
            if q[2] != run[-1][2]:
                run.append(q)
                d.line([(x, y) for x, y, _ in run], fill=255, width=run[0][2], joint="curve")
                caps.append(q)
                run = [q]
            else:
                run.append(q)
        if len(run) > 1:
            d.line([(x, y) for x, y, _ in run], fill=255, width=run[0][2], joint="curve")
        for x, y, w in caps:
            r = w * 0.5
            if r >= 0.7:
                d.ellipse([x - r, y - r, x + r, y + r], fill=255)
        return m

    def stroke(self, pts, width, rng, color=INK, opacity=1.0, **kw):
        self.fill(self.stroke_mask(pts, width, rng, **kw), color, opacity)

    def outline(self, pts, width, rng, color=INK, opacity=1.0, wobble=0.4, passes=1):
        """A closed outline drawn as one or more overlapping hand strokes."""
        m = self.mask()
        n = len(pts)
        for k in range(passes):
            start = rng.randrange(n)
            loop = pts[start:] + pts[:start] + pts[start:start + max(2, n // 12)]
            self.stroke_mask(loop, width * (1 - 0.15 * k), rng, taper=0.06, wobble=wobble, mask=m, min_w=0.35)
        self.fill(m, color, opacity)

    def wash(self, mask, color, rng, opacity=0.75, offset=None, blur=0.9, grain=0.35, edge=0.45, cell=14):
        """Watercolour: the shape a little off register, soft-edged, granulated, darker rim."""
        s = self.s
        if offset is None:
            offset = (rng.uniform(-1.2, 1.2), rng.uniform(-1.0, 1.0))
        seed = rng.randrange(1 << 30)
        box = mask.getbbox()
        if not box:
            return
        margin = int((abs(offset[0]) + abs(offset[1]) + blur * 3 + 8) * s) + 2
        box = grow_box(box, margin, mask.size)
        m = mask.crop(box)
        if offset != (0, 0):
            m = m.transform(m.size, Image.AFFINE, (1, 0, -offset[0] * s, 0, 1, -offset[1] * s), resample=Image.BILINEAR)
        soft = m.filter(ImageFilter.GaussianBlur(blur * s)) if blur > 0 else m
        rim = ImageChops.subtract(m, m.filter(ImageFilter.GaussianBlur(2.2 * s)))
        gran = self.noise(cell, seed, int(255 * (1 - grain)), 255).crop(box)
        body = ImageChops.multiply(soft, gran)
        body = body.point(lambda v, k=opacity: int(v * k + 0.5))
        rim = rim.point(lambda v, k=edge * opacity: int(v * k + 0.5))
        alpha = ImageChops.add(body, rim)
        self.fill(ImageChops.multiply(alpha, soft.point(lambda v: 255 if v > 8 else v * 32)), color, at=box[:2])

    def hatch(self, region, angle, spacing, width, rng, color=INK, opacity=0.6, wobble=0.4, cross=False,
              gap=0.0):
        """Parallel hand lines clipped to a region mask (angle in degrees, 0 = horizontal)."""
        box = region.getbbox()
        if not box:
            return
        s = self.s
        x0, y0, x1, y1 = [v / s for v in box]
        cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
        r = math.hypot(x1 - x0, y1 - y0) / 2 + 2
        lines = Image.new("L", (self.W, self.H), 0)
        for a in ([angle, angle + 70] if cross else [angle]):
            dx, dy = math.cos(math.radians(a)), math.sin(math.radians(a))
            nx, ny = -dy, dx
            k = -r
            while k <= r:
                o = k + rng.uniform(-spacing * 0.15, spacing * 0.15)
                if gap and rng.random() < gap:
                    k += spacing
                    continue
                la = r * rng.uniform(0.8, 1.0)
                p0 = (cx + nx * o - dx * la, cy + ny * o - dy * la)
                p1 = (cx + nx * o + dx * la, cy + ny * o + dy * la)
                self.stroke_mask([p0, p1], width, rng, taper=0.15, wobble=wobble, mask=lines, min_w=0.5)
                k += spacing
        self.fill(ImageChops.multiply(lines.crop(box), region.crop(box)), color, opacity, at=box[:2])

    def text_mask(self, x, y, text, fnt_name, size, anchor="mm", mask=None, spacing=0.0, rough=0.0, rng=None,
                  stroke=0):
        m = mask or self.mask()
        d = ImageDraw.Draw(m)
        f = font(fnt_name, size * self.s)
        if spacing == 0:
            d.text((x * self.s, y * self.s), text, font=f, fill=255, anchor=anchor,
                   stroke_width=int(stroke * self.s), stroke_fill=255)
        else:
            widths = [d.textlength(c, font=f) for c in text]
            total = sum(widths) + spacing * self.s * (len(text) - 1)
            if anchor[0] == "m":
                cx = x * self.s - total / 2
            elif anchor[0] == "r":
                cx = x * self.s - total
            else:
                cx = x * self.s
            for c, w in zip(text, widths):
                d.text((cx, y * self.s), c, font=f, fill=255, anchor="l" + anchor[1],
                       stroke_width=int(stroke * self.s), stroke_fill=255)
                cx += w + spacing * self.s
        if rough > 0 and rng is not None:
            m = roughen(self, m, rough, rng)
        return m

    def text(self, x, y, text, fnt_name, size, color=INK, anchor="mm", opacity=1.0, **kw):
        self.fill(self.text_mask(x, y, text, fnt_name, size, anchor=anchor, **kw), color, opacity)

    def paste_image(self, image, x, y):
        """Places an output-resolution RGBA image scaled up to the pad (for composition)."""
        big = image.resize((image.width * self.s, image.height * self.s), Image.LANCZOS)
        self.img.alpha_composite(big, (int(x * self.s), int(y * self.s)))

    def result(self, size=None):
        size = size or (self.w, self.h)
        pre = self.img.convert("RGBa")
        small = pre.resize(size, Image.LANCZOS)
        return small.convert("RGBA")


def roughen(pad, mask, amount, rng):
    """Ink-bleed edges: blur, add grain, threshold."""
    s = pad.s
    soft = mask.filter(ImageFilter.GaussianBlur(amount * s))
    n = pad.noise(max(1.0, amount * 1.2), rng.randrange(1 << 30), 0, 255)
    mixed = Image.blend(soft, n, 0.28)
    return mixed.point(lambda v: 255 if v > 128 * 0.72 + 255 * 0.28 * 0.5 else 0).filter(ImageFilter.GaussianBlur(0.6 * s))


def _rank(mask, px, grow):
    box = mask.getbbox()
    if not box:
        return mask.copy()
    r = max(1, int(px))
    box = grow_box(box, r + 2, mask.size)
    piece = mask.crop(box)
    if r <= 3:
        f = ImageFilter.MaxFilter(r * 2 + 1) if grow else ImageFilter.MinFilter(r * 2 + 1)
        piece = piece.filter(f)
    else:
        # wide radii: blur and cut (a rounded grow or shrink, far quicker than a rank filter)
        soft = piece.filter(ImageFilter.GaussianBlur(r * 0.5))
        piece = soft.point(lambda v: 255 if v > 22 else v * 11) if grow else \
            soft.point(lambda v: 255 if v >= 250 else max(0, (v - 200) * 5))
    out = Image.new("L", mask.size, 0)
    out.paste(piece, box[:2])
    return out


def dilate(mask, px):
    return _rank(mask, px, True)


def erode(mask, px):
    return _rank(mask, px, False)


def scale_alpha(img, k):
    r, g, b, a = img.split()
    a = a.point(lambda v, kk=k: int(v * kk + 0.5))
    return Image.merge("RGBA", (r, g, b, a))


# ---------------------------------------------------------------------------------------
# Paper
# ---------------------------------------------------------------------------------------

def value_noise(w, h, cell, rng, lo, hi):
    cw, ch = max(2, int(w / cell) + 3), max(2, int(h / cell) + 3)
    small = random_l((cw, ch), rng, lo, hi)
    big = small.resize((int(cw * cell), int(ch * cell)), Image.BICUBIC)
    return big.crop((int(cell), int(cell), int(cell) + w, int(cell) + h))


def speckle(w, h, rng, density, depth):
    """Sparse dark specks: paper tooth that keeps PNG files small."""
    raw = Image.frombytes("L", (w, h), rng.randbytes(w * h))
    cut = int(density * 256)
    return raw.point(lambda v: 255 - depth if v < cut else 255)


def paper(w, h, rng, base=PAPER, mottle=14, grain=10, fibres=1.0, tint=None):
    """Warm paper at output resolution: mottling, grain and fibres."""
    img = Image.new("RGB", (w, h), base)
    mot = value_noise(w, h, max(24, w / 10), rng, 255 - mottle, 255)
    mot2 = value_noise(w, h, max(8, w / 60), rng, 255 - mottle // 2, 255)
    gr = speckle(w, h, rng, 0.05, grain)
    for n in (mot, mot2, gr):
        img = ImageChops.multiply(img, Image.merge("RGB", (n, n, n)))
    if tint:
        layer = Image.new("RGB", (w, h), tint[0])
        img = Image.blend(img, ImageChops.multiply(img, layer), tint[1])
    if fibres > 0:
        over = Image.new("RGBA", (w, h), (0, 0, 0, 0))
        d = ImageDraw.Draw(over)
        count = int(w * h / 1800 * fibres)
        for _ in range(count):
            x, y = rng.uniform(0, w), rng.uniform(0, h)
            a = rng.uniform(0, math.pi)
            ln = rng.uniform(3, 14)
            bend = rng.uniform(-0.5, 0.5)
            pts = []
            for i in range(6):
                t = i / 5
                aa = a + bend * t
                pts.append((x + math.cos(aa) * ln * t, y + math.sin(aa) * ln * t))
            dark = rng.random() < 0.6
            col = (150, 120, 80, rng.randrange(18, 45)) if dark else (255, 252, 240, rng.randrange(40, 90))
            d.line(pts, fill=col, width=1)
        img = Image.alpha_composite(img.convert("RGBA"), over).convert("RGB")
    return img


def h_gradient(w, h, x0, x1, reverse=False, power=1.0):
    """L image: 255 at x <= x0 falling to 0 at x >= x1 (or mirrored)."""
    row = []
    for x in range(w):
        t = clamp((x - x0) / max(1e-6, (x1 - x0)), 0.0, 1.0)
        v = (1 - t) ** power
        row.append(int(round(255 * v)))
    if reverse:
        row = row[::-1]
    line = Image.frombytes("L", (w, 1), bytes(row))
    return line.resize((w, h), Image.NEAREST)


def v_gradient(w, h, y0, y1, power=1.0):
    col = []
    for y in range(h):
        t = clamp((y - y0) / max(1e-6, (y1 - y0)), 0.0, 1.0)
        col.append(int(round(255 * (1 - t) ** power)))
    line = Image.frombytes("L", (1, h), bytes(col))
    return line.resize((w, h), Image.NEAREST)


def radial(w, h, cx, cy, r0, r1, power=1.0):
    """L image: 255 inside r0 falling to 0 at r1 (computed small and scaled)."""
    k = 4
    sw, sh = max(2, w // k), max(2, h // k)
    data = bytearray()
    for y in range(sh):
        for x in range(sw):
            d = math.hypot(x * k - cx, y * k - cy)
            t = clamp((d - r0) / max(1e-6, r1 - r0), 0.0, 1.0)
            data.append(int(round(255 * (1 - t) ** power)))
    return Image.frombytes("L", (sw, sh), bytes(data)).resize((w, h), Image.BICUBIC)


def multiply_color(img, mask, color, opacity):
    """Darkens through a mask by multiplying with a colour (ink-stain like)."""
    base = img.convert("RGB")
    mult = ImageChops.multiply(base, Image.new("RGB", img.size, color))
    m = mask.point(lambda v, k=opacity: int(v * k + 0.5))
    return Image.composite(mult, base, m)


def gutter_shade(img, side, strength=1.0):
    """Soft darkening and a fold line toward the gutter (side 'left' or 'right')."""
    w, h = img.size
    width = int(w * 0.16)
    if side == "left":
        g = h_gradient(w, h, 0, width, power=2.2)
        line = h_gradient(w, h, 0, int(w * 0.012), power=1.5)
    else:
        g = h_gradient(w, h, w - width, w, reverse=False, power=2.2)
        g = h_gradient(w, h, 0, width, power=2.2).transpose(Image.FLIP_LEFT_RIGHT)
        line = h_gradient(w, h, 0, int(w * 0.012), power=1.5).transpose(Image.FLIP_LEFT_RIGHT)
    img = multiply_color(img, g, (170, 140, 110), 0.55 * strength)
    img = multiply_color(img, line, (120, 95, 70), 0.45 * strength)
    # outer edges: a faint frame of age
    edge = ImageChops.lighter(v_gradient(w, h, 0, int(h * 0.05), power=2),
                              v_gradient(w, h, 0, int(h * 0.05), power=2).transpose(Image.FLIP_TOP_BOTTOM))
    outer = h_gradient(w, h, 0, int(w * 0.03), power=2)
    if side == "left":
        outer = outer.transpose(Image.FLIP_LEFT_RIGHT)
    edge = ImageChops.lighter(edge, outer)
    img = multiply_color(img, edge, (200, 175, 140), 0.5 * strength)
    return img


# ---------------------------------------------------------------------------------------
# The player character: a small ink figure in a cloak, with a drop-shaped head,
# paper-white eyes and a paper-white scarf. Coordinates in the 128 x 160 frame of the
# player sheet (100 pixels per unit); feet on y = GROUND, body centred on x = 64.
# ---------------------------------------------------------------------------------------
FRAME_W, FRAME_H = 128, 160
GROUND = 152
THIGH, SHIN = 18.5, 17.5
TORSO = 31.0
HEAD_R = 21.0
ANKLE = GROUND - 4.4


def pose(**kw):
    p = dict(hip=(63.0, 116.5), lean=4.0, squash=1.0, head=(0.0, 0.0), tilt=0.0,
             feet=[(57.0, ANKLE), (69.0, ANKLE)], foot_ang=[0.0, 0.0],
             arms=[(-12.0, 18.0), (10.0, 22.0)],
             scarf=(172.0, 0.0, 1.0, 1.0), eyes="open", look=(0.0, 0.0), mouth=None,
             tip=0.0, flare=0.0, scarf_on=True, body_on=True, arm_len=(1.0, 1.0))
    p.update(kw)
    return p


def leg_ik(hip, foot, bend=1):
    """Knee of a two-bone leg; the knee points forward (+x)."""
    d = sub(foot, hip)
    dist = length(d)
    reach = THIGH + SHIN - 0.01
    if dist > reach:
        foot = add(hip, mul(d, reach / dist))
        d = sub(foot, hip)
        dist = reach
    dist = max(dist, 1e-3)
    a = math.atan2(d[1], d[0])
    cosk = clamp((THIGH * THIGH + dist * dist - SHIN * SHIN) / (2 * THIGH * dist), -1.0, 1.0)
    k = math.acos(cosk)
    # with y down, subtracting the angle swings the knee toward +x for a downward leg
    ang = a - k * bend
    knee = (hip[0] + math.cos(ang) * THIGH, hip[1] + math.sin(ang) * THIGH)
    return knee, foot


class Body:
    """Resolved geometry of a pose."""

    def __init__(self, p):
        self.p = p
        lean = math.radians(p["lean"])
        self.up = (math.sin(lean), -math.cos(lean))
        self.fwd = (math.cos(lean), math.sin(lean))
        self.hip = p["hip"]
        self.sq = p["squash"]
        self.neck = self.L(TORSO, 0)
        hx, hy = p["head"]
        self.head = add(add(self.neck, rot((2.5, -20.5), p["lean"] * 0.6 + p["tilt"])), (hx, hy))

    def L(self, u, v):
        """Torso-local point: u up the body from the hip, v forward."""
        k = self.sq
        w = 1.0 / math.sqrt(k)
        return add(self.hip, add(mul(self.up, u * k), mul(self.fwd, v * w)))


def head_outline(c, r, tilt, tip_sway):
    """Round head with a quill tip curling up and back."""
    pts = []
    tip_dir = math.radians(-122 + tilt + tip_sway)
    n = 72
    for i in range(n):
        a = -math.pi + 2 * math.pi * i / n
        da = (a - tip_dir + math.pi) % (2 * math.pi) - math.pi
        bump = max(0.0, 1 - abs(da) / 0.62) ** 2.2
        rr = r * (1 + 0.72 * bump)
        aa = a - 0.35 * bump * (1 if da > 0 else -1) * 0.3 - 0.25 * bump
        pts.append((c[0] + math.cos(aa) * rr, c[1] + math.sin(aa) * rr))
    return pts


def cloak_outline(b):
    p = b.p
    fl = p["flare"]
    pts = []
    pts += bezier(b.L(TORSO, 7), b.L(22, 12), b.L(8, 16.5), b.L(-5, 15.5), 14)
    pts += bezier(b.L(-5, 15.5), b.L(-7.5, 7), b.L(-6.5, -7), b.L(-5 - fl * 0.2, -17.5 - fl), 12)[1:]
    pts += bezier(b.L(-5 - fl * 0.2, -17.5 - fl), b.L(8, -17 - fl * 0.4), b.L(22, -12.5), b.L(TORSO, -8), 14)[1:]
    pts += bezier(b.L(TORSO, -8), b.L(TORSO + 3, -3), b.L(TORSO + 3, 3), b.L(TORSO, 7), 8)[1:-1]
    return pts


def scarf_tail(start, angle, length_px, phase, amp, width):
    d = (math.cos(math.radians(angle)), math.sin(math.radians(angle)))
    nrm = (-d[1], d[0])
    centre = []
    for i in range(17):
        t = i / 16
        wave = math.sin(2 * math.pi * (t * 1.1 + phase)) * amp * 4.5 * t
        centre.append(add(add(start, mul(d, length_px * t)), mul(nrm, wave)))
    left, right = [], []
    for i, c in enumerate(centre):
        t = i / 16
        a = centre[max(0, i - 1)]
        bb = centre[min(16, i + 1)]
        tx, ty = sub(bb, a)
        n = length((tx, ty)) or 1
        nx, ny = -ty / n, tx / n
        w = width * (1 - 0.35 * t) * 0.5
        left.append((c[0] + nx * w, c[1] + ny * w))
        right.append((c[0] - nx * w, c[1] - ny * w))
    # swallow-tail notch at the end
    end = centre[-1]
    notch = add(end, mul(d, -width * 0.55))
    return left + [notch] + right[::-1]


def draw_figure(pad, p, rng, flash=False):
    """Draws one pose into pad (coordinates in frame pixels)."""
    b = Body(p)
    parts = []          # (mask, colour, halo mask or None)
    lw = 1.4            # outline width of white shapes

    # -- scarf tails (behind everything) ---------------------------------------
    if p["scarf_on"]:
        ang, phase, amp, ln = p["scarf"]
        back_of_neck = b.L(TORSO - 1.0, -8.5)
        for k, (da, lk, ph) in enumerate([(0.0, 1.0, 0.0), (16.0, 0.72, 0.3)]):
            tail = scarf_tail(back_of_neck, ang + da, 34 * ln * lk, phase + ph, amp, 6.4 - 0.8 * k)
            ring = pad.stroke_mask(tail, lw * 2, rng, taper=0.0, wobble=0.15, closed=True, mask=pad.poly_mask(tail))
            parts.append((ring, INK, None))
            parts.append((erode(pad.poly_mask(tail), lw * pad.s * 0.5), WHITE, None))

    # -- back arm and back leg -------------------------------------------------
    def arm(index):
        ua, ea = p["arms"][index]
        k = p["arm_len"][index]
        sh = b.L(21.5 + 3.0 * (k - 1.0) * 4, -1.5 if index == 0 else 1.5)
        a1 = ua + p["lean"] * 0.3
        el = add(sh, (math.sin(math.radians(a1)) * 12.5 * k, math.cos(math.radians(a1)) * 12.5 * k))
        a2 = a1 + ea
        hand = add(el, (math.sin(math.radians(a2)) * 11.5 * k, math.cos(math.radians(a2)) * 11.5 * k))
        return sh, el, hand

    def leg(index):
        root = b.L(1.5, -3.5 if index == 0 else 3.5)
        knee, foot = leg_ik(root, p["feet"][index])
        return root, knee, foot

    def limb_mask(pts, width, end_r, end_pt, foot_ang=None):
        m = pad.stroke_mask(pts, width, rng, taper=0.0, wobble=0.25, widths=(1.0, 0.82))
        if foot_ang is None:
            pad.ellipse_mask(end_pt[0], end_pt[1], end_r, end_r, mask=m)
        else:
            c = add(end_pt, rot((3.8, 1.3), foot_ang))
            boot = ellipse_pts(c[0], c[1], 6.2, 3.3, 28, angle=foot_ang)
            pad.poly_mask(boot, mask=m)
        return m

    if p["body_on"]:
        root, knee, foot = leg(0)
        parts.append((limb_mask([root, knee, foot], 5.6, 0, foot, p["foot_ang"][0]), INK_SOFT, None))
        sh, el, hand = arm(0)
        parts.append((limb_mask([sh, el, hand], 4.6, 3.3, hand), INK_SOFT, None))
        root, knee, foot = leg(1)
        parts.append((limb_mask([root, knee, foot], 5.8, 0, foot, p["foot_ang"][1]), INK, None))

        # -- cloak body --------------------------------------------------------
        cl = cloak_outline(b)
        m = pad.poly_mask(cl)
        pad.stroke_mask(cl, 1.2, rng, taper=0.0, wobble=0.35, closed=True, mask=m)
        parts.append((m, INK, None))

        # -- head ----------------------------------------------------------------
        hd = head_outline(b.head, HEAD_R, p["tilt"] + p["lean"] * 0.6, p["tip"])
        m = pad.poly_mask(hd)
        pad.stroke_mask(hd, 1.2, rng, taper=0.0, wobble=0.35, closed=True, mask=m)
        parts.append((m, INK, None))

    # -- scarf wrap around the neck -------------------------------------------
    if p["scarf_on"] and p["body_on"]:
        c = b.L(TORSO - 0.5, 0.5)
        band = ellipse_pts(c[0], c[1], 12.0, 3.7, 36, angle=p["lean"])
        knot = ellipse_pts(*b.L(TORSO - 1.0, -9.0), 3.3, 3.1, 20)
        for shape in (knot, band):
            m = pad.poly_mask(shape)
            parts.append((pad.stroke_mask(shape, lw * 2, rng, taper=0.0, wobble=0.15, closed=True, mask=m),
                          INK, None))
            parts.append((erode(pad.poly_mask(shape), lw * pad.s * 0.5), WHITE, None))

    # -- front arm (over the body, with a paper gap) ------------------------------
    if p["body_on"]:
        sh, el, hand = arm(1)
        m = limb_mask([sh, el, hand], 4.8, 3.4, hand)
        halo = pad.stroke_mask([sh, el, hand], 7.0, rng, taper=0.0, wobble=0.25)
        pad.ellipse_mask(hand[0], hand[1], 4.6, 4.6, mask=halo)
        # no gap at the shoulder, where the arm leaves the cloak
        pad.ellipse_mask(sh[0], sh[1], 5.5, 5.5, mask=halo, value=0)
        parts.append((m, INK, halo))

    # -- compose ----------------------------------------------------------------
    acc = pad.mask()
    for m, colour, halo in parts:
        if halo is not None:
            pad.fill(ImageChops.multiply(halo, acc), WHITE)
        pad.fill(m, colour)
        acc = ImageChops.lighter(acc, m)

    if p["body_on"]:
        draw_face(pad, b, p, rng)

    if flash:
        a = pad.img.getchannel("A")
        inner = erode(a, 2.2 * pad.s)
        glow = Image.new("RGBA", pad.img.size, RED + (0,))
        glow.putalpha(a)
        core = Image.new("RGBA", pad.img.size, (255, 246, 226, 0))
        core.putalpha(inner)
        pad.img = Image.alpha_composite(glow, core)
        draw_face(pad, b, dict(p, eyes="squeeze"), rng, color=RED)
    return b


def draw_face(pad, b, p, rng, color=WHITE):
    tilt = p["tilt"] + p["lean"] * 0.6
    lx, ly = p["look"]
    c = b.head

    def at(x, y):
        return add(c, rot((x + lx, y + ly), tilt))

    m = pad.mask()
    eyes = p["eyes"]
    near, far = at(5.0, -1.0), at(13.0, -2.2)
    if eyes in ("open", "wide"):
        k = 1.25 if eyes == "wide" else 1.0
        pad.poly_mask(ellipse_pts(near[0], near[1], 2.9 * k, 4.7 * k, 24, angle=tilt), mask=m)
        pad.poly_mask(ellipse_pts(far[0], far[1], 2.2 * k, 4.2 * k, 24, angle=tilt), mask=m)
    elif eyes == "half":
        for e, rx in ((near, 2.5), (far, 1.9)):
            pad.poly_mask([add(e, rot(q, tilt)) for q in
                           [(-rx, 0.5), (rx, 0.5), (rx * 0.8, 2.6), (0, 3.4), (-rx * 0.8, 2.6)]], mask=m)
    elif eyes == "closed":
        for e, rx in ((near, 2.8), (far, 2.2)):
            pad.stroke_mask(quad(add(e, rot((-rx, 0.5), tilt)), add(e, rot((0, 2.6), tilt)),
                                 add(e, rot((rx, 0.5), tilt)), 8), 1.3, rng, taper=0.2, mask=m)
    elif eyes == "happy":
        for e, rx in ((near, 2.8), (far, 2.2)):
            pad.stroke_mask(quad(add(e, rot((-rx, 1.5), tilt)), add(e, rot((0, -2.4), tilt)),
                                 add(e, rot((rx, 1.5), tilt)), 8), 1.4, rng, taper=0.2, mask=m)
    elif eyes == "squeeze":
        for e, sgn in ((near, 1), (far, -1)):
            pad.stroke_mask([add(e, rot((-2.6 * sgn, -2.6), tilt)), add(e, rot((1.6 * sgn, 0), tilt)),
                             add(e, rot((-2.6 * sgn, 2.6), tilt))], 1.4, rng, taper=0.1, mask=m)
    elif eyes == "x":
        for e in (near, far):
            pad.stroke_mask([add(e, (-2.3, -2.3)), add(e, (2.3, 2.3))], 1.3, rng, taper=0.1, mask=m)
            pad.stroke_mask([add(e, (2.3, -2.3)), add(e, (-2.3, 2.3))], 1.3, rng, taper=0.1, mask=m)
    mouth = p["mouth"]
    if mouth:
        mc = at(10.5, 8.0)
        size = {"small": (1.8, 1.2), "open": (2.4, 2.2), "wide": (3.0, 3.2), "yawn": (2.6, 3.8),
                "flat": (2.6, 0.55)}[mouth]
        pad.poly_mask(ellipse_pts(mc[0], mc[1], size[0], size[1], 20, angle=tilt), mask=m)
    # rim light along the top-right of the head
    if color == WHITE:
        arc = []
        for i in range(14):
            a = math.radians(-75 + 62 * i / 13 + tilt)
            arc.append((c[0] + math.cos(a) * (HEAD_R - 2.4), c[1] + math.sin(a) * (HEAD_R - 2.4)))
        pad.stroke_mask(arc, 1.25, rng, taper=0.45, wobble=0.2, mask=m)
    pad.fill(m, color)


def walk_pose(i, n=8, stride=12.5, lift=7.5, base=115.5, lean=9.0):
    ph = i / n
    feet = []
    for leg_index, off in ((1, 0.0), (0, 0.5)):
        q = (ph + off) % 1.0
        if q < 0.5:                       # stance: the foot slides back under the body
            s = q / 0.5
            x = 63 + stride - 2 * stride * s
            y = ANKLE
            ang = -14 * (1 - s / 0.25) if s < 0.25 else (18 * (s - 0.7) / 0.3 if s > 0.7 else 0)
        else:                             # swing: lift and bring forward
            s = (q - 0.5) / 0.5
            x = 63 - stride + 2 * stride * smoothstep(s)
            y = ANKLE - lift * math.sin(math.pi * s)
            ang = 28 * (1 - s) - 10 * s
        feet.append((leg_index, (x, y), ang))
    feet.sort()
    bob = [0.0, 2.2, 0.4, -2.0][i % 4]
    swing = math.cos(2 * math.pi * ph)
    return pose(hip=(63.0 + 1.5, base + bob), lean=lean, feet=[feet[0][1], feet[1][1]],
                foot_ang=[feet[0][2], feet[1][2]],
                arms=[(24 * swing - 4, 20 + 10 * max(0, swing)), (-26 * swing + 6, 22 + 10 * max(0, -swing))],
                scarf=(182 + 6 * math.sin(2 * math.pi * ph * 2), ph * 2, 1.1, 1.05),
                tip=6 * math.sin(2 * math.pi * ph * 2 + 1), flare=2.5 + 1.5 * math.sin(2 * math.pi * ph * 2),
                head=(0, -0.4 * bob))


def player_poses():
    """(state, frames, loop, seconds per frame); frames are pose dicts or ('die', k)."""
    states = []
    idle = []
    for i in range(6):
        t = math.sin(2 * math.pi * i / 6)
        idle.append(pose(squash=1.0 + 0.022 * t, head=(0, -0.9 * t), hip=(63.0, 116.5 + 0.5 * t),
                         arms=[(-12 + 2 * t, 18), (10 - 2 * t, 22 + 3 * t)],
                         scarf=(122 + 5 * t, i / 6, 0.6, 0.9), tip=3 * math.sin(2 * math.pi * i / 6 + 1.2),
                         eyes="closed" if i == 3 else "open"))
    states.append(("Idle", idle, 1, 0.16))

    idle2 = [
        pose(arms=[(-70, 40), (75, 40)], squash=1.02, eyes="half", hip=(63, 116), scarf=(124, 0.1, 0.6, 0.9)),
        pose(arms=[(-100, -40), (100, 40)], squash=1.07, eyes="closed", mouth="yawn", hip=(63, 113.5),
             feet=[(58, ANKLE - 2.5), (69, ANKLE - 2.5)], foot_ang=[24, 24], lean=-3, tilt=-8,
             scarf=(128, 0.3, 0.7, 0.9), tip=-6),
        pose(arms=[(-108, -45), (106, 48)], squash=1.08, eyes="closed", mouth="wide", hip=(63, 113),
             feet=[(58, ANKLE - 3), (69, ANKLE - 3)], foot_ang=[28, 28], lean=-6, tilt=-12,
             scarf=(126, 0.5, 0.7, 0.9), tip=-10),
        pose(arms=[(-60, 30), (60, 40)], squash=0.98, eyes="half", mouth="small", hip=(63, 117.5),
             scarf=(124, 0.7, 0.6, 0.9), tip=4),
        pose(look=(-11.5, 0), tilt=-5, eyes="open", scarf=(130, 0.9, 0.6, 0.9), tip=9, head=(-1, 0)),
        pose(look=(-10, -3), tilt=-10, eyes="open", scarf=(128, 1.1, 0.6, 0.9), tip=12, head=(-1, -1),
             arms=[(-12, 18), (14, 60)]),
        pose(look=(2, -2.5), tilt=6, eyes="open", scarf=(124, 1.3, 0.6, 0.9), tip=-4, head=(1, -0.5),
             arms=[(-12, 18), (24, 80)]),
        pose(eyes="happy", mouth="small", scarf=(122, 1.5, 0.55, 0.9), tip=2),
    ]
    states.append(("Idle 2", idle2, 0, 0.16))

    states.append(("Walk", [walk_pose(i) for i in range(8)], 1, 0.085))

    jump = [
        pose(hip=(62, 124), lean=16, squash=0.9, arms=[(-55, 20), (-40, 25)], feet=[(55, ANKLE), (70, ANKLE)],
             foot_ang=[0, 0], scarf=(150, 0.0, 0.6, 0.95), eyes="half", tip=8, flare=2),
        pose(hip=(63, 110), lean=6, squash=1.08, arms=[(-112, -30), (96, 40)],
             feet=[(59, ANKLE + 0.5), (66, ANKLE - 1)], foot_ang=[45, 38], scarf=(118, 0.2, 0.8, 1.0),
             eyes="wide", tip=-10, flare=-1),
        pose(hip=(63, 110), lean=4, squash=1.03, arms=[(-100, -20), (96, 30)],
             feet=[(55, 135), (72, 132)], foot_ang=[30, 10], scarf=(112, 0.45, 0.9, 1.0),
             eyes="open", mouth="small", tip=-12, flare=-2),
    ]
    states.append(("Jump", jump, 0, 0.08))

    air = [
        pose(hip=(63, 111), lean=2, arms=[(-95, 35), (88, 30)], feet=[(54, 136), (72, 134)], foot_ang=[25, 5],
             scarf=(168, 0.0, 1.1, 1.0), eyes="open", tip=-4, flare=1),
        pose(hip=(63, 111.5), lean=2, arms=[(-100, 45), (95, 40)], feet=[(54, 137), (72, 135)],
             foot_ang=[25, 5], scarf=(174, 0.5, 1.1, 1.0), eyes="open", tip=-1, flare=2),
    ]
    states.append(("AirTime", air, 1, 0.12))

    fall = [
        pose(hip=(63, 113), lean=-2, arms=[(-104, -40), (102, 45)], feet=[(57, ANKLE - 1), (69, ANKLE)],
             foot_ang=[32, 28], scarf=(248, 0.0, 1.2, 1.0), eyes="wide", mouth="small", tip=14, flare=-3),
        pose(hip=(63, 113), lean=-2, arms=[(-112, -35), (110, 38)], feet=[(58, ANKLE - 1.5), (70, ANKLE - 0.5)],
             foot_ang=[28, 34], scarf=(256, 0.5, 1.2, 1.0), eyes="wide", mouth="open", tip=18, flare=-4),
    ]
    states.append(("Fall", fall, 1, 0.1))

    flinch = dict(hip=(60, 118), lean=-16, arms=[(-60, 70), (-35, 80)], feet=[(54, ANKLE), (70, ANKLE)],
                  foot_ang=[0, -10], scarf=(200, 0.3, 1.0, 1.0), eyes="squeeze", mouth="open", tip=20,
                  head=(-2, 0), tilt=-10, flare=3)
    hit = [("flash", pose(**flinch)), pose(**dict(flinch, mouth="wide", tip=24, scarf=(206, 0.6, 1.1, 1.0))),
           pose(hip=(62, 117), lean=-5, eyes="half", mouth="flat", arms=[(-25, 30), (-5, 40)],
                scarf=(170, 0.9, 0.8, 1.0), tip=6, tilt=-3)]
    states.append(("Hit", hit, 0, 0.08))

    states.append(("Die", [("die", k) for k in range(10)], 0, 0.09))

    talk = []
    mouths = ["open", "small", "wide", "flat"]
    gest = [(30, 70), (48, 85), (38, 60), (22, 45)]
    for i in range(4):
        talk.append(pose(mouth=mouths[i], arms=[(-12, 18), gest[i]], head=(0, [-0.6, 0, -0.9, 0.2][i]),
                         tilt=[2, 0, 3, -1][i], eyes="happy" if i == 2 else "open",
                         scarf=(124 + 4 * i, i / 4, 0.6, 0.9), tip=[2, -1, 3, 0][i]))
    states.append(("Talk", talk, 1, 0.12))
    pretalk = [pose(lean=-2, tilt=-6, arms=[(-12, 18), (15, 50)], mouth="flat", eyes="open", look=(1, -1),
                    scarf=(126, 0.0, 0.55, 0.9)),
               pose(lean=0, tilt=-3, arms=[(-12, 18), (55, 95)], mouth="small", eyes="open",
                    scarf=(124, 0.3, 0.55, 0.9), tip=3)]
    states.append(("PreTalk", pretalk, 0, 0.1))
    return states


def draw_puddle(pad, cx, width, height, rng, color=INK, opacity=1.0):
    pts = []
    for i in range(40):
        a = 2 * math.pi * i / 40
        r = 1 + 0.12 * math.sin(a * 3 + 1.3) + 0.06 * math.sin(a * 7)
        y = -math.sin(a) * height * (1.0 if math.sin(a) > 0 else 0.35) * r
        pts.append((cx + math.cos(a) * width * 0.5 * r, GROUND - 1.0 + y))
    pad.fill(pad.poly_mask(pts), color, opacity)


def lying_scarf(pad, cx, cy, rng, angle=182.0, phase=0.2, amp=0.6, scale=1.0):
    parts = []
    for k, (da, lk) in enumerate([(0.0, 1.0), (-22.0, 0.7)]):
        tail = scarf_tail((cx + 8 * scale, cy), angle + da, 30 * lk * scale, phase + 0.3 * k, amp, 6.2 - k)
        parts.append(tail)
    knot = ellipse_pts(cx + 9 * scale, cy - 1, 5.5 * scale, 3.2 * scale, 24, angle=-8)
    parts.append(knot)
    for shape in parts:
        pad.fill(pad.poly_mask(shape), INK)
    for shape in parts:
        pad.fill(erode(pad.poly_mask(shape), 1.4 * pad.s * 0.5), WHITE)


def draw_death(pad, k, rng):
    """The ten frames of "Die": recoil, collapse, then the figure runs into a puddle of ink."""
    if k == 0:
        draw_figure(pad, pose(hip=(60, 117), lean=-20, arms=[(-110, -30), (-70, -20)], feet=[(55, ANKLE), (70, ANKLE)],
                              foot_ang=[0, -16], scarf=(215, 0.2, 1.2, 1.0), eyes="x", mouth="wide", tip=24,
                              head=(-2, -1), tilt=-14, flare=4), rng)
        return
    if k == 1:
        draw_figure(pad, pose(hip=(60, 127), lean=-6, squash=0.96, arms=[(-20, 10), (8, 12)],
                              feet=[(53, ANKLE), (71, ANKLE)], foot_ang=[0, 0], scarf=(160, 0.5, 0.7, 1.0),
                              eyes="x", mouth="open", tip=14, tilt=12, head=(1, 2)), rng)
        return
    if k == 2:
        draw_figure(pad, pose(hip=(60, 134), lean=24, squash=0.93, arms=[(8, 5), (20, 8)],
                              feet=[(47, ANKLE), (73, ANKLE)], foot_ang=[60, 0], scarf=(150, 0.7, 0.5, 1.0),
                              eyes="closed", mouth=None, tip=4, tilt=24, head=(2, 4)), rng)
        return
    # k = 3..9: the figure runs into a puddle of ink
    t = (k - 3) / 6.0                     # 0 .. 1
    body = Pad(pad.w, pad.h, ss=pad.s)
    slump = pose(hip=(60, 136), lean=30, squash=0.9, arms=[(10, 5), (25, 5)],
                 feet=[(47, ANKLE), (73, ANKLE)], foot_ang=[60, 0], eyes="closed" if t < 0.3 else None,
                 tip=2 - 14 * t, tilt=28, head=(2, 5), scarf_on=False)
    s = pad.s
    cx, gy = 62 * s, GROUND * s
    if t < 0.99:
        draw_figure(body, slump, random.Random(77))
        img = body.img
        ky = max(0.06, 1.0 - 0.92 * smoothstep(t * 1.15))
        kx = 1.0 + 0.45 * smoothstep(t)
        img = img.transform(img.size, Image.AFFINE, (1 / kx, 0, cx - cx / kx, 0, 1 / ky, gy - gy / ky),
                            resample=Image.BILINEAR)
        if t > 0.1:
            a = img.getchannel("A")
            grad = ImageChops.invert(v_gradient(body.W, body.H, int(gy - 70 * s * ky), int(gy), power=1.0))
            goo = body.noise(3.2, 901, 0, 255)
            mixed = Image.blend(goo, grad, 0.6)
            thr = int(60 + 150 * smoothstep(t))
            keep = mixed.point(lambda v, th=thr: 255 if v > th else 0).filter(ImageFilter.GaussianBlur(0.9 * s))
            keep = keep.point(lambda v: 255 if v > 110 else 0).filter(ImageFilter.GaussianBlur(0.4 * s))
            img.putalpha(ImageChops.multiply(a, keep))
        pad.img.alpha_composite(img)
    pw = 26 + 38 * smoothstep(t * 1.25)
    draw_puddle(pad, 62, pw, 3.0 + 4.0 * smoothstep(t * 1.5), rng)
    if t > 0.45:                           # what is left of the body: a glossy mound of ink
        k2 = smoothstep((t - 0.45) / 0.4)
        dome = [(64 + math.cos(a) * (14 + 3 * k2), GROUND - 1.0 - math.sin(a) * (10.5 * k2 + 1.5))
                for a in [math.pi * i / 24 for i in range(25)]]
        pad.fill(pad.poly_mask(dome), INK)
        if k2 > 0.3:
            shine = [(64 + math.cos(math.radians(a)) * 9, GROUND - 2.5 + math.sin(math.radians(a)) * 6.0 * k2)
                     for a in range(-150, -95, 5)]
            pad.stroke(shine, 1.5, rng, color=WHITE, taper=0.4, wobble=0.1)
            pad.fill(pad.ellipse_mask(72, GROUND - 3.2 - 1.5 * k2, 1.1, 0.9), WHITE)
    # drips running down into the puddle
    m = pad.mask()
    dr = random.Random(515)
    for d in range(5):
        x = 62 + dr.uniform(-pw * 0.35, pw * 0.35)
        top = GROUND - dr.uniform(6, 16) * (1 - t)
        if top < GROUND - 3:
            pad.stroke_mask([(x, top), (x + dr.uniform(-1, 1), GROUND - 2)], dr.uniform(1.6, 2.6), rng,
                            taper=0.0, taper_end=0.0, mask=m, widths=(0.6, 1.0))
            pad.ellipse_mask(x, top, 1.6, 1.9, mask=m)
    # droplets thrown up and falling back
    drops = random.Random(4242)
    for d in range(12):
        start = drops.uniform(0.05, 0.55)
        life = drops.uniform(0.35, 0.5)
        u = (t - start) / life
        vx = drops.uniform(-34, 34)
        vy = drops.uniform(50, 80)
        r0 = drops.uniform(1.6, 3.0)
        if u < 0 or u > 1:
            continue
        x = 62 + vx * u
        y = GROUND - 10 - vy * u + 92 * u * u
        r = r0 * (1 - 0.35 * u)
        if y < GROUND - 2:
            pad.ellipse_mask(x, y, r, r * 1.2, mask=m)
    if t > 0.8:                            # the last drops beside the puddle
        for x, r in ((62 - pw * 0.62, 2.2), (62 + pw * 0.6, 1.6), (62 + pw * 0.7, 1.1)):
            pad.ellipse_mask(x, GROUND - 1.6, r * 1.4, r * 0.8, mask=m)
    pad.fill(m, INK)
    # the scarf floats down and comes to rest on the ink
    if t < 0.5:
        sy = 108 + 56 * t
        scarf_pad = Pad(pad.w, pad.h, ss=pad.s)
        draw_figure(scarf_pad, pose(hip=(58, sy + 30), body_on=False, scarf=(120 + 60 * t, t * 2, 1.0, 0.9)),
                    random.Random(5))
        band = ellipse_pts(57, sy - 1, 11.0, 3.4 + 3 * t, 30, angle=-10 + 30 * t)
        scarf_pad.fill(scarf_pad.poly_mask(band), INK)
        scarf_pad.fill(erode(scarf_pad.poly_mask(band), 1.4 * scarf_pad.s * 0.5), WHITE)
        pad.img.alpha_composite(scarf_pad.img)
    else:
        drop = 0.0 if t > 0.7 else (0.7 - t) * 14
        lying_scarf(pad, 52, GROUND - 6.5 - drop, rng, phase=0.15 + 0.1 * t, amp=0.45 + 0.4 * (1 - t))


def player_frame(item, rng):
    pad = Pad(FRAME_W, FRAME_H)
    if isinstance(item, tuple) and item[0] == "die":
        draw_death(pad, item[1], rng)
    elif isinstance(item, tuple) and item[0] == "flash":
        draw_figure(pad, item[1], rng, flash=True)
    else:
        draw_figure(pad, item, rng)
    return pad.result()


def make_sheet(frames, columns, rows, fw, fh):
    sheet = Image.new("RGBA", (columns * fw, rows * fh), (0, 0, 0, 0))
    for i, f in enumerate(frames):
        sheet.alpha_composite(f, ((i % columns) * fw, (i // columns) * fh))
    return sheet


# ---------------------------------------------------------------------------------------
# Output registry
# ---------------------------------------------------------------------------------------

class Entry:
    def __init__(self, path, image, ppu, rows, columns, states, quant, group, note):
        self.path, self.image, self.ppu = path, image, ppu
        self.rows, self.columns = rows, columns
        self.states = list(states)
        self.quant = quant
        self.group = group
        self.note = note

    @property
    def frame(self):
        return self.image.width // self.columns, self.image.height // self.rows

    @property
    def world(self):
        fw, fh = self.frame
        return fw / self.ppu, fh / self.ppu


ENTRIES = []


_T0 = [None]


def recut(image, rows, columns, scale):
    """The sheet with every frame reduced by `scale` on its own (a frame's edge never takes
    colour from its neighbour), through premultiplied alpha as Pad.result reduces."""
    fw, fh = image.width // columns, image.height // rows
    nw, nh = fw * scale, fh * scale
    assert nw == int(nw) and nh == int(nh), (fw, fh, scale)
    nw, nh = int(nw), int(nh)
    out = Image.new("RGBA", (nw * columns, nh * rows), (0, 0, 0, 0))
    for r in range(rows):
        for c in range(columns):
            frame = image.crop((c * fw, r * fh, (c + 1) * fw, (r + 1) * fh)).convert("RGBa")
            out.paste(frame.resize((nw, nh), Image.LANCZOS).convert("RGBA"), (c * nw, r * nh))
    return out


def emit(path, image, ppu, rows=1, columns=1, states=(), quant="rgba", group="", note="", scale=None):
    """Registers an image. `scale` re-cuts a sheet drawn at `ppu` to fewer pixels per unit
    (every frame reduced by that factor, the world size kept): for art that is never drawn
    as large as it was painted, even at the largest supported resolution (1920 x 1080)."""
    if scale is not None:
        assert ppu * scale == int(ppu * scale), (path, ppu, scale)
        image = recut(image, rows, columns, scale)
        ppu = int(ppu * scale)
    if os.environ.get("ART_TIMING"):
        import time
        now = time.time()
        if _T0[0] is not None:
            print("%6.1fs %s" % (now - _T0[0], path))
        _T0[0] = now
    assert path.startswith("Assets/") and path.endswith(".png"), path
    assert image.width % columns == 0 and image.height % rows == 0, path
    if rows * columns > 1:
        assert rows in (1, 2, 4, 8, 16) and columns in (1, 2, 4, 8, 16), path
    for name, first, last, loop, spf in states:
        assert 0 <= first <= last < rows * columns, (path, name)
    ENTRIES.append(Entry(path, image, ppu, rows, columns, states, quant, group, note))


def encode_png(image, quant):
    """PNG bytes; quant: 'rgba' (lossless), ('rgb', n) or ('rgba', n) for palette images."""
    if quant == "rgba":
        im = image.convert("RGBA")
    elif quant == "rgb":
        im = image.convert("RGB")
    elif quant[0] == "rgb":
        im = image.convert("RGB").quantize(colors=quant[1], method=Image.Quantize.MEDIANCUT,
                                           dither=Image.Dither.NONE)
    elif quant[0] == "rgba":
        im = image.convert("RGBA").quantize(colors=quant[1], method=Image.Quantize.FASTOCTREE,
                                            dither=Image.Dither.NONE)
    else:
        raise ValueError(quant)
    buf = io.BytesIO()
    im.save(buf, format="PNG", optimize=True)
    return buf.getvalue()


def write_if_changed(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return False
    with open(path, "wb") as f:
        f.write(data)
    return True


def apply_grain(img, rng, strength=10, cell=1.4):
    """Paper grain multiplied into an image's colour (alpha kept)."""
    n = speckle(img.width, img.height, rng, 0.04, strength)
    m = value_noise(img.width, img.height, max(6, img.width / 12), rng, 255 - strength, 255)
    n = ImageChops.multiply(n, m)
    if img.mode == "RGBA":
        r, g, b, a = img.split()
        rgb = ImageChops.multiply(Image.merge("RGB", (r, g, b)), Image.merge("RGB", (n, n, n)))
        out = rgb.convert("RGBA")
        out.putalpha(a)
        return out
    return ImageChops.multiply(img.convert("RGB"), Image.merge("RGB", (n, n, n)))


# ---------------------------------------------------------------------------------------
# Interface pieces (72 pixels per unit)
# ---------------------------------------------------------------------------------------

def px(units, ppu=UI_PPU):
    return int(round(units * ppu))


def deckled_rect(x0, y0, x1, y1, rng, rough=1.2, step=6.0, corner=5.0):
    """A rectangle with softly torn edges and rounded corners (output pixels)."""
    pts = []
    w, h = x1 - x0, y1 - y0
    per = 2 * (w + h)
    n = max(24, int(per / step))
    f = smooth_noise_1d(rng, 4)
    for i in range(n):
        d = per * i / n
        if d < w:
            x, y, nx, ny = x0 + d, y0, 0, -1
        elif d < w + h:
            x, y, nx, ny = x1, y0 + d - w, 1, 0
        elif d < 2 * w + h:
            x, y, nx, ny = x1 - (d - w - h), y1, 0, 1
        else:
            x, y, nx, ny = x0, y1 - (d - 2 * w - h), -1, 0
        # round the corners
        cxm = clamp(x, x0 + corner, x1 - corner)
        cym = clamp(y, y0 + corner, y1 - corner)
        dx, dy = x - cxm, y - cym
        dd = math.hypot(dx, dy)
        if dd > corner:
            x, y = cxm + dx / dd * corner, cym + dy / dd * corner
        off = rough * (f(d * 0.08) + rng.uniform(-0.35, 0.35))
        pts.append((x + nx * off, y + ny * off))
    return pts


def rect_pts(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]


def hand_rect(pad, x0, y0, x1, y1, rng, width=2.0, color=INK, opacity=1.0, overshoot=2.0):
    """Four hand-drawn sides that cross a little at the corners."""
    m = pad.mask()
    o = overshoot
    sides = [[(x0 - o, y0), (x1 + o * 0.5, y0 + rng.uniform(-0.4, 0.4))],
             [(x1, y0 - o * 0.5), (x1 + rng.uniform(-0.4, 0.4), y1 + o)],
             [(x1 + o * 0.4, y1), (x0 - o * 0.6, y1 + rng.uniform(-0.4, 0.4))],
             [(x0, y1 + o * 0.3), (x0 + rng.uniform(-0.4, 0.4), y0 - o * 0.8)]]
    for sd in sides:
        pad.stroke_mask(sd, width, rng, taper=0.12, wobble=0.35, mask=m, min_w=0.45)
    pad.fill(m, color, opacity)


def corner_flourish(pad, x, y, sx, sy, size, rng, color=INK, width=1.6):
    """A small curl in a corner; sx, sy (+1/-1) point into the panel."""
    pts = [(x + sx * size * c, y + sy * size * d) for c, d in
           [(0.0, 0.95), (0.05, 0.45), (0.3, 0.15), (0.7, 0.05), (0.95, 0.0)]]
    pad.stroke(pts, width, rng, color=color, taper=0.35)
    curl = [(x + sx * size * (0.42 + 0.16 * math.cos(a)), y + sy * size * (0.42 + 0.16 * math.sin(a)))
            for a in [i * 0.5 for i in range(13)]]
    pad.stroke(curl, width * 0.8, rng, color=color, taper=0.4)
    pad.fill(pad.ellipse_mask(x + sx * size * 0.42, y + sy * size * 0.42, width * 0.9, width * 0.9), color)


def paper_card(w, h, rng, fill=PAPER, border=True, flourish=True, shadow=True, inset=6.0, rough=1.0,
               double=True, wash=None):
    """A deckled paper card with a hand-inked double frame; returns (pad, inner box)."""
    pad = Pad(w, h)
    m = 3.0 if shadow else 1.0
    shape = deckled_rect(m, m, w - m - (1.5 if shadow else 0), h - m - (2.0 if shadow else 0), rng, rough=rough)
    if shadow:
        sh = pad.poly_mask([(x + 1.5, y + 2.0) for x, y in shape])
        pad.fill(sh.filter(ImageFilter.GaussianBlur(1.5 * pad.s)), INK, 0.35)
    pad.fill(pad.poly_mask(shape), fill)
    if wash:
        inner = pad.poly_mask(deckled_rect(m + 2, m + 2, w - m - 4, h - m - 5, rng, rough=2.0))
        pad.wash(inner, wash[0], rng, opacity=wash[1], blur=3.0, grain=0.4, edge=0.6, cell=18)
    pad.outline(shape, 1.2, rng, color=SEPIA, opacity=0.55, wobble=0.3)
    box = (inset + m, inset + m, w - inset - m - 1.5, h - inset - m - 2)
    if border:
        hand_rect(pad, box[0], box[1], box[2], box[3], rng, width=2.0)
        if double:
            hand_rect(pad, box[0] + 3.5, box[1] + 3.5, box[2] - 3.5, box[3] - 3.5, rng, width=0.9, opacity=0.8,
                      overshoot=1.0)
        if flourish:
            size = min(18.0, (box[3] - box[1]) * 0.3)
            for (x, y, sx, sy) in [(box[0] + 5, box[1] + 5, 1, 1), (box[2] - 5, box[1] + 5, -1, 1),
                                   (box[0] + 5, box[3] - 5, 1, -1), (box[2] - 5, box[3] - 5, -1, -1)]:
                corner_flourish(pad, x, y, sx, sy, size, rng)
    return pad, box


def finish_card(pad, rng, strength=9):
    return apply_grain(pad.result(), rng, strength)


def ui_button(label, w_units, h_units, name, size=None, fill=PAPER_LIGHT, icon=None):
    """A paper tag with an inked frame and the label lettered in ink."""
    rng = seeded(name)
    w, h = px(w_units), px(h_units)
    pad, box = paper_card(w, h, rng, fill=fill, flourish=False, inset=3.5, rough=0.7, double=False,
                          wash=(TEAL_PALE, 0.18))
    size = size or min(h * 0.42, 24)
    cx = (box[0] + box[2]) / 2
    cy = (box[1] + box[3]) / 2
    if icon:
        icon(pad, cx, cy, rng)
    else:
        pad.text(cx, cy + 0.5, label, SERIF_BOLD, size, color=INK, rough=0.25, rng=rng)
        tw = font(SERIF_BOLD, size).getlength(label)
        for sgn in (-1, 1):
            x = cx + sgn * (tw / 2 + 9)
            if box[0] + 6 < x < box[2] - 6:
                d = [(x, cy - 3), (x + 3, cy), (x, cy + 3), (x - 3, cy)]
                pad.fill(pad.poly_mask(d), SEPIA, 0.85)
    return finish_card(pad, rng)


def select_frame(w_units, h_units, name, hovered=False, color=INK):
    """Corner brackets and a thin frame drawn around a button (transparent inside)."""
    rng = seeded(name)
    w, h = px(w_units), px(h_units)
    pad = Pad(w, h)
    x0, y0, x1, y1 = 3.0, 3.0, w - 3.0, h - 3.0
    if hovered:
        ring = pad.mask()
        d = ImageDraw.Draw(ring)
        s = pad.s
        d.rounded_rectangle([x0 * s, y0 * s, x1 * s, y1 * s], radius=8 * s, fill=255)
        hole = pad.mask()
        ImageDraw.Draw(hole).rounded_rectangle([(x0 + 7) * s, (y0 + 7) * s, (x1 - 7) * s, (y1 - 7) * s],
                                               radius=4 * s, fill=255)
        ring = ImageChops.subtract(ring, hole).filter(ImageFilter.GaussianBlur(2.5 * s))
        pad.fill(ring, GOLD, 0.75)
    hand_rect(pad, x0 + 2, y0 + 2, x1 - 2, y1 - 2, rng, width=1.0, opacity=0.7, overshoot=1.0)
    arm = min(16.0, (y1 - y0) * 0.45)
    wdt = 3.2 if hovered else 2.6
    for (x, y, sx, sy) in [(x0, y0, 1, 1), (x1, y0, -1, 1), (x0, y1, 1, -1), (x1, y1, -1, -1)]:
        pad.stroke([(x + sx * arm, y), (x, y), (x, y + sy * arm)], wdt, rng, color=color, taper=0.25, wobble=0.3)
    if hovered:
        for sx, x in ((1, x0 - 0.5), (-1, x1 + 0.5)):
            cy = (y0 + y1) / 2
            tri = [(x + sx * 1, cy - 5), (x + sx * 7, cy), (x + sx * 1, cy + 5)]
            pad.fill(pad.poly_mask(tri), color)
    return pad.result()


def heart_icon(pad, cx, cy, r, rng, color=CARMINE):
    pts = []
    for i in range(60):
        t = 2 * math.pi * i / 60
        x = 16 * math.sin(t) ** 3
        y = -(13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t))
        pts.append((cx + x * r / 16, cy + y * r / 16))
    m = pad.poly_mask(pts)
    pad.wash(m, color, rng, opacity=0.95, offset=(0.6, 0.5), blur=0.3, grain=0.2, edge=0.4, cell=4)
    pad.outline(pts, 1.6, rng, wobble=0.2)
    pad.stroke([(cx - r * 0.45, cy - r * 0.35), (cx - r * 0.2, cy - r * 0.6)], 1.4, rng, color=WHITE, taper=0.4)


def hud_images():
    out = []
    # Health bar: the fill band spans local X -1.222 .. +1.538 around the image centre.
    rng = seeded("HP")
    w, h = 238, 46
    cx, cy = w / 2, h / 2
    fx0, fx1 = cx - 1.222 * UI_PPU, cx + 1.538 * UI_PPU
    by0, by1 = cy - 10, cy + 10
    pad = Pad(w, h)
    # brush frame behind the band
    frame = deckled_rect(fx0 - 5, by0 - 5, fx1 + 5, by1 + 5, rng, rough=1.1, corner=6)
    pad.fill(pad.poly_mask(frame), INK)
    band = pad.rect_mask(fx0, by0, fx1, by1)
    pad.fill(band, (150, 30, 44))
    pad.wash(pad.rect_mask(fx0, by0, fx1, by0 + 12), (214, 70, 72), rng, opacity=0.8, offset=(0, 0), blur=1.2,
             grain=0.3, edge=0.0, cell=5)
    pad.hatch(pad.rect_mask(fx0, by1 - 7, fx1, by1), 120, 3.0, 0.7, rng, opacity=0.35)
    pad.stroke([(fx0 + 4, by0 + 3.2), (fx1 - 6, by0 + 3.0)], 1.5, rng, color=(255, 214, 200), opacity=0.8,
               taper=0.3)
    # the heart emblem at the left
    pad.fill(pad.ellipse_mask(fx0 - 12, cy, 15.5, 15.5), INK)
    heart_icon(pad, fx0 - 12, cy + 0.5, 10.5, rng)
    out.append(("Assets/UI/HP.png", apply_grain(pad.result(), rng, 8),
                "health bar; its fill band spans local X -1.222..+1.538 (2.76 units) and Y -0.139..+0.139 "
                "around the image centre; a heart emblem sits left of it"))

    rng = seeded("HP Damaged")
    w, h = 199, 22
    pad = Pad(w, h)
    pad.fill(pad.rect_mask(0, 0, w, h), (62, 52, 70))
    pad.hatch(pad.rect_mask(0, 0, w, h), 60, 3.2, 0.7, rng, color=(120, 104, 126), opacity=0.55)
    pad.stroke([(2, 4), (w - 2, 4.2)], 1.1, rng, color=(110, 96, 118), opacity=0.8, taper=0.05)
    out.append(("Assets/UI/HP Damaged.png", pad.result(),
                "the emptied part of the health bar, opaque; scaled in X by the code"))

    # Ink bottle lying on its side: liquid band spans local X -1.212 .. +0.948.
    rng = seeded("Ink UI")
    w, h = 188, 48
    cx, cy = w / 2, h / 2
    fx0, fx1 = cx - 1.212 * UI_PPU, cx + 0.948 * UI_PPU
    by0, by1 = cy - 10, cy + 10
    pad = Pad(w, h)
    body = deckled_rect(fx0 - 4.5, by0 - 6.5, fx1 + 4.5, by1 + 6.5, rng, rough=0.5, corner=9)
    neck = deckled_rect(fx1 + 3, cy - 7.5, fx1 + 15, cy + 7.5, rng, rough=0.4, corner=3)
    cork = deckled_rect(fx1 + 14, cy - 6, fx1 + 24.5, cy + 6, rng, rough=0.5, corner=2.5)
    pad.fill(pad.poly_mask(body), INK)
    pad.fill(pad.poly_mask(neck), INK)
    pad.fill(erode(pad.poly_mask(neck), 1.6 * pad.s), (206, 218, 226))
    pad.fill(pad.poly_mask(cork), SEPIA_LIGHT)
    pad.hatch(pad.poly_mask(cork), 80, 2.4, 0.6, rng, color=SEPIA, opacity=0.8)
    pad.outline(cork, 1.3, rng)
    glass = erode(pad.poly_mask(body), 2.0 * pad.s)
    pad.fill(glass, (206, 218, 226))
    band = pad.rect_mask(fx0, by0, fx1, by1)
    pad.fill(band, (38, 40, 96))
    pad.wash(pad.rect_mask(fx0, by0, fx1, by0 + 9), (86, 96, 190), rng, opacity=0.8, offset=(0, 0), blur=1.2,
             grain=0.3, edge=0.0, cell=5)
    pad.stroke([(fx0 + 4, by0 - 3.0), (fx1 - 10, by0 - 3.4)], 1.4, rng, color=WHITE, opacity=0.9, taper=0.35)
    pad.stroke([(fx0 + 6, by1 + 3.4), (fx0 + 40, by1 + 3.2)], 1.0, rng, color=WHITE, opacity=0.6, taper=0.4)
    out.append(("Assets/UI/Ink UI.png", apply_grain(pad.result(), rng, 6),
                "ink bottle on its side; its liquid band spans local X -1.212..+0.948 (2.16 units) and "
                "Y -0.139..+0.139 around the image centre; neck and cork to the right"))

    rng = seeded("Ink Damaged")
    w, h = 156, 22
    pad = Pad(w, h)
    pad.fill(pad.rect_mask(0, 0, w, h), (206, 218, 226))
    pad.hatch(pad.rect_mask(0, 0, w, h), 65, 4.0, 0.6, rng, color=(150, 166, 180), opacity=0.6)
    pad.stroke([(3, 5), (w - 3, 5.5)], 1.0, rng, color=WHITE, opacity=0.9, taper=0.1)
    out.append(("Assets/UI/Ink Damaged.png", pad.result(),
                "the empty glass of the ink bottle, opaque; scaled in X by the code"))

    rng = seeded("Ink Full")
    w = h = 34
    pad = Pad(w, h)
    c = (17, 17)
    glow = pad.ellipse_mask(17, 17, 13, 13).filter(ImageFilter.GaussianBlur(4 * pad.s))
    pad.fill(glow, GOLD, 0.7)
    star = []
    for i in range(16):
        a = math.pi * 2 * i / 16 - math.pi / 2
        r = [15.5, 4.0, 9.0, 4.0][i % 4]
        star.append((c[0] + math.cos(a) * r, c[1] + math.sin(a) * r))
    pad.fill(pad.poly_mask(star), (255, 236, 170))
    pad.outline(star, 1.3, rng, wobble=0.15)
    pad.fill(pad.ellipse_mask(17, 17, 2.2, 2.2), WHITE)
    out.append(("Assets/UI/Ink Full.png", pad.result(), "glint shown when the ink bottle is full"))

    rng = seeded("Instructions")
    w, h = px(6.0), px(1.2)
    pad, box = paper_card(w, h, rng, fill=PAPER_LIGHT, flourish=False, inset=5, double=True, rough=1.4,
                          wash=(SUN, 0.12))
    # a quill at the left end
    qx, qy = 24, h / 2
    feather = bezier((qx - 10, qy + 16), (qx - 6, qy - 4), (qx + 4, qy - 14), (qx + 12, qy - 20), 16)
    vane = feather + [(qx + 2, qy - 6), (qx - 6, qy + 6)]
    pad.fill(pad.poly_mask(vane), WHITE)
    pad.outline(vane, 1.2, rng)
    pad.stroke(feather, 1.2, rng)
    pad.fill(pad.ellipse_mask(qx - 11, qy + 17, 2.2, 2.2), INK)
    out.append(("Assets/UI/Instructions.png", finish_card(pad, rng),
                "hint panel; leave the quill at the left free (text area about X -2.5..+2.8)"))

    rng = seeded("Cinematic Bar")
    w, h = px(18.0), px(1.2)
    pad = Pad(w, h)
    edge = [(0, 0), (w, 0)]
    f = smooth_noise_1d(rng, 5)
    for i in range(120, -1, -1):
        x = w * i / 120
        edge.append((x, h - 7 + 3.0 * f(x * 0.05) + rng.uniform(-0.8, 0.8)))
    pad.fill(pad.poly_mask(edge), INK)
    # a few dry-brush streaks along the edge
    for k in range(16):
        x = rng.uniform(0, w - 80)
        y = h - 8 + rng.uniform(-1, 3)
        pad.stroke([(x, y), (x + rng.uniform(30, 90), y + rng.uniform(-0.6, 0.6))], rng.uniform(0.8, 1.6), rng,
                   color=INK, taper=0.5)
    bar = pad.result()
    out.append(("Assets/UI/Cinematic Bar.png", bar,
                "black bar, brushed edge at the bottom (flip Y for the lower bar)"))
    # The bars as the HUD shows them: one image turned a quarter round in the level, so
    # that its X scale (1 in, 1.5 out) slides both bars in and out of the screen at once.
    frame = Image.new("RGBA", (px(10.0), bar.width), (0, 0, 0, 0))
    frame.alpha_composite(bar.rotate(90, expand=True), (0, 0))
    frame.alpha_composite(bar.rotate(-90, expand=True), (frame.width - bar.height, 0))
    out.append(("Assets/UI/Cinematic Frame.png", frame,
                "both cinematic bars on a 10 x 18 frame, shown turned by 90 degrees (bars at its left and right)"))

    rng = seeded("GodMode")
    w, h = px(1.7), px(0.5)
    pad = Pad(w, h)
    shape = deckled_rect(2, 2, w - 2, h - 2, rng, rough=0.6, corner=8)
    pad.fill(pad.poly_mask(shape), INK)
    hand_rect(pad, 5, 5, w - 5, h - 5, rng, width=0.8, color=GOLD, overshoot=0.5)
    pad.text(w / 2 + 6, h / 2 + 0.5, "GOD MODE", SANS_BOLD, 12.5, color=GOLD)
    star = [(12 + math.cos(math.pi * 2 * i / 10 - math.pi / 2) * (6 if i % 2 == 0 else 2.6),
             h / 2 + math.sin(math.pi * 2 * i / 10 - math.pi / 2) * (6 if i % 2 == 0 else 2.6)) for i in range(10)]
    pad.fill(pad.poly_mask(star), GOLD)
    out.append(("Assets/UI/GodMode.png", pad.result(), "cheat marker badge"))
    return out


def rule_ornament(pad, cx, y, half, rng, color=INK, width=1.4):
    """A horizontal rule with a diamond in the middle."""
    pad.stroke([(cx - half, y), (cx - 9, y)], width, rng, color=color, taper=0.5)
    pad.stroke([(cx + 9, y), (cx + half, y)], width, rng, color=color, taper=0.5)
    d = [(cx, y - 4.5), (cx + 6, y), (cx, y + 4.5), (cx - 6, y)]
    pad.fill(pad.poly_mask(d), color)


def keycap(pad, x, y, w, h, label, rng, size=None, fnt=SANS_BOLD):
    """A key drawn in ink: paper top, thicker lower edge, the label in the middle."""
    s = pad.s
    m = pad.mask()
    ImageDraw.Draw(m).rounded_rectangle([x * s, y * s, (x + w) * s, (y + h + 3) * s], radius=5 * s, fill=255)
    pad.fill(m, INK)
    m2 = pad.mask()
    ImageDraw.Draw(m2).rounded_rectangle([(x + 1.6) * s, (y + 1.6) * s, (x + w - 1.6) * s, (y + h - 1.2) * s],
                                         radius=4 * s, fill=255)
    pad.fill(m2, PAPER_LIGHT)
    pad.text(x + w / 2, y + h / 2, label, fnt, size or h * 0.5, color=INK)


def sample_figure(p, scale, seed="figure"):
    """A character pose rendered for pasting into a larger drawing (RGBA, output pixels)."""
    pad = Pad(FRAME_W, FRAME_H)
    draw_figure(pad, p, seeded(seed))
    return pad.result((int(FRAME_W * scale), int(FRAME_H * scale)))


def menu_panel(w_units, h_units, name, title_band=True, deco=None):
    rng = seeded(name)
    w, h = px(w_units), px(h_units)
    pad, box = paper_card(w, h, rng, fill=PAPER, wash=(TEAL_PALE, 0.12))
    if title_band:
        rule_ornament(pad, w / 2, px(1.3), w * 0.3, rng)
    if deco:
        deco(pad, w, h, box, rng)
    return finish_card(pad, rng)


def bookmark(pad, x, y0, y1, rng, color=TEAL):
    rib = [(x - 8, y0), (x + 8, y0), (x + 8, y1), (x, y1 - 8), (x - 8, y1)]
    pad.wash(pad.poly_mask(rib), color, rng, opacity=0.9, offset=(0.8, 0.5), blur=0.4, grain=0.25, cell=4)
    pad.outline(rib, 1.3, rng)


# The keys the controls table names (game/common/Controls.cpp): name, label, width in pixels.
KEYCAPS = [("Left", "\u2190", 38), ("Right", "\u2192", 38), ("Up", "\u2191", 38), ("Down", "\u2193", 38),
           ("Space", "Space", 112), ("E", "E", 38), ("Z", "Z", 38), ("Esc", "Esc", 54), ("Enter", "Enter", 70)]


def ingame_menus():
    out = []

    def pause_deco(pad, w, h, box, rng):
        bookmark(pad, box[2] - 34, box[1] - 2, box[1] + 64, rng)
    out.append(("Assets/UI/Menus/Pause Panel.png", menu_panel(9.4, 4.6, "Pause Panel", deco=pause_deco),
                "title text centred at local Y +1.55, three buttons side by side at "
                "X -2.7, 0, +2.7 and Y -1.15"))

    def respawn_deco(pad, w, h, box, rng):
        blot = []
        r0 = 44
        for i in range(40):
            a = 2 * math.pi * i / 40
            r = r0 * (1 + 0.18 * math.sin(a * 5 + 1) + 0.1 * math.sin(a * 9 + 2))
            blot.append((w / 2 + math.cos(a) * r * 1.6, h * 0.56 + math.sin(a) * r * 0.35))
        pad.wash(pad.poly_mask(blot), INK, rng, opacity=0.12, blur=2.0, grain=0.5, edge=0.8, cell=8)
        for k in range(7):
            a = rng.uniform(0, 2 * math.pi)
            d = rng.uniform(90, 130)
            pad.fill(pad.ellipse_mask(w / 2 + math.cos(a) * d * 1.4, h * 0.56 + math.sin(a) * d * 0.3,
                                      rng.uniform(2, 4), rng.uniform(2, 4)), INK, 0.18)
    out.append(("Assets/UI/Menus/Respawn Panel.png", menu_panel(7.4, 4.2, "Respawn Panel", deco=respawn_deco),
                "title at local Y +1.4, buttons at X -1.45 and +1.45, Y -1.1"))

    def end_deco(pad, w, h, box, rng):
        cx, cy = w / 2, h * 0.56
        for sgn in (-1, 1):
            leaf = bezier((cx, cy), (cx + sgn * 30, cy - 16), (cx + sgn * 60, cy - 10), (cx + sgn * 80, cy + 2), 20)
            pad.stroke(leaf, 1.4, rng, taper=0.5)
            for k in range(5):
                t = 0.2 + 0.15 * k
                p0 = leaf[int(t * 20)]
                pad.stroke([p0, (p0[0] + sgn * 6, p0[1] - 7)], 1.1, rng, taper=0.5)
                pad.stroke([p0, (p0[0] + sgn * 7, p0[1] + 4)], 1.1, rng, taper=0.5)
        pad.fill(pad.ellipse_mask(cx, cy, 3.2, 3.2), INK)
    out.append(("Assets/UI/Menus/End Panel.png", menu_panel(7.4, 4.2, "End Panel", title_band=False, deco=end_deco),
                "room for a two-line title from local Y +1.8 down to +0.9; buttons at "
                "X -1.45 and +1.45, Y -1.15"))

    # How to play: a card with its heading; the content builder letters the controls
    # table onto it (keycaps below, the rows' text from the game's controls table).
    rng = seeded("Instruction Menu")
    w, h = px(16.0), px(8.6)
    pad, box = paper_card(w, h, rng, fill=PAPER, wash=(TEAL_PALE, 0.12))
    pad.text(w / 2, 46, "How to Play", SERIF_BOLD, 32, rough=0.35, rng=rng)
    rule_ornament(pad, w / 2, 74, w * 0.22, rng)
    out.append(("Assets/UI/Menus/Instruction Menu.png", finish_card(pad, rng),
                "how-to-play card, 16 x 8.6; the controls table goes from local Y +2.3 (column "
                "headings) down to -3.05, columns at X -7.2, -2.2 and +3.2"))

    # Keycaps for the controls table, one per key it names (height 0.53 units).
    for name, label, kw in KEYCAPS:
        rng = seeded("Keycap " + name)
        pad = Pad(kw + 4, 44)
        keycap(pad, 2, 2, kw, 36, label, rng, size=17 if len(label) > 1 else 20)
        out.append(("Assets/UI/Keys/%s.png" % name, pad.result(), "keycap"))

    for label, name in [("How to Play", "How Button"), ("Resume", "Resume Button"), ("Quit", "Quit Button"),
                        ("Respawn", "Respawn Button"), ("Menu", "Menu Button"), ("Yes", "Yes Button"),
                        ("No", "No Button")]:
        out.append(("Assets/UI/Menus/%s.png" % name, ui_button(label, 2.4, 0.7, name, size=21),
                    "button"))
    return out


# ---------------------------------------------------------------------------------------
# Main menu (1280 x 720 screens at 72 pixels per unit: 17.78 x 10 units)
# ---------------------------------------------------------------------------------------
SCREEN_W, SCREEN_H = 1280, 720


def to_screen(x_units, y_units):
    """Screen pixel of a point given in units from the screen's centre (y up)."""
    return SCREEN_W / 2 + x_units * UI_PPU, SCREEN_H / 2 - y_units * UI_PPU


def wood(pad, x0, y0, x1, y1, rng, base=(150, 108, 68), dark=(92, 62, 38)):
    """A wooden surface: sepia wash, long wavy grain, a few knots."""
    region = pad.rect_mask(x0, y0, x1, y1)
    pad.fill(region, base)
    pad.wash(region, dark, rng, opacity=0.25, offset=(0, 0), blur=6, grain=0.6, edge=0.0, cell=60)
    grain = pad.mask()
    y = y0 + 2
    while y < y1:
        f = smooth_noise_1d(rng, 3)
        pts = [(x, y + 2.5 * f(x * 0.01) + 1.2 * f(x * 0.043)) for x in range(int(x0) - 10, int(x1) + 12, 12)]
        pad.stroke_mask(pts, rng.uniform(0.6, 1.4), rng, taper=0.05, wobble=0.3, mask=grain, min_w=0.4)
        y += rng.uniform(5, 13)
    pad.fill(ImageChops.multiply(grain, region), dark, 0.45)
    for _ in range(int((x1 - x0) * (y1 - y0) / 60000) + 1):
        kx, ky = rng.uniform(x0 + 40, x1 - 40), rng.uniform(y0 + 10, y1 - 10)
        for r in (3, 6, 10):
            pad.stroke(ellipse_pts(kx, ky, r * 2.4, r * 0.7, 30), 0.9, rng, color=dark, opacity=0.5, taper=0.0)


def ink_blots(pad, cx, cy, spread, count, rng, color=INK, opacity=0.8, big=5.0):
    m = pad.mask()
    for _ in range(count):
        a = rng.uniform(0, 2 * math.pi)
        d = abs(rng.gauss(0, spread))
        r = max(0.8, big * math.exp(-d / spread) * rng.uniform(0.4, 1.0))
        pad.ellipse_mask(cx + math.cos(a) * d, cy + math.sin(a) * d * 0.6, r, r * 0.8, mask=m)
    pad.fill(m, color, opacity)


def sheet_on_desk(name, heading=None):
    """The common background of the menu screens: a sheet of paper on the desk."""
    rng = seeded(name)
    pad = Pad(SCREEN_W, SCREEN_H)
    wood(pad, 0, 0, SCREEN_W, SCREEN_H, rng)
    vig = radial(SCREEN_W * pad.s, SCREEN_H * pad.s, SCREEN_W * pad.s / 2, SCREEN_H * pad.s / 2,
                 SCREEN_H * pad.s * 0.45, SCREEN_W * pad.s * 0.75)
    pad.fill(ImageChops.invert(vig), INK, 0.55)
    sheet = deckled_rect(46, 30, SCREEN_W - 46, SCREEN_H - 26, rng, rough=2.2, step=9, corner=4)
    sh = pad.poly_mask([(x + 6, y + 8) for x, y in sheet]).filter(ImageFilter.GaussianBlur(6 * pad.s))
    pad.fill(sh, INK, 0.5)
    pad.fill(pad.poly_mask(sheet), PAPER)
    pad.outline(sheet, 1.2, rng, color=SEPIA, opacity=0.5)
    hand_rect(pad, 72, 54, SCREEN_W - 72, SCREEN_H - 50, rng, width=2.2)
    hand_rect(pad, 78, 60, SCREEN_W - 78, SCREEN_H - 56, rng, width=0.9, opacity=0.8, overshoot=1.0)
    for (x, y, sx, sy) in [(80, 62, 1, 1), (SCREEN_W - 80, 62, -1, 1), (80, SCREEN_H - 58, 1, -1),
                           (SCREEN_W - 80, SCREEN_H - 58, -1, -1)]:
        corner_flourish(pad, x, y, sx, sy, 30, rng)
    if heading:
        pad.text(SCREEN_W / 2 + 2, 114, heading, SERIF_BOLD, 50, color=GOLD, opacity=0.7, rough=0.4, rng=rng)
        pad.text(SCREEN_W / 2, 112, heading, SERIF_BOLD, 50, rough=0.4, rng=rng)
        rule_ornament(pad, SCREEN_W / 2, 152, 210, rng)
    return pad, rng


def finish_screen(pad, rng):
    img = pad.result().convert("RGB")
    return apply_grain(img, rng, 12)


def title_letters(pad, cx, cy, text, size, rng, fnt=SERIF_BOLD_ITALIC, color=INK, shadow=GOLD):
    m = pad.text_mask(cx, cy, text, fnt, size, rough=0.6, rng=rng)
    if shadow:
        off = m.transform(m.size, Image.AFFINE, (1, 0, -3 * pad.s, 0, 1, -3 * pad.s))
        pad.wash(off, shadow, rng, opacity=0.95, offset=(0, 0), blur=0.6, grain=0.3, edge=0.3, cell=5)
    pad.fill(m, color)
    return m


def open_book(pad, cx, top, width, height, rng, board=(56, 84, 62), drawing=None):
    """An open book seen from the front and a little above: returns the right page's polygon."""
    half = width / 2
    bot = top + height
    cover = [(cx - half - 14, top + 22), (cx, top + 30), (cx + half + 14, top + 22),
             (cx + half + 20, bot + 10), (cx, bot + 18), (cx - half - 20, bot + 10)]
    shadow = pad.poly_mask([(x + 10, y + 12) for x, y in cover]).filter(ImageFilter.GaussianBlur(8 * pad.s))
    pad.fill(shadow, INK, 0.5)
    pad.fill(pad.poly_mask(cover), board)
    pad.outline(cover, 1.6, rng)
    pages = []
    for sgn in (-1, 1):
        # page stack (edges) then the top page
        for k in range(4, -1, -1):
            o = k * 2.4
            pg = (bezier((cx, top + 22 + o), (cx + sgn * half * 0.35, top - 8 + o), (cx + sgn * half * 0.7, top + o),
                         (cx + sgn * half, top + 6 + o), 20)
                  + bezier((cx + sgn * half, top + 6 + o), (cx + sgn * (half + 6), top + height * 0.5 + o),
                           (cx + sgn * (half + 4), bot - 20 + o), (cx + sgn * (half + 2), bot + o), 12)[1:]
                  + bezier((cx + sgn * (half + 2), bot + o), (cx + sgn * half * 0.6, bot - 6 + o),
                           (cx + sgn * half * 0.25, bot - 4 + o), (cx, bot + 8 + o), 16)[1:])
            pad.fill(pad.poly_mask(pg), PAPER if k == 0 else PAPER_DARK)
            pad.outline(pg, 1.0 if k else 1.4, rng, opacity=0.8 if k else 1.0)
            if k == 0:
                pages.append(pg)
    # gutter shadow
    g = pad.poly_mask([(cx - 26, top + 10), (cx + 26, top + 10), (cx + 26, bot + 8), (cx - 26, bot + 8)])
    grad = ImageChops.multiply(g, h_gradient(pad.W, pad.H, int((cx - 26) * pad.s), int((cx + 26) * pad.s)))
    grad2 = ImageChops.multiply(g, h_gradient(pad.W, pad.H, int((cx - 26) * pad.s), int((cx + 26) * pad.s),
                                              reverse=True))
    both = ImageChops.multiply(ImageChops.invert(grad), ImageChops.invert(grad2))
    page_mask = ImageChops.lighter(pad.poly_mask(pages[0]), pad.poly_mask(pages[1]))
    pad.fill(ImageChops.multiply(ImageChops.invert(both), page_mask), SEPIA, 0.35)
    pad.stroke([(cx, top + 24), (cx, bot + 8)], 1.4, rng, opacity=0.8)
    if drawing:
        drawing(pad, pages, rng)
    return pages


def forest_vignette(pad, x0, y0, x1, y1, rng, opacity=0.5, clip=None):
    """A few pale trees and a low sun, as drawn on a page."""
    m = pad.mask()
    w, h = x1 - x0, y1 - y0
    sun = pad.ellipse_mask(x0 + w * 0.7, y0 + h * 0.55, h * 0.16, h * 0.16)
    pad.fill(ImageChops.multiply(sun, clip) if clip else sun, SUN, 0.5 * opacity)
    for i in range(5):
        tx = x0 + w * (0.12 + 0.19 * i) + rng.uniform(-6, 6)
        tw = rng.uniform(3, 6)
        trunk = [(tx - tw, y1), (tx - tw * 0.6, y0 + h * 0.35), (tx + tw * 0.6, y0 + h * 0.35), (tx + tw, y1)]
        pad.poly_mask(trunk, mask=m)
        for k in range(3):
            bx = tx + rng.uniform(-14, 14)
            by = y0 + h * rng.uniform(0.15, 0.4)
            pad.ellipse_mask(bx, by, rng.uniform(10, 18), rng.uniform(8, 13), mask=m)
    if clip:
        m = ImageChops.multiply(m, clip)
    pad.wash(m, MOSS, rng, opacity=0.45 * opacity, blur=0.8, grain=0.3, cell=6)
    pad.hatch(m, 70, 3.0, 0.6, rng, color=INK, opacity=0.35 * opacity)


def main_menu_images():
    out = []
    # ---- title screen --------------------------------------------------------
    rng = seeded("Title Background")
    pad = Pad(SCREEN_W, SCREEN_H)
    wall = pad.rect_mask(0, 0, SCREEN_W, 470)
    pad.fill(wall, (206, 186, 150))
    pad.wash(wall, (172, 140, 100), rng, opacity=0.35, offset=(0, 0), blur=8, grain=0.7, edge=0.0, cell=90)
    # wallpaper: faint vertical ink hatching in panels
    for k in range(0, SCREEN_W, 160):
        pad.hatch(pad.rect_mask(k + 10, 0, k + 150, 470), 90, 7.0, 0.6, rng, color=SEPIA, opacity=0.16)
        pad.stroke([(k + 5, 0), (k + 5, 470)], 1.0, rng, color=SEPIA, opacity=0.3, taper=0.0)
    # lamplight from the upper right
    glow = radial(pad.W, pad.H, 1120 * pad.s, 80 * pad.s, 30 * pad.s, 720 * pad.s, power=1.6)
    pad.fill(glow, SUN, 0.55)
    # a window with a low sun at the upper right
    wx0, wy0, wx1, wy1 = 930, 60, 1200, 300
    pad.fill(pad.rect_mask(wx0, wy0, wx1, wy1), (236, 222, 188))
    sun = radial(pad.W, pad.H, 1120 * pad.s, 250 * pad.s, 22 * pad.s, 120 * pad.s, power=1.3)
    pad.fill(ImageChops.multiply(sun, pad.rect_mask(wx0, wy0, wx1, wy1)), SUN, 0.8)
    hills = [(wx0, 260), (990, 236), (1060, 250), (1130, 228), (wx1, 244), (wx1, wy1), (wx0, wy1)]
    pad.wash(pad.poly_mask(hills), TEAL, rng, opacity=0.45)
    for tx in (960, 1010, 1170):
        pad.wash(pad.poly_mask([(tx - 14, 272), (tx, 196), (tx + 14, 272)]), MOSS_DEEP, rng, opacity=0.6)
    for x in (wx0, (wx0 + wx1) / 2, wx1):
        pad.stroke([(x, wy0 - 4), (x, wy1 + 4)], 5 if x != (wx0 + wx1) / 2 else 3, rng, color=SEPIA, taper=0.0)
    for y in (wy0, (wy0 + wy1) / 2, wy1):
        pad.stroke([(wx0 - 4, y), (wx1 + 4, y)], 5 if y != (wy0 + wy1) / 2 else 3, rng, color=SEPIA, taper=0.0)
    hand_rect(pad, wx0 - 7, wy0 - 7, wx1 + 7, wy1 + 7, rng, width=2.0)
    # desk
    wood(pad, 0, 470, SCREEN_W, SCREEN_H, rng)
    pad.stroke([(0, 470), (SCREEN_W, 468)], 3.0, rng, taper=0.0)
    pad.fill(pad.rect_mask(0, 470, SCREEN_W, 490), INK, 0.25)
    # the open book on the right, the hero stands on its right-hand page
    def page_art(pd, pages, r):
        l, rt = pages
        lb = [min(p[0] for p in l), min(p[1] for p in l), max(p[0] for p in l), max(p[1] for p in l)]
        forest_vignette(pd, lb[0] + 30, lb[1] + 18, lb[2] - 30, lb[3] - 22, r, opacity=0.8, clip=pd.poly_mask(l))
        for k in range(7):
            y = rt[0][1] + 40 + k * 14
            x0 = 960 if k % 3 else 975
            pd.stroke([(x0, y), (x0 + r.uniform(150, 210), y + r.uniform(-1, 1))], 1.4, r, color=INK_SOFT,
                      opacity=0.35, taper=0.2)
    open_book(pad, 900, 440, 560, 150, rng, drawing=page_art)
    # inkwell and quill at the lower left
    ix, iy = 150, 620
    pad.fill(pad.ellipse_mask(ix + 8, iy + 52, 70, 12).filter(ImageFilter.GaussianBlur(5 * pad.s)), INK, 0.5)
    bottle = (bezier((ix - 55, iy + 50), (ix - 62, iy + 10), (ix - 40, iy - 10), (ix - 22, iy - 14), 12)
              + [(ix - 22, iy - 34), (ix + 22, iy - 34)]
              + bezier((ix + 22, iy - 14), (ix + 40, iy - 10), (ix + 62, iy + 10), (ix + 55, iy + 50), 12))
    pad.fill(pad.poly_mask(bottle), INK)
    pad.stroke(bezier((ix - 40, iy + 36), (ix - 46, iy + 10), (ix - 34, iy - 2), (ix - 20, iy - 6), 10), 3.0, rng,
               color=WHITE, opacity=0.7, taper=0.4)
    pad.fill(pad.ellipse_mask(ix, iy - 34, 24, 5), (60, 52, 76))
    quill = bezier((ix + 6, iy - 30), (ix + 40, iy - 120), (ix + 90, iy - 190), (ix + 150, iy - 240), 24)
    vane_l = bezier((ix + 30, iy - 90), (ix + 40, iy - 160), (ix + 90, iy - 220), (ix + 150, iy - 240), 20)
    vane_r = bezier((ix + 150, iy - 240), (ix + 120, iy - 170), (ix + 90, iy - 120), (ix + 40, iy - 80), 20)
    vane = vane_l + vane_r
    pad.fill(pad.poly_mask(vane), WHITE)
    pad.hatch(pad.poly_mask(vane), 35, 5.0, 0.8, rng, opacity=0.45)
    pad.outline(vane, 1.6, rng)
    pad.stroke(quill, 2.0, rng, taper=0.3)
    ink_blots(pad, 300, 680, 18, 16, rng, opacity=0.85)
    ink_blots(pad, 1200, 650, 12, 10, rng, opacity=0.7)
    # the title
    title_letters(pad, 470, 150, "Talvenne", 132, rng)
    swash = bezier((250, 222), (380, 250), (560, 200), (700, 228), 40)
    pad.stroke(swash, 3.2, rng, taper=0.45)
    pad.text(480, 262, "a tale told in ink", SERIF_ITALIC, 28, color=INK_SOFT)
    out.append(("Assets/Main Menu/Title Background.png", finish_screen(pad, rng),
                "title screen; buttons go at X -2.701 over the desk, the hero stands on the "
                "open book (see Protagonist)"))

    # ---- book selection ----------------------------------------------------------
    pad, rng = sheet_on_desk("Book Select Background", "Choose a Book")
    for i, caption in enumerate(["Book One", "Book Two"]):
        x, y = to_screen(-2.475 + 4.95 * i, -0.6)
        shadow = pad.rect_mask(x - 144 + 8, y - 180 + 10, x + 144 + 10, y + 180 + 12)
        pad.fill(shadow.filter(ImageFilter.GaussianBlur(7 * pad.s)), INK, 0.45)
        cy = y + 180 + 34
        pad.text(x, cy, caption, SERIF_ITALIC, 26, color=INK)
        pad.stroke([(x - 50, cy + 20), (x + 50, cy + 20)], 1.2, rng, taper=0.5, opacity=0.7)
    out.append(("Assets/Main Menu/Book Select Background.png", finish_screen(pad, rng),
                "book selection screen; covers at local (-2.475, -0.6) and (+2.475, -0.6) from its centre"))

    # ---- instructions ----------------------------------------------------------------
    # The sheet and its heading; the content builder letters the controls table onto it
    # (column headings at Y +2.3, rows from +1.75 down by 0.6, columns at X -7.2,
    # -2.2 and +3.2 from the screen's centre).
    pad, rng = sheet_on_desk("UI Layout", "How to Play")
    out.append(("Assets/Main Menu/UI Layout.png", finish_screen(pad, rng),
                "instructions screen; the controls table is lettered onto it by the level"))

    # ---- credits ---------------------------------------------------------------------
    pad, rng = sheet_on_desk("CreditsScreen", "Credits")
    lines = [
        ("Talvenne", SERIF_BOLD_ITALIC, 34, INK),
        ("a Lumora Studio book", SERIF_ITALIC, 22, INK_SOFT),
        ("", None, 10, None),
        ("Story, design and levels", SERIF_BOLD, 20, INK),
        ("the Lumora Studio team", SERIF, 20, INK_SOFT),
        ("Ink drawings and animation", SERIF_BOLD, 20, INK),
        ("drawn in code by the Lumora Studio team", SERIF, 20, INK_SOFT),
        ("Sound and music", SERIF_BOLD, 20, INK),
        ("synthesised by the Lumora Studio team", SERIF, 20, INK_SOFT),
        ("Engine", SERIF_BOLD, 20, INK),
        ("LumoraEngine with SDL2, GLEW, GLM, stb, FreeType and Dear ImGui", SERIF, 20, INK_SOFT),
        ("Lettering", SERIF_BOLD, 20, INK),
        ("DejaVu and Liberation fonts", SERIF, 20, INK_SOFT),
        ("", None, 10, None),
        ("Thank you for reading.", SERIF_ITALIC, 24, INK),
    ]
    y = 192
    for text, f, size, col in lines:
        if text:
            pad.text(SCREEN_W / 2, y, text, f, size, color=col)
        y += size * 1.25 if f == SERIF_BOLD else (size * 1.45 if f != SERIF else size * 1.75)
    medallion(pad, 205, 420, 80, 1, rng)
    medallion(pad, SCREEN_W - 205, 420, 80, 2, rng)
    out.append(("Assets/Main Menu/Credits Screen.png", finish_screen(pad, rng), "credits screen"))

    # ---- settings ----------------------------------------------------------------------
    pad, rng = sheet_on_desk("SettingsScreen", "Settings")
    for label, yu in (("Volume", 1.0), ("Full Screen", -0.8)):
        x, y = to_screen(-4.3, yu)
        pad.text(x, y, label, SERIF_BOLD, 30, anchor="mm")
        lx0, _ = to_screen(-6.2, yu)
        lx1, _ = to_screen(5.6, yu)
        pad.stroke([(lx0, y + 34), (lx1, y + 34)], 1.0, rng, taper=0.3, opacity=0.4)
    for label, xu in (("quiet", -0.7), ("loud", 1.75)):
        x, y = to_screen(xu, 0.38)
        pad.text(x, y, label, SERIF_ITALIC, 16, color=INK_SOFT)
    fig = sample_figure(pose(arms=[(-12, 18), (30, 70)], mouth="small", eyes="happy",
                             scarf=(126, 0.2, 0.6, 0.9)), 1.0, "settings figure")
    x, y = to_screen(5.6, -3.4)
    pad.paste_image(fig, x - fig.width / 2, y - GROUND)
    pad.stroke([(x - 60, y + 1), (x + 60, y + 1)], 2.0, rng, taper=0.4)
    out.append(("Assets/Main Menu/Settings Screen.png", finish_screen(pad, rng),
                "settings screen; Volume row at local Y +1.0, Full Screen row at Y -0.8"))

    # ---- buttons and frames -----------------------------------------------------------------
    for label, name in [("New Game", "newGame_button"), ("How to Play", "instruction_button"),
                        ("Settings", "settingGame_button"), ("Credits", "credits_button"), ("Quit", "quit_button")]:
        out.append(("Assets/Main Menu/%s.png" % label, ui_button(label, 2.6, 0.8, name, size=24),
                    "main button"))
    out.append(("Assets/Main Menu/Unhovered Button.png", select_frame(3.0, 1.1, "Unhovered Button", hovered=True),
                "select box drawn around a main button"))
    out.append(("Assets/Main Menu/Hovered Button.png", select_frame(3.0, 1.1, "Hovered Button", hovered=True),
                "select box, highlighted"))

    def back_icon(pd, cx, cy, r):
        pd.stroke([(cx - 44, cy), (cx - 24, cy)], 2.6, r, taper=0.1)
        pd.fill(pd.poly_mask([(cx - 50, cy), (cx - 38, cy - 8), (cx - 38, cy + 8)]), INK)
        pd.text(cx + 14, cy + 0.5, "Back", SERIF_BOLD, 21, rough=0.25, rng=r)
    out.append(("Assets/Main Menu/Back Button.png", ui_button("Back", 1.9, 0.7, "Back Button", icon=back_icon),
                "back button"))
    out.append(("Assets/Main Menu/Book Select Frame.png", select_frame(4.5, 5.5, "Book Select Frame", True),
                "select box drawn around a book cover"))

    def sign_icon(sym):
        def icon(pd, cx, cy, r):
            pd.stroke([(cx - 10, cy), (cx + 10, cy)], 3.4, r, taper=0.15)
            if sym == "+":
                pd.stroke([(cx, cy - 10), (cx, cy + 10)], 3.4, r, taper=0.15)
        return icon
    for sym, name in (("-", "Minus Button"), ("+", "Plus Button")):
        out.append(("Assets/Main Menu/%s.png" % name, ui_button(sym, 0.8, 0.8, name, icon=sign_icon(sym)),
                    "volume step button"))
    out.append(("Assets/Main Menu/Full Screen Button.png", ui_button("Full Screen", 3.0, 0.8, "fs_button", size=23),
                "full-screen toggle button"))
    for state in ("on", "off"):
        rng = seeded("Tick_" + state)
        pad = Pad(px(0.7), px(0.7))
        w = pad.w
        pad.fill(pad.poly_mask(deckled_rect(4, 4, w - 4, w - 4, rng, rough=0.5, corner=4)), PAPER_LIGHT)
        hand_rect(pad, 5, 5, w - 5, w - 5, rng, width=2.2)
        if state == "on":
            tick = [(12, 26), (21, 36), (40, 11)]
            pad.wash(pad.rect_mask(8, 8, w - 8, w - 8), TEAL, rng, opacity=0.35)
            pad.stroke(tick, 4.2, rng, taper=0.3)
        out.append(("Assets/Main Menu/Tick_%s.png" % state, pad.result(), "full-screen check box"))

    # the quit prompt
    rng = seeded("prompt_Quit")
    w, h = px(6.4), px(3.2)
    pad, box = paper_card(w, h, rng, fill=PAPER, wash=(TEAL_PALE, 0.12))
    pad.text(w / 2, h / 2 - px(0.78), "Close the book and quit?", SERIF_BOLD, 26, rough=0.3, rng=rng)
    rule_ornament(pad, w / 2, h / 2 - px(0.3), 120, rng)
    out.append(("Assets/Main Menu/Quit Prompt.png", finish_card(pad, rng),
                "place its centre at (0, 0.55) so the question sits above the Yes/No row "
                "at Y 0"))
    for label, name in (("Yes", "yes_Sprite"), ("No", "no_sprite")):
        out.append(("Assets/Main Menu/Quit %s.png" % label, ui_button(label, 1.8, 0.7, name, size=22),
                    "quit prompt button"))
    out.append(("Assets/Main Menu/Quit Select Frame.png", select_frame(2.1, 0.95, "Quit Select Frame", True),
                "select box drawn around Yes/No"))

    # volume levels: one frame each, eight rows (two unused) so the frame steps stay exact
    frames = []
    fw, fh = px(3.2), px(0.7)
    for level in range(8):
        rng = seeded("volume %d" % level)
        pad = Pad(fw, fh)
        if level <= 5:
            for i in range(5):
                x = 22 + i * 44
                hh = 10 + i * 5
                drop = [(x, fh / 2 + 14 - hh * 2), (x + 9, fh / 2 + 6), (x, fh / 2 + 15), (x - 9, fh / 2 + 6)]
                drop = bezier((x, fh / 2 - 4 - hh * 0.9), (x + 3, fh / 2 - hh * 0.3), (x + 12, fh / 2 + 6),
                              (x, fh / 2 + 15), 12) + bezier((x, fh / 2 + 15), (x - 12, fh / 2 + 6),
                                                             (x - 3, fh / 2 - hh * 0.3), (x, fh / 2 - 4 - hh * 0.9),
                                                             12)[1:]
                if i < level:
                    pad.fill(pad.poly_mask(drop), INK)
                    pad.stroke([(x - 4, fh / 2 + 4), (x - 3, fh / 2 + 9)], 1.4, rng, color=WHITE, taper=0.4)
                else:
                    pad.fill(pad.poly_mask(drop), PAPER_LIGHT)
                    pad.outline(drop, 1.6, rng)
            if level == 0:
                pad.stroke([(8, fh - 8), (fw - 10, 10)], 2.0, rng, color=INK_SOFT, opacity=0.7, taper=0.3)
        frames.append(pad.result())
    sheet = make_sheet(frames, 1, 8, fw, fh)
    out.append(("Assets/Main Menu/Volume.png", sheet, "volume levels 0..5, one frame each (rows 6 and 7 unused)",
                8, 1, [("Level%d" % i, i, i, 0, 1.0) for i in range(6)]))
    return out


# ---------------------------------------------------------------------------------------
# Book covers (shared by the menu's cover buttons and the covers inside the books)
# ---------------------------------------------------------------------------------------
BOOKS = {
    1: dict(title="The Ink Forest", number="Book One", cloth=(58, 90, 66), cloth_dark=(34, 56, 42),
            trim=GOLD, wash=MOSS, accent=TEAL),
    2: dict(title="The Clockwork Citadel", number="Book Two", cloth=(58, 72, 102), cloth_dark=(34, 42, 64),
            trim=BRASS, wash=SLATE, accent=BRASS),
}


def gear_pts(cx, cy, r, teeth, depth=0.18, phase=0.0):
    pts = []
    n = teeth * 8
    for i in range(n):
        a = phase + 2 * math.pi * i / n
        k = (i % 8)
        rr = r * (1 + depth) if 2 <= k <= 5 else r
        pts.append((cx + math.cos(a) * rr, cy + math.sin(a) * rr))
    return pts


def medallion(pad, cx, cy, r, book, rng):
    b = BOOKS[book]
    disc = pad.ellipse_mask(cx, cy, r, r)
    pad.fill(disc, PAPER)
    pad.wash(disc, b["wash"], rng, opacity=0.18, blur=2, cell=10)
    if book == 1:
        sun = pad.ellipse_mask(cx + r * 0.25, cy + r * 0.15, r * 0.32, r * 0.32)
        pad.wash(sun, SUN, rng, opacity=0.85, blur=1.0)
        hill = [(cx - r, cy + r * 0.35), (cx - r * 0.3, cy + r * 0.2), (cx + r * 0.4, cy + r * 0.4),
                (cx + r, cy + r * 0.3), (cx + r, cy + r), (cx - r, cy + r)]
        pad.wash(ImageChops.multiply(pad.poly_mask(hill), disc), MOSS, rng, opacity=0.8)
        trunk = [(cx - r * 0.2, cy + r * 0.52), (cx - r * 0.1, cy + r * 0.4), (cx - r * 0.07, cy - r * 0.1),
                 (cx - r * 0.2, cy - r * 0.3), (cx - r * 0.15, cy - r * 0.33), (cx, cy - r * 0.15),
                 (cx + r * 0.14, cy - r * 0.36), (cx + r * 0.19, cy - r * 0.32), (cx + r * 0.07, cy - r * 0.08),
                 (cx + r * 0.1, cy + r * 0.4), (cx + r * 0.22, cy + r * 0.52)]
        crown = pad.mask()
        for dx, dy, rr in ((-0.25, -0.3, 0.3), (0.2, -0.35, 0.32), (0.0, -0.6, 0.3), (-0.4, -0.05, 0.2),
                           (0.42, -0.08, 0.2)):
            pad.ellipse_mask(cx + dx * r, cy + dy * r, rr * r, rr * r * 0.85, mask=crown)
        pad.fill(pad.poly_mask(trunk), SEPIA)
        pad.wash(crown, MOSS_DEEP, rng, opacity=0.85)
        pad.hatch(crown, 60, r * 0.07, max(0.8, r * 0.012), rng, opacity=0.45)
        pad.outline(trunk, max(1.0, r * 0.02), rng)
    else:
        g = gear_pts(cx, cy, r * 0.62, 12, 0.16)
        pad.wash(pad.poly_mask(g), BRASS, rng, opacity=0.75)
        pad.outline(g, max(1.0, r * 0.02), rng)
        pad.fill(pad.ellipse_mask(cx, cy, r * 0.42, r * 0.42), PAPER)
        tower = [(cx - r * 0.16, cy + r * 0.45), (cx - r * 0.16, cy - r * 0.2), (cx, cy - r * 0.48),
                 (cx + r * 0.16, cy - r * 0.2), (cx + r * 0.16, cy + r * 0.45)]
        pad.wash(pad.poly_mask(tower), SLATE, rng, opacity=0.9)
        pad.hatch(pad.poly_mask(tower), 80, r * 0.06, max(0.8, r * 0.012), rng, opacity=0.5)
        pad.outline(tower, max(1.0, r * 0.02), rng)
        pad.fill(pad.ellipse_mask(cx, cy - r * 0.05, r * 0.07, r * 0.07), PAPER_LIGHT)
    pad.outline(ellipse_pts(cx, cy, r, r, 64), max(1.5, r * 0.035), rng)
    pad.outline(ellipse_pts(cx, cy, r * 1.08, r * 1.08, 64), max(1.0, r * 0.015), rng, color=b["trim"])


def cloth(pad, x0, y0, x1, y1, book, rng, corner=8):
    b = BOOKS[book]
    shape = deckled_rect(x0, y0, x1, y1, rng, rough=0.6, corner=corner)
    m = pad.poly_mask(shape)
    pad.fill(m, b["cloth"])
    pad.wash(m, b["cloth_dark"], rng, opacity=0.45, offset=(0, 0), blur=6, grain=0.8, edge=0.6, cell=30)
    weave = pad.mask()
    dw = ImageDraw.Draw(weave)
    step = 3.0
    y = y0
    while y < y1:
        yy = (y + rng.uniform(-0.3, 0.3)) * pad.s
        dw.line([(x0 * pad.s, yy), (x1 * pad.s, yy + rng.uniform(-2, 2))], fill=255, width=max(1, pad.s // 2))
        y += step
    pad.fill(ImageChops.multiply(weave, m), b["cloth_dark"], 0.18)
    return shape


def cover_art(pad, x0, y0, x1, y1, book, rng, scale=1.0, spine_side=None):
    """A cloth cover with trim, medallion and title lettered in gold."""
    b = BOOKS[book]
    shape = cloth(pad, x0, y0, x1, y1, book, rng)
    pad.outline(shape, 1.6 * scale, rng)
    inset = 14 * scale
    if spine_side == "left":
        groove = x0 + 26 * scale
        pad.stroke([(groove, y0 + 4), (groove, y1 - 4)], 2.2 * scale, rng, color=b["cloth_dark"], taper=0.05)
        pad.stroke([(groove + 3 * scale, y0 + 4), (groove + 3 * scale, y1 - 4)], 1.0 * scale, rng,
                   color=b["trim"], opacity=0.5, taper=0.05)
        x0 += 30 * scale
    for k, wd in ((0, 2.2), (1, 1.0)):
        o = inset + k * 6 * scale
        hand_rect(pad, x0 + o, y0 + o, x1 - o, y1 - o, rng, width=wd * scale, color=b["trim"], overshoot=1.5)
    size = 24 * scale
    for (x, y, sx, sy) in [(x0 + inset + 8 * scale, y0 + inset + 8 * scale, 1, 1),
                           (x1 - inset - 8 * scale, y0 + inset + 8 * scale, -1, 1),
                           (x0 + inset + 8 * scale, y1 - inset - 8 * scale, 1, -1),
                           (x1 - inset - 8 * scale, y1 - inset - 8 * scale, -1, -1)]:
        corner_flourish(pad, x, y, sx, sy, size, rng, color=b["trim"], width=1.8 * scale)
    return x0, y0, x1, y1


def gold_text(pad, cx, cy, text, fnt, size, rng, color):
    m = pad.text_mask(cx, cy, text, fnt, size, rough=0.3, rng=rng)
    pad.fill(dilate(m, 1.2 * pad.s * size / 40), INK, 0.85)
    pad.fill(m, color)
    hi = m.transform(m.size, Image.AFFINE, (1, 0, 0.8 * pad.s, 0, 1, 0.8 * pad.s))
    pad.fill(ImageChops.subtract(m, hi), (255, 240, 200), 0.6)


def wrap_title(text, fnt, size, max_w):
    words = text.split()
    lines, cur = [], ""
    for wd in words:
        t = (cur + " " + wd).strip()
        if font(fnt, size).getlength(t) > max_w and cur:
            lines.append(cur)
            cur = wd
        else:
            cur = t
    lines.append(cur)
    return lines


def cover_button(book):
    rng = seeded("Book %02d Cover Button" % book)
    w, h = px(4.0), px(5.0)
    pad = Pad(w, h)
    b = BOOKS[book]
    pad.fill(pad.poly_mask(deckled_rect(4, 6, w - 2, h - 2, rng)).filter(ImageFilter.GaussianBlur(2 * pad.s)),
             INK, 0.5)
    x0, y0, x1, y1 = cover_art(pad, 2, 2, w - 5, h - 5, book, rng, scale=0.8, spine_side="left")
    cx = (x0 + x1) / 2
    lines = wrap_title(b["title"], SERIF_BOLD, 28, x1 - x0 - 44)
    y = y0 + 56
    for ln in lines:
        gold_text(pad, cx, y, ln, SERIF_BOLD, 28, rng, b["trim"])
        y += 34
    medallion(pad, cx, y0 + (y1 - y0) * 0.6, 58, book, rng)
    gold_text(pad, cx, y1 - 36, b["number"], SERIF_ITALIC, 19, rng, b["trim"])
    return apply_grain(pad.result(), rng, 8)


def protagonist_sheet():
    """The title-screen hero waving (one-shot, 16 frames; frame 0 is the rest pose)."""
    k = 1.3125
    fw, fh = int(FRAME_W * k), int(FRAME_H * k)
    frames = []
    wave = [None, (40, 40), (80, 40), (104, 20), (114, 30), (104, 18), (114, 30), (104, 18), (114, 30),
            (104, 20), (112, 30), (85, 40), (50, 40), (25, 30), None, None]
    reach = [1.0, 1.08, 1.18, 1.25, 1.25, 1.25, 1.25, 1.25, 1.25, 1.25, 1.25, 1.15, 1.06, 1.0, 1.0, 1.0]
    for i in range(16):
        t = i / 16
        arm = wave[i] or (10, 22)
        p = pose(arms=[(-12, 18), arm], arm_len=(1.0, reach[i]), scarf=(150 + 10 * math.sin(2 * math.pi * t), t * 2, 0.8, 1.0),
                 tip=4 * math.sin(2 * math.pi * t), eyes="happy" if 3 <= i <= 10 else ("closed" if i == 14 else "open"),
                 mouth="small" if 3 <= i <= 10 else None, tilt=4 if 3 <= i <= 10 else 0,
                 head=(0, -0.6 * math.sin(math.pi * min(1.0, i / 12))))
        pad = Pad(FRAME_W, FRAME_H)
        b = draw_figure(pad, p, seeded("protagonist %d" % i))
        if 3 <= i <= 10:                   # motion marks beside the waving hand
            rr = seeded("wave marks %d" % i)
            kk = reach[i]
            sh = b.L(21.5 + 3.0 * (kk - 1.0) * 4, 1.5)
            a1 = arm[0] + p["lean"] * 0.3
            el = add(sh, (math.sin(math.radians(a1)) * 12.5 * kk, math.cos(math.radians(a1)) * 12.5 * kk))
            a2 = a1 + arm[1]
            hand = add(el, (math.sin(math.radians(a2)) * 11.5 * kk, math.cos(math.radians(a2)) * 11.5 * kk))
            side = 1 if i % 2 else -1
            for k in range(2):
                r = 7.5 + 3.5 * k
                arc = [(hand[0] + math.cos(math.radians(a)) * r, hand[1] + math.sin(math.radians(a)) * r)
                       for a in range(-70 + side * 25, 10 + side * 25, 8)]
                pad.stroke(arc, 1.3, rr, taper=0.4)
        frames.append(pad.result((fw, fh)))
    return make_sheet(frames, 8, 2, fw, fh), fw, fh


# ---------------------------------------------------------------------------------------
# Book pages (24 x 13.5 units at 50 pixels per unit)
# ---------------------------------------------------------------------------------------
PAGE_W, PAGE_H = 1200, 675


def tree(pad, x, top, bottom, width, rng, mask_trunk, mask_shade, lean=0.0, branches=2):
    """Adds a trunk (and its shaded side) to masks; returns the outline points."""
    f = smooth_noise_1d(rng, 2)
    left, right = [], []
    n = 16
    for i in range(n + 1):
        t = i / n
        y = lerp(top, bottom, t)
        cx = x + lean * (1 - t) * 40 + 3 * f(t * 6)
        wd = width * (0.55 + 0.45 * t) * (1 + 0.9 * max(0.0, t - 0.85) / 0.15)
        left.append((cx - wd / 2, y))
        right.append((cx + wd / 2, y))
    outline = left + right[::-1]
    pad.poly_mask(outline, mask=mask_trunk)
    shade = [((l[0] + r[0]) / 2 + (r[0] - l[0]) * 0.1, l[1]) for l, r in zip(left, right)]
    pad.poly_mask(shade + right[::-1], mask=mask_shade)
    for k in range(branches):
        t = rng.uniform(0.12, 0.42)
        y = lerp(top, bottom, t)
        sgn = 1 if k % 2 == 0 else -1
        bx = x + lean * (1 - t) * 40
        ln = rng.uniform(70, 130)
        tip = (bx + sgn * ln, y - ln * rng.uniform(0.35, 0.7))
        mid = (bx + sgn * ln * 0.45, y - ln * 0.02)
        pts = quad((bx, y + 12), mid, tip, 16)
        pad.stroke_mask(pts, width * 0.3, rng, taper=0.0, taper_end=1.0, mask=mask_trunk, min_w=0.08)
        for j in (6, 10, 13):
            jx, jy = pts[j]
            twig = quad((jx, jy), (jx + sgn * 10, jy - 14), (jx + sgn * rng.uniform(14, 26), jy - rng.uniform(18, 30)), 8)
            pad.stroke_mask(twig, width * 0.12, rng, taper=0.0, taper_end=1.0, mask=mask_trunk, min_w=0.1)
    return outline


def leaf_clump(pad, cx, cy, rx, ry, rng, mask, lobes=9):
    """A scalloped clump of foliage added to a mask."""
    pad.ellipse_mask(cx, cy, rx * 0.8, ry * 0.8, mask=mask)
    for i in range(lobes):
        a = 2 * math.pi * i / lobes + rng.uniform(-0.2, 0.2)
        r = rng.uniform(0.28, 0.42)
        pad.ellipse_mask(cx + math.cos(a) * rx * 0.72, cy + math.sin(a) * ry * 0.72, rx * r, ry * r * 1.1, mask=mask)


def fern(pad, x, y, size, rng, mask, flip=1):
    stem = quad((x, y), (x + flip * size * 0.2, y - size * 0.8), (x + flip * size * 0.7, y - size * 0.9), 14)
    pad.stroke_mask(stem, max(1.0, size * 0.03), rng, taper=0.0, taper_end=0.8, mask=mask)
    for i in range(2, 14):
        px_, py_ = stem[i]
        ln = size * 0.2 * (1 - i / 16) + 2
        tx, ty = sub(stem[min(14, i + 1)], stem[i - 1])
        base_a = math.degrees(math.atan2(ty, tx))
        for sgn in (-1, 1):
            a = base_a + sgn * 62
            c = add((px_, py_), rot((ln * 0.55, 0), a))
            pad.poly_mask(ellipse_pts(c[0], c[1], ln * 0.6, ln * 0.22 + 0.6, 12, angle=a), mask=mask)


def trampled_fern(pad, x, y, size, rng, mask, flip=1):
    """A fern pressed flat: a stem snapped part-way, its fronds lying along the ground."""
    kink = rng.uniform(0.35, 0.6)
    mid = (x + flip * size * kink, y - size * 0.22)
    tip = (x + flip * size * rng.uniform(0.95, 1.2), y - size * rng.uniform(-0.02, 0.08))
    stem = quad((x, y), (x + flip * size * kink * 0.5, y - size * 0.18), mid, 8) + \
        quad(mid, lerp_pt(mid, tip, 0.5), tip, 8)[1:]
    pad.stroke_mask(stem, max(1.0, size * 0.03), rng, taper=0.0, taper_end=0.8, mask=mask)
    for i in range(2, len(stem) - 1):
        if rng.random() < 0.25:             # torn off
            continue
        px_, py_ = stem[i]
        ln = size * 0.16 * (1 - i / (len(stem) + 2)) + 2
        tx, ty = sub(stem[i + 1], stem[i - 1])
        base_a = math.degrees(math.atan2(ty, tx))
        for sgn in (-1, 1):
            a = base_a + sgn * rng.uniform(18, 34)
            c = add((px_, py_), rot((ln * 0.55, 0), a))
            pad.poly_mask(ellipse_pts(c[0], c[1], ln * 0.6, ln * 0.2 + 0.6, 12, angle=a), mask=mask)


def limb_outline(center, w0, w1, rng, bumps=1.5):
    """The outline of a limb along a centre line, its width narrowing from w0 to w1, the bark a little lumpy."""
    f = smooth_noise_1d(rng, 2)
    left, right = [], []
    for i, p in enumerate(center):
        t = i / (len(center) - 1)
        a, b = center[max(0, i - 1)], center[min(len(center) - 1, i + 1)]
        tx, ty = sub(b, a)
        n = length((tx, ty)) or 1.0
        nx, ny = -ty / n, tx / n
        w = lerp(w0, w1, t) / 2 + bumps * f(t * 9)
        left.append((p[0] + nx * w, p[1] + ny * w))
        right.append((p[0] - nx * w, p[1] - ny * w))
    return left + right[::-1]


def great_bough():
    """Centre line of the huge bough overhanging the ink beast's hollow."""
    return bezier((240, 330), (330, 170), (560, 130), (760, 165), 20) + \
        bezier((760, 165), (900, 190), (980, 170), (1060, 225), 20)[1:]


def lerp_pt(a, b, t):
    return (lerp(a[0], b[0], t), lerp(a[1], b[1], t))


def splintered_branch(pad, a, b, width, rng, mask, twigs=2):
    """A broken branch from a to b, its end at b snapped into splinters."""
    pad.stroke_mask([a, lerp_pt(a, b, 0.5), b], width, rng, taper=0.0, taper_end=0.15, mask=mask, min_w=0.6)
    d = sub(b, a)
    n = length(d) or 1.0
    ux, uy = d[0] / n, d[1] / n
    nx, ny = -uy, ux
    for k in range(3):                      # the jagged splinters of the break
        o = (k - 1) * width * 0.35
        ln = width * rng.uniform(0.9, 1.9)
        base = (b[0] + nx * o - ux * 2, b[1] + ny * o - uy * 2)
        tip = (base[0] + ux * ln + nx * rng.uniform(-2, 2), base[1] + uy * ln + ny * rng.uniform(-2, 2))
        pad.poly_mask([(base[0] + nx * width * 0.22, base[1] + ny * width * 0.22), tip,
                       (base[0] - nx * width * 0.22, base[1] - ny * width * 0.22)], mask=mask)
    for k in range(twigs):
        t = rng.uniform(0.2, 0.7)
        p = lerp_pt(a, b, t)
        sgn = rng.choice((-1, 1))
        ln = n * rng.uniform(0.18, 0.32)
        end = (p[0] + (ux * 0.6 + nx * sgn * 0.8) * ln, p[1] + (uy * 0.6 + ny * sgn * 0.8) * ln)
        pad.stroke_mask([p, lerp_pt(p, end, 0.5), end], width * 0.4, rng, taper=0.0, taper_end=0.9, mask=mask,
                        min_w=0.15)


def ink_splat(pad, cx, cy, r, rng, mask, squash=0.45):
    """A splash of spilt ink seen on the ground: a lobed pool, flung drops, a few streaks."""
    pad.poly_mask(ellipse_pts(cx, cy, r, r * squash, 40, rng, 0.18), mask=mask)
    for k in range(rng.randint(5, 9)):
        a = rng.uniform(0, 2 * math.pi)
        d = r * rng.uniform(1.1, 2.2)
        dr = r * rng.uniform(0.06, 0.16)
        pad.ellipse_mask(cx + math.cos(a) * d, cy + math.sin(a) * d * squash, dr, dr * 0.7, mask=mask)
        if k % 3 == 0:                      # a streak flung out with its drop
            pad.stroke_mask([(cx + math.cos(a) * r * 0.8, cy + math.sin(a) * r * 0.8 * squash),
                             (cx + math.cos(a) * d, cy + math.sin(a) * d * squash)], dr * 1.1, rng,
                            taper=0.0, taper_end=0.0, mask=mask, min_w=0.5, widths=(1.0, 0.4))


def grass_band(pad, x0, x1, y, height, rng, mask, density=0.35):
    x = x0
    while x < x1:
        h = height * rng.uniform(0.4, 1.0)
        lean = rng.uniform(-0.35, 0.35)
        pad.stroke_mask([(x, y), (x + lean * h * 0.5, y - h * 0.6), (x + lean * h, y - h)], rng.uniform(1.0, 2.0), rng,
                        taper=0.0, taper_end=0.9, mask=mask, min_w=0.1)
        x += rng.uniform(2, 8) / density
    return mask


def page_header(pad, side, text, number, rng, color=INK_SOFT):
    outer_x = 70 if side == "left" else PAGE_W - 70
    anchor = "lm" if side == "left" else "rm"
    pad.text(outer_x, 40, text, SERIF_ITALIC, 15, color=color, anchor=anchor, opacity=0.55)
    if number is not None:
        pad.text(outer_x, PAGE_H - 34, "\u2014 %d \u2014" % number, SERIF_ITALIC, 16, color=color, anchor=anchor,
                 opacity=0.6)


def forest_scene(index):
    """The scenery layer of a Book 01 page (transparent, at output size)."""
    rng = seeded("Book 01 Page %d scenery" % index)
    pad = Pad(PAGE_W, PAGE_H)
    horizon = [430, 400, 380, 410, 395, 440][index - 1]
    sun_x = [900, 620, 1010, 250, 760, 930][index - 1]
    sun_k = 0.35 if index == 6 else 1.0      # under the great tree the sun is a weak glow
    # sky wash and the low sun
    sky = pad.rect_mask(0, 0, PAGE_W, horizon + 40)
    sky = ImageChops.multiply(sky, v_gradient(pad.W, pad.H, 0, int((horizon + 40) * pad.s), power=0.7)
                              .transpose(Image.FLIP_TOP_BOTTOM))
    pad.wash(sky, TEAL_PALE, rng, opacity=0.35, offset=(0, 0), blur=4, grain=0.6, edge=0.0, cell=40)
    sun_y = horizon - 70
    glow = radial(pad.W, pad.H, sun_x * pad.s, sun_y * pad.s, 40 * pad.s, 420 * pad.s, power=1.5)
    pad.fill(glow, SUN, 0.4 * sun_k)
    pad.fill(pad.ellipse_mask(sun_x, sun_y, 44, 44), (252, 222, 160), 0.85 * sun_k)
    pad.wash(pad.ellipse_mask(sun_x, sun_y, 44, 44), SUN, rng, opacity=0.5 * sun_k, blur=1.0, edge=0.9)
    pad.outline(ellipse_pts(sun_x, sun_y, 44, 44, 60), 1.2, rng, color=SEPIA, opacity=0.35 * sun_k)
    # far hills
    for layer, (dy, col, op) in enumerate([(-30, TEAL_PALE, 0.45), (0, TEAL, 0.22)]):
        f = smooth_noise_1d(rng, 3)
        hill = [(0, PAGE_H)] + [(x, horizon + dy - 25 * f(x * 0.004 + layer) - 12 * f(x * 0.013))
                                 for x in range(0, PAGE_W + 20, 20)] + [(PAGE_W, PAGE_H)]
        pad.wash(pad.poly_mask(hill), col, rng, opacity=op, blur=2, cell=30)
    # distant trees as soft silhouettes
    far = pad.mask()
    for i in range(14 + 4 * index):
        x = rng.uniform(0, PAGE_W)
        h = rng.uniform(80, 170)
        base = horizon + rng.uniform(0, 30)
        if rng.random() < 0.5:             # a fir
            for k in range(4):
                yk = base - h * (0.15 + 0.22 * k)
                wk = 26 * (1 - 0.2 * k)
                pad.poly_mask([(x - wk, yk + 12), (x, yk - h * 0.3), (x + wk, yk + 12)], mask=far)
        else:                               # a broad tree
            leaf_clump(pad, x, base - h * 0.62, 30, h * 0.3, rng, far, lobes=7)
        pad.rect_mask(x - 3, base - h * 0.3, x + 3, base, mask=far)
    pad.wash(far, TEAL, rng, opacity=0.2, blur=1.5, cell=20)
    if index == 6:                          # the hollow's gloom: dusk gathers at the edges and under the leaves
        gloom = ImageChops.invert(radial(pad.W, pad.H, 660 * pad.s, 520 * pad.s, 150 * pad.s, 720 * pad.s, power=0.7))
        pad.fill(gloom, INK_SOFT, 0.45)
        pad.fill(v_gradient(pad.W, pad.H, 0, int(300 * pad.s), power=1.4), MOSS_DEEP, 0.22)
    # light shafts
    rays = pad.mask()
    for k in range(2 if index == 6 else 5):
        x = sun_x + rng.uniform(-300, 200) if index != 6 else 700 + k * 150
        wdt = rng.uniform(20, 60)
        pad.poly_mask([(x, -10), (x + wdt, -10), (x + wdt - 260, PAGE_H), (x - 260 - wdt * 0.5, PAGE_H)], mask=rays)
    pad.fill(rays.filter(ImageFilter.GaussianBlur(10 * pad.s)), (255, 244, 214), 0.25 if index == 6 else 0.35)
    # near trunks at the sides and a canopy along the top
    trunks, shade = pad.mask(), pad.mask()
    xs = {1: [70, 210, 1010, 1140], 2: [40, 180, 420, 760, 980, 1150], 3: [60, 1120], 4: [120, 300, 930, 1110],
          5: [50, 250, 1060, 1160], 6: [1130]}[index]
    outlines = []
    for x in xs:
        outlines.append(tree(pad, x + rng.uniform(-15, 15), -20, PAGE_H + 10, rng.uniform(34, 56), rng, trunks, shade,
                             lean=rng.uniform(-0.3, 0.3)))
    hollow = None
    if index == 3:                          # the old tree of the hollow, rooted in the ground
        base = horizon + 150
        outlines.append(tree(pad, 600, -20, base, 96, rng, trunks, shade, branches=4))
        for k in range(6):
            sgn = -1 if k % 2 == 0 else 1
            reach = rng.uniform(60, 140)
            root = quad((600 + sgn * 20, base - 40), (600 + sgn * reach * 0.6, base - 10),
                        (600 + sgn * reach, base + rng.uniform(5, 25)), 14)
            pad.stroke_mask(root, rng.uniform(12, 20), rng, taper=0.0, taper_end=1.0, mask=trunks, min_w=0.1)
        hollow = ellipse_pts(606, horizon + 30, 20, 32, 30)
    great = None
    if index == 6:                          # the great tree leaning over the clearing, one huge bough across it
        base = horizon + 150
        f = smooth_noise_1d(rng, 2)
        left, right = [], []
        for i in range(17):
            t = i / 16
            y = lerp(-20, base, t)
            cx = 200 - 40 * (1 - t) ** 2 + 4 * f(t * 5)
            wd = 150 + 50 * t + 160 * max(0.0, t - 0.8) ** 2 / 0.04
            left.append((cx - wd * 0.45, y))
            right.append((cx + wd * 0.55, y))
        outline = left + right[::-1]
        pad.poly_mask(outline, mask=trunks)
        pad.poly_mask([((l[0] + r[0]) / 2 + 20, l[1]) for l, r in zip(left, right)] + right[::-1], mask=shade)
        outlines.append(outline)
        bough = great_bough()
        great = limb_outline(bough, 96, 12, rng, bumps=4.0)
        pad.poly_mask(great, mask=trunks)
        for t, ln, sgn in ((0.35, 90, -1), (0.6, 70, 1), (0.82, 60, -1)):   # twigs off the bough
            p = bough[int(t * 39)]
            tip = (p[0] + sgn * ln * 0.4 + 30, p[1] - ln * 0.7)
            pad.stroke_mask(quad(p, (p[0] + 10, p[1] - ln * 0.4), tip, 10), 12 * (1 - t), rng, taper=0.0,
                            taper_end=1.0, mask=trunks, min_w=0.1)
        snap = bough[22]                    # a limb torn half off, hanging from the bough
        splintered_branch(pad, (snap[0] + 70, snap[1] + 140), (snap[0] + 6, snap[1] + 12), 14, rng, trunks, twigs=2)
        for k in range(7):                  # roots gripping the ground
            sgn = -1 if k % 3 == 0 else 1
            reach = rng.uniform(70, 190)
            x0 = 200 + sgn * rng.uniform(30, 60)
            root = quad((x0, base - 60), (x0 + sgn * reach * 0.6, base - 20),
                        (x0 + sgn * reach, base + rng.uniform(0, 25)), 14)
            pad.stroke_mask(root, rng.uniform(16, 26), rng, taper=0.0, taper_end=1.0, mask=trunks, min_w=0.1)
    pad.wash(trunks, SEPIA_LIGHT, rng, opacity=0.4, blur=1.0, cell=12)
    pad.hatch(ImageChops.multiply(shade, trunks), 75, 5.0, 1.0, rng, color=SEPIA, opacity=0.3)
    for o in outlines:
        pad.outline(o, 1.5, rng, color=INK, opacity=0.28)
    if hollow:
        pad.wash(pad.poly_mask(hollow), SEPIA, rng, opacity=0.55, blur=0.8)
        pad.outline(hollow, 1.4, rng, opacity=0.35)
    if great:
        n = len(great) // 2                 # the bough's two edges in ink, not its end inside the trunk
        pad.stroke(great[4:n], 1.5, rng, opacity=0.3, taper=0.0, taper_end=0.1)
        pad.stroke(great[n:-4], 1.5, rng, opacity=0.3, taper=0.1, taper_end=0.0)
        under = pad.poly_mask(limb_outline([(x, y + 16) for x, y in great_bough()], 50, 4, rng))
        under = ImageChops.multiply(under, pad.poly_mask(great))
        pad.wash(ImageChops.multiply(under, pad.rect_mask(330, 0, PAGE_W, PAGE_H)), SEPIA, rng, opacity=0.3, blur=1.5,
                 cell=12)
        pad.wash(trunks, SEPIA, rng, opacity=0.18, blur=1.0, cell=16)
        marks = pad.mask()                  # the beast's claw marks scored down the bark, ink running from them
        for k in range(4):
            x = 185 + k * 17
            pad.stroke_mask(quad((x, 360 + k * 6), (x + 12, 420), (x + 6, 480 + k * 4), 12), 5.0, rng, taper=0.3,
                            taper_end=0.5, mask=marks, min_w=0.1)
        for x, ln in ((200, 70), (236, 110)):
            pad.stroke_mask([(x, 470), (x + 1, 470 + ln)], 3.0, rng, taper=0.0, taper_end=0.0, mask=marks,
                            widths=(0.6, 1.0))
            pad.ellipse_mask(x + 1, 470 + ln, 3.2, 4.0, mask=marks)
        pad.fill(marks, INK, 0.5)
    leaves = pad.mask()
    for i in range(0 if index == 6 else 26):
        x = rng.uniform(-40, PAGE_W + 40)
        y = rng.uniform(-30, 60 + (60 if index == 2 else 0))
        leaf_clump(pad, x, y, rng.uniform(50, 90), rng.uniform(28, 50), rng, leaves)
    if index == 3:
        for i in range(10):
            a = rng.uniform(math.pi * 1.05, math.pi * 1.95)
            d = rng.uniform(30, 170)
            leaf_clump(pad, 600 + math.cos(a) * d * 1.5, 90 + math.sin(a) * d * 0.5, rng.uniform(50, 80),
                       rng.uniform(30, 45), rng, leaves)
    if index == 6:                          # foliage hanging heavy from the bough, its underside dark
        bough = great_bough()
        for k in range(18):
            t = 0.18 + 0.8 * k / 17
            x, y = bough[int(t * 39)]
            leaf_clump(pad, x + rng.uniform(-20, 20), y + rng.uniform(-8, 30), rng.uniform(40, 66),
                       rng.uniform(22, 34), rng, leaves)
        for k in range(10):                 # and trailing strands below it
            x, y = bough[rng.randrange(8, 40)]
            ln = rng.uniform(60, 150)
            pts = [(x + 6 * math.sin(t * 4 + k), y + 20 + t * ln) for t in [i / 14 for i in range(15)]]
            pad.stroke_mask(pts, 2.2, rng, taper=0.0, taper_end=0.7, mask=leaves)
            for j in range(2, 14, 3):
                pad.ellipse_mask(pts[j][0] + (4 if j % 2 else -4), pts[j][1], 5, 2.4, mask=leaves)
    pad.wash(leaves, MOSS, rng, opacity=0.38, blur=1.5, cell=14)
    under = ImageChops.multiply(leaves, ImageChops.invert(leaves.transform(
        leaves.size, Image.AFFINE, (1, 0, 0, 0, 1, 14 * pad.s))))
    pad.wash(under, MOSS_DEEP, rng, opacity=0.25, blur=1.0, cell=10)
    pad.hatch(under, 30, 5.0, 0.9, rng, color=MOSS_DEEP, opacity=0.25, gap=0.2)
    if index == 2:                          # hanging vines
        vines = pad.mask()
        for k in range(9):
            x = rng.uniform(100, 1100)
            ln = rng.uniform(120, 260)
            pts = [(x + 8 * math.sin(t * 5 + k), t * ln) for t in [i / 20 for i in range(21)]]
            pad.stroke_mask(pts, 2.0, rng, taper=0.0, taper_end=0.6, mask=vines)
            for t in range(3, 20, 3):
                lx, ly = pts[t]
                pad.ellipse_mask(lx + 5, ly, 5, 2.6, mask=vines)
        pad.fill(vines, MOSS_DEEP, 0.3)
    # ground: a soft moss band with ferns and grass (kept pale; platforms go on top)
    ground = pad.mask()
    f = smooth_noise_1d(rng, 3)
    gy = horizon + 120
    pad.poly_mask([(0, PAGE_H)] + [(x, gy + 18 * f(x * 0.006)) for x in range(0, PAGE_W + 20, 20)] + [(PAGE_W, PAGE_H)],
                  mask=ground)
    pad.wash(ground, MOSS, rng, opacity=0.22, blur=3, cell=30)
    if index == 4:                          # a still pond in a clearing, reeds and fireflies
        pcx, pcy, prx, pry = 640, gy + 62, 330, 40
        pond = pad.poly_mask(ellipse_pts(pcx, pcy, prx, pry, 64, rng, 0.03))
        pad.wash(pond, TEAL, rng, opacity=0.4, blur=2.0, cell=24)
        pad.wash(pad.poly_mask(ellipse_pts(pcx - 40, pcy - 6, prx * 0.7, pry * 0.5, 48)), TEAL_PALE, rng, opacity=0.35,
                 blur=3.0, cell=24)
        for k in range(9):
            y = pcy - pry * 0.6 + k * pry * 0.15
            half = prx * math.sqrt(max(0.0, 1 - ((y - pcy) / pry) ** 2)) * rng.uniform(0.2, 0.7)
            x = pcx + rng.uniform(-120, 120)
            pad.stroke([(x - half, y), (x + half, y)], 1.2, rng, color=WHITE, opacity=0.5, taper=0.45)
        pad.outline(ellipse_pts(pcx, pcy, prx, pry, 64), 1.3, rng, color=TEAL, opacity=0.45)
        pads = pad.mask()
        for k in range(7):
            a = rng.uniform(0, 2 * math.pi)
            lx, ly = pcx + math.cos(a) * prx * rng.uniform(0.3, 0.85), pcy + math.sin(a) * pry * rng.uniform(0.2, 0.7)
            pad.poly_mask(ellipse_pts(lx, ly, rng.uniform(12, 20), rng.uniform(4, 6), 20), mask=pads)
        pad.wash(pads, MOSS, rng, opacity=0.6, blur=0.6, cell=8)
        reeds = pad.mask()
        for k in range(40):
            x = pcx + rng.choice((-1, 1)) * rng.uniform(prx * 0.75, prx * 1.05)
            base_y = pcy + rng.uniform(-10, 12)
            hh = rng.uniform(40, 90)
            lean = rng.uniform(-10, 10)
            pad.stroke_mask(quad((x, base_y), (x + lean * 0.3, base_y - hh * 0.6), (x + lean, base_y - hh), 10),
                            rng.uniform(1.2, 2.0), rng, taper=0.0, taper_end=0.9, mask=reeds, min_w=0.1)
            if k % 4 == 0:
                pad.poly_mask(ellipse_pts(x + lean * 0.9, base_y - hh * 0.9, 2.6, 8, 12), mask=reeds)
        pad.fill(reeds, MOSS_DEEP, 0.45)
        flies = pad.mask()
        for k in range(24):
            pad.ellipse_mask(rng.uniform(80, PAGE_W - 80), rng.uniform(horizon - 120, gy + 40), 2.2, 2.2, mask=flies)
        pad.fill(flies.filter(ImageFilter.GaussianBlur(5 * pad.s)), SUN, 0.9)
        pad.fill(flies, (255, 246, 200))
    if index == 5:                          # the ruin of an old stone gate, overgrown
        stones = pad.mask()
        ruin_x, ruin_y = 620, gy + 40
        for side in (-1, 1):                # two broken pillars of stacked blocks
            px = ruin_x + side * 150
            courses = 7 if side < 0 else 5
            for k in range(courses):
                bw = rng.uniform(54, 66)
                y1 = ruin_y - k * 34
                pts = rect_pts(px - bw / 2 + rng.uniform(-4, 4), y1 - 32, px + bw / 2 + rng.uniform(-4, 4), y1)
                pad.poly_mask(pts, mask=stones)
                pad.outline(pts, 1.1, rng, color=INK, opacity=0.22)
        arch = [(ruin_x + 150 * math.cos(math.radians(a)), ruin_y - 6 * 34 - 90 * math.sin(math.radians(a)))
                for a in range(180, 104, -6)]     # broken off part-way
        pad.stroke_mask(arch, 22, rng, taper=0.0, taper_end=0.3, mask=stones, min_w=0.3)
        for k in range(5):                  # fallen blocks at the foot of the pillars
            bx = ruin_x + rng.uniform(-60, 260)
            pts = rect_pts(bx, ruin_y - 24, bx + rng.uniform(36, 50), ruin_y + 4)
            pad.poly_mask(pts, mask=stones)
            pad.outline(pts, 1.0, rng, color=INK, opacity=0.2)
        pad.wash(stones, PAPER_DARK, rng, opacity=0.75, blur=0.8, cell=10)
        pad.hatch(stones, 60, 6.0, 0.9, rng, color=SEPIA, opacity=0.2, gap=0.3)
        ivy = pad.mask()
        for k in range(18):
            a = rng.uniform(0, 1)
            x = ruin_x + rng.choice((-150, 150)) + rng.uniform(-30, 30)
            y = ruin_y - a * 230
            leaf_clump(pad, x, y, rng.uniform(14, 24), rng.uniform(8, 14), rng, ivy, lobes=5)
        pad.wash(ivy, MOSS, rng, opacity=0.55, blur=0.8, cell=8)
    if index == 6:                          # the trampled floor of the hollow: spilt ink, flattened ferns, snapped wood
        ccx, ccy = 650, gy + 62
        worn = pad.poly_mask(ellipse_pts(ccx, ccy, 420, 52, 64, rng, 0.06))
        pad.wash(worn, SEPIA_LIGHT, rng, opacity=0.3, blur=3.0, cell=24)
        flat = pad.mask()
        for k in range(12):
            x = ccx + rng.uniform(-400, 400)
            trampled_fern(pad, x, ccy + rng.uniform(-30, 36), rng.uniform(50, 80), rng, flat,
                          flip=-1 if x > ccx else 1)
        pad.fill(flat, MOSS_DEEP, 0.32)
        sticks = pad.mask()
        for k in range(5):
            x, y = ccx + rng.uniform(-380, 360), ccy + rng.uniform(-28, 30)
            ln, a = rng.uniform(70, 130), rng.uniform(-14, 14) + rng.choice((0, 180))
            end = add((x, y), rot((ln, 0), a))
            splintered_branch(pad, (x, y), end, rng.uniform(6, 10), rng, sticks, twigs=rng.randint(1, 2))
        pad.wash(sticks, SEPIA, rng, opacity=0.45, blur=0.6, cell=8)
        pad.fill(ImageChops.subtract(sticks, erode(sticks, 1.2 * pad.s)), INK, 0.35)
        spill = pad.mask()
        for x, y, r in ((ccx - 190, ccy + 4, 34), (ccx + 60, ccy + 22, 46), (ccx + 300, ccy - 8, 26),
                        (ccx - 360, ccy + 28, 18)):
            ink_splat(pad, x + rng.uniform(-15, 15), y, r, rng, spill)
        prints = pad.mask()                 # the beast's tracks crossing the clearing
        for k in range(7):
            x = ccx - 330 + k * 105 + rng.uniform(-8, 8)
            y = ccy - 18 + (14 if k % 2 else -6)
            pad.poly_mask(ellipse_pts(x, y, 15, 6.5, 20, rng, 0.08), mask=prints)
            for j in (-1, 0, 1):
                pad.ellipse_mask(x + 6 + j * 9, y - 9 - abs(j) * -2, 3.6, 2.4, mask=prints)
        spill = ImageChops.lighter(spill, prints)
        pad.wash(spill, INK, rng, opacity=0.36, blur=0.6, cell=10, edge=0.7)
        pad.fill(spill, INDIGO, 0.08)
    plants = pad.mask()
    for k in range(10 + 3 * index):
        x = rng.uniform(20, PAGE_W - 20)
        if index == 6:                      # upright ferns only at the edges of the clearing
            x = rng.uniform(20, 300) if k % 2 else rng.uniform(980, PAGE_W - 20)
        fern(pad, x, PAGE_H - rng.uniform(0, 40), rng.uniform(40, 80), rng, plants, flip=rng.choice((-1, 1)))
    grass_band(pad, 0, PAGE_W, PAGE_H + 2, 30, rng, plants, density=0.3)
    pad.fill(plants, MOSS_DEEP, 0.3)
    return pad.result()


ROMAN = ["XII", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI"]


def clock_face(pad, cx, cy, r, rng, hour, minute, numerals=False, opacity=1.0):
    """A stopped clock's face: paper dial, brass bezel, hour ticks (or numerals) and two hands."""
    pad.fill(pad.ellipse_mask(cx, cy, r, r), PAPER_LIGHT, 0.75 * opacity)
    pad.wash(pad.ellipse_mask(cx, cy, r * 1.1, r * 1.1), BRASS, rng, opacity=0.35 * opacity, blur=0.8, cell=12)
    pad.fill(pad.ellipse_mask(cx, cy, r, r), PAPER_LIGHT, 0.55 * opacity)
    pad.outline(ellipse_pts(cx, cy, r, r, 72), max(1.4, r * 0.02), rng, opacity=0.4 * opacity)
    pad.outline(ellipse_pts(cx, cy, r * 1.1, r * 1.1, 72), max(1.6, r * 0.025), rng, color=BRASS_DEEP,
                opacity=0.45 * opacity)
    ticks = pad.mask()
    for q in range(60 if r > 60 else 12):
        a = 2 * math.pi * q / (60 if r > 60 else 12) - math.pi / 2
        major = r <= 60 or q % 5 == 0
        if numerals and major:
            continue
        r0 = r * (0.8 if major else 0.88)
        pad.stroke_mask([(cx + math.cos(a) * r0, cy + math.sin(a) * r0),
                         (cx + math.cos(a) * r * 0.93, cy + math.sin(a) * r * 0.93)],
                        max(1.0, r * (0.035 if major else 0.012)), rng, taper=0.0, mask=ticks)
    pad.fill(ticks, INK, 0.45 * opacity)
    if numerals:
        for q in range(12):
            a = 2 * math.pi * q / 12 - math.pi / 2
            pad.text(cx + math.cos(a) * r * 0.8, cy + math.sin(a) * r * 0.8, ROMAN[q], SERIF, r * 0.13,
                     color=INK, opacity=0.4 * opacity)
    hands = pad.mask()
    for frac, ln, wd in ((((hour % 12) + minute / 60.0) / 12.0, 0.5, 0.06), (minute / 60.0, 0.78, 0.04)):
        a = 2 * math.pi * frac - math.pi / 2
        tip = (cx + math.cos(a) * r * ln, cy + math.sin(a) * r * ln)
        tail = (cx - math.cos(a) * r * 0.12, cy - math.sin(a) * r * 0.12)
        pad.stroke_mask([tail, (cx, cy), tip], r * wd, rng, taper=0.0, taper_end=0.7, mask=hands)
    pad.ellipse_mask(cx, cy, r * 0.06, r * 0.06, mask=hands)
    pad.fill(hands, INK, 0.5 * opacity)


def gear_wheel(pad, gx, gy, gr, rng, opacity=0.3, spokes=6, phase=0.0):
    """A spoked brass gear drawn in the background; returns its tooth outline."""
    g = gear_pts(gx, gy, gr, max(8, int(gr / 6)), 0.12, phase)
    gm = ImageChops.subtract(pad.poly_mask(g), pad.ellipse_mask(gx, gy, gr * 0.74, gr * 0.74))
    for k in range(spokes):
        a = phase + 2 * math.pi * k / spokes
        pad.stroke_mask([(gx, gy), (gx + math.cos(a) * gr * 0.76, gy + math.sin(a) * gr * 0.76)], gr * 0.1, rng,
                        taper=0.0, mask=gm)
    pad.ellipse_mask(gx, gy, gr * 0.2, gr * 0.2, mask=gm)
    pad.wash(gm, BRASS, rng, opacity=opacity, blur=0.6)
    pad.outline(g, 1.2, rng, opacity=opacity)
    pad.outline(ellipse_pts(gx, gy, gr * 0.74, gr * 0.74, 40), 1.0, rng, opacity=opacity * 0.8)
    return g


def chain(pad, x, y0, y1, rng, mask, link=9.0):
    """A hanging chain of links, alternately face-on and edge-on, from y0 down to y1."""
    y, k = y0, 0
    while y < y1:
        if k % 2 == 0:
            pad.stroke_mask(ellipse_pts(x, y + link * 0.6, link * 0.4, link * 0.75, 16), 1.6, rng, closed=True,
                            taper=0.0, mask=mask)
        else:
            pad.stroke_mask([(x, y), (x, y + link * 1.2)], 2.6, rng, taper=0.0, mask=mask)
        y += link * 1.05
        k += 1


def steam_puff(pad, x, y, rng, mask, height=160, lean=0.0):
    """A plume of steam rising from a vent, widening as it goes."""
    for k in range(14):
        t = k / 13
        pad.ellipse_mask(x + lean * t * height + rng.uniform(-8, 8) * t, y - t * height, 8 + 30 * t, 8 + 16 * t,
                         mask=mask)


def brass_column(pad, x, top, bottom, wd, rng, conduit=True):
    """A fluted brass column with a capital and a base; a laser conduit glowing up its side."""
    body = pad.rect_mask(x - wd / 2, top, x + wd / 2, bottom)
    cap = rect_pts(x - wd * 0.75, top - 4, x + wd * 0.75, top + 26)
    foot = rect_pts(x - wd * 0.7, bottom - 34, x + wd * 0.7, bottom + 4)
    pad.poly_mask(cap, mask=body)
    pad.poly_mask(foot, mask=body)
    pad.wash(body, BRASS, rng, opacity=0.3, blur=0.8, cell=14)
    pad.wash(ImageChops.multiply(body, pad.rect_mask(x + wd * 0.15, 0, x + wd, PAGE_H)), BRASS_DEEP, rng,
             opacity=0.3, blur=0.8, cell=14)
    for k in (-2, -1, 0, 1, 2):             # flutes
        fx = x + k * wd * 0.17
        pad.stroke([(fx, top + 32), (fx, bottom - 40)], 1.0, rng, color=BRASS_DEEP, opacity=0.4, taper=0.1)
    for pts in (cap, foot, rect_pts(x - wd / 2, top + 26, x + wd / 2, bottom - 34)):
        pad.outline(pts, 1.3, rng, opacity=0.3)
    for k in range(int((bottom - top) / 120)):  # brass bands with rivets
        by = top + 80 + k * 120
        pad.stroke([(x - wd / 2, by), (x + wd / 2, by)], 3.0, rng, color=BRASS_DEEP, opacity=0.35, taper=0.0)
        for j in (-1, 0, 1):
            pad.fill(pad.ellipse_mask(x + j * wd * 0.3, by + 6, 2.2, 2.2), INK, 0.3)
    if conduit:
        cxl = x - wd / 2 - 9
        tube = pad.stroke_mask([(cxl, top + 30), (cxl, bottom - 30)], 8, rng, taper=0.0)
        pad.fill(tube, SLATE_DEEP, 0.35)
        core = pad.stroke_mask([(cxl, top + 34), (cxl, bottom - 34)], 2.4, rng, taper=0.0)
        pad.fill(core.filter(ImageFilter.GaussianBlur(5 * pad.s)), RED, 0.3)
        pad.fill(core, RED, 0.45)
        for cy in (top + 30, bottom - 30):  # clamps holding the conduit to the column
            pad.fill(pad.rect_mask(cxl - 7, cy - 4, x - wd / 2 + 2, cy + 4), SLATE_DEEP, 0.35)


def hall_wall(pad, rng, shade=0.25, seams=150):
    """The inside wall of the citadel: slate plates with riveted seams, dimmer toward the vaults."""
    wall = pad.rect_mask(0, 0, PAGE_W, PAGE_H)
    pad.wash(wall, SLATE_PALE, rng, opacity=0.42, offset=(0, 0), blur=4, grain=0.6, edge=0.0, cell=40)
    pad.fill(v_gradient(pad.W, pad.H, 0, int(360 * pad.s), power=1.3), SLATE, shade)
    seam = pad.mask()
    x = rng.uniform(40, seams)
    while x < PAGE_W:
        pad.stroke_mask([(x, -5), (x + rng.uniform(-2, 2), PAGE_H + 5)], 1.2, rng, taper=0.0, mask=seam)
        for y in range(30, PAGE_H, 46):
            pad.ellipse_mask(x + 7, y + rng.uniform(-2, 2), 1.8, 1.8, mask=seam)
        x += seams * rng.uniform(0.85, 1.15)
    pad.fill(seam, SLATE_DEEP, 0.16)


def clockmakers_hall(pad, rng, floor_y):
    """Wall clocks stopped at odd hours, pendulums hanging from the vault, a great gear jammed still,
    workbenches in silhouette along the floor."""
    light = pad.mask()                          # tall windows and the light they let in
    for wx in (110, 1090):
        pad.poly_mask([(wx - 40, 380), (wx - 40, 150)] + [(wx - 40 * math.cos(a), 150 - 40 * math.sin(a))
                                                         for a in [math.pi * i / 16 for i in range(17)]]
                      + [(wx + 40, 380)], mask=light)
    pad.fill(light, PAPER_LIGHT, 0.7)
    for wx in (110, 1090):
        pad.stroke([(wx, 112), (wx, 380)], 2.0, rng, color=SLATE_DEEP, opacity=0.3, taper=0.0)
        for y in (190, 260, 330):
            pad.stroke([(wx - 40, y), (wx + 40, y)], 1.4, rng, color=SLATE_DEEP, opacity=0.25, taper=0.0)
    beams = pad.mask()
    for wx, d in ((110, 1), (1090, -1)):
        pad.poly_mask([(wx - 40, 160), (wx + 40, 160), (wx + 40 + d * 260, floor_y + 60), (wx - 40 + d * 200,
                                                                                          floor_y + 60)], mask=beams)
    pad.fill(beams.filter(ImageFilter.GaussianBlur(14 * pad.s)), (255, 244, 214), 0.25)
    # the great gear, stopped: a wooden wedge driven into its teeth
    gear_wheel(pad, 330, 350, 175, rng, opacity=0.34, spokes=8, phase=0.2)
    wedge = [(468, 232), (530, 196), (540, 214), (486, 252)]
    pad.wash(pad.poly_mask(wedge), SEPIA_LIGHT, rng, opacity=0.55, blur=0.5)
    pad.outline(wedge, 1.2, rng, opacity=0.35)
    # pendulums from the vault, a faint arc where each once swung
    for x, ln, ang, br in ((470, 300, -6, 22), (750, 300, 4, 26), (1000, 250, -10, 18), (220, 190, 8, 15)):
        a = math.radians(90 + ang)
        bob = (x + math.cos(a) * ln, math.sin(a) * ln)
        pad.stroke([(x, -5), bob], 2.4, rng, color=BRASS_DEEP, opacity=0.45, taper=0.0)
        pad.wash(pad.ellipse_mask(bob[0], bob[1], br, br), BRASS, rng, opacity=0.55, blur=0.6)
        pad.outline(ellipse_pts(bob[0], bob[1], br, br, 30), 1.3, rng, opacity=0.35)
        pad.fill(pad.ellipse_mask(bob[0] - br * 0.3, bob[1] - br * 0.3, br * 0.25, br * 0.2), WHITE, 0.4)
        arc = [(x + math.cos(math.radians(90 + t)) * ln, math.sin(math.radians(90 + t)) * ln)
               for t in range(-18, 19, 3)]
        for k in range(0, len(arc) - 1, 2):
            pad.stroke([arc[k], arc[k + 1]], 1.0, rng, color=SLATE_DEEP, opacity=0.25, taper=0.2)
    # a longcase clock and wall clocks, each stopped at its own hour
    case = [(560, 600), (560, 250)] + [(600 - 40 * math.cos(a), 250 - 40 * math.sin(a))
                                       for a in [math.pi * i / 16 for i in range(17)]] + [(640, 600)]
    pad.wash(pad.poly_mask(case), SEPIA, rng, opacity=0.4, blur=0.8, cell=12)
    pad.outline(case, 1.3, rng, opacity=0.35)
    pad.fill(pad.rect_mask(578, 310, 622, 520), SLATE_DEEP, 0.3)
    pad.stroke([(600, 310), (606, 470)], 1.6, rng, color=BRASS_DEEP, opacity=0.5, taper=0.0)
    pad.wash(pad.ellipse_mask(606, 478, 12, 12), BRASS, rng, opacity=0.6, blur=0.5)
    clock_face(pad, 600, 250, 32, rng, 3, 40)
    for cx, cy, r, h, m in ((860, 180, 70, 10, 10), (180, 470, 34, 1, 50), (720, 410, 40, 8, 0),
                            (420, 110, 38, 4, 45)):
        clock_face(pad, cx, cy, r, rng, h, m, numerals=r >= 70)
    # workbenches in silhouette: legs, vices, a lamp, half-built works
    sil = pad.mask()
    for x0, x1 in ((60, 430), (760, 1150)):
        top = floor_y + 92
        pad.rect_mask(x0, top, x1, top + 12, mask=sil)
        for lx in (x0 + 20, x1 - 34):
            pad.rect_mask(lx, top + 12, lx + 14, PAGE_H, mask=sil)
        vx = x0 + 60
        pad.rect_mask(vx, top - 30, vx + 22, top, mask=sil)
        pad.rect_mask(vx - 16, top - 36, vx + 38, top - 26, mask=sil)
        lx = x1 - 110                           # an angled lamp
        pad.stroke_mask([(lx, top), (lx + 30, top - 70), (lx + 70, top - 60)], 4, rng, taper=0.0, mask=sil)
        pad.poly_mask([(lx + 58, top - 66), (lx + 92, top - 62), (lx + 86, top - 40), (lx + 60, top - 46)], mask=sil)
        for k in range(4):                      # jars and wheels waiting on the bench
            jx = x0 + 130 + k * 50 + rng.uniform(-8, 8)
            if k % 2 == 1:
                pad.poly_mask(gear_pts(jx, top - 22, 20, 8, 0.2), mask=sil)
            else:
                pad.rect_mask(jx - 10, top - rng.uniform(22, 34), jx + 10, top, mask=sil)
    pad.fill(sil, SLATE_DEEP, 0.2)


def lift_shafts(pad, rng, floor_y):
    """Three shafts of rails with their pulleys, chains and counterweights, a cage high in one, steam venting below."""
    for k, sx in enumerate((230, 600, 970)):
        hw = 95
        pad.wash(pad.rect_mask(sx - hw, -5, sx + hw, PAGE_H + 5), SLATE, rng, opacity=0.25, offset=(0, 0), blur=2,
                 cell=30)
        braces = pad.mask()                     # cross bracing at the back of the shaft
        y = -20 + k * 30
        while y < PAGE_H:
            pad.stroke_mask([(sx - hw + 8, y), (sx + hw - 8, y + 110)], 1.6, rng, taper=0.0, mask=braces)
            pad.stroke_mask([(sx + hw - 8, y), (sx - hw + 8, y + 110)], 1.6, rng, taper=0.0, mask=braces)
            y += 110
        pad.fill(braces, SLATE_DEEP, 0.16)
        rails = pad.mask()
        for rx in (sx - hw + 6, sx + hw - 6):
            pad.stroke_mask([(rx, -5), (rx, PAGE_H + 5)], 9, rng, taper=0.0, mask=rails)
        pad.wash(rails, STEEL, rng, opacity=0.45, blur=0.5)
        for rx in (sx - hw + 6, sx + hw - 6):
            pad.stroke([(rx + 3, -5), (rx + 3, PAGE_H + 5)], 1.0, rng, opacity=0.28, taper=0.0)
            for y in range(25 + k * 17, PAGE_H, 70):
                pad.fill(pad.ellipse_mask(rx, y, 2.2, 2.2), INK, 0.35)
        # the pulley at the head of the shaft
        gear_wheel(pad, sx, 46, 44, rng, opacity=0.4, spokes=5, phase=k)
        links = pad.mask()
        left_x, right_x = sx - 42, sx + 42
        if k == 1:                              # the cage hangs on the left chain, its counterweight on the right
            chain(pad, left_x, 46, 150, rng, links)
            chain(pad, right_x, 46, 330, rng, links)
            cage = rect_pts(sx - 70, 150, sx + 10, 265)
            pad.wash(pad.poly_mask(cage), SLATE_PALE, rng, opacity=0.35, blur=0.6)
            bars = pad.mask()
            for bx in range(int(sx - 62), int(sx + 10), 12):
                pad.stroke_mask([(bx, 154), (bx, 262)], 1.6, rng, taper=0.0, mask=bars)
            pad.fill(bars, SLATE_DEEP, 0.35)
            pad.outline(cage, 1.6, rng, opacity=0.4)
            weight_y = 330
        else:
            chain(pad, left_x, 46, PAGE_H + 10, rng, links)
            weight_y = (420, 0, 210)[k]
            chain(pad, right_x, 46, weight_y, rng, links)
        pad.fill(links, INK, 0.32)
        wx0, wx1 = right_x - 22, right_x + 22     # the counterweight: a cast block banded in brass
        block = rect_pts(wx0, weight_y, wx1, weight_y + 110)
        pad.wash(pad.poly_mask(block), STEEL, rng, opacity=0.5, blur=0.6)
        pad.hatch(pad.rect_mask(wx0 + 12, weight_y, wx1, weight_y + 110), 80, 4.0, 0.8, rng, color=SLATE_DEEP,
                  opacity=0.3)
        for by in (weight_y + 16, weight_y + 92):
            pad.fill(pad.rect_mask(wx0 - 2, by, wx1 + 2, by + 8), BRASS, 0.6)
        pad.outline(block, 1.3, rng, opacity=0.4)
        pad.stroke([(right_x, weight_y - 10), (right_x, weight_y)], 3.0, rng, opacity=0.4, taper=0.0)
    # steam vents low on the wall between the shafts, each breathing a plume
    steam = pad.mask()
    for vx, lean in ((60, 0.15), (415, -0.2), (785, 0.25), (1140, -0.1)):
        vy = floor_y + 40
        grille = rect_pts(vx - 26, vy, vx + 26, vy + 30)
        pad.wash(pad.poly_mask(grille), SLATE_DEEP, rng, opacity=0.35, blur=0.4)
        for j in range(4):
            pad.stroke([(vx - 20, vy + 5 + j * 7), (vx + 20, vy + 5 + j * 7)], 1.2, rng, color=PAPER_LIGHT,
                       opacity=0.45, taper=0.0)
        pad.outline(grille, 1.2, rng, opacity=0.35)
        steam_puff(pad, vx, vy - 6, rng, steam, height=rng.uniform(150, 230), lean=lean)
    soft = steam.filter(ImageFilter.GaussianBlur(7 * pad.s))
    pad.fill(soft, PAPER_LIGHT, 0.85)
    rim = ImageChops.subtract(steam, erode(steam, 3 * pad.s)).filter(ImageFilter.GaussianBlur(2.5 * pad.s))
    pad.fill(rim, SLATE, 0.18)


def citadel_scene(index):
    rng = seeded("Book 02 Page %d scenery" % index)
    pad = Pad(PAGE_W, PAGE_H)
    horizon = [450, 420, 440, 480, 470, 500][index - 1]
    indoor = index >= 4                         # the last spreads are inside the citadel
    if indoor:
        hall_wall(pad, rng, shade={4: 0.2, 5: 0.32, 6: 0.26}[index], seams={4: 170, 5: 110, 6: 200}[index])
    else:
        sky = ImageChops.multiply(pad.rect_mask(0, 0, PAGE_W, horizon + 60),
                                  v_gradient(pad.W, pad.H, 0, int((horizon + 60) * pad.s), power=0.8)
                                  .transpose(Image.FLIP_TOP_BOTTOM))
        pad.wash(sky, SLATE_PALE, rng, opacity=0.45, offset=(0, 0), blur=4, grain=0.6, edge=0.0, cell=40)
        # steam clouds
        clouds = pad.mask()
        for k in range(10):
            x, y = rng.uniform(0, PAGE_W), rng.uniform(60, horizon - 120)
            for j in range(4):
                pad.ellipse_mask(x + j * 40 + rng.uniform(-10, 10), y + rng.uniform(-10, 10), rng.uniform(30, 60),
                                 rng.uniform(14, 24), mask=clouds)
        pad.fill(clouds.filter(ImageFilter.GaussianBlur(6 * pad.s)), PAPER_LIGHT, 0.6)
    def spire_top(x, top, tw, kind, m):
        if kind == "cone":
            pad.poly_mask([(x - tw / 2 - 6, top + 2), (x, top - tw * 1.1), (x + tw / 2 + 6, top + 2)], mask=m)
            pad.stroke_mask([(x, top - tw * 1.1), (x, top - tw * 1.1 - 22)], 2.0, rng, taper=0.0, mask=m)
        elif kind == "dome":
            pad.poly_mask([(x + math.cos(a) * (tw / 2 + 4), top + 2 - math.sin(a) * tw * 0.55)
                           for a in [math.pi * i / 20 for i in range(21)]], mask=m)
            pad.stroke_mask([(x, top - tw * 0.55), (x, top - tw * 0.55 - 26)], 2.4, rng, taper=0.0, mask=m)
        else:                                   # battlements
            merlon = tw / 7
            for j in range(4):
                mx = x - tw / 2 + j * 2 * merlon
                pad.rect_mask(mx, top - 12, mx + merlon, top + 1, mask=m)
    if index == 3:                              # an airship drifting over the rooftops
        ax, ay = 470, 150
        env = ellipse_pts(ax, ay, 150, 46, 72)
        pad.wash(pad.poly_mask(env), SLATE_PALE, rng, opacity=0.5, blur=1.2, cell=20)
        pad.hatch(ImageChops.multiply(pad.poly_mask(env), pad.rect_mask(0, ay + 14, PAGE_W, PAGE_H)), 20, 5.0, 0.9,
                  rng, color=SLATE, opacity=0.25)
        for k in range(-2, 3):
            pad.stroke([(ax + k * 45, ay - 44 + abs(k) * 6), (ax + k * 52, ay), (ax + k * 45, ay + 44 - abs(k) * 6)],
                       1.0, rng, color=SLATE_DEEP, opacity=0.35, taper=0.3)
        fin = [(ax + 130, ay - 14), (ax + 178, ay - 44), (ax + 172, ay + 6), (ax + 140, ay + 10)]
        pad.wash(pad.poly_mask(fin), BRASS, rng, opacity=0.4, blur=0.6)
        pad.outline(fin, 1.2, rng, opacity=0.3)
        gon = rect_pts(ax - 50, ay + 62, ax + 40, ay + 84)
        pad.wash(pad.poly_mask(gon), BRASS, rng, opacity=0.4, blur=0.6)
        for wx in range(int(ax - 40), int(ax + 36), 16):
            pad.fill(pad.rect_mask(wx, ay + 67, wx + 8, ay + 75), PAPER_LIGHT, 0.6)
        pad.outline(gon, 1.2, rng, opacity=0.3)
        for k in (-40, 0, 30):
            pad.stroke([(ax + k, ay + 44), (ax + k * 1.1, ay + 62)], 0.9, rng, opacity=0.4, taper=0.0)
        pad.stroke([(ax - 58, ay + 66), (ax - 58, ay + 80)], 2.0, rng, color=SLATE_DEEP, opacity=0.5, taper=0.0)
        pad.outline(env, 1.4, rng, opacity=0.32)
        trail = pad.mask()
        for k in range(6):
            pad.ellipse_mask(ax - 190 - k * 38, ay + 70 - k * 6, 14 + k * 4, 8 + k * 2, mask=trail)
        pad.fill(trail.filter(ImageFilter.GaussianBlur(4 * pad.s)), PAPER_LIGHT, 0.7)
    if index == 4:                              # the clockmaker's hall
        clockmakers_hall(pad, rng, horizon)
    if index == 5:                              # the lift shafts
        lift_shafts(pad, rng, horizon)
    if index == 6:                              # the heart of the citadel: the great clock's face
        clock_face(pad, 600, 290, 255, rng, 10, 10, numerals=True, opacity=0.7)
        pad.fill(pad.ellipse_mask(600, 290, 120, 120), SLATE, 0.22)   # its centre open on the wheels behind
        for gx, gy, gr in ((560, 270, 70), (655, 330, 52), (640, 215, 34)):
            gear_wheel(pad, gx, gy, gr, rng, opacity=0.4, phase=gx * 0.01)
        pad.outline(ellipse_pts(600, 290, 120, 120, 60), 2.0, rng, color=BRASS_DEEP, opacity=0.45)
        hands = pad.mask()                      # the great hands over the works, stopped
        for frac, ln, wd in (((10 + 10 / 60) / 12, 150, 12), (10 / 60, 225, 8)):
            a = 2 * math.pi * frac - math.pi / 2
            tip = (600 + math.cos(a) * ln, 290 + math.sin(a) * ln)
            pad.stroke_mask([(600 - math.cos(a) * 30, 290 - math.sin(a) * 30), (600, 290), tip], wd, rng, taper=0.0,
                            taper_end=0.6, mask=hands)
        pad.ellipse_mask(600, 290, 14, 14, mask=hands)
        pad.fill(hands, INK, 0.38)
        pad.fill(hands, BRASS_DEEP, 0.2)
    # far layer: slim pale towers
    far = pad.mask()
    for k in range(0 if indoor else 11):
        x = rng.uniform(0, PAGE_W)
        tw = rng.uniform(26, 50)
        top = horizon - rng.uniform(60, 230)
        pad.rect_mask(x - tw / 2, top, x + tw / 2, horizon + 40, mask=far)
        spire_top(x, top, tw, rng.choice(("cone", "dome", "flat")), far)
    pad.wash(far, SLATE_PALE, rng, opacity=0.45, blur=1.5, cell=20)
    # machinery: gears half hidden behind the near towers
    for k in range({1: 3, 2: 4, 3: 2, 4: 1, 5: 0, 6: 4}[index]):
        gx, gy = rng.uniform(60, PAGE_W - 60), rng.uniform(horizon - 160, horizon + 20)
        gr = rng.uniform(50, 95)
        if index == 4:                          # set into the wall by the window
            gx, gy = 1010, 330
        if index == 6:                          # in the corners, round the great dial
            gx, gy = (90, 130, 1110, 1070)[k], (160, 430, 150, 430)[k]
        g = gear_pts(gx, gy, gr, int(gr / 6), 0.12, rng.uniform(0, 1))
        gm = pad.poly_mask(g)
        rim = pad.ellipse_mask(gx, gy, gr * 0.74, gr * 0.74)
        gm = ImageChops.subtract(gm, rim)
        for a in range(0, 360, 60):
            a = math.radians(a + gr)
            pad.stroke_mask([(gx, gy), (gx + math.cos(a) * gr * 0.76, gy + math.sin(a) * gr * 0.76)], gr * 0.1, rng,
                            taper=0.0, mask=gm)
        pad.ellipse_mask(gx, gy, gr * 0.2, gr * 0.2, mask=gm)
        pad.wash(gm, BRASS, rng, opacity=0.3, blur=0.6)
        pad.outline(g, 1.2, rng, opacity=0.3)
        pad.outline(ellipse_pts(gx, gy, gr * 0.74, gr * 0.74, 40), 1.0, rng, opacity=0.25)
    # near layer: towers of several kinds, a wall with arches between them, the clock tower
    towers, shade = pad.mask(), pad.mask()
    outlines, windows = [], pad.mask()
    xs = {1: [90, 330, 600, 880, 1110], 2: [60, 260, 470, 700, 930, 1140], 3: [70, 240, 860, 1030, 1170],
          4: [], 5: [], 6: []}[index]
    clock_i = {1: 3, 2: 2, 3: 2}.get(index, -1)
    kinds = ["cone", "battle", "dome", "cone", "battle", "dome"]
    for k, x in enumerate(xs):
        x += rng.uniform(-20, 20)
        main = k == clock_i
        tw = 150 if main else rng.uniform(70, 110)
        top = horizon - (330 if main else rng.uniform(150, 280))
        body = [(x - tw / 2, PAGE_H), (x - tw / 2, top), (x + tw / 2, top), (x + tw / 2, PAGE_H)]
        pad.poly_mask(body, mask=towers)
        spire_top(x, top, tw, kinds[k % len(kinds)], towers)
        pad.rect_mask(x + tw * 0.18, top, x + tw / 2, PAGE_H, mask=shade)
        outlines.append(body)
        for j in range(int((PAGE_H - top - 40) / 80)):
            wy = top + (150 if main else 40) + j * 80
            if wy > PAGE_H - 40:
                break
            pad.poly_mask([(x - 7, wy + 26), (x - 7, wy + 7)] + [(x - 7 * math.cos(a), wy + 7 - 7 * math.sin(a))
                                                                  for a in [math.pi * i / 8 for i in range(9)]]
                          + [(x + 7, wy + 26)], mask=windows)
        pad.stroke([(x - tw / 2, top + 14), (x + tw / 2, top + 14)], 2.5, rng, color=BRASS_DEEP, opacity=0.35,
                   taper=0.0)
        if main:
            cx, cy, r = x, top + 70, 56
            face = pad.ellipse_mask(cx, cy, r, r)
            pad.fill(face, PAPER_LIGHT, 0.8)
            pad.outline(ellipse_pts(cx, cy, r, r, 60), 2.0, rng, opacity=0.4)
            pad.outline(ellipse_pts(cx, cy, r + 7, r + 7, 60), 3.0, rng, color=BRASS_DEEP, opacity=0.4)
            ticks = pad.mask()
            for q in range(12):
                a = 2 * math.pi * q / 12
                pad.stroke_mask([(cx + math.cos(a) * r * 0.75, cy + math.sin(a) * r * 0.75),
                                 (cx + math.cos(a) * r * 0.9, cy + math.sin(a) * r * 0.9)], 2.2, rng, mask=ticks)
            pad.stroke_mask([(cx, cy), (cx + r * 0.5, cy - r * 0.2)], 3.0, rng, mask=ticks, taper=0.0, taper_end=0.6)
            pad.stroke_mask([(cx, cy), (cx - r * 0.1, cy - r * 0.7)], 2.4, rng, mask=ticks, taper=0.0, taper_end=0.6)
            pad.fill(ticks, INK, 0.4)
    if index == 6:                              # three brass columns bearing the laser conduits
        for x in (200, 600, 1000):
            brass_column(pad, x, -40, PAGE_H, 64, rng)
    wall = pad.rect_mask(0, horizon - 10, PAGE_W, horizon + 70) if not indoor else pad.mask()
    arches = pad.mask()
    for x in range(30, PAGE_W, 90):
        pad.rect_mask(x, horizon + 30, x + 50, horizon + 70, mask=arches)
        pad.ellipse_mask(x + 25, horizon + 30, 25, 22, mask=arches)
    wall = ImageChops.subtract(wall, arches)
    pad.wash(wall, SLATE, rng, opacity=0.22, blur=1.0, cell=16)
    pad.wash(towers, SLATE, rng, opacity=0.3, blur=1.0, cell=16)
    pad.hatch(ImageChops.multiply(shade, towers), 80, 5.0, 0.9, rng, color=SLATE_DEEP, opacity=0.3)
    pad.fill(windows, SLATE_DEEP, 0.3)
    for o in outlines:
        pad.outline(o, 1.3, rng, opacity=0.28)
    # a soft cobbled ground at the foot of the page
    ground = ImageChops.multiply(pad.rect_mask(0, PAGE_H - 120, PAGE_W, PAGE_H),
                                 v_gradient(pad.W, pad.H, int((PAGE_H - 120) * pad.s), int(PAGE_H * pad.s))
                                 .transpose(Image.FLIP_TOP_BOTTOM))
    pad.wash(ground, SLATE, rng, opacity=0.3, offset=(0, 0), blur=3, cell=24, edge=0.0)
    cob = pad.mask()
    for k in range(120):
        x, y = rng.uniform(0, PAGE_W), rng.uniform(PAGE_H - 90, PAGE_H)
        pad.stroke_mask(ellipse_pts(x, y, rng.uniform(8, 14), rng.uniform(3, 5), 16), 1.0, rng, closed=True,
                        taper=0.0, mask=cob)
    pad.fill(cob, SLATE_DEEP, 0.18)
    # pipes climbing the towers (upright, so nothing in the background looks standable)
    pipes = pad.mask()
    for k in range({4: 3, 5: 2, 6: 2}.get(index, 5 + index)):
        x = rng.uniform(30, PAGE_W - 30)
        y0 = rng.uniform(horizon - 200, horizon)
        pad.stroke_mask([(x, y0), (x, PAGE_H + 5)], 9, rng, taper=0.0, mask=pipes)
        pad.stroke_mask([(x, y0), (x + rng.choice((-1, 1)) * 30, y0 - 20)], 9, rng, taper=0.0, mask=pipes)
        for j in range(3):
            jy = rng.uniform(y0 + 20, PAGE_H - 20)
            pad.rect_mask(x - 8, jy - 4, x + 8, jy + 4, mask=pipes)
    pad.wash(pipes, STEEL, rng, opacity=0.22, blur=0.8)
    pad.fill(pipes, INK, 0.05)
    return pad.result()


def page_paper(rng, side, tint=None):
    return paper(PAGE_W, PAGE_H, rng, tint=tint)


def compose_page(scene, side, rng, header, number, scene_opacity=1.0, tint=None):
    base = page_paper(rng, side, tint).convert("RGBA")
    if scene is not None:
        layer = scale_alpha(scene, scene_opacity) if scene_opacity < 1 else scene
        base.alpha_composite(layer)
        base = apply_grain(base, rng, 10)
    pad = Pad(PAGE_W, PAGE_H, ss=2)
    page_header(pad, side, header, number, rng)
    base.alpha_composite(pad.result())
    return gutter_shade(base.convert("RGB"), "right" if side == "left" else "left")


def book_cover_page(book):
    """The front cover: a right-hand page whose spine edge is at the left."""
    rng = seeded("Book %02d Cover" % book)
    b = BOOKS[book]
    pad = Pad(PAGE_W, PAGE_H)
    x0, y0, x1, y1 = cover_art(pad, 0, 0, PAGE_W, PAGE_H, book, rng, scale=1.8, spine_side="left")
    mx = x0 + (x1 - x0) * 0.25
    medallion(pad, mx, PAGE_H * 0.5, 165, book, rng)
    tx = x0 + (x1 - x0) * 0.685
    size = 70 if book == 1 else 64
    lines = wrap_title(b["title"], SERIF_BOLD, size, (x1 - x0) * 0.56)
    y = PAGE_H * 0.5 - (len(lines) - 1) * size * 0.62 - 30
    for ln in lines:
        gold_text(pad, tx, y, ln, SERIF_BOLD, size, rng, b["trim"])
        y += size * 1.25
    rule_ornament(pad, tx, y - size * 0.3, 200, rng, color=b["trim"], width=2.2)
    gold_text(pad, tx, y + 30, b["number"], SERIF_ITALIC, 40, rng, b["trim"])
    gold_text(pad, tx, 110, "Talvenne", SERIF_BOLD_ITALIC, 34, rng, b["trim"])
    return apply_grain(pad.result().convert("RGB"), rng, 10)


def endpaper(book, side):
    """The inside of the cover: a patterned endpaper with a name plate."""
    rng = seeded("Book %02d Inside Cover" % book)
    b = BOOKS[book]
    tint = ((214, 226, 204), 0.5) if book == 1 else ((204, 212, 226), 0.5)
    base = paper(PAGE_W, PAGE_H, rng, tint=tint).convert("RGBA")
    pad = Pad(PAGE_W, PAGE_H)
    motif = pad.mask()
    accent = pad.mask()
    for row in range(8):
        for col in range(14):
            x = col * 92 + (46 if row % 2 else 0) + 20
            y = row * 92 + 30
            if book == 1:
                stem = quad((x - 14, y + 16), (x, y), (x + 14, y - 16), 8)
                pad.stroke_mask(stem, 1.4, rng, mask=motif, taper=0.2)
                for t in (2, 4, 6):
                    sx, sy = stem[t]
                    for sgn in (-1, 1):
                        leaf = ellipse_pts(sx + sgn * 6, sy - 3 + sgn * 2, 7, 3, 16, angle=-45 + sgn * 40)
                        pad.poly_mask(leaf, mask=accent)
            else:
                g = gear_pts(x, y, 13, 8, 0.25, (row + col) * 0.3)
                pad.poly_mask(g, mask=accent)
                pad.ellipse_mask(x, y, 4, 4, mask=motif)
    pad.fill(ImageChops.subtract(accent, motif), b["wash"] if book == 1 else b["trim"], 0.35)
    pad.fill(motif, b["cloth_dark"], 0.4)
    layer = pad.result()
    base.alpha_composite(layer)
    # the name plate
    cw, ch = 460, 300
    card, box = paper_card(cw, ch, rng, fill=PAPER_LIGHT)
    card.text(cw / 2, 62, "Ex Libris", SERIF_BOLD_ITALIC, 38, rough=0.3, rng=rng)
    rule_ornament(card, cw / 2, 100, 150, rng)
    card.text(cw / 2, 150, "This book belongs to", SERIF_ITALIC, 22, color=INK_SOFT)
    card.stroke([(110, 206), (cw - 110, 206)], 1.2, rng, taper=0.2, opacity=0.7)
    card.text(cw / 2, 246, "%s \u00b7 %s" % (b["number"], b["title"]), SERIF_ITALIC, 18, color=INK_SOFT)
    plate = card.result()
    cx = PAGE_W / 2 + (-30 if side == "left" else 30)
    base.alpha_composite(plate, (int(cx - cw / 2), int(PAGE_H / 2 - ch / 2)))
    img = apply_grain(base, rng, 8).convert("RGB")
    return gutter_shade(img, "right" if side == "left" else "left")


def end_page(book, side):
    rng = seeded("Book %02d End Page %s" % (book, side))
    b = BOOKS[book]
    base = paper(PAGE_W, PAGE_H, rng).convert("RGBA")
    pad = Pad(PAGE_W, PAGE_H)
    cx = PAGE_W / 2 + (-20 if side == "left" else 20)
    # lettering at the top and a vignette at the foot: the end menu opens over the middle of the page
    if book == 1:
        title_letters(pad, cx, 92, "End of Book One", 60, rng, fnt=SERIF_BOLD_ITALIC, shadow=b["wash"])
        pad.text(cx, 156, "To be continued in Book Two", SERIF_ITALIC, 30, color=INK_SOFT)
    else:
        title_letters(pad, cx, 96, "The End", 84, rng, fnt=SERIF_BOLD_ITALIC, shadow=b["trim"])
        pad.text(cx, 160, "Thank you for reading", SERIF_ITALIC, 30, color=INK_SOFT)
    rule_ornament(pad, cx, 196, 220, rng, width=2.0)
    gy = 600
    mound = [(cx - 150 + 300 * i / 30, gy - 16 * math.sin(math.pi * i / 30)) for i in range(31)]
    ground = pad.poly_mask(mound + [(cx + 150, gy + 30), (cx - 150, gy + 30)])
    ground = ImageChops.multiply(ground, radial(pad.W, pad.H, cx * pad.s, (gy - 10) * pad.s, 40 * pad.s,
                                                150 * pad.s, power=1.2))
    pad.wash(ground, b["wash"], rng, opacity=0.6)
    pad.stroke(mound, 2.0, rng, taper=0.3)
    tufts = pad.mask()
    grass_band(pad, cx - 140, cx + 140, gy - 6, 16, rng, tufts, density=0.25)
    pad.fill(ImageChops.multiply(tufts, pad.rect_mask(0, 0, PAGE_W, gy + 4)), MOSS_DEEP if book == 1 else SLATE_DEEP,
             0.8)
    fig = sample_figure(pose(arms=[(-12, 18), (104, 20)], arm_len=(1.0, 1.25), eyes="happy", mouth="small",
                             tilt=4, scarf=(150, 0.2, 0.8, 1.0)), 0.8, "end figure %d" % book)
    pad.paste_image(fig, cx - fig.width / 2, gy - 15 - GROUND * 0.8)
    base.alpha_composite(pad.result())
    img = apply_grain(base, rng, 8).convert("RGB")
    return gutter_shade(img, "right" if side == "left" else "left")


def blank_page(book, side):
    rng = seeded("Book %02d Blank %s" % (book, side))
    img = paper(PAGE_W, PAGE_H, rng)
    return gutter_shade(img, "right" if side == "left" else "left")


def book_board(book):
    """The bound board behind the open spread: two pages wide and a little more, spine down the middle."""
    rng = seeded("Book %02d Board" % book)
    b = BOOKS[book]
    w, h = int(49.0 * PAGE_PPU), int(14.5 * PAGE_PPU)
    pad = Pad(w, h, ss=2)
    shape = cloth(pad, 0, 0, w, h, book, rng, corner=16)
    pad.fill(pad.poly_mask(shape), b["cloth_dark"], 0.45)
    pad.outline(shape, 2.0, rng)
    hand_rect(pad, 10, 10, w - 10, h - 10, rng, width=2.0, color=b["trim"], opacity=0.6)
    # spine band with raised ridges
    sx = w / 2
    band = pad.rect_mask(sx - 32, 0, sx + 32, h)
    pad.fill(band, b["cloth_dark"], 0.8)
    for y in (h * 0.18, h * 0.36, h * 0.64, h * 0.82):
        pad.stroke([(sx - 32, y), (sx + 32, y)], 5, rng, color=INK, taper=0.0, opacity=0.6)
        pad.stroke([(sx - 32, y - 4), (sx + 32, y - 4)], 1.5, rng, color=b["trim"], taper=0.0, opacity=0.6)
    pad.stroke([(sx - 32, 0), (sx - 32, h)], 2.0, rng, opacity=0.7, taper=0.0)
    pad.stroke([(sx + 32, 0), (sx + 32, h)], 2.0, rng, opacity=0.7, taper=0.0)
    # page-block edges peeking out under where the pages lie
    for sgn in (-1, 1):
        x_outer = sx + sgn * 24.0 * PAGE_PPU
        for k in range(3):
            y0 = (h - 13.5 * PAGE_PPU) / 2 + 4 + k * 2.5
            pad.stroke([(x_outer + sgn * (3 + k * 2.2), y0), (x_outer + sgn * (3 + k * 2.2), h - y0)], 1.6, rng,
                       color=PAPER_DARK, taper=0.0)
    return apply_grain(pad.result().convert("RGB"), rng, 8)


# ---------------------------------------------------------------------------------------
# Playfield (100 pixels per unit): platforms, ledges, blocks, portal, props
# ---------------------------------------------------------------------------------------
TOP = 3.0   # the standable top edge lies this many pixels below an image's top


def top_edge(w, rng, y=TOP, wob=0.5):
    f = smooth_noise_1d(rng, 3)
    return [(x, y + wob * f(x * 0.05)) for x in range(0, int(w) + 1, 10)]


def forest_platform(length_units):
    rng = seeded("Book 01 Platform %d" % length_units)
    w, h = length_units * WORLD_PPU, WORLD_PPU
    pad = Pad(w, h)
    top = top_edge(w - 8, rng)
    top = [(x + 4, y) for x, y in top]
    f = smooth_noise_1d(rng, 4)
    bottom = []
    for x in range(w - 4, 3, -8):
        yb = 74 + 10 * f(x * 0.03) + 5 * f(x * 0.11)
        bottom.append((x, yb))
    # rounded ends
    right_cap = bezier((w - 4, TOP), (w + 1, 30), (w - 2, 60), (w - 10, 74), 10)
    left_cap = bezier((10, 74), (2, 60), (-1, 30), (4, TOP), 10)
    shape = top + right_cap[1:] + bottom + left_cap[1:]
    body = pad.poly_mask(shape)
    pad.fill(body, (196, 160, 116))
    pad.wash(body, SEPIA, rng, opacity=0.55, offset=(0.6, 1.0), blur=1.5, grain=0.5, cell=10)
    # stones and roots
    stones = pad.mask()
    for k in range(int(length_units * 3)):
        x, y = rng.uniform(14, w - 14), rng.uniform(34, 66)
        st = ellipse_pts(x, y, rng.uniform(5, 11), rng.uniform(4, 7), 18, rng, 0.12)
        pad.poly_mask(st, mask=stones)
        pad.outline(st, 1.1, rng, opacity=0.8)
    pad.wash(ImageChops.multiply(stones, body), (150, 150, 140), rng, opacity=0.8, blur=0.4, cell=4)
    lower = ImageChops.multiply(pad.rect_mask(0, 48, w, h), body)
    pad.hatch(lower, 115, 3.4, 0.9, rng, opacity=0.45)
    pad.hatch(ImageChops.multiply(pad.rect_mask(0, 64, w, h), body), 60, 3.8, 0.8, rng, opacity=0.35)
    roots = pad.mask()
    for k in range(int(length_units * 1.5)):
        x = rng.uniform(20, w - 20)
        pts = [(x, 30), (x + rng.uniform(-10, 10), 55), (x + rng.uniform(-16, 16), 76 + rng.uniform(0, 14))]
        pad.stroke_mask(quad(*pts, 10), rng.uniform(1.6, 2.6), rng, taper=0.0, taper_end=0.9, mask=roots)
    pad.fill(roots, INK, 0.85)
    # moss on the top, grass inside the edge
    f2 = smooth_noise_1d(rng, 3)
    moss = [(x, y) for x, y in top] + [(x, 20 + 4 * f2(x * 0.04)) for x, _ in reversed(top)]
    mm = ImageChops.multiply(pad.poly_mask(moss), body)
    pad.fill(mm, (120, 154, 84))
    pad.wash(mm, MOSS_DEEP, rng, opacity=0.6, offset=(0, 1.0), blur=1.0, cell=6)
    blades = pad.mask()
    x = 8
    while x < w - 8:
        hh = rng.uniform(8, 15)
        pad.stroke_mask([(x, 22), (x + rng.uniform(-3, 3), 22 - hh)], rng.uniform(1.0, 1.6), rng, taper=0.0,
                        taper_end=0.9, mask=blades)
        x += rng.uniform(3, 7)
    pad.fill(ImageChops.multiply(blades, mm), MOSS_DEEP, 0.8)
    pad.outline(shape, 2.0, rng, wobble=0.3)
    # the firm, standable top line
    pad.stroke([(4, TOP + 0.4)] + top[1:-1] + [(w - 4, TOP + 0.4)], 3.4, rng, taper=0.02, wobble=0.15)
    pad.stroke([(x, y + 3.6) for x, y in top[1:-1]], 1.0, rng, color=(214, 232, 170), opacity=0.9, taper=0.1,
               wobble=0.1)
    return pad.result()


def citadel_platform(length_units):
    rng = seeded("Book 02 Platform %d" % length_units)
    w, h = length_units * WORLD_PPU, WORLD_PPU
    pad = Pad(w, h)
    deck = pad.rect_mask(3, TOP, w - 3, 20)
    pad.fill(deck, (150, 160, 172))
    pad.wash(deck, STEEL, rng, opacity=0.5, blur=0.6, cell=8)
    pad.fill(pad.rect_mask(3, TOP, w - 3, 8), BRASS)
    pad.wash(pad.rect_mask(3, 5, w - 3, 8), BRASS_DEEP, rng, opacity=0.6, offset=(0, 0), blur=0.4, cell=6)
    flange = pad.rect_mask(6, 84, w - 6, 94)
    pad.fill(flange, (120, 132, 148))
    truss = pad.mask()
    bay = 50
    n = max(1, int((w - 12) / bay))
    bay = (w - 12) / n
    for i in range(n):
        x0 = 6 + i * bay
        pad.stroke_mask([(x0 + 3, 22), (x0 + bay - 3, 82)], 4.0, rng, taper=0.0, mask=truss)
        pad.stroke_mask([(x0 + bay - 3, 22), (x0 + 3, 82)], 4.0, rng, taper=0.0, mask=truss)
        pad.stroke_mask([(x0, 20), (x0, 86)], 5.0, rng, taper=0.0, mask=truss)
    pad.stroke_mask([(w - 6, 20), (w - 6, 86)], 5.0, rng, taper=0.0, mask=truss)
    pad.fill(truss, SLATE)
    pad.hatch(truss, 70, 2.6, 0.7, rng, color=SLATE_DEEP, opacity=0.6)
    pad.hatch(deck, 90, 3.0, 0.6, rng, color=SLATE_DEEP, opacity=0.25)
    for shape in (rect_pts(3, TOP, w - 3, 20), rect_pts(6, 84, w - 6, 94)):
        pad.outline(shape, 1.8, rng)
    rivets = pad.mask()
    for x in range(12, w - 8, 22):
        pad.ellipse_mask(x, 14, 2.2, 2.2, mask=rivets)
        pad.ellipse_mask(x + 11, 89, 1.8, 1.8, mask=rivets)
    pad.fill(rivets, INK)
    pad.stroke([(3, TOP + 0.4), (w - 3, TOP + 0.4)], 3.2, rng, taper=0.02, wobble=0.1)
    pad.stroke([(6, TOP + 3.8), (w - 6, TOP + 3.8)], 1.0, rng, color=(255, 236, 180), opacity=0.9, taper=0.1)
    return pad.result()


def ledge(book):
    rng = seeded("Book %02d Ledge" % book)
    w, h = 300, 35
    pad = Pad(w, h)
    if book == 1:
        plank = deckled_rect(3, TOP, w - 3, 27, rng, rough=0.4, corner=6)
        m = pad.poly_mask(plank)
        pad.fill(m, (200, 160, 110))
        pad.wash(m, SEPIA, rng, opacity=0.5, blur=0.6, cell=8)
        for k in range(4):
            y = 9 + k * 4.5
            pad.stroke([(10, y), (w - 10, y + rng.uniform(-1, 1))], 0.8, rng, color=SEPIA, opacity=0.8, taper=0.3)
        pad.stroke(ellipse_pts(90, 15, 7, 3, 20), 0.9, rng, color=SEPIA, taper=0.0)
        for x in (14, w - 14):
            pad.fill(pad.ellipse_mask(x, 15, 2.4, 2.4), INK)
        # rope lashings hanging under the plank
        for x in (40, w - 40):
            pad.stroke(bezier((x - 6, 26), (x - 6, 33), (x + 6, 33), (x + 6, 26), 8), 1.6, rng, taper=0.0)
        pad.outline(plank, 1.6, rng)
        pad.stroke([(4, TOP + 0.3), (w - 4, TOP + 0.3)], 3.0, rng, taper=0.03, wobble=0.15)
    else:
        bar = pad.rect_mask(3, TOP, w - 3, 9)
        pad.fill(bar, BRASS)
        pad.wash(bar, BRASS_DEEP, rng, opacity=0.5, blur=0.4, cell=6)
        grate = pad.mask()
        for x in range(3, w, 10):
            pad.stroke_mask([(x, 9), (x + 10, 25)], 1.8, rng, taper=0.0, mask=grate)
            pad.stroke_mask([(x + 10, 9), (x, 25)], 1.8, rng, taper=0.0, mask=grate)
        pad.fill(ImageChops.multiply(grate, pad.rect_mask(3, 9, w - 3, 25)), SLATE_DEEP)
        low = pad.rect_mask(3, 25, w - 3, 30)
        pad.fill(low, SLATE)
        for shape in (rect_pts(3, TOP, w - 3, 9), rect_pts(3, 25, w - 3, 30)):
            pad.outline(shape, 1.4, rng)
        pad.stroke([(3, TOP + 0.3), (w - 3, TOP + 0.3)], 2.8, rng, taper=0.02, wobble=0.1)
    return pad.result()


def block(book, height_units):
    rng = seeded("Book %02d Block %d" % (book, height_units))
    w, h = WORLD_PPU, WORLD_PPU * height_units
    pad = Pad(w, h)
    if book == 1:
        for k in range(height_units):
            y0 = TOP + k * 100 - (2 if k else 0)
            y1 = (k + 1) * 100 - 2
            st = deckled_rect(2.5, y0, w - 2.5, y1, rng, rough=1.2, corner=9)
            m = pad.poly_mask(st)
            pad.fill(m, (170, 172, 160))
            pad.wash(m, (110, 120, 118), rng, opacity=0.55, blur=1.0, cell=10)
            pad.hatch(ImageChops.multiply(m, pad.rect_mask(w * 0.55, y0, w, y1)), 70, 3.4, 0.8, rng, opacity=0.4)
            crack = [(rng.uniform(20, 50), y0 + 20), (rng.uniform(30, 60), y0 + 45), (rng.uniform(40, 70), y0 + 60)]
            pad.stroke(crack, 1.2, rng, taper=0.4)
            if k == 0:
                moss = [(3, y0), (w - 3, y0), (w - 3, y0 + 14)] + [(x, y0 + 14 + 5 * math.sin(x * 0.2)) for x in
                                                                    range(w - 8, 3, -6)]
                mm = ImageChops.multiply(pad.poly_mask(moss), m)
                pad.fill(mm, (120, 154, 84))
                pad.wash(mm, MOSS_DEEP, rng, opacity=0.5, blur=0.6, cell=5)
            pad.outline(st, 1.9, rng)
        pad.stroke([(4, TOP + 0.4), (w - 4, TOP + 0.4)], 3.2, rng, taper=0.03, wobble=0.1)
    else:
        plate = rect_pts(2.5, TOP, w - 2.5, h - 2)
        m = pad.poly_mask(plate)
        pad.fill(m, (140, 150, 164))
        pad.wash(m, SLATE, rng, opacity=0.55, blur=0.8, cell=10)
        for k in range(height_units):
            y0 = TOP + k * 100
            pad.stroke([(12, y0 + 12), (w - 12, y0 + 88)], 3.0, rng, color=SLATE_DEEP, taper=0.1, opacity=0.8)
            hand_rect(pad, 10, y0 + 8, w - 10, y0 + 92, rng, width=1.3, overshoot=0.5)
            riv = pad.mask()
            for (x, y) in ((7, y0 + 5), (w - 7, y0 + 5), (7, y0 + 95), (w - 7, y0 + 95)):
                pad.ellipse_mask(x, y, 2.4, 2.4, mask=riv)
            pad.fill(riv, BRASS_DEEP)
        pad.hatch(ImageChops.multiply(m, pad.rect_mask(w * 0.6, 0, w, h)), 80, 3.2, 0.7, rng, opacity=0.35)
        pad.outline(plate, 1.9, rng)
        pad.stroke([(3, TOP + 0.4), (w - 3, TOP + 0.4)], 3.2, rng, taper=0.03, wobble=0.1)
    return pad.result()


def portal_sheet(book):
    fw, fh = 120, 200
    frames = []
    ring_rng_seed = "Book %02d Portal ring" % book
    inner_col = TEAL if book == 1 else (110, 150, 210)
    hot = SUN if book == 1 else (230, 236, 255)
    edge_col = INK if book == 1 else BRASS_DEEP
    for i in range(8):
        ph = i / 8
        rng = seeded("Book %02d Portal %d" % (book, i))
        pad = Pad(fw, fh)
        cx, cy, rx, ry = 60, 104, 40, 84
        pulse = 0.5 + 0.5 * math.sin(2 * math.pi * ph)
        glow = pad.ellipse_mask(cx, cy, rx + 10, ry + 10).filter(ImageFilter.GaussianBlur((7 + 2 * pulse) * pad.s))
        pad.fill(glow, hot, 0.55 + 0.2 * pulse)
        body = pad.ellipse_mask(cx, cy, rx, ry)
        pad.fill(body, inner_col, 0.85)
        core = radial(pad.W, pad.H, cx * pad.s, cy * pad.s, 4 * pad.s, ry * 0.9 * pad.s, power=1.2)
        pad.fill(ImageChops.multiply(core, body), WHITE, 0.9)
        swirl = pad.mask()
        swirl2 = pad.mask()
        for j in range(6):
            off = 2 * math.pi * (j / 6 + ph / 6 * 1.0) + 2 * math.pi * ph / 6
            pts = []
            for k in range(24):
                r = 0.15 + 0.82 * k / 23
                a = off + r * 3.2
                pts.append((cx + math.cos(a) * r * rx * 0.95, cy + math.sin(a) * r * ry * 0.95))
            pad.stroke_mask(pts, 3.0, rng, taper=0.5, wobble=0.2, mask=swirl if j % 2 == 0 else swirl2)
        pad.fill(ImageChops.multiply(swirl, body), INK if book == 1 else SLATE_DEEP, 0.45)
        pad.fill(ImageChops.multiply(swirl2, body), hot, 0.85)
        # sparks drifting upward
        sp = pad.mask()
        srng = random.Random(31 + book)
        for k in range(10):
            x0 = srng.uniform(-0.7, 0.7)
            o = srng.random()
            u = (ph + o) % 1.0
            x = cx + x0 * rx + 6 * math.sin(2 * math.pi * (u + o))
            y = cy + ry * 0.9 - u * ry * 2.0
            r = 2.2 * (1 - u) + 0.6
            pad.ellipse_mask(x, y, r, r, mask=sp)
        pad.fill(sp, WHITE)
        ring = ellipse_pts(cx, cy, rx, ry, 72)
        rr = seeded(ring_rng_seed)
        if book == 2:
            g = []
            for k in range(72):
                a = 2 * math.pi * k / 72 + 2 * math.pi * ph / 24
                bump = 1.08 if (k // 3) % 2 == 0 else 1.0
                g.append((cx + math.cos(a) * (rx + 5) * bump, cy + math.sin(a) * (ry + 5) * (1 + (bump - 1) * 0.5)))
            gm = ImageChops.subtract(pad.poly_mask(g), body)
            pad.fill(gm, BRASS)
            pad.outline(g, 1.4, rr)
        pad.outline(ring, 3.2 if book == 1 else 2.0, rr, color=edge_col)
        frames.append(pad.result())
    return make_sheet(frames, 8, 1, fw, fh)


def grass_tuft(rng, w=100, h=50):
    pad = Pad(w, h)
    m = pad.mask()
    for k in range(22):
        x = w / 2 + rng.gauss(0, w * 0.18)
        hh = rng.uniform(h * 0.45, h * 0.95) * (1 - abs(x - w / 2) / w)
        lean = (x - w / 2) / w * 1.2 + rng.uniform(-0.2, 0.2)
        pad.stroke_mask(quad((x, h - 2), (x + lean * hh * 0.3, h - 2 - hh * 0.6), (x + lean * hh, h - 2 - hh), 10),
                        rng.uniform(2.0, 3.2), rng, taper=0.0, taper_end=0.9, mask=m, min_w=0.1)
    pad.fill(m, MOSS_DEEP)
    light = pad.mask()
    for k in range(10):
        x = w / 2 + rng.gauss(0, w * 0.15)
        hh = rng.uniform(h * 0.3, h * 0.7)
        pad.stroke_mask([(x, h - 2), (x + rng.uniform(-6, 6), h - 2 - hh)], 1.6, rng, taper=0.0, taper_end=0.9,
                        mask=light)
    pad.fill(light, (150, 184, 100))
    return pad.result()


def props(book):
    out = []
    if book == 1:
        out.append(("Grass Tuft", grass_tuft(seeded("Book 01 Grass Tuft")), "roots on the bottom edge"))
        rng = seeded("Book 01 Fern")
        pad = Pad(120, 90)
        m = pad.mask()
        for k, (x, sz, fl) in enumerate(((50, 80, -1), (64, 88, 1), (58, 60, 1), (70, 56, -1))):
            fern(pad, x, 88, sz, rng, m, flip=fl)
        pad.fill(m, MOSS_DEEP)
        out.append(("Fern", pad.result(), "stems on the bottom edge"))
        rng = seeded("Book 01 Mushrooms")
        pad = Pad(80, 60)
        for x, hh, r in ((26, 30, 16), (52, 20, 11), (64, 12, 7)):
            stem = [(x - 4, 58), (x - 3, 58 - hh), (x + 3, 58 - hh), (x + 4, 58)]
            pad.fill(pad.poly_mask(stem), PAPER_LIGHT)
            pad.outline(stem, 1.2, rng)
            cap = [(x - r, 58 - hh + 2)] + [(x + math.cos(a) * r, 58 - hh + 2 - math.sin(a) * r * 0.8)
                                            for a in [math.pi * k / 16 for k in range(17)]][::-1]
            pad.wash(pad.poly_mask(cap), (170, 90, 60), rng, opacity=0.9, blur=0.3, cell=4)
            pad.outline(cap, 1.4, rng)
            for k in range(3):
                pad.fill(pad.ellipse_mask(x + rng.uniform(-r * 0.5, r * 0.5), 58 - hh - r * 0.3 + rng.uniform(-2, 2),
                                          1.6, 1.3), WHITE)
        out.append(("Mushrooms", pad.result(), "stems on the bottom edge"))
        rng = seeded("Book 01 Sign Post")
        pad = Pad(100, 130)
        post = rect_pts(45, 40, 55, 128)
        pad.fill(pad.poly_mask(post), SEPIA)
        pad.hatch(pad.poly_mask(post), 80, 2.5, 0.6, rng, opacity=0.5)
        pad.outline(post, 1.5, rng)
        board = [(8, 10), (86, 8), (96, 32), (86, 56), (8, 54)]
        pad.fill(pad.poly_mask(board), (212, 178, 128))
        pad.wash(pad.poly_mask(board), SEPIA, rng, opacity=0.35, blur=0.5, cell=6)
        pad.outline(board, 2.0, rng)
        pad.text(48, 32, "?", SERIF_BOLD, 34)
        grass = grass_tuft(seeded("sign grass"), 60, 24)
        pad.paste_image(grass, 20, 106)
        out.append(("Sign Post", pad.result(), "foot on the bottom edge"))
    else:
        rng = seeded("Book 02 Cog Tuft")
        pad = Pad(100, 60)
        for x, y, r, t in ((34, 46, 26, 10), (70, 50, 17, 8), (52, 58, 12, 7)):
            g = gear_pts(x, y, r, t, 0.2, x * 0.1)
            gm = ImageChops.subtract(pad.poly_mask(g), pad.ellipse_mask(x, y, r * 0.35, r * 0.35))
            pad.fill(gm, BRASS if r > 15 else STEEL)
            pad.hatch(gm, 60, 3.0, 0.7, rng, opacity=0.4)
            pad.outline(g, 1.4, rng)
        clip = pad.rect_mask(0, 0, 100, 58)
        a = ImageChops.multiply(pad.img.getchannel("A"), clip)
        pad.img.putalpha(a)
        out.append(("Cog Tuft", pad.result(), "cut off at the bottom edge"))
        rng = seeded("Book 02 Pipe Valve")
        pad = Pad(80, 90)
        pipe = rect_pts(32, 30, 48, 88)
        pad.fill(pad.poly_mask(pipe), STEEL)
        pad.hatch(pad.poly_mask(pipe), 90, 2.5, 0.6, rng, opacity=0.45)
        pad.outline(pipe, 1.5, rng)
        for y in (40, 84):
            fl = rect_pts(28, y - 3, 52, y + 3)
            pad.fill(pad.poly_mask(fl), BRASS)
            pad.outline(fl, 1.2, rng)
        wheel = ellipse_pts(40, 22, 20, 20, 48)
        wm = ImageChops.subtract(pad.poly_mask(wheel), pad.ellipse_mask(40, 22, 15, 15))
        for a in range(0, 360, 60):
            pad.stroke_mask([(40, 22), (40 + math.cos(math.radians(a)) * 17, 22 + math.sin(math.radians(a)) * 17)],
                            3.0, rng, taper=0.0, mask=wm)
        pad.fill(wm, BRASS)
        pad.outline(wheel, 1.5, rng)
        pad.fill(pad.ellipse_mask(40, 22, 4, 4), INK)
        out.append(("Pipe Valve", pad.result(), "pipe on the bottom edge"))
        rng = seeded("Book 02 Crate")
        pad = Pad(80, 80)
        box = rect_pts(4, 6, 76, 78)
        pad.fill(pad.poly_mask(box), (170, 136, 96))
        pad.wash(pad.poly_mask(box), SEPIA, rng, opacity=0.4, blur=0.5, cell=6)
        for y in range(14, 76, 12):
            pad.stroke([(6, y), (74, y)], 0.8, rng, color=SEPIA, taper=0.2)
        for band in (rect_pts(4, 6, 14, 78), rect_pts(66, 6, 76, 78)):
            pad.fill(pad.poly_mask(band), SLATE)
            pad.outline(band, 1.2, rng)
        pad.outline(box, 1.8, rng)
        out.append(("Crate", pad.result(), "decoration only"))
        rng = seeded("Book 02 Sign Post")
        pad = Pad(100, 130)
        pole = rect_pts(46, 40, 54, 128)
        pad.fill(pad.poly_mask(pole), STEEL)
        pad.outline(pole, 1.4, rng)
        plate = rect_pts(12, 8, 88, 56)
        pad.fill(pad.poly_mask(plate), (186, 150, 80))
        pad.wash(pad.poly_mask(plate), BRASS_DEEP, rng, opacity=0.4, blur=0.5, cell=6)
        pad.outline(plate, 2.0, rng)
        for (x, y) in ((17, 13), (83, 13), (17, 51), (83, 51)):
            pad.fill(pad.ellipse_mask(x, y, 2.2, 2.2), INK)
        pad.text(50, 32, "?", SERIF_BOLD, 32)
        base = rect_pts(34, 122, 66, 128)
        pad.fill(pad.poly_mask(base), SLATE)
        pad.outline(base, 1.2, rng)
        out.append(("Sign Post", pad.result(), "foot on the bottom edge"))
    return out


# ---------------------------------------------------------------------------------------
# Player's companions: hit effect, speech bubble, direction guide, click particle
# ---------------------------------------------------------------------------------------

def hit_effect():
    rng = seeded("Hit Effect")
    pad = Pad(80, 80)
    c = (40, 40)
    star = []
    for i in range(18):
        a = 2 * math.pi * i / 18 + rng.uniform(-0.08, 0.08)
        r = (36 if i % 2 == 0 else 15) * rng.uniform(0.85, 1.05)
        star.append((c[0] + math.cos(a) * r, c[1] + math.sin(a) * r))
    pad.fill(pad.poly_mask(star), INK)
    inner = [(c[0] + (x - c[0]) * 0.62, c[1] + (y - c[1]) * 0.62) for x, y in star]
    pad.wash(pad.poly_mask(inner), AMBER, rng, opacity=1.0, offset=(0.5, 0.5), blur=0.3, grain=0.2, cell=4)
    core = [(c[0] + (x - c[0]) * 0.32, c[1] + (y - c[1]) * 0.32) for x, y in star]
    pad.fill(pad.poly_mask(core), WHITE)
    for k in range(6):
        a = rng.uniform(0, 2 * math.pi)
        d = rng.uniform(30, 37)
        pad.fill(pad.ellipse_mask(c[0] + math.cos(a) * d, c[1] + math.sin(a) * d, 2.2, 2.2), INK)
    return pad.result()


def speech_bubble():
    """Speech bubble; its tail points to the lower right (the code mirrors it when the player faces right)."""
    rng = seeded("Speech Bubble")
    w, h = 240, 130
    pad = Pad(w, h)
    body = []
    for i in range(80):
        a = 2 * math.pi * i / 80
        r = 1 + 0.02 * math.sin(a * 7)
        body.append((112 + math.cos(a) * 104 * r, 54 + math.sin(a) * 46 * r))
    tail = [(170, 84), (236, 126), (150, 96)]
    m = ImageChops.lighter(pad.poly_mask(body), pad.poly_mask(tail))
    pad.fill(dilate(m, 2.4 * pad.s), INK)
    pad.fill(m, WHITE)
    pad.wash(pad.poly_mask([(x, y) for x, y in body if y > 54] or body), PAPER_DARK, rng, opacity=0.25, blur=3)
    return pad.result()


def direction_guide():
    rng = seeded("Direction Guide")
    w, h = 50, 70
    pad = Pad(w, h)
    arrow = [(25, 3), (47, 32), (33, 30), (33, 66), (17, 66), (17, 30), (3, 32)]
    glow = pad.poly_mask(arrow).filter(ImageFilter.GaussianBlur(3 * pad.s))
    pad.fill(glow, SUN, 0.9)
    pad.fill(pad.poly_mask(arrow), (255, 224, 140))
    pad.hatch(pad.poly_mask([(25, 3), (47, 32), (25, 30)]), 45, 2.6, 0.6, rng, opacity=0.35)
    pad.outline(arrow, 2.4, rng, wobble=0.2)
    return pad.result()


def ink_dot():
    pad = Pad(32, 32)
    pad.fill(radial(pad.W, pad.H, 16 * pad.s, 16 * pad.s, 3 * pad.s, 15 * pad.s, power=1.6), INK)
    return pad.result()


# ---------------------------------------------------------------------------------------
# Everything, in order
# ---------------------------------------------------------------------------------------
PAGE_QUANT = ("rgb", 160)
SCREEN_QUANT = ("rgb", 192)


def build_all():
    # Player sheet: 8 x 8 frames of 128 x 160; "Die" ends on frame 41.
    frames, states = [], []
    for name, items, loop, spf in player_poses():
        first = len(frames)
        for i, it in enumerate(items):
            frames.append(player_frame(it, seeded("player %s %d" % (name, i))))
        states.append((name, first, len(frames) - 1, loop, spf))
    assert dict((s[0], s) for s in states)["Die"][2] == 41
    while len(frames) < 64:
        frames.append(Image.new("RGBA", (FRAME_W, FRAME_H), (0, 0, 0, 0)))
    emit("Assets/Player/Player.png", make_sheet(frames, 8, 8, FRAME_W, FRAME_H), WORLD_PPU, 8, 8, states,
         group="Player", note="feet on pixel row 152 of each 160-pixel frame: 0.72 units below the sprite centre; "
                              "body centred on X; faces right")
    emit("Assets/Player/Hit Effect.png", hit_effect(), WORLD_PPU, group="Player", note="ink burst star (amber core for a hit)")
    emit("Assets/Player/Speech Bubble.png", speech_bubble(), WORLD_PPU, group="Player",
         note="tail at the lower right (mirrored by the code when the player faces right); "
              "text area about 1.9 x 0.8 units centred 0.12 left and 0.11 up of the image centre")
    emit("Assets/Player/Direction Guide.png", direction_guide(), WORLD_PPU, group="Player",
         note="arrow pointing +Y")
    emit("Assets/Common/Ink Dot.png", ink_dot(), WORLD_PPU, group="Player", note="soft ink dot for click particles")
    import art_characters                  # enemies, NPCs, dialog art and cut-scene plates
    art_characters.build(sys.modules[__name__])

    for path, img, note in hud_images():
        emit(path, img, UI_PPU, group="HUD", note=note)
    for path, img, note in ingame_menus():
        emit(path, img, UI_PPU, group="In-game menus", note=note)

    for item in main_menu_images():
        path, img, note = item[:3]
        quant = SCREEN_QUANT if img.mode == "RGB" else "rgba"
        if len(item) > 3:
            emit(path, img, UI_PPU, item[3], item[4], item[5], group="Main menu", note=note)
        else:
            emit(path, img, UI_PPU, quant=quant, group="Main menu", note=note)
    sheet, fw, fh = protagonist_sheet()
    emit("Assets/Main Menu/Protagonist.png", sheet, UI_PPU, 2, 8, [("Wave", 0, 15, 0, 0.1)], group="Main menu",
         note="title-screen hero, %d x %d pixel frames; feet on pixel row %d (%.3f units below the sprite centre)"
              % (fw, fh, int(round(GROUND * fw / FRAME_W)), (GROUND * fw / FRAME_W - fh / 2) / UI_PPU))
    for book in (1, 2):
        emit("Assets/Main Menu/Book %02d Cover Button.png" % book, cover_button(book), UI_PPU, group="Main menu",
             note="book cover button")

    for book in (1, 2):
        folder = "Assets/Book %02d/" % book
        group = "Book %02d" % book
        title = BOOKS[book]["title"]
        emit(folder + "Pages/Cover.png", book_cover_page(book), PAGE_PPU, quant=PAGE_QUANT, group=group,
             note="front cover (right-hand page, spine at its left edge)")
        emit(folder + "Pages/Inside Cover.png", endpaper(book, "left"), PAGE_PPU, quant=PAGE_QUANT, group=group,
             note="back of the cover leaf (left-hand page, gutter at its right edge)")
        count = 6
        for i in range(1, count + 1):
            scene = forest_scene(i) if book == 1 else citadel_scene(i)
            for side in ("Left", "Right"):
                rng = seeded("%s page %d %s" % (group, i, side))
                number = i + 1
                img = compose_page(scene, side.lower(), rng, title, number)
                emit(folder + "Pages/Page %d - %s.png" % (i, side), img, PAGE_PPU, quant=PAGE_QUANT, group=group,
                     note="play page %d as a %s-hand page (gutter at its %s edge)"
                          % (i, side.lower(), "right" if side == "Left" else "left"))
        for side in ("Left", "Right"):
            emit(folder + "Pages/End Page - %s.png" % side, end_page(book, side.lower()), PAGE_PPU, quant=PAGE_QUANT,
                 group=group, note="end page as a %s-hand page" % side.lower())
            emit(folder + "Pages/Blank Page - %s.png" % side, blank_page(book, side.lower()), PAGE_PPU,
                 quant=PAGE_QUANT, group=group, note="plain paper for the back of a leaf (%s-hand)" % side.lower())
        emit(folder + "Pages/Board.png", book_board(book), PAGE_PPU, quant=PAGE_QUANT, group=group,
             note="bound board behind the spread, spine down its middle")
        prop_group = group + " playfield"
        for length_units in (4, 8, 12):
            img = forest_platform(length_units) if book == 1 else citadel_platform(length_units)
            emit(folder + "Props/Platform %d.png" % length_units, img, WORLD_PPU, group=prop_group,
                 note="ground strip; standable top 0.03 units below the image top")
        emit(folder + "Props/Ledge.png", ledge(book), WORLD_PPU, group=prop_group,
             note="drop-through ledge; standable top 0.03 units below the image top")
        for hu in (1, 3):
            emit(folder + "Props/Block 1x%d.png" % hu, block(book, hu), WORLD_PPU, group=prop_group,
                 note="wall block; top 0.03 units below the image top")
        emit(folder + "Props/Portal.png", portal_sheet(book), WORLD_PPU, 1, 8, [("Shimmer", 0, 7, 1, 0.09)],
             group=prop_group, note="portal, looping shimmer")
        for name, img, note in props(book):
            emit(folder + "Props/%s.png" % name, img, WORLD_PPU, group=prop_group, note=note)

    # hazards, props, pickups, projectiles and effects (tools/art/art_props.py)
    art_props.build(sys.modules[__name__])
    import art_bosses                      # both bosses and their arenas
    art_bosses.build(sys.modules[__name__])


def manifest_text():
    lines = [
        "# Sprites of Talvenne, written by tools/art/make_game_art.py: do not edit by hand.",
        "# sprite<TAB>path<TAB>rows<TAB>columns<TAB>pixelsPerUnit<TAB>frameWidthPx<TAB>frameHeightPx",
        "# state<TAB>path<TAB>stateName<TAB>firstFrame<TAB>lastFrame<TAB>loop(0|1)<TAB>secondsPerFrame",
        "# Paths are relative to data/. Frames count from 0 at the top left, row by row; the first state",
        "# of a sheet is the one that plays on load. World size = frame size / pixelsPerUnit.",
    ]
    group = None
    for e in ENTRIES:
        if e.group != group:
            group = e.group
            lines.append("")
            lines.append("# --- %s ---" % group)
        fw, fh = e.frame
        ww, wh = e.world
        lines.append("# %s: %.3g x %.3g units%s" % (e.path, ww, wh, ("; " + e.note) if e.note else ""))
        lines.append("\t".join(["sprite", e.path, str(e.rows), str(e.columns), str(e.ppu), str(fw), str(fh)]))
        for name, first, last, loop, spf in e.states:
            lines.append("\t".join(["state", e.path, name, str(first), str(last), str(loop), "%g" % spf]))
    return "\n".join(lines) + "\n"


# ---------------------------------------------------------------------------------------
# Contact sheet
# ---------------------------------------------------------------------------------------

def checker(w, h, a=(226, 216, 196), b=(206, 196, 176), cell=8):
    img = Image.new("RGB", (w, h), a)
    d = ImageDraw.Draw(img)
    for y in range(0, h, cell):
        for x in range((y // cell) % 2 * cell, w, cell * 2):
            d.rectangle([x, y, x + cell - 1, y + cell - 1], fill=b)
    return img


def contact_sheet():
    width = 2400
    margin = 16
    label_font = font(SANS, 13)
    small = font(SANS, 11)
    head_font = font(SERIF_BOLD, 26)
    tiles = []          # (group, image, caption lines)
    for e in ENTRIES:
        fw, fh = e.frame
        n = e.rows * e.columns
        ww, wh = e.world
        if n > 1:
            state_at = {}
            for name, first, last, loop, spf in e.states:
                for f in range(first, last + 1):
                    state_at[f] = (name, f - first)
            used = sorted(state_at) if e.states else list(range(n))
            scale = min(1.0, 200.0 / fh)
            for f in used:
                fr = e.image.crop(((f % e.columns) * fw, (f // e.columns) * fh,
                                   (f % e.columns + 1) * fw, (f // e.columns + 1) * fh))
                if scale < 1:
                    fr = fr.resize((max(1, int(fw * scale)), max(1, int(fh * scale))), Image.LANCZOS)
                name, k = state_at.get(f, ("", 0))
                cap = ["%s #%d" % (os.path.basename(e.path)[:-4], f), "%s %d" % (name, k) if name else ""]
                tiles.append((e.group, fr, cap))
        else:
            img = e.image
            scale = min(1.0, 420.0 / img.width, 260.0 / img.height)
            if scale < 1:
                img = img.resize((max(1, int(img.width * scale)), max(1, int(img.height * scale))), Image.LANCZOS)
            cap = [os.path.basename(e.path), "%.3g x %.3g u @%d" % (ww, wh, e.ppu)]
            tiles.append((e.group, img, cap))
    # layout
    placed = []
    x, y, row_h = margin, margin, 0
    group = None
    for g, img, cap in tiles:
        if g != group:
            if group is not None:
                y += row_h + 20
            x, row_h = margin, 0
            placed.append(("head", g, (x, y)))
            y += 40
            group = g
        tw = max(img.width, 120) + 10
        th = img.height + 34
        if x + tw > width - margin:
            x = margin
            y += row_h + 8
            row_h = 0
        placed.append(("tile", (img, cap), (x, y)))
        x += tw
        row_h = max(row_h, th)
    height = y + row_h + margin
    sheet = Image.new("RGB", (width, height), (246, 240, 226))
    d = ImageDraw.Draw(sheet)
    for kind, item, (x, y) in placed:
        if kind == "head":
            d.text((x, y + 4), item, font=head_font, fill=INK)
            d.line([(x, y + 36), (width - margin, y + 36)], fill=SEPIA, width=1)
        else:
            img, cap = item
            bg = checker(img.width, img.height)
            if img.mode == "RGBA":
                bg = bg.convert("RGBA")
                bg.alpha_composite(img)
                bg = bg.convert("RGB")
            else:
                bg = img.convert("RGB")
            sheet.paste(bg, (x, y))
            d.rectangle([x - 1, y - 1, x + img.width, y + img.height], outline=(180, 166, 140))
            d.text((x, y + img.height + 3), cap[0], font=label_font, fill=INK)
            if cap[1]:
                d.text((x, y + img.height + 18), cap[1], font=small, fill=SEPIA)
    return sheet


def main(argv):
    build_all()
    if "--list" in argv:
        for e in ENTRIES:
            print(e.path)
        return 0
    changed = 0
    total = 0
    for e in ENTRIES:
        data = encode_png(e.image, e.quant)
        total += len(data)
        changed += write_if_changed(os.path.join(DATA, e.path), data)
    text = manifest_text().encode("utf-8")
    changed += write_if_changed(MANIFEST, text)
    sheet = contact_sheet()
    changed += write_if_changed(CONTACT, encode_png(sheet, ("rgb", 255)))
    print("%d images, %.1f MB of art; %d files changed" % (len(ENTRIES), total / 1e6, changed))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
