"""The two bosses of Talvenne and everything their arenas show: Book 01's ink monster with
its back platform, shot, falling objects, canopy, ink barrier, speed lines and health bar;
Book 02's clockwork machine with its mode sheets, chest panel, turrets, lasers, spikes,
warning panels, shield regrowth, hit feedback, explosion, gate and bars.

Called once from make_game_art.build_all() as art_bosses.build(m), after art_characters and
art_props: it borrows make_game_art's Pad, palette and helpers and the enemies' shared pieces
(art_characters: flash, alert mark, splat, gloss, steam), and registers every image through
m.emit(). The bosses face left (the code mirrors them). World art is at 100 pixels per unit,
the health bars and the speed-line overlay at the interface's 72. Every image has its own
fixed seed.

Run it on its own to draw only these images as previews (nothing under data/ is written):
    /usr/bin/python3 tools/art/art_bosses.py [/tmp/boss-previews] [name-filter]
"""
import math
import random

from PIL import Image, ImageChops, ImageDraw, ImageFilter

M = None
C = None        # art_characters

BORROWED = (
    "AMBER", "BRASS", "BRASS_DEEP", "CARMINE", "GOLD", "INDIGO", "INK", "INK_SOFT", "MOSS", "MOSS_DEEP", "PAPER",
    "PAPER_DARK", "PAPER_LIGHT", "Pad", "RED", "SANS_BOLD", "SEPIA", "SEPIA_LIGHT", "SLATE", "SLATE_DEEP",
    "SLATE_PALE", "STEEL", "SUN", "TEAL", "TEAL_PALE", "UI_PPU", "WHITE", "WORLD_PPU", "add", "apply_grain",
    "bezier", "clamp", "deckled_rect", "dilate", "ellipse_pts", "emit", "erode", "gear_pts", "hand_rect", "lerp",
    "make_sheet", "mul", "quad", "radial", "rect_pts", "rot", "scale_alpha", "seeded", "smooth_noise_1d",
    "smoothstep", "sub", "v_gradient",
)


def _bind(m):
    """Takes make_game_art's helpers and palette, and the enemies' shared pieces, as own names."""
    global M, C
    M = m
    g = globals()
    for name in BORROWED:
        g[name] = getattr(m, name)
    import art_characters
    if art_characters.M is None:
        art_characters._bind(m)
    C = art_characters


def blank(w, h):
    return Image.new("RGBA", (w, h), (0, 0, 0, 0))


def sheet_of(frames, columns, rows, fw, fh):
    frames = list(frames)
    while len(frames) < columns * rows:
        frames.append(blank(fw, fh))
    return make_sheet(frames, columns, rows, fw, fh)


def lerp_pt(a, b, t):
    return (lerp(a[0], b[0], t), lerp(a[1], b[1], t))


def star_pts(cx, cy, r0, r1, n, rot_deg=-90.0):
    pts = []
    for i in range(n * 2):
        a = math.radians(rot_deg) + math.pi * i / n
        r = r0 if i % 2 == 0 else r1
        pts.append((cx + math.cos(a) * r, cy + math.sin(a) * r))
    return pts


def glow(pad, mask, color, radius, opacity=1.0):
    pad.fill(mask.filter(ImageFilter.GaussianBlur(radius * pad.s)), color, opacity)


def fade_frame(img, k):
    return scale_alpha(img, k) if k < 1.0 else img


def dizzy_star(pad, cx, cy, r, rng, color=None):
    pts = star_pts(cx, cy, r, r * 0.45, 5)
    pad.fill(pad.poly_mask(pts), color or SUN)
    pad.outline(pts, max(1.0, r * 0.16), rng, wobble=0.1)


def spiral_eye(pad, cx, cy, r, rng, turns=2.2, phase=0.0, mask=None):
    pts = []
    n = 40
    for i in range(n + 1):
        t = i / n
        a = phase + t * turns * 2 * math.pi
        pts.append((cx + math.cos(a) * r * t, cy + math.sin(a) * r * t))
    return pad.stroke_mask(pts, max(1.4, r * 0.16), rng, taper=0.1, wobble=0.1, mask=mask)


# =======================================================================================
# Book 01: the ink monster. 512 x 384 frames (5.12 x 3.84 units), feet on pixel row 342
# (1.5 units below the centre), body centred on X = 256; faces left.
# =======================================================================================
B1_W, B1_H = 512, 384
B1_CX = 256.0
B1_G = 342.0
B1_RX = 148.0           # half width of the body mound
B1_HT = 232.0           # height of the mound above its belly line
B1_LEGS = 40.0          # belly line above the ground


def b1_pose(**kw):
    p = dict(x=0.0, lift=0.0, sx=1.0, sy=1.0, lean=0.0, tip=0.0, feet=((0.0, 0.0), (0.0, 0.0)),
             near=(-34.0, 96.0), far=(30.0, 90.0), fist="closed", eyes="open", look=(0.0, 0.0), jaw=0.0,
             amber=0.0, stars=-1.0, speed=0.0, dust=0.0, mark=0.0, shake=0.0, glob=-1.0, shock=0.0,
             steam=0.0, impact=0.0, drool=0.0, tongue=False, puddle=0.0, emerge=1.0, whoosh=0.0, tremble=0.0,
             wall=0.0)
    p.update(kw)
    return p


class B1Geo:
    """Resolved geometry of a monster pose (frame pixels, y down)."""

    def __init__(self, p):
        self.p = p
        self.cx = B1_CX + p["x"] + p["shake"]
        self.rx = B1_RX * p["sx"]
        self.ht = B1_HT * p["sy"] * p["emerge"]
        self.base = B1_G - B1_LEGS * min(1.0, p["emerge"] * 1.4) - p["lift"]
        self.lean = p["lean"]

    def at(self, u, v):
        """Body point: u across (-1 front/left .. +1 back/right), v up (0 belly .. 1 top)."""
        y = self.base - v * self.ht
        x = self.cx + u * self.rx + self.lean * v
        return (x, y)

    def outline(self):
        pts = []
        n = 56
        for i in range(n + 1):
            a = math.pi * i / n                 # 0 = back (right), pi = front (left)
            s = math.sin(a)
            c = math.cos(a)
            # the front is a high, blunt brow; the back slopes down to the rump
            hump = s ** (0.62 if c < 0 else 0.9)
            x = self.cx + c * self.rx * (1.0 + 0.08 * s)
            v = hump * (1.0 - 0.1 * max(0.0, c) ** 2)
            y = self.base - v * self.ht
            x += self.lean * v
            pts.append((x, y))
        left, right = pts[-1], pts[0]
        belly = quad(left, ((left[0] + right[0]) / 2, self.base + 10), right, 16)[1:-1]
        return pts + belly

    def shoulder(self, near=True):
        return self.at(-0.3, 0.34) if near else self.at(0.12, 0.5)

    def eyes(self):
        lx, ly = self.p["look"]
        e1 = add(self.at(-0.62, 0.77), (lx, ly))
        e2 = add(self.at(-0.26, 0.83), (lx * 0.8, ly))
        return e1, e2

    def mouth(self):
        return self.at(-0.9, 0.56), self.at(-0.1, 0.53)


def arm_path(shoulder, wrist, bend):
    mid = lerp_pt(shoulder, wrist, 0.5)
    d = sub(wrist, shoulder)
    n = math.hypot(*d) or 1.0
    nrm = (-d[1] / n, d[0] / n)
    elbow = add(mid, mul(nrm, bend))
    return bezier(shoulder, elbow, elbow, wrist, 16)


def b1_fist(pad, wrist, direction, r, mask, claws_mask, rng, open_hand=False):
    """A clawed fist at the wrist; direction in degrees (0 = +x)."""
    c = add(wrist, rot((r * 0.55, 0), direction))
    pad.poly_mask(ellipse_pts(c[0], c[1], r, r * 0.86, 28, angle=direction), mask=mask)
    spread = 34 if open_hand else 20
    for k in (-1, 0, 1):
        a = direction + k * spread
        root = add(c, rot((r * 0.7, 0), a))
        tip = add(c, rot((r * (1.55 if open_hand else 1.3), r * 0.25 * k), a))
        hook = add(tip, rot((-r * 0.1, r * 0.35), a))
        pad.stroke_mask([root, tip, hook], r * 0.34, rng, taper=0.0, taper_end=0.9, min_w=0.15, mask=claws_mask)


def b1_arm(pad, g, near, rng):
    p = g.p
    shoulder = g.shoulder(near)
    off = p["near"] if near else p["far"]
    wrist = add(shoulder, off)
    bend = 22 if off[1] > 0 else -22
    path = arm_path(shoulder, wrist, bend if near else bend * 0.8)
    m = pad.mask()
    width = 40 if near else 34
    pad.stroke_mask(path, width, rng, taper=0.0, widths=(1.0, 0.62), mask=m, wobble=0.4)
    claws = pad.mask()
    d = sub(wrist, path[-4])
    direction = math.degrees(math.atan2(d[1], d[0]))
    b1_fist(pad, wrist, direction, 23 if near else 20, m, claws, rng, open_hand=(p["fist"] == "open"))
    return m, claws, wrist, direction


def b1_mouth(pad, g, rng, face_mask, maw_mask, teeth_mask):
    p = g.p
    (x0, y0), (x1, y1) = g.mouth()
    jaw = p["jaw"]
    n = 12
    top = [lerp_pt((x0, y0), (x1, y1), i / n) for i in range(n + 1)]
    top = [(x, y - 5 * math.sin(math.pi * i / n)) for i, (x, y) in enumerate(top)]
    if jaw <= 0.05:
        # a closed, jagged grin: a zigzag band of teeth
        pts = []
        for i, (x, y) in enumerate(top):
            pts.append((x, y + (7 if i % 2 else -2) + 4 * math.sin(math.pi * i / n)))
        pad.stroke_mask(pts, 3.2, rng, taper=0.2, wobble=0.2, mask=face_mask)
        for i in range(1, n, 2):
            x, y = top[i]
            pad.poly_mask([(x - 7, y + 1), (x + 7, y + 1), (x, y + 15)], mask=teeth_mask)
        for i in (2, n - 3):
            x, y = top[i]
            pad.poly_mask([(x - 7, y + 10), (x + 7, y + 10), (x + 2, y - 10)], mask=teeth_mask)
        return
    drop = 96 * jaw
    bottom = [(x - 6 * jaw, y + drop * math.sin(math.pi * (0.12 + 0.76 * i / n)) + 6) for i, (x, y) in enumerate(top)]
    shape = top + bottom[::-1]
    pad.poly_mask(shape, mask=maw_mask)
    # fangs along both jaws
    for i in range(1, n):
        x, y = top[i]
        ln = (16 if i in (2, n - 2) else 10) * (0.6 + 0.4 * min(1.0, jaw * 2))
        pad.poly_mask([(x - 5, y - 1), (x + 5, y - 1), (x + 0.5, y + ln)], mask=teeth_mask)
    for i in range(2, n - 1, 2):
        x, y = bottom[i]
        ln = 9 * (0.6 + 0.4 * min(1.0, jaw * 2))
        pad.poly_mask([(x - 5, y + 1), (x + 5, y + 1), (x, y - ln)], mask=teeth_mask)


def b1_eyes(pad, g, rng, white, pupils, brows):
    p = g.p
    mode = p["eyes"]
    e1, e2 = g.eyes()
    for i, (x, y) in enumerate((e1, e2)):
        s = 1.0 if i == 0 else 0.86
        ew, eh = 23 * s, 25 * s
        if mode == "wide":
            ew, eh = ew * 1.2, eh * 1.2
        if mode in ("open", "wide", "angry"):
            pad.poly_mask(ellipse_pts(x, y, ew, eh, 30), mask=white)
            pr = 7.5 * s if mode != "wide" else 5.5 * s
            pad.ellipse_mask(x - 8 * s + p["look"][0] * 0.2, y + 2, pr, pr * 1.2, mask=pupils)
            drop = eh * (1.05 if mode == "angry" else 0.7) if mode != "wide" else eh * 0.2
            lo = y - eh - 2
            # brows slant down toward the snout (the front, left)
            pad.poly_mask([(x - ew - 4, lo + drop), (x + ew + 4, lo), (x + ew + 4, lo - 20), (x - ew - 4, lo - 20)],
                          mask=brows)
        elif mode == "closed":
            pad.stroke_mask(quad((x - ew, y), (x, y + 8), (x + ew, y), 10), 3.4, rng, taper=0.2, mask=white)
        elif mode == "squeeze":
            pad.stroke_mask([(x - 9, y - 9), (x + 7, y), (x - 9, y + 9)], 3.6, rng, taper=0.1, mask=white)
        elif mode == "x":
            pad.stroke_mask([(x - 9, y - 9), (x + 9, y + 9)], 3.6, rng, taper=0.1, mask=white)
            pad.stroke_mask([(x + 9, y - 9), (x - 9, y + 9)], 3.6, rng, taper=0.1, mask=white)
        elif mode == "dizzy":
            pad.poly_mask(ellipse_pts(x, y, ew, eh, 30), mask=white)
            spiral_eye(pad, x, y, min(ew, eh) * 0.85, rng, phase=p["stars"] * 2 * math.pi + i * 1.7, mask=pupils)


