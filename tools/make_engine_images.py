#!/usr/bin/python3
"""Makes the engine's own images under data/LumoraLib from shapes (no downloads).

Run with Debian's python3 (python3-pil): /usr/bin/python3 tools/make_engine_images.py
"""
import os
from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
LIB = os.path.join(HERE, "..", "data", "LumoraLib")


def default_white():
    # The texture every untextured sprite samples: plain opaque white.
    Image.new("RGBA", (4, 4), (255, 255, 255, 255)).save(os.path.join(LIB, "DefaultWhite.png"))


def game_icon():
    # A 64x64 icon: an open book in ink blue on parchment.
    size = 64
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle((2, 2, size - 3, size - 3), radius=10, fill=(236, 224, 196, 255),
                           outline=(40, 52, 110, 255), width=3)
    draw.polygon([(12, 20), (31, 26), (31, 50), (12, 44)], fill=(255, 255, 255, 255), outline=(40, 52, 110, 255))
    draw.polygon([(52, 20), (33, 26), (33, 50), (52, 44)], fill=(255, 255, 255, 255), outline=(40, 52, 110, 255))
    for y in (30, 35, 40):
        draw.line((16, y - 4, 28, y), fill=(40, 52, 110, 255), width=1)
        draw.line((48, y - 4, 36, y), fill=(40, 52, 110, 255), width=1)
    image.save(os.path.join(LIB, "GameIcon.png"))


if __name__ == "__main__":
    default_white()
    game_icon()
