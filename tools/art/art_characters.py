"""Talvenne's characters: the ink enemies, the shield, the splatter decals, the two NPCs, the
dialog bubble and panel, and the cut-scene plates of both books.

Called once from make_game_art.build_all() as art_characters.build(m), where m is the
make_game_art module: this module draws with its Pad, palette and helpers, and registers every
image through its emit(), so the manifest and the contact sheet list them with the rest.

Enemies face left (the code mirrors them). Frames are drawn at 100 pixels per unit, the
cut-scene plates at the pages' 50 pixels per unit. Every image has its own fixed seed.
"""
import math
import random

from PIL import Image, ImageChops, ImageFilter

M = None


# What this module draws with, taken from make_game_art when build() binds it.
BORROWED = (
    "AMBER", "ANKLE", "BOOKS", "BRASS", "BRASS_DEEP", "CARMINE", "GOLD", "GROUND", "INDIGO", "INK", "INK_SOFT",
    "MOSS", "MOSS_DEEP", "PAGE_H", "PAGE_PPU", "PAGE_QUANT", "PAGE_W", "PAPER_DARK", "PAPER_LIGHT", "Pad",
    "RED", "SEPIA", "SEPIA_LIGHT", "SERIF_BOLD_ITALIC", "SLATE", "SLATE_DEEP", "SLATE_PALE", "SS", "STEEL",
    "SUN", "TEAL", "TEAL_PALE", "WHITE", "WORLD_PPU", "add", "apply_grain", "bezier", "citadel_scene",
    "corner_flourish", "dilate", "ellipse_pts", "emit", "erode", "finish_card", "forest_scene",
    "forest_vignette", "gear_pts", "grass_band", "h_gradient", "hand_rect", "leaf_clump", "lerp", "make_sheet",
    "multiply_color", "open_book", "page_paper", "paper_card", "pose", "quad", "radial", "rect_pts", "rot",
    "rule_ornament", "sample_figure", "scale_alpha", "seeded", "smooth_noise_1d", "smoothstep", "tree",
    "v_gradient", "walk_pose", "wood",
)


def _bind(m):
    """Takes make_game_art's Pad, palette and helpers as this module's own names."""
    global M
    M = m
    g = globals()
    for name in BORROWED:
        g[name] = getattr(m, name)


# ---------------------------------------------------------------------------------------
# Shared pieces
# ---------------------------------------------------------------------------------------

def flash_silhouette(pad, rim=None):
    """Turns everything drawn on pad into a white flash with a red rim (the hit frame)."""
    a = pad.img.getchannel("A")
    inner = erode(a, 2.2 * pad.s)
    glow = Image.new("RGBA", pad.img.size, (rim or M.RED) + (0,))
    glow.putalpha(a)
    core = Image.new("RGBA", pad.img.size, (255, 246, 226, 0))
    core.putalpha(inner)
    pad.img = Image.alpha_composite(glow, core)


def alert_mark(pad, x, y, size, rng):
    """An amber "!" with an ink outline, its dot's bottom at (x, y)."""
    if size <= 0.05:
        return
    h = 26 * size
    w = 9 * size
    bar = [(x - w * 0.55, y - h), (x + w * 0.55, y - h - 1.5 * size), (x + w * 0.28, y - h * 0.3),
           (x - w * 0.28, y - h * 0.3)]
    dot = ellipse_pts(x, y - w * 0.55, w * 0.45, w * 0.45, 20)
    m = ImageChops.lighter(pad.poly_mask(bar), pad.poly_mask(dot))
    pad.fill(dilate(m, 2.0 * size * pad.s + 2), INK)
    pad.fill(m, AMBER)
    pad.fill(pad.poly_mask([(x - w * 0.3, y - h + 1.5 * size), (x - w * 0.05, y - h + 1.2 * size),
                            (x - w * 0.12, y - h * 0.55), (x - w * 0.24, y - h * 0.55)]), (255, 226, 150), 0.9)
    # pop lines around the mark
    for a in (-150, -115, -65, -30):
        r0, r1 = 15 * size, 21 * size
        c = (x, y - h * 0.55)
        pad.stroke([add(c, (math.cos(math.radians(a)) * r0, math.sin(math.radians(a)) * r0)),
                    add(c, (math.cos(math.radians(a)) * r1, math.sin(math.radians(a)) * r1))],
                   1.6 * min(size, 1.2), rng, color=INK, taper=0.2)


def splat_mask(pad, cx, cy, rx, ry, rng, spikes=9, drops=8, mask=None, spread=1.0):
    """An ink splat: a lumpy core, tapering spikes ending in droplets, loose drops around it."""
    m = mask or pad.mask()
    core = []
    f = smooth_noise_1d(rng, 3)
    for i in range(36):
        a = 2 * math.pi * i / 36
        r = 0.62 + 0.12 * f(a * 2.0)
        core.append((cx + math.cos(a) * rx * r, cy + math.sin(a) * ry * r))
    pad.poly_mask(core, mask=m)
    for k in range(spikes):
        a = 2 * math.pi * (k + rng.uniform(-0.3, 0.3)) / spikes
        ln = rng.uniform(0.85, 1.25) * spread
        end = (cx + math.cos(a) * rx * ln, cy + math.sin(a) * ry * ln)
        root = (cx + math.cos(a) * rx * 0.45, cy + math.sin(a) * ry * 0.45)
        w = min(rx, ry) * rng.uniform(0.35, 0.55)
        pad.stroke_mask([root, end], w, rng, taper=0.0, taper_end=0.85, mask=m, min_w=0.18, wobble=0.3)
        dr = w * rng.uniform(0.3, 0.5)
        tip = (cx + math.cos(a) * rx * (ln + 0.1), cy + math.sin(a) * ry * (ln + 0.1))
        pad.ellipse_mask(tip[0], tip[1], dr * 1.1, dr, mask=m)
    for k in range(drops):
        a = rng.uniform(0, 2 * math.pi)
        d = rng.uniform(1.15, 1.6) * spread
        r = min(rx, ry) * rng.uniform(0.06, 0.14)
        pad.ellipse_mask(cx + math.cos(a) * rx * d, cy + math.sin(a) * ry * d, r * 1.2, r, mask=m)
    return m


def gloss(pad, cx, cy, rx, ry, rng, a0=-160, a1=-110, width=1.5):
    """A short paper-white highlight arc on a glossy ink surface."""
    arc = [(cx + math.cos(math.radians(a)) * rx, cy + math.sin(math.radians(a)) * ry)
           for a in range(a0, a1 + 1, 5)]
    pad.stroke(arc, width, rng, color=WHITE, taper=0.45, wobble=0.1)


# ---------------------------------------------------------------------------------------
# The patrolling ink blob (Book 01) and its clockwork cousin (Book 02): 120 x 120 frames
# ---------------------------------------------------------------------------------------
BLOB_W, BLOB_H = 120, 120
BLOB_GROUND = 112


def blob_pose(**kw):
    p = dict(cx=60.0, rx=35.0, ry=47.0, sx=1.0, sy=1.0, lean=0.0, lift=0.0, tip=0.0, face=-1.0,
             feet=((0.0, 0.0), (0.0, 0.0)), eyes="open", look=(0.0, 0.0), mouth="grin", mark=0.0,
             flash=False, key=0.0, drip=0.0)
    p.update(kw)
    return p


def blob_body(pad, p):
    """Outline of the blob's body (a soft mound with a curling tip) in frame pixels."""
    cx, base = p["cx"], BLOB_GROUND - 4 - p["lift"]
    rx, ry = p["rx"] * p["sx"], p["ry"] * p["sy"]
    lean = p["lean"]
    pts = []
    n = 40
    for i in range(n + 1):
        a = math.pi * i / n                       # 0 = right edge, pi = left edge
        s = math.sin(a)
        x = cx + math.cos(a) * rx * (1.0 + 0.06 * s)
        y = base - ry * (s ** 0.75) * 0.86
        x += lean * (base - y) / max(ry, 1.0) * 0.9
        pts.append((x, y))
    # the belly: a gentle curve back to the right, lifted in the middle so the feet show
    left, right = pts[-1], pts[0]
    belly = quad(left, ((left[0] + right[0]) / 2, base - 5), right, 16)[1:-1]
    return pts + belly, (cx + lean * 0.8, base - ry * 0.86)


def draw_blob(pad, p, rng, book=1):
    cx = p["cx"]
    face = p["face"]
    rx, ry = p["rx"] * p["sx"], p["ry"] * p["sy"]
    base = BLOB_GROUND - 4 - p["lift"]
    # contact shadow, pale when the blob is in the air
    sh = 0.35 * max(0.25, 1.0 - p["lift"] / 20.0)
    pad.fill(pad.ellipse_mask(cx, BLOB_GROUND - 0.5, rx * 0.95, 3.2), INK, sh)
    # feet: two stubby nubs
    body = pad.mask()
    for k, (dx, lift) in enumerate(p["feet"]):
        fx = cx + (-0.42 if k == 0 else 0.38) * rx + dx
        fy = BLOB_GROUND - 3.8 - lift
        pad.poly_mask(ellipse_pts(fx, fy, 8.5, 4.4, 20, angle=-lift * 1.2), mask=body)
        pad.stroke_mask([(fx, fy), (fx + (cx - fx) * 0.3, base - 8)], 7.0, rng, taper=0.0, mask=body)
    outline, top = blob_body(pad, p)
    pad.poly_mask(outline, mask=body)
    pad.stroke_mask(outline, 1.3, rng, taper=0.0, wobble=0.4, closed=True, mask=body)
    # the curling tip, swept back away from the way it faces
    back = -face if abs(face) > 0.15 else 0.0
    sway = p["tip"]
    t0 = add(top, (back * 4, 4))
    t1 = add(top, (back * 2 + sway * 0.3, -10))
    t2 = add(top, (back * 14 + sway, -18))
    t3 = add(top, (back * 22 + sway * 1.4, -14 + abs(sway) * 0.2))
    pad.stroke_mask(bezier(t0, t1, t2, t3, 18), 13.0, rng, taper=0.0, taper_end=1.0, min_w=0.08, mask=body)
    # drips clinging to the lower edge
    for dx, ln in ((-0.7, 6 + 4 * p["drip"]), (0.55, 4 + 3 * (1 - p["drip"]))):
        x = cx + dx * rx
        y = base - ry * 0.16
        pad.stroke_mask([(x, y), (x + 0.5, y + ln)], 3.2, rng, taper=0.0, taper_end=0.2, mask=body)
        pad.ellipse_mask(x + 0.5, y + ln, 2.2, 2.5, mask=body)
    # book 02: a brass wind-up key in its back (drawn behind the body)
    if book == 2:
        key_x = cx - back * 0.0 + (rx * 0.92 if face <= 0.15 else -rx * 0.92)
        if abs(face) <= 0.15:
            key_x = cx
        draw_key(pad, key_x, base - ry * 0.5, p["key"], rng, side=1 if face <= 0.15 else -1,
                 front=abs(face) <= 0.15)
    pad.fill(body, INK)
    # a soft sheen inside the ink and a paper-white rim light
    sheen = pad.ellipse_mask(cx - rx * 0.25 * (1 if face < 0 else -1), base - ry * 0.55, rx * 0.45, ry * 0.28)
    pad.fill(sheen.filter(ImageFilter.GaussianBlur(5 * pad.s)), INK_SOFT if book == 1 else SLATE, 0.7)
    if face < 0.5:
        gloss(pad, cx, base - 2, rx * 0.86, ry * 0.8, rng, -168, -128, 1.6)
    else:
        gloss(pad, cx, base - 2, rx * 0.86, ry * 0.8, rng, -52, -12, 1.6)
    draw_blob_face(pad, p, rng, book)
    if p["flash"]:
        flash_silhouette(pad)
        draw_blob_face(pad, dict(p, eyes="squeeze", mouth="wail"), rng, book, color=RED)
    if p["mark"] > 0:
        alert_mark(pad, cx - 16 + p["lean"] * 0.6, base - ry * 0.86 - 8, p["mark"], rng)


def draw_key(pad, x, y, turn, rng, side=1, front=False):
    """The wind-up key of the Book 02 blob; turn in 0..1 spins its bow."""
    if front:                                   # seen from the front, the body hides the key
        return
    stem = [(x - side * 4, y), (x + side * 8, y)]
    pad.stroke(stem, 4.0, rng, color=BRASS_DEEP, taper=0.0)
    pad.outline(rect_pts(min(stem[0][0], stem[1][0]), y - 2.5, max(stem[0][0], stem[1][0]), y + 2.5), 1.0, rng)
    bx = x + side * 14
    k = abs(math.cos(math.pi * turn))           # the bow turns edge-on and back
    for sgn in (-1, 1):
        lobe = ellipse_pts(bx, y + sgn * 5.5, 5.5 * max(0.25, k) + 1.0, 5.0, 22)
        pad.fill(pad.poly_mask(lobe), BRASS)
        pad.outline(lobe, 1.2, rng)
        if k > 0.45:
            pad.fill(pad.ellipse_mask(bx, y + sgn * 5.5, 1.8 * k, 1.8), INK)
    pad.fill(pad.ellipse_mask(bx, y, 3.0, 3.0), BRASS_DEEP)


def draw_blob_face(pad, p, rng, book, color=None):
    cx = p["cx"]
    face = p["face"]
    rx, ry = p["rx"] * p["sx"], p["ry"] * p["sy"]
    base = BLOB_GROUND - 4 - p["lift"]
    lx, ly = p["look"]
    lean = p["lean"] * 0.45
    # eye places slide with the facing: -1 left, 0 front, +1 right
    near_x = lerp(-0.44, -0.27, face + 1) if face < 0 else lerp(-0.27, 0.06, face)
    far_x = lerp(-0.04, 0.27, face + 1) if face < 0 else lerp(0.27, 0.46, face)
    near_s = lerp(1.0, 0.9, face + 1) if face < 0 else lerp(0.9, 0.76, face)
    far_s = lerp(0.76, 0.9, face + 1) if face < 0 else lerp(0.9, 1.0, face)
    ey = base - ry * 0.52 + ly
    eyes = [(cx + near_x * rx + lean + lx, ey, near_s), (cx + far_x * rx + lean + lx, ey - 1.0, far_s)]
    m = pad.mask()
    pupils = pad.mask()
    brows = pad.mask()
    mode = p["eyes"]
    for i, (x, y, s) in enumerate(eyes):
        ew, eh = 7.2 * s, 9.0 * s
        if mode == "wide":
            ew, eh = ew * 1.25, eh * 1.25
        if mode in ("open", "wide", "angry"):
            pad.poly_mask(ellipse_pts(x, y, ew, eh, 28), mask=m)
            if color is None:
                pr = 2.6 * s if mode != "wide" else 2.0 * s
                px_ = x + face * 2.4 * s + lx * 0.3
                pad.ellipse_mask(px_, y + 1.2, pr, pr * 1.25, mask=pupils)
            # a cross brow: lower toward the middle of the face
            mid = (eyes[0][0] + eyes[1][0]) / 2
            inner = 1 if x < mid else -1
            drop = eh * (1.0 if mode == "angry" else 0.75) if mode != "wide" else eh * 0.25
            lo = y - eh - 1
            pad.poly_mask([(x - ew - 2, lo + (drop if inner < 0 else 0)),
                           (x + ew + 2, lo + (drop if inner > 0 else 0)),
                           (x + ew + 2, lo - 9), (x - ew - 2, lo - 9)], mask=brows)
        elif mode == "closed":
            pad.stroke_mask(quad((x - ew, y), (x, y + 4), (x + ew, y), 8), 1.8, rng, taper=0.2, mask=m)
        elif mode == "squeeze":
            sgn = 1 if i == 0 else -1
            pad.stroke_mask([(x - 4 * sgn, y - 4), (x + 3 * sgn, y), (x - 4 * sgn, y + 4)], 1.9, rng, taper=0.1,
                            mask=m)
        elif mode == "x":
            pad.stroke_mask([(x - 4, y - 4), (x + 4, y + 4)], 1.8, rng, taper=0.1, mask=m)
            pad.stroke_mask([(x + 4, y - 4), (x - 4, y + 4)], 1.8, rng, taper=0.1, mask=m)
    if mode in ("open", "wide", "angry"):
        m = ImageChops.subtract(m, brows)
    mouth = p["mouth"]
    mx = cx + (near_x + far_x) / 2 * rx + lean + lx * 0.6
    my = base - ry * 0.24
    mw = 10.0 * (0.85 + 0.15 * abs(face))
    if mouth == "grin":
        pts = [(mx - mw + 2 * face, my - 1)]
        for j in range(1, 8):
            pts.append((mx - mw + 2 * face + j * mw * 2 / 7, my + (2.0 if j % 2 else -0.5) + 2.5 * math.sin(j / 7 * math.pi)))
        pad.stroke_mask(pts, 1.6, rng, taper=0.25, wobble=0.1, mask=m)
    elif mouth in ("open", "wail"):
        oh = 5.0 if mouth == "open" else 6.5
        pad.poly_mask(ellipse_pts(mx, my + 1, mw * 0.55, oh, 20), mask=m)
        if color is None:
            for j in (-1, 1):     # two small fangs
                pad.poly_mask([(mx + j * 3 - 1.6, my - oh + 1.5), (mx + j * 3 + 1.6, my - oh + 1.5),
                               (mx + j * 3, my - oh + 5)], mask=pupils)
    pad.fill(m, color or WHITE)
    pad.fill(ImageChops.multiply(pupils, m) if mouth not in ("open", "wail") else pupils, INK)
    if book == 2 and color is None and mode in ("open", "wide", "angry", "closed") and abs(face) > 0.3:
        # a brass goggle ring around the near eye
        x, y, s = eyes[0] if face < 0 else eyes[1]
        r = 11.0 * s * (1.2 if mode == "wide" else 1.0)
        ring = pad.stroke_mask(ellipse_pts(x, y, r, r * 1.08, 36), 3.2, rng, taper=0.0, closed=True, wobble=0.1)
        pad.fill(ring, BRASS)
        pad.outline(ellipse_pts(x, y, r + 1.8, r * 1.08 + 1.8, 36), 0.9, rng, color=INK, opacity=0.9)
        sgn = 1 if face < 0 else -1               # the strap runs up and back, over the far eye
        start = (x + sgn * r * 0.7, y - r * 0.75)
        pad.stroke([start, (start[0] + sgn * rx * 0.45, start[1] - r * 0.9)], 2.6, rng,
                   color=BRASS_DEEP, taper=0.0, opacity=0.9)