def draw_b1(pad, p, rng):
    g = B1Geo(p)
    cx = g.cx
    G = B1_G
    # contact shadow and, while it rises from the page, its puddle
    if p["puddle"] > 0:
        pm = pad.mask()
        pw = 170 * p["puddle"] + 40
        pts = []
        f = smooth_noise_1d(random.Random(5), 3)
        for i in range(48):
            a = 2 * math.pi * i / 48
            r = 1 + 0.08 * f(a * 3)
            y = -math.sin(a) * (10 if math.sin(a) > 0 else 4) * r
            pts.append((cx + math.cos(a) * pw * r, G - 3 + y))
        pad.poly_mask(pts, mask=pm)
        pad.fill(pm, INK)
        C.gloss(pad, cx, G - 3, pw * 0.6, 6, rng, -160, -110, 2.0)
    else:
        pad.fill(pad.ellipse_mask(cx + 4, G - 1, g.rx * 1.08, 7), INK, 0.3 * max(0.3, 1 - p["lift"] / 40))
    body = pad.mask()
    far_m = pad.mask()
    # far arm (behind the body, a shade lighter)
    if p["emerge"] > 0.6:
        fm, fclaws, _, _ = b1_arm(pad, g, False, rng)
        far_m = fm
    # legs
    if p["emerge"] > 0.5:
        for k, (dx, lift) in enumerate(p["feet"]):
            hip = (cx + (-62 if k == 0 else 58), g.base - 6)
            foot = (hip[0] + dx - 6, G - 9 - lift)
            m = far_m if k == 1 else body
            pad.stroke_mask([hip, lerp_pt(hip, foot, 0.5), foot], 44, rng, taper=0.0, widths=(1.0, 0.8), mask=m)
            pad.poly_mask(ellipse_pts(foot[0] - 8, foot[1] + 2, 30, 11, 24), mask=m)
            for j in range(3):                       # toe claws
                tx = foot[0] - 30 + j * 9
                pad.stroke_mask([(tx + 4, foot[1] + 4), (tx - 5, foot[1] + 10)], 5, rng, taper=0.0,
                                taper_end=0.8, mask=m)
    pad.fill(far_m, INK_SOFT)
    if p["emerge"] > 0.6:
        pad.fill(fclaws, PAPER_DARK, 0.9)
    # the mound, its curling crest and the quills along the back
    outline = g.outline()
    pad.poly_mask(outline, mask=body)
    pad.stroke_mask(outline, 2.0, rng, taper=0.0, wobble=0.6, closed=True, mask=body)
    top = g.at(-0.2, 1.0)
    sway = p["tip"]
    t0 = add(top, (10, 10))
    t1 = add(top, (4 + sway * 0.3, -16))
    t2 = add(top, (34 + sway, -38))
    t3 = add(top, (62 + sway * 1.4, -28 + abs(sway) * 0.2))
    pad.stroke_mask(bezier(t0, t1, t2, t3, 20), 30.0, rng, taper=0.0, taper_end=1.0, min_w=0.06, mask=body)
    for k, (u, ln, ang) in enumerate(((0.22, 48, -26), (0.5, 42, -8), (0.74, 34, 10))):
        v = (1 - u * u) ** 0.9 * (1 - 0.1 * u * u)
        root = g.at(u, v * 0.97)
        a = ang + sway * 0.4 - p["lean"] * 0.08
        tip = add(root, rot((ln * 0.55, -ln), a))
        mid = add(root, rot((ln * 0.05, -ln * 0.55), a))
        pad.stroke_mask([root, mid, tip], 28 - 4 * k, rng, taper=0.0, taper_end=1.0, min_w=0.06, mask=body)
    for u, v, ln, ang in ((-0.72, 0.93, 40, -40), (-0.36, 0.99, 34, -22)):
        root = g.at(u, v)
        a = ang + sway * 0.2
        pad.stroke_mask([root, add(root, rot((-ln * 0.1, -ln * 0.6), a)), add(root, rot((ln * 0.35, -ln), a))],
                        22, rng, taper=0.0, taper_end=1.0, min_w=0.08, mask=body)
    # drips clinging to the lower edge
    for u, ln in ((-0.82, 12 + 8 * p["drool"]), (0.7, 10), (0.15, 7 + 5 * (1 - p["drool"]))):
        x, y = g.at(u, 0.08)
        pad.stroke_mask([(x, y), (x + 1, y + ln + 8)], 7.5, rng, taper=0.0, taper_end=0.2, mask=body)
        pad.ellipse_mask(x + 1, y + ln + 8, 5, 5.8, mask=body)
    pad.fill(body, INK)
    # a soft sheen inside the ink, a paper-white rim light
    sh = pad.ellipse_mask(g.at(0.15, 0.62)[0], g.at(0.15, 0.62)[1], g.rx * 0.48, g.ht * 0.26)
    pad.fill(ImageChops.multiply(sh.filter(ImageFilter.GaussianBlur(14 * pad.s)), body), INK_SOFT, 0.85)
    arc = [g.at(math.cos(math.radians(a)) * 0.9, math.sin(math.radians(a)) * 0.9) for a in range(22, 82, 4)]
    pad.stroke(arc, 3.2, rng, color=WHITE, taper=0.45, wobble=0.2, opacity=0.9)
    arc = [g.at(math.cos(math.radians(a)) * 0.93, math.sin(math.radians(a)) * 0.86) for a in range(112, 142, 4)]
    pad.stroke(arc, 2.0, rng, color=WHITE, taper=0.45, wobble=0.2, opacity=0.7)
    # face: eyes, brows, mouth
    if p["emerge"] > 0.25:
        white, pupils, brows = pad.mask(), pad.mask(), pad.mask()
        maw, teeth = pad.mask(), pad.mask()
        b1_eyes(pad, g, rng, white, pupils, brows)
        if p["eyes"] in ("open", "wide", "angry"):
            white = ImageChops.subtract(white, brows)
        amber = p["amber"]
        if amber > 0 and p["eyes"] in ("open", "wide", "angry"):
            glow(pad, dilate(white, 4 * pad.s), AMBER, 10, 0.8 * amber)
            pad.fill(white, WHITE, 1 - amber)
            pad.fill(white, AMBER, amber)
            pad.fill(ImageChops.multiply(pupils, white), INK)
            e1, _ = g.eyes()
            pad.fill(pad.ellipse_mask(e1[0] - 4, e1[1] - 6, 3, 4), (255, 240, 200), amber)
        else:
            pad.fill(white, WHITE)
            pad.fill(ImageChops.multiply(pupils, white) if p["eyes"] != "dizzy" else pupils, INK)
        face = pad.mask()
        b1_mouth(pad, g, rng, face, maw, teeth)
        if maw.getbbox():
            pad.fill(maw, CARMINE)
            inner = erode(maw, 6 * pad.s)
            pad.fill(inner.filter(ImageFilter.GaussianBlur(6 * pad.s)), (70, 16, 30), 0.85)
            if p["tongue"]:
                (x0, y0), (x1, y1) = g.mouth()
                tx, ty = lerp(x0, x1, 0.3), y0 + 60 * p["jaw"]
                tm = pad.poly_mask(ellipse_pts(tx, ty, 18, 10, 24, angle=-15))
                pad.fill(ImageChops.multiply(tm, maw), (214, 92, 104))
            pad.fill(teeth, WHITE)
        else:
            pad.fill(face, WHITE)
            pad.fill(teeth, WHITE)
        if p["glob"] >= 0:
            (x0, y0), (x1, y1) = g.mouth()
            gx = lerp(x0 + 40, x0 - 70, p["glob"])
            gy = y0 + 40 * p["jaw"]
            r = 16 + 8 * p["glob"]
            gm = pad.poly_mask(ellipse_pts(gx, gy, r * (1 + 0.3 * p["glob"]), r * 0.8, 28))
            glow(pad, gm, AMBER, 6, 0.5)
            pad.fill(dilate(gm, 2 * pad.s), WHITE, 0.9)
            pad.fill(gm, INK)
            C.gloss(pad, gx, gy, r * 0.7, r * 0.55, rng, -160, -110, 2.0)
            if p["glob"] > 0.5:
                for k in range(4):
                    pad.fill(pad.ellipse_mask(gx + 24 + k * 13, gy - 8 + (k % 2) * 14, 4 - k * 0.6, 4 - k * 0.6),
                             INK)
    # the near arm in front, edged in paper so it reads over the body
    if p["emerge"] > 0.6:
        nm, nclaws, wrist, direction = b1_arm(pad, g, True, rng)
        pad.fill(ImageChops.multiply(dilate(nm, 3 * pad.s), body), PAPER_LIGHT, 0.95)
        pad.fill(nm, INK)
        pad.fill(nclaws, WHITE)
        sh_pts = arm_path(g.shoulder(True), wrist, 22 if p["near"][1] > 0 else -22)
        pad.stroke([add(q, (-2, -8)) for q in sh_pts[3:12]], 2.0, rng, color=WHITE, taper=0.45, opacity=0.6)
        if p["whoosh"] > 0:
            lines = pad.mask()
            for k in range(5):
                y = wrist[1] - 26 + k * 13
                x1 = wrist[0] + 40
                pad.stroke_mask([(x1, y), (x1 + 60 + 30 * (k % 2), y + 2)], 3.0, rng, taper=0.1, taper_end=0.8,
                                mask=lines)
            pad.fill(lines, INK, 0.8 * p["whoosh"])
        if p["impact"] > 0:
            c = add(wrist, rot((30, 0), direction))
            burst = star_pts(c[0], c[1], 34 * p["impact"], 14 * p["impact"], 7, rot_deg=-80)
            pad.fill(pad.poly_mask(burst), AMBER, 0.9)
            pad.fill(pad.poly_mask(star_pts(c[0], c[1], 16 * p["impact"], 7 * p["impact"], 7)), (255, 240, 200))
            pad.outline(burst, 2.0, rng, wobble=0.1)
    # effects
    if p["speed"] > 0:
        lines = pad.mask()
        sr = random.Random(int(p["speed"] * 100) + 7)
        for k in range(9):
            y = g.base - g.ht * 0.85 + k * g.ht * 0.12 + sr.uniform(-4, 4)
            x0 = cx + g.rx * sr.uniform(0.7, 1.0) + 18
            ln = sr.uniform(50, 110) * p["speed"]
            pad.stroke_mask([(x0, y), (min(B1_W - 3, x0 + ln), y)], sr.uniform(2.5, 4.5), rng, taper=0.1,
                            taper_end=0.8, mask=lines)
        pad.fill(lines, INK, 0.8)
    if p["dust"] > 0:
        puffs = []
        dr = random.Random(int(p["dust"] * 1000) + 3)
        for k in range(5):
            x = cx + g.rx * 0.5 + k * 24 + dr.uniform(-6, 6)
            C.steam_puff(pad, x, G - 10 - dr.uniform(0, 10), dr.uniform(9, 15) * p["dust"], rng, puffs, 0.8)
        for pts, op in puffs:
            pad.fill(pad.poly_mask(pts), SEPIA_LIGHT, 0.55 * op)
            pad.outline(pts, 1.6, rng, color=SEPIA, opacity=0.7 * op)
    if p["steam"] > 0:
        puffs = []
        (x0, y0), _ = g.mouth()
        for j in range(3):
            u = (p["steam"] + j * 0.3) % 1.0
            C.steam_puff(pad, x0 - 10 - 30 * u, y0 - 10 - 24 * u, 8 + 10 * u, rng, puffs, opacity=1 - u * 0.6)
        C.draw_puffs(pad, puffs, rng)
    if p["shock"] > 0:
        (x0, y0), _ = g.mouth()
        c = (x0 + 10, y0 + 20)
        for k in range(3):
            r = 40 + 34 * k + 30 * p["shock"]
            arc = [(c[0] + math.cos(math.radians(a)) * r, c[1] + math.sin(math.radians(a)) * r * 1.1)
                   for a in range(150, 212, 4)]
            pad.stroke(arc, 5.0 - k, rng, color=INK, taper=0.35, opacity=0.85 - 0.2 * k)
    if p["tremble"] > 0:
        for sgn in (-1, 1):
            for k in range(2):
                x = cx + sgn * (g.rx + 16 + k * 10)
                y = g.base - g.ht * (0.55 + 0.15 * k)
                pad.stroke([(x, y - 12), (x + sgn * 6, y), (x, y + 12)], 3.0, rng, color=INK, taper=0.3,
                           opacity=0.8 * p["tremble"])
    if p["wall"] > 0:
        x = g.at(-1.0, 0.5)[0] - 10
        for k in range(5):
            y = g.base - g.ht * (0.15 + 0.18 * k)
            pad.stroke([(x, y), (x - 26 - 10 * (k % 2), y - 10 + 5 * k)], 4.0, rng, color=INK, taper=0.2,
                       opacity=p["wall"])
    if p["stars"] >= 0:
        c = g.at(-0.25, 1.05)
        for k in range(4):
            a = 2 * math.pi * (p["stars"] + k / 4)
            x = c[0] + math.cos(a) * 86
            y = c[1] - 16 + math.sin(a) * 20
            dizzy_star(pad, x, y, 13 if math.sin(a) > 0 else 9.5, rng)
    if p["mark"] > 0:
        C.alert_mark(pad, g.at(-0.45, 1.0)[0], g.at(-0.45, 1.0)[1] - 14, p["mark"], rng)


def b1_death(pad, k, rng):
    if k == 0:
        draw_b1(pad, b1_pose(eyes="x", jaw=0.7, lean=18, near=(-10, -60), far=(60, -40), fist="open", tip=-12), rng)
        return
    t = k / 5.0
    body = Pad(pad.w, pad.h, ss=pad.s)
    draw_b1(body, b1_pose(eyes="x" if t < 0.5 else "closed", jaw=0.35, lean=-6, sy=0.95, near=(-60, 70),
                          far=(40, 80), fist="open", drool=1.0), random.Random(11))
    s = pad.s
    cx, gy = B1_CX * s, B1_G * s
    img = body.img
    ky = max(0.04, 1.0 - 0.95 * smoothstep(t * 1.05))
    kx = 1.0 + 0.3 * smoothstep(t)
    img = img.transform(img.size, Image.AFFINE, (1 / kx, 0, cx - cx / kx, 0, 1 / ky, gy - gy / ky),
                        resample=Image.BILINEAR)
    a = img.getchannel("A")
    grad = ImageChops.invert(v_gradient(body.W, body.H, int(gy - 300 * s * ky), int(gy), power=1.0))
    goo = body.noise(6.0, 1907, 0, 255)
    mixed = Image.blend(goo, grad, 0.6)
    thr = int(40 + 170 * smoothstep(t))
    keep = mixed.point(lambda v, th=thr: 255 if v > th else 0).filter(ImageFilter.GaussianBlur(1.2 * s))
    keep = keep.point(lambda v: 255 if v > 110 else 0).filter(ImageFilter.GaussianBlur(0.5 * s))
    img.putalpha(ImageChops.multiply(a, keep))
    pad.img.alpha_composite(img)
    m = pad.mask()
    pw = 150 + 150 * smoothstep(t * 1.2)
    ph = 6 + 10 * smoothstep(t * 1.4)
    pts = []
    for i in range(56):
        ang = 2 * math.pi * i / 56
        r = 1 + 0.08 * math.sin(ang * 3 + 1.1) + 0.05 * math.sin(ang * 7)
        y = -math.sin(ang) * ph * (1.0 if math.sin(ang) > 0 else 0.35) * r
        pts.append((B1_CX + math.cos(ang) * pw * 0.5 * r, B1_G - 2 + y))
    pad.poly_mask(pts, mask=m)
    drops = random.Random(1808)
    for d in range(18):
        start = drops.uniform(0.0, 0.5)
        u = (t - start) / 0.5
        vx, vy = drops.uniform(-150, 150), drops.uniform(60, 140)
        if 0 <= u <= 1:
            x = B1_CX + vx * u
            y = B1_G - 60 - vy * u + 200 * u * u
            if y < B1_G - 4:
                r = drops.uniform(3, 6)
                pad.ellipse_mask(x, y, r, r * 1.2, mask=m)
    pad.fill(m, INK)
    C.gloss(pad, B1_CX, B1_G - 2, pw * 0.3, ph * 0.8, rng, -150, -110, 2.0)
    if t > 0.6:                               # the eyes last a moment on the ink
        for x, sz in ((B1_CX - 40, 1.0), (B1_CX + 10, 0.8)):
            e = pad.mask()
            y = B1_G - ph - 4
            pad.stroke_mask([(x - 7 * sz, y - 7 * sz), (x + 7 * sz, y + 7 * sz)], 3.0, rng, mask=e)
            pad.stroke_mask([(x + 7 * sz, y - 7 * sz), (x - 7 * sz, y + 7 * sz)], 3.0, rng, mask=e)
            pad.fill(e, WHITE, 1.0 - (t - 0.6) * 2.2)


