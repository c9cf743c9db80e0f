"""Hazards, props, pickups, projectiles and effects of Talvenne, drawn in the storybook style.

Imported by make_game_art.py, whose build_all() calls build(module) with itself: this module
borrows that module's palette and drawing helpers (Pad, emit, seeded, ...) instead of importing
it, so running make_game_art.py as a script keeps a single list of emitted images.

All of it is world art at 100 pixels per unit. Sheets are laid out in one row; the first state
of a sheet is its rest state. Danger (things that hurt) is drawn in amber and red; what the
player can use glows.
"""
import math

from PIL import Image, ImageChops, ImageFilter

_BORROWED = (
    "Pad", "emit", "seeded", "make_sheet", "lerp", "clamp", "smoothstep", "rot", "add", "sub", "mul", "quad",
    "bezier", "ellipse_pts", "rect_pts", "deckled_rect", "hand_rect", "keycap", "heart_icon", "gear_pts",
    "radial", "apply_grain", "scale_alpha", "smooth_noise_1d", "WORLD_PPU", "TOP",
    "INK", "INK_SOFT", "PAPER", "PAPER_LIGHT", "PAPER_DARK", "SEPIA", "SEPIA_LIGHT", "MOSS", "MOSS_DEEP", "TEAL",
    "TEAL_PALE", "SUN", "SLATE", "SLATE_DEEP", "SLATE_PALE", "STEEL", "BRASS", "BRASS_DEEP", "AMBER", "RED",
    "CARMINE", "GOLD", "WHITE", "SANS_BOLD", "SERIF_BOLD",
)


def _borrow(m):
    g = globals()
    for name in _BORROWED:
        g[name] = getattr(m, name)


# per-book materials, filled in by _borrow's caller once the palette is known
MAT = {}


def _materials():
    MAT[1] = dict(wood=(200, 160, 110), wood_dark=SEPIA, stone=(168, 170, 158), stone_dark=(104, 114, 112),
                  metal=BRASS, metal_dark=BRASS_DEEP, body=(188, 150, 104), body_dark=SEPIA, trim=MOSS,
                  trim_dark=MOSS_DEEP, lamp=(255, 238, 170), halo=SUN, cool=TEAL, liquid=INK,
                  glint=CARMINE, top_light=(214, 232, 170))
    MAT[2] = dict(wood=(176, 140, 98), wood_dark=SEPIA, stone=(136, 148, 164), stone_dark=SLATE,
                  metal=BRASS, metal_dark=BRASS_DEEP, body=(140, 152, 168), body_dark=SLATE, trim=BRASS,
                  trim_dark=BRASS_DEEP, lamp=(255, 244, 206), halo=(255, 214, 130), cool=SLATE_PALE,
                  liquid=(44, 40, 52), glint=AMBER, top_light=(255, 236, 180))


# ---------------------------------------------------------------------------------------
# Small helpers (coordinates in output pixels)
# ---------------------------------------------------------------------------------------

def glow(pad, mask, color, radius, opacity=1.0):
    """A soft light spilling around a shape."""
    pad.fill(mask.filter(ImageFilter.GaussianBlur(radius * pad.s)), color, opacity)


def dots(pad, pts, r, color=None, opacity=1.0):
    m = pad.mask()
    for x, y in pts:
        pad.ellipse_mask(x, y, r, r, mask=m)
    pad.fill(m, color or INK, opacity)


def firm_top(pad, x0, x1, rng, book, y=None):
    """The standable top edge: a firm ink line with a light line just under it."""
    y = TOP if y is None else y
    pad.stroke([(x0, y + 0.4), (x1, y + 0.4)], 3.2, rng, taper=0.02, wobble=0.1)
    pad.stroke([(x0 + 3, y + 3.8), (x1 - 3, y + 3.8)], 1.0, rng, color=MAT[book]["top_light"], opacity=0.9,
               taper=0.1, wobble=0.1)


def sheet_row(frames):
    fw, fh = frames[0].size
    return make_sheet(frames, len(frames), 1, fw, fh)


def shifted(img, dx, dy):
    """An image moved by a (sub)pixel offset, transparent where uncovered."""
    return img.transform(img.size, Image.AFFINE, (1, 0, -dx, 0, 1, -dy), resample=Image.BICUBIC)


def circle_alpha(w, h, cx, cy, r):
    """An anti-aliased disc as an L image at output size."""
    pad = Pad(w, h)
    return pad.ellipse_mask(cx, cy, r, r).resize((w, h), Image.LANCZOS)


def clip_alpha(img, mask):
    out = img.copy()
    out.putalpha(ImageChops.multiply(img.getchannel("A"), mask))
    return out


def star_pts(cx, cy, r_out, r_in, points, rng, phase=0.0, jitter=0.12):
    pts = []
    for i in range(points * 2):
        a = phase + math.pi * i / points + rng.uniform(-0.08, 0.08)
        r = (r_out if i % 2 == 0 else r_in) * rng.uniform(1 - jitter, 1 + jitter * 0.3)
        pts.append((cx + math.cos(a) * r, cy + math.sin(a) * r))
    return pts


def lamp(pad, cx, cy, r, rng, book, lit, strength=1.0):
    """A small glass lamp in a metal ring: dark glass when off, a glowing bead when lit."""
    mat = MAT[book]
    if lit:
        glow(pad, pad.ellipse_mask(cx, cy, r * 1.3, r * 1.3), mat["halo"], r * 1.2, 0.9 * strength)
        pad.fill(pad.ellipse_mask(cx, cy, r, r), mat["halo"])
        pad.fill(pad.ellipse_mask(cx - r * 0.15, cy - r * 0.15, r * 0.62, r * 0.62), mat["lamp"])
        pad.fill(pad.ellipse_mask(cx - r * 0.3, cy - r * 0.3, r * 0.25, r * 0.25), WHITE)
    else:
        pad.fill(pad.ellipse_mask(cx, cy, r, r), SLATE_DEEP if book == 2 else (70, 62, 48))
        pad.fill(pad.ellipse_mask(cx - r * 0.35, cy - r * 0.35, r * 0.22, r * 0.22), PAPER_LIGHT, 0.6)
    pad.outline(ellipse_pts(cx, cy, r, r, 24), max(0.9, r * 0.22), rng, color=INK, wobble=0.1)


# ---------------------------------------------------------------------------------------
# Book props and hazards
# ---------------------------------------------------------------------------------------

def moving_platform(book):
    """A raft (Book 01) or a brass lift (Book 02); frame 1 shows its lit detail."""
    w, h = 240, 50
    frames = []
    for lit in (False, True):
        rng = seeded("Book %02d Moving Platform" % book)
        mat = MAT[book]
        pad = Pad(w, h)
        if book == 1:
            log = deckled_rect(10, 16, w - 10, 42, rng, rough=0.5, corner=12)
            lm = pad.poly_mask(log)
            pad.fill(lm, (150, 108, 68))
            pad.wash(lm, SEPIA, rng, opacity=0.6, blur=0.8, cell=8)
            pad.hatch(ImageChops.multiply(lm, pad.rect_mask(0, 32, w, h)), 100, 3.0, 0.8, rng, opacity=0.45)
            pad.outline(log, 1.6, rng)
            for x in (w - 16,):
                pad.stroke(ellipse_pts(x, 29, 4, 9, 20), 1.0, rng, color=SEPIA, taper=0.0)
                pad.stroke(ellipse_pts(x, 29, 1.6, 4, 14), 0.8, rng, color=SEPIA, taper=0.0)
            deck = deckled_rect(3, TOP, w - 3, 20, rng, rough=0.35, corner=5)
            dm = pad.poly_mask(deck)
            pad.fill(dm, mat["wood"])
            pad.wash(dm, SEPIA, rng, opacity=0.45, blur=0.6, cell=8)
            for x in range(33, w - 20, 30):
                pad.stroke([(x, TOP + 2), (x + rng.uniform(-1, 1), 19)], 0.9, rng, color=SEPIA, taper=0.2)
            for y in (10, 15):
                pad.stroke([(8, y), (w - 8, y + rng.uniform(-0.8, 0.8))], 0.7, rng, color=SEPIA, opacity=0.7,
                           taper=0.3)
            pad.outline(deck, 1.5, rng)
            for x in (40, w - 40):
                rope = rect_pts(x - 6, 11, x + 6, 41)
                pad.fill(pad.poly_mask(rope), (214, 186, 132))
                for y in range(13, 40, 4):
                    pad.stroke([(x - 6, y), (x + 6, y + 3)], 0.9, rng, color=SEPIA, taper=0.0)
                pad.outline(rope, 1.1, rng)
            # a carved knot-rune at the middle of the log: lit when the raft moves
            rune = ellipse_pts(w / 2, 30, 7.5, 7.5, 24)
            if lit:
                glow(pad, pad.ellipse_mask(w / 2, 30, 12, 10), mat["halo"], 7, 1.0)
                glow(pad, pad.ellipse_mask(w / 2, 30, 9, 9), WHITE, 3, 0.8)
                pad.fill(pad.poly_mask(rune), mat["lamp"])
            pad.stroke(rune + rune[:2], 1.3, rng, color=INK if not lit else SEPIA, taper=0.0)
            pad.stroke([(w / 2 - 4, 30), (w / 2 + 4, 30)], 1.1, rng, color=INK if not lit else SEPIA, taper=0.2)
            pad.stroke([(w / 2, 26), (w / 2, 34)], 1.1, rng, color=INK if not lit else SEPIA, taper=0.2)
        else:
            under = [(26, 30), (w - 26, 30), (w - 46, 44), (46, 44)]
            um = pad.poly_mask(under)
            pad.fill(um, SLATE)
            pad.hatch(um, 80, 2.6, 0.6, rng, color=SLATE_DEEP, opacity=0.6)
            pad.outline(under, 1.4, rng)
            plate = rect_pts(3, TOP, w - 3, 31)
            pm = pad.poly_mask(plate)
            pad.fill(pm, mat["body"])
            pad.wash(pm, SLATE, rng, opacity=0.5, blur=0.6, cell=8)
            pad.hatch(ImageChops.multiply(pm, pad.rect_mask(0, 22, w, h)), 100, 2.8, 0.6, rng, color=SLATE_DEEP,
                      opacity=0.4)
            band = pad.rect_mask(3, TOP, w - 3, 10)
            pad.fill(band, BRASS)
            pad.wash(pad.rect_mask(3, 7, w - 3, 10), BRASS_DEEP, rng, opacity=0.6, offset=(0, 0), blur=0.4, cell=6)
            pad.outline(plate, 1.8, rng)
            pad.stroke([(3, 10), (w - 3, 10)], 1.1, rng, taper=0.0)
            dots(pad, [(x, 20) for x in list(range(14, 90, 18)) + list(range(w - 14, w - 90, -18))], 1.9)
            for x in (70, w - 70):
                pad.stroke([(x, 31), (x, 46)], 3.2, rng, color=STEEL, taper=0.0)
                pad.stroke([(x - 2, 31), (x - 2, 46)], 0.8, rng, taper=0.0)
            # indicator lamp in a brass bezel
            pad.fill(pad.ellipse_mask(w / 2, 20, 8.5, 8.5), BRASS)
            pad.outline(ellipse_pts(w / 2, 20, 8.5, 8.5, 28), 1.2, rng)
            lamp(pad, w / 2, 20, 5.2, rng, book, lit)
            for sgn in (-1, 1):
                chev = [(w / 2 + sgn * 16, 15), (w / 2 + sgn * 22, 20), (w / 2 + sgn * 16, 25)]
                pad.stroke(chev, 1.6, rng, color=mat["halo"] if lit else SLATE_DEEP, taper=0.1)
        firm_top(pad, 3, w - 3, rng, book)
        frames.append(pad.result())
    return sheet_row(frames)


