#!/usr/bin/python3
"""The program's icons, from the game's own art: the wanderer of Talvenne (the first
frame of its idle sheet) on a page of the book, in the sizes desktops ask for.

Writes
  game/icons/talvenne-<N>.png   N = 16, 24, 32, 48, 64, 128, 256 (the Debian package's
                                hicolor icons)
  game/windows/Talvenne.ico     the Windows program's icon (16 to 256 pixels)

Run with Debian's python3 (PIL): tools/art/make_icons.py
"""
import os

from PIL import Image, ImageDraw, ImageFilter

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SHEET = os.path.join(ROOT, "data", "Assets", "Player", "Player.png")
FRAME = (128, 160)  # one frame of the sheet
SIZES = [16, 24, 32, 48, 64, 128, 256]

INK = (31, 26, 43)
PAPER = (242, 232, 208)
PAPER_DARK = (222, 207, 176)
SEPIA = (120, 84, 52)


def figure():
    """The wanderer, cropped to its drawn pixels."""
    sheet = Image.open(SHEET).convert("RGBA")
    frame = sheet.crop((0, 0, FRAME[0], FRAME[1]))
    return frame.crop(frame.getbbox())


def icon(size, wanderer):
    """A square page with a deckle-free rounded edge, its binding on the left, and the
    wanderer's head and shoulders filling most of it. Drawn at 4x, then reduced."""
    big = size * 4
    image = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    pad = ImageDraw.Draw(image)
    margin = max(1, big // 32)
    radius = big // 6
    border = max(4, big // 22)
    # The page and its binding.
    pad.rounded_rectangle((margin, margin, big - margin - 1, big - margin - 1), radius, fill=INK)
    pad.rounded_rectangle((margin + border, margin + border, big - margin - border - 1, big - margin - border - 1),
                          max(1, radius - border), fill=PAPER)
    spine = margin + border + big // 9
    pad.rectangle((margin + border, margin + border + radius // 2, spine, big - margin - border - radius // 2 - 1),
                  fill=PAPER_DARK)
    if size >= 32:
        pad.line((spine, margin + border + radius // 2, spine, big - margin - border - radius // 2 - 1), fill=SEPIA,
                 width=max(2, big // 128))
    # The wanderer: head and shoulders (the top 62% of the figure) on the page.
    w, h = wanderer.size
    bust = wanderer.crop((0, 0, w, int(h * 0.62)))
    inner = big - 2 * (margin + border)
    scale = inner * 0.86 / max(bust.size)
    bust = bust.resize((max(1, int(bust.width * scale)), max(1, int(bust.height * scale))), Image.LANCZOS)
    x = (big - bust.width) // 2 + big // 20
    y = big - margin - border - bust.height
    # Clip to the page so the shoulders end at its bottom edge.
    page = Image.new("L", (big, big), 0)
    ImageDraw.Draw(page).rounded_rectangle(
        (margin + border, margin + border, big - margin - border - 1, big - margin - border - 1),
        max(1, radius - border), fill=255)
    layer = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    layer.alpha_composite(bust, (x, y))
    alpha = Image.composite(layer.getchannel("A"), Image.new("L", (big, big), 0), page)
    layer.putalpha(alpha)
    image.alpha_composite(layer)
    return image.resize((size, size), Image.LANCZOS).filter(ImageFilter.UnsharpMask(1, 40, 2))


def main():
    wanderer = figure()
    icons = {size: icon(size, wanderer) for size in SIZES}
    folder = os.path.join(ROOT, "game", "icons")
    os.makedirs(folder, exist_ok=True)
    for size, image in icons.items():
        image.save(os.path.join(folder, "talvenne-%d.png" % size), optimize=True)
    windows = os.path.join(ROOT, "game", "windows")
    os.makedirs(windows, exist_ok=True)
    icons[256].save(os.path.join(windows, "Talvenne.ico"), sizes=[(s, s) for s in SIZES])


if __name__ == "__main__":
    main()