def b1_frames():
    """(state, items, loop, seconds per frame); items are poses, ('die', k) or ('flip', pose, kx, sign)."""
    S = []
    idle = []
    for i in range(5):
        t = math.sin(2 * math.pi * i / 5)
        idle.append(b1_pose(sx=1.0 - 0.02 * t, sy=1.0 + 0.03 * t, tip=8 * math.sin(2 * math.pi * i / 5 + 1),
                            near=(-34 + 4 * t, 96 - 6 * t), far=(30, 90 - 5 * t), drool=i / 5,
                            eyes="closed" if i == 3 else "angry", look=(0, -2 * t)))
    S.append(("Idle", idle, 1, 0.16))
    intro = [b1_pose(emerge=0.12, puddle=1.0, eyes="closed"),
             b1_pose(emerge=0.3, sx=1.25, puddle=1.0, eyes="closed", tip=-10),
             b1_pose(emerge=0.55, sx=1.12, puddle=0.8, eyes="open", tip=-4),
             b1_pose(emerge=0.85, sx=1.04, puddle=0.5, eyes="open", near=(-20, 80), tip=4),
             b1_pose(emerge=1.0, sy=1.04, eyes="angry", near=(-30, 90), tip=8),
             b1_pose(lean=22, sy=1.06, eyes="angry", jaw=0.35, near=(20, -70), far=(60, -60), fist="open", tip=-14),
             b1_pose(lean=14, eyes="angry", jaw=1.0, near=(-70, -60), far=(40, -90), fist="open", amber=0.8,
                     shock=0.3, tip=14, shake=-3),
             b1_pose(lean=10, eyes="angry", jaw=0.9, near=(-76, -52), far=(44, -86), fist="open", amber=1.0,
                     shock=1.0, tip=18, shake=3)]
    S.append(("Intro", intro, 0, 0.14))
    move = []
    for i in range(8):
        ph = 2 * math.pi * i / 8
        sn, cs = math.sin(ph), math.cos(ph)
        feet = ((-24 * cs, max(0.0, 16 * sn)), (24 * cs, max(0.0, -16 * sn)))
        move.append(b1_pose(feet=feet, lift=5 * abs(sn), lean=-6 - 4 * abs(sn), tip=10 * math.sin(ph - 1.2),
                            near=(-34 - 22 * cs, 92 - 6 * abs(sn)), far=(30 + 22 * cs, 86), drool=(i % 4) / 4,
                            eyes="angry", look=(-3, 0), sx=1.0 + 0.02 * abs(cs), sy=1.0 - 0.025 * abs(cs)))
    S.append(("Move", move, 1, 0.1))
    flip = [("flip", b1_pose(tip=-4), 0.62, 1), ("flip", b1_pose(tip=0, lift=6), 0.22, -1),
            ("flip", b1_pose(tip=6), 0.82, -1)]
    S.append(("Flip", flip, 0, 0.08))
    punch = [b1_pose(lean=8, near=(30, -30), eyes="angry", tip=-6),
             b1_pose(lean=16, near=(64, -90), far=(50, 60), eyes="angry", amber=0.5, tip=-12, sx=1.02),
             b1_pose(lean=20, near=(76, -116), far=(56, 50), eyes="angry", amber=0.9, jaw=0.25, tip=-16,
                     tremble=1.0, sy=0.97),
             b1_pose(lean=20, near=(78, -118), far=(56, 50), eyes="angry", amber=1.0, jaw=0.3, tip=-16,
                     tremble=1.0, shake=2, sy=0.97),
             b1_pose(lean=-24, near=(-150, 4), far=(70, 40), eyes="angry", amber=1.0, jaw=0.6, tip=14,
                     whoosh=1.0, feet=((-14, 0), (10, 0))),
             b1_pose(lean=-28, near=(-164, 22), far=(74, 36), eyes="angry", amber=0.7, jaw=0.5, tip=18,
                     impact=1.0, feet=((-16, 0), (10, 0)))]
    S.append(("Punch", punch, 0, 0.12))
    post_punch = [b1_pose(lean=-18, near=(-120, 50), eyes="angry", amber=0.4, tip=10),
                  b1_pose(lean=-8, near=(-74, 84), eyes="open", tip=4),
                  b1_pose(lean=-2, near=(-40, 94), eyes="open", tip=0)]
    S.append(("PostPunch", post_punch, 0, 0.12))
    shoot = [b1_pose(lean=10, jaw=0.3, eyes="angry", near=(-10, 80), tip=-8),
             b1_pose(lean=18, jaw=0.55, eyes="angry", amber=0.6, glob=0.0, near=(0, 70), tip=-14, sx=1.03),
             b1_pose(lean=20, jaw=0.6, eyes="angry", amber=1.0, glob=0.05, near=(4, 68), tip=-16, tremble=1.0,
                     shake=2),
             b1_pose(lean=-20, jaw=0.95, eyes="angry", amber=1.0, glob=0.55, near=(-60, 80), tip=12),
             b1_pose(lean=-24, jaw=0.8, eyes="angry", amber=0.6, glob=1.0, near=(-66, 82), tip=16)]
    S.append(("Shoot", shoot, 0, 0.13))
    S.append(("PostShoot", [b1_pose(lean=-12, jaw=0.4, eyes="open", drool=1.0, near=(-50, 88), tip=8),
                            b1_pose(lean=-4, jaw=0.1, eyes="open", drool=0.6, near=(-38, 94), tip=2)], 0, 0.12))
    pre = []
    for i in range(4):
        t = i / 3
        paw = (26, 8) if i % 2 == 1 else (-6, 0)
        pre.append(b1_pose(sy=0.94 - 0.08 * t, sx=1.03 + 0.06 * t, lean=-8 - 14 * t, amber=0.4 + 0.6 * t,
                           eyes="angry", jaw=0.2, feet=((0, 0), paw), near=(-20, 60), far=(40, 60),
                           mark=1.3 + 0.5 * t, steam=0.2 + 0.25 * i, tremble=t, shake=(2 if i % 2 else -2) * t,
                           tip=-10 - 6 * t))
    S.append(("PreCharge", pre, 0, 0.15))
    charge = []
    gallop = [((-30, 6), (26, 14)), ((-8, 18), (6, 4)), ((26, 10), (-30, 4)), ((6, 4), (-8, 18))]
    for i in range(4):
        charge.append(b1_pose(sy=0.88, sx=1.08, lean=-30, amber=1.0, eyes="angry", jaw=0.45, feet=gallop[i],
                              lift=4 * (i % 2), near=(-90, 50), far=(60, 40), speed=0.8 + 0.2 * (i % 2),
                              dust=0.7 + 0.3 * (i % 2), tip=24 + 4 * (i % 2), fist="open"))
    S.append(("Charge", charge, 1, 0.07))
    post = [b1_pose(sx=0.84, sy=1.08, lean=-6, x=-14, eyes="squeeze", jaw=0.5, near=(-40, 40), far=(30, 40),
                    wall=1.0, fist="open", tip=30),
            b1_pose(sx=1.1, sy=0.9, lean=24, x=10, eyes="squeeze", jaw=0.3, near=(10, -40), far=(60, -20),
                    fist="open", tip=-20, wall=0.4),
            b1_pose(lean=6, eyes="dizzy", stars=0.0, jaw=0.2, tongue=True, near=(-30, 96), tip=-6)]
    S.append(("PostCharge", post, 0, 0.12))
    confuse = []
    for i in range(4):
        ph = 2 * math.pi * i / 4
        confuse.append(b1_pose(lean=14 * math.sin(ph), eyes="dizzy", stars=i / 4, jaw=0.25, tongue=True,
                               near=(-30 + 12 * math.sin(ph), 98), far=(30, 92), tip=10 * math.sin(ph + 1),
                               drool=1.0, sy=1.0 - 0.02 * math.cos(ph)))
    S.append(("Confuse", confuse, 1, 0.12))
    roar = [b1_pose(lean=20, eyes="angry", jaw=0.4, near=(30, -70), far=(60, -60), fist="open", amber=0.6, tip=-14),
            b1_pose(lean=-10, eyes="angry", jaw=1.0, near=(-90, -40), far=(50, -90), fist="open", amber=1.0,
                    shock=0.4, tip=16, shake=-3),
            b1_pose(lean=-12, eyes="angry", jaw=1.0, near=(-96, -34), far=(54, -86), fist="open", amber=1.0,
                    shock=1.0, tip=20, shake=3)]
    S.append(("Roar", roar, 0, 0.25))
    S.append(("Die", [("die", k) for k in range(6)], 0, 0.12))
    return S


def b1_frame(item, rng):
    pad = Pad(B1_W, B1_H)
    if isinstance(item, tuple) and item[0] == "die":
        b1_death(pad, item[1], rng)
    elif isinstance(item, tuple) and item[0] == "flip":
        _, p, kx, sgn = item
        draw_b1(pad, p, rng)
        cx = B1_CX * pad.s
        pad.img = pad.img.transform(pad.img.size, Image.AFFINE, (sgn / kx, 0, cx - sgn * cx / kx, 0, 1, 0),
                                    resample=Image.BICUBIC)
    else:
        draw_b1(pad, item, rng)
    return pad.result()


def boss01_sheet(only=None):
    frames, states = [], []
    for name, items, loop, spf in b1_frames():
        first = len(frames)
        for i, it in enumerate(items):
            if only and name not in only:
                frames.append(blank(B1_W, B1_H))
                continue
            frames.append(b1_frame(it, seeded("Boss01 %s %d" % (name, i))))
        states.append((name, first, len(frames) - 1, loop, spf))
    assert len(frames) <= 64, len(frames)
    return sheet_of(frames, 8, 8, B1_W, B1_H), states


# ---------------------------------------------------------------------------------------
# Book 01 arena pieces
# ---------------------------------------------------------------------------------------

def thud():
    """The slab the monster raises on its back during the stun: a crusted plank, top standable."""
    rng = seeded("Boss01 Thud")
    w, h = 200, 36
    pad = Pad(w, h)
    top = 3.0
    f = smooth_noise_1d(rng, 4)
    edge = [(x, top + 0.6 * f(x * 0.08)) for x in range(4, w - 3, 6)]
    under = [(w - 6, h - 12), (w - 20, h - 4), (w * 0.6, h - 7), (w * 0.35, h - 3), (18, h - 6), (6, h - 12)]
    shape = [(2, top + 3)] + edge + [(w - 2, top + 3)] + under
    m = pad.poly_mask(shape)
    pad.fill(m, (196, 156, 106))
    pad.wash(m, SEPIA, rng, opacity=0.5, offset=(0.6, 1.2), cell=8)
    pad.hatch(m, 4, 4.0, 0.8, rng, color=SEPIA, opacity=0.55)
    # ink crust dripping from its underside (it was lifted out of the monster's back)
    drip = pad.mask()
    for x, ln in ((26, 6), (70, 9), (120, 5), (160, 8), (186, 4)):
        pad.stroke_mask([(x, h - 10), (x + 0.5, h - 8 + ln * 0.5)], 5, rng, taper=0.0, taper_end=0.3, mask=drip)
    pad.poly_mask([(6, h - 13), (w - 6, h - 13), (w - 18, h - 5), (20, h - 6)], mask=drip)
    pad.fill(drip, INK)
    pad.outline(shape, 1.6, rng, wobble=0.3)
    pad.stroke([(3, top + 0.5), (w - 3, top + 0.5)], 2.4, rng, taper=0.05, wobble=0.3)
    pad.stroke([(8, top + 3.5), (w - 10, top + 3.2)], 1.4, rng, color=(214, 232, 170), taper=0.3, opacity=0.9)
    for x in (14, w - 14):                    # iron nails
        pad.fill(pad.ellipse_mask(x, 12, 2.4, 2.4), INK)
    for k in range(5):                        # moss tufts along the top
        x = 20 + k * 40 + rng.uniform(-6, 6)
        for j in range(3):
            pad.stroke([(x + j * 3, top + 1), (x + j * 3 + rng.uniform(-3, 3), top - 2.5)], 1.4, rng,
                       color=MOSS_DEEP, taper=0.3)
    return pad.result()


def boss_projectile():
    """The monster's spit: a glob of ink with an amber rim, wobbling as it flies toward +X."""
    frames = []
    for i in range(4):
        rng = seeded("Boss Projectile %d" % i)
        pad = Pad(64, 48)
        ph = 2 * math.pi * i / 4
        cx, cy = 38, 24
        pts = []
        for k in range(40):
            a = 2 * math.pi * k / 40
            r = 1 + 0.08 * math.sin(3 * a + ph) + 0.05 * math.sin(5 * a - ph)
            rx = 17 * (1 + 0.06 * math.sin(ph)) * (1.25 if math.cos(a) < 0 else 1.0)
            ry = 14 * (1 - 0.06 * math.sin(ph))
            pts.append((cx + math.cos(a) * rx * r, cy + math.sin(a) * ry * r))
        m = pad.poly_mask(pts)
        # a trailing tail and droplets behind it (toward -X)
        pad.stroke_mask([(cx - 14, cy), (cx - 26, cy + 2 * math.sin(ph)), (cx - 33, cy + 3 * math.sin(ph))], 10, rng,
                        taper=0.0, taper_end=1.0, min_w=0.1, mask=m)
        for k, (dx, dy, r) in enumerate(((-40, -7, 3.0), (-47, 6, 2.4), (-54, -1, 1.8))):
            pad.ellipse_mask(cx + dx + 2 * math.sin(ph + k), cy + dy, r, r, mask=m)
        glow(pad, m, AMBER, 3.0, 0.9)
        pad.fill(dilate(m, 1.6 * pad.s), RED)
        pad.fill(m, INK)
        pad.fill(pad.ellipse_mask(cx + 1, cy - 1, 9, 7).filter(ImageFilter.GaussianBlur(3 * pad.s)), INK_SOFT, 0.9)
        C.gloss(pad, cx + 2, cy, 11, 8, rng, -150, -95, 2.0)
        pad.fill(pad.ellipse_mask(cx + 8, cy - 5, 2.2, 1.8), WHITE)
        frames.append(pad.result())
    return sheet_of(frames, 4, 1, 64, 48)