def blob_death(pad, k, rng, book):
    """Die: squash, burst, and a spreading puddle that soaks away."""
    cx = 60.0
    if k == 0:
        draw_blob(pad, blob_pose(sx=0.9, sy=1.12, eyes="x", mouth="wail", lean=4, tip=-6), rng, book)
        return
    if k == 1:
        draw_blob(pad, blob_pose(sx=1.3, sy=0.62, eyes="x", mouth="open", tip=10, feet=((-6, 0), (6, 0))), rng, book)
        return
    t = (k - 2) / 5.0                      # 0 .. 1 over the last six frames
    m = pad.mask()
    r = random.Random(303 + book)
    # the burst: a splat that flattens into the puddle
    ry = lerp(26, 5.5, smoothstep(t * 1.4))
    rx = lerp(34, 50, smoothstep(t))
    cy = lerp(BLOB_GROUND - 24, BLOB_GROUND - 3, smoothstep(t * 1.4))
    splat_mask(pad, cx, cy, rx, ry, random.Random(77 + book), spikes=10, drops=0, mask=m,
               spread=lerp(1.25, 1.0, t))
    # droplets thrown out and falling back onto the floor
    for d in range(14):
        vx = r.uniform(-60, 60)
        vy = r.uniform(40, 95)
        rr = r.uniform(1.6, 3.4)
        u = t * 1.25
        x = cx + vx * u
        y = BLOB_GROUND - 26 - vy * u + 150 * u * u
        if y > BLOB_GROUND - 2:
            y = BLOB_GROUND - 2
            pad.ellipse_mask(x, y, rr * 1.5, rr * 0.6, mask=m)
        else:
            pad.ellipse_mask(x, y, rr, rr * 1.2, mask=m)
    opacity = 1.0 if t < 0.7 else lerp(1.0, 0.45, (t - 0.7) / 0.3)
    pad.fill(m, INK, opacity)
    if t < 0.45:                            # the eyes last a moment on the ink
        for x, s in ((cx - 10, 1.0), (cx + 6, 0.8)):
            e = pad.mask()
            pad.stroke_mask([(x - 3 * s, cy - 3 * s), (x + 3 * s, cy + 3 * s)], 1.6, rng, mask=e)
            pad.stroke_mask([(x + 3 * s, cy - 3 * s), (x - 3 * s, cy + 3 * s)], 1.6, rng, mask=e)
            pad.fill(e, WHITE, 1.0 - t * 2)
    if book == 2 and t > 0.1:               # the key pops out and lands beside the puddle
        u = min(1.0, (t - 0.1) / 0.6)
        kx = cx + 30 * u
        ky = BLOB_GROUND - 40 - 40 * math.sin(math.pi * min(u, 1.0) * 0.9) + 30 * u
        ky = min(ky, BLOB_GROUND - 7)
        draw_key(pad, kx - 14, ky, u * 2.5, rng)
    if t > 0.2:
        gloss(pad, cx, cy + 1, rx * 0.5, max(2.5, ry * 0.55), rng, -160, -120, 1.2)


def blob_frames(book):
    """(state, frames, loop, seconds per frame) for the blob sheet; frames are pose dicts or ('die', k)."""
    states = []
    idle = []
    for i in range(5):
        t = math.sin(2 * math.pi * i / 5)
        idle.append(blob_pose(sx=1.0 - 0.03 * t, sy=1.0 + 0.045 * t, tip=4 * math.sin(2 * math.pi * i / 5 + 1),
                              eyes="closed" if i == 3 else "open", drip=(i / 5), key=i / 5, look=(0, -0.6 * t)))
    states.append(("Idle", idle, 1, 0.16))
    move = []
    for i in range(8):
        ph = 2 * math.pi * i / 8
        s = math.sin(ph)
        c = math.cos(ph)
        feet = ((-5 * c, max(0.0, 5 * s)), (5 * c, max(0.0, -5 * s)))
        move.append(blob_pose(lean=-6 * s, lift=abs(s) * 2.5, sx=1.0 + 0.05 * abs(c), sy=1.0 - 0.06 * abs(c),
                              tip=8 * math.sin(ph - 1.2), feet=feet, drip=(i % 4) / 4, key=i / 8,
                              look=(-1.0, 0)))
    states.append(("Move", move, 1, 0.09))
    flip = [blob_pose(face=-0.6, sx=0.95, tip=-2), blob_pose(face=0.0, sx=0.86, sy=1.05, tip=0, lift=3),
            blob_pose(face=0.6, sx=0.9, sy=1.02, tip=3, lift=1), blob_pose(face=1.0, sx=1.0, tip=6)]
    states.append(("Flip", flip, 0, 0.07))
    alert = [blob_pose(sx=1.12, sy=0.86, eyes="wide", mouth="open", mark=0.55),
             blob_pose(sx=0.92, sy=1.12, lift=8, eyes="wide", mouth="open", mark=1.25, tip=-8,
                       feet=((0, 6), (0, 6))),
             blob_pose(sx=1.06, sy=0.94, lift=1, eyes="wide", mouth="open", mark=1.0, tip=4),
             blob_pose(eyes="angry", mark=1.0, tip=2, lean=-3)]
    states.append(("Alert", alert, 0, 0.1))
    hit = [blob_pose(flash=True, sx=1.1, sy=0.9, lean=6),
           blob_pose(sx=1.14, sy=0.84, lean=8, eyes="squeeze", mouth="wail", tip=12),
           blob_pose(sx=1.03, sy=0.97, lean=3, eyes="open", mouth="open", tip=5)]
    states.append(("Hit", hit, 0, 0.08))
    states.append(("Die", [("die", k) for k in range(8)], 0, 0.08))
    return states


def blob_frame(item, rng, book):
    pad = Pad(BLOB_W, BLOB_H)
    if isinstance(item, tuple):
        blob_death(pad, item[1], rng, book)
    else:
        draw_blob(pad, item, rng, book)
    return pad.result()


def blob_sheet(book):
    frames, states = [], []
    for name, items, loop, spf in blob_frames(book):
        first = len(frames)
        for i, it in enumerate(items):
            frames.append(blob_frame(it, seeded("Book %02d Enemy01 %s %d" % (book, name, i)), book))
        states.append((name, first, len(frames) - 1, loop, spf))
    while len(frames) < 32:
        frames.append(Image.new("RGBA", (BLOB_W, BLOB_H), (0, 0, 0, 0)))
    return make_sheet(frames, 8, 4, BLOB_W, BLOB_H), states


# ---------------------------------------------------------------------------------------
# The charging beast (Book 02): an ink bull with brass horns, hooves and steam vents.
# 240 x 160 frames, hooves on row 152 like the player's feet.
# ---------------------------------------------------------------------------------------
BEAST_W, BEAST_H = 240, 160
BEAST_GROUND = 152


def beast_pose(**kw):
    p = dict(bx=138.0, by=96.0, rx=58.0, ry=33.0, pitch=0.0, breathe=0.0, drop=0.0, head_ang=0.0,
             legs=((0.0, 0.0), (0.0, 0.0), (0.0, 0.0), (0.0, 0.0)), tail=0.0, eyes="open", amber=0.0,
             steam=0.0, vents=0.0, speed=0.0, dust=0.0, mark=0.0, flash=False, mouth=False, shake=0.0)
    p.update(kw)
    return p


def steam_puff(pad, x, y, r, rng, mask_out, opacity=1.0):
    """A round puff of steam: paper-white, with a thin ink edge."""
    pts = []
    f = smooth_noise_1d(rng, 3)
    for i in range(28):
        a = 2 * math.pi * i / 28
        rr = r * (1 + 0.18 * f(a * 3))
        pts.append((x + math.cos(a) * rr, y + math.sin(a) * rr * 0.85))
    mask_out.append((pts, opacity))


def draw_puffs(pad, puffs, rng):
    for pts, op in puffs:
        pad.fill(pad.poly_mask(pts), PAPER_LIGHT, 0.92 * op)
        pad.outline(pts, 1.1, rng, color=INK_SOFT, opacity=0.8 * op, wobble=0.3)


