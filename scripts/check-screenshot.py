#!/usr/bin/env python3
"""Checks that a screenshot of the client shows something: a TGA picture
(uncompressed or run-length encoded, 24 or 32 bits) with more than one
colour. Prints its size, colour count and mean; exit code 1 for a uniform
or unreadable picture.

    check-screenshot.py <picture.tga> [--map] [--coast] [--cutscene] [--minimap] [--minimap-layers [--marks-also <picture.tga>]]
                        [--shadow] [--triangles N] [--probe X,Y,R,G,B,TOLERANCE ...]
                        [--object X0,Y0,X1,Y1,KIND,MIN ...] [--snow REFERENCE.tga]

--map: a picture of the map from the level camera, terrain below the sky:
its lower part must differ from its upper part (the upper band leaves out
the left side, where the frame statistics are drawn). --coast: the same
view over the island: the sea in its lower band must differ from the land
in its middle, and be water-coloured (more blue than red, where the sandy
sea floor alone is more red than blue). --cutscene: the demo's cut-scene
at 800 x 600: its picture over the whole screen under the wide-screen
bars, so the bottom 75 rows and the right half of the top 75 rows (the
frame statistics sit top left) are black within 2 and rows 75-524 are the
picture's colour (scripts/make-demo-textures.py) within 8. --minimap: the
minimap's 132 x 132 rectangle at the bottom right must be drawn: more than
a few colours, and no single colour (such as the clear colour) over most
of it. --minimap-layers: the minimap shows the demo island's scape layer
round its centre, the dots of the demo's objects and the ping's ring; with
--marks-also, the dots and ring count at their best over it and the other
pictures of the same view (the ping pulses).
--shadow: the demo island's block ("MESA" of
testing/fixtures/make_terrain.py) casts the sun's shadow on the ground
west of it, which is darker than lit ground beside it by a clear margin.
--triangles: the triangle count the client logged for the picture's frame; it must be above
0. --probe: the pixel at (X, Y), row 0 at the top, must be within
TOLERANCE of (R, G, B) in every channel; repeatable. --object: in the
rectangle from (X0, Y0) to (X1, Y1) (right and bottom edges excluded) at
least MIN pixels have the colour KIND of the demo's objects
(scripts/make-demo-textures.py), which the island's terrain and the sky do
not have: "roof" (the building's tiles), "coat" (the unit's blue); and the
rectangle has more than a few colours; repeatable. --snow: the picture
shows the weather's snow flakes over the ground: in the scene right of the
demo frame and above the minimap, at least SNOW_MIN_PIXELS pixels are
near-white where the same view without snow (REFERENCE.tga, of the same
size) is clearly darker.
"""
import argparse
import struct
import sys

# Mean colours further apart than this (0-255 per channel, Euclidean) differ.
REGION_DIFFERENCE = 12.0
# How much the sea's mean blue must exceed its mean red (0-255).
SEA_BLUE_MARGIN = 16.0


def read_tga(path):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 18:
        raise ValueError("shorter than a TGA header")
    id_len, cmap_type, kind = data[0], data[1], data[2]
    width, height, bits, descriptor = struct.unpack_from("<HHBB", data, 12)
    if cmap_type != 0 or kind not in (2, 10) or bits not in (24, 32):
        raise ValueError(f"unsupported TGA: colour map {cmap_type}, type {kind}, {bits} bits")
    size = bits // 8
    count = width * height
    pos = 18 + id_len
    pixels = []
    while len(pixels) < count:
        if kind == 2:
            run, literal = count, True
        else:
            if pos >= len(data):
                raise ValueError("run-length data ends early")
            packet = data[pos]
            pos += 1
            run, literal = (packet & 0x7F) + 1, (packet & 0x80) == 0
        if literal:
            end = pos + run * size
            if end > len(data):
                raise ValueError("pixel data ends early")
            pixels.extend(data[i:i + 3] for i in range(pos, end, size))
            pos = end
        else:
            if pos + size > len(data):
                raise ValueError("pixel data ends early")
            pixels.extend([data[pos:pos + 3]] * run)
            pos += size
    pixels = pixels[:count]
    if not descriptor & 0x20:
        # Bottom-up rows: turn them so row 0 is the top of the picture.
        rows = [pixels[y * width:(y + 1) * width] for y in range(height)]
        pixels = [p for row in reversed(rows) for p in row]
    return width, height, pixels