def speedlines():
    """Full-screen ink focus lines around the edges, the middle left clear; four frames loop."""
    w, h = 1280, 720
    frames = []
    for i in range(4):
        rng = seeded("Speedlines %d" % i)
        pad = Pad(w, h, ss=2)
        m = pad.mask()
        cx, cy = w / 2, h / 2
        n = 150
        for k in range(n):
            a = 2 * math.pi * (k + rng.uniform(-0.4, 0.4)) / n
            dx, dy = math.cos(a), math.sin(a)
            # distance from the centre to the screen edge along this ray
            t_edge = min(abs((w / 2 + 30) / dx) if dx else 1e9, abs((h / 2 + 30) / dy) if dy else 1e9)
            inner = t_edge * rng.uniform(0.62, 0.86)
            if rng.random() < 0.25:
                continue
            p0 = (cx + dx * t_edge, cy + dy * t_edge)
            p1 = (cx + dx * inner, cy + dy * inner)
            width = rng.uniform(3.0, 9.0) * (t_edge / 500.0)
            pad.stroke_mask([p0, p1], width, rng, taper=0.0, taper_end=1.0, min_w=0.05, wobble=0.6, mask=m)
        # a soft ink shadow creeping in from the corners
        vign = ImageChops.invert(radial(pad.W, pad.H, cx * pad.s, cy * pad.s, 330 * pad.s, 760 * pad.s, power=1.4))
        pad.fill(vign, INK, 0.25)
        pad.fill(m, INK, 0.9)
        frames.append(pad.result())
    return sheet_of(frames, 4, 1, w, h)


def canopy_frame(k, clumps, leaves):
    """The arena's overhanging canopy; k = 0 at rest, 1..3 shaking."""
    rng = seeded("Canopy %d" % k)
    w, h = 1800, 250
    pad = Pad(w, h, ss=2)
    shake = 0.0 if k == 0 else 1.0
    # boughs across the top
    wood = pad.mask()
    for y0, y1, wd in ((22, 40, 26), (60, 30, 16)):
        pts = [(x, lerp(y0, y1, x / w) + 8 * math.sin(x * 0.01 + y0) + shake * 3 * math.sin(x * 0.02 + k * 2.1))
               for x in range(-20, w + 21, 30)]
        pad.stroke_mask(pts, wd, rng, taper=0.0, wobble=1.0, mask=wood)
    pad.fill(wood, SEPIA)
    pad.hatch(wood, 10, 5.0, 1.2, rng, color=INK, opacity=0.5)
    # foliage clumps in two layers: the far ones paler
    for layer in (0, 1):
        m = pad.mask()
        for (x, y, rx, ry, ph, lay) in clumps:
            if lay != layer:
                continue
            dx = shake * 7 * math.sin(ph + k * 2.1)
            dy = shake * 3 * math.cos(ph * 1.3 + k * 2.1)
            M.leaf_clump(pad, x + dx, y + dy, rx, ry, random.Random(int(ph * 1000)), m)
        if layer == 0:
            pad.fill(m, (120, 150, 126))
            pad.wash(m, TEAL_PALE, rng, opacity=0.5, cell=20)
        else:
            edge = ImageChops.subtract(dilate(m, 3 * pad.s), m)
            pad.fill(m, MOSS_DEEP)
            pad.wash(m, MOSS, rng, opacity=0.7, cell=24, offset=(-2, -3))
            pad.hatch(ImageChops.multiply(m, pad.rect_mask(0, 100, w, h)), 35, 6.0, 1.2, rng, color=INK, opacity=0.35)
            pad.fill(edge, INK)
    # vines hanging from the canopy
    for x, ln, ph in leaves[:9]:
        sway = shake * 8 * math.sin(ph + k * 2.1)
        pts = quad((x, 140), (x + sway * 0.5, 140 + ln * 0.5), (x + sway, 140 + ln), 10)
        pad.stroke(pts, 3.0, rng, color=MOSS_DEEP, taper=0.0, taper_end=0.6)
        for j in range(2, 10, 3):
            q = pts[j]
            leaf = ellipse_pts(q[0] + 6, q[1], 7, 3.5, 14, angle=30)
            pad.fill(pad.poly_mask(leaf), MOSS)
            pad.outline(leaf, 1.2, rng)
    # falling leaves while it shakes
    if k > 0:
        for j, (x, ln, ph) in enumerate(leaves[9:]):
            y = 170 + ((ph * 40 + k * 22) % 70)
            xx = x + 10 * math.sin(ph + k)
            leaf = ellipse_pts(xx, y, 8, 4, 14, angle=(ph * 57 + k * 40) % 180)
            pad.fill(pad.poly_mask(leaf), MOSS if j % 2 else SUN)
            pad.outline(leaf, 1.2, rng)
    return pad.result()


def canopy():
    rng = seeded("Canopy layout")
    clumps = []
    x = -40
    while x < 1840:
        for lay in (0, 1):
            y = rng.uniform(40, 90) if lay == 0 else rng.uniform(70, 130)
            clumps.append((x + rng.uniform(-20, 20) + lay * 40, y, rng.uniform(70, 110), rng.uniform(40, 60),
                           rng.uniform(0, 6.28), lay))
        x += rng.uniform(90, 130)
    leaves = [(rng.uniform(60, 1740), rng.uniform(30, 80), rng.uniform(0, 6.28)) for _ in range(15)]
    frames = [canopy_frame(k, clumps, leaves) for k in range(4)]
    return sheet_of(frames, 1, 4, 1800, 250)


def inkblob02_frame(k):
    """The ink barrier at the arena's exit: 0..3 wobble, 4..9 melt away (9 empty)."""
    rng = seeded("InkBlob02 %d" % k)
    w, h = 140, 300
    pad = Pad(w, h)
    G = h - 4
    melt = 0.0 if k < 4 else (k - 4) / 5.0
    if melt >= 1.0:
        return pad.result()
    ph = 2 * math.pi * (k % 4) / 4
    top_h = (h - 24) * (1 - smoothstep(melt))
    pts = []
    for i in range(41):
        t = i / 40
        y = G - top_h * t
        wob = 6 * math.sin(t * 7 + ph) * (0.3 + t)
        half = 52 * (1 - 0.25 * t) + 4 * math.sin(t * 11 - ph)
        pts.append((w / 2 - half + wob, y))
    rpts = []
    for i in range(41):
        t = i / 40
        y = G - top_h * t
        wob = 6 * math.sin(t * 7 + ph) * (0.3 + t)
        half = 52 * (1 - 0.25 * t) + 4 * math.sin(t * 9 + ph)
        rpts.append((w / 2 + half + wob, y))
    crown = quad(pts[-1], (w / 2 + 8 * math.sin(ph), G - top_h - 30 * (1 - melt)), rpts[-1], 12)
    shape = pts + crown[1:-1] + rpts[::-1]
    m = pad.poly_mask(shape)
    pool_w = 62 + 30 * melt
    pad.poly_mask(ellipse_pts(w / 2, G - 2, pool_w, 6 + 4 * melt, 30), mask=m)
    for j, x in enumerate((34, 62, 96, 110)):        # runs of ink down its face
        y = G - top_h * (0.5 + 0.12 * j)
        ln = 18 + 10 * ((k + j) % 3)
        pad.stroke_mask([(x, y), (x + 1, y + ln)], 6, rng, taper=0.0, taper_end=0.3, mask=m)
    if melt > 0:
        a = m.copy()
        goo = pad.noise(9.0, 4040, 0, 255)
        keep = goo.point(lambda v, th=int(20 + 150 * melt * melt): 255 if v > th else 0)
        keep = ImageChops.lighter(keep, pad.rect_mask(0, G - 14, w, h))
        m = ImageChops.multiply(a, keep.filter(ImageFilter.GaussianBlur(0.8 * pad.s)))
    pad.fill(m, INK, 1.0 - 0.5 * max(0.0, melt - 0.5) * 2)
    sheen = pad.ellipse_mask(w / 2 - 14, G - top_h * 0.6, 20, top_h * 0.3)
    pad.fill(ImageChops.multiply(sheen.filter(ImageFilter.GaussianBlur(8 * pad.s)), m), INK_SOFT, 0.9)
    if melt < 0.5:
        arc = [(w / 2 - 36 + 3 * math.sin(t * 7 + ph), G - top_h * t) for t in [0.25 + 0.05 * j for j in range(10)]]
        pad.stroke(arc, 2.0, rng, color=WHITE, taper=0.45, opacity=0.85 * (1 - 2 * melt))
        # eyes in the ink, watching
        for ex, ey in ((w / 2 - 14, G - top_h * 0.78), (w / 2 + 12, G - top_h * 0.8)):
            if k == 2:
                pad.stroke([(ex - 6, ey), (ex + 6, ey)], 2.2, rng, color=WHITE)
            else:
                pad.fill(pad.ellipse_mask(ex, ey, 6, 7), WHITE, 1 - 2 * melt)
                pad.fill(pad.ellipse_mask(ex - 2, ey + 1, 2.4, 3), INK)
    return pad.result()


def inkblob02():
    frames = [inkblob02_frame(k) for k in range(10)]
    return sheet_of(frames, 8, 2, 140, 300)


def danger_rim(pad, m):
    """The faint amber halo that marks a falling object as one that hurts."""
    glow(pad, m, AMBER, 3.0, 0.8)


def spammable(index):
    rng = seeded("Spammable%d" % index)
    if index == 1:                            # acorn
        pad = Pad(64, 76)
        nut = ellipse_pts(32, 46, 20, 24, 36)
        cap = [(8, 36)] + [(32 - math.cos(math.pi * i / 20) * 24, 30 - math.sin(math.pi * i / 20) * 16)
                           for i in range(21)] + [(56, 36)]
        danger_rim(pad, ImageChops.lighter(pad.poly_mask(nut), pad.poly_mask(cap)))
        pad.fill(pad.poly_mask(nut), (178, 120, 62))
        pad.wash(pad.poly_mask(ellipse_pts(38, 50, 12, 18, 24)), SEPIA, rng, opacity=0.7)
        pad.outline(nut, 1.8, rng)
        pad.fill(pad.poly_mask(cap), SEPIA)
        pad.hatch(pad.poly_mask(cap), 45, 4, 1.0, rng, cross=True, opacity=0.7)
        pad.outline(cap, 1.8, rng)
        pad.stroke([(32, 15), (34, 6), (39, 3)], 3.2, rng, taper=0.0, taper_end=0.5)
        pad.stroke([(24, 40), (22, 56)], 2.0, rng, color=WHITE, opacity=0.8, taper=0.4)
    elif index == 2:                          # pinecone
        pad = Pad(64, 88)
        body = ellipse_pts(32, 48, 22, 34, 36)
        danger_rim(pad, pad.poly_mask(body))
        pad.fill(pad.poly_mask(body), SEPIA)
        for row in range(7):
            y = 20 + row * 9
            half = 22 * math.sin(math.pi * (y - 14) / 68)
            for j in range(-2, 3):
                x = 32 + j * half * 0.4 + (4 if row % 2 else 0)
                if abs(x - 32) > half:
                    continue
                scale_pts = [(x - 6, y), (x, y + 8), (x + 6, y), (x, y - 2)]
                pad.fill(pad.poly_mask(scale_pts), SEPIA_LIGHT)
                pad.outline(scale_pts, 1.2, rng)
        pad.outline(body, 1.8, rng)
        pad.stroke([(32, 15), (31, 4)], 3.0, rng, taper=0.0, taper_end=0.5)
    elif index == 3:                          # a broken branch chunk
        pad = Pad(92, 60)
        log = [(8, 22), (30, 14), (70, 12), (86, 18), (86, 40), (66, 46), (28, 48), (6, 40)]
        danger_rim(pad, pad.poly_mask(log))
        pad.fill(pad.poly_mask(log), (150, 108, 68))
        pad.hatch(pad.poly_mask(log), 4, 4.5, 1.0, rng, color=SEPIA, opacity=0.8)
        end = ellipse_pts(82, 29, 7, 13, 24)
        pad.fill(pad.poly_mask(end), SEPIA_LIGHT)
        pad.stroke(ellipse_pts(82, 29, 3.5, 7, 18), 1.0, rng, closed=True, color=SEPIA)
        pad.outline(log, 1.8, rng)
        pad.outline(end, 1.4, rng)
        pad.stroke([(30, 14), (24, 4), (16, 2)], 4.0, rng, taper=0.0, taper_end=0.6)
        for x in (6, 10):                     # splintered end
            pad.stroke([(x, 24), (x - 5, 32), (x + 1, 40)], 1.5, rng)
        leaf = ellipse_pts(16, 6, 8, 4, 14, angle=-20)
        pad.fill(pad.poly_mask(leaf), MOSS)
        pad.outline(leaf, 1.1, rng)
    elif index == 4:                          # an inkpot, ink slopping out
        pad = Pad(68, 76)
        pot = [(14, 30), (54, 30), (60, 64), (8, 64)]
        neck = rect_pts(24, 16, 44, 31)
        shape = ImageChops.lighter(pad.poly_mask(pot), pad.poly_mask(neck))
        danger_rim(pad, shape)
        pad.fill(pad.poly_mask(pot), (200, 214, 222))
        pad.fill(pad.poly_mask([(14, 42), (54, 42), (60, 64), (8, 64)]), INK)
        pad.fill(pad.poly_mask(neck), (200, 214, 222))
        pad.outline(pot, 1.8, rng)
        pad.outline(neck, 1.6, rng)
        pad.stroke([(20, 36), (16, 58)], 2.2, rng, color=WHITE, taper=0.4)
        spill = pad.mask()
        pad.stroke_mask([(34, 16), (38, 8), (46, 4)], 7, rng, taper=0.0, taper_end=0.8, mask=spill)
        for x, y, r in ((50, 6, 3.0), (56, 12, 2.2), (44, 2, 1.8)):
            pad.ellipse_mask(x, y, r, r, mask=spill)
        pad.fill(spill, INK)
        label = rect_pts(20, 46, 48, 58)
        pad.fill(pad.poly_mask(label), PAPER_LIGHT)
        pad.outline(label, 1.0, rng)
        pad.stroke([(24, 52), (44, 52)], 1.2, rng)
    else:                                     # a drifting leaf: harmless, soft and pale, no halo
        pad = Pad(80, 60)
        blade = [(8, 44)]
        for i in range(1, 14):
            t = i / 14
            blade.append((8 + 64 * t, 44 - 34 * t - 12 * math.sin(math.pi * t)))
        blade.append((72, 10))
        for i in range(13, 0, -1):
            t = i / 14
            blade.append((8 + 64 * t + 4, 44 - 34 * t + 8 * math.sin(math.pi * t)))
        pad.fill(pad.poly_mask(blade), (200, 226, 168))
        pad.wash(pad.poly_mask(blade), MOSS, rng, opacity=0.35, cell=10)
        pad.outline(blade, 1.2, rng, color=MOSS_DEEP, wobble=0.2)
        pad.stroke(quad((6, 48), (40, 34), (72, 10), 12), 1.3, rng, color=MOSS_DEEP, taper=0.2)
        for t in (0.3, 0.5, 0.7):
            x, y = 6 + 66 * t, 48 - 38 * t
            pad.stroke([(x, y), (x + 6, y - 9)], 0.9, rng, color=MOSS_DEEP, taper=0.3)
            pad.stroke([(x, y), (x + 9, y + 3)], 0.9, rng, color=MOSS_DEEP, taper=0.3)
        pad.stroke([(20, 30), (40, 20)], 1.6, rng, color=WHITE, opacity=0.8, taper=0.4)
    return pad.result()