def draw_beast(pad, p, rng):
    bx, by = p["bx"] + p["shake"], p["by"]
    rx, ry = p["rx"], p["ry"] * (1 + 0.03 * p["breathe"])
    pitch = p["pitch"]

    def B(x, y):                              # body-local point (x forward = left is negative)
        return add((bx, by), rot((x, y), pitch))

    drop = p["drop"]
    neck = B(-rx * 0.78, -ry * 0.05)
    hang = p["head_ang"] + 34 * drop
    head = add(neck, rot((-26, 6 + 20 * drop), hang * 0.5))
    g = BEAST_GROUND
    puffs = []
    # contact shadow
    pad.fill(pad.ellipse_mask(bx + 2, g - 0.5, rx * 1.25, 4.0), INK, 0.3)
    # -- legs: far pair behind, near pair in front ------------------------------------
    roots = [B(-rx * 0.5, ry * 0.45), B(rx * 0.55, ry * 0.4)]

    def leg(index):
        front = index in (0, 1)
        root = roots[0] if front else roots[1]
        root = add(root, (4 if index % 2 == 0 else -3, 0))
        dx, lift = p["legs"][index]
        hoof = (root[0] + dx + (-2 if front else 2), g - 5 - lift)
        knee = add(lerp_pt(root, hoof, 0.5), ((4 if front else -5) * (1 + lift / 8.0), 0))
        return root, knee, hoof

    far, near = pad.mask(), pad.mask()
    hooves_far, hooves_near = [], []
    for index in range(4):
        root, knee, hoof = leg(index)
        m = far if index % 2 == 0 else near
        pad.stroke_mask([root, knee, hoof], 15.0, rng, taper=0.0, mask=m, widths=(1.15, 0.72), wobble=0.2)
        cap = [(hoof[0] - 7, hoof[1] - 1), (hoof[0] + 7, hoof[1] - 1), (hoof[0] + 8, hoof[1] + 5.5),
               (hoof[0] - 8, hoof[1] + 5.5)]
        (hooves_far if index % 2 == 0 else hooves_near).append(cap)
    pad.fill(far, INK_SOFT)
    for cap in hooves_far:
        pad.fill(pad.poly_mask(cap), BRASS_DEEP)
        pad.outline(cap, 1.1, rng)
    # -- tail --------------------------------------------------------------------------
    tr = B(rx * 0.95, -ry * 0.25)
    ta = -30 + p["tail"] * 25
    tail = quad(tr, add(tr, rot((16, -6), ta)), add(tr, rot((30, 10), ta)), 14)
    tm = pad.stroke_mask(tail, 3.2, rng, taper=0.0, taper_end=0.3)
    tip = tail[-1]
    for k in range(4):
        a = ta + 50 + k * 18
        pad.stroke_mask([tip, add(tip, rot((9 + k, 0), a))], 4.0, rng, taper=0.0, taper_end=1.0, mask=tm)
    pad.fill(tm, INK)
    # -- far horn (behind the head) ------------------------------------------------------
    horn_root = add(head, rot((2, -15), hang))

    def horn(offset, scale):
        r0 = add(horn_root, rot(offset, hang))
        c1 = add(r0, rot((-6 * scale, -14 * scale), hang))
        c2 = add(r0, rot((-20 * scale, -22 * scale), hang))
        t = add(r0, rot((-32 * scale, -16 * scale), hang))
        return bezier(r0, c1, c2, t, 18)

    fh = horn((9, 0), 1.05)
    pad.fill(pad.stroke_mask(fh, 10.0, rng, taper=0.0, taper_end=1.0, min_w=0.1, wobble=0.2), BRASS_DEEP)
    # -- body, vents and head ------------------------------------------------------------
    body = pad.mask()
    outline = []
    for i in range(60):
        a = 2 * math.pi * i / 60
        hump = max(0.0, math.cos(a - math.radians(-122))) ** 3
        rear = max(0.0, math.cos(a)) ** 2
        r = (1 + 0.34 * hump) * (1 - 0.14 * rear)
        outline.append(B(math.cos(a) * rx * r, math.sin(a) * ry * r - 6 * hump))
    pad.poly_mask(outline, mask=body)
    vents = [B(-rx * 0.05, -ry * 1.02), B(rx * 0.28, -ry * 0.96)]
    for k, v in enumerate(vents):
        stack = [add(v, rot(q, pitch)) for q in [(-4.5, 6), (-4.5, -9 - 3 * k), (4.5, -9 - 3 * k), (4.5, 6)]]
        pad.fill(pad.poly_mask(stack), BRASS)
        pad.outline(stack, 1.1, rng)
        rim = add(v, rot((0, -9 - 3 * k), pitch))
        pad.fill(pad.poly_mask(ellipse_pts(rim[0], rim[1], 6.5, 2.4, 16, angle=pitch)), BRASS_DEEP)
        if p["vents"] > 0:
            for j in range(3):
                u = (p["vents"] + j * 0.33) % 1.0
                r = (3 + 7 * u) * (0.6 + 0.6 * p["vents"])
                steam_puff(pad, rim[0] + 6 * u + 2 * k, rim[1] - 4 - 22 * u, r, rng, puffs,
                           opacity=(1 - u) * min(1.0, p["vents"] * 1.5))
    hd = ellipse_pts(head[0], head[1], 27, 21, 40, angle=hang)
    snout_c = add(head, rot((-19, 9), hang))
    sn = ellipse_pts(snout_c[0], snout_c[1], 15, 12, 30, angle=hang)
    pad.poly_mask(hd, mask=body)
    pad.poly_mask(sn, mask=body)
    pad.stroke_mask([neck, add(head, (6, 2))], 26, rng, taper=0.0, mask=body)
    pad.stroke_mask(outline, 1.3, rng, taper=0.0, closed=True, mask=body, wobble=0.4)
    pad.fill(body, INK)
    # shaggy mane strokes along the hump
    mane = pad.mask()
    for k in range(7):
        a = math.radians(-150 + k * 10)
        base_pt = B(math.cos(a) * rx * 1.05 - 6, math.sin(a) * ry * 1.1 - 3)
        pad.stroke_mask([base_pt, add(base_pt, rot((6, -5), -30 + pitch + k * 6))], 3.0, rng, taper=0.0,
                        taper_end=1.0, mask=mane)
    pad.fill(mane, INK)
    # a brass band around its middle with rivets
    band = [B(rx * 0.12 + 4 * math.sin(t * 3.14), -ry * 0.97 + 2 * ry * 0.97 * t) for t in [i / 12 for i in range(13)]]
    pad.stroke(band, 7.0, rng, color=BRASS, taper=0.0, wobble=0.2)
    pad.stroke(band, 1.0, rng, color=BRASS_DEEP, taper=0.0)
    for q in band[2:-1:3]:
        pad.fill(pad.ellipse_mask(q[0], q[1], 1.5, 1.5), INK)
    # sheen and rim light
    sheen = pad.poly_mask([B(math.cos(a) * rx * 0.6 - 8, math.sin(a) * ry * 0.45 - 8) for a in
                           [2 * math.pi * i / 24 for i in range(24)]])
    pad.fill(sheen.filter(ImageFilter.GaussianBlur(6 * pad.s)), INK_SOFT, 0.6)
    arc = [B(math.cos(math.radians(a)) * rx * 0.9, math.sin(math.radians(a)) * ry * 0.86 - 2)
           for a in range(-150, -60, 6)]
    pad.stroke(arc, 1.5, rng, color=WHITE, taper=0.45, wobble=0.1)
    # near legs and hooves over the body
    pad.fill(near, INK)
    for cap in hooves_near:
        pad.fill(pad.poly_mask(cap), BRASS)
        pad.outline(cap, 1.2, rng)
    # -- the near horn, face, nose ring -------------------------------------------------
    nh = horn((-2, 0), 1.25)
    hm = pad.stroke_mask(nh, 12.5, rng, taper=0.0, taper_end=1.0, min_w=0.1, wobble=0.2)
    pad.fill(dilate(hm, 1.2 * pad.s), INK)
    pad.fill(hm, BRASS)
    pad.stroke(nh[2:12], 1.4, rng, color=(255, 232, 170), taper=0.4, opacity=0.9)
    for j in (5, 9, 13):
        q = nh[j]
        pad.stroke([add(q, rot((0, -3.5), hang - 40)), add(q, rot((0, 3.5), hang - 40))], 1.0, rng,
                   color=BRASS_DEEP, taper=0.2)
    eye = add(head, rot((-6, -5), hang))
    face = pad.mask()
    amber = p["amber"]
    if p["eyes"] in ("open", "wide"):
        k = 1.3 if p["eyes"] == "wide" else 1.0
        pad.poly_mask(ellipse_pts(eye[0], eye[1], 6.0 * k, 5.0 * k, 24, angle=hang), mask=face)
        brow = [add(eye, rot(q, hang)) for q in ([(-10, -8), (9, -2), (9, -12), (-10, -14)] if p["eyes"] == "open"
                                                   else [(-10, -11), (9, -8), (9, -16), (-10, -16)])]
        face = ImageChops.subtract(face, pad.poly_mask(brow))
    elif p["eyes"] == "closed":
        pad.stroke_mask([add(eye, rot((-5, 0), hang)), add(eye, rot((0, 2), hang)), add(eye, rot((5, 0), hang))],
                        1.8, rng, mask=face)
    elif p["eyes"] == "squeeze":
        pad.stroke_mask([add(eye, rot(q, hang)) for q in [(-5, -4), (3, 0), (-5, 4)]], 2.0, rng, mask=face)
    elif p["eyes"] == "x":
        pad.stroke_mask([add(eye, (-4, -4)), add(eye, (4, 4))], 1.9, rng, mask=face)
        pad.stroke_mask([add(eye, (4, -4)), add(eye, (-4, 4))], 1.9, rng, mask=face)
    if amber > 0 and p["eyes"] in ("open", "wide"):
        glow = pad.ellipse_mask(eye[0], eye[1], 13, 11).filter(ImageFilter.GaussianBlur(4 * pad.s))
        pad.fill(glow, AMBER, 0.75 * amber)
        pad.fill(face, WHITE, 1.0 - amber)
        pad.fill(face, AMBER, amber)
        pad.fill(pad.ellipse_mask(eye[0] - 1.5, eye[1], 1.6, 2.4), (255, 240, 200), amber)
    else:
        pad.fill(face, WHITE)
        if p["eyes"] in ("open", "wide"):
            pad.fill(ImageChops.multiply(pad.ellipse_mask(eye[0] - 2.5, eye[1] + 0.5, 2.3, 2.8), face), INK)
    nose = add(snout_c, rot((-9, 4), hang))
    pad.fill(pad.ellipse_mask(nose[0], nose[1] - 2, 1.8, 1.4), WHITE, 0.85)
    ring = ellipse_pts(nose[0] + 1, nose[1] + 5, 4.5, 4.0, 24, angle=hang)
    pad.stroke(ring, 2.0, rng, color=BRASS, taper=0.0, closed=True, wobble=0.1)
    if p["mouth"]:
        mo = add(snout_c, rot((-4, 9), hang))
        pad.fill(pad.poly_mask(ellipse_pts(mo[0], mo[1], 6, 3, 16, angle=hang)), WHITE)
    gloss(pad, head[0], head[1], 21, 15, rng, -150, -100, 1.3)
    # -- steam from the nostrils, speed lines, dust ---------------------------------------
    if p["steam"] > 0:
        for j in range(3):
            u = (p["steam"] * 0.999 + j * 0.3) % 1.0
            r = 3 + 6 * u
            ahead = -1 if p["speed"] == 0 else 0.3          # running, the breath streams back
            steam_puff(pad, nose[0] + ahead * (8 + 18 * u), nose[1] + 4 + 6 * u, r, rng, puffs,
                       opacity=(1 - u * 0.7))
            steam_puff(pad, nose[0] + 2 + 10 * u, nose[1] + 8 + 10 * u, r * 0.7, rng, puffs,
                       opacity=(1 - u) * 0.8)
    draw_puffs(pad, puffs, rng)
    if p["speed"] > 0:
        lines = pad.mask()
        sr = random.Random(int(p["speed"] * 100))
        for k in range(7):
            y = by - ry * 0.9 + k * ry * 0.34 + sr.uniform(-3, 3)
            x0 = bx + rx * sr.uniform(0.6, 1.0) + 8
            ln = sr.uniform(26, 60) * p["speed"]
            pad.stroke_mask([(x0, y), (min(BEAST_W - 2, x0 + ln), y)], sr.uniform(1.4, 2.6), rng, taper=0.1,
                            taper_end=0.8, mask=lines)
        pad.fill(lines, INK, 0.75)
    if p["dust"] > 0:
        dr = random.Random(int(p["dust"] * 1000))
        dust = []
        for k in range(4):
            x = bx + rx * 0.6 + k * 14 + dr.uniform(-4, 4)
            steam_puff(pad, x, g - 6 - dr.uniform(0, 6), dr.uniform(4, 8) * p["dust"], rng, dust, 0.8)
        for pts, op in dust:
            pad.fill(pad.poly_mask(pts), SEPIA_LIGHT, 0.5 * op)
            pad.outline(pts, 1.0, rng, color=SEPIA, opacity=0.6 * op)
    if p["flash"]:
        flash_silhouette(pad)
        sq = pad.mask()
        pad.stroke_mask([add(eye, rot(q, hang)) for q in [(-5, -4), (3, 0), (-5, 4)]], 2.0, rng, mask=sq)
        pad.fill(sq, RED)
    if p["mark"] > 0:
        alert_mark(pad, head[0] + 4, head[1] - 34, p["mark"], rng)


def lerp_pt(a, b, t):
    return (lerp(a[0], b[0], t), lerp(a[1], b[1], t))


def gait(i, n, stride, lift, offsets=(0.0, 0.5, 0.5, 0.0)):
    """Hoof offsets for a looping walk: legs are front-far, front-near, back-far, back-near."""
    legs = []
    for off in offsets:
        ph = 2 * math.pi * (i / n + off)
        legs.append((stride * math.cos(ph), max(0.0, lift * math.sin(ph))))
    return tuple(legs)


def beast_death(pad, k, rng):
    if k == 0:
        draw_beast(pad, beast_pose(pitch=-12, drop=-0.4, eyes="x", mouth=True, legs=((-6, 6), (-4, 10), (0, 0), (0, 0)),
                                   tail=1.0), rng)
        return
    if k == 1:
        draw_beast(pad, beast_pose(by=110, pitch=8, drop=0.6, eyes="x", mouth=True,
                                   legs=((10, 12), (8, 8), (-4, 6), (-6, 2)), tail=-0.5), rng)
        return
    t = (k - 2) / 5.0
    body = Pad(pad.w, pad.h, ss=pad.s)
    draw_beast(body, beast_pose(by=122, ry=30, pitch=4, drop=0.9, eyes="closed" if t < 0.4 else "x",
                                legs=((14, 14), (10, 12), (-10, 10), (-12, 12)), tail=-1.0), random.Random(41))
    s = pad.s
    cx, gy = 136 * s, BEAST_GROUND * s
    img = body.img
    ky = max(0.05, 1.0 - 0.93 * smoothstep(t * 1.1))
    kx = 1.0 + 0.25 * smoothstep(t)
    img = img.transform(img.size, Image.AFFINE, (1 / kx, 0, cx - cx / kx, 0, 1 / ky, gy - gy / ky),
                        resample=Image.BILINEAR)
    if t > 0.05:
        a = img.getchannel("A")
        grad = ImageChops.invert(v_gradient(body.W, body.H, int(gy - 90 * s * ky), int(gy), power=1.0))
        goo = body.noise(3.6, 907, 0, 255)
        mixed = Image.blend(goo, grad, 0.6)
        thr = int(60 + 150 * smoothstep(t))
        keep = mixed.point(lambda v, th=thr: 255 if v > th else 0).filter(ImageFilter.GaussianBlur(0.9 * s))
        keep = keep.point(lambda v: 255 if v > 110 else 0).filter(ImageFilter.GaussianBlur(0.4 * s))
        img.putalpha(ImageChops.multiply(a, keep))
    pad.img.alpha_composite(img)
    m = pad.mask()
    pw = 70 + 80 * smoothstep(t * 1.2)
    ph = 3 + 6 * smoothstep(t * 1.5)
    pts = []
    for i in range(48):
        a = 2 * math.pi * i / 48
        r = 1 + 0.1 * math.sin(a * 3 + 1.1) + 0.05 * math.sin(a * 7)
        y = -math.sin(a) * ph * (1.0 if math.sin(a) > 0 else 0.35) * r
        pts.append((136 + math.cos(a) * pw * 0.5 * r, BEAST_GROUND - 1.0 + y))
    pad.poly_mask(pts, mask=m)
    drops = random.Random(808)
    for d in range(14):
        start = drops.uniform(0.0, 0.5)
        u = (t - start) / 0.45
        if 0 <= u <= 1:
            x = 136 + drops.uniform(-70, 70) * u
            y = BEAST_GROUND - 20 - drops.uniform(40, 70) * u + 90 * u * u
            if y < BEAST_GROUND - 2:
                r = drops.uniform(1.8, 3.2)
                pad.ellipse_mask(x, y, r, r * 1.2, mask=m)
    pad.fill(m, INK)
    if t > 0.55:                       # the brass left lying on the ink: both horns and a hoof cap
        u = smoothstep((t - 0.55) / 0.3)
        for (x, ang, sc) in ((110, 20, 1.0), (156, 160, 0.85)):
            y = BEAST_GROUND - 6
            h = bezier((x, y), (x - 6 * sc, y - 8 * sc * u), (x - 18 * sc, y - 10 * sc * u), (x - 28 * sc, y - 4 * sc), 14)
            if ang > 90:
                h = [(2 * x - q[0], q[1]) for q in h]
            hm = pad.stroke_mask(h, 8 * sc, rng, taper=0.0, taper_end=1.0, min_w=0.1)
            pad.fill(dilate(hm, 1.0 * pad.s), INK)
            pad.fill(hm, BRASS)
        g = gear_pts(181, BEAST_GROUND - 5, 7 * u + 0.5, 8, 0.25, 0.2)
        pad.fill(pad.poly_mask(g), BRASS_DEEP)
        pad.outline(g, 1.0, rng)
        gloss(pad, 136, BEAST_GROUND - 1, pw * 0.3, ph * 0.8, rng, -150, -110, 1.3)


def beast_frames():
    states = []
    idle = []
    for i in range(6):
        t = math.sin(2 * math.pi * i / 6)
        idle.append(beast_pose(breathe=t, by=96 - 0.8 * t, head_ang=2 * t, tail=math.sin(2 * math.pi * i / 6 + 1),
                               eyes="closed" if i == 4 else "open", steam=0.3 + i / 12 if i in (2, 3) else 0.0))
    states.append(("Idle", idle, 1, 0.15))
    move = []
    for i in range(8):
        bob = abs(math.sin(2 * math.pi * i / 4)) * 2.0
        move.append(beast_pose(legs=gait(i, 8, 10, 7), by=96 - bob, head_ang=3 * math.sin(2 * math.pi * i / 4),
                               tail=math.sin(2 * math.pi * i / 8), pitch=1.5 * math.sin(2 * math.pi * i / 4)))
    states.append(("Move", move, 1, 0.09))
    flip = [("flip", beast_pose(tail=0.4), 0.78, 1), ("flip", beast_pose(tail=0.6, drop=-0.2), 0.38, 1),
            ("flip", beast_pose(tail=0.6, drop=-0.2), 0.38, -1), ("flip", beast_pose(tail=0.2), 0.78, -1)]
    states.append(("Flip", flip, 0, 0.07))
    alert = [beast_pose(drop=-0.3, eyes="wide", mark=0.55, pitch=-3, mouth=True),
             beast_pose(drop=-0.5, eyes="wide", mark=1.25, pitch=-7, by=92, mouth=True,
                        legs=((-4, 8), (-6, 12), (0, 0), (0, 0)), tail=1.0),
             beast_pose(drop=-0.3, eyes="wide", mark=1.0, pitch=-2, tail=0.6),
             beast_pose(drop=0.1, eyes="open", mark=1.0, tail=0.2, amber=0.2)]
    states.append(("Alert", alert, 0, 0.1))
    pre = []
    for i in range(5):
        t = i / 4
        paw = (14, 7) if i in (1, 3) else ((-10, 3) if i in (2, 4) else (0, 0))
        pre.append(beast_pose(drop=0.35 + 0.55 * t, pitch=4 + 4 * t, by=98 + 3 * t, amber=0.35 + 0.65 * t,
                              steam=0.15 + 0.2 * i, vents=0.2 + 0.2 * i, legs=((0, 0), paw, (0, 0), (0, 0)),
                              tail=1.0 - 0.4 * i, shake=(1.2 if i % 2 else -1.2) * t, eyes="open"))
    states.append(("PreCharge", pre, 0, 0.1))
    charge = []
    gallop = [((-16, 4), (-12, 8), (14, 6), (18, 2)), ((-6, 10), (0, 12), (6, 10), (8, 6)),
              ((12, 2), (8, 0), (-12, 2), (-16, 6)), ((2, 8), (-4, 4), (0, 12), (-6, 10))]
    for i in range(4):
        charge.append(beast_pose(drop=1.0, pitch=6 + (2 if i % 2 else -1), by=100 - (3 if i % 2 else 0),
                                 amber=1.0, legs=gallop[i], tail=-1.0, speed=0.8 + 0.2 * (i % 2), dust=0.6 + 0.4 * (i % 2),
                                 steam=0.6 + 0.1 * i, vents=0.8 + 0.05 * i))
    states.append(("Charge", charge, 1, 0.07))
    hit = [beast_pose(flash=True, pitch=-6, drop=-0.2),
           beast_pose(pitch=-9, drop=-0.4, eyes="squeeze", mouth=True, bx=144, legs=((6, 4), (4, 6), (0, 0), (0, 0)),
                      tail=1.0),
           beast_pose(pitch=-3, drop=-0.1, eyes="open", bx=141, tail=0.5)]
    states.append(("Hit", hit, 0, 0.08))
    states.append(("Die", [("die", k) for k in range(8)], 0, 0.09))
    return states


