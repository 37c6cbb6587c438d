#!/usr/bin/env python3
"""Writes the small textures the landscape and effect renderers load at
start-up into a demo texture folder, so the demo runs without missing-file
errors: the water caustics animation, the river normal map, the shoreline
foam, the water's sky environment map, the shader water's normal map,
ripple animation and shore-wave shapes, the hidden-objects mask, the dust
puff, the party colour table, the grass renderer's blade and dirt
atlases of the island's setting, the cloud layer's mask and cloud, the
forest renderer's fake tree atlas, the picture of the demo's cut-scene
(one colour, 128 x 128, which the cut-scene check looks for), and the
minimap's colour table (of the island's setting), its ping pictures and,
beside the texture folder in "UI/hud", its background and compass; and in
"Objects" the pictures of the demo's own objects (testing/peer/TlDemoObjects.cpp).

    make-demo-textures.py <Texture folder>

DDS files are uncompressed 32-bit ARGB, TGA files 32-bit with a top-left
origin; every picture but the colour tables and the cut-scene picture is
64 x 64 and made here from simple formulas.
"""
import math
import os
import struct
import sys

SIZE = 64


def write_dds(path, pixels):
    """pixels: SIZE * SIZE (r, g, b, a) tuples, row by row from the top."""
    pixel_format = struct.pack("<8I", 32, 0x41, 0, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    header = struct.pack("<7I", 124, 0x100F, SIZE, SIZE, SIZE * 4, 0, 0) + bytes(44)
    header += pixel_format + struct.pack("<5I", 0x1000, 0, 0, 0, 0)
    assert len(header) == 124
    write(path, b"DDS " + header + bgra(pixels))


def write_tga(path, pixels, width=SIZE, height=SIZE):
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 32, 0x28)
    write(path, header + bgra(pixels))


def bgra(pixels):
    out = bytearray()
    for r, g, b, a in pixels:
        out += bytes((clamp(b), clamp(g), clamp(r), clamp(a)))
    return bytes(out)


def clamp(value):
    return max(0, min(255, int(round(value))))


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def picture(shade):
    """shade(u, v) -> (r, g, b, a) over u, v in [0, 1)."""
    return [shade(x / SIZE, y / SIZE) for y in range(SIZE) for x in range(SIZE)]


def caustic(frame):
    phase = 2 * math.pi * frame / 32

    def shade(u, v):
        a = math.sin(2 * math.pi * (2 * u + v) + phase)
        b = math.sin(2 * math.pi * (u - 2 * v) - phase)
        c = math.sin(2 * math.pi * 3 * (u + v) + 2 * phase)
        # The fixed-function water's colour: a sea blue that the caustic
        # ripples lighten and darken.
        level = 40 * (a + b) + 20 * c
        return (40 + 0.4 * level, 120 + 0.7 * level, 215 + level, 255)

    return picture(shade)


def river_normal(u, v):
    dx = 0.3 * math.cos(2 * math.pi * 2 * u) * math.sin(2 * math.pi * v)
    dy = 0.3 * math.sin(2 * math.pi * 2 * u) * math.cos(2 * math.pi * v)
    length = math.sqrt(dx * dx + dy * dy + 1)
    return (128 - 127 * dx / length, 128 - 127 * dy / length, 128 + 127 / length, 255)


def shoreline(u, v):
    # Foam strongest at the shore edge (v = 0), broken up along u.
    foam = (1 - v) ** 2 * (0.75 + 0.25 * math.sin(2 * math.pi * 4 * u))
    return (255, 255, 255, 255 * foam)


def sky_dome(u, v):
    # Deep blue overhead (the middle) to a lighter rim. The fixed-function
    # water adds this map to its caustics, so a pale sky would wash the sea
    # out to white.
    d = min(1.0, 2 * math.hypot(u - 0.5, v - 0.5))
    return (30 + 40 * d, 60 + 50 * d, 110 + 40 * d, 255)


def water_normal(u, v):
    dx = 0.2 * math.cos(2 * math.pi * 3 * u) * math.sin(2 * math.pi * 2 * v)
    dy = 0.2 * math.sin(2 * math.pi * 3 * u) * math.cos(2 * math.pi * 2 * v)
    length = math.sqrt(dx * dx + dy * dy + 1)
    return (128 + 127 * dx / length, 128 + 127 * dy / length, 128 + 127 / length, 255)