# ---------------------------------------------------------------------------------------
# Boss health bars (interface art, 72 pixels per unit)
# ---------------------------------------------------------------------------------------
BAR_W = 363             # 5.04 units: the damage overlay's width
BAR_H = 20
SHIELD_W = 180          # 2.5 units
SHIELD_H = 16


def bar_frame(name, band_w, band_h, w, h, book, fill, gleam, shield=False):
    rng = seeded(name)
    pad = Pad(w, h)
    cx, cy = w / 2, h / 2
    x0, x1 = cx - band_w / 2, cx + band_w / 2
    y0, y1 = cy - band_h / 2, cy + band_h / 2
    rim = INK if book == 1 else BRASS_DEEP
    frame = M.deckled_rect(x0 - 5, y0 - 5, x1 + 5, y1 + 5, rng, rough=1.0 if book == 1 else 0.3, corner=6)
    pad.fill(pad.poly_mask(frame), rim)
    if book == 2:
        pad.fill(pad.poly_mask(M.deckled_rect(x0 - 3, y0 - 3, x1 + 3, y1 + 3, rng, rough=0.2, corner=4)), BRASS)
        pad.outline(frame, 1.2, rng, wobble=0.1)
        for x in (x0 - 1.5, x1 + 1.5):
            pad.fill(pad.ellipse_mask(x, cy, 1.3, 1.3), INK)
    band = pad.rect_mask(x0, y0, x1, y1)
    pad.fill(band, fill)
    pad.wash(pad.rect_mask(x0, y0, x1, y0 + band_h * 0.55), gleam, rng, opacity=0.7, offset=(0, 0), blur=1.2,
             grain=0.3, edge=0.0, cell=5)
    pad.hatch(pad.rect_mask(x0, y1 - band_h * 0.35, x1, y1), 120, 3.0, 0.7, rng, opacity=0.35)
    pad.stroke([(x0 + 4, y0 + 3), (x1 - 6, y0 + 2.8)], 1.3, rng, color=WHITE, opacity=0.6, taper=0.3)
    # end pieces in the margin: ink curls (Book 01) or brass rivet caps (Book 02)
    for sgn in (-1, 1):
        ex = cx + sgn * (band_w / 2 + 5)
        if book == 1:
            curl = quad((ex, cy - 6), (ex + sgn * 9, cy - 12), (ex + sgn * 8, cy + 2), 10)
            pad.stroke(curl, 3.2, rng, taper=0.0, taper_end=0.8)
            pad.fill(pad.ellipse_mask(ex + sgn * 5, cy + 4, 2.5, 2.5), INK)
        else:
            cap = gear_pts(ex + sgn * 5, cy, 7, 8, 0.22)
            pad.fill(pad.poly_mask(cap), BRASS)
            pad.outline(cap, 1.0, rng, wobble=0.1)
            pad.fill(pad.ellipse_mask(ex + sgn * 5, cy, 2.2, 2.2), AMBER if not shield else TEAL_PALE)
    return apply_grain(pad.result(), rng, 6)


def bar_overlay(name, band_w, band_h, color, dark, glass=False):
    rng = seeded(name)
    pad = Pad(band_w, band_h + 2)
    pad.fill(pad.rect_mask(0, 0, band_w, band_h + 2), color)
    pad.hatch(pad.rect_mask(0, 0, band_w, band_h + 2), 60, 3.2, 0.8, rng, color=dark, opacity=0.6)
    if glass:
        for k in range(6):
            x = 15 + k * band_w / 6
            pad.stroke([(x, 0), (x + 6, band_h * 0.5), (x + 2, band_h + 2)], 1.0, rng, color=TEAL_PALE, opacity=0.8)
    pad.stroke([(2, 3.5), (band_w - 2, 3.8)], 1.2, rng, color=WHITE, opacity=0.4, taper=0.05)
    return pad.result()


# =======================================================================================
# Book 02: the clockwork machine. 320 x 320 frames (3.2 x 3.2 units) centred on the
# machine; it faces the viewer, so only the code's mirroring changes nothing but the lamps.
# The same sheet is drawn in four looks: the rest look and the laser, crush and confused
# modes the code swaps in (the mode sheets share the grid, the frame size and the states).
# =======================================================================================
B2 = 320
B2_C = 160.0
B2_BOX = (48.0, 62.0, 272.0, 276.0)        # the armoured body (x0, y0, x1, y1) at rest
PANEL_W, PANEL_H = 84, 56
PANEL_C = (160.0, 226.0)                    # the chest gauge's centre in the frame

def b2_mode_colors(mode):
    if mode == "laser":
        return dict(lens=RED, lamp=RED, glow=0.9, core=(255, 214, 200))
    if mode == "crush":
        return dict(lens=AMBER, lamp=AMBER, glow=0.9, core=(255, 240, 200))
    if mode == "confused":
        return dict(lens=(120, 130, 150), lamp=(90, 96, 110), glow=0.0, core=(200, 206, 216))
    return dict(lens=(120, 196, 190), lamp=(120, 196, 190), glow=0.55, core=(230, 250, 246))


def b2_pose(**kw):
    p = dict(bob=0.0, tilt=0.0, open=1.0, gear=0.0, lamp=1.0, sparks=0.0, steam=0.0, stars=-1.0, shake=0.0,
             squash=1.0, lens_on=1.0, brow=0.0, flash=False)
    p.update(kw)
    return p


def b2_body(pad, p, mode, rng):
    col = b2_mode_colors(mode)
    x0, y0, x1, y1 = B2_BOX
    dy = p["bob"]
    sx = p["shake"]
    sq = p["squash"]
    cy_box = (y0 + y1) / 2
    def T(x, y):
        # squash about the bottom edge, then tilt about the centre
        yy = y1 - (y1 - y) * sq
        q = rot((x - B2_C, yy - B2_C), p["tilt"])
        return (B2_C + q[0] + sx, B2_C + q[1] + dy)

    def box(a, b, c, d):
        return [T(a, b), T(c, b), T(c, d), T(a, d)]

    # side gears behind the body
    for sgn in (-1, 1):
        gx = B2_C + sgn * 112
        c = T(gx, 150)
        g = gear_pts(c[0], c[1], 36, 12, 0.2, p["gear"] * sgn * 0.52 + (0.13 if sgn > 0 else 0))
        pad.fill(pad.poly_mask(g), BRASS_DEEP)
        pad.outline(g, 1.6, rng, wobble=0.2)
        pad.fill(pad.ellipse_mask(c[0], c[1], 18, 18), BRASS)
        pad.outline(ellipse_pts(c[0], c[1], 18, 18, 30), 1.4, rng)
        for k in range(5):
            a = p["gear"] * sgn * 3.0 + k * 2 * math.pi / 5
            pad.stroke([c, (c[0] + math.cos(a) * 16, c[1] + math.sin(a) * 16)], 2.2, rng, color=INK, taper=0.0)
        pad.fill(pad.ellipse_mask(c[0], c[1], 5, 5), INK)
    # the crest: brass fins that rise when it activates
    o = p["open"]
    for k, (fx, fh) in enumerate(((-70, 30), (-36, 44), (0, 54), (36, 44), (70, 30))):
        h = fh * (0.35 + 0.65 * o)
        fin = [T(B2_C + fx - 11, y0 + 6), T(B2_C + fx - 4, y0 - h), T(B2_C + fx + 4, y0 - h), T(B2_C + fx + 11, y0 + 6)]
        pad.fill(pad.poly_mask(fin), BRASS if k % 2 == 0 else BRASS_DEEP)
        pad.outline(fin, 1.5, rng, wobble=0.15)
    # the armoured body
    body = box(x0, y0, x1, y1)
    bm = pad.poly_mask(body)
    pad.fill(bm, SLATE)
    pad.wash(pad.poly_mask(box(x0, y0, x1, y0 + 60)), SLATE_PALE, rng, opacity=0.45, cell=18)
    pad.hatch(pad.poly_mask(box(x0, y1 - 70, x1, y1)), 60, 5.0, 1.1, rng, color=SLATE_DEEP, opacity=0.7)
    pad.hatch(pad.poly_mask(box(x1 - 40, y0, x1, y1)), 120, 5.0, 1.0, rng, color=SLATE_DEEP, opacity=0.6)
    # brass bands and rivets
    for yb in (y0 + 10, y1 - 12):
        band = box(x0 - 4, yb - 7, x1 + 4, yb + 7)
        pad.fill(pad.poly_mask(band), BRASS)
        pad.hatch(pad.poly_mask(band), 90, 6.0, 0.8, rng, color=BRASS_DEEP, opacity=0.6)
        pad.outline(band, 1.3, rng, wobble=0.1)
        for k in range(8):
            q = T(x0 + 10 + k * (x1 - x0 - 20) / 7, yb)
            pad.fill(pad.ellipse_mask(q[0], q[1], 2.4, 2.4), INK)
    pad.outline(body, 2.4, rng, wobble=0.3, passes=2)
    # the great lens (its eye), behind a brass bezel; brow shutters close over it
    lc = T(B2_C, 128)
    R = 46
    bez = ellipse_pts(lc[0], lc[1], R + 12, R + 12, 48)
    pad.fill(pad.poly_mask(bez), BRASS)
    for k in range(12):
        a = 2 * math.pi * k / 12
        pad.stroke([(lc[0] + math.cos(a) * (R + 4), lc[1] + math.sin(a) * (R + 4)),
                    (lc[0] + math.cos(a) * (R + 10), lc[1] + math.sin(a) * (R + 10))], 1.6, rng, color=BRASS_DEEP)
    pad.outline(bez, 1.8, rng, wobble=0.15)
    lens = pad.ellipse_mask(lc[0], lc[1], R, R)
    on = p["lens_on"] * p["lamp"]
    pad.fill(lens, INK)
    if on > 0 and col["glow"] > 0:
        glow(pad, pad.ellipse_mask(lc[0], lc[1], R * 0.7, R * 0.7), col["lens"], 10, col["glow"] * on)
    inner = pad.ellipse_mask(lc[0], lc[1], R * 0.62, R * 0.62)
    pad.fill(inner, col["lens"], 0.35 + 0.65 * on)
    pad.fill(pad.ellipse_mask(lc[0], lc[1], R * 0.28, R * 0.28), col["core"], 0.3 + 0.7 * on)
    if mode == "confused" or p["stars"] >= 0:
        sp = spiral_eye(pad, lc[0], lc[1], R * 0.55, rng, turns=2.4, phase=max(0.0, p["stars"]) * 6.28)
        pad.fill(sp, INK, 0.9)
        cr = pad.mask()
        pad.stroke_mask([(lc[0] - 10, lc[1] - R + 4), (lc[0] - 2, lc[1] - 18), (lc[0] - 14, lc[1] - 4),
                         (lc[0] - 4, lc[1] + 10)], 1.6, rng, mask=cr)
        pad.fill(cr, WHITE, 0.9)
    else:
        # the iris ring and the reticle
        pad.stroke(ellipse_pts(lc[0], lc[1], R * 0.45, R * 0.45, 32), 1.4, rng, closed=True, color=INK, opacity=0.7)
        for a in (0, 90, 180, 270):
            d = (math.cos(math.radians(a)), math.sin(math.radians(a)))
            pad.stroke([(lc[0] + d[0] * R * 0.5, lc[1] + d[1] * R * 0.5), (lc[0] + d[0] * R * 0.8, lc[1] + d[1] * R * 0.8)],
                       1.6, rng, color=INK, opacity=0.8, taper=0.1)
    C.gloss(pad, lc[0], lc[1], R * 0.8, R * 0.8, rng, -150, -110, 3.0)
    pad.fill(pad.ellipse_mask(lc[0] - R * 0.35, lc[1] - R * 0.4, 5, 4), WHITE, 0.9)
    pad.outline(ellipse_pts(lc[0], lc[1], R, R, 48), 1.8, rng, wobble=0.1)
    # brow shutters: half closed at rest (o = 0), angled down in crush mode
    cover = 1 - o
    br = p["brow"] + (16 if mode == "crush" else 0) + (-10 if mode == "confused" else 0)
    for sgn in (-1, 1):
        top_y = 128 - R - 14
        low = top_y + 16 + cover * 50
        lid = [T(B2_C + sgn * 4, top_y + br * 0.2 + cover * 30), T(B2_C + sgn * (R + 22), top_y - br * 0.6),
               T(B2_C + sgn * (R + 22), low - br * 0.6), T(B2_C + sgn * 4, low + br * 0.6 + cover * 20)]
        pad.fill(pad.poly_mask(lid), SLATE_DEEP)
        pad.hatch(pad.poly_mask(lid), 20, 4.0, 0.8, rng, color=INK, opacity=0.5)
        pad.outline(lid, 1.6, rng, wobble=0.1)
    # the chest gauge's housing (the Panel child sits over it)
    pc = T(*PANEL_C)
    housing = [T(PANEL_C[0] - PANEL_W / 2 - 6, PANEL_C[1] - PANEL_H / 2 - 6),
               T(PANEL_C[0] + PANEL_W / 2 + 6, PANEL_C[1] - PANEL_H / 2 - 6),
               T(PANEL_C[0] + PANEL_W / 2 + 6, PANEL_C[1] + PANEL_H / 2 + 6),
               T(PANEL_C[0] - PANEL_W / 2 - 6, PANEL_C[1] + PANEL_H / 2 + 6)]
    pad.fill(pad.poly_mask(housing), BRASS_DEEP)
    pad.outline(housing, 1.6, rng, wobble=0.1)
    face = [T(PANEL_C[0] - PANEL_W / 2, PANEL_C[1] - PANEL_H / 2), T(PANEL_C[0] + PANEL_W / 2, PANEL_C[1] - PANEL_H / 2),
            T(PANEL_C[0] + PANEL_W / 2, PANEL_C[1] + PANEL_H / 2), T(PANEL_C[0] - PANEL_W / 2, PANEL_C[1] + PANEL_H / 2)]
    pad.fill(pad.poly_mask(face), SLATE_DEEP)
    # mode lamps on both sides of the gauge
    for sgn in (-1, 1):
        for k in range(2):
            q = T(PANEL_C[0] + sgn * (PANEL_W / 2 + 30), PANEL_C[1] - 12 + k * 24)
            lm = pad.ellipse_mask(q[0], q[1], 7, 7)
            lit = on * (1.0 if (k + int(p["gear"] * 4)) % 2 == 0 or mode == "rest" else 0.45)
            if col["glow"] > 0:
                glow(pad, lm, col["lamp"], 5, 0.8 * lit)
            pad.fill(lm, col["lamp"], 0.35 + 0.65 * lit)
            pad.outline(ellipse_pts(q[0], q[1], 7, 7, 20), 1.3, rng)
            pad.fill(pad.ellipse_mask(q[0] - 2, q[1] - 2.5, 2, 1.6), WHITE, 0.8)
    # mode marks on the gauge face (the rest look shows a plain dial)
    if mode == "laser":
        for k in range(3):
            x = pc[0] - 20 + k * 20
            pad.stroke([(x, pc[1] - 18), (x, pc[1] + 18)], 4.0, rng, color=RED, taper=0.2)
    elif mode == "crush":
        tri = [(pc[0] - 22, pc[1] - 10), (pc[0] + 22, pc[1] - 10), (pc[0], pc[1] + 18)]
        pad.fill(pad.poly_mask(tri), AMBER)
        pad.outline(tri, 1.4, rng)
        pad.stroke([(pc[0] - 26, pc[1] - 18), (pc[0] + 26, pc[1] - 18)], 3.0, rng, color=AMBER)
    else:
        dial = ellipse_pts(pc[0], pc[1] + 6, 24, 24, 30)
        arc = [(pc[0] + math.cos(math.radians(a)) * 22, pc[1] + 6 + math.sin(math.radians(a)) * 22)
               for a in range(200, 341, 10)]
        pad.stroke(arc, 2.0, rng, color=PAPER_LIGHT, taper=0.1)
        ang = math.radians(230 + 80 * (0.5 + 0.5 * math.sin(p["gear"] * 6.28)))
        pad.stroke([(pc[0], pc[1] + 6), (pc[0] + math.cos(ang) * 20, pc[1] + 6 + math.sin(ang) * 20)], 2.0, rng,
                   color=col["lamp"] if mode != "confused" else PAPER_LIGHT)
    # the crushing foot: a heavy plate under the body
    foot = box(x0 + 10, y1, x1 - 10, y1 + 14)
    pad.fill(pad.poly_mask(foot), SLATE_DEEP)
    pad.hatch(pad.poly_mask(foot), 90, 8.0, 1.0, rng, color=INK, opacity=0.6)
    pad.outline(foot, 1.8, rng)
    # effects
    if p["steam"] > 0:
        puffs = []
        for sgn in (-1, 1):
            for j in range(3):
                u = (p["steam"] + j * 0.33) % 1.0
                q = T(B2_C + sgn * 100, y0 + 4)
                C.steam_puff(pad, q[0] + sgn * 14 * u, q[1] - 8 - 40 * u, 7 + 10 * u, rng, puffs, opacity=1 - u * 0.7)
        C.draw_puffs(pad, puffs, rng)
    if p["sparks"] > 0:
        sr = random.Random(int(p["sparks"] * 977))
        for k in range(6):
            q = T(sr.uniform(x0, x1), sr.uniform(y0, y1))
            sp = star_pts(q[0], q[1], 9 * p["sparks"], 3, 4, rot_deg=sr.uniform(0, 90))
            pad.fill(pad.poly_mask(sp), (255, 226, 150))
            pad.outline(sp, 1.0, rng, color=AMBER)
    if p["stars"] >= 0:
        c = T(B2_C, y0 - 30)
        for k in range(4):
            a = 2 * math.pi * (p["stars"] + k / 4)
            dizzy_star(pad, c[0] + math.cos(a) * 90, c[1] + math.sin(a) * 16, 12 if math.sin(a) > 0 else 8.5, rng)


