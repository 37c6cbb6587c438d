#!/usr/bin/env python3
"""Writes small videos in the client's own format (see client/app/include/clnApp/clnVideoStream.h).

Usage: make-videos.py OUT_DIR [--seconds S] [--size WxH]
Makes "qd_logo.bik", "veq_logo.bik", "partner.bik", "intro.bik" and
"extro.bik": a coloured field with a bar moving across, 25 frames a second.
"""
import argparse
import os
import struct
import zlib

VIDEO_NAMES = {
    "qd_logo.bik": (40, 90, 200),
    "veq_logo.bik": (200, 120, 30),
    "partner.bik": (60, 160, 60),
    "intro.bik": (120, 40, 120),
    "extro.bik": (30, 30, 30),
}
RATE = 25


def video_frame(width, height, colour, index, frames):
    blue, green, red = colour
    bar = index * width // max(frames, 1)
    row = bytearray()
    for x in range(width):
        lit = bar <= x < bar + max(width // 16, 1)
        row += bytes((255, 255, 255, 255)) if lit else bytes((blue, green, red, 255))
    return zlib.compress(bytes(row) * height)


def write_video(path, width, height, frames, colour):
    with open(path, "wb") as out:
        out.write(struct.pack("<4sHHIIII", b"TLVD", 1, 0, width, height, frames, RATE))
        for index in range(frames):
            packed = video_frame(width, height, colour, index, frames)
            out.write(struct.pack("<I", len(packed)))
            out.write(packed)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("out_dir")
    parser.add_argument("--seconds", type=float, default=1.0)
    parser.add_argument("--size", default="320x240")
    args = parser.parse_args()
    width, height = (int(v) for v in args.size.split("x"))
    os.makedirs(args.out_dir, exist_ok=True)
    frames = max(int(args.seconds * RATE), 1)
    for name, colour in VIDEO_NAMES.items():
        write_video(os.path.join(args.out_dir, name), width, height, frames, colour)


if __name__ == "__main__":
    main()