def water_ripple(frame):
    phase = 2 * math.pi * frame / 32

    def shade(u, v):
        a = math.sin(2 * math.pi * (u + 2 * v) + phase)
        b = math.cos(2 * math.pi * (2 * u - v) - phase)
        return (128 + 60 * a, 128 + 60 * b, 255, 160 + 80 * a * b)

    return picture(shade)


def shore_waves(u, v):
    # Four foam crests across the band (one a channel), wavering along it.
    def crest(centre):
        return 255 * max(0.0, 1 - abs(u - centre - 0.03 * math.sin(2 * math.pi * v)) * 8)

    return (crest(0.3), crest(0.5), crest(0.7), crest(0.85))


def hidden_mask(u, v):
    # Diagonal hatching: hidden objects show striped.
    stripe = 1 if (int((u + v) * 8) % 2) == 0 else 0
    return (255, 255, 255, 160 * stripe)


def dust(u, v):
    d = min(1.0, 2 * math.hypot(u - 0.5, v - 0.5))
    return (200, 180, 140, 200 * (1 - d) ** 2)


def grass_blades(u, v):
    """2 x 4 pictures of one tapering blade each, darker further down."""
    cu, cv = (u * 2) % 1, (v * 4) % 1
    width = 0.45 * (1 - cv) ** 0.5 + 0.05 * (1 - cv)
    inside = abs(cu - 0.5) < width * (1 - cv) + 0.02
    return (60 + 40 * cv, 140 + 60 * (1 - cv), 40, 255 if inside else 0)


def dirt(u, v):
    """Upper half: 4 x 4 round flowers; lower half: rows of stone triangles."""
    if v < 0.5:
        cu, cv = (u * 4) % 1, (v * 8) % 1
        petal = math.hypot(cu - 0.5, cv - 0.5) < 0.35
        hue = int(u * 4) + 4 * int(v * 8)
        return (230, 120 + 8 * hue, 60 + 10 * hue, 255 if petal else 0)
    shade = 110 + 40 * ((u * 16) % 1)
    return (shade, shade * 0.9, shade * 0.8, 255)


def cloud_mask(u, v):
    """Three soft blobs in the red channel: where the clouds may live."""
    dense = 0.0
    for cu, cv, radius in ((0.3, 0.35, 0.22), (0.7, 0.6, 0.25), (0.45, 0.8, 0.15)):
        dense = max(dense, 1 - math.hypot(u - cu, v - cv) / radius)
    return (int(255 * max(dense, 0)), 0, 0, 255)


def cloud_puff(u, v):
    """A white puff whose alpha falls off towards a ragged edge."""
    r = math.hypot(u - 0.5, v - 0.5) * 2 + 0.08 * math.sin(7 * math.atan2(v - 0.5, u - 0.5))
    return (255, 255, 255, int(255 * min(1, max(0, (1 - r) * 2))))


# The cut-scene picture's colour: every channel a multiple of 17, so the
# texture manager's 4 bits a channel keep it exact (check-screenshot.py
# --cutscene expects it).
CUTSCENE_COLOUR = (204, 102, 51, 255)
CUTSCENE_SIZE = 128

# One column a party, one row a shade from dark to light.
PARTY_COLOURS = [(200, 40, 40), (40, 80, 200), (40, 160, 60), (220, 200, 40), (150, 60, 180), (40, 180, 180),
                 (230, 130, 30), (120, 120, 120)]
PARTY_SHADES = 5


# The weather draws its flakes added to the scene (source colour times
# itself): the shape lies in the colour, black adds nothing.
def snow_flake(size):
    """A soft white disc; size in 0..1 of the picture's half width."""
    def shade(u, v):
        d = 2 * math.hypot(u - 0.5, v - 0.5) / size
        w = 255 * math.sqrt(max(0.0, 1 - d * d))
        return (w, w, w, w)
    return shade


def rain_drop(width):
    """A pale vertical streak, width in 0..1 of the picture."""
    def shade(u, v):
        w = math.sqrt(max(0.0, 1 - abs(u - 0.5) * 2 / width) * math.sin(math.pi * v))
        return (200 * w, 215 * w, 235 * w, 255 * w)
    return shade


def party_colours():
    return [tuple(c * (0.4 + 0.15 * row) for c in colour) + (255,) for row in range(PARTY_SHADES)
            for colour in PARTY_COLOURS]