def beast_frame(item, rng):
    pad = Pad(BEAST_W, BEAST_H)
    if isinstance(item, tuple) and item[0] == "die":
        beast_death(pad, item[1], rng)
    elif isinstance(item, tuple) and item[0] == "flip":
        _, p, kx, sgn = item
        draw_beast(pad, p, rng)
        cx = 136 * pad.s
        pad.img = pad.img.transform(pad.img.size, Image.AFFINE, (sgn / kx, 0, cx - sgn * cx / kx, 0, 1, 0),
                                    resample=Image.BICUBIC)
    else:
        draw_beast(pad, item, rng)
    return pad.result()


def beast_sheet():
    frames, states = [], []
    for name, items, loop, spf in beast_frames():
        first = len(frames)
        for i, it in enumerate(items):
            frames.append(beast_frame(it, seeded("Book 02 Enemy02 %s %d" % (name, i))))
        states.append((name, first, len(frames) - 1, loop, spf))
    while len(frames) < 64:
        frames.append(Image.new("RGBA", (BEAST_W, BEAST_H), (0, 0, 0, 0)))
    return make_sheet(frames, 8, 8, BEAST_W, BEAST_H), states


# ---------------------------------------------------------------------------------------
# The shield: a glass bubble in a brass collar, whole in frame 0 and cracking frame by frame
# ---------------------------------------------------------------------------------------
SHIELD = 160
SHIELD_FRAMES = 8


def crack_paths(rng, cx, cy, r, count):
    """Jagged cracks, each a list of polylines (a trunk and its branches), in a fixed order."""
    out = []
    for k in range(count):
        a = rng.uniform(0, 2 * math.pi)
        d = rng.uniform(0.15, 0.7) * r
        start = (cx + math.cos(a) * d, cy + math.sin(a) * d)
        lines = []
        for b in range(rng.randint(3, 4)):
            ang = rng.uniform(0, 2 * math.pi)
            pts = [start]
            for j in range(rng.randint(3, 5)):
                ang += rng.uniform(-0.7, 0.7)
                step = rng.uniform(7, 13)
                q = (pts[-1][0] + math.cos(ang) * step, pts[-1][1] + math.sin(ang) * step)
                if math.hypot(q[0] - cx, q[1] - cy) > r - 2:
                    break
                pts.append(q)
            if len(pts) > 1:
                lines.append(pts)
        out.append((start, lines))
    return out


def shield_frame(k, cracks):
    rng = seeded("Shield frame %d" % k)
    pad = Pad(SHIELD, SHIELD)
    cx = cy = SHIELD / 2
    r = 70.0
    s = pad.s
    disc = pad.ellipse_mask(cx, cy, r, r)
    pad.fill(disc, TEAL_PALE, 0.16)
    edge = ImageChops.multiply(ImageChops.invert(radial(pad.W, pad.H, cx * s, cy * s, r * 0.5 * s, r * s, power=0.7)),
                               disc)
    pad.fill(edge, TEAL_PALE, 0.6)
    pad.fill(ImageChops.multiply(edge, pad.ellipse_mask(cx + 14, cy + 18, r, r)), SLATE, 0.35)
    pad.outline(ellipse_pts(cx, cy, r, r, 90), 1.6, rng, color=INK, opacity=0.8, wobble=0.3)
    # glints
    arc = [(cx + math.cos(math.radians(a)) * r * 0.8, cy + math.sin(math.radians(a)) * r * 0.8) for a in range(-165, -95, 4)]
    pad.stroke(arc, 4.0, rng, color=WHITE, taper=0.45, opacity=0.9, wobble=0.1)
    pad.fill(pad.ellipse_mask(cx - r * 0.32, cy - r * 0.66, 4.0, 2.6), WHITE, 0.9)
    arc = [(cx + math.cos(math.radians(a)) * r * 0.86, cy + math.sin(math.radians(a)) * r * 0.86) for a in range(10, 60, 4)]
    pad.stroke(arc, 1.6, rng, color=WHITE, taper=0.45, opacity=0.7, wobble=0.1)
    # cracks: more of them, and longer, as the frames go on
    shown = [0, 1, 2, 3, 5, 7, 9, 12][k] if SHIELD_FRAMES == 8 else k
    holes = pad.mask()
    lines = pad.mask()
    glint = pad.mask()
    for j, (start, paths) in enumerate(cracks[:shown]):
        grow = 1.0 if j < shown - 1 or k == 0 else 0.7
        for pts in paths:
            n = max(2, int(round(len(pts) * grow)))
            pad.stroke_mask(pts[:n], 1.5, rng, taper=0.1, taper_end=0.7, mask=lines, wobble=0.1)
            pad.stroke_mask([(x + 0.9, y + 0.9) for x, y in pts[:n]], 0.9, rng, taper=0.2, taper_end=0.8,
                            mask=glint, wobble=0.1)
        if k >= 6 and j % 3 == 0:           # a shard has fallen out here
            tri = [start] + [paths[i % len(paths)][min(2, len(paths[i % len(paths)]) - 1)] for i in range(2)]
            pad.poly_mask(tri, mask=holes)
    if k >= 6:
        a = ImageChops.subtract(pad.img.getchannel("A"), holes)
        pad.img.putalpha(a)
        hr = pad.mask()
        for start, paths in cracks[:shown:3]:
            tri = [start] + [paths[i % len(paths)][min(2, len(paths[i % len(paths)]) - 1)] for i in range(2)]
            pad.stroke_mask(tri, 1.2, rng, taper=0.0, closed=True, mask=hr)
        pad.fill(hr, INK, 0.8)
    pad.fill(lines, INK, 0.9)
    pad.fill(glint, WHITE, 0.85)
    # the brass collar around the lower half, and clamps at the sides
    collar = [(cx + math.cos(math.radians(a)) * r, cy + math.sin(math.radians(a)) * r) for a in range(28, 153, 3)]
    cm = pad.stroke_mask(collar, 9.0, rng, taper=0.0, wobble=0.2)
    pad.fill(dilate(cm, 1.3 * s), INK)
    pad.fill(cm, BRASS)
    inner = [(cx + math.cos(math.radians(a)) * (r - 2.5), cy + math.sin(math.radians(a)) * (r - 2.5)) for a in range(32, 150, 3)]
    pad.stroke(inner, 1.4, rng, color=(255, 232, 170), taper=0.3, opacity=0.9)
    for a in range(40, 150, 18):
        q = (cx + math.cos(math.radians(a)) * r, cy + math.sin(math.radians(a)) * r)
        pad.fill(pad.ellipse_mask(q[0], q[1], 1.6, 1.6), INK)
    for sgn in (-1, 1):
        x = cx + sgn * r
        clamp_pts = rect_pts(x - 5, cy - 8, x + 5, cy + 8)
        pad.fill(pad.poly_mask(clamp_pts), BRASS_DEEP)
        pad.outline(clamp_pts, 1.2, rng)
        pad.fill(pad.ellipse_mask(x, cy, 1.8, 1.8), INK)
    if k >= 4:                               # the collar is bent where the worst cracks run
        dent = (cx + math.cos(math.radians(70)) * r, cy + math.sin(math.radians(70)) * r)
        pad.stroke([add(dent, (-5, -2)), add(dent, (0, 3)), add(dent, (6, -1))], 1.4, rng, color=INK)
    return pad.result()


def shield_sheet():
    rng = seeded("Shield cracks")
    cracks = crack_paths(rng, SHIELD / 2, SHIELD / 2, 70.0, 12)
    frames = [shield_frame(k, cracks) for k in range(SHIELD_FRAMES)]
    return make_sheet(frames, SHIELD_FRAMES, 1, SHIELD, SHIELD)


# ---------------------------------------------------------------------------------------
# Ink splatter decals
# ---------------------------------------------------------------------------------------

def splatter(w, h, spots, name):
    rng = seeded(name)
    pad = Pad(w, h)
    m = pad.mask()
    for cx, cy, rx, ry, spikes in spots:
        splat_mask(pad, cx, cy, rx, ry, rng, spikes=spikes, drops=7, mask=m)
    pad.fill(m, INK)
    sheen = ImageChops.multiply(erode(m, 3 * pad.s), pad.rect_mask(0, 0, w, h * 0.45))
    pad.fill(sheen.filter(ImageFilter.GaussianBlur(3 * pad.s)), INK_SOFT, 0.7)
    for cx, cy, rx, ry, spikes in spots:
        gloss(pad, cx - rx * 0.1, cy, rx * 0.42, ry * 0.45, rng, -160, -110, 1.3)
        pad.fill(pad.ellipse_mask(cx + rx * 0.22, cy - ry * 0.25, 1.3, 0.9), WHITE)
    return pad.result()


# ---------------------------------------------------------------------------------------
# NPCs: the owl on its post (Book 01) and the clockmaker (Book 02)
# ---------------------------------------------------------------------------------------
OWL_W, OWL_H = 120, 160


def draw_owl(pad, rng, breathe=0.0, tilt=0.0, blink=False, beak=0.0, wing=0.0, look=(0.0, 0.0)):
    # the post, with a tuft of grass at its foot
    post = [(49, 116), (71, 115), (73, 160), (47, 160)]
    pad.fill(pad.poly_mask(post), (168, 124, 82))
    pad.wash(pad.poly_mask(post), SEPIA, rng, opacity=0.5, blur=0.4, cell=5)
    pad.hatch(pad.poly_mask([(61, 116), (71, 115), (73, 160), (62, 160)]), 84, 3.0, 0.7, rng, opacity=0.45)
    pad.outline(post, 1.5, rng)
    top = ellipse_pts(60, 116, 11.5, 3.2, 24)
    pad.fill(pad.poly_mask(top), (206, 168, 118))
    pad.outline(top, 1.1, rng)
    for k in range(3):
        pad.stroke(ellipse_pts(60, 116, 3 + k * 3, 0.9 + k * 0.7, 18), 0.6, rng, color=SEPIA, taper=0.0, opacity=0.7,
                   closed=True)
    grass = pad.mask()
    grass_band(pad, 38, 84, 160, 16, random.Random(5), grass, density=0.5)
    pad.fill(grass, MOSS_DEEP)
    cx, cy = 60.0, 80.0 - breathe
    # body: an egg with two ear tufts
    body = []
    for i in range(60):
        a = 2 * math.pi * i / 60
        rx = 29 + 2 * math.sin(a)                      # wider toward the bottom
        ry = 36 + 1.5 * breathe * math.sin(a)
        body.append((cx + math.cos(a) * rx, cy + 2 + math.sin(a) * ry))
    tufts = []
    for sgn in (-1, 1):
        tufts.append([add((cx, cy), rot((sgn * 8, -31), tilt)), add((cx, cy), rot((sgn * 25, -44), tilt)),
                      add((cx, cy), rot((sgn * 27, -24), tilt))])
    bm = pad.poly_mask(body)
    for t in tufts:
        pad.poly_mask(t, mask=bm)
    pad.fill(bm, (150, 110, 72))
    pad.wash(bm, SEPIA_LIGHT, rng, opacity=0.6, blur=0.8, cell=8)
    pad.outline(body, 1.6, rng)
    for t in tufts:
        pad.stroke(t, 1.4, rng, taper=0.2)
    # belly with feather marks
    belly = ellipse_pts(cx, cy + 16, 18, 20, 40)
    pad.fill(pad.poly_mask(belly), PAPER_LIGHT)
    pad.wash(pad.poly_mask(belly), PAPER_DARK, rng, opacity=0.5, blur=1.0, cell=6)
    marks = pad.mask()
    for row in range(4):
        for col in range(3 if row % 2 == 0 else 2):
            x = cx - 10 + col * 10 + (5 if row % 2 else 0)
            y = cy + 6 + row * 7
            pad.stroke_mask([(x - 3, y - 1.5), (x, y + 1.5), (x + 3, y - 1.5)], 1.1, rng, taper=0.2, mask=marks)
    pad.fill(marks, SEPIA)
    # wings folded at the sides; the left one lifts to gesture while talking
    for sgn in (-1, 1):
        lift = wing if sgn < 0 else 0.0
        pivot = (cx + sgn * 22, cy - 4)
        wpts = [add(pivot, rot(q, sgn * (-lift * 55))) for q in
                [(0, 0), (sgn * 9, 10), (sgn * 8, 28), (sgn * 1, 40), (-sgn * 5, 30), (-sgn * 6, 10)]]
        wpts = quad(wpts[0], wpts[1], wpts[2], 6) + quad(wpts[2], wpts[3], wpts[4], 6)[1:] + \
            quad(wpts[4], wpts[5], wpts[0], 6)[1:-1]
        wm = pad.poly_mask(wpts)
        pad.fill(wm, (120, 84, 52))
        pad.hatch(wm, 60 * sgn, 3.4, 0.8, rng, opacity=0.45)
        pad.outline(wpts, 1.4, rng)
    # face disc, eyes and beak
    fc = add((cx, cy), rot((0, -14), tilt))
    disc = ImageChops.lighter(pad.ellipse_mask(fc[0] - 11, fc[1], 13.5, 13), pad.ellipse_mask(fc[0] + 11, fc[1], 13.5, 13))
    pad.fill(disc, (236, 214, 176))
    pad.outline(ellipse_pts(fc[0] - 11, fc[1], 13.5, 13, 36), 0.9, rng, color=SEPIA, opacity=0.8)
    pad.outline(ellipse_pts(fc[0] + 11, fc[1], 13.5, 13, 36), 0.9, rng, color=SEPIA, opacity=0.8)
    for sgn in (-1, 1):
        e = add(fc, rot((sgn * 11, 0), tilt))
        if blink:
            pad.stroke(quad((e[0] - 8, e[1]), (e[0], e[1] + 4), (e[0] + 8, e[1]), 8), 1.8, rng, taper=0.2)
        else:
            pad.fill(pad.ellipse_mask(e[0], e[1], 9, 9), WHITE)
            pad.outline(ellipse_pts(e[0], e[1], 9, 9, 32), 1.5, rng)
            pupil = add(e, look)
            pad.fill(pad.ellipse_mask(pupil[0], pupil[1], 4.6, 4.8), INK)
            pad.fill(pad.ellipse_mask(pupil[0] - 1.6, pupil[1] - 1.8, 1.4, 1.4), WHITE)
    b = add(fc, rot((0, 8), tilt))
    upper = [(b[0] - 4.5, b[1] - 2), (b[0] + 4.5, b[1] - 2), (b[0] + 0.5, b[1] + 6 - beak * 2)]
    if beak > 0:
        lower = [(b[0] - 3, b[1] + 3 + beak), (b[0] + 3, b[1] + 3 + beak), (b[0] + 0.3, b[1] + 7 + beak * 2.5)]
        pad.fill(pad.poly_mask([(b[0] - 3.5, b[1]), (b[0] + 3.5, b[1]), (b[0] + 3, b[1] + 4 + beak * 2),
                                (b[0] - 3, b[1] + 4 + beak * 2)]), CARMINE)
        pad.fill(pad.poly_mask(lower), GOLD)
        pad.outline(lower, 1.0, rng)
    pad.fill(pad.poly_mask(upper), GOLD)
    pad.outline(upper, 1.1, rng)
    # talons on the post
    for x in (52, 68):
        for d in (-3, 0, 3):
            pad.stroke([(x, 113), (x + d, 117)], 1.8, rng, color=SEPIA, taper=0.0)