def timed_platform(book):
    """A branch (Book 01) or a pipe rail (Book 02) that holds dropper nozzles underneath."""
    rng = seeded("Book %02d Timed Platform" % book)
    mat = MAT[book]
    w, h = 240, 50
    pad = Pad(w, h)
    nozzles = (60, 120, 180)
    if book == 1:
        f = smooth_noise_1d(rng, 3)
        bottom = [(x, 24 + 3 * f(x * 0.05)) for x in range(w - 8, 7, -8)]
        shape = [(6, TOP), (w - 6, TOP)] + bezier((w - 6, TOP), (w + 1, 8), (w, 20), (w - 8, 24), 8)[1:] + bottom + \
            bezier((8, 24), (0, 20), (-1, 8), (6, TOP), 8)[1:]
        bm = pad.poly_mask(shape)
        pad.fill(bm, (170, 128, 86))
        pad.wash(bm, SEPIA, rng, opacity=0.55, blur=0.8, cell=8)
        for y in (11, 15, 19):
            pad.stroke([(12, y), (w - 12, y + rng.uniform(-1.2, 1.2))], 0.8, rng, color=SEPIA, opacity=0.8, taper=0.4)
        knots = pad.mask()
        for x in nozzles:
            knob = [(x - 10, 20), (x + 10, 20), (x + 6, 32), (x + 2, 36), (x - 2, 36), (x - 6, 32)]
            pad.poly_mask(knob, mask=knots)
        pad.fill(knots, (150, 110, 72))
        pad.wash(knots, SEPIA, rng, opacity=0.5, blur=0.5, cell=6)
        for x in nozzles:
            pad.stroke([(x - 10, 22), (x - 6, 32), (x - 2, 36.5), (x + 2, 36.5), (x + 6, 32), (x + 10, 22)], 1.4, rng,
                       taper=0.1)
            pad.fill(pad.ellipse_mask(x, 35.5, 2.4, 1.4), INK)
        pad.outline(shape, 1.6, rng)
        moss = [(6, TOP), (w - 6, TOP), (w - 6, 9)] + [(x, 9 + 2.5 * math.sin(x * 0.3)) for x in range(w - 10, 5, -5)]
        mm = ImageChops.multiply(pad.poly_mask(moss), bm)
        pad.fill(mm, (120, 154, 84))
        pad.wash(mm, MOSS_DEEP, rng, opacity=0.55, offset=(0, 0.6), blur=0.6, cell=5)
        for x, sgn in ((20, -1), (w - 24, 1)):
            leaf = ellipse_pts(x + sgn * 6, 30, 7, 3, 14, angle=60 * sgn)
            pad.fill(pad.poly_mask(leaf), MOSS_DEEP)
            pad.stroke([(x, 22), (x + sgn * 4, 27)], 0.9, rng, taper=0.0)
    else:
        pipe = rect_pts(8, 22, w - 8, 33)
        pm = pad.poly_mask(pipe)
        pad.fill(pm, STEEL)
        pad.fill(pad.rect_mask(8, 24, w - 8, 26), (200, 206, 212), 0.9)
        pad.hatch(ImageChops.multiply(pm, pad.rect_mask(0, 29, w, 33)), 90, 2.4, 0.6, rng, opacity=0.5)
        pad.outline(pipe, 1.3, rng)
        for x in nozzles:
            cone = [(x - 7, 32), (x + 7, 32), (x + 4, 42), (x - 4, 42)]
            pad.fill(pad.poly_mask(cone), BRASS)
            pad.wash(pad.poly_mask(cone), BRASS_DEEP, rng, opacity=0.5, blur=0.4, cell=4)
            pad.outline(cone, 1.2, rng)
            pad.fill(pad.ellipse_mask(x, 42, 3.2, 1.3), INK)
            collar = rect_pts(x - 9, 20, x + 9, 35)
            pad.fill(pad.poly_mask(collar), BRASS_DEEP)
            pad.outline(collar, 1.1, rng)
        rail = rect_pts(3, TOP, w - 3, 17)
        rm = pad.poly_mask(rail)
        pad.fill(rm, mat["body"])
        pad.wash(rm, SLATE, rng, opacity=0.45, blur=0.5, cell=6)
        pad.fill(pad.rect_mask(3, TOP, w - 3, 8), BRASS)
        pad.outline(rail, 1.5, rng)
        dots(pad, [(x, 13) for x in range(14, w - 8, 24)], 1.7)
        for x in (30, w - 30):
            pad.stroke([(x, 17), (x, 24)], 3.0, rng, color=SLATE_DEEP, taper=0.0)
    firm_top(pad, 3, w - 3, rng, book)
    return pad.result()


def heavy_drop(book):
    """A falling weight: a stone block or an iron weight; its flat top becomes a step."""
    rng = seeded("Book %02d Heavy Drop" % book)
    mat = MAT[book]
    w = h = 120
    pad = Pad(w, h)
    if book == 1:
        body = deckled_rect(5, TOP, w - 5, h - 4, rng, rough=1.2, corner=10)
        body = [(x, max(TOP, y) if y < 20 else y) for x, y in body]
        bm = pad.poly_mask(body)
        pad.fill(bm, mat["stone"])
        pad.wash(bm, mat["stone_dark"], rng, opacity=0.6, blur=1.0, cell=10)
        pad.hatch(ImageChops.multiply(bm, pad.rect_mask(w * 0.62, 0, w, h)), 70, 3.2, 0.8, rng, opacity=0.45)
        pad.hatch(ImageChops.multiply(bm, pad.rect_mask(0, h - 26, w, h)), 20, 3.6, 0.8, rng, opacity=0.35)
        for crack in ([(20, 30), (30, 44), (26, 58)], [(92, 70), (84, 86), (90, 102)]):
            pad.stroke(crack, 1.2, rng, taper=0.4)
        # a red-ochre warning mark: a chevron pointing down
        chev = [(36, 48), (60, 74), (84, 48), (84, 62), (60, 88), (36, 62)]
        pad.wash(pad.poly_mask(chev), CARMINE, rng, opacity=0.85, blur=0.5, cell=5)
        pad.outline(chev, 1.3, rng, opacity=0.8)
        moss = [(5, TOP), (w - 5, TOP), (w - 5, 16)] + [(x, 14 + 4 * math.sin(x * 0.17)) for x in range(w - 9, 4, -6)]
        mm = ImageChops.multiply(pad.poly_mask(moss), bm)
        pad.fill(mm, (120, 154, 84))
        pad.wash(mm, MOSS_DEEP, rng, opacity=0.5, blur=0.6, cell=5)
        pad.outline(body, 2.0, rng)
    else:
        body = [(12, TOP), (w - 12, TOP), (w - 4, h - 4), (4, h - 4)]
        bm = pad.poly_mask(body)
        pad.fill(bm, (98, 108, 124))
        pad.wash(bm, SLATE_DEEP, rng, opacity=0.55, blur=0.8, cell=10)
        pad.hatch(ImageChops.multiply(bm, pad.rect_mask(w * 0.64, 0, w, h)), 75, 3.0, 0.7, rng, opacity=0.5)
        band = ImageChops.multiply(bm, pad.rect_mask(0, 24, w, 34))
        pad.fill(band, BRASS)
        pad.wash(band, BRASS_DEEP, rng, opacity=0.5, blur=0.4, cell=5)
        stripes = pad.mask()
        for k in range(-2, 12):
            x = k * 16
            pad.poly_mask([(x, h - 4), (x + 8, h - 4), (x + 26, 92), (x + 18, 92)], mask=stripes)
        zone = ImageChops.multiply(bm, pad.rect_mask(0, 92, w, h))
        pad.fill(zone, AMBER)
        pad.fill(ImageChops.multiply(stripes, zone), INK)
        pad.stroke([(8, 92), (w - 8, 92)], 1.2, rng, taper=0.0)
        pad.stroke([(10, 24), (w - 10, 24)], 1.1, rng, taper=0.0)
        pad.stroke([(10, 34), (w - 10, 34)], 1.1, rng, taper=0.0)
        pad.text(60, 62, "1 T", SERIF_BOLD, 24, color=PAPER_LIGHT, opacity=0.85)
        dots(pad, [(20, 29), (w - 20, 29), (40, 29), (w - 40, 29)], 1.8)
        pad.outline(body, 2.0, rng)
    firm_top(pad, 6 if book == 1 else 12, w - (6 if book == 1 else 12), rng, book)
    return pad.result()


def kill_zone(book):
    """A strip of brambles or spikes that repeats seamlessly along X."""
    rng = seeded("Book %02d Kill Zone" % book)
    w, h = 400, 60
    pad = Pad(w, h)
    if book == 1:
        base = pad.mask()
        pad.poly_mask([(-20, h)] + [(x, 47 + 3 * math.sin(2 * math.pi * x / 100)) for x in range(-20, w + 21, 5)] +
                      [(w + 20, h)], mask=base)
        pad.fill(base, (88, 70, 52))
        vines = pad.mask()
        thorns = pad.mask()
        tips = pad.mask()
        for k, (c, a, n, ph, wd) in enumerate(((36, 9, 3, 0.3, 3.4), (26, 12, 2, 2.1, 3.0), (40, 7, 5, 4.0, 2.6),
                                                 (18, 6, 4, 1.2, 2.2))):
            def y_at(x, c=c, a=a, n=n, ph=ph):
                return c + a * math.sin(2 * math.pi * n * x / w + ph)
            pts = [(x, y_at(x)) for x in range(-30, w + 31, 3)]
            pad.stroke_mask(pts, wd, rng, taper=0.0, wobble=0.0, mask=vines)
            count = 9 + 3 * k
            for i in range(count):
                x = (i + 0.5) * w / count + (k * 7)
                y = y_at(x)
                dy = (y_at(x + 1) - y_at(x - 1)) / 2
                nx, ny = dy, -1.0
                ln = math.hypot(nx, ny)
                side = 1 if (i + k) % 2 == 0 else -1
                nx, ny = nx / ln * side, ny / ln * side
                tl = 8 + (i * 37 % 5)
                for ox in (-w, 0, w):
                    xx = x + ox
                    if xx < -12 or xx > w + 12:
                        continue
                    tri = [(xx - 3.2, y), (xx + 3.2, y), (xx + nx * tl + 1.5, y + ny * tl)]
                    pad.poly_mask(tri, mask=thorns)
                    pad.ellipse_mask(xx + nx * tl * 0.9 + 1.3, y + ny * tl * 0.9, 1.1, 1.1, mask=tips)
        pad.fill(vines, INK)
        pad.fill(thorns, INK)
        pad.fill(tips, RED)
        berries = pad.mask()
        hi = pad.mask()
        for i in range(7):
            x = (i + 0.3) * w / 7
            y = 30 + 10 * math.sin(i * 2.3)
            for ox in (-w, 0, w):
                if -8 < x + ox < w + 8:
                    pad.ellipse_mask(x + ox, y, 3.6, 3.6, mask=berries)
                    pad.ellipse_mask(x + ox - 1.1, y - 1.2, 1.0, 1.0, mask=hi)
        pad.fill(dilate_px(pad, berries, 1.0), INK)
        pad.fill(berries, CARMINE)
        pad.fill(hi, WHITE)
        leaves = pad.mask()
        for i in range(7):
            x = (i + 0.7) * w / 7
            for ox in (-w, 0, w):
                if -12 < x + ox < w + 12:
                    pad.poly_mask(ellipse_pts(x + ox, 44, 7, 2.8, 14, angle=-25 + 50 * (i % 2)), mask=leaves)
        pad.fill(leaves, MOSS_DEEP)
    else:
        base = pad.rect_mask(0, 42, w, h)
        pad.fill(base, SLATE)
        stripes = pad.mask()
        for k in range(-1, 21):
            x = k * 20
            pad.poly_mask([(x, 54), (x + 10, 54), (x + 18, 46), (x + 8, 46)], mask=stripes)
        band = pad.rect_mask(0, 46, w, 54)
        pad.fill(band, AMBER)
        pad.fill(ImageChops.multiply(stripes, band), INK)
        spikes = pad.mask()
        light = pad.mask()
        red = pad.mask()
        outlines = []
        n = 16
        sw = w / n
        for i in range(n):
            x0, x1 = i * sw + 0.8, (i + 1) * sw - 0.8
            cx = (x0 + x1) / 2
            tip = 6 + (4 if i % 2 else 0)
            tri = [(x0, 44), (cx, tip), (x1, 44)]
            outlines.append(tri)
            pad.poly_mask(tri, mask=spikes)
            pad.poly_mask([(x0, 44), (cx, tip), (cx, 44)], mask=light)
            pad.poly_mask([(cx + (x0 - cx) * 0.3, tip + (44 - tip) * 0.3), (cx, tip),
                           (cx + (x1 - cx) * 0.3, tip + (44 - tip) * 0.3)], mask=red)
        pad.fill(spikes, (120, 130, 142))
        pad.fill(light, (196, 204, 212))
        pad.fill(red, RED)
        for tri in outlines:
            pad.stroke(tri, 1.3, rng, taper=0.1, wobble=0.1)
        for y in (42.5, 46, 54, 58.5):
            pad.stroke([(-5, y), (w + 5, y)], 1.2 if y in (46, 54) else 1.6, rng, taper=0.0, wobble=0.0)
    return pad.result()


