#!/usr/bin/python3
"""Makes the engine's own images under data/LumoraLib from text and shapes (no downloads).

Run with Debian's python3 (python3-pil, fonts-dejavu-core):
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
    # A page of the first book: hills, platforms and the ink hero.
    image = Image.new("RGBA", (WIDTH, HEIGHT), (168, 206, 232, 255))
    draw = ImageDraw.Draw(image)
    for i in range(8):  # a banded sky
        draw.rectangle((0, i * 40, WIDTH, i * 40 + 40), fill=(168 + i * 6, 206 + i * 3, 232, 255))
    draw.ellipse((980, 70, 1110, 200), fill=(252, 236, 170, 255))
    draw.ellipse((-200, 420, 700, 980), fill=(110, 160, 96, 255))
    draw.ellipse((450, 470, 1500, 1050), fill=(86, 138, 80, 255))
    for x, y, w in ((180, 380, 220), (560, 300, 180), (860, 400, 240)):
        draw.rectangle((x, y, x + w, y + 28), fill=(120, 84, 52, 255), outline=(60, 40, 24, 255), width=3)
    hero_x, hero_y = 620, 230
    draw.ellipse((hero_x - 22, hero_y - 70, hero_x + 22, hero_y - 26), fill=INK)
    draw.rectangle((hero_x - 18, hero_y - 30, hero_x + 18, hero_y + 20), fill=INK)
    draw.line((hero_x - 10, hero_y + 20, hero_x - 16, hero_y + 68), fill=INK, width=9)
    draw.line((hero_x + 10, hero_y + 20, hero_x + 16, hero_y + 68), fill=INK, width=9)
    draw.rectangle((0, 640, WIDTH, HEIGHT), fill=(236, 224, 196, 255))
    centred_text(draw, 652, "Book One  -  The First Page", font("DejaVuSerif-Bold.ttf", 40), INK)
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