def owl_sheet():
    frames = []
    idle = [dict(), dict(breathe=1.2, tilt=3, look=(0.5, 0)), dict(breathe=1.6, tilt=3, blink=True),
            dict(breathe=0.6, tilt=-3, look=(-1.5, 0.5))]
    talk = [dict(beak=1.5, tilt=2), dict(beak=0.0, tilt=4, wing=0.5, breathe=0.8),
            dict(beak=2.2, tilt=1, wing=0.8, breathe=1.2), dict(beak=0.6, tilt=-2, wing=0.3)]
    for i, kw in enumerate(idle + talk):
        pad = Pad(OWL_W, OWL_H)
        draw_owl(pad, seeded("Owl %d" % i), **kw)
        frames.append(pad.result())
    return make_sheet(frames, 8, 1, OWL_W, OWL_H), [("Idle", 0, 3, 1, 0.22), ("Talk", 4, 7, 1, 0.12)]


CLOCK_W, CLOCK_H = 100, 160
CLOCK_GROUND = 152


def draw_clockmaker(pad, rng, breathe=0.0, blink=False, mouth=0.0, hand=0.0, swing=0.0, tilt=0.0):
    cx = 52.0
    g = CLOCK_GROUND
    # feet and robe
    for x in (cx - 9, cx + 8):
        pad.fill(pad.poly_mask(ellipse_pts(x - 2, g - 3, 8, 3.6, 20)), INK)
    neck_y = 86 + breathe
    robe = bezier((cx - 13, neck_y), (cx - 20, neck_y + 20), (cx - 30, g - 20), (cx - 27, g - 3), 14) + \
        quad((cx - 27, g - 3), (cx, g + 1), (cx + 27, g - 3), 10)[1:] + \
        bezier((cx + 27, g - 3), (cx + 28, g - 20), (cx + 20, neck_y + 20), (cx + 13, neck_y), 14)[1:]
    rm = pad.poly_mask(robe)
    pad.fill(rm, SLATE)
    pad.wash(rm, SLATE_DEEP, rng, opacity=0.5, blur=0.8, cell=8)
    pad.hatch(ImageChops.multiply(rm, pad.rect_mask(cx + 8, 0, 100, 160)), 70, 3.2, 0.8, rng, opacity=0.45)
    pad.outline(robe, 1.6, rng)
    # robe folds and a brass hem band
    for x0, x1 in ((cx - 8, cx - 14), (cx + 4, cx + 8)):
        pad.stroke([(x0, neck_y + 26), (x1, g - 8)], 1.0, rng, color=INK, opacity=0.6, taper=0.3)
    hem = quad((cx - 26, g - 9), (cx, g - 5), (cx + 26, g - 9), 12)
    pad.stroke(hem, 3.2, rng, color=BRASS, taper=0.0)
    # the head: a round ink face under a tall slate cap, a white beard
    hc = (cx - 2 + tilt * 0.2, 64 + breathe * 0.6)
    head = ellipse_pts(hc[0], hc[1], 15, 15, 40)
    pad.fill(pad.poly_mask(head), INK)
    cap = [(hc[0] - 16, hc[1] - 9), (hc[0] + 3 + tilt, hc[1] - 46), (hc[0] + 16, hc[1] - 8)]
    cap = quad(cap[0], (hc[0] - 6, hc[1] - 30), cap[1], 10) + quad(cap[1], (hc[0] + 10, hc[1] - 24), cap[2], 10)[1:]
    pad.fill(pad.poly_mask(cap), SLATE_DEEP)
    pad.wash(pad.poly_mask(cap), SLATE, rng, opacity=0.5, blur=0.6, cell=6)
    pad.outline(cap, 1.4, rng)
    band = [(hc[0] - 15, hc[1] - 11), (hc[0] + 15, hc[1] - 10)]
    pad.stroke(band, 4.0, rng, color=BRASS, taper=0.0)
    tip = cap[10]
    g_pts = gear_pts(tip[0], tip[1] - 1, 4.2, 6, 0.3, 0.1)
    pad.fill(pad.poly_mask(g_pts), BRASS)
    pad.outline(g_pts, 0.9, rng)
    # eyes, the loupe over the near one
    for k, (ex, ey, r) in enumerate(((hc[0] - 7, hc[1] - 1, 3.0), (hc[0] + 4, hc[1] - 1.5, 2.4))):
        if blink:
            pad.stroke([(ex - r, ey), (ex, ey + 1.4), (ex + r, ey)], 1.3, rng, color=WHITE, taper=0.1)
        else:
            pad.fill(pad.ellipse_mask(ex, ey, r * 0.8, r * 1.2), WHITE)
    lx, ly = hc[0] - 7, hc[1] - 1
    pad.stroke(ellipse_pts(lx, ly, 6.2, 6.2, 28), 2.4, rng, color=BRASS, taper=0.0, closed=True)
    pad.stroke([(lx - 6, ly - 5), (lx - 15, ly - 14)], 1.4, rng, color=BRASS_DEEP, taper=0.0)
    pad.fill(pad.ellipse_mask(lx - 2, ly - 2.5, 1.5, 1.2), WHITE, 0.9)
    # beard and moustache (the mouth shows through when he talks)
    beard = bezier((hc[0] - 13, hc[1] + 5), (hc[0] - 18, hc[1] + 26), (hc[0] - 6, hc[1] + 44), (hc[0] + 1, hc[1] + 48), 12) + \
        bezier((hc[0] + 1, hc[1] + 48), (hc[0] + 6, hc[1] + 38), (hc[0] + 16, hc[1] + 22), (hc[0] + 12, hc[1] + 5), 12)[1:] + \
        quad((hc[0] + 12, hc[1] + 5), (hc[0], hc[1] + 10), (hc[0] - 13, hc[1] + 5), 8)[1:-1]
    pad.fill(pad.poly_mask(beard), WHITE)
    pad.outline(beard, 1.3, rng)
    for k in range(4):
        x = hc[0] - 7 + k * 4.5
        pad.stroke([(x, hc[1] + 16), (x + 1 - k * 0.5, hc[1] + 34 - abs(k - 1.5) * 4)], 0.8, rng, color=INK_SOFT,
                   taper=0.4, opacity=0.7)
    if mouth > 0:
        pad.fill(pad.poly_mask(ellipse_pts(hc[0] - 1, hc[1] + 10.5, 3.2, 1.0 + 1.8 * mouth, 16)), INK)
    mous = [(hc[0] - 11, hc[1] + 9), (hc[0] - 5, hc[1] + 5), (hc[0] - 1, hc[1] + 7), (hc[0] + 3, hc[1] + 5),
            (hc[0] + 9, hc[1] + 8)]
    mm = pad.stroke_mask(mous, 3.4, rng, taper=0.45, wobble=0.2)
    pad.fill(dilate(mm, 1.1 * pad.s), INK)
    pad.fill(mm, WHITE)
    # hands: one holds a pocket watch on its chain, the other gestures while he talks
    hold = (cx - 16, 104 + breathe)
    pad.stroke([(cx - 10, neck_y + 6), (cx - 19, 98 + breathe), hold], 5.0, rng, color=SLATE_DEEP, taper=0.0)
    wx, wy = hold[0] - 2 + 7 * math.sin(swing), hold[1] + 15 + 1.5 * abs(math.sin(swing))
    pad.stroke([hold, (wx, wy - 7)], 0.9, rng, color=BRASS_DEEP, taper=0.0)
    pad.fill(pad.ellipse_mask(hold[0], hold[1], 3.6, 3.6), INK)
    watch = ellipse_pts(wx, wy, 7.5, 7.5, 30)
    pad.fill(pad.poly_mask(watch), BRASS)
    pad.fill(pad.ellipse_mask(wx, wy, 5.2, 5.2), PAPER_LIGHT)
    pad.outline(watch, 1.2, rng)
    pad.stroke([(wx, wy), (wx, wy - 3.8)], 0.9, rng, taper=0.0)
    pad.stroke([(wx, wy), (wx + 2.8, wy + 1)], 0.9, rng, taper=0.0)
    pad.fill(pad.ellipse_mask(wx, wy - 8.5, 1.8, 1.6), BRASS_DEEP)
    shoulder = (cx + 10, neck_y + 6)
    a = -20 - 70 * hand
    elbow = add(shoulder, rot((8, 14), a * 0.4))
    fist = add(elbow, rot((0, 13), a + 180 * hand * 0.9))
    pad.stroke([shoulder, elbow, fist], 5.4, rng, color=SLATE_DEEP, taper=0.0)
    pad.fill(pad.ellipse_mask(fist[0], fist[1], 3.6, 3.6), INK)
    if hand > 0.3:                          # a raised finger
        f = add(fist, rot((0, -6), a * 0.2))
        pad.stroke([fist, f], 2.0, rng, taper=0.0, taper_end=0.3)


def clockmaker_sheet():
    frames = []
    idle = [dict(swing=0.5), dict(breathe=0.8, swing=0.2), dict(breathe=1.2, swing=-0.3, blink=True),
            dict(breathe=0.5, swing=-0.5)]
    talk = [dict(mouth=1.0, hand=0.6, swing=0.2), dict(mouth=0.3, hand=0.9, tilt=2, swing=0.1),
            dict(mouth=0.9, hand=0.7, tilt=1, swing=-0.1), dict(mouth=0.0, hand=0.4, swing=-0.2)]
    for i, kw in enumerate(idle + talk):
        pad = Pad(CLOCK_W, CLOCK_H)
        draw_clockmaker(pad, seeded("Clockmaker %d" % i), **kw)
        frames.append(pad.result())
    return make_sheet(frames, 8, 1, CLOCK_W, CLOCK_H), [("Idle", 0, 3, 1, 0.22), ("Talk", 4, 7, 1, 0.12)]


# ---------------------------------------------------------------------------------------
# Dialog bubble and conversation panel
# ---------------------------------------------------------------------------------------

def dialog_bubble():
    """A paper speech bubble 3.6 x 1.4 units, its tail at the lower left."""
    rng = seeded("Dialog Bubble")
    w, h = 360, 140
    pad = Pad(w, h)
    body = []
    f = smooth_noise_1d(rng, 3)
    cx, cy, rx, ry = 182, 58, 170, 50
    for i in range(120):
        a = 2 * math.pi * i / 120
        c, s_ = math.cos(a), math.sin(a)
        # a rounded rectangle: a superellipse
        x = cx + rx * math.copysign(abs(c) ** 0.45, c) * (1 + 0.006 * f(a * 4))
        y = cy + ry * math.copysign(abs(s_) ** 0.45, s_) * (1 + 0.01 * f(a * 5 + 2))
        body.append((x, y))
    tail = [(58, 96), (22, 136), (104, 100)]
    tail = quad(tail[0], (50, 120), tail[1], 8) + quad(tail[1], (70, 118), tail[2], 8)[1:]
    m = ImageChops.lighter(pad.poly_mask(body), pad.poly_mask(tail))
    shadow = m.transform(m.size, Image.AFFINE, (1, 0, -2.5 * pad.s, 0, 1, -3 * pad.s))
    pad.fill(shadow.filter(ImageFilter.GaussianBlur(2 * pad.s)), INK, 0.25)
    pad.fill(dilate(m, 2.4 * pad.s), INK)
    pad.fill(m, PAPER_LIGHT)
    lower = ImageChops.multiply(m, pad.rect_mask(0, cy + 10, w, h))
    pad.wash(lower, PAPER_DARK, rng, opacity=0.45, blur=4, edge=0.2, cell=20)
    pad.wash(pad.ellipse_mask(cx + 60, cy - 20, 80, 18), WHITE, rng, opacity=0.5, blur=5, edge=0.0)
    corner_flourish(pad, 18, 16, 1, 1, 14, rng, color=SEPIA, width=1.2)
    corner_flourish(pad, w - 12, 16, -1, 1, 14, rng, color=SEPIA, width=1.2)
    return apply_grain(pad.result(), rng, 8)


def dialog_panel():
    """A framed paper panel 5.0 x 1.6 units for conversations."""
    rng = seeded("Dialog Panel")
    w, h = 500, 160
    pad, box = paper_card(w, h, rng, fill=PAPER_LIGHT, wash=(PAPER_DARK, 0.35))
    # a ribbon bookmark hanging from the top edge near the left
    rib = [(34, 0), (50, 0), (50, 30), (42, 24), (34, 30)]
    pad.fill(pad.poly_mask(rib), CARMINE)
    pad.hatch(pad.poly_mask(rib), 80, 2.2, 0.5, rng, opacity=0.35)
    pad.outline(rib, 1.1, rng)
    rule_ornament(pad, w / 2, box[3] - 11, 60, rng, color=SEPIA, width=1.2)
    return finish_card(pad, rng, 8)


# ---------------------------------------------------------------------------------------
# Cut-scene plates: full pages (24 x 13.5 units at 50 pixels per unit), storybook
# illustrations inside an inked frame, so that a plate sits well on either side of the spine
# ---------------------------------------------------------------------------------------
PLATE_SS = 2                     # plates are drawn at 2x: big, soft shapes need no more


def plate_edges(img, strength=1.0):
    """A faint frame of age on all four edges (no gutter: a plate may face either way)."""
    w, h = img.size
    edge = ImageChops.lighter(v_gradient(w, h, 0, int(h * 0.05), power=2),
                              v_gradient(w, h, 0, int(h * 0.05), power=2).transpose(Image.FLIP_TOP_BOTTOM))
    sides = h_gradient(w, h, 0, int(w * 0.035), power=2)
    edge = ImageChops.lighter(edge, ImageChops.lighter(sides, sides.transpose(Image.FLIP_LEFT_RIGHT)))
    return multiply_color(img, edge, (200, 175, 140), 0.55 * strength)


def plate(name, draw, backdrop=None, backdrop_opacity=0.8):
    """Paper, an optional pale scenery layer, the drawing, then an inked double frame."""
    rng = seeded("Cutscene " + name)
    base = page_paper(rng, "right").convert("RGBA")
    if backdrop is not None:
        base.alpha_composite(scale_alpha(backdrop, backdrop_opacity))
    pad = Pad(PAGE_W, PAGE_H, ss=PLATE_SS)
    draw(pad, rng)
    base.alpha_composite(pad.result())
    # everything outside the frame goes back to paper, with the frame inked over it
    frame = Pad(PAGE_W, PAGE_H, ss=PLATE_SS)
    x0, y0, x1, y1 = 34, 30, PAGE_W - 34, PAGE_H - 30
    outside = ImageChops.invert(frame.rect_mask(x0, y0, x1, y1)).resize((PAGE_W, PAGE_H), Image.BILINEAR)
    clean = page_paper(seeded("Cutscene margin " + name), "right").convert("RGBA")
    base = Image.composite(clean, base, outside)
    hand_rect(frame, x0, y0, x1, y1, rng, width=2.6)
    hand_rect(frame, x0 - 7, y0 - 7, x1 + 7, y1 + 7, rng, width=1.0, opacity=0.7, overshoot=1.0)
    for (x, y, sx, sy) in [(x0 - 7, y0 - 7, -1, -1), (x1 + 7, y0 - 7, 1, -1), (x0 - 7, y1 + 7, -1, 1),
                           (x1 + 7, y1 + 7, 1, 1)]:
        frame.fill(frame.ellipse_mask(x, y, 2.6, 2.6), INK)
    base.alpha_composite(frame.result())
    img = apply_grain(base, rng, 8).convert("RGB")
    return plate_edges(img)


def hero(pad, p, x, feet_y, scale, seed, flip=False, angle=0.0):
    """Pastes the heroine (the player's figure) with her feet at (x, feet_y)."""
    fig = sample_figure(p, scale, seed)
    if flip:
        fig = fig.transpose(Image.FLIP_LEFT_RIGHT)
    if angle:
        fig = fig.rotate(angle, resample=Image.BICUBIC, center=(fig.width / 2, GROUND * scale))
    pad.paste_image(fig, x - fig.width / 2, feet_y - GROUND * scale)


def paste_sprite(pad, img, x, bottom, scale=1.0, flip=False):
    """Pastes a sprite frame centred on x with its bottom edge at 'bottom'."""
    if scale != 1.0:
        img = img.resize((int(img.width * scale), int(img.height * scale)), Image.LANCZOS)
    if flip:
        img = img.transpose(Image.FLIP_LEFT_RIGHT)
    pad.paste_image(img, x - img.width / 2, bottom - img.height)