def dilate_px(pad, mask, px):
    return mask.filter(ImageFilter.MaxFilter(int(px * pad.s) * 2 + 1))


def drip(book):
    """An ink (Book 01) or oil (Book 02) drop: hanging from its nozzle, then falling."""
    mat = MAT[book]
    w, h = 50, 60
    frames = []
    for falling in (False, True):
        rng = seeded("Book %02d Drip %d" % (book, falling))
        pad = Pad(w, h)
        cx = 25
        if not falling:
            cy, r = 38, 12.5
            neck = [(cx - 2.2, 0), (cx + 2.2, 0)] + [(cx + 2.2 + (r - 2.2) * smoothstep(t / 10) * 0.98,
                                                     lerp(0, cy, t / 10)) for t in range(1, 11)]
            left = [(2 * cx - x, y) for x, y in neck[2:]][::-1]
            body = neck[:2] + neck[2:] + [(cx + math.cos(a) * r, cy + math.sin(a) * r)
                                          for a in [math.pi * i / 16 for i in range(17)]] + left
        else:
            cy, r = 40, 13
            body = [(cx, 8)] + [(cx + math.cos(a) * r, cy + math.sin(a) * r)
                                for a in [-math.pi / 2 + 0.55 + (math.pi * 2 - 1.1) * i / 30 for i in range(31)]]
            for sgn in (-1, 1):
                pad.stroke([(cx + sgn * 9, 4), (cx + sgn * 9, 20)], 1.4, rng, color=INK_SOFT, opacity=0.7,
                           taper=0.5)
            pad.stroke([(cx + 15, 12), (cx + 15, 24)], 1.0, rng, color=INK_SOFT, opacity=0.5, taper=0.5)
        bm = pad.poly_mask(body)
        pad.fill(bm, mat["liquid"])
        rim = ImageChops.subtract(bm, bm.transform(bm.size, Image.AFFINE, (1, 0, 3 * pad.s, 0, 1, 3 * pad.s)))
        pad.fill(rim.filter(ImageFilter.GaussianBlur(0.6 * pad.s)), mat["glint"], 0.85)
        pad.stroke([(cx - r * 0.55, cy - r * 0.25), (cx - r * 0.35, cy - r * 0.6)], 2.0, rng, color=WHITE,
                   taper=0.4)
        pad.fill(pad.ellipse_mask(cx - r * 0.2, cy - r * 0.05, 1.5, 1.5), WHITE, 0.9)
        pad.outline(body, 1.2, rng, wobble=0.1)
        frames.append(pad.result())
    return sheet_row(frames)


def drip_spawn(book):
    """The knot or nozzle a drop hangs from; 'Dropped' has just let go of it."""
    mat = MAT[book]
    w, h = 80, 40
    frames = []
    for dropped in (False, True):
        rng = seeded("Book %02d Drip Spawn" % book)
        pad = Pad(w, h)
        if book == 1:
            knot = [(12, 0), (68, 0), (60, 8), (50, 14), (46, 24), (42, 31), (38, 31), (34, 24), (30, 14), (20, 8)]
            km = pad.poly_mask(knot)
            pad.fill(km, (160, 118, 78))
            pad.wash(km, SEPIA, rng, opacity=0.55, blur=0.6, cell=6)
            pad.hatch(ImageChops.multiply(km, pad.rect_mask(42, 0, w, h)), 70, 2.6, 0.6, rng, opacity=0.45)
            pad.stroke([(24, 3), (36, 12), (38, 22)], 0.8, rng, color=SEPIA, taper=0.3)
            pad.outline(knot, 1.4, rng)
            tip = (40, 31)
        else:
            flange = rect_pts(14, 0, 66, 8)
            pad.fill(pad.poly_mask(flange), BRASS)
            pad.wash(pad.poly_mask(flange), BRASS_DEEP, rng, opacity=0.5, blur=0.4, cell=4)
            pad.outline(flange, 1.2, rng)
            dots(pad, [(20, 4), (60, 4)], 1.6)
            tube = rect_pts(33, 8, 47, 22)
            pad.fill(pad.poly_mask(tube), STEEL)
            pad.hatch(pad.poly_mask(tube), 90, 2.2, 0.5, rng, opacity=0.4)
            pad.outline(tube, 1.1, rng)
            cone = [(31, 22), (49, 22), (43, 31), (37, 31)]
            pad.fill(pad.poly_mask(cone), BRASS)
            pad.outline(cone, 1.1, rng)
            wheel = ellipse_pts(56, 15, 6, 6, 20)
            pad.stroke(wheel + wheel[:2], 1.6, rng, color=RED, taper=0.0)
            pad.stroke([(47, 15), (56, 15)], 1.4, rng, taper=0.0)
            tip = (40, 31)
        if not dropped:
            bead = ellipse_pts(tip[0], tip[1] + 3.5, 3.6, 4.2, 18)
            pad.fill(pad.poly_mask(bead), mat["liquid"])
            pad.fill(pad.ellipse_mask(tip[0] - 1.2, tip[1] + 2.4, 0.9, 0.9), WHITE)
        else:
            pad.fill(pad.ellipse_mask(tip[0], tip[1] + 0.6, 2.2, 1.2), mat["liquid"])
            for sgn in (-1, 1):
                pad.stroke([(tip[0] + sgn * 6, tip[1] - 2), (tip[0] + sgn * 10, tip[1] + 4)], 1.0, rng,
                           color=INK_SOFT, taper=0.4)
                pad.stroke([(tip[0] + sgn * 11, tip[1] - 6), (tip[0] + sgn * 15, tip[1] - 1)], 0.9, rng,
                           color=INK_SOFT, taper=0.4, opacity=0.7)
        frames.append(pad.result())
    return sheet_row(frames)


def push_box(book):
    """A crate the player can push: wood with moss (Book 01), iron-bound (Book 02)."""
    rng = seeded("Book %02d Push Box" % book)
    mat = MAT[book]
    w = h = 100
    pad = Pad(w, h)
    box = rect_pts(4, TOP, w - 4, h - 2) if book == 2 else deckled_rect(4, TOP, w - 4, h - 2, rng, rough=0.5,
                                                                         corner=4)
    bm = pad.poly_mask(box)
    pad.fill(bm, mat["wood"])
    pad.wash(bm, SEPIA, rng, opacity=0.5, blur=0.7, cell=8)
    for y in range(24, 96, 18):
        pad.stroke([(8, y), (w - 8, y + rng.uniform(-0.8, 0.8))], 1.0, rng, color=SEPIA, taper=0.2)
    for y in range(14, 96, 18):
        pad.stroke([(16, y + rng.uniform(-2, 2)), (40, y + rng.uniform(-2, 2))], 0.6, rng, color=SEPIA,
                   opacity=0.6, taper=0.5)
    frame = ImageChops.subtract(bm, pad.rect_mask(16, TOP + 12, w - 16, h - 14))
    pad.fill(frame, (150, 108, 68) if book == 1 else (132, 98, 64))
    pad.wash(frame, SEPIA, rng, opacity=0.4, blur=0.4, cell=5)
    brace = pad.stroke_mask([(20, h - 18), (w - 20, TOP + 16)], 9.0, rng, taper=0.0, wobble=0.2)
    pad.fill(ImageChops.multiply(brace, bm), (160, 118, 76))
    pad.stroke([(20, h - 22), (w - 22, TOP + 16)], 1.0, rng, taper=0.1)
    pad.stroke([(22, h - 14), (w - 18, TOP + 20)], 1.0, rng, taper=0.1)
    pad.hatch(ImageChops.multiply(bm, pad.rect_mask(w * 0.66, 0, w, h)), 70, 3.4, 0.7, rng, opacity=0.35)
    pad.stroke(rect_pts(16, TOP + 12, w - 16, h - 14), 1.0, rng, taper=0.0, closed=True)
    if book == 1:
        moss = [(4, TOP), (w - 4, TOP), (w - 4, 10)] + [(x, 10 + 3 * math.sin(x * 0.25)) for x in range(w - 8, 3, -5)]
        mm = ImageChops.multiply(pad.poly_mask(moss), bm)
        pad.fill(mm, (120, 154, 84))
        pad.wash(mm, MOSS_DEEP, rng, opacity=0.5, blur=0.5, cell=5)
        dots(pad, [(10, 20), (w - 10, 20), (10, h - 9), (w - 10, h - 9)], 2.0)
    else:
        corners = pad.mask()
        for (x, y, sx, sy) in ((4, TOP, 1, 1), (w - 4, TOP, -1, 1), (4, h - 2, 1, -1), (w - 4, h - 2, -1, -1)):
            pad.poly_mask([(x, y), (x + sx * 20, y), (x, y + sy * 20)], mask=corners)
        pad.fill(corners, SLATE)
        pad.hatch(corners, 60, 2.4, 0.5, rng, color=SLATE_DEEP, opacity=0.6)
        dots(pad, [(10, 10), (w - 10, 10), (10, h - 9), (w - 10, h - 9)], 2.0, BRASS_DEEP)
    pad.outline(box, 2.0, rng)
    firm_top(pad, 5, w - 5, rng, book)
    return pad.result()