def fake_trees(u, v):
    """The forest renderer's 4 x 4 atlas of far trees: in each image a dark
    green fir on a trunk, its foot at the image's bottom edge."""
    cu, cv = (u * 4) % 1.0, (v * 4) % 1.0
    half = 0.42 * (cv - 0.05) / 0.75
    if 0.05 <= cv < 0.8 and abs(cu - 0.5) <= half:
        shade = 0.8 + 0.2 * (cv - 0.05) / 0.75
        return (40 * shade, 110 * shade, 45 * shade, 255)
    if cv >= 0.8 and abs(cu - 0.5) < 0.06:
        return (90, 60, 35, 255)
    return (40, 90, 40, 0)


# The minimap's colour table: columns 0-4 terrain shades (and the owner
# columns of colour mode 0: own selected, own, allied, other), 5-9 rock
# shades, 10-11 water, 12 forest, 13 resources, 14 items, 15-19
# passability, 20 ownerless game-mode objects; rows 0-2 visible, 3-5 under
# fog (terrain and resources, buildings, units).
MINIMAP_COLUMNS = [(70, 120, 50), (90, 140, 60), (110, 160, 70), (140, 175, 90), (170, 190, 120),
                   (110, 105, 100), (130, 125, 120), (150, 145, 140), (170, 165, 160), (190, 185, 180),
                   (60, 110, 190), (30, 60, 150), (20, 80, 30), (230, 200, 40), (240, 240, 240),
                   (90, 160, 90), (160, 60, 60), (220, 40, 40), (80, 120, 200), (40, 70, 160), (200, 200, 200)]
MINIMAP_OWNERS = [(255, 255, 255), (40, 90, 255), (40, 220, 60), (255, 40, 40)]


def minimap_colours():
    pixels = []
    for row in range(6):
        for column, colour in enumerate(MINIMAP_COLUMNS):
            if column < 4 and row in (1, 2, 4, 5):
                colour = MINIMAP_OWNERS[column]
            dim = 0.55 if row >= 3 else 1.0
            pixels.append(tuple(c * dim for c in colour) + (255,))
    return pixels


def minimap_background(u, v):
    """A dark round plate with rings and a grid in a lighter frame."""
    d = math.hypot(u - 0.5, v - 0.5)
    if d > 0.48:
        return (150, 130, 90, 255)
    if abs(d % 0.12 - 0.06) < 0.008 or min(u % 0.125, v % 0.125) < 0.012:
        return (70, 90, 120, 255)
    return (25 + 60 * d, 35 + 60 * d, 55 + 90 * d, 255)


def minimap_compass(u, v):
    """A gold needle towards the top left on a clear ground."""
    along = (u + v) / 2
    across = abs(u - v)
    if across < 0.12 * (1 - along) and along < 0.9:
        return (230, 190, 60, 255)
    return (0, 0, 0, 0)


def minimap_ping(u, v):
    """A ring that fades outwards."""
    d = math.hypot(u - 0.5, v - 0.5) * 2
    a = 255 * max(0.0, 1 - abs(d - 0.75) * 5)
    return (255, 255, 255, a)


# The demo's objects: the building's plaster walls (lit and shaded sides),
# roof tiles, bark, window glass, the tree crown's leaf and the chimney's
# dark smoke puff (also in the pre-multiplied form "_pm" the particle renderer
# asks for), the unit's coat, head and legs and its banner (yellow with a
# red band, so its front and back show in the objects shot).
def plaster(r, g, b):
    def shade(u, v):
        k = 0.8 if int(v * 64) % 16 == 0 or int(u * 64) % 32 == 0 else 1.0
        return (r * k, g * k, b * k, 255)
    return shade


def roof_tiles(u, v):
    k = 0.7 if int(v * 64) % 8 < 2 else 1.0
    return (170 * k, 60 * k, 40 * k, 255)


def leaf(u, v):
    d = math.hypot(u - 0.5, v - 0.5)
    k = 0.8 + 0.2 * math.sin(u * 20) * math.sin(v * 17)
    return (40 * k, 125 * k, 40 * k, 255 if d < 0.45 else 0)


def smoke_puff(premultiplied):
    def shade(u, v):
        a = 220 * max(0.0, 1 - 2 * math.hypot(u - 0.5, v - 0.5)) ** 1.5
        k = a / 255 if premultiplied else 1.0
        return (70 * k, 70 * k, 75 * k, a)
    return shade


def banner(u, v):
    return (200, 40, 30, 255) if 0.4 < v < 0.6 else (240, 200, 40, 255)