def sprite_frame(draw_fn, w, h, scale, seed, **kw):
    """Draws a character frame straight at a larger scale (sharper than enlarging it)."""
    pad = Pad(w, h, ss=max(2, int(round(SS * scale))))
    draw_fn(pad, seeded(seed), **kw)
    return pad.result((int(w * scale), int(h * scale)))


def blob_image(scale, seed, book=1, **kw):
    pad = Pad(BLOB_W, BLOB_H, ss=max(2, int(round(SS * scale))))
    draw_blob(pad, blob_pose(**kw), seeded(seed), book)
    return pad.result((int(BLOB_W * scale), int(BLOB_H * scale)))


def sparkles(pad, cx, cy, r, n, rng, color=None, size=6.0):
    color = color or SUN
    for k in range(n):
        a = rng.uniform(0, 2 * math.pi)
        d = rng.uniform(0.2, 1.0) * r
        x, y = cx + math.cos(a) * d, cy + math.sin(a) * d * 0.7
        sz = size * rng.uniform(0.5, 1.0)
        star = []
        for i in range(8):
            rr = sz if i % 2 == 0 else sz * 0.3
            aa = math.pi / 4 * i
            star.append((x + math.cos(aa) * rr, y + math.sin(aa) * rr))
        pad.fill(pad.poly_mask(star), color)
        pad.outline(star, 0.8, rng, color=SEPIA, opacity=0.6)


def glow(pad, cx, cy, r0, r1, color, opacity, clip=None):
    g = radial(pad.W, pad.H, cx * pad.s, cy * pad.s, r0 * pad.s, r1 * pad.s, power=1.6)
    pad.fill(ImageChops.multiply(g, clip) if clip is not None else g, color, opacity)


def room(pad, rng, floor_y=540, night=False, window=(110, 80, 370, 380), shelf=(830, 60, 1130), dim=0.0):
    """The girl's room: papered wall, floorboards, a window, a tall bookshelf."""
    wall = pad.rect_mask(0, 0, PAGE_W, floor_y)
    pad.wash(wall, SEPIA_LIGHT if not night else INDIGO, rng, opacity=0.22 if not night else 0.3, offset=(0, 0),
             blur=6, grain=0.5, edge=0.0, cell=50)
    motif = pad.mask()
    for row in range(7):
        for col in range(15):
            x = col * 84 + (42 if row % 2 else 0)
            y = row * 80 + 40
            stem = quad((x, y + 12), (x + 6, y), (x, y - 12), 6)
            pad.stroke_mask(stem, 1.2, rng, mask=motif, taper=0.2)
            pad.poly_mask(ellipse_pts(x + 5, y - 4, 5, 2.4, 12, angle=-40), mask=motif)
    pad.fill(ImageChops.multiply(motif, wall), SEPIA if not night else INDIGO, 0.16)
    # skirting board and floor
    wood(pad, 0, floor_y, PAGE_W, PAGE_H, rng)
    boards = pad.mask()
    for k in range(1, 5):
        y = floor_y + k * k * 9
        pad.stroke_mask([(0, y), (PAGE_W, y + rng.uniform(-2, 2))], 1.3, rng, mask=boards, taper=0.02)
    pad.fill(boards, (92, 62, 38), 0.6)
    pad.fill(pad.rect_mask(0, floor_y - 16, PAGE_W, floor_y), (120, 84, 52))
    pad.stroke([(0, floor_y - 16), (PAGE_W, floor_y - 16)], 1.6, rng, taper=0.0)
    pad.stroke([(0, floor_y), (PAGE_W, floor_y)], 2.0, rng, taper=0.0)
    # window: sky, sun or moon, distant trees, frame and curtains
    wx0, wy0, wx1, wy1 = window
    glass = pad.rect_mask(wx0, wy0, wx1, wy1)
    if night:
        pad.fill(glass, (46, 52, 96))
        pad.wash(glass, INDIGO, rng, opacity=0.6, blur=2, cell=20)
        mx, my = wx0 + (wx1 - wx0) * 0.7, wy0 + 70
        glow(pad, mx, my, 20, 90, (250, 240, 200), 0.3, clip=glass)
        pad.fill(pad.ellipse_mask(mx, my, 26, 26), (250, 240, 206))
        pad.fill(pad.ellipse_mask(mx + 11, my - 6, 22, 22), (46, 52, 96))
        for k in range(14):
            x, y = rng.uniform(wx0 + 8, wx1 - 8), rng.uniform(wy0 + 8, wy1 - 120)
            pad.fill(pad.ellipse_mask(x, y, 1.4, 1.4), WHITE, 0.9)
    else:
        pad.fill(glass, (236, 226, 196))
        pad.wash(glass, TEAL_PALE, rng, opacity=0.5, blur=2, cell=20)
        sx, sy = wx0 + (wx1 - wx0) * 0.62, wy1 - 110
        glow(pad, sx, sy, 20, 140, SUN, 0.5, clip=glass)
        pad.fill(pad.ellipse_mask(sx, sy, 30, 30), (252, 222, 160))
    hills = pad.mask()
    f = smooth_noise_1d(rng, 3)
    pad.poly_mask([(wx0, wy1)] + [(x, wy1 - 70 - 20 * f(x * 0.02)) for x in range(int(wx0), int(wx1) + 10, 10)]
                  + [(wx1, wy1)], mask=hills)
    for k in range(6):
        x = wx0 + 20 + k * (wx1 - wx0 - 40) / 5
        leaf_clump(pad, x, wy1 - 100 - rng.uniform(0, 30), 22, 26, rng, hills, lobes=6)
    pad.fill(ImageChops.multiply(hills, glass), MOSS_DEEP if not night else (30, 34, 60), 0.55)
    sash = pad.mask()
    for x0_, y0_, x1_, y1_ in ((wx0 - 12, wy0 - 12, wx1 + 12, wy0), (wx0 - 12, wy1, wx1 + 12, wy1 + 16),
                               (wx0 - 12, wy0, wx0, wy1), (wx1, wy0, wx1 + 12, wy1),
                               ((wx0 + wx1) / 2 - 5, wy0, (wx0 + wx1) / 2 + 5, wy1),
                               (wx0, (wy0 + wy1) / 2 - 5, wx1, (wy0 + wy1) / 2 + 5)):
        pad.rect_mask(x0_, y0_, x1_, y1_, mask=sash)
    pad.fill(sash, (212, 190, 150))
    pad.wash(sash, SEPIA, rng, opacity=0.35, blur=0.6, cell=8)
    pad.outline(rect_pts(wx0 - 12, wy0 - 12, wx1 + 12, wy1 + 16), 1.8, rng)
    pad.outline(rect_pts(wx0, wy0, wx1, wy1), 1.4, rng)
    for sgn, x in ((1, wx0 - 30), (-1, wx1 + 30)):
        cur = bezier((x, wy0 - 30), (x + sgn * 30, wy0 + 80), (x - sgn * 10, wy1 - 40), (x + sgn * 40, wy1 + 60), 16)
        inner = [(q[0] + sgn * 44, q[1]) for q in bezier((x, wy0 - 30), (x + sgn * 10, wy0 + 100),
                                                          (x + sgn * 5, wy1 - 60), (x + sgn * 8, wy1 + 50), 16)]
        shape = cur + inner[::-1]
        pad.fill(pad.poly_mask(shape), CARMINE)
        pad.wash(pad.poly_mask(shape), (120, 24, 40), rng, opacity=0.45, blur=0.8, cell=10)
        pad.hatch(pad.poly_mask(shape), 85, 6.0, 0.8, rng, opacity=0.35)
        pad.outline(shape, 1.6, rng)
    # bookshelf
    if shelf:
        bx0, by0, bx1 = shelf
        case = rect_pts(bx0, by0, bx1, floor_y + 4)
        pad.fill(pad.poly_mask(case), (130, 92, 58))
        pad.wash(pad.poly_mask(case), SEPIA, rng, opacity=0.4, blur=0.8, cell=14)
        pad.outline(case, 2.0, rng)
        colours = [MOSS, TEAL, CARMINE, SEPIA_LIGHT, INDIGO, GOLD, SLATE, MOSS_DEEP]
        y = by0 + 16
        row = 0
        while y + 100 < floor_y:
            x = bx0 + 14
            while x < bx1 - 30:
                bw = rng.uniform(14, 26)
                bh = rng.uniform(70, 96)
                if row == 1 and abs(x - (bx0 + bx1) / 2) < 30:     # the gap where the old book stood
                    x += 46
                    continue
                spine = rect_pts(x, y + 100 - bh, x + bw, y + 100)
                col = colours[rng.randrange(len(colours))]
                pad.fill(pad.poly_mask(spine), col)
                pad.outline(spine, 1.1, rng)
                for band_y in (y + 100 - bh + 10, y + 90):
                    pad.stroke([(x + 2, band_y), (x + bw - 2, band_y)], 1.4, rng, color=GOLD, taper=0.0, opacity=0.8)
                x += bw + rng.uniform(0, 3)
            plank = rect_pts(bx0 + 6, y + 100, bx1 - 6, y + 110)
            pad.fill(pad.poly_mask(plank), (150, 108, 68))
            pad.outline(plank, 1.2, rng)
            y += 118
            row += 1
    if dim > 0:
        pad.fill(pad.rect_mask(0, 0, PAGE_W, PAGE_H), INDIGO, dim)


def closed_book(pad, cx, cy, w, h, rng, book=1, glow_amount=0.0):
    """A closed book lying on the floor, seen a little from above."""
    b = BOOKS[book]
    if glow_amount:
        glow(pad, cx, cy, w * 0.3, w * 1.3, SUN, 0.55 * glow_amount)
    top = [(cx - w / 2, cy - h * 0.1), (cx + w * 0.35, cy - h / 2), (cx + w / 2, cy + h * 0.15), (cx - w * 0.3, cy + h / 2)]
    side = [top[3], top[2], add(top[2], (0, 14)), add(top[3], (0, 14))]
    pages = [top[0], top[3], add(top[3], (0, 12)), add(top[0], (0, 12))]
    pad.fill(pad.poly_mask([add(q, (8, 18)) for q in side + top]).filter(ImageFilter.GaussianBlur(6 * pad.s)), INK, 0.35)
    pad.fill(pad.poly_mask(side), PAPER_DARK)
    for k in range(1, 5):
        pad.stroke([lerp_pt(side[0], side[3], k / 5), lerp_pt(side[1], side[2], k / 5)], 0.7, rng, color=SEPIA,
                   taper=0.0)
    pad.outline(side, 1.3, rng)
    pad.fill(pad.poly_mask(pages), b["cloth_dark"])
    pad.outline(pages, 1.3, rng)
    pad.fill(pad.poly_mask(top), b["cloth"])
    pad.wash(pad.poly_mask(top), b["cloth_dark"], rng, opacity=0.4, blur=2, cell=14)
    inset = [lerp_pt(q, (cx, cy), 0.18) for q in top]
    pad.outline(inset, 1.6, rng, color=b["trim"])
    c = lerp_pt(top[0], top[2], 0.5)
    pad.fill(pad.poly_mask(ellipse_pts(c[0], c[1], w * 0.12, h * 0.16, 30, angle=-25)), b["trim"])
    pad.outline(ellipse_pts(c[0], c[1], w * 0.12, h * 0.16, 30, angle=-25), 1.2, rng)
    pad.outline(top, 1.8, rng)
    return top


def page_scene(pad, pages, rng):
    """The ink forest as drawn on the pages of the open book."""
    for pg in pages:
        xs = [q[0] for q in pg]
        ys = [q[1] for q in pg]
        clip = pad.poly_mask(pg)
        forest_vignette(pad, min(xs) + 10, min(ys) + 20, max(xs) - 10, max(ys) - 10, rng, opacity=0.8, clip=clip)


def ink_spill(pad, cx, cy, rng, reach=260.0, tendrils=9, eyes=2, rise=1.0):
    """Ink pouring out of a book: a pool, creeping tendrils, rising drops and eyes in the ink."""
    m = pad.mask()
    splat_mask(pad, cx, cy, reach * 0.45, reach * 0.12, rng, spikes=0, drops=0, mask=m)
    for k in range(tendrils):
        a = math.pi * (k + 0.5) / tendrils
        side = -1 if k < tendrils / 2 else 1
        end = (cx + math.cos(a) * reach * rng.uniform(0.7, 1.1) * -1, cy + rng.uniform(10, 60))
        mid = (lerp(cx, end[0], 0.5) + rng.uniform(-30, 30), lerp(cy, end[1], 0.5) + rng.uniform(-10, 25))
        pts = quad((cx + side * 10, cy), mid, end, 18)
        pad.stroke_mask(pts, rng.uniform(10, 20), rng, taper=0.0, taper_end=0.9, min_w=0.2, mask=m, wobble=1.0)
        pad.ellipse_mask(end[0], end[1], 5, 3, mask=m)
    for k in range(int(10 * rise)):
        x = cx + rng.uniform(-reach * 0.4, reach * 0.4)
        y = cy - rng.uniform(20, 180) * rise
        r = rng.uniform(3, 9)
        pad.ellipse_mask(x, y, r, r * 1.25, mask=m)
        pad.stroke_mask([(x, y), (x + rng.uniform(-4, 4), y + r * 3)], r * 1.3, rng, taper=0.0, taper_end=1.0,
                        mask=m)
    # tall ink columns climbing out of the pages
    for k in range(3):
        x = cx + (k - 1) * reach * 0.22 + rng.uniform(-10, 10)
        h = rng.uniform(90, 170) * rise
        pts = [(x + 14 * math.sin(t * 4 + k), cy - h * t) for t in [i / 14 for i in range(15)]]
        pad.stroke_mask(pts, rng.uniform(18, 26), rng, taper=0.0, taper_end=1.0, min_w=0.1, mask=m, wobble=1.2)
    pad.fill(m, INK)
    pad.fill(erode(m, 5 * pad.s).filter(ImageFilter.GaussianBlur(6 * pad.s)), INK_SOFT, 0.5)
    for k in range(eyes):
        x = cx + (-0.6 + 1.2 * k / max(1, eyes - 1)) * reach * 0.55 if eyes > 1 else cx
        y = cy + rng.uniform(-4, 8)
        for dx, r in ((-7, 5.5), (7, 4.5)):
            pad.fill(pad.ellipse_mask(x + dx, y, r, r * 1.2), WHITE)
            pad.fill(pad.ellipse_mask(x + dx - 1.5, y + 1, r * 0.4, r * 0.5), INK)


def flying_pages(pad, cx, cy, r, n, rng, swirl=0.0):
    for k in range(n):
        a = rng.uniform(0, 2 * math.pi)
        d = rng.uniform(0.35, 1.0) * r
        x, y = cx + math.cos(a) * d, cy + math.sin(a) * d * 0.6
        ang = math.degrees(a) + 90 * swirl + rng.uniform(-30, 30)
        w, h = rng.uniform(26, 44), rng.uniform(34, 52)
        sheet = [add((x, y), rot(q, ang)) for q in [(-w / 2, -h / 2), (w / 2, -h / 2 + 4), (w / 2 - 3, h / 2),
                                                      (-w / 2 + 2, h / 2 - 3)]]
        pad.fill(pad.poly_mask(sheet), PAPER_LIGHT)
        for j in range(4):
            t = 0.25 + 0.15 * j
            pad.stroke([lerp_pt(sheet[0], sheet[3], t), lerp_pt(sheet[1], sheet[2], t)], 0.7, rng, color=INK_SOFT,
                       taper=0.3, opacity=0.7)
        pad.outline(sheet, 1.2, rng)


def swirl(pad, cx, cy, r, rng, turns=2.2, arms=5, color=None, width=16.0):
    color = color or INK
    m = pad.mask()
    for k in range(arms):
        a0 = 2 * math.pi * k / arms
        pts = []
        for i in range(40):
            t = i / 39
            a = a0 + turns * 2 * math.pi * t
            rr = r * (1 - t) + 6
            pts.append((cx + math.cos(a) * rr, cy + math.sin(a) * rr * 0.62))
        pad.stroke_mask(pts, width, rng, taper=0.0, taper_end=0.9, min_w=0.15, mask=m, wobble=0.8)
    pad.fill(m, color)
    return m


