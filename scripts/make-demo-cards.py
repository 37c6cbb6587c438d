#!/usr/bin/env python3
"""Writes the demo's card-bitmap definitions into a UI data folder: the
definition file "All_def.txt" and its two source pictures, an icon sheet
(the news-ticker icons "nticon_*_normal" and the four "messagebox_icon_*"
pictures, level -1) and a card sheet (the timer's background and default
face, the info card's frame, a portrait and a health bar whose left column
holds the bar's marker pixels).

    make-demo-cards.py <UI folder>

Both pictures are 32-bit TGAs with a top-left origin, made here from simple
formulas.
"""
import os
import struct
import sys

ICONS = ["nticon_attack_normal", "nticon_build_normal", "nticon_trade_normal", "nticon_info_normal",
         "messagebox_icon_question", "messagebox_icon_exclamation", "messagebox_icon_warn",
         "messagebox_icon_info"]
ICON_COLOURS = [(200, 60, 40), (90, 160, 60), (220, 180, 60), (70, 120, 210),
                (70, 120, 210), (230, 170, 40), (220, 70, 40), (90, 160, 200)]


def write_tga(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a); rows from the top."""
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 32, 0x28)
    out = bytearray(header)
    for y in range(height):
        for x in range(width):
            r, g, b, a = pixel(x, y)
            out += bytes((b, g, r, a))
    with open(path, "wb") as f:
        f.write(bytes(out))


def icon_pixel(x, y):
    """Round icons of 32 x 32 in two rows of four, fading out at the rim."""
    index = (y // 32) * 4 + x // 32
    dx, dy = x % 32 - 15.5, y % 32 - 15.5
    d = (dx * dx + dy * dy) ** 0.5 / 16.0
    a = max(0.0, min(1.0, (1.0 - d) * 4.0))
    r, g, b = ICON_COLOURS[index]
    return r, g, b, int(a * 255)


def card_pixel(x, y):
    if y < 32:
        if x < 96:  # timer background: dark slate
            return 40, 48, 64, 230
        if x < 160 and y < 16:  # timer face
            return 220, 210, 180, 255
        return 0, 0, 0, 0
    if x < 64 and y < 112:  # card frame: a light border, clear inside
        border = x < 3 or x >= 61 or y < 35 or y >= 109
        return (200, 180, 120, 255) if border else (0, 0, 0, 0)
    if x < 120 and y < 88:  # portrait: a soft gradient
        return 60 + (x - 64) * 2, 90 + (y - 32) * 2, 150, 255
    if 128 <= x < 184 and y < 38:  # health bar: marker column, then grey
        return (255, 0, 0, 255) if x < 130 else (90, 90, 90, 200)
    return 0, 0, 0, 0


DEFINITIONS = """# The demo's card bitmaps: name, level, x, y, width, height, offset x, y.
file ui_icons.tga
{icons}
file ui_cards.tga
source timer_background 1 0 0 96 32 0 0
source timer_default 1 96 0 64 16 16 8
source info_crdframe_clear 2 0 32 64 80 0 0
source card_portrait 2 64 32 56 56 4 4
source card_hpbar 2 128 32 56 6 4 68
"""


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    write_tga(os.path.join(folder, "ui_icons.tga"), 128, 64, icon_pixel)
    write_tga(os.path.join(folder, "ui_cards.tga"), 256, 128, card_pixel)
    icons = "\n".join("source %s -1 %d %d 32 32 0 0" % (name, (i % 4) * 32, (i // 4) * 32)
                      for i, name in enumerate(ICONS))
    with open(os.path.join(folder, "All_def.txt"), "w") as f:
        f.write(DEFINITIONS.format(icons=icons))


if __name__ == "__main__":
    main()
