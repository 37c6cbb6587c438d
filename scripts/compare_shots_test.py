#!/usr/bin/env python3
"""Tests of compare-shots.py on small pictures made here: the same view
with a little flicker is the same, a moved view differs, and pictures of
different sizes or unreadable ones fail."""
import os
import struct
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "compare-shots.py")
SIZE = 20


def write_tga(path, width, height, colour_at):
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 24, 0x20)
    with open(path, "wb") as f:
        f.write(header)
        for y in range(height):
            for x in range(width):
                f.write(bytes(colour_at(x, y)))


def ground(x, y):
    """A scene of a horizon at row 8 and a stripe of UI at the left."""
    if x < 4:
        return (200, 200, 200)
    return (230, 180, 120) if y < 8 else (60, 140, 70)


class CompareShotsTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def picture(self, name, colour_at, width=SIZE, height=SIZE):
        path = os.path.join(self.dir.name, name)
        write_tga(path, width, height, colour_at)
        return path

    def compare(self, *args):
        return subprocess.run([sys.executable, SCRIPT, *args], capture_output=True, text=True).returncode

    def test_views(self):
        level = self.picture("level.tga", ground)
        # Water and particles move a little between frames: within tolerance.
        flicker = self.picture("flicker.tga", lambda x, y: tuple(min(c + (x + y) % 20, 255) for c in ground(x, y)))
        # A lower camera: the horizon further down, the UI stripe unchanged.
        lower = self.picture("lower.tga", lambda x, y: ground(x, y - 6))
        cases = [
            ("the same view", level, level, 1),
            ("flicker only", level, flicker, 1),
            ("a lower camera", level, lower, 0),
        ]
        for name, first, second, code in cases:
            with self.subTest(name):
                self.assertEqual(self.compare(first, second), code)
        # Six of twenty rows of the scene's 16 of 20 columns: 0.24 differ.
        self.assertEqual(self.compare(level, lower, "--min-fraction", "0.25"), 1)
        self.assertEqual(self.compare(level, lower, "--min-fraction", "0.24"), 0)

    def test_sizes_and_unreadable_pictures_fail(self):
        level = self.picture("level.tga", ground)
        small = self.picture("small.tga", ground, width=10)
        broken = os.path.join(self.dir.name, "broken.tga")
        with open(broken, "wb") as f:
            f.write(b"TGA")
        self.assertEqual(self.compare(level, small), 1)
        self.assertEqual(self.compare(level, broken), 1)
        self.assertEqual(self.compare(level, os.path.join(self.dir.name, "missing.tga")), 1)


if __name__ == "__main__":
    unittest.main()