def cobbles(pad, y0, y1, rng, color=None, opacity=0.35, density=1.0):
    color = color or SLATE_DEEP
    ground = pad.rect_mask(0, y0, PAGE_W, PAGE_H)
    pad.wash(ground, SLATE, rng, opacity=0.35, offset=(0, 0), blur=2, cell=30, edge=0.0)
    cob = pad.mask()
    for k in range(int(260 * density)):
        y = rng.uniform(y0 + 4, y1)
        sz = 6 + 16 * (y - y0) / max(1, y1 - y0)
        x = rng.uniform(0, PAGE_W)
        pad.stroke_mask(ellipse_pts(x, y, sz, sz * 0.35, 16), 1.2, rng, closed=True, taper=0.0, mask=cob)
    pad.fill(cob, color, opacity)
    pad.stroke([(0, y0), (PAGE_W, y0)], 1.6, rng, taper=0.0, opacity=0.7)


def gear_shape(pad, cx, cy, r, rng, color=None, teeth=None, phase=0.0, spokes=5, opacity=1.0, outline=1.4):
    color = color or BRASS
    g = gear_pts(cx, cy, r, teeth or max(8, int(r / 6)), 0.14, phase)
    gm = ImageChops.subtract(pad.poly_mask(g), pad.ellipse_mask(cx, cy, r * 0.72, r * 0.72))
    for k in range(spokes):
        a = 2 * math.pi * k / spokes + phase
        pad.stroke_mask([(cx, cy), (cx + math.cos(a) * r * 0.74, cy + math.sin(a) * r * 0.74)], r * 0.1, rng,
                        taper=0.0, mask=gm)
    pad.ellipse_mask(cx, cy, r * 0.18, r * 0.18, mask=gm)
    pad.fill(gm, color, opacity)
    pad.wash(gm, BRASS_DEEP, rng, opacity=0.3 * opacity, blur=0.8, cell=max(6, r / 5))
    pad.outline(g, outline, rng, opacity=opacity)
    pad.outline(ellipse_pts(cx, cy, r * 0.72, r * 0.72, 40), outline * 0.8, rng, opacity=opacity)
    return gm


def motion_arc(pad, cx, cy, r, a0, a1, rng, width=3.0, color=None, opacity=0.8):
    color = color or INK
    pts = [(cx + math.cos(math.radians(a)) * r, cy + math.sin(math.radians(a)) * r) for a in range(int(a0), int(a1), 4)]
    pad.stroke(pts, width, rng, color=color, taper=0.5, opacity=opacity)


# -- Book 01 ------------------------------------------------------------------------------
def cheer():
    """The heroine waving, glad."""
    return pose(arms=[(-12, 18), (104, 20)], arm_len=(1.0, 1.25), eyes="happy", mouth="wide", tilt=4,
                hip=(63, 114), scarf=(150, 0.4, 1.0, 1.1), tip=-6)


def b1_intro_1(pad, rng):
    """She finds the old book lying on the floor of her room, glowing."""
    room(pad, rng)
    beam = pad.poly_mask([(150, 120), (360, 90), (820, 640), (560, 660)])
    pad.fill(beam.filter(ImageFilter.GaussianBlur(14 * pad.s)), (255, 240, 200), 0.35)
    closed_book(pad, 720, 585, 170, 90, rng, glow_amount=1.0)
    sparkles(pad, 720, 540, 110, 9, rng)
    hero(pad, pose(hip=(63, 116.5), lean=14, arms=[(-30, 30), (-70, 30)], look=(3, 3), tilt=12, eyes="wide",
                   mouth="small", scarf=(160, 0.3, 0.8, 1.0), feet=[(54.0, ANKLE), (72.0, ANKLE)]),
         480, 610, 2.3, "plate b1 1 hero")
    # a cat's-eye candle of curiosity: a small "?" drawn in the air above her
    pad.text(560, 260, "?", SERIF_BOLD_ITALIC, 64, color=INK, opacity=0.85)


def b1_intro_2(pad, rng):
    """The book falls open and ink pours out across the floor."""
    room(pad, rng, dim=0.18)
    open_book(pad, 700, 450, 380, 120, rng, board=BOOKS[1]["cloth"], drawing=page_scene)
    ink_spill(pad, 700, 560, random.Random(12), reach=420, tendrils=10, eyes=3)
    hero(pad, pose(hip=(60, 118), lean=-16, arms=[(-110, -30), (-80, -20)], feet=[(52, ANKLE), (70, ANKLE)],
                   foot_ang=[0, -10], scarf=(200, 0.3, 1.0, 1.0), eyes="wide", mouth="wide", tip=20,
                   head=(-2, 0), tilt=-10, flare=3), 250, 630, 2.2, "plate b1 2 hero")
    for a in (-150, -115, -80):             # a start: lines flying off her head
        c = (240, 440)
        pad.stroke([add(c, rot((84, 0), a)), add(c, rot((114, 0), a))], 3.2, rng, taper=0.3)


def b1_intro_3(pad, rng):
    """The page opens like a door: the ink whirls and pulls her into the forest inside."""
    pad.fill(pad.rect_mask(0, 0, PAGE_W, PAGE_H), INDIGO, 0.12)
    pages = open_book(pad, 600, 120, 900, 480, rng, board=BOOKS[1]["cloth"], drawing=page_scene)
    clip = ImageChops.lighter(pad.poly_mask(pages[0]), pad.poly_mask(pages[1]))
    glow(pad, 600, 380, 40, 260, SUN, 0.45)
    m = swirl(pad, 600, 380, 340, random.Random(3), turns=1.25, arms=4, width=18)
    pad.fill(ImageChops.multiply(erode(m, 4 * pad.s), clip), INK_SOFT, 0.3)
    glow(pad, 640, 300, 30, 150, WHITE, 0.8)
    flying_pages(pad, 600, 360, 520, 9, rng, swirl=0.6)
    hero(pad, pose(hip=(63, 113), lean=-2, arms=[(-150, -30), (140, 35)], feet=[(52, ANKLE - 8), (74, ANKLE - 4)],
                   foot_ang=[32, 28], scarf=(250, 0.0, 1.4, 1.2), eyes="wide", mouth="open", tip=18, flare=-4),
         650, 430, 1.9, "plate b1 3 hero", angle=-38)
    sparkles(pad, 600, 380, 300, 12, rng, color=(255, 236, 170), size=7)