def switch(book):
    """A lever on a base: 'Closed' leans left, 'Open' leans right with its lamp lit."""
    mat = MAT[book]
    w, h = 80, 90
    frames = []
    for is_open in (False, True):
        rng = seeded("Book %02d Switch" % book)
        pad = Pad(w, h)
        pivot = (40, 66)
        ang = 38 if is_open else -38
        tip = add(pivot, rot((0, -50), ang))
        shaft = [pivot, tip]
        if book == 1:
            pad.stroke(shaft, 5.0, rng, color=(130, 92, 58), taper=0.0, widths=(1.0, 0.7))
            pad.stroke(shaft, 1.2, rng, taper=0.0, opacity=0.8)
            knob_col = SEPIA_LIGHT
        else:
            pad.stroke(shaft, 4.4, rng, color=STEEL, taper=0.0)
            pad.stroke([add(pivot, (-1.5, 0)), add(tip, (-1.5, 0))], 1.0, rng, color=WHITE, taper=0.2, opacity=0.6)
            knob_col = RED
        pad.fill(pad.ellipse_mask(tip[0], tip[1], 6.5, 6.5), knob_col)
        pad.fill(pad.ellipse_mask(tip[0] - 2, tip[1] - 2, 1.8, 1.8), WHITE, 0.8)
        pad.outline(ellipse_pts(tip[0], tip[1], 6.5, 6.5, 24), 1.4, rng)
        base = [(12, h - 2), (14, 72)] + [(40 - math.cos(a) * 26, 72 - math.sin(a) * 14)
                                          for a in [math.pi * i / 16 for i in range(17)]] + [(66, 72), (68, h - 2)]
        bm = pad.poly_mask(base)
        if book == 1:
            pad.fill(bm, mat["stone"])
            pad.wash(bm, mat["stone_dark"], rng, opacity=0.55, blur=0.6, cell=6)
            mm = ImageChops.multiply(bm, pad.rect_mask(0, 55, w, 66))
            pad.wash(mm, MOSS, rng, opacity=0.8, blur=0.5, cell=5)
        else:
            pad.fill(bm, mat["body"])
            pad.wash(bm, SLATE, rng, opacity=0.5, blur=0.6, cell=6)
            pad.fill(ImageChops.multiply(bm, pad.rect_mask(0, 78, w, 83)), BRASS)
        pad.hatch(ImageChops.multiply(bm, pad.rect_mask(50, 0, w, h)), 70, 2.6, 0.6, rng, opacity=0.4)
        pad.outline(base, 1.6, rng)
        pad.fill(pad.ellipse_mask(pivot[0], pivot[1], 4.2, 4.2), BRASS)
        pad.outline(ellipse_pts(pivot[0], pivot[1], 4.2, 4.2, 16), 1.1, rng)
        lamp(pad, 40, 80, 3.6, rng, book, is_open)
        frames.append(pad.result())
    return sheet_row(frames)


def gate(book):
    """A gate 0.6 x 3 units: 'Closed' fills the doorway, 'Open' is raised out of it."""
    rng = seeded("Book %02d Gate" % book)
    mat = MAT[book]
    w, h = 60, 300
    pad = Pad(w, h)
    if book == 1:
        stakes = []
        for k, x0 in enumerate((5, 22, 39)):
            x1 = x0 + 16
            cx = (x0 + x1) / 2
            st = [(x0, 0), (x1, 0), (x1, h - 22), (cx + 1, h - 3), (x0, h - 22)]
            stakes.append(st)
            sm = pad.poly_mask(st)
            pad.fill(sm, mat["wood"] if k != 1 else (184, 144, 98))
            pad.wash(sm, SEPIA, rng, opacity=0.5, blur=0.6, cell=8)
            pad.hatch(ImageChops.multiply(sm, pad.rect_mask(cx + 2, 0, x1, h)), 80, 2.8, 0.6, rng, opacity=0.45)
            for j in range(5):
                y = rng.uniform(10, h - 40)
                pad.stroke([(cx - 3, y), (cx - 2, y + rng.uniform(12, 22))], 0.7, rng, color=SEPIA, taper=0.4)
        for st in stakes:
            pad.outline(st, 1.5, rng)
        for y in (34, 150, 250):
            bar = deckled_rect(1, y, w - 1, y + 12, rng, rough=0.4, corner=4)
            pad.fill(pad.poly_mask(bar), (150, 108, 68))
            pad.outline(bar, 1.3, rng)
            for x in (13, 30, 47):
                for k in range(3):
                    pad.stroke([(x - 4 + k * 3, y - 2), (x - 2 + k * 3, y + 14)], 1.2, rng, color=(110, 80, 50),
                               taper=0.1)
        tips = pad.mask()
        for x0 in (5, 22, 39):
            cx = x0 + 8
            pad.poly_mask([(cx - 4, h - 14), (cx + 4, h - 14), (cx + 1, h - 4)], mask=tips)
        pad.fill(tips, RED, 0.9)
    else:
        frame_m = pad.mask()
        for x in (6, 22, 38, 54):
            pad.rect_mask(x - 3.5, 0, x + 3.5, h - 14, mask=frame_m)
        for y in (20, 80, 140, 200, 260):
            pad.rect_mask(2, y - 3, w - 2, y + 3, mask=frame_m)
        pad.fill(frame_m, (104, 114, 130))
        pad.hatch(frame_m, 80, 2.4, 0.5, rng, color=SLATE_DEEP, opacity=0.5)
        tips = pad.mask()
        reds = pad.mask()
        for x in (6, 22, 38, 54):
            pad.poly_mask([(x - 4, h - 15), (x + 4, h - 15), (x, h - 2)], mask=tips)
            pad.poly_mask([(x - 2, h - 8), (x + 2, h - 8), (x, h - 2)], mask=reds)
            pad.stroke([(x - 3.5, 0), (x - 3.5, h - 15)], 1.1, rng, taper=0.0)
            pad.stroke([(x + 3.5, 0), (x + 3.5, h - 15)], 1.1, rng, taper=0.0)
            pad.stroke([(x - 1.5, 2), (x - 1.5, h - 18)], 0.8, rng, color=WHITE, opacity=0.5, taper=0.1)
        pad.fill(tips, STEEL)
        pad.fill(reds, RED)
        for x in (6, 22, 38, 54):
            pad.stroke([(x - 4, h - 15), (x, h - 2), (x + 4, h - 15)], 1.1, rng, taper=0.1)
        for y in (20, 80, 140, 200, 260):
            band = rect_pts(2, y - 3, w - 2, y + 3)
            pad.fill(pad.poly_mask(band), BRASS)
            pad.outline(band, 1.0, rng)
            dots(pad, [(x, y) for x in (6, 22, 38, 54)], 1.5)
    closed = pad.result()
    opened = shifted(closed, 0, -(h - 48))
    return sheet_row([closed, opened])


