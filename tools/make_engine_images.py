#!/usr/bin/python3
"""Makes the engine's own images under data/LumoraLib from text and shapes (no downloads).

Run with Debian's python3 (python3-pil, fonts-dejavu-core, fonts-liberation); the book
picture (DefaultLevel.png) is drawn with the game's art toolkit (tools/art):
    /usr/bin/python3 tools/make_engine_images.py

Images:
  DefaultWhite.png   the texture of untextured sprites
  GameIcon.png       the game window's icon
  Lumora.ico         the editor window's icon
  BrenmarkLogo.png, Talvenne.png, DefaultLevel.png, GameLogo.png
                     the four full-screen splash images (shown in that order), each
                     with its description document (".data": one frame, 72 pixels per
                     unit, so 1280 x 720 pixels fill a 16:9 view of 10 units' height)
"""
import math
import os
import sys

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
LIB = os.path.join(HERE, "..", "data", "LumoraLib")
FONTS = "/usr/share/fonts/truetype/dejavu"

WIDTH, HEIGHT = 1280, 720
PIXELS_PER_UNIT = 72
INK = (40, 52, 110, 255)
PARCHMENT = (236, 224, 196, 255)


def font(name, size):
    return ImageFont.truetype(os.path.join(FONTS, name), size)


def centred_text(draw, y, text, typeface, fill, spacing=0):
    """Draws one line centred horizontally with its top at y; spacing adds pixels between letters."""
    if spacing == 0:
        width = draw.textlength(text, font=typeface)
        draw.text(((WIDTH - width) / 2, y), text, font=typeface, fill=fill)
        return
    widths = [draw.textlength(c, font=typeface) for c in text]
    x = (WIDTH - (sum(widths) + spacing * (len(text) - 1))) / 2
    for c, w in zip(text, widths):
        draw.text((x, y), c, font=typeface, fill=fill)
        x += w + spacing


def save_splash(image, name):
    path = os.path.join(LIB, name)
    image.convert("RGB").save(path, optimize=True)
    # The cut of the image: one frame, sized for the splash camera's full view.
    with open(path + ".data", "w", newline="\n") as out:
        out.write('<Serialiser type="Sprite">\n<Row type="unsigned int">1</Row>\n'
                  '<Column type="unsigned int">1</Column>\n'
                  '<PixelPerUnit type="int">%d</PixelPerUnit>\n</Serialiser>' % PIXELS_PER_UNIT)


def default_white():
    # The texture every untextured sprite samples: plain opaque white.
    Image.new("RGBA", (4, 4), (255, 255, 255, 255)).save(os.path.join(LIB, "DefaultWhite.png"))


