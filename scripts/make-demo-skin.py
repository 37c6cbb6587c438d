#!/usr/bin/env python3
"""Writes the game skins' pictures and a small "GAM2" skin definition into a
UI data folder: the control-bitmap sets of "sysui/1024" (window, group-box,
text-box, tooltip and button frames, scroll-bar and drop-button pictures),
the "hud/..." and "menue/controls/..." pictures (the "GAME" skin reads these
below "sysui/1024" too), the twenty button images by plain name, and
"VisDef_GAM2.vis" setting a few colours and metrics (every other key takes
its default when the client reads it).

    make-demo-skin.py <UI folder>

All pictures are 32-bit TGAs with a top-left origin, made from simple
formulas: frames in a dark wood brown with a light rim, centres in
parchment, buttons in green, knobs and marks in gold.
"""
import os
import struct
import sys

PARTS = ["topleft", "topcenter", "topright", "centerleft", "centercenter", "centerright",
         "bottomleft", "bottomcenter", "bottomright"]
WOOD, RIM, PARCHMENT, GREEN, GOLD, DARK = (96, 60, 30), (200, 160, 90), (230, 215, 170), (60, 120, 60), \
    (220, 180, 60), (40, 30, 20)


def write_tga(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a); rows from the top."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 32, 0x28)
    out = bytearray(header)
    for y in range(height):
        for x in range(width):
            r, g, b, a = pixel(x, y)
            out += bytes((b, g, r, a))
    with open(path, "wb") as f:
        f.write(bytes(out))


def solid(colour, rim=None):
    """One colour, with a one-pixel rim of another on the outer edges."""
    def pixel(x, y, w, h):
        if rim is not None and (x == 0 or y == 0 or x == w - 1 or y == h - 1):
            return rim + (255,)
        return colour + (255,)
    return pixel


def picture(path, width, height, paint):
    write_tga(path, width, height, lambda x, y: paint(x, y, width, height))


def nine(folder, names, corner, edge, centre_size, colour, centre_colour):
    """A nine-part set: corners corner x corner, edges edge thick."""
    sizes = [(corner, corner), (16, edge), (corner, corner), (edge, 16), (centre_size, centre_size), (edge, 16),
             (corner, corner), (16, edge), (corner, corner)]
    for i, name in enumerate(names):
        if name is None:
            continue
        w, h = sizes[i]
        picture(os.path.join(folder, name), w, h, solid(centre_colour if i == 4 else colour, None if i == 4 else RIM))