def draw_b2(pad, p, mode, rng):
    b2_body(pad, p, mode, rng)
    if p["flash"]:
        C.flash_silhouette(pad, rim=AMBER)


def b2_death(pad, k, mode, rng):
    if k < 2:
        draw_b2(pad, b2_pose(tilt=(-6 if k == 0 else 8), sparks=1.0, steam=0.3 + 0.4 * k, lens_on=0.4,
                             stars=0.0 if mode == "confused" else -1.0, shake=(-4 if k else 4)), mode, rng)
        return
    t = (k - 2) / 5.0                               # 0 .. 1 over the last six frames
    whole = Pad(pad.w, pad.h, ss=pad.s)
    draw_b2(whole, b2_pose(tilt=4, lens_on=0.0, open=0.4), mode, random.Random(29))
    s = pad.s
    src = whole.img
    # six shards fly apart, turn and fall, fading on the last frames
    cuts = [((40, 20), (160, 20), (150, 140), (40, 130)), ((160, 20), (290, 20), (290, 140), (150, 140)),
            ((10, 130), (150, 140), (140, 230), (10, 220)), ((150, 140), (310, 140), (310, 230), (140, 230)),
            ((30, 220), (160, 230), (160, 300), (30, 300)), ((160, 230), (300, 220), (300, 300), (160, 300))]
    dirs = [(-70, -90, -40), (80, -80, 35), (-110, -20, -60), (100, -30, 55), (-60, 30, -25), (70, 40, 30)]
    for poly, (vx, vy, spin) in zip(cuts, dirs):
        m = Image.new("L", src.size, 0)
        ImageDraw.Draw(m).polygon([(x * s, y * s) for x, y in poly], fill=255)
        piece = Image.new("RGBA", src.size, (0, 0, 0, 0))
        piece.paste(src, (0, 0), ImageChops.multiply(m, src.getchannel("A")))
        cx = sum(x for x, _ in poly) / 4 * s
        cy = sum(y for _, y in poly) / 4 * s
        u = t
        dx, dy = vx * u * 0.9 * s, (vy * u + 160 * u * u) * 0.9 * s
        piece = piece.rotate(spin * u, resample=Image.BICUBIC, center=(cx, cy))
        piece = piece.transform(piece.size, Image.AFFINE, (1, 0, -dx, 0, 1, -dy), resample=Image.BILINEAR)
        fade = 1.0 if t < 0.6 else max(0.0, 1 - (t - 0.6) / 0.4)
        pad.img.alpha_composite(scale_alpha(piece, fade) if fade < 1 else piece)
    # the blast between them
    if t < 0.7:
        r = 40 + 120 * t
        fl = star_pts(B2_C, 150, r, r * 0.55, 9, rot_deg=10 * k)
        a = 1 - t / 0.7
        glow(pad, pad.poly_mask(fl), AMBER, 10, a)
        pad.fill(pad.poly_mask(fl), (255, 226, 150), a * 0.9)
        pad.fill(pad.poly_mask(star_pts(B2_C, 150, r * 0.5, r * 0.3, 9)), WHITE, a)
    puffs = []
    pr = random.Random(77)
    for j in range(7):
        a = 2 * math.pi * j / 7 + pr.uniform(-0.3, 0.3)
        d = 30 + 110 * t
        C.steam_puff(pad, B2_C + math.cos(a) * d, 150 + math.sin(a) * d * 0.7 - 30 * t, 14 + 16 * t, rng, puffs,
                     opacity=max(0.0, 1 - t) * 0.9)
    C.draw_puffs(pad, puffs, rng)


def b2_frames():
    S = []
    S.append(("Idle", [b2_pose(bob=3 * math.sin(2 * math.pi * i / 6), gear=i / 6, lamp=0.8 + 0.2 * math.cos(i))
                       for i in range(6)], 1, 0.12))
    S.append(("Activate", [b2_pose(open=o, gear=i / 6, lens_on=l, brow=b, shake=sh, steam=st)
                           for i, (o, l, b, sh, st) in enumerate(((0.0, 0.2, 0, 0, 0), (0.2, 0.5, 0, 2, 0),
                                                                  (0.5, 0.9, 6, -2, 0.2), (0.8, 1.0, 10, 2, 0.45),
                                                                  (1.0, 1.0, 10, 0, 0.7), (1.0, 1.0, 6, 0, 0.95)))],
              0, 0.12))
    S.append(("Confuse", [b2_pose(tilt=7 * math.sin(2 * math.pi * i / 6), stars=i / 6, lens_on=0.3, open=0.3,
                                  steam=i / 6, sparks=1.0 if i % 3 == 0 else 0.0, bob=2 + 2 * math.cos(i))
                          for i in range(6)], 1, 0.1))
    S.append(("Recover", [b2_pose(tilt=t, shake=sh, lens_on=l, open=o, sparks=sp, steam=st)
                          for t, sh, l, o, sp, st in ((6, 3, 0.3, 0.3, 1.0, 0.2), (-5, -3, 0.5, 0.4, 0.0, 0.4),
                                                      (3, 2, 0.7, 0.6, 0.6, 0.6), (-1, 0, 0.9, 0.8, 0.0, 0.8),
                                                      (0, 0, 1.0, 1.0, 0.0, 0.0))], 0, 0.13))
    S.append(("Die", [("die", k) for k in range(8)], 0, 0.1))
    return S


def b2_sheet(mode):
    frames, states = [], []
    for name, items, loop, spf in b2_frames():
        first = len(frames)
        for i, it in enumerate(items):
            rng = seeded("Boss02 %s %s %d" % (mode, name, i))
            pad = Pad(B2, B2)
            if isinstance(it, tuple):
                b2_death(pad, it[1], mode, rng)
            else:
                draw_b2(pad, it, mode, rng)
            frames.append(pad.result())
        states.append((name, first, len(frames) - 1, loop, spf))
    return sheet_of(frames, 8, 4, B2, B2), states


# ---------------------------------------------------------------------------------------
# Book 02 arena pieces
# ---------------------------------------------------------------------------------------

def panel():
    """The chest gauge: frame 0 barely scratched .. frame 3 smashed, the needle running into the red."""
    frames = []
    crng = seeded("Panel cracks")
    cracks = C.crack_paths(crng, PANEL_W / 2, PANEL_H / 2, 30, 6)
    for k in range(4):
        rng = seeded("Panel %d" % k)
        pad = Pad(PANEL_W, PANEL_H)
        box = rect_pts(1, 1, PANEL_W - 1, PANEL_H - 1)
        pad.fill(pad.poly_mask(box), (40, 48, 64))
        cx, cy = PANEL_W / 2, PANEL_H / 2 + 8
        # the red and amber sectors of the dial
        for a0, a1, c in ((200, 270, (120, 196, 190)), (270, 310, AMBER), (310, 340, RED)):
            arc = [(cx + math.cos(math.radians(a)) * 24, cy + math.sin(math.radians(a)) * 24) for a in range(a0, a1 + 1, 5)]
            pad.stroke(arc, 5.0, rng, color=c, taper=0.0)
        for a in range(200, 341, 20):
            d = (math.cos(math.radians(a)), math.sin(math.radians(a)))
            pad.stroke([(cx + d[0] * 18, cy + d[1] * 18), (cx + d[0] * 22, cy + d[1] * 22)], 1.2, rng, color=PAPER_LIGHT)
        ang = math.radians(235 + 30 * k)
        pad.stroke([(cx, cy), (cx + math.cos(ang) * 26, cy + math.sin(ang) * 26)], 2.4, rng, color=WHITE, taper=0.0,
                   taper_end=0.6)
        pad.fill(pad.ellipse_mask(cx, cy, 3.5, 3.5), BRASS)
        lines = pad.mask()
        for j, (start, paths) in enumerate(cracks[:[1, 2, 4, 6][k]]):
            for pts in paths:
                pad.stroke_mask(pts, 1.3, rng, taper=0.1, taper_end=0.7, mask=lines, wobble=0.1)
        pad.fill(lines, WHITE, 0.9)
        if k >= 2:
            sp = star_pts(PANEL_W * 0.75, PANEL_H * 0.3, 9 + 3 * (k - 2), 3, 4, rot_deg=20 * k)
            pad.fill(pad.poly_mask(sp), (255, 226, 150))
            pad.outline(sp, 0.9, rng, color=AMBER)
        if k == 3:
            pad.fill(pad.poly_mask([(20, 10), (36, 16), (30, 30), (14, 26)]), INK, 0.9)
        pad.outline(box, 1.6, rng, wobble=0.1)
        frames.append(pad.result())
    return sheet_of(frames, 4, 1, PANEL_W, PANEL_H)


def turret_frames():
    """The machine's turret, muzzle down: shut (frame 0), then its iris opens on a red lens (1..4)."""
    frames = []
    w = h = 72
    for k in range(5):
        rng = seeded("Boss02 Turret %d" % k)
        pad = Pad(w, h)
        o = 0.0 if k == 0 else k / 4
        mount = rect_pts(18, 2, 54, 16)
        pad.fill(pad.poly_mask(mount), SLATE_DEEP)
        pad.outline(mount, 1.4, rng)
        dome = [(36 + math.cos(math.radians(a)) * 26, 16 + math.sin(math.radians(a)) * 34) for a in range(0, 181, 6)]
        pad.fill(pad.poly_mask(dome), BRASS)
        pad.hatch(pad.poly_mask(dome), 70, 4.0, 0.8, rng, color=BRASS_DEEP, opacity=0.6)
        pad.outline(dome + [dome[0]], 1.6, rng)
        mc = (36, 40)
        r = 13
        pad.fill(pad.ellipse_mask(mc[0], mc[1], r, r), INK)
        if o > 0:
            lens = pad.ellipse_mask(mc[0], mc[1], r * 0.85 * o, r * 0.85 * o)
            glow(pad, lens, RED, 4, o)
            pad.fill(lens, RED)
            pad.fill(pad.ellipse_mask(mc[0], mc[1], r * 0.35 * o, r * 0.35 * o), (255, 220, 200))
        for j in range(6):                    # iris blades folding back
            a = 2 * math.pi * j / 6 + o * 0.8
            inner = r * 0.85 * o
            blade = [(mc[0] + math.cos(a) * inner, mc[1] + math.sin(a) * inner),
                     (mc[0] + math.cos(a + 1.1) * r, mc[1] + math.sin(a + 1.1) * r),
                     (mc[0] + math.cos(a + 0.3) * r, mc[1] + math.sin(a + 0.3) * r)]
            pad.fill(pad.poly_mask(blade), STEEL)
            pad.outline(blade, 0.8, rng, wobble=0.05)
        pad.outline(ellipse_pts(mc[0], mc[1], r, r, 28), 1.6, rng)
        frames.append(pad.result())
    return sheet_of(frames, 8, 1, w, h)


