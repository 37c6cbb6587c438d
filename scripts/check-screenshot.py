#!/usr/bin/env python3
"""Checks that a screenshot of the client shows something: a TGA picture
(uncompressed or run-length encoded, 24 or 32 bits) with more than one
colour. Prints its size, colour count and mean; exit code 1 for a uniform
or unreadable picture.

    check-screenshot.py <picture.tga>
"""
import struct
import sys


def read_tga(path):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 18:
        raise ValueError("shorter than a TGA header")
    id_len, cmap_type, kind = data[0], data[1], data[2]
    width, height, bits = struct.unpack_from("<HHB", data, 12)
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
    return width, height, pixels[:count]


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        width, height, pixels = read_tga(sys.argv[1])
    except (OSError, ValueError) as error:
        print(f"screenshot not readable: {error}")
        return 1
    colours = len(set(pixels))
    mean = sum(sum(p) for p in pixels) / (3 * len(pixels)) if pixels else 0.0
    print(f"screenshot {width}x{height}, {colours} colours, mean {mean:.2f}")
    return 0 if colours > 1 else 1


if __name__ == "__main__":
    sys.exit(main())