def breakable_wall(book):
    """A wall 1 x 3 units in four states: whole, then ever deeper cracks."""
    rng = seeded("Book %02d Breakable Wall" % book)
    mat = MAT[book]
    w, h = 100, 300
    pad = Pad(w, h)
    back = deckled_rect(3, 2, w - 3, h - 2, rng, rough=0.5, corner=5)
    bm = pad.poly_mask(back)
    pad.fill(bm, (86, 80, 72) if book == 1 else SLATE_DEEP)
    stones = []
    course = 30
    for r in range(h // course):
        y0, y1 = 3 + r * course, 3 + (r + 1) * course - 2
        xs = [3, 52, w - 3] if r % 2 == 0 else [3, 28, 76, w - 3]
        for a, b in zip(xs, xs[1:]):
            st = deckled_rect(a + 1.2, y0 + 1.2, b - 1.2, y1 - 1.2, rng, rough=0.9 if book == 1 else 0.3,
                              corner=5 if book == 1 else 2)
            stones.append(st)
    sm = pad.mask()
    for st in stones:
        pad.poly_mask(st, mask=sm)
    pad.fill(sm, mat["stone"])
    pad.wash(sm, mat["stone_dark"], rng, opacity=0.55, blur=0.8, cell=10)
    pad.hatch(ImageChops.multiply(sm, pad.rect_mask(w * 0.6, 0, w, h)), 70, 3.2, 0.7, rng, opacity=0.35)
    for st in stones:
        pad.outline(st, 1.1, rng, opacity=0.9)
    if book == 1:
        for y in (40, 150, 230):
            moss = ellipse_pts(rng.uniform(20, 80), y, rng.uniform(10, 18), 5, 18, rng, 0.2)
            pad.wash(pad.poly_mask(moss), MOSS, rng, opacity=0.85, blur=0.5, cell=5)
    else:
        for y in (90, 210):
            band = rect_pts(3, y - 4, w - 3, y + 4)
            pad.fill(pad.poly_mask(band), BRASS)
            pad.outline(band, 1.0, rng)
    pad.outline(back, 1.8, rng)
    whole = pad.result()
    # cracks spread from a point of impact, one more generation per hit
    crng = seeded("Book %02d Breakable Wall cracks" % book)
    centre = (52, 150)
    gens = []
    tips = [centre]
    for g in range(3):
        lines = []
        new_tips = []
        for t in tips:
            for k in range(3 if g == 0 else 2):
                a = crng.uniform(0, 2 * math.pi) if g == 0 else math.atan2(t[1] - centre[1], t[0] - centre[0]) + \
                    crng.uniform(-0.7, 0.7)
                ln = crng.uniform(22, 36) * (1 + 0.3 * g)
                pts = [t]
                for j in range(3):
                    a += crng.uniform(-0.4, 0.4)
                    p = pts[-1]
                    pts.append((clamp(p[0] + math.cos(a) * ln / 3, 6, w - 6),
                                clamp(p[1] + math.sin(a) * ln / 3, 6, h - 6)))
                lines.append(pts)
                new_tips.append(pts[-1])
        gens.append(lines)
        tips = new_tips
    frames = [whole]
    for hit in (1, 2, 3):
        rng = seeded("Book %02d Breakable Wall hit %d" % (book, hit))
        over = Pad(w, h)
        if hit >= 2:
            chips = over.mask()
            for k in range(4 * hit):
                a = crng.uniform(0, 2 * math.pi)
                d = crng.uniform(4, 14 * hit)
                over.poly_mask(ellipse_pts(centre[0] + math.cos(a) * d, centre[1] + math.sin(a) * d * 1.6,
                                           crng.uniform(2, 4), crng.uniform(1.5, 3), 8, crng, 0.3), mask=chips)
            over.fill(chips, INK, 0.85)
        if hit == 3:
            hole = ellipse_pts(centre[0], centre[1], 20, 30, 30, crng, 0.25)
            over.fill(over.poly_mask(hole), (40, 34, 44))
            over.hatch(over.poly_mask(hole), 45, 2.4, 0.6, rng, color=INK, opacity=0.8, cross=True)
            over.outline(hole, 1.8, rng)
        for g in range(hit):
            for line in gens[g]:
                over.stroke(line, (2.6 - 0.6 * g) * (0.8 + 0.2 * hit), rng, taper=0.0, taper_end=0.8, wobble=0.3)
        img = whole.copy()
        img.alpha_composite(clip_alpha(over.result(), whole.getchannel("A")))
        frames.append(img)
    return sheet_row(frames)


def shadow(book):
    """A soft dark ellipse on the ground under a falling hazard."""
    pad = Pad(120, 30)
    m = pad.ellipse_mask(60, 15, 50, 9).filter(ImageFilter.GaussianBlur(4 * pad.s))
    pad.fill(m, INK if book == 1 else (26, 30, 48), 0.6)
    return pad.result()


def turret_frames(book):
    """A wall turret facing left: 'Idle', then three frames of the shot (flash, smoke, settle)."""
    mat = MAT[book]
    out = []
    for i in range(4):
        rng = seeded("Book %02d Turret" % book)
        pad = Pad(100, 100)
        recoil = (0, 6, 3, 1)[i]
        # the bracket on the wall at the right
        br = rect_pts(80, 16, 96, 84)
        pad.fill(pad.poly_mask(br), mat["body"] if book == 2 else mat["wood"])
        pad.hatch(pad.poly_mask(br), 80, 2.4, 0.6, rng, color=mat["body_dark"], opacity=0.6)
        pad.outline(br, 1.4, rng)
        dots(pad, [(88, 22), (88, 78)], 2.0, BRASS_DEEP)
        # barrel
        bx = 18 + recoil
        barrel = rect_pts(bx, 43, 64, 57)
        bm = pad.poly_mask(barrel)
        pad.fill(bm, (96, 104, 118) if book == 2 else (92, 70, 50))
        pad.fill(pad.rect_mask(bx, 45, 64, 48), (200, 206, 212) if book == 2 else SEPIA_LIGHT, 0.8)
        pad.hatch(ImageChops.multiply(bm, pad.rect_mask(0, 52, 100, 57)), 90, 2.2, 0.5, rng, opacity=0.6)
        pad.outline(barrel, 1.4, rng)
        muzzle = rect_pts(bx - 4, 39, bx + 5, 61)
        pad.fill(pad.poly_mask(muzzle), BRASS)
        pad.outline(muzzle, 1.3, rng)
        pad.fill(pad.ellipse_mask(bx - 3.5, 50, 1.8, 5), INK)
        # the drum housing
        hm = pad.ellipse_mask(64, 50, 22, 22)
        pad.fill(hm, mat["body"])
        pad.wash(hm, mat["body_dark"], rng, opacity=0.5, blur=0.6, cell=6)
        pad.hatch(ImageChops.multiply(hm, pad.rect_mask(0, 56, 100, 100)), 60, 2.6, 0.6, rng, opacity=0.4)
        band = ImageChops.multiply(hm, pad.rect_mask(70, 0, 76, 100))
        pad.fill(band, BRASS)
        pad.outline(ellipse_pts(64, 50, 22, 22, 40), 1.7, rng)
        dots(pad, [(64 + math.cos(a) * 17, 50 + math.sin(a) * 17) for a in (2.2, 3.1, 4.0)], 1.5)
        # the eye: red, brighter as it fires
        eye = 1.0 if i in (1, 2) else 0.45
        glow(pad, pad.ellipse_mask(58, 44, 6, 6), RED, 4, 0.7 * eye)
        pad.fill(pad.ellipse_mask(58, 44, 5, 5), RED)
        pad.fill(pad.ellipse_mask(58, 44, 2.4, 2.4), (255, 200, 150), eye)
        pad.outline(ellipse_pts(58, 44, 5, 5, 20), 1.1, rng)
        if i == 1:
            fl = star_pts(12, 50, 13, 5.5, 7, rng, 0.2)
            glow(pad, pad.poly_mask(fl), AMBER, 4, 0.9)
            pad.fill(pad.poly_mask(fl), AMBER)
            pad.fill(pad.poly_mask([(12 + (x - 12) * 0.55, 50 + (y - 50) * 0.55) for x, y in fl]), (255, 236, 170))
            pad.outline(fl, 1.2, rng, wobble=0.1)
        elif i == 2:
            fl = star_pts(12, 50, 7, 3, 6, rng, 0.5)
            pad.fill(pad.poly_mask(fl), AMBER)
            pad.outline(fl, 1.0, rng, wobble=0.1)
            for (x, y, r) in ((9, 40, 4.5), (5, 46, 3.5)):
                pad.fill(pad.ellipse_mask(x, y, r, r), PAPER_DARK, 0.8)
                pad.outline(ellipse_pts(x, y, r, r, 16), 0.8, rng, opacity=0.6)
        elif i == 3:
            for (x, y, r) in ((8, 36, 5.5), (3, 42, 4), (13, 42, 3)):
                pad.fill(pad.ellipse_mask(x, y, r, r), PAPER_DARK, 0.55)
                pad.outline(ellipse_pts(x, y, r, r, 16), 0.8, rng, opacity=0.4)
        out.append(pad.result())
    return out


def bucket():
    """Book 02's falling bucket: hanging still, then tipping as it falls."""
    frames = []
    for falling in (False, True):
        rng = seeded("Book 02 Bucket")
        pad = Pad(60, 60)
        c = (30, 36)
        ang = -14 if falling else 0

        def T(p):
            return add(c, rot(sub(p, c), ang))
        body = [T(p) for p in [(12, 22), (48, 22), (44, 56), (16, 56)]]
        bm = pad.poly_mask(body)
        pad.fill(bm, STEEL)
        pad.wash(bm, SLATE, rng, opacity=0.5, blur=0.5, cell=5)
        pad.hatch(ImageChops.multiply(bm, pad.poly_mask([T(p) for p in [(36, 20), (50, 20), (46, 58), (34, 58)]])),
                  80, 2.2, 0.5, rng, opacity=0.5)
        for y0 in (28, 48):
            band = [T(p) for p in [(12 + (y0 - 22) * 4 / 34, y0), (48 - (y0 - 22) * 4 / 34, y0),
                                   (48 - (y0 + 4 - 22) * 4 / 34, y0 + 4), (12 + (y0 + 4 - 22) * 4 / 34, y0 + 4)]]
            pad.fill(pad.poly_mask(band), BRASS if y0 == 28 else AMBER)
            pad.outline(band, 0.9, rng)
        rim = [T((30 + math.cos(a) * 18, 22 + math.sin(a) * 3.5)) for a in [2 * math.pi * i / 24 for i in range(24)]]
        pad.fill(pad.poly_mask(rim), (44, 40, 52))
        pad.outline(rim, 1.2, rng)
        pad.outline(body, 1.6, rng)
        if falling:
            handle = [T(p) for p in quad((12, 22), (0, 14), (6, 2), 12)]
            for x in (18, 30, 42):
                pad.stroke([(x, 0), (x - 2, 12)], 1.2, rng, color=INK_SOFT, opacity=0.7, taper=0.5)
        else:
            handle = quad((12, 22), (30, -6), (48, 22), 16)
            pad.stroke([(30, 0), (30, 8)], 1.6, rng, taper=0.0)
        pad.stroke(handle, 1.6, rng, taper=0.0)
        frames.append(pad.result())
    return sheet_row(frames)


def platform_switch():
    """Book 02's target plate: lights up when a shot strikes it."""
    frames = []
    for i in range(4):
        rng = seeded("Book 02 SS Platform Switch")
        pad = Pad(80, 80)
        c = 40
        disc = pad.ellipse_mask(c, c, 34, 34)
        pad.fill(disc, BRASS)
        pad.wash(disc, BRASS_DEEP, rng, opacity=0.55, blur=0.6, cell=6)
        pad.hatch(ImageChops.multiply(disc, pad.rect_mask(48, 0, 80, 80)), 60, 2.6, 0.6, rng, opacity=0.4)
        ring = ImageChops.subtract(pad.ellipse_mask(c, c, 24, 24), pad.ellipse_mask(c, c, 17, 17))
        lit = i > 0
        level = (0.0, 0.6, 1.0, 0.85)[i]
        if lit:
            glow(pad, pad.ellipse_mask(c, c, 26, 26), (255, 230, 160), 6, 0.8 * level)
        pad.fill(ring, (255, 236, 180) if lit else SLATE, 0.9 if lit else 1.0)
        core = pad.ellipse_mask(c, c, 10, 10)
        if lit:
            pad.fill(core, (255, 214, 130))
            pad.fill(pad.ellipse_mask(c, c, 6, 6), WHITE, level)
        else:
            pad.fill(core, SLATE_DEEP)
            pad.fill(pad.ellipse_mask(c - 3, c - 3, 2, 2), PAPER_LIGHT, 0.6)
        for r in (10, 17, 24, 34):
            pad.outline(ellipse_pts(c, c, r, r, 48), 1.5 if r == 34 else 1.1, rng)
        dots(pad, [(c + math.cos(a) * 29, c + math.sin(a) * 29) for a in [math.pi / 4 + math.pi / 2 * k
                                                                          for k in range(4)]], 1.8)
        if i == 1:
            for k in range(8):
                a = 2 * math.pi * k / 8 + 0.3
                pad.stroke([(c + math.cos(a) * 12, c + math.sin(a) * 12), (c + math.cos(a) * 20, c + math.sin(a) * 20)],
                           1.6, rng, color=WHITE, taper=0.3)
        frames.append(pad.result())
    return sheet_row(frames)


# ---------------------------------------------------------------------------------------
# The generator: a machine whose round hatch opens, closes and hums while it recharges
# ---------------------------------------------------------------------------------------
GEN = 200                       # frame size in pixels (2 x 2 units)
HATCH = (100.0, 98.0, 36.0)     # centre and radius of the hatch opening
OPEN_LAST, CLOSE_LAST, RECHARGE_LAST = 18, 38, 46
LAMP_ANGLES = (205, 245, 295, 335)


def _arch(x0, x1, y_base, cy, r):
    pts = [(x0, y_base), (x0, cy)]
    pts += [(100 + math.cos(math.radians(a)) * r, cy + math.sin(math.radians(a)) * r) for a in range(185, 356, 5)]
    return pts + [(x1, cy), (x1, y_base)]


def _generator_parts(book):
    """Pre-drawn layers at output size: body, dark and lit interior, doors, rim, lamps, halo."""
    rng = seeded("Book %02d Generator" % book)
    mat = MAT[book]
    hx, hy, hr = HATCH
    parts = {}
    # body
    pad = Pad(GEN, GEN)
    body = _arch(36, 164, 182, 96, 64)
    bm = pad.poly_mask(body)
    pad.fill(bm, mat["body"])
    pad.wash(bm, mat["body_dark"], rng, opacity=0.5, blur=1.0, cell=12)
    pad.hatch(ImageChops.multiply(bm, pad.rect_mask(132, 0, GEN, GEN)), 75, 3.2, 0.8, rng, opacity=0.4)
    if book == 1:
        for x in range(52, 160, 16):
            pad.stroke([(x, 140), (x + rng.uniform(-1, 1), 180)], 0.8, rng, color=SEPIA, taper=0.2)
        moss = pad.mask()
        for a in range(190, 351, 20):
            ax, ay = 100 + math.cos(math.radians(a)) * 62, 96 + math.sin(math.radians(a)) * 62
            pad.ellipse_mask(ax, ay, rng.uniform(8, 12), rng.uniform(4, 6), mask=moss)
        pad.wash(ImageChops.multiply(moss, bm), MOSS, rng, opacity=0.9, blur=0.6, cell=6)
    trim = [(100 + math.cos(math.radians(a)) * 64, 96 + math.sin(math.radians(a)) * 64) for a in range(180, 361, 5)]
    pad.stroke(trim, 4.0, rng, color=BRASS, taper=0.0)
    pad.outline(body, 2.0, rng)
    plinth = rect_pts(26, 176, 174, 196)
    pad.fill(pad.poly_mask(plinth), BRASS if book == 2 else (150, 108, 68))
    pad.wash(pad.poly_mask(plinth), BRASS_DEEP if book == 2 else SEPIA, rng, opacity=0.5, blur=0.5, cell=6)
    pad.outline(plinth, 1.8, rng)
    dots(pad, [(x, 186) for x in range(36, 170, 16)], 1.8)
    # the gauge
    pad.fill(pad.ellipse_mask(100, 156, 14, 14), PAPER_LIGHT)
    for k in range(7):
        a = math.radians(150 + 40 * k)
        pad.stroke([(100 + math.cos(a) * 10, 156 + math.sin(a) * 10), (100 + math.cos(a) * 13, 156 + math.sin(a) * 13)],
                   1.0, rng, color=RED if k == 6 else INK, taper=0.0)
    pad.outline(ellipse_pts(100, 156, 14, 14, 30), 1.6, rng)
    # pipes up the sides
    for x in (44, 156):
        pad.stroke([(x, 176), (x, 120)], 5.0, rng, color=STEEL, taper=0.0)
        pad.stroke([(x - 2.5, 176), (x - 2.5, 120)], 0.9, rng, taper=0.0)
        pad.stroke([(x + 2.5, 176), (x + 2.5, 120)], 0.9, rng, taper=0.0)
    for a in LAMP_ANGLES:
        lx, ly = 100 + math.cos(math.radians(a)) * 55, 96 + math.sin(math.radians(a)) * 55
        pad.fill(pad.ellipse_mask(lx, ly, 7, 7), BRASS_DEEP)
    parts["body"] = pad.result()
    # interior, dark and lit
    pad = Pad(GEN, GEN)
    cav = pad.ellipse_mask(hx, hy, hr + 1, hr + 1)
    pad.fill(cav, (46, 40, 56))
    pad.hatch(cav, 45, 2.6, 0.6, rng, color=INK, opacity=0.7, cross=True)
    parts["dark"] = pad.result()
    pad = Pad(GEN, GEN)
    pad.fill(cav, (90, 70, 60) if book == 2 else (40, 80, 82))
    core = radial(pad.W, pad.H, hx * pad.s, hy * pad.s, 4 * pad.s, hr * pad.s, power=1.1)
    pad.fill(ImageChops.multiply(core, cav), mat["halo"] if book == 2 else TEAL_PALE)
    pad.fill(pad.ellipse_mask(hx, hy, 11, 11), mat["lamp"] if book == 2 else (230, 250, 240))
    if book == 2:
        coil = [(hx - 16 + 32 * t / 40, hy + 6 * math.sin(t * 1.2)) for t in range(41)]
        pad.stroke(coil, 1.6, rng, color=BRASS_DEEP, taper=0.1)
    else:
        for k in range(3):
            wisp = [(hx + math.cos(a / 6 + k * 2.1) * (4 + a * 0.7), hy + math.sin(a / 6 + k * 2.1) * (4 + a * 0.7))
                    for a in range(0, 30)]
            pad.stroke(wisp, 1.4, rng, color=TEAL, taper=0.5)
    pad.fill(pad.ellipse_mask(hx - 3, hy - 3, 3.5, 3.5), WHITE)
    parts["lit"] = pad.result()
    # doors (two halves that slide apart behind the rim)
    for side in (-1, 1):
        pad = Pad(GEN, GEN)
        x0, x1 = (hx - hr - 2, hx) if side < 0 else (hx, hx + hr + 2)
        door = rect_pts(x0, hy - hr - 2, x1, hy + hr + 2)
        dm = pad.poly_mask(door)
        if book == 2:
            pad.fill(dm, (168, 134, 70))
            pad.wash(dm, BRASS_DEEP, rng, opacity=0.45, blur=0.6, cell=6)
        else:
            pad.fill(dm, mat["wood"])
            pad.wash(dm, SEPIA, rng, opacity=0.45, blur=0.6, cell=6)
            for y in range(int(hy - hr + 8), int(hy + hr), 12):
                pad.stroke([(x0 + 2, y), (x1 - 2, y)], 0.8, rng, color=SEPIA, taper=0.2)
        pad.hatch(ImageChops.multiply(dm, pad.rect_mask(0, hy + 10, GEN, GEN)), 60, 2.6, 0.6, rng, opacity=0.35)
        edge = hx - 1.5 * side
        pad.stroke([(edge, hy - hr), (edge, hy + hr)], 1.8, rng, taper=0.0)
        pad.stroke([(hx - 7 * side, hy - 8), (hx - 7 * side, hy + 8)], 2.6, rng, color=INK_SOFT, taper=0.2)
        dots(pad, [(hx - 14 * side, hy - 22), (hx - 14 * side, hy + 22)], 1.6)
        parts["door%d" % side] = pad.result()
    # the rim over the doors
    pad = Pad(GEN, GEN)
    ring = ImageChops.subtract(pad.ellipse_mask(hx, hy, hr + 9, hr + 9), pad.ellipse_mask(hx, hy, hr, hr))
    pad.fill(ring, BRASS)
    pad.wash(ring, BRASS_DEEP, rng, opacity=0.5, blur=0.5, cell=5)
    pad.hatch(ImageChops.multiply(ring, pad.rect_mask(hx, hy, GEN, GEN)), 45, 2.2, 0.5, rng, opacity=0.45)
    pad.outline(ellipse_pts(hx, hy, hr + 9, hr + 9, 60), 1.6, rng)
    pad.outline(ellipse_pts(hx, hy, hr, hr, 60), 1.6, rng)
    dots(pad, [(hx + math.cos(a) * (hr + 4.5), hy + math.sin(a) * (hr + 4.5)) for a in
               [math.pi / 8 + math.pi / 4 * k for k in range(8)]], 1.7)
    parts["rim"] = pad.result()
    pad = Pad(GEN, GEN)
    glow(pad, ring, mat["halo"], 5, 1.0)
    parts["rim_glow"] = pad.result()
    pad = Pad(GEN, GEN)
    glow(pad, pad.ellipse_mask(hx, hy, hr + 4, hr + 4), mat["halo"], 12, 0.9)
    parts["halo"] = pad.result()
    pad = Pad(GEN, GEN)
    seam = pad.rect_mask(hx - 1.2, hy - hr, hx + 1.2, hy + hr)
    glow(pad, seam, mat["halo"], 3, 1.0)
    pad.fill(seam, mat["lamp"])
    parts["seam"] = clip_alpha(pad.result(), circle_alpha(GEN, GEN, hx, hy, hr - 1))
    for a in LAMP_ANGLES:
        lx, ly = 100 + math.cos(math.radians(a)) * 55, 96 + math.sin(math.radians(a)) * 55
        for lit in (False, True):
            pad = Pad(GEN, GEN)
            lamp(pad, lx, ly, 4.6, seeded("Book %02d Generator lamp %d" % (book, a)), book, lit)
            parts["lamp%d%d" % (a, lit)] = pad.result()
    parts["clip"] = circle_alpha(GEN, GEN, hx, hy, hr + 0.5)
    return parts


def _generator_frame(parts, book, p, lamps_on, needle, pulse, rng):
    img = parts["body"].copy()
    img.alpha_composite(parts["dark"])
    if p > 0:
        img.alpha_composite(parts["lit"].copy() if p >= 1 else scale_alpha(parts["lit"], p))
    travel = (HATCH[2] + 4) * p
    doors = Image.new("RGBA", img.size, (0, 0, 0, 0))
    doors.alpha_composite(shifted(parts["door-1"], -travel, 0))
    doors.alpha_composite(shifted(parts["door1"], travel, 0))
    img.alpha_composite(clip_alpha(doors, parts["clip"]))
    if pulse > 0:
        img.alpha_composite(scale_alpha(parts["seam"], pulse))
        img.alpha_composite(scale_alpha(parts["rim_glow"], pulse))
    img.alpha_composite(parts["rim"])
    if p > 0:
        img.alpha_composite(scale_alpha(parts["halo"], 0.55 * p))
    for k, a in enumerate(LAMP_ANGLES):
        img.alpha_composite(parts["lamp%d%d" % (a, lamps_on[k])])
    pad = Pad(GEN, GEN)
    ang = math.radians(150 + 240 * clamp(needle, 0.0, 1.0))
    pad.stroke([(100, 156), (100 + math.cos(ang) * 11, 156 + math.sin(ang) * 11)], 1.6, rng, color=RED, taper=0.0,
               taper_end=0.5)
    pad.fill(pad.ellipse_mask(100, 156, 2.0, 2.0), INK)
    img.alpha_composite(pad.result())
    return img


def generator(book):
    parts = _generator_parts(book)
    frames = []
    rng = seeded("Book %02d Generator needle" % book)

    def count_on(n):
        return [k < n for k in range(4)]
    frames.append(_generator_frame(parts, book, 0.0, count_on(1), 0.08, 0.0, rng))
    for k in range(OPEN_LAST):                      # frames 1 .. 18: the hatch opens
        t = k / (OPEN_LAST - 1)
        frames.append(_generator_frame(parts, book, smoothstep(t), count_on(1 + round(3 * t)), 0.08 + 0.84 * t, 0.0,
                                       rng))
    n = CLOSE_LAST - OPEN_LAST                      # frames 19 .. 38: it closes again
    for k in range(n):
        t = k / (n - 1)
        frames.append(_generator_frame(parts, book, 1 - smoothstep(t), count_on(round(4 * (1 - t))),
                                       0.92 - 0.86 * t, 0.0, rng))
    n = RECHARGE_LAST - CLOSE_LAST                  # frames 39 .. 46: the recharge hum (a loop)
    for k in range(n):
        on = [j == k % 4 for j in range(4)]
        frames.append(_generator_frame(parts, book, 0.0, on, 0.06 + 0.5 * (0.5 - 0.5 * math.cos(2 * math.pi * k / n)),
                                       0.5 + 0.4 * math.sin(2 * math.pi * k / n), rng))
    assert len(frames) == RECHARGE_LAST + 1
    while len(frames) < 64:
        frames.append(Image.new("RGBA", (GEN, GEN), (0, 0, 0, 0)))
    return make_sheet(frames, 8, 8, GEN, GEN)


def generator_panel(book):
    """The plate that holds the four arrow icons of a generator's code."""
    rng = seeded("Book %02d Generator Panel" % book)
    mat = MAT[book]
    w, h = 260, 80
    pad = Pad(w, h)
    plate = deckled_rect(3, 3, w - 3, h - 3, rng, rough=0.6 if book == 1 else 0.15, corner=10)
    pm = pad.poly_mask(plate)
    pad.fill(pm, mat["wood"] if book == 1 else mat["body"])
    pad.wash(pm, mat["body_dark"], rng, opacity=0.45, blur=0.8, cell=10)
    pad.hatch(ImageChops.multiply(pm, pad.rect_mask(0, 60, w, h)), 100, 3.0, 0.6, rng, opacity=0.35)
    inner = deckled_rect(9, 9, w - 9, h - 9, rng, rough=0.3, corner=7)
    pad.stroke(inner + inner[:2], 2.4, rng, color=BRASS, taper=0.0)
    pad.outline(plate, 1.8, rng)
    for k in range(4):
        cx = 40 + 60 * k
        sock = pad.ellipse_mask(cx, 40, 27, 27)
        pad.fill(sock, (46, 40, 56), 0.3)
        pad.hatch(sock, 45, 3.0, 0.6, rng, opacity=0.3)
        pad.outline(ellipse_pts(cx, 40, 27, 27, 40), 1.6, rng)
        pad.outline(ellipse_pts(cx, 40, 29.5, 29.5, 40), 1.0, rng, color=BRASS_DEEP)
    dots(pad, [(14, 14), (w - 14, 14), (14, h - 14), (w - 14, h - 14)], 2.0, BRASS_DEEP)
    return pad.result()


def timer_bar():
    """An amber bar with an ink rim, 1 x 1 unit: the code squeezes it to a fifth of its
    height and grows it from nothing to its full width, so it is drawn as a 2 x 0.2 bar
    and stretched here to the square it is stored as."""
    rng = seeded("Timer Bar")
    w, h = 200, 20
    pad = Pad(w, h)
    bar = rect_pts(1.5, 2, w - 1.5, h - 2)
    pad.fill(pad.poly_mask(bar), AMBER)
    pad.fill(pad.rect_mask(1.5, 12, w - 1.5, h - 2), (196, 104, 30))
    pad.fill(pad.rect_mask(1.5, 4.5, w - 1.5, 7), (255, 214, 140), 0.9)
    pad.stroke(bar, 2.2, rng, taper=0.0, wobble=0.1, closed=True)
    return pad.result().resize((100, 100), Image.LANCZOS)


# ---------------------------------------------------------------------------------------
# Pickups
# ---------------------------------------------------------------------------------------
ARROW = [(0, -17), (13, -2), (5, -2), (5, 14), (-5, 14), (-5, -2), (-13, -2)]


def arrow_disc(pad, cx, cy, r, degrees, rng):
    """An ink arrow on a brass disc, rotated clockwise from pointing up."""
    disc = pad.ellipse_mask(cx, cy, r, r)
    pad.fill(disc, BRASS)
    pad.wash(disc, BRASS_DEEP, rng, opacity=0.5, blur=0.6, cell=6)
    pad.hatch(ImageChops.multiply(disc, pad.rect_mask(cx + r * 0.3, 0, cx + r * 2, cy + r * 2)), 60, 2.4, 0.5, rng,
              opacity=0.35)
    k = r / 22.0
    pts = [add((cx, cy), rot(mul(p, k), degrees)) for p in ARROW]
    pad.fill(pad.poly_mask(pts), INK)
    hi = [add((cx, cy), rot(mul(p, k * 0.55), degrees)) for p in ARROW[:3]]
    pad.stroke(hi, 1.0, rng, color=PAPER_LIGHT, opacity=0.7, taper=0.3)
    pad.outline(ellipse_pts(cx, cy, r, r, 40), 1.6, rng)
    pad.outline(ellipse_pts(cx, cy, r * 0.86, r * 0.86, 40), 0.8, rng, color=BRASS_DEEP)
    pad.stroke([(cx - r * 0.55, cy - r * 0.55), (cx - r * 0.2, cy - r * 0.78)], 1.2, rng, color=WHITE, opacity=0.8,
               taper=0.4)


def arrow_pickup(name, degrees):
    rng = seeded("Pickup " + name)
    pad = Pad(50, 50)
    arrow_disc(pad, 25, 25, 22, degrees, rng)
    return pad.result()


def health_pickup():
    rng = seeded("Pickup Health")
    pad = Pad(60, 60)
    glow(pad, pad.ellipse_mask(30, 30, 20, 20), (255, 190, 170), 6, 0.9)
    heart_icon(pad, 30, 31, 22, rng)
    for (x, y, r) in ((9, 12, 3.2), (51, 16, 2.4), (50, 48, 2.0)):
        sp = star_pts(x, y, r, r * 0.3, 4, rng, 0.0, 0.0)
        pad.fill(pad.poly_mask(sp), (255, 236, 180))
        pad.outline(sp, 0.6, rng, opacity=0.6)
    return pad.result()


def ink_pickup():
    rng = seeded("Pickup Ink")
    pad = Pad(60, 60)
    glow(pad, pad.ellipse_mask(30, 34, 18, 20), TEAL_PALE, 6, 0.9)
    flask = [(25, 12), (35, 12), (35, 20)] + [(30 + math.cos(a) * 17, 38 + math.sin(a) * 17)
                                              for a in [math.radians(-60 + 10 * k) for k in range(31)]] + [(25, 20)]
    fm = pad.poly_mask(flask)
    pad.fill(fm, (232, 240, 236))
    liquid = ImageChops.multiply(fm, pad.rect_mask(0, 30, 60, 60))
    pad.fill(liquid, INK)
    pad.wash(ImageChops.multiply(liquid, pad.ellipse_mask(24, 40, 8, 6)), TEAL, rng, opacity=0.9, blur=1.0, cell=5)
    pad.stroke([(15, 33), (45, 33)], 1.0, rng, color=TEAL, taper=0.2, opacity=0.8)
    label = rect_pts(21, 39, 39, 48)
    pad.fill(pad.poly_mask(label), PAPER)
    pad.outline(label, 0.8, rng)
    pad.stroke([(24, 43.5), (36, 43.5)], 0.9, rng, color=INK_SOFT, taper=0.3)
    pad.stroke([(20, 28), (18, 36)], 1.6, rng, color=WHITE, taper=0.4)
    pad.outline(flask, 1.5, rng, wobble=0.2)
    cork = rect_pts(24, 5, 36, 13)
    pad.fill(pad.poly_mask(cork), SEPIA_LIGHT)
    pad.hatch(pad.poly_mask(cork), 70, 2.0, 0.5, rng, color=SEPIA, opacity=0.6)
    pad.outline(cork, 1.2, rng)
    return pad.result()


# ---------------------------------------------------------------------------------------
# The player's turret (worn by the player, muzzle toward +X) and its charge pips
# ---------------------------------------------------------------------------------------
PIPS = [(12 + 4 * i, 32.5) for i in range(7)]


def draw_player_turret(pad, rng, ox=0.0, oy=0.0, k=1.0):
    def P(x, y):
        return (ox + x * k, oy + y * k)
    barrel = [P(34, 20), P(60, 20), P(60, 32), P(34, 32)]
    pad.fill(pad.poly_mask(barrel), (58, 56, 74))
    pad.fill(pad.poly_mask([P(34, 22), P(60, 22), P(60, 24.5), P(34, 24.5)]), (150, 156, 176), 0.8)
    pad.outline(barrel, 1.3 * k, rng)
    muzzle = [P(57, 16), P(65, 16), P(65, 36), P(57, 36)]
    pad.fill(pad.poly_mask(muzzle), BRASS)
    pad.outline(muzzle, 1.2 * k, rng)
    pad.fill(pad.poly_mask([P(64, 21), P(66, 21), P(66, 31), P(64, 31)]), INK)
    housing = [P(24 + math.cos(a) * 18, 26 + math.sin(a) * 14) for a in [2 * math.pi * i / 40 for i in range(40)]]
    hm = pad.poly_mask(housing)
    pad.fill(hm, INK_SOFT)
    pad.wash(hm, TEAL, rng, opacity=0.55, blur=0.5, cell=5)
    band = ImageChops.multiply(hm, pad.poly_mask([P(8, 29), P(41, 29), P(41, 36), P(8, 36)]))
    pad.fill(band, INK)
    pad.fill(ImageChops.multiply(hm, pad.poly_mask([P(31, 10), P(35, 10), P(35, 42), P(31, 42)])), BRASS)
    pad.stroke([P(12, 17), P(20, 13.5), P(28, 13)], 1.4 * k, rng, color=WHITE, taper=0.4, opacity=0.85)
    pad.outline(housing, 1.5 * k, rng)
    sockets = pad.mask()
    for x, y in PIPS:
        cx, cy = P(x, y)
        pad.ellipse_mask(cx, cy, 1.5 * k, 1.5 * k, mask=sockets)
    pad.fill(sockets, SLATE_DEEP)


def player_turret():
    rng = seeded("Player Turret")
    pad = Pad(70, 50)
    draw_player_turret(pad, rng)
    return pad.result()


def turret_charge():
    """Frame f lights 7 - f pips from the left: frame 0 all seven, frame 7 none."""
    frames = []
    for f in range(8):
        pad = Pad(70, 50)
        lit = pad.mask()
        for x, y in PIPS[:7 - f]:
            pad.ellipse_mask(x, y, 1.7, 1.7, mask=lit)
        if 7 - f:
            glow(pad, lit, TEAL_PALE, 2.2, 1.0)
            pad.fill(lit, (236, 255, 250))
        frames.append(pad.result())
    return sheet_row(frames)


def turret_pickup():
    rng = seeded("Pickup Turret")
    pad = Pad(70, 70)
    glow(pad, pad.ellipse_mask(35, 35, 26, 26), TEAL_PALE, 5, 0.8)
    disc = pad.ellipse_mask(35, 35, 30, 30)
    pad.fill(disc, PAPER_LIGHT)
    pad.wash(disc, TEAL_PALE, rng, opacity=0.5, blur=1.0, cell=8)
    pad.outline(ellipse_pts(35, 35, 30, 30, 48), 1.6, rng)
    pad.outline(ellipse_pts(35, 35, 27, 27, 48), 0.8, rng, color=BRASS_DEEP)
    draw_player_turret(pad, rng, ox=35 - 35 * 0.82, oy=35 - 26 * 0.82, k=0.82)
    return pad.result()


# ---------------------------------------------------------------------------------------
# Projectiles and effects
# ---------------------------------------------------------------------------------------

def forward_projectile():
    """The player's shot: an ink bolt with a teal glow, flying toward +X."""
    rng = seeded("Forward Projectile")
    pad = Pad(40, 20)
    body = [(2, 10), (22, 5.5)] + [(28 + math.cos(a) * 6.5, 10 + math.sin(a) * 5.5)
                                   for a in [-math.pi / 2 + math.pi * i / 12 for i in range(13)]] + [(22, 14.5)]
    bm = pad.poly_mask(body)
    glow(pad, bm, TEAL, 2.5, 0.9)
    pad.fill(bm, INK)
    pad.fill(ImageChops.multiply(bm, pad.rect_mask(0, 5, 40, 8.5)), TEAL, 0.9)
    pad.fill(pad.ellipse_mask(30, 8.5, 2, 1.5), WHITE)
    pad.outline(body, 1.0, rng, wobble=0.1)
    return pad.result()


def turret_projectile():
    """An enemy shot: an amber bolt with a red tail, flying toward +X."""
    rng = seeded("Turret Projectile")
    pad = Pad(35, 20)
    body = [(1.5, 10), (18, 5)] + [(25 + math.cos(a) * 7.5, 10 + math.sin(a) * 5.2)
                                   for a in [-math.pi / 2 + math.pi * i / 12 for i in range(13)]] + [(18, 15)]
    bm = pad.poly_mask(body)
    glow(pad, bm, AMBER, 2.5, 0.9)
    pad.fill(bm, RED)
    pad.fill(pad.ellipse_mask(25, 10, 6, 4), AMBER)
    pad.fill(pad.ellipse_mask(26.5, 9, 3, 2), (255, 240, 190))
    pad.outline(body, 1.1, rng, wobble=0.1)
    return pad.result()


def explosion():
    """Eight frames: a flash, a fireball ringed in ink, then smoke that thins away."""
    frames = []
    lrng = seeded("Explosion lobes")
    lobes = [(lrng.uniform(0.8, 1.15), 2 * math.pi * k / 9 + lrng.uniform(-0.15, 0.15)) for k in range(9)]
    puffs = [(2 * math.pi * k / 6 + lrng.uniform(-0.3, 0.3), lrng.uniform(0.8, 1.2)) for k in range(6)]

    def lobed(pad, cx, cy, R):
        m = pad.mask()
        for s_, a in lobes:
            rr = R * 0.45 * s_
            pad.ellipse_mask(cx + math.cos(a) * R * 0.55, cy + math.sin(a) * R * 0.55, rr, rr, mask=m)
        pad.ellipse_mask(cx, cy, R * 0.65, R * 0.65, mask=m)
        return m
    for i in range(8):
        rng = seeded("Explosion %d" % i)
        pad = Pad(120, 120)
        cx, cy = 60, 62
        t = i / 7
        if i == 0:
            fl = star_pts(cx, cy, 30, 12, 8, rng, 0.2)
            glow(pad, pad.poly_mask(fl), AMBER, 8, 1.0)
            pad.fill(pad.poly_mask(fl), AMBER)
            pad.fill(pad.poly_mask([(cx + (x - cx) * 0.6, cy + (y - cy) * 0.6) for x, y in fl]), (255, 244, 200))
            pad.outline(fl, 1.6, rng, wobble=0.1)
            frames.append(pad.result())
            continue
        R = 26 + 22 * smoothstep(t * 1.4)
        rise = 10 * t
        fire = clamp(1 - (t - 1 / 7) * 1.8, 0.0, 1.0)
        smoke = smoothstep(t * 2.5) * (1 - smoothstep((t - 0.55) / 0.45))
        cloud = lobed(pad, cx, cy - rise, R)
        thin = 1 - 0.75 * smoothstep((t - 0.6) / 0.4)
        pad.fill(cloud, (104, 96, 112), (0.2 + 0.6 * smoke) * thin if fire < 1 else 0.0)
        if smoke > 0.1:
            pad.hatch(cloud, 40, 3.2, 0.7, rng, color=INK, opacity=0.3 * smoke)
        if fire > 0:
            fm = lobed(pad, cx, cy - rise * 0.6, R * (0.35 + 0.62 * fire))
            glow(pad, fm, AMBER, 5, 0.6 * fire)
            pad.fill(fm, RED)
            pad.fill(lobed(pad, cx, cy - rise * 0.6, R * 0.62 * fire), AMBER)
            pad.fill(pad.ellipse_mask(cx, cy - rise * 0.6, R * 0.25 * fire, R * 0.25 * fire), (255, 244, 200))
        edge = ImageChops.subtract(cloud, cloud.filter(ImageFilter.MinFilter(int(1.6 * pad.s) * 2 + 1)))
        pad.fill(edge, INK, 0.9 * clamp(smoke + fire, 0.0, 1.0) if i < 7 else 0.15)
        if i < 3:
            for k in range(10):
                a = 2 * math.pi * k / 10 + 0.2
                r0, r1 = R * (0.95 + 0.1 * i), R * (1.1 + 0.15 * i)
                pad.stroke([(cx + math.cos(a) * r0, cy + math.sin(a) * r0),
                            (cx + math.cos(a) * r1, cy + math.sin(a) * r1)], 2.2 - 0.5 * i, rng, color=INK, taper=0.4)
        if i >= 3:
            fade = 1 - (i - 3) / 5
            for a, k in puffs:
                d = min(46.0, R * (0.9 + 0.06 * (i - 3)) * k)
                r = (3 + 1.2 * (i - 3)) * k
                px_, py_ = cx + math.cos(a) * d, cy - rise + math.sin(a) * d
                pad.fill(pad.ellipse_mask(px_, py_, r, r), (150, 142, 156), 0.8 * fade)
                pad.outline(ellipse_pts(px_, py_, r, r, 16), 0.9, rng, opacity=0.7 * fade)
        frames.append(pad.result())
    return sheet_row(frames)


def projectile_feedback():
    """Four frames of a small ink-and-teal burst where a shot ends."""
    frames = []
    for i in range(4):
        rng = seeded("Projectile Feedback %d" % i)
        pad = Pad(60, 60)
        c = 30
        t = i / 3
        r = 7 + 16 * t
        fade = 1 - 0.75 * t
        if i == 0:
            fl = star_pts(c, c, 12, 5, 6, rng, 0.3)
            glow(pad, pad.poly_mask(fl), TEAL_PALE, 4, 1.0)
            pad.fill(pad.poly_mask(fl), WHITE)
            pad.outline(fl, 1.0, rng, color=TEAL, wobble=0.1)
        ring = ellipse_pts(c, c, r, r, 36)
        pad.stroke(ring + ring[:2], 3.0 * (1 - 0.6 * t), rng, color=TEAL, opacity=fade, taper=0.0)
        for k in range(8):
            a = 2 * math.pi * k / 8 + 0.4
            r0, r1 = r + 2, r + 7 - 3 * t
            pad.stroke([(c + math.cos(a) * r0, c + math.sin(a) * r0), (c + math.cos(a) * r1, c + math.sin(a) * r1)],
                       1.8 * (1 - 0.5 * t), rng, color=INK, opacity=fade, taper=0.4)
        for k in range(5):
            a = 2 * math.pi * k / 5 + 1.1
            d = r + 4 + 6 * t
            pad.fill(pad.ellipse_mask(c + math.cos(a) * d, c + math.sin(a) * d, 2.2 * fade, 2.2 * fade), INK, fade)
        frames.append(pad.result())
    return sheet_row(frames)


def prompt(label, name):
    """A keycap on a scrap of paper: the key to press."""
    rng = seeded("Prompt " + name)
    pad = Pad(60, 60)
    card = deckled_rect(3, 3, 57, 57, rng, rough=0.8, corner=6)
    cm = pad.poly_mask(card)
    pad.fill(cm.filter(ImageFilter.GaussianBlur(1.5 * pad.s)), INK, 0.3)
    pad.fill(cm, PAPER)
    pad.outline(card, 1.0, rng, color=SEPIA, opacity=0.6)
    keycap(pad, 11, 10, 38, 36, label, rng, size=24)
    return apply_grain(pad.result(), rng, 6)


# ---------------------------------------------------------------------------------------
# Everything in this module, in order
# ---------------------------------------------------------------------------------------

def build(m):
    """Emits every image of this module through make_game_art's emit()."""
    _borrow(m)
    _materials()
    ppu = WORLD_PPU
    for book in (1, 2):
        folder = "Assets/Book %02d/Props/" % book
        group = "Book %02d hazards and props" % book
        emit(folder + "Moving Platform.png", moving_platform(book), ppu, 1, 2,
             [("Deactivate", 0, 0, 0, 1.0), ("Activate", 1, 1, 0, 1.0)], group=group,
             note="moving platform; standable top 0.03 units below the image top; frame 1 lit")
        emit(folder + "Timed Platform.png", timed_platform(book), ppu, group=group,
             note="holds dropper nozzles at X 0.6, 1.2, 1.8 from its left edge; standable top 0.03 below the image top")
        emit(folder + "Heavy Drop.png", heavy_drop(book), ppu, group=group,
             note="falling weight; flat top 0.03 units below the image top")
        emit(folder + "Kill Zone.png", kill_zone(book), ppu, group=group, note="repeats seamlessly along X")
        emit(folder + "Drip.png", drip(book), ppu, 1, 2, [("Hanging", 0, 0, 0, 1.0), ("Falling", 1, 1, 0, 1.0)],
             group=group, note="drop; hanging from the image top")
        emit(folder + "Drip Spawn.png", drip_spawn(book), ppu, 1, 2,
             [("Idle", 0, 0, 0, 1.0), ("Dropped", 1, 1, 0, 1.0)], group=group,
             note="nozzle hanging from the image top; its tip is centred on X, 0.09 units above the bottom edge")
        emit(folder + "Push Box.png", push_box(book), ppu, group=group, note="crate; top 0.03 below the image top")
        emit(folder + "Switch.png", switch(book), ppu, 1, 2, [("Closed", 0, 0, 0, 1.0), ("Open", 1, 1, 0, 1.0)],
             group=group, note="lever; base on the bottom edge")
        emit(folder + "Gate.png", gate(book), ppu, 1, 2, [("Closed", 0, 0, 0, 1.0), ("Open", 1, 1, 0, 1.0)],
             group=group, note="gate filling its doorway when closed, raised when open")
        emit(folder + "Breakable Wall.png", breakable_wall(book), ppu, 1, 4,
             [("Hit%d" % k, k, k, 0, 1.0) for k in range(4)], group=group, note="cracks grow with every hit")
        emit(folder + "Shadow.png", shadow(book), ppu, group=group, note="warning shadow under a falling hazard")
        emit(folder + "Generator.png", generator(book), ppu, 8, 8,
             [("Idle", 0, 0, 1, 0.05), ("Open", 1, OPEN_LAST, 0, 0.05), ("Close", OPEN_LAST + 1, CLOSE_LAST, 0, 0.05),
              ("Recharge", CLOSE_LAST + 1, RECHARGE_LAST, 1, 0.05)], group=group, scale=0.8,
             note="hatch centred 0.02 units above the frame centre; plinth on the bottom edge; painted in 200 x 200 "
                  "pixel frames, re-cut to 160 x 160")
        emit(folder + "Generator Panel.png", generator_panel(book), ppu, group=group,
             note="four arrow sockets at X -0.9, -0.3, 0.3, 0.9 from the centre")
        emit(folder + "Timer Bar.png", timer_bar(), ppu, group=group, note="amber bar stored square: shown 1 x 0.2 at the scale (x, 0.2) the code gives it")
        side = turret_frames(book)
        turret_states = [("Idle", 0, 0, 0, 1.0), ("Shoot", 1, 3, 0, 0.06)]
        emit(folder + "Turret.png", sheet_row(side), ppu, 1, 4, turret_states, group=group,
             note="wall turret; muzzle on the left, bracket on the right")
        emit(folder + "Turret Down.png", sheet_row([f.rotate(90) for f in side]), ppu, 1, 4, turret_states,
             group=group, note="ceiling turret; muzzle pointing down, bracket at the top")
        emit(folder + "Turret Projectile.png", turret_projectile(), ppu, group=group, note="enemy shot, faces +X")
        if book == 2:
            emit(folder + "Bucket.png", bucket(), ppu, 1, 2, [("Hanging", 0, 0, 0, 1.0), ("Falling", 1, 1, 0, 1.0)],
                 group=group, note="falling bucket; hook at the image top")
            emit("Assets/Book 02/SS Platform Switch.png", platform_switch(), ppu, 1, 4,
                 [("Idle", 0, 0, 0, 1.0), ("Activate", 1, 3, 0, 0.08)], group=group,
                 note="target plate that lights when shot")
    for name, degrees in (("UP", 0), ("DOWN", 180), ("LEFT", 270), ("RIGHT", 90)):
        emit("Assets/Pickups/%s.png" % name, arrow_pickup(name, degrees), ppu, group="Pickups",
             note="arrow icon on a brass disc")
    emit("Assets/Pickups/Health.png", health_pickup(), ppu, group="Pickups", note="heart of health")
    emit("Assets/Pickups/Ink.png", ink_pickup(), ppu, group="Pickups", note="ink bottle")
    emit("Assets/Pickups/Turret.png", turret_pickup(), ppu, group="Pickups", note="the turret pickup")
    emit("Assets/Player/Player Turret.png", player_turret(), ppu, group="Player turret",
         note="worn by the player, muzzle toward +X; seven charge sockets along its band")
    emit("Assets/Player/Turret Charge.png", turret_charge(), ppu, 1, 8, [("Idle", 0, 0, 0, 1.0)],
         group="Player turret", note="overlay on the player turret (same frame and centre); frame f lights 7 - f pips")
    emit("Assets/Player/ForwardProjectile.png", forward_projectile(), ppu, group="Projectiles and effects",
         note="player's shot, faces +X")
    emit("Assets/Common/Explosion.png", explosion(), ppu, 1, 8, [("Explode", 0, 7, 0, 0.06)],
         group="Projectiles and effects", note="one-shot explosion")
    emit("Assets/Common/Projectile Feedback.png", projectile_feedback(), ppu, 1, 4, [("Burst", 0, 3, 0, 0.05)],
         group="Projectiles and effects", note="burst where a shot ends")
    for label, name in (("\u2191", "Up"), ("E", "E"), ("Z", "Z")):
        emit("Assets/Common/Prompt %s.png" % name, prompt(label, name), ppu, group="Prompts",
             note="key prompt '%s'" % label)