def laser_frames(w, length, name):
    """A laser column drawn along Y (muzzle at the top): 0..3 charging flicker, 4..7 the beam."""
    frames = []
    for k in range(8):
        rng = seeded("%s %d" % (name, k))
        pad = Pad(w, length, ss=2)
        cx = w / 2
        if k < 4:
            t = (k + 1) / 4
            wd = 2.0 + 4.0 * t
            flick = 0.45 + 0.5 * t if k % 2 == 0 else 0.3 + 0.4 * t
            line = pad.mask()
            f = smooth_noise_1d(rng, 3)
            pts = [(cx + 1.5 * f(y * 0.05 + k), y) for y in range(0, length + 1, 20)]
            pad.stroke_mask(pts, wd, rng, taper=0.0, wobble=0.3, mask=line)
            glow(pad, line, RED, 6, 0.6 * flick)
            pad.fill(line, RED, flick)
            pad.fill(pad.ellipse_mask(cx, 6, 6 + 10 * t, 6 + 10 * t), AMBER, 0.5 + 0.5 * t)
            for j in range(6):                       # gathering motes
                y = rng.uniform(20, length - 20)
                x = cx + rng.choice((-1, 1)) * rng.uniform(6, w / 2 - 4) * (1 - t)
                pad.fill(pad.ellipse_mask(x, y, 2, 2), AMBER, flick)
        else:
            ph = 2 * math.pi * (k - 4) / 4
            half = w / 2 - 6
            beam = pad.mask()
            pts_l, pts_r = [], []
            for y in range(0, length + 1, 10):
                wob = 2.5 * math.sin(y * 0.05 + ph) + 1.5 * math.sin(y * 0.13 - ph * 2)
                pts_l.append((cx - half * 0.8 + wob, y))
                pts_r.append((cx + half * 0.8 - wob, y))
            pad.poly_mask(pts_l + pts_r[::-1], mask=beam)
            glow(pad, beam, AMBER, 6, 0.8)
            pad.fill(beam, RED)
            core = pad.rect_mask(cx - half * 0.3, 0, cx + half * 0.3, length)
            pad.fill(core.filter(ImageFilter.GaussianBlur(2 * pad.s)), (255, 230, 210))
            for j in range(5):                       # bright pulses running down the beam
                y = (j * length / 5 + (k - 4) * length / 20) % length
                pad.fill(pad.ellipse_mask(cx, y, half * 0.55, 14), WHITE, 0.6)
            pad.stroke(pts_l, 1.4, rng, color=CARMINE, taper=0.0, opacity=0.9)
            pad.stroke(pts_r, 1.4, rng, color=CARMINE, taper=0.0, opacity=0.9)
            pad.fill(pad.ellipse_mask(cx, 4, w / 2 - 2, 10), (255, 230, 180))
        frames.append(pad.result())
    return frames


def spikes_frames():
    """Steel spikes pointing down under the machine: FadeIn 0..3, FadeOut 4..7 (7 empty)."""
    w, h = 120, 60
    full = Pad(w, h)
    rng = seeded("Boss02 Spikes")
    bar = rect_pts(2, 1, w - 2, 12)
    full.fill(full.poly_mask(bar), SLATE_DEEP)
    full.outline(bar, 1.4, rng)
    for j in range(5):
        x = 14 + j * 23
        sp = [(x - 10, 12), (x + 10, 12), (x + 1, h - 3)]
        full.fill(full.poly_mask(sp), STEEL)
        full.fill(full.poly_mask([(x, 12), (x + 10, 12), (x + 1, h - 3)]), SLATE)
        tip = full.poly_mask([(x - 4, h - 19), (x + 5, h - 19), (x + 1, h - 3)])
        full.fill(tip, RED)
        full.outline(sp, 1.4, rng, wobble=0.1)
        full.stroke([(x - 5, 16), (x - 1, h - 14)], 1.2, rng, color=WHITE, opacity=0.8, taper=0.3)
    img = full.result()
    frames = []
    for k in range(8):
        if k < 4:
            ext, a = (k + 1) / 4, (k + 1) / 4
        else:
            ext, a = 1 - (k - 4) / 3 * 0.5, 1 - (k - 4) / 3
        f = blank(w, h)
        if a > 0:
            shown = img.crop((0, int(round(h * (1 - ext))), w, h))
            f.alpha_composite(scale_alpha(shown, a), (0, 0))
        frames.append(f)
    return sheet_of(frames, 8, 1, w, h)


def warning_panel():
    """A wall panel with a hazard lamp: Default (frame 0) and Warning (1..7, flashing, ends lit)."""
    w, h = 150, 100
    frames = []
    for k in range(8):
        rng = seeded("Warning Panel %d" % k)
        pad = Pad(w, h)
        plate = M.deckled_rect(4, 4, w - 4, h - 4, rng, rough=0.2, corner=6)
        pad.fill(pad.poly_mask(plate), SLATE)
        pad.hatch(pad.poly_mask(plate), 60, 6, 1.0, rng, color=SLATE_DEEP, opacity=0.5)
        pad.outline(plate, 2.0, rng, wobble=0.1)
        lit = 0.0 if k == 0 else (1.0 if k % 2 == 1 else 0.25)
        # hazard stripes along the bottom
        stripe = pad.rect_mask(12, h - 26, w - 12, h - 12)
        pad.fill(stripe, INK)
        for j in range(8):
            x = 12 + j * 18
            pad.fill(ImageChops.multiply(pad.poly_mask([(x, h - 12), (x + 9, h - 26), (x + 18, h - 26), (x + 9, h - 12)]),
                                         stripe), AMBER if lit > 0.5 else (150, 110, 50))
        pad.outline(rect_pts(12, h - 26, w - 12, h - 12), 1.2, rng)
        # the lamp and its brass cage
        lc = (w / 2, 40)
        color = RED if k % 4 in (1, 2) else AMBER
        lm = pad.ellipse_mask(lc[0], lc[1], 24, 24)
        if lit > 0:
            glow(pad, lm, color, 10, lit)
        pad.fill(lm, color if lit > 0 else (110, 60, 50), 0.4 + 0.6 * lit if lit > 0 else 1.0)
        pad.fill(pad.ellipse_mask(lc[0] - 7, lc[1] - 8, 7, 5), WHITE, 0.5 + 0.5 * lit)
        pad.outline(ellipse_pts(lc[0], lc[1], 24, 24, 30), 1.8, rng)
        for a in (-60, 0, 60):
            pad.stroke([(lc[0] + math.sin(math.radians(a)) * 24, lc[1] - math.cos(math.radians(a)) * 24),
                        (lc[0] + math.sin(math.radians(a)) * 24, lc[1] + math.cos(math.radians(a)) * 24)],
                       2.2, rng, color=BRASS_DEEP, taper=0.0)
        if lit > 0.5:
            pad.text(lc[0], lc[1] + 1, "!", SANS_BOLD, 30, color=INK)
        for x, y in ((12, 12), (w - 12, 12)):
            pad.fill(pad.ellipse_mask(x, y, 3, 3), BRASS)
        frames.append(pad.result())
    return sheet_of(frames, 8, 1, w, h)


def shield_recover():
    """The glass shield growing back around the machine: a brass collar first, then the bubble."""
    frames = []
    for k in range(8):
        rng = seeded("Shield Recover %d" % k)
        pad = Pad(B2, B2)
        t = k / 7
        c = B2_C
        R = 150
        # sparkles drawn in from all around
        sr = random.Random(31)
        for j in range(16):
            a = sr.uniform(0, 2 * math.pi)
            d = R * (1.0 - 0.8 * ((t + sr.uniform(0, 0.4)) % 1.0))
            x, y = c + math.cos(a) * d, c + math.sin(a) * d
            sp = star_pts(x, y, 7 * (1 - t * 0.5), 2.2, 4)
            pad.fill(pad.poly_mask(sp), WHITE, 0.9 * (1 - t * 0.6))
            pad.outline(sp, 0.8, rng, color=TEAL, opacity=0.8 * (1 - t * 0.6))
        # the bubble: arcs sweeping round and filling in
        sweep = 360 * smoothstep(min(1.0, t * 1.3))
        if sweep > 5:
            for off in (-90, 90):
                arc = [(c + math.cos(math.radians(off + a)) * R, c + math.sin(math.radians(off + a)) * R)
                       for a in range(0, int(sweep / 2) + 1, 4)]
                arc2 = [(c + math.cos(math.radians(off - a)) * R, c + math.sin(math.radians(off - a)) * R)
                        for a in range(0, int(sweep / 2) + 1, 4)]
                for a_ in (arc, arc2):
                    if len(a_) > 1:
                        pad.stroke(a_, 4.0, rng, color=TEAL_PALE, taper=0.1, opacity=0.9)
                        pad.stroke(a_, 1.6, rng, color=INK, taper=0.1, opacity=0.7)
        fill = smoothstep((t - 0.35) / 0.65)
        if fill > 0:
            disc = pad.ellipse_mask(c, c, R, R)
            pad.fill(disc, TEAL_PALE, 0.18 * fill)
            edge = ImageChops.multiply(ImageChops.invert(radial(pad.W, pad.H, c * pad.s, c * pad.s, R * 0.5 * pad.s,
                                                                R * pad.s, power=0.7)), disc)
            pad.fill(edge, TEAL_PALE, 0.6 * fill)
            arc = [(c + math.cos(math.radians(a)) * R * 0.8, c + math.sin(math.radians(a)) * R * 0.8)
                   for a in range(-165, -95, 4)]
            pad.stroke(arc, 6.0, rng, color=WHITE, taper=0.45, opacity=0.9 * fill)
        if k == 7:
            glow(pad, pad.ellipse_mask(c, c, R, R), WHITE, 6, 0.25)
        frames.append(pad.result())
    return sheet_of(frames, 8, 1, B2, B2)


def boss_feedback():
    """Four frames of a hit on the machine: a brass-and-amber spark burst with flying cogs."""
    frames = []
    for k in range(4):
        rng = seeded("Boss Feedback %d" % k)
        pad = Pad(100, 100)
        c = 50
        t = k / 3
        r = 16 + 26 * t
        fade = 1 - 0.7 * t
        fl = star_pts(c, c, r, r * 0.45, 8, rot_deg=-90 + 12 * k)
        glow(pad, pad.poly_mask(fl), AMBER, 5, fade)
        pad.fill(pad.poly_mask(fl), (255, 226, 150), fade)
        pad.fill(pad.poly_mask(star_pts(c, c, r * 0.5, r * 0.25, 8)), WHITE, fade)
        pad.outline(fl, 1.6, rng, opacity=fade, wobble=0.1)
        for j in range(4):
            a = 2 * math.pi * j / 4 + 0.5
            d = 14 + 32 * t
            g = gear_pts(c + math.cos(a) * d, c + math.sin(a) * d, 5, 6, 0.3, k * 0.4)
            pad.fill(pad.poly_mask(g), BRASS, fade)
            pad.outline(g, 0.9, rng, opacity=fade)
        frames.append(pad.result())
    return sheet_of(frames, 4, 1, 100, 100)


def boss_explosion():
    """Eight frames: a white flash, a fireball ringed in ink with cogs thrown out, smoke thinning away."""
    frames = []
    w = 250
    lr = seeded("Boss Explosion lobes")
    lobes = [(lr.uniform(0.8, 1.15), 2 * math.pi * k / 11 + lr.uniform(-0.15, 0.15)) for k in range(11)]
    cogs = [(lr.uniform(0, 2 * math.pi), lr.uniform(0.7, 1.2), lr.uniform(6, 11)) for _ in range(7)]
    for k in range(8):
        rng = seeded("Boss Explosion %d" % k)
        pad = Pad(w, w)
        c = w / 2
        t = k / 7
        if k == 0:
            fl = star_pts(c, c, 70, 26, 10)
            glow(pad, pad.poly_mask(fl), AMBER, 14, 1.0)
            pad.fill(pad.poly_mask(fl), (255, 244, 210))
            pad.outline(fl, 2.0, rng, wobble=0.1)
            frames.append(pad.result())
            continue
        R = 60 + 50 * smoothstep(t * 1.3)
        fire = clamp(1 - (t - 0.15) * 1.6, 0.0, 1.0)
        m = pad.mask()
        for s_, a in lobes:
            pad.ellipse_mask(c + math.cos(a) * R * 0.55, c - 8 * t + math.sin(a) * R * 0.5, R * 0.45 * s_, R * 0.45 * s_,
                             mask=m)
        pad.ellipse_mask(c, c, R * 0.65, R * 0.65, mask=m)
        smoke = 0.9 * (1 - smoothstep((t - 0.5) / 0.5))
        pad.fill(m, (90, 90, 104), smoke)
        pad.hatch(m, 45, 6, 1.2, rng, opacity=0.4 * smoke)
        if fire > 0:
            core = erode(m, 12 * pad.s)
            glow(pad, core, AMBER, 8, fire)
            pad.fill(core, AMBER, fire)
            pad.fill(erode(core, 14 * pad.s), (255, 236, 180), fire)
        pad.outline(ellipse_pts(c, c, R * 0.95, R * 0.9, 40, rng=rng, jitter=0.08), 2.0, rng, opacity=smoke)
        for a, sp, r in cogs:
            d = (40 + 90 * t) * sp
            x, y = c + math.cos(a) * d, c + math.sin(a) * d + 60 * t * t
            g = gear_pts(x, y, r, 7, 0.3, t * 3)
            pad.fill(pad.poly_mask(g), BRASS, 1 - t * 0.5)
            pad.outline(g, 1.0, rng, opacity=1 - t * 0.5)
        frames.append(pad.result())
    return sheet_of(frames, 8, 1, w, w)