def object_textures(root):
    objects = os.path.join(root, "Objects")
    write_tga(os.path.join(objects, "demo_wall.tga"), picture(plaster(232, 212, 170)))
    write_tga(os.path.join(objects, "demo_wall_shade.tga"), picture(plaster(150, 132, 105)))
    write_tga(os.path.join(objects, "demo_roof.tga"), picture(roof_tiles))
    write_tga(os.path.join(objects, "demo_bark.tga"), picture(plaster(90, 60, 35)))
    write_tga(os.path.join(objects, "demo_glass.tga"), picture(lambda u, v: (150, 200, 255, 0x88)))
    write_tga(os.path.join(objects, "demo_leaves.tga"), picture(leaf))
    write_tga(os.path.join(objects, "demo_smoke.tga"), picture(smoke_puff(False)))
    write_tga(os.path.join(objects, "demo_smoke_pm.tga"), picture(smoke_puff(True)))
    write_tga(os.path.join(objects, "demo_unit_coat.tga"), picture(plaster(40, 70, 200)))
    write_tga(os.path.join(objects, "demo_unit_head.tga"), picture(plaster(230, 180, 140)))
    write_tga(os.path.join(objects, "demo_unit_legs.tga"), picture(plaster(70, 50, 40)))
    write_tga(os.path.join(objects, "demo_unit_banner.tga"), picture(banner))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make-demo-textures.py <Texture folder>")
    root = sys.argv[1]
    for frame in range(32):
        write_dds(os.path.join(root, "Scape", "caust%02d.dds" % frame), caustic(frame))
    write_tga(os.path.join(root, "Scape", "RiverNormalMap.tga"), picture(river_normal))
    write_tga(os.path.join(root, "Scape", "WaterNormalMap.tga"), picture(water_normal))
    for frame in range(32):
        write_tga(os.path.join(root, "Scape", "water_anim%02d.tga" % frame), water_ripple(frame))
    write_dds(os.path.join(root, "Scape", "shore_waves.dds"), picture(shore_waves))
    write_dds(os.path.join(root, "Effects", "Water_Shoreline.dds"), picture(shoreline))
    write_dds(os.path.join(root, "Effects", "dust_03.DDS"), picture(dust))
    write_dds(os.path.join(root, "sky", "testdome.dds"), picture(sky_dome))
    write_tga(os.path.join(root, "Misc", "HiddenFXMask.tga"), picture(hidden_mask))
    write_tga(os.path.join(root, "Effects", "partycol.tga"), party_colours(), len(PARTY_COLOURS), PARTY_SHADES)
    write_tga(os.path.join(root, "Scape", "Northland", "grassblades.tga"), picture(grass_blades))
    write_tga(os.path.join(root, "Scape", "Northland", "dirt.tga"), picture(dirt))
    write_tga(os.path.join(root, "sky", "cloudmask00.tga"), picture(cloud_mask))
    write_tga(os.path.join(root, "sky", "cloud00.tga"), picture(cloud_puff))
    write_tga(os.path.join(root, "vegetation", "Nor_TreeFake_a.tga"), picture(fake_trees))
    for n in range(2, 6):
        write_tga(os.path.join(root, "Effects", "snow_%02d.tga" % n), picture(snow_flake(0.55 + 0.1 * n)))
        write_tga(os.path.join(root, "Effects", "rain_%02d.tga" % n), picture(rain_drop(0.1 + 0.04 * n)))
    write_tga(os.path.join(root, "Sequences", "seqdemo.tga"), [CUTSCENE_COLOUR] * (CUTSCENE_SIZE * CUTSCENE_SIZE),
              CUTSCENE_SIZE, CUTSCENE_SIZE)
    write_tga(os.path.join(root, "Scape", "Northland", "minimap_colors.tga"), minimap_colours(),
              len(MINIMAP_COLUMNS), 6)
    hud = os.path.join(root, "..", "UI", "hud")
    write_tga(os.path.join(hud, "minimap_rotmap.tga"), picture(minimap_background))
    write_tga(os.path.join(hud, "minimap_rotmap_n.tga"), picture(minimap_compass))
    write_dds(os.path.join(root, "UI", "HUD", "minimap_ping.dds"), picture(minimap_ping))
    for shape in range(3):
        write_tga(os.path.join(root, "UI", "HUD", "minimap_ping%d.tga" % shape), picture(minimap_ping))
    object_textures(root)


if __name__ == "__main__":
    main()