def main():
    ui = sys.argv[1]
    sysui = os.path.join(ui, "sysui", "1024")
    nine(sysui, ["outerframe_corner_topleft.tga", "outerframe_toptile.tga", "outerframe_corner_topright.tga",
                 "outerframe_lefttile.tga", "outerframe_centertile.tga", "outerframe_righttile.tga",
                 "outerframe_corner_bottomleft.tga", "outerframe_bottomtile.tga", "outerframe_corner_bottomright.tga"],
         8, 8, 16, WOOD, PARCHMENT)
    nine(sysui, ["innerframe_corner_topleft.tga", "innerframe_toptile.tga", "innerframe_corner_topright.tga",
                 "innerframe_lefttile.tga", None, "innerframe_righttile.tga", "innerframe_corner_bottomleft.tga",
                 "innerframe_bottomtile.tga", "innerframe_corner_bottomright.tga"], 4, 4, 16, WOOD, PARCHMENT)
    for prefix in ("textbox", "textbox_disabled"):
        nine(sysui, [prefix + n + ".tga" for n in ["_corner_topleft", "_border_top", "_corner_topright", "_border_left",
                                                  "_backtile", "_border_right", "_corner_bottomleft",
                                                  "_border_bottom", "_corner_bottomright"]],
             3, 3, 16, DARK, PARCHMENT if prefix == "textbox" else (180, 170, 150))
    nine(sysui, ["tooltip_corner_lt.tga", "tooltip_border_t.tga", "tooltip_corner_rt.tga", "tooltip_border_l.tga",
                 "tooltip_backtile.tga", "tooltip_border_r.tga", "tooltip_corner_lb.tga", "tooltip_border_b.tga",
                 "tooltip_corner_rb.tga"], 3, 3, 16, WOOD, PARCHMENT)
    for state, colour in (("", GREEN), ("_hover", (80, 150, 80)), ("_down", (40, 90, 40)), ("_disabled", (110, 110, 100))):
        for part, width in (("left", 6), ("center", 16), ("right", 6)):
            picture(os.path.join(sysui, "button%s_%s.tga" % (state, part)), width, 21, solid(colour, RIM))
    for direction in ("up", "down", "Right", "Left"):
        for state, colour in (("", WOOD), ("_down", DARK), ("_hover", RIM)):
            picture(os.path.join(sysui, "scrollbar_button%s%s.tga" % (direction, state)), 16, 16, solid(colour, GOLD))
    picture(os.path.join(sysui, "scrollbar_rail.tga"), 16, 16, solid((150, 120, 80)))
    picture(os.path.join(sysui, "scrollbar_railh.tga"), 16, 16, solid((150, 120, 80)))
    for name in ("top", "center", "bottom", "left", "centerh", "right"):
        picture(os.path.join(sysui, "scrollbar_mover_%s.tga" % name), 16 if name in ("top", "center", "bottom") else 6,
                6 if name in ("top", "center", "bottom") else 16, solid(GOLD))
    picture(os.path.join(sysui, "outerframe_titlebar.tga"), 16, 20, solid(WOOD, RIM))
    for part, width in (("left", 6), ("center", 16), ("right", 6)):
        picture(os.path.join(sysui, "innerframe_title_%s.tga" % part), width, 18, solid(WOOD, RIM))
    picture(os.path.join(sysui, "dropbutton.tga"), 16, 16, solid(WOOD, GOLD))
    picture(os.path.join(sysui, "dropbutton_down.tga"), 16, 16, solid(DARK, GOLD))
    # The hud and menu pictures: by plain name for "GAM2", below the folder for "GAME".
    plain = []
    plain += ["hud/tooltip_%s.tga" % p for p in PARTS] + ["hud/flyoutwin_%s.tga" % p for p in PARTS]
    plain += ["menue/controls/tabcontrol_%s.tga" % p for p in PARTS]
    plain += ["menue/controls/tabctrl_%s.tga" % p for p in PARTS if p != "topcenter"] + \
        ["menue/controls/tabctrl_topcenter.tga"]
    for kind in ("acttab", "inacttab"):
        plain += ["menue/controls/tabctrl_%s_%s.tga" % (kind, s) for s in ("left", "center", "right")]
        plain += ["menue/controls/tabcontrol_tabrow_%s_%s.tga" % (kind, s) for s in ("left", "center", "right")]
    for suffix in ("", "_hover", "_down"):
        plain += ["hud/newsticker_background_%s%s.tga" % (p, suffix) for p in ("top", "center", "bottom")]
    plain += ["hud/counter_%s.tga" % s for s in ("left", "center", "right")]
    for name in plain:
        for base in (ui, sysui):
            picture(os.path.join(base, name), 8, 8, solid(PARCHMENT if "center" in name else WOOD, RIM))
    controls = os.path.join(ui, "menue", "controls")
    for name, colour in (("left", WOOD), ("right", WOOD), ("leftbar", GOLD), ("rightbar", DARK), ("mover", RIM)):
        picture(os.path.join(controls, "slider_hrz_%s.tga" % name), 10 if name == "mover" else 6, 16, solid(colour))
    for name, colour in (("checked", GOLD), ("checked_down", RIM), ("checked_locked", (150, 140, 120)),
                         ("empty", PARCHMENT), ("empty_down", RIM), ("empty_locked", (180, 170, 150))):
        picture(os.path.join(controls, "checkbox_%s.tga" % name), 14, 14, solid(colour, DARK))
    for name in ("btnup", "btndown", "btnright", "btnleft", "spinbtnup", "spinbtndown", "spinbtnright", "spinbtnleft",
                 "btnclose", "btnminimize", "btnmaximize", "btnrestoresize", "btnradioselected", "btnradioclear",
                 "btnradioselecteddn", "btnradiocleardn", "btntreeplus", "btntreeminus"):
        picture(os.path.join(ui, name + ".tga"), 12, 12, solid(GOLD if "selected" in name else PARCHMENT, DARK))
    with open(os.path.join(ui, "VisDef_GAM2.vis"), "w") as f:
        f.write("Root {\n\tColors {\n\t\tBackground = '96,60,30'\n\t\tTextHovered = '255,244,198'\n\t}\n"
                "\tMetrics {\n\t\tCursor {\n\t\t\tWidth = '2'\n\t\t}\n\t}\n}\n")


if __name__ == "__main__":
    main()