def region_mean(width, pixels, rows, columns):
    """Mean (b, g, r) over the rows and columns given as ranges."""
    total = [0, 0, 0]
    count = 0
    for y in rows:
        for x in columns:
            p = pixels[y * width + x]
            for c in range(3):
                total[c] += p[c]
            count += 1
    return [t / count for t in total] if count else [0.0, 0.0, 0.0]


def check_map(width, height, pixels):
    """Upper band (sky) against lower band (terrain); True when they differ."""
    upper = region_mean(width, pixels, range(height // 20, height * 3 // 10), range(width * 2 // 5, width))
    lower = region_mean(width, pixels, range(height * 7 // 10, height * 19 // 20), range(width))
    distance = sum((a - b) ** 2 for a, b in zip(upper, lower)) ** 0.5
    print(f"map: upper part mean {[round(v) for v in upper[::-1]]}, lower part mean "
          f"{[round(v) for v in lower[::-1]]} (RGB), distance {distance:.1f}")
    return distance > REGION_DIFFERENCE


def check_coast(width, height, pixels):
    """Lower band (the sea before the island) against the middle (the
    island); True when they differ and the sea is bluer than it is red."""
    sea = region_mean(width, pixels, range(height * 17 // 20, height * 19 // 20), range(width))
    land = region_mean(width, pixels, range(height * 9 // 20, height * 11 // 20), range(width * 2 // 5, width * 3 // 5))
    distance = sum((a - b) ** 2 for a, b in zip(sea, land)) ** 0.5
    print(f"coast: sea part mean {[round(v) for v in sea[::-1]]}, land part mean "
          f"{[round(v) for v in land[::-1]]} (RGB), distance {distance:.1f}")
    blue, red = sea[0], sea[2]
    if blue - red <= SEA_BLUE_MARGIN:
        print(f"coast: the sea part is not water-coloured (blue {blue:.0f}, red {red:.0f})")
        return False
    return distance > REGION_DIFFERENCE


# The cut-scene's picture (scripts/make-demo-textures.py) and its bars at
# 800 x 600: (600 - 800 x 9 / 16) / 2 rows each.
CUTSCENE_SIZE = (800, 600)
CUTSCENE_COLOUR = (204, 102, 51)
CUTSCENE_BAR = 75
CUTSCENE_BLACK_TOLERANCE = 2
CUTSCENE_PICTURE_TOLERANCE = 8


def count_off(width, pixels, rows, columns, colour, tolerance):
    """How many pixels of the region differ from the RGB colour by more than
    the tolerance in a channel, and the first of them."""
    off, first = 0, None
    for y in rows:
        for x in columns:
            b, g, r = pixels[y * width + x]
            if any(abs(a - e) > tolerance for a, e in zip((r, g, b), colour)):
                off += 1
                first = first or (x, y, (r, g, b))
    return off, first


def check_cutscene(width, height, pixels):
    """True when the bars and the picture are where the cut-scene puts them."""
    if (width, height) != CUTSCENE_SIZE:
        print(f"cut-scene: {width}x{height}, expected {CUTSCENE_SIZE[0]}x{CUTSCENE_SIZE[1]}")
        return False
    bar = CUTSCENE_BAR
    regions = [
        ("bottom bar", range(height - bar, height), range(width), (0, 0, 0), CUTSCENE_BLACK_TOLERANCE),
        ("top bar, right half", range(bar), range(width // 2, width), (0, 0, 0), CUTSCENE_BLACK_TOLERANCE),
        ("picture", range(bar, height - bar), range(width), CUTSCENE_COLOUR, CUTSCENE_PICTURE_TOLERANCE),
    ]
    ok = True
    for name, rows, columns, colour, tolerance in regions:
        off, first = count_off(width, pixels, rows, columns, colour, tolerance)
        print(f"cut-scene: {name}: {off} pixels off {list(colour)} +-{tolerance}"
              f"{'' if not off else f', first at {first[:2]}: {list(first[2])} (RGB)'}")
        ok = ok and off == 0
    return ok


# The minimap's rectangle at the picture's bottom right.
MINIMAP_SIZE = 132
# A drawn minimap shows background, terrain shades and dots.
MINIMAP_MIN_COLOURS = 8
# No colour may cover more of the rectangle than this share.
MINIMAP_MAX_SHARE = 0.8


def check_minimap(width, height, pixels):
    """True when the bottom-right rectangle holds a drawn minimap."""
    if width < MINIMAP_SIZE or height < MINIMAP_SIZE:
        print(f"minimap: the {width}x{height} picture is smaller than the minimap")
        return False
    counts = {}
    for y in range(height - MINIMAP_SIZE, height):
        for x in range(width - MINIMAP_SIZE, width):
            p = bytes(pixels[y * width + x])
            counts[p] = counts.get(p, 0) + 1
    top, share = max(counts.items(), key=lambda item: item[1])
    share = share / (MINIMAP_SIZE * MINIMAP_SIZE)
    print(f"minimap: {len(counts)} colours, the commonest {list(top[::-1])} (RGB) on {share:.0%}")
    return len(counts) > MINIMAP_MIN_COLOURS and share <= MINIMAP_MAX_SHARE


# The demo map's island lies under the minimap's centre (the level camera
# looks at it), so the scape layer's land shades (green over red and blue,
# scripts/make-demo-textures.py) cover most of the disc around the centre,
# where the background plate is dark blue.
MINIMAP_LAND_RADIUS = 20
MINIMAP_LAND_MIN_SHARE = 0.4
MINIMAP_LAND_MARGIN = 8


def is_land(r, g, b):
    return g > r + MINIMAP_LAND_MARGIN and g > b + MINIMAP_LAND_MARGIN


# The demo's objects and ping on the minimap (testing/peer/demo.scenario):
# the two buildings' dots, their owner colour mixed with white (red (255,
# 40, 40) of colour table column 3 gives (255, 129, 129), lighter where
# the dot's edge blends), the ship's dot in that colour unmixed, and the
# ping's white ring lightening the island's green. Each name with its
# pixel test and the fewest pixels expected.
MINIMAP_MARKS = [
    ("building dots", lambda r, g, b: r >= 245 and 110 <= g <= 190 and abs(g - b) <= 6, 6),
    ("unit dots", lambda r, g, b: r >= 245 and g <= 50 and b <= 50, 2),
    ("ping ring", lambda r, g, b: r >= 120 and g >= 185 and abs(r - b) <= 10, 20),
]


def count_minimap_marks(width, height, pixels):
    """Pixels of each of MINIMAP_MARKS in the minimap's square."""
    left, top = width - MINIMAP_SIZE, height - MINIMAP_SIZE
    marks = {name: 0 for name, _, _ in MINIMAP_MARKS}
    for y in range(top, height):
        for x in range(left, width):
            b, g, r = pixels[y * width + x]
            for name, test, _ in MINIMAP_MARKS:
                marks[name] += test(r, g, b)
    return marks


def check_minimap_layers(width, height, pixels, also=()):
    """True when the minimap shows the island's scape layer round its centre.
    The ping pulses, so a frame can catch its ring unseen: each mark counts
    at its best over this picture and the pictures in also (same size)."""
    if width < MINIMAP_SIZE or height < MINIMAP_SIZE:
        return False
    left, top = width - MINIMAP_SIZE, height - MINIMAP_SIZE
    cx, cy = left + MINIMAP_SIZE // 2, top + MINIMAP_SIZE // 2
    land = disc = 0
    for y in range(top, height):
        for x in range(left, width):
            if (x - cx) ** 2 + (y - cy) ** 2 <= MINIMAP_LAND_RADIUS ** 2:
                b, g, r = pixels[y * width + x]
                disc += 1
                land += is_land(r, g, b)
    share = land / disc if disc else 0.0
    print(f"minimap layers: land on {share:.0%} of the centre disc")
    marks = count_minimap_marks(width, height, pixels)
    for other in also:
        other_marks = count_minimap_marks(width, height, other)
        marks = {name: max(marks[name], other_marks[name]) for name in marks}
    ok = share >= MINIMAP_LAND_MIN_SHARE
    for name, _, least in MINIMAP_MARKS:
        print(f"minimap layers: {marks[name]} pixels of {name} (at least {least})")
        ok = ok and marks[name] >= least
    return ok


# The level camera's picture of the block's lee: the ground just west of
# the block (world x 258-262, y 184-198), where the sun's shadow falls, and
# lit ground of the same rows further west (world x 251-255), as screen
# rectangles (left, top, right, bottom; measured on the demo's map shot:
# luminance about 128 in the shadow, 194 lit). The shadow's colour is about
# two thirds of the lit ground's.
SHADOW_REGION = (374, 400, 384, 450)
SHADOW_LIT_REGION = (400, 400, 420, 450)
SHADOW_MAX_RATIO = 0.85


def luminance_mean(width, pixels, box):
    left, top, right, bottom = box
    b, g, r = region_mean(width, pixels, range(top, bottom), range(left, right))
    return 0.299 * r + 0.587 * g + 0.114 * b


def check_shadow(width, height, pixels):
    """True when the ground in the block's lee is darker than the lit
    ground beside it by the margin."""
    if width < 800 or height < 600:
        print(f"shadow: the {width}x{height} picture is smaller than the level camera's 800x600")
        return False
    shade = luminance_mean(width, pixels, SHADOW_REGION)
    lit = luminance_mean(width, pixels, SHADOW_LIT_REGION)
    ratio = shade / lit if lit > 0 else 1.0
    print(f"shadow: lee luminance {shade:.1f}, lit ground {lit:.1f}, ratio {ratio:.2f} (at most {SHADOW_MAX_RATIO})")
    return ratio <= SHADOW_MAX_RATIO


# The demo's objects (testing/peer/TlDemoObjects.cpp): colour classes of
# their textures as they come out under the level's blue distance haze, each
# far from the terrain's greens and sands, the sea and the sky, as
# (r, g, b) -> bool. The roof's red-brown tiles turn mauve (green below both
# red and blue), the unit's coat stays a deep blue (the sky has more green),
# its banner's yellow keeps far less blue than red and green (the sand has
# nearly as much).
OBJECT_KINDS = {
    "roof": lambda r, g, b: g + 10 <= r and g + 10 <= b,
    "coat": lambda r, g, b: b >= g + 75 and b >= r + 100,
    "banner": lambda r, g, b: r >= b + 50 and g >= b + 45,
}
OBJECT_MIN_COLOURS = 8


# The scene's ground right of the demo frame, below the building's chimney
# smoke and above the minimap: x0, y0, x1, y1 (right and bottom excluded).
SNOW_REGION = (360, 270, 780, 460)
# A flake pixel: every channel at least this, and this much brighter than
# the same pixel without snow (0-255).
SNOW_WHITE = 200
SNOW_BRIGHTER = 48
SNOW_MIN_PIXELS = 200


def check_snow(width, height, pixels, reference):
    """True when enough pixels turned near-white against the reference."""
    try:
        ref_width, ref_height, ref_pixels = read_tga(reference)
    except (OSError, ValueError) as error:
        print(f"snow reference not readable: {error}")
        return False
    x0, y0, x1, y1 = SNOW_REGION
    if (ref_width, ref_height) != (width, height) or x1 > width or y1 > height:
        print(f"snow: the pictures are {width}x{height} and {ref_width}x{ref_height}, the region needs {x1}x{y1}")
        return False

    def flake_like(p, q):
        return min(p) >= SNOW_WHITE and sum(p) - sum(q) >= 3 * SNOW_BRIGHTER

    found = sum(flake_like(pixels[y * width + x], ref_pixels[y * width + x])
                for y in range(y0, y1) for x in range(x0, x1))
    base = sum(flake_like(ref_pixels[y * width + x], pixels[y * width + x])
               for y in range(y0, y1) for x in range(x0, x1))
    ok = found >= SNOW_MIN_PIXELS
    print(f"snow ({x0}, {y0})-({x1}, {y1}): {found} pixels turned near-white (at least {SNOW_MIN_PIXELS}), "
          f"{base} the other way{'' if ok else ' FAILED'}")
    return ok


def parse_object(text):
    fields = text.split(",")
    try:
        x0, y0, x1, y1, count = (int(v) for v in fields[:4] + fields[5:])
    except ValueError:
        x0 = None
    if len(fields) != 6 or x0 is None or fields[4] not in OBJECT_KINDS or x0 >= x1 or y0 >= y1 or count < 1:
        raise argparse.ArgumentTypeError(f"object region '{text}' is not X0,Y0,X1,Y1,KIND,MIN with KIND one of "
                                         f"{', '.join(OBJECT_KINDS)}, a non-empty rectangle and MIN above 0")
    return x0, y0, x1, y1, fields[4], count


def check_object(width, height, pixels, region):
    """True when the rectangle shows enough pixels of the object colour."""
    x0, y0, x1, y1, kind, wanted = region
    if not (0 <= x0 and x1 <= width and 0 <= y0 and y1 <= height):
        print(f"object {kind} ({x0}, {y0})-({x1}, {y1}): outside the {width}x{height} picture")
        return False
    rows, columns = range(y0, y1), range(x0, x1)
    colours = {pixels[y * width + x] for y in rows for x in columns}
    found = sum(OBJECT_KINDS[kind](*pixels[y * width + x][::-1]) for y in rows for x in columns)
    ok = found >= wanted and len(colours) > OBJECT_MIN_COLOURS
    print(f"object {kind} ({x0}, {y0})-({x1}, {y1}): {found} pixels of its colour (at least {wanted}), "
          f"{len(colours)} colours{'' if ok else ' FAILED'}")
    return ok


def parse_probe(text):
    values = [int(v) for v in text.split(",")]
    if len(values) != 6 or values[2:] != [min(max(v, 0), 255) for v in values[2:]]:
        raise argparse.ArgumentTypeError(f"probe '{text}' is not X,Y,R,G,B,TOLERANCE with 0-255 values")
    return values


def check_probe(width, height, pixels, probe):
    """True when the probed pixel is within the tolerance of the colour."""
    x, y, red, green, blue, tolerance = probe
    if not (0 <= x < width and 0 <= y < height):
        print(f"probe ({x}, {y}): outside the {width}x{height} picture")
        return False
    b, g, r = pixels[y * width + x]
    ok = all(abs(a - e) <= tolerance for a, e in zip((r, g, b), (red, green, blue)))
    print(f"probe ({x}, {y}): {[r, g, b]} (RGB), expected {[red, green, blue]} +-{tolerance}"
          f"{'' if ok else ' FAILED'}")
    return ok


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("picture")
    parser.add_argument("--map", action="store_true")
    parser.add_argument("--coast", action="store_true")
    parser.add_argument("--cutscene", action="store_true")
    parser.add_argument("--minimap", action="store_true")
    parser.add_argument("--minimap-layers", action="store_true")
    parser.add_argument("--shadow", action="store_true")
    parser.add_argument("--triangles", type=int)
    parser.add_argument("--probe", type=parse_probe, action="append", default=[])
    parser.add_argument("--object", type=parse_object, action="append", default=[])
    parser.add_argument("--snow", metavar="REFERENCE")
    parser.add_argument("--marks-also", metavar="PICTURE", action="append", default=[])
    args = parser.parse_args()
    try:
        width, height, pixels = read_tga(args.picture)
    except (OSError, ValueError) as error:
        print(f"screenshot not readable: {error}")
        return 1
    colours = len(set(pixels))
    mean = sum(sum(p) for p in pixels) / (3 * len(pixels)) if pixels else 0.0
    print(f"screenshot {width}x{height}, {colours} colours, mean {mean:.2f}")
    ok = colours > 1
    if not ok:
        print("FAILED: one colour only")
    if args.map and not check_map(width, height, pixels):
        print("FAILED: the lower part (terrain) does not differ from the upper part (sky)")
        ok = False
    if args.coast and not check_coast(width, height, pixels):
        print("FAILED: the sea region does not differ from the land region or shows no water")
        ok = False
    if args.cutscene and not check_cutscene(width, height, pixels):
        print("FAILED: the cut-scene's bars or picture are not where they belong")
        ok = False
    if args.minimap and not check_minimap(width, height, pixels):
        print("FAILED: no minimap at the bottom right")
        ok = False
    also = []
    for path in args.marks_also:
        try:
            other_width, other_height, other = read_tga(path)
        except (OSError, ValueError) as error:
            print(f"FAILED: {path} not readable: {error}")
            return 1
        if (other_width, other_height) != (width, height):
            print(f"FAILED: {path} is {other_width}x{other_height}, not {width}x{height}")
            return 1
        also.append(other)
    if args.minimap_layers and not check_minimap_layers(width, height, pixels, also):
        print("FAILED: the minimap shows no island at its centre")
        ok = False
    if args.shadow and not check_shadow(width, height, pixels):
        print("FAILED: no shadow in the lee of the island's block")
        ok = False
    if args.triangles is not None and args.triangles <= 0:
        print(f"FAILED: the frame statistics report {args.triangles} triangles")
        ok = False
    for probe in args.probe:
        ok = check_probe(width, height, pixels, probe) and ok
    for region in args.object:
        ok = check_object(width, height, pixels, region) and ok
    if args.snow is not None and not check_snow(width, height, pixels, args.snow):
        print("FAILED: no snow flakes over the ground")
        ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