def book_icon(size):
    # An open book in ink blue on parchment.
    image = Image.new("RGBA", (64, 64), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle((2, 2, 61, 61), radius=10, fill=PARCHMENT, outline=INK, width=3)
    draw.polygon([(12, 20), (31, 26), (31, 50), (12, 44)], fill=(255, 255, 255, 255), outline=INK)
    draw.polygon([(52, 20), (33, 26), (33, 50), (52, 44)], fill=(255, 255, 255, 255), outline=INK)
    for y in (30, 35, 40):
        draw.line((16, y - 4, 28, y), fill=INK, width=1)
        draw.line((48, y - 4, 36, y), fill=INK, width=1)
    return image if size == 64 else image.resize((size, size), Image.LANCZOS)


def game_icon():
    book_icon(64).save(os.path.join(LIB, "GameIcon.png"))


def lamp(draw, cx, cy, radius, rays=12):
    # A lit lamp: a golden disc with rays, the engine's mark.
    gold = (250, 196, 70, 255)
    for i in range(rays):
        angle = 2 * math.pi * i / rays
        inner, outer = radius * 1.25, radius * 1.8
        draw.line((cx + inner * math.cos(angle), cy + inner * math.sin(angle),
                   cx + outer * math.cos(angle), cy + outer * math.sin(angle)),
                  fill=gold, width=max(2, radius // 6))
    draw.ellipse((cx - radius, cy - radius, cx + radius, cy + radius), fill=gold)
    draw.ellipse((cx - radius * 0.45, cy - radius * 0.45, cx + radius * 0.45, cy + radius * 0.45),
                 fill=(255, 244, 214, 255))


def editor_icon():
    # The editor's icon: the engine's lamp on slate blue, with a pencil stroke.
    image = Image.new("RGBA", (64, 64), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle((2, 2, 61, 61), radius=10, fill=(30, 42, 60, 255), outline=(250, 196, 70, 255), width=2)
    lamp(draw, 28, 28, 11, rays=10)
    draw.polygon([(40, 56), (58, 38), (61, 41), (43, 59)], fill=(220, 90, 60, 255))
    draw.polygon([(40, 56), (43, 59), (37, 61)], fill=(236, 224, 196, 255))
    image.save(os.path.join(LIB, "Lumora.ico"), sizes=[(16, 16), (32, 32), (48, 48), (64, 64)])


def brenmark_logo():
    # The studio's card: a mountain emblem in a ring over the name.
    image = Image.new("RGBA", (WIDTH, HEIGHT), (12, 12, 18, 255))
    draw = ImageDraw.Draw(image)
    cx, cy, r = WIDTH // 2, 250, 120
    draw.ellipse((cx - r, cy - r, cx + r, cy + r), outline=(214, 220, 232, 255), width=10)
    draw.polygon([(cx - 85, cy + 60), (cx - 20, cy - 55), (cx + 15, cy + 5), (cx + 40, cy - 25), (cx + 90, cy + 60)],
                 fill=(214, 220, 232, 255))
    draw.polygon([(cx - 20, cy - 55), (cx - 3, cy - 25), (cx - 36, cy - 25)], fill=(120, 170, 230, 255))
    centred_text(draw, 420, "BRENMARK", font("DejaVuSans-Bold.ttf", 92), (214, 220, 232, 255), spacing=18)
    centred_text(draw, 540, "GAMES", font("DejaVuSans.ttf", 34), (120, 170, 230, 255), spacing=22)
    save_splash(image, "BrenmarkLogo.png")


def talvenne():
    # The game's title page: an open book on parchment.
    image = Image.new("RGBA", (WIDTH, HEIGHT), PARCHMENT)
    draw = ImageDraw.Draw(image)
    draw.rectangle((24, 24, WIDTH - 25, HEIGHT - 25), outline=INK, width=6)
    draw.rectangle((40, 40, WIDTH - 41, HEIGHT - 41), outline=INK, width=2)
    cx = WIDTH // 2
    draw.polygon([(cx - 250, 110), (cx - 8, 150), (cx - 8, 330), (cx - 250, 290)], fill=(255, 252, 244, 255),
                 outline=INK)
    draw.polygon([(cx + 250, 110), (cx + 8, 150), (cx + 8, 330), (cx + 250, 290)], fill=(255, 252, 244, 255),
                 outline=INK)
    for i in range(5):
        y = 165 + i * 26
        draw.line((cx - 220, y - 20, cx - 40, y + 8), fill=INK, width=3)
        draw.line((cx + 220, y - 20, cx + 40, y + 8), fill=INK, width=3)
    draw.ellipse((cx + 120, 300, cx + 175, 350), fill=INK)  # an ink drop
    centred_text(draw, 370, "Talvenne", font("DejaVuSerif-Bold.ttf", 150), INK)
    centred_text(draw, 570, "a journey through illustrated books", font("DejaVuSerif-Italic.ttf", 40), INK)
    save_splash(image, "Talvenne.png")


def default_level():
    # The first book lying open on the desk, drawn with the game's own ink-and-wash art
    # (tools/art/make_game_art.py): the forest pages of its first spread, the hero on
    # them, the book's name lettered in ink below.
    sys.path.insert(0, os.path.join(HERE, "art"))
    import make_game_art as art

    rng = art.seeded("Splash Book One")
    desk = art.Pad(WIDTH, HEIGHT)
    art.wood(desk, 0, 0, WIDTH, HEIGHT, rng)
    vignette = art.radial(desk.W, desk.H, desk.W / 2, desk.H / 2, desk.H * 0.42, desk.W * 0.7)
    desk.fill(art.ImageChops.invert(vignette), art.INK, 0.55)
    # the spread's shadow on the desk
    x0, y0, pw, ph = 52, 58, 588, 331
    shadow = desk.rect_mask(x0 + 10, y0 + 14, x0 + 2 * pw + 12, y0 + ph + 16)
    desk.fill(shadow.filter(art.ImageFilter.GaussianBlur(9 * desk.s)), art.INK, 0.6)
    image = desk.result()

    scene = art.forest_scene(1)
    title = art.BOOKS[1]["title"]
    for side, x in (("left", x0), ("right", x0 + pw)):
        page = art.compose_page(scene, side, art.seeded("Splash page " + side), title, 2 if side == "left" else 3)
        image.paste(page.resize((pw, ph), Image.LANCZOS), (x, y0))

    ink = art.Pad(WIDTH, HEIGHT)
    ink.outline(art.rect_pts(x0, y0, x0 + 2 * pw, y0 + ph), 1.6, rng, color=art.SEPIA, opacity=0.7)
    ink.stroke([(x0 + pw, y0 + 2), (x0 + pw, y0 + ph - 2)], 1.4, rng, opacity=0.6)
    # a ledge on the right-hand page and the hero on it, looking at the page to come
    scale = 0.62  # output pixels of the hero's frame to the splash's
    ledge = art.ledge(1)
    ledge = ledge.resize((int(ledge.width * scale), int(ledge.height * scale)), Image.LANCZOS)
    ground = y0 + ph - 70
    ink.paste_image(ledge, x0 + pw + 330 - ledge.width / 2, ground - 1)
    hero = art.sample_figure(art.pose(), scale, "splash hero")
    ink.paste_image(hero, x0 + pw + 330 - hero.width / 2, ground - art.GROUND * scale)
    # the book's name under the spread
    ink.text(WIDTH / 2 + 2, 498, "Book One", art.SERIF_BOLD_ITALIC, 58, color=art.GOLD, opacity=0.7,
             rough=0.4, rng=rng)
    ink.text(WIDTH / 2, 496, "Book One", art.SERIF_BOLD_ITALIC, 58, color=art.PAPER_LIGHT, rough=0.4, rng=rng)
    ink.text(WIDTH / 2, 572, title, art.SERIF_ITALIC, 36, color=art.PAPER, rng=rng)
    art.rule_ornament(ink, WIDTH / 2, 616, 180, rng, color=art.PAPER)
    image.alpha_composite(ink.result())
    save_splash(image, "DefaultLevel.png")


def game_logo():
    # The engine's card: the lamp over "LumoraEngine".
    image = Image.new("RGBA", (WIDTH, HEIGHT), (30, 42, 60, 255))
    draw = ImageDraw.Draw(image)
    lamp(draw, WIDTH // 2, 250, 70)
    centred_text(draw, 410, "made with", font("DejaVuSans.ttf", 40), (200, 210, 226, 255))
    centred_text(draw, 470, "LumoraEngine", font("DejaVuSans-Bold.ttf", 110), (250, 196, 70, 255))
    save_splash(image, "GameLogo.png")


if __name__ == "__main__":
    default_white()
    game_icon()
    editor_icon()
    brenmark_logo()
    talvenne()
    default_level()
    game_logo()