def b1_outro_1(pad, rng):
    """The great ink beast of the forest is undone: sunlight comes back through the trees."""
    glow(pad, 840, 170, 60, 520, SUN, 0.5)
    rays = pad.mask()
    for k in range(7):
        a = math.radians(100 + k * 22)
        pad.poly_mask([(840, 170), (840 + math.cos(a - 0.05) * 900, 170 + math.sin(a - 0.05) * 900),
                       (840 + math.cos(a + 0.05) * 900, 170 + math.sin(a + 0.05) * 900)], mask=rays)
    pad.fill(rays.filter(ImageFilter.GaussianBlur(8 * pad.s)), (255, 240, 200), 0.4)
    ground = pad.mask()
    f = smooth_noise_1d(rng, 3)
    pad.poly_mask([(0, PAGE_H)] + [(x, 540 + 14 * f(x * 0.01)) for x in range(0, PAGE_W + 20, 20)] + [(PAGE_W, PAGE_H)],
                  mask=ground)
    pad.wash(ground, MOSS, rng, opacity=0.55, blur=2, cell=20)
    grass_band(pad, 0, PAGE_W, 548, 22, rng, ground, density=0.3)
    pad.fill(ground, MOSS_DEEP, 0.25)
    # the beast's remains: a huge puddle with the last drips and a few fleeing blobs
    m = pad.mask()
    splat_mask(pad, 330, 575, 230, 34, random.Random(9), spikes=12, drops=10, mask=m)
    pad.fill(m, INK)
    gloss(pad, 320, 575, 150, 20, rng, -160, -110, 2.4)
    for x, y, eye in ((245, 560, (-12, 0)), (420, 566, (10, 0))):
        for dx in (-8, 8):
            pad.stroke([(x + dx - 5, y - 5), (x + dx + 5, y + 5)], 2.4, rng, color=WHITE)
            pad.stroke([(x + dx + 5, y - 5), (x + dx - 5, y + 5)], 2.4, rng, color=WHITE)
    for k, (x, sc, fl) in enumerate(((110, 0.9, True), (520, 0.75, False))):
        paste_sprite(pad, blob_image(sc * 1.7, "plate b1 o1 blob %d" % k, eyes="wide", mouth="open", lean=-8,
                                     feet=((-4, 5), (4, 0))), x, 600 - 14 * sc, flip=fl)
    hero(pad, cheer(), 790, 560, 2.4, "plate b1 o1 hero")
    owl = Pad(OWL_W, OWL_H, ss=6)
    draw_owl(owl, seeded("plate owl"), wing=0.9, beak=1.5, tilt=4)
    branch = [(1200, 180), (1010, 205), (960, 200)]
    pad.stroke(branch, 14, rng, color=SEPIA, taper=0.0, taper_end=0.7)
    pad.stroke(branch, 2.0, rng, color=INK, taper=0.0, opacity=0.6)
    oi = owl.result((OWL_W * 3 // 2, OWL_H * 3 // 2))
    oi = oi.crop((0, 0, oi.width, int(116 * 1.5)))
    paste_sprite(pad, oi, 1050, 210)
    sparkles(pad, 790, 260, 160, 8, rng)


def b1_outro_2(pad, rng):
    """Onward: the path leaves the forest toward a clockwork citadel on the horizon."""
    glow(pad, 800, 330, 40, 420, SUN, 0.55)
    far = pad.mask()
    base = 360
    for k, (x, w, h, top) in enumerate(((690, 30, 120, "cone"), (740, 44, 200, "clock"), (800, 34, 150, "dome"),
                                        (850, 28, 110, "cone"), (900, 40, 90, "flat"))):
        pad.rect_mask(x - w / 2, base - h, x + w / 2, base, mask=far)
        if top == "cone" or top == "clock":
            pad.poly_mask([(x - w / 2 - 4, base - h), (x, base - h - w * 1.2), (x + w / 2 + 4, base - h)], mask=far)
        elif top == "dome":
            pad.ellipse_mask(x, base - h, w / 2 + 3, w * 0.5, mask=far)
    pad.wash(far, SLATE, rng, opacity=0.5, blur=1.0, cell=12)
    pad.outline(ellipse_pts(740, 250 - 40, 14, 14, 24), 1.2, rng, color=BRASS_DEEP, opacity=0.7)
    for k in range(3):
        gx = 640 + k * 150
        pad.outline(gear_pts(gx, 330, 26, 10, 0.2, k), 1.0, rng, color=SLATE_DEEP, opacity=0.35)
    hills = pad.mask()
    f = smooth_noise_1d(rng, 3)
    pad.poly_mask([(0, PAGE_H)] + [(x, 380 + 30 * f(x * 0.006)) for x in range(0, PAGE_W + 20, 20)] + [(PAGE_W, PAGE_H)],
                  mask=hills)
    pad.wash(hills, MOSS, rng, opacity=0.5, blur=2, cell=30)
    path = pad.poly_mask([(300, PAGE_H), (620, PAGE_H), (800, 372), (780, 370)])
    pad.wash(path, SEPIA_LIGHT, rng, opacity=0.7, blur=1.0, cell=12)
    pad.stroke(quad((300, PAGE_H), (650, 520), (780, 372), 20), 1.6, rng, opacity=0.7)
    pad.stroke(quad((620, PAGE_H), (720, 520), (800, 372), 20), 1.6, rng, opacity=0.7)
    trunks, shade = pad.mask(), pad.mask()
    outlines = [tree(pad, x, -30, PAGE_H + 10, w, rng, trunks, shade) for x, w in ((90, 70), (230, 46), (1130, 64))]
    pad.wash(trunks, SEPIA, rng, opacity=0.65, blur=0.8, cell=10)
    pad.hatch(ImageChops.multiply(shade, trunks), 75, 5.0, 1.0, rng, color=INK, opacity=0.4)
    for o in outlines:
        pad.outline(o, 1.6, rng)
    leaves = pad.mask()
    for k in range(14):
        leaf_clump(pad, rng.choice((rng.uniform(-40, 330), rng.uniform(1020, 1240))), rng.uniform(-20, 120),
                   rng.uniform(60, 90), rng.uniform(34, 50), rng, leaves)
    pad.wash(leaves, MOSS_DEEP, rng, opacity=0.65, blur=1.2, cell=12)
    pad.hatch(leaves, 30, 6.0, 0.9, rng, color=INK, opacity=0.25, gap=0.2)
    hero(pad, walk_pose(3), 560, 600, 2.2, "plate b1 o2 hero")
    owl = Pad(OWL_W, OWL_H, ss=6)
    draw_owl(owl, seeded("plate owl 2"), wing=1.0, beak=0.0, tilt=-4)
    paste_sprite(pad, owl.result((OWL_W * 3 // 2, OWL_H * 3 // 2)), 300, 640)


# -- Book 02 ------------------------------------------------------------------------------

def b2_intro_1(pad, rng):
    """She drops out of a torn page into the citadel, where the great clock has stopped, dripping ink."""
    cobbles(pad, 540, PAGE_H, rng)
    # the clock tower, near and strong
    tx = 820
    tower = rect_pts(tx - 110, 60, tx + 110, 545)
    pad.fill(pad.poly_mask(tower), SLATE_PALE)
    pad.wash(pad.poly_mask(tower), SLATE, rng, opacity=0.5, blur=1.0, cell=16)
    pad.hatch(pad.rect_mask(tx + 40, 60, tx + 110, 545), 80, 6.0, 1.0, rng, color=SLATE_DEEP, opacity=0.35)
    pad.outline(tower, 2.0, rng)
    for y in range(120, 540, 46):
        pad.stroke([(tx - 110, y), (tx + 110, y + 1)], 0.9, rng, color=SLATE_DEEP, opacity=0.5, taper=0.0)
    cx, cy, r = tx, 200, 88
    pad.fill(pad.ellipse_mask(cx, cy, r + 12, r + 12), BRASS)
    pad.outline(ellipse_pts(cx, cy, r + 12, r + 12, 60), 2.0, rng)
    pad.fill(pad.ellipse_mask(cx, cy, r, r), PAPER_LIGHT)
    pad.outline(ellipse_pts(cx, cy, r, r, 60), 1.6, rng)
    ticks = pad.mask()
    for q in range(12):
        a = 2 * math.pi * q / 12
        pad.stroke_mask([(cx + math.cos(a) * r * 0.78, cy + math.sin(a) * r * 0.78),
                         (cx + math.cos(a) * r * 0.92, cy + math.sin(a) * r * 0.92)], 3.0, rng, mask=ticks)
    pad.stroke_mask([(cx, cy), (cx - r * 0.45, cy - r * 0.35)], 5.0, rng, mask=ticks, taper=0.0, taper_end=0.6)
    pad.stroke_mask([(cx, cy), (cx + r * 0.1, cy - r * 0.75)], 3.6, rng, mask=ticks, taper=0.0, taper_end=0.6)
    pad.fill(ticks, INK)
    # ink seeping from behind the face and down the tower
    ink = pad.mask()
    splat_mask(pad, cx + 30, cy + 30, 60, 40, random.Random(21), spikes=7, drops=4, mask=ink)
    for k in range(6):
        x = cx - 40 + k * 22 + rng.uniform(-5, 5)
        ln = rng.uniform(100, 280)
        pad.stroke_mask([(x, cy + 40), (x + rng.uniform(-3, 3), cy + 40 + ln)], rng.uniform(6, 11), rng, taper=0.0,
                        taper_end=0.15, mask=ink, widths=(0.7, 1.0))
        pad.ellipse_mask(x, cy + 40 + ln, 7, 8, mask=ink)
    pad.fill(ink, INK, 0.92)
    top = [(tx - 124, 62), (tx, -40), (tx + 124, 62)]
    pad.fill(pad.poly_mask(top), SLATE_DEEP)
    pad.outline(top, 1.8, rng)
    # steam and small gears in the air
    for k in range(5):
        gear_shape(pad, rng.uniform(80, 560), rng.uniform(80, 380), rng.uniform(18, 40), rng, phase=k,
                   color=BRASS if k % 2 else STEEL, opacity=0.55)
    # the torn page in the sky she fell from, and the heroine landing
    tear = []
    f = smooth_noise_1d(rng, 4)
    for i in range(60):
        a = 2 * math.pi * i / 60
        r = 1 + 0.08 * f(a * 5) + (0.03 if i % 2 else -0.025)
        tear.append((300 + math.cos(a) * 120 * r, 115 + math.sin(a) * 82 * r))
    glow(pad, 300, 115, 60, 240, SUN, 0.5)
    pad.fill(pad.poly_mask(tear), (255, 242, 206))
    for k in range(6):
        y = 70 + k * 16
        half = math.sqrt(max(0.0, 1 - ((y - 115) / 82.0) ** 2)) * 95
        pad.stroke([(300 - half, y), (300 + half * rng.uniform(0.5, 0.95), y)], 1.2, rng, color=INK_SOFT,
                   opacity=0.6, taper=0.2)
    forest_vignette(pad, 200, 60, 400, 170, rng, opacity=0.8, clip=pad.poly_mask(tear))
    pad.outline(tear, 1.6, rng)
    for k in range(10):
        x, y = rng.uniform(220, 380), rng.uniform(200, 330)
        pad.fill(pad.ellipse_mask(x, y, 3, 4), INK)
    hero(pad, pose(hip=(62, 124), lean=16, squash=0.9, arms=[(-95, 35), (90, 30)], feet=[(52, ANKLE), (72, ANKLE)],
                   foot_ang=[0, 0], scarf=(120, 0.0, 1.0, 1.1), eyes="wide", look=(1, -4), tilt=-14, tip=10),
         360, 610, 2.3, "plate b2 1 hero")
    for sgn in (-1, 1):
        pad.stroke([(360 + sgn * 60, 612), (360 + sgn * 110, 600)], 2.2, rng, taper=0.4)


def workshop(pad, rng):
    wall = pad.rect_mask(0, 0, PAGE_W, 520)
    pad.wash(wall, SLATE_PALE, rng, opacity=0.55, offset=(0, 0), blur=5, grain=0.5, edge=0.0, cell=40)
    for x in range(0, PAGE_W, 160):
        pad.stroke([(x, 0), (x, 520)], 1.0, rng, color=SLATE_DEEP, opacity=0.3, taper=0.0)
    wood(pad, 0, 520, PAGE_W, PAGE_H, rng, base=(140, 104, 70))
    pad.stroke([(0, 520), (PAGE_W, 520)], 2.0, rng, taper=0.0)
    # wall of gears; the big one in the middle clogged with ink
    for k, (x, y, r) in enumerate(((140, 150, 80), (260, 250, 50), (1040, 140, 95), (1130, 300, 55), (920, 300, 40))):
        gear_shape(pad, x, y, r, rng, phase=k * 0.4, color=BRASS if k % 2 == 0 else STEEL)
    gear_shape(pad, 600, 190, 140, rng, phase=0.2)
    ink = pad.mask()
    splat_mask(pad, 640, 220, 110, 80, random.Random(33), spikes=9, drops=6, mask=ink)
    pad.fill(ink, INK, 0.9)
    for dx, r in ((-10, 6), (12, 5)):
        pad.fill(pad.ellipse_mask(640 + dx, 222, r, r * 1.2), WHITE)
        pad.fill(pad.ellipse_mask(640 + dx - 2, 224, r * 0.4, r * 0.5), INK)
    # workbench
    top = rect_pts(760, 430, 1180, 450)
    pad.fill(pad.poly_mask(top), (150, 108, 68))
    pad.outline(top, 1.6, rng)
    for x in (780, 1150):
        leg_ = rect_pts(x - 8, 450, x + 8, 580)
        pad.fill(pad.poly_mask(leg_), (120, 84, 52))
        pad.outline(leg_, 1.3, rng)
    for k in range(4):
        gear_shape(pad, 820 + k * 80, 410, 14 + 5 * (k % 2), rng, phase=k, color=BRASS)
    pad.stroke([(1080, 425), (1150, 395)], 5, rng, color=STEEL, taper=0.0)


def b2_intro_2(pad, rng):
    """The clockmaker shows her the citadel's heart, jammed with ink."""
    workshop(pad, rng)
    clock = sprite_frame(draw_clockmaker, CLOCK_W, CLOCK_H, 2.6, "plate clockmaker", mouth=1.0, hand=0.9, tilt=2)
    paste_sprite(pad, clock, 820, 610 + (CLOCK_H - CLOCK_GROUND) * 2.6, flip=False)
    hero(pad, pose(arms=[(-12, 18), (20, 40)], eyes="open", look=(1, -2), tilt=-4, scarf=(130, 0.2, 0.6, 0.9)),
         430, 620, 2.5, "plate b2 2 hero")
    paste_sprite(pad, blob_image(1.5, "plate b2 blob", book=2, eyes="angry", look=(-1, 0)), 1090, 616, flip=True)
    pad.fill(pad.rect_mask(1040, 570, 1180, 612).filter(ImageFilter.GaussianBlur(10 * pad.s)), INK, 0.25)


def b2_outro_1(pad, rng):
    """The great clock runs again: gears turning, steam cheering, the ink gone."""
    cobbles(pad, 560, PAGE_H, rng, density=0.8)
    glow(pad, 600, 200, 60, 400, SUN, 0.35)
    cx, cy, r = 600, 170, 118
    for k, (x, y, gr, ph) in enumerate(((380, 130, 80, 0.1), (830, 140, 90, 0.5), (250, 300, 60, 0.3),
                                         (960, 320, 64, 0.7))):
        gear_shape(pad, x, y, gr, rng, phase=ph, color=BRASS if k % 2 == 0 else STEEL)
        motion_arc(pad, x, y, gr + 16, -60 + 40 * k, 30 + 40 * k, rng)
    pad.fill(pad.ellipse_mask(cx, cy, r + 16, r + 16), BRASS)
    pad.outline(ellipse_pts(cx, cy, r + 16, r + 16, 80), 2.2, rng)
    pad.fill(pad.ellipse_mask(cx, cy, r, r), PAPER_LIGHT)
    pad.outline(ellipse_pts(cx, cy, r, r, 80), 1.8, rng)
    ticks = pad.mask()
    for q in range(12):
        a = 2 * math.pi * q / 12
        pad.stroke_mask([(cx + math.cos(a) * r * 0.8, cy + math.sin(a) * r * 0.8),
                         (cx + math.cos(a) * r * 0.93, cy + math.sin(a) * r * 0.93)], 4.0, rng, mask=ticks)
    pad.stroke_mask([(cx, cy), (cx + r * 0.5, cy - r * 0.05)], 7.0, rng, mask=ticks, taper=0.0, taper_end=0.6)
    pad.stroke_mask([(cx, cy), (cx - r * 0.05, cy - r * 0.78)], 5.0, rng, mask=ticks, taper=0.0, taper_end=0.6)
    pad.fill(ticks, INK)
    motion_arc(pad, cx, cy, r * 0.62, -80, -20, rng, width=2.4)
    motion_arc(pad, cx, cy, r * 0.62, -70, -5, rng, width=1.4)
    puffs = []
    for k in range(9):
        steam_puff(pad, rng.uniform(60, 1140), rng.uniform(380, 470), rng.uniform(20, 40), rng, puffs, 0.9)
    draw_puffs(pad, puffs, rng)
    # what is left of the citadel's brass guardian
    for k in range(7):
        gear_shape(pad, 140 + k * 40 + rng.uniform(-10, 10), 600 + rng.uniform(-10, 10), rng.uniform(10, 22), rng,
                   phase=k, color=BRASS if k % 2 else STEEL)
    plate_pts = [(100, 630), (210, 600), (260, 640), (150, 650)]
    pad.fill(pad.poly_mask(plate_pts), STEEL)
    pad.outline(plate_pts, 1.4, rng)
    hero(pad, cheer(), 560, 630, 2.3, "plate b2 o1 hero")
    clock = sprite_frame(draw_clockmaker, CLOCK_W, CLOCK_H, 2.4, "plate clockmaker 2", mouth=1.0, hand=1.0, tilt=3)
    paste_sprite(pad, clock, 800, 630 + (CLOCK_H - CLOCK_GROUND) * 2.4)
    for k in range(30):       # paper confetti
        x, y = rng.uniform(60, 1140), rng.uniform(60, 520)
        c = [SUN, TEAL, CARMINE, BRASS, MOSS][k % 5]
        q = [add((x, y), rot(v, rng.uniform(0, 180))) for v in [(-5, -3), (5, -3), (5, 3), (-5, 3)]]
        pad.fill(pad.poly_mask(q), c)
        pad.outline(q, 0.8, rng)


def b2_outro_2(pad, rng):
    """Home again by moonlight: the book closed on her desk, the owl at the window."""
    room(pad, rng, night=True, window=(700, 80, 980, 380), shelf=(60, 60, 330))
    wall = pad.rect_mask(0, 0, 700 - 12, 540)
    glow(pad, 640, 400, 30, 300, SUN, 0.3, clip=wall)
    desk = rect_pts(380, 440, 760, 462)
    pad.fill(pad.poly_mask(desk), (130, 92, 58))
    pad.outline(desk, 1.6, rng)
    for x in (400, 740):
        leg_ = rect_pts(x - 8, 462, x + 8, 548)
        pad.fill(pad.poly_mask(leg_), (110, 76, 46))
        pad.outline(leg_, 1.3, rng)
    closed_book(pad, 560, 420, 170, 60, rng, book=2)
    pad.stroke([(600, 404), (606, 470)], 5, rng, color=CARMINE, taper=0.0)
    closed_book(pad, 470, 436, 130, 40, rng, book=1)
    # the candle
    pad.fill(pad.poly_mask(rect_pts(688, 380, 704, 440)), PAPER_LIGHT)
    pad.outline(rect_pts(688, 380, 704, 440), 1.2, rng)
    glow(pad, 696, 360, 6, 60, SUN, 0.5)
    flame = [(696, 340), (703, 362), (696, 376), (689, 362)]
    pad.fill(pad.poly_mask(flame), AMBER)
    pad.outline(flame, 1.0, rng)
    hero(pad, pose(arms=[(-12, 18), (60, 70)], eyes="happy", mouth="small", tilt=6, scarf=(130, 0.2, 0.6, 0.9)),
         300 + 0, 600, 2.4, "plate b2 o2 hero")
    owl = Pad(OWL_W, OWL_H, ss=6)
    draw_owl(owl, seeded("plate owl 3"), tilt=6, look=(-2, 1))
    oi = owl.result((OWL_W, OWL_H))
    oi = oi.crop((0, 0, oi.width, 116))
    branch = [(980, 330), (860, 320), (800, 300)]
    pad.stroke(branch, 9, rng, color=(30, 34, 60), taper=0.0, taper_end=0.8)
    paste_sprite(pad, oi, 880, 326)


def cutscenes():
    """(path, image, note) of every cut-scene plate."""
    out = []
    for book, name, fn, backdrop in [
            (1, "Intro 1", b1_intro_1, None), (1, "Intro 2", b1_intro_2, None), (1, "Intro 3", b1_intro_3, None),
            (1, "Outro 1", b1_outro_1, "forest"), (1, "Outro 2", b1_outro_2, None),
            (2, "Intro 1", b2_intro_1, "citadel"), (2, "Intro 2", b2_intro_2, None),
            (2, "Outro 1", b2_outro_1, "citadel"), (2, "Outro 2", b2_outro_2, None)]:
        scene = None
        if backdrop == "forest":
            scene = forest_scene(3)
        elif backdrop == "citadel":
            scene = citadel_scene(1 if name == "Intro 1" else 2)
        img = plate("Book %02d %s" % (book, name), fn, scene, 0.55)
        out.append(("Assets/Book %02d/Cutscenes/%s.png" % (book, name), img, (fn.__doc__ or "").strip()))
    return out


# ---------------------------------------------------------------------------------------
# Everything of this module, in order
# ---------------------------------------------------------------------------------------

def build(m):
    _bind(m)
    feet = (BLOB_GROUND - BLOB_H / 2) / WORLD_PPU
    for book in (1, 2):
        sheet, states = blob_sheet(book)
        emit("Assets/Book %02d/Enemies/Enemy01.png" % book, sheet, WORLD_PPU, 4, 8, states, group="Enemies",
             note="%s; 120 x 120 pixel frames, feet on pixel row %d: %.2f units below the sprite centre; faces left; "
                  "Flip turns it to face right on its last frame" %
                  ("ink blob" if book == 1 else "ink blob with a brass wind-up key and goggle", BLOB_GROUND, feet))
    sheet, states = beast_sheet()
    emit("Assets/Book 02/Enemies/Enemy02.png", sheet, WORLD_PPU, 8, 8, states, group="Enemies", scale=0.8,
         note="charging beast; painted in 240 x 160 pixel frames (hooves on pixel row %d: %.2f units below the "
              "sprite centre), re-cut to 192 x 128; body centred on X; faces left; Flip ends facing right"
              % (BEAST_GROUND, (BEAST_GROUND - BEAST_H / 2) / WORLD_PPU))
    emit("Assets/Common/Shield.png", shield_sheet(), WORLD_PPU, 1, SHIELD_FRAMES, [("Idle", 0, 0, 0, 1.0)],
         group="Enemies", note="glass bubble in a brass collar around an enemy, centred; frame 0 whole, each later "
                               "frame more cracked (frame %d the most); the code picks the frame" % (SHIELD_FRAMES - 1))
    emit("Assets/Common/Ink Splatter.png", splatter(160, 60, [(80, 32, 56, 17, 10)], "Ink Splatter"), WORLD_PPU,
         group="Enemies", note="ink splat decal, centred")
    # The splatter a stomped blob leaves: it lies for a while, soaks in and is gone (one
    # pass of its state, after which the game removes it).
    dual = splatter(240, 60, [(78, 33, 48, 16, 9), (168, 30, 40, 14, 8)], "Ink Splatter Dual")
    soaking = []
    for k in (1.0, 1.0, 1.0, 1.0, 1.0, 0.75, 0.45, 0.2):
        frame = dual.copy()
        frame.putalpha(dual.getchannel("A").point(lambda v, k=k: int(round(v * k))))
        soaking.append(frame)
    emit("Assets/Common/Ink Splatter Dual.png", make_sheet(soaking, 8, 1, 240, 60), WORLD_PPU, 1, 8,
         [("Splat", 0, 7, 0, 0.25)], group="Enemies", note="two ink splats side by side, soaking into the page in 2 s")
    sheet, states = owl_sheet()
    emit("Assets/Book 01/NPC/Owl.png", sheet, WORLD_PPU, 1, 8, states, group="NPCs",
         note="storybook owl on a post; the post's foot on the bottom edge (0.8 units below the sprite centre); "
              "the owl's head about 0.45 units above the centre")
    sheet, states = clockmaker_sheet()
    emit("Assets/Book 02/NPC/Clockmaker.png", sheet, WORLD_PPU, 1, 8, states, group="NPCs",
         note="robed clockmaker; feet on pixel row %d: %.2f units below the sprite centre; turned a little to the left"
              % (CLOCK_GROUND, (CLOCK_GROUND - CLOCK_H / 2) / WORLD_PPU))
    # Stored at 40 pixels per unit: the game shows a one- or two-line bubble at half its
    # height, and a whole page is in view, so the bubble is drawn large in the world.
    emit("Assets/Common/Dialog Bubble.png", dialog_bubble(), 40, group="NPCs",
         note="paper speech bubble, tail at the lower left; text area about 7.5 x 2.0 units centred 0.05 right "
              "and 0.3 up of the image centre")
    emit("Assets/Common/Dialog Panel.png", dialog_panel(), WORLD_PPU, group="NPCs",
         note="framed paper panel for conversations; text area about 4.4 x 1.0 units around the image centre; "
                   "a ribbon hangs from its top edge at the left")
    for path, img, note in cutscenes():
        emit(path, img, PAGE_PPU, quant=PAGE_QUANT, group="Cut-scenes",
             note="cut-scene plate, a full page in an inked frame (fits either side of the spine): " + note.lower())
