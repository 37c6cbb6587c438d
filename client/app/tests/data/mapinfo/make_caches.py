#!/usr/bin/env python3
"""Writes the map-list cache fixtures: one file per record version (1 to 5)
with one record each, and one file with all five records, laid out field by
field from the cache format. The files are gz files as the client writes
them; gzip's time stamp is zero so every run writes the same bytes.

Usage: make_caches.py [output folder]  (default: this script's folder)
"""
import gzip
import os
import struct
import sys

LIST_VERSION = 5
PREVIEW_WIDTH = 2
PREVIEW_HEIGHT = 2
# 32-bit previews as the list converts them: red, green, blue, alpha masks.
MASKS = (0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
OWNERS = 8
SLOTS = 8


def i32(value):
    return struct.pack("<i", value)


def u32(value):
    return struct.pack("<I", value)


def text(value):
    """Count with the closing zero, the characters, the zero."""
    raw = value.encode("latin-1")
    return i32(len(raw) + 1) + raw + b"\0"


def image(width, height, seed):
    """Width, height, pixel count, byte size, bytes per pixel, four masks,
    then the pixels row by row."""
    pixels = width * height
    body = bytes((seed + i * 13) & 0xFF for i in range(pixels * 4))
    head = i32(width) + i32(height) + i32(pixels) + i32(pixels * 4) + u32(4)
    return head + b"".join(u32(mask) for mask in MASKS) + body


def attribs(pairs):
    """Stampless form of the archive version 0x50000: count, key, value."""
    return i32(len(pairs)) + b"".join(text(key) + text(value) for key, value in pairs)


def prop_node(name, value, children):
    out = i32(len(children)) + text(name) + text(value)
    for child in children:
        out += prop_node(*child)
    return out


def level_info(version):
    """Settings, colour map, eight player slots, the saved-game flag, the
    picture, the generic data tree."""
    out = attribs([("credits", str(1000 * version))])
    out += b"".join(i32(owner * 3 + version) for owner in range(OWNERS))
    for slot in range(SLOTS):
        out += attribs([("name", "P%d" % slot)] if slot < 2 else [])
    out += b"\x01" if version == 5 else b"\x00"
    out += image(3, 1, version)
    base = [("MapType", "InLevel%d" % version, []), ("LevelName", "Level%d" % version, [])]
    out += prop_node("", "", [("Base", "", base)])
    return out


def record(version):
    out = i32(version)
    out += text("maps/v%d.zuz" % version)
    out += struct.pack("<Q", 1000 + version)
    out += text("Name%d" % version)
    out += text("Desc%d" % version)
    out += i32(version + 1)
    out += text("Game%d" % version)
    out += image(PREVIEW_WIDTH, PREVIEW_HEIGHT, version * 40)
    out += struct.pack("<d", version + 0.5)
    if version == 1:
        out += i32(9)
    elif version == 2:
        out += text("Type2")
    elif version in (3, 4):
        out += i32(9) + text("Type%d" % version)
    if version >= 4:
        out += level_info(version)
    return out


def cache(versions):
    out = i32(LIST_VERSION) + i32(PREVIEW_WIDTH) + i32(PREVIEW_HEIGHT) + i32(len(versions))
    return out + b"".join(record(version) for version in versions)


def write(folder, name, data):
    with open(os.path.join(folder, name), "wb") as out:
        out.write(gzip.compress(data, mtime=0))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for version in range(1, 6):
        write(folder, "cache_v%d.bin" % version, cache([version]))
    write(folder, "cache_all.bin", cache([1, 2, 3, 4, 5]))


if __name__ == "__main__":
    main()