def boss_gate():
    """A portcullis of slate bars: Closed (frame 0), Open (1..4, it slides up into its housing)."""
    w, h = 80, 400
    frames = []
    for k in range(5):
        rng = seeded("Boss Gate %d" % k)
        pad = Pad(w, h)
        lift = (h - 60) * smoothstep(k / 4)
        grid = pad.mask()
        for j in range(3):
            x = 16 + j * 24
            pad.stroke_mask([(x, 40), (x, h - 4 - lift)], 10, rng, taper=0.0, wobble=0.2, mask=grid)
        for y in range(70, h - 20, 70):
            yy = y - lift
            if 40 < yy < h - 4:
                pad.stroke_mask([(8, yy), (w - 8, yy)], 8, rng, taper=0.0, mask=grid)
        clip = pad.rect_mask(0, 40, w, h)
        grid = ImageChops.multiply(grid, clip)
        pad.fill(dilate(grid, 1.5 * pad.s), INK)
        pad.fill(grid, SLATE)
        pad.hatch(grid, 80, 4, 0.8, rng, color=SLATE_DEEP, opacity=0.6)
        for j in range(3):                          # red-tipped points at the foot
            x = 16 + j * 24
            yb = h - 4 - lift
            if yb > 48:
                tip = [(x - 6, yb - 12), (x + 6, yb - 12), (x, yb)]
                pad.fill(pad.poly_mask(tip), RED)
                pad.outline(tip, 1.0, rng)
        housing = rect_pts(0, 0, w, 44)
        pad.fill(pad.poly_mask(housing), BRASS_DEEP)
        pad.hatch(pad.poly_mask(housing), 90, 6, 1.0, rng, color=INK, opacity=0.4)
        pad.outline(housing, 1.8, rng)
        g = gear_pts(w / 2, 22, 14, 10, 0.25, k * 0.5)
        pad.fill(pad.poly_mask(g), BRASS)
        pad.outline(g, 1.2, rng)
        pad.fill(pad.ellipse_mask(w / 2, 22, 4, 4), INK)
        frames.append(pad.result())
    return sheet_of(frames, 8, 1, w, h)


# =======================================================================================
# Everything of this module, in order
# =======================================================================================

def build(m, only=None):
    """Emits every boss image through make_game_art's emit(); only: a name filter for previews."""
    _bind(m)

    def want(name):
        return only is None or only in name

    f1 = "Assets/Book 01/Boss/"
    g1 = "Book 01 boss"
    if want("Boss01"):
        sheet, states = boss01_sheet()
        emit(f1 + "Boss01.png", sheet, WORLD_PPU, 8, 8, states, group=g1, scale=0.75,
             note="ink monster, faces left; painted in 512 x 384 pixel frames (feet on pixel row %d: 1.5 units below "
                  "the sprite centre), re-cut to 384 x 288 at 75 pixels per unit; body centred on X (the mound spans X -1.5..+1.5 at rest); head top (the brow) "
                  "about +1.2 units, the crest's curl +1.45; a body box of 3.0 x 3.0 centred at (0, 0) fits every "
                  "standing frame; the fist reaches 2.35 units in front of the centre at the end of Punch"
                  % int(B1_G))
    if want("Thud"):
        emit(f1 + "Thud.png", thud(), WORLD_PPU, group=g1,
             note="plank the monster raises on its back during the stun; standable top 0.03 units below the image "
                  "top (a collider of the image's size stands the player on it)")
    if want("Projectile"):
        emit(f1 + "Boss Projectile.png", boss_projectile(), WORLD_PPU, 1, 4, [("Fly", 0, 3, 1, 0.08)], group=g1,
             note="the monster's spit, an ink glob flying toward +X (mirror it to fly left); the glob's centre "
                  "0.06 units right of the sprite centre, its droplets trail to the left")
    if want("Speedlines"):
        emit(f1 + "Speedlines.png", speedlines(), UI_PPU, 1, 4, [("Rush", 0, 3, 0, 0.3)], group=g1, scale=0.75,
             note="full-screen overlay shown once for 1.2 s (17.78 x 10 units at the HUD scale; painted pixel for pixel "
                  "at 1280 x 720, re-cut to 960 x 540 at 54 pixels per unit): ink focus lines around the edges, the "
                  "middle clear; place at the canvas centre")
    if want("Canopy"):
        emit(f1 + "Canopy.png", canopy(), WORLD_PPU, 4, 1, [("Default", 0, 0, 0, 1.0), ("Shaking", 1, 3, 1, 0.08)],
             group=g1, scale=0.8, note="the arena's overhanging canopy; hangs from the image top (boughs in the top 0.7 units, "
                            "leaves and vines down to the bottom edge); Shaking drops leaves")
    if want("InkBlob02"):
        emit(f1 + "InkBlob02.png", inkblob02(), WORLD_PPU, 2, 8, [("Idle", 0, 3, 1, 0.14),
                                                                 ("Disappear", 4, 9, 0, 0.1)], group=g1, scale=0.8,
             note="ink barrier at the arena's exit; its foot on the image bottom (1.5 units below the centre), "
                  "about 1.1 wide and 2.9 tall; Disappear melts it away and ends on an empty frame")
    for i in range(1, 6):
        if want("Spammable%d" % i):
            emit(f1 + "Spammable%d.png" % i, spammable(i), WORLD_PPU, group=g1,
                 note=["", "falling acorn (hurts; amber halo)", "falling pinecone (hurts; amber halo)",
                       "falling branch chunk (hurts; amber halo)", "falling inkpot (hurts; amber halo)",
                       "drifting leaf: harmless, pale, no halo"][i] + "; centred")
    if want("HealthBar"):
        w, h = 391, 36
        emit(f1 + "HealthBar Frame.png",
             bar_frame("Boss01 HealthBar Frame", BAR_W, BAR_H, w, h, 1, (38, 34, 62), (96, 132, 150)),
             UI_PPU, group=g1,
             note="boss health frame, %.3g x %.3g units; its band (the boss's ink, full health) is 5.04 x 0.28 "
                  "centred in the image: put the frame's centre 2.52 left of the overlay's fixed right edge (at "
                  "X 0.53 for the right edge X 3.05)" % (w / UI_PPU, h / UI_PPU))
        emit(f1 + "HealthBar.png", bar_overlay("Boss01 HealthBar", BAR_W, BAR_H, (196, 44, 48), CARMINE), UI_PPU,
             group=g1, note="red damage overlay, 5.04 x 0.31 units, opaque; scaled in X by the code over the "
                            "frame's band")
    f2 = "Assets/Book 02/Boss/"
    g2 = "Book 02 boss"
    body_note = ("painted in 320 x 320 pixel frames, re-cut to 256 x 256 at 80 pixels per unit, centred on the "
                 "machine; its armour spans X -1.12..+1.12 (side gears to "
                 "+-1.48) and Y -1.30 (bottom of the foot plate) .. +0.98 (top of the armour, the head to stomp); "
                 "the crest fins reach +1.52 when open; a collider of 2.3 x 2.3 centred at (0, -0.16) fits every "
                 "standing frame")
    for mode, path, what in (("rest", f2 + "Boss02.png", "clockwork machine, its rest look (teal lens)"),
                             ("laser", "Assets/Book 02/ss_LaserMode.png", "the machine in laser mode (red lens)"),
                             ("crush", "Assets/Book 02/ss_CrushMode.png", "the machine in crush mode (amber lens, "
                                                                          "brows down)"),
                             ("confused", "Assets/Book 02/ss_ConfusedMode.png", "the machine stunned (dead lens "
                                                                                "with a spiral)")):
        if want("Boss02") or want(path.split("/")[-1][:-4]):
            sheet, states = b2_sheet(mode)
            emit(path, sheet, WORLD_PPU, 4, 8, states, group=g2, scale=0.8, note=what + "; same grid, frame size and states "
                 "as every other Boss02 look (the code swaps them); " + body_note)
    if want("Panel"):
        emit(f2 + "Panel.png", panel(), WORLD_PPU, 1, 4, [("Idle", 0, 0, 0, 1.0)], group=g2,
             note="the chest gauge, 0.84 x 0.56 units: frame 0 scratched .. frame 3 smashed (the code picks the "
                  "frame); place it at local (0, -0.66) on the machine, over the gauge housing")
    if want("Turret"):
        emit(f2 + "Turret.png", turret_frames(), WORLD_PPU, 1, 8, [("Idle", 0, 0, 0, 1.0), ("Open", 1, 4, 0, 0.08)],
             group=g2, note="turret hanging under the machine, mount at the image top, muzzle pointing down "
                            "(0.12 units below the centre); Open ends on frame 4, iris open on a red lens")
    if want("Laser"):
        frames = laser_frames(60, 800, "Boss02 Laser")
        emit(f2 + "Laser.png", sheet_of(frames, 8, 1, 60, 800), WORLD_PPU, 1, 8,
             [("Charge", 0, 3, 0, 0.15), ("Fire", 4, 7, 1, 0.06)], group=g2,
             note="vertical laser column 0.6 x 8 units, muzzle at the image top (4 units above the centre); "
                  "Charge: thin flickering line (no loop), Fire: the full beam (loop)")
        frames = [f.rotate(90, expand=True) for f in laser_frames(50, 800, "Boss02 Wall Laser")]
        emit(f2 + "Wall Laser.png", sheet_of(frames, 1, 8, 800, 50), WORLD_PPU, 8, 1,
             [("Charge", 0, 3, 0, 0.15), ("Fire", 4, 7, 1, 0.06)], group=g2,
             note="horizontal wall laser 8 x 0.5 units, emitter at the image's left end; states as Laser.png")
    if want("Spikes"):
        emit(f2 + "Spikes.png", spikes_frames(), WORLD_PPU, 1, 8, [("FadeIn", 0, 3, 0, 0.06),
                                                                  ("FadeOut", 4, 7, 0, 0.08)], group=g2,
             note="steel spikes pointing down, 1.2 x 0.6 units, their bar at the image top; FadeIn first "
                  "(slides out, ends fully out), FadeOut second (ends on an empty frame)")
    if want("Warning"):
        emit(f2 + "Warning Panel.png", warning_panel(), WORLD_PPU, 1, 8, [("Default", 0, 0, 0, 1.0),
                                                                         ("Warning", 1, 7, 0, 0.14)], group=g2,
             note="wall panel with a hazard lamp, 1.5 x 1 units; Warning flashes red and amber for about 1 s and "
                  "does not loop (the code waits for its end), ending lit")
    if want("Shield Recover"):
        emit(f2 + "Shield Recover.png", shield_recover(), WORLD_PPU, 1, 8, [("Recover", 0, 7, 0, 0.1)], group=g2,
             note="the shield regrowing around the machine, 3.2 x 3.2 units centred; ends on the whole bubble")
    if want("Feedback"):
        emit(f2 + "Boss Feedback.png", boss_feedback(), WORLD_PPU, 1, 4, [("Burst", 0, 3, 0, 0.06)], group=g2,
             note="hit spark on the machine, centred")
    if want("Explosion"):
        emit(f2 + "Boss Explosion.png", boss_explosion(), WORLD_PPU, 1, 8, [("Explode", 0, 7, 0, 0.08)], group=g2,
             note="the machine's final explosion, 2.5 x 2.5 units centred; ends on thin smoke")
    if want("Gate"):
        emit(f2 + "Boss Gate.png", boss_gate(), WORLD_PPU, 1, 8, [("Closed", 0, 0, 0, 1.0), ("Open", 1, 4, 0, 0.12)],
             group=g2, note="portcullis 0.8 x 4 units, housing at the top, red points at its foot on the image "
                            "bottom (2 units below the centre); Open slides it up, ending on frame 4")
    if want("HealthBar") or want("ShieldBar"):
        w, h = 391, 36
        emit(f2 + "HealthBar Frame.png",
             bar_frame("Boss02 HealthBar Frame", BAR_W, BAR_H, w, h, 2, (58, 72, 100), (150, 170, 200)),
             UI_PPU, group=g2,
             note="brass boss health frame, %.3g x %.3g units; band 5.04 x 0.28 centred in the image (frame centre "
                  "2.52 left of the overlay's right edge: X 0.53 for the edge at 3.05)" % (w / UI_PPU, h / UI_PPU))
        emit(f2 + "HealthBar.png", bar_overlay("Boss02 HealthBar", BAR_W, BAR_H, (196, 44, 48), CARMINE), UI_PPU,
             group=g2, note="red damage overlay, 5.04 x 0.31 units, opaque; scaled in X by the code")
        w, h = 205, 30
        emit(f2 + "ShieldBar Frame.png",
             bar_frame("Boss02 ShieldBar Frame", SHIELD_W, SHIELD_H, w, h, 2, (120, 190, 196), (220, 244, 240),
                       shield=True),
             UI_PPU, group=g2,
             note="brass shield frame, %.3g x %.3g units; band 2.5 x 0.22 (pale glass, full shield) centred in the "
                  "image: frame centre 1.25 left of the overlay's right edge (X -0.685 for the edge at 0.565)"
                  % (w / UI_PPU, h / UI_PPU))
        emit(f2 + "ShieldBar.png", bar_overlay("Boss02 ShieldBar", SHIELD_W, SHIELD_H, (52, 64, 84), INK, glass=True),
             UI_PPU, group=g2, note="the lost part of the shield, 2.5 x 0.25 units: dark cracked glass, opaque; "
                                    "scaled in X by the code")


def preview(out_dir, only=None):
    """Draws this module's images alone and writes them on paper to out_dir (for review)."""
    import os
    import sys
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import make_game_art as m
    os.makedirs(out_dir, exist_ok=True)
    del m.ENTRIES[:]
    build(m, only)
    for e in m.ENTRIES:
        bg = Image.new("RGBA", e.image.size, m.PAPER + (255,))
        bg.alpha_composite(e.image)
        d = ImageDraw.Draw(bg)
        fw, fh = e.frame
        for c in range(1, e.columns):
            d.line([(c * fw, 0), (c * fw, bg.height)], fill=(200, 180, 150, 255))
        for r in range(1, e.rows):
            d.line([(0, r * fh), (bg.width, r * fh)], fill=(200, 180, 150, 255))
        name = e.path.split("/")[-1][:-4]
        bg.convert("RGB").save(os.path.join(out_dir, name + ".png"))
        print(e.path, e.image.size, "%.3g x %.3g u" % e.world, e.states)


if __name__ == "__main__":
    import sys
    preview(sys.argv[1] if len(sys.argv) > 1 else "/tmp/boss-previews", sys.argv[2] if len(sys.argv) > 2 else None)
