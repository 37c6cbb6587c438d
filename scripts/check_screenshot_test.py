#!/usr/bin/env python3
"""Tests of check-screenshot.py's object regions on small pictures made
here (terrain green with a patch of one object colour) and of its snow
check on a screen-sized ground with white flakes."""
import contextlib
import importlib.util
import io
import os
import struct
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check-screenshot.py")
spec = importlib.util.spec_from_file_location("check_screenshot", SCRIPT)
check = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check)

GRASS = (70, 140, 60)
SIZE = 32


def picture(patch_colour, patch=(8, 8, 16, 16)):
    """SIZE x SIZE (b, g, r) pixels, row 0 at the top: grass with a little
    noise, the patch (x0, y0, x1, y1) in the given RGB colour."""
    pixels = []
    for y in range(SIZE):
        for x in range(SIZE):
            r, g, b = GRASS
            if patch_colour and patch[0] <= x < patch[2] and patch[1] <= y < patch[3]:
                r, g, b = patch_colour
            pixels.append((b + (x * 7 + y * 3) % 10, g + (x + y) % 9, r))
    return pixels


class ObjectRegionTest(unittest.TestCase):
    def run_check(self, pixels, region):
        with contextlib.redirect_stdout(io.StringIO()):
            return check.check_object(SIZE, SIZE, pixels, check.parse_object(region))

    def test_each_kind_is_found_in_its_patch_and_not_in_grass(self):
        # As the haze leaves them; grass, the sky's blue and the beach's
        # sand are neither.
        colours = {"roof": (128, 106, 128), "coat": (74, 107, 199), "banner": (192, 188, 126)}
        for kind, colour in colours.items():
            with self.subTest(kind=kind):
                self.assertTrue(self.run_check(picture(colour), f"0,0,32,32,{kind},64"))
                self.assertFalse(self.run_check(picture(colour), f"0,0,32,32,{kind},65"))
                self.assertFalse(self.run_check(picture(None), f"0,0,32,32,{kind},1"))
                self.assertFalse(self.run_check(picture((118, 170, 231)), f"0,0,32,32,{kind},1"))
                self.assertFalse(self.run_check(picture((188, 198, 180)), f"0,0,32,32,{kind},1"))

    def test_the_rectangle_excludes_its_right_and_bottom_edges(self):
        # The patch's column 8..15 and rows 8..15: a region ending at 9
        # sees one column and one row of it.
        self.assertTrue(self.run_check(picture((128, 106, 128)), "0,0,9,9,roof,1"))
        self.assertFalse(self.run_check(picture((128, 106, 128)), "0,0,8,32,roof,1"))

    def test_a_one_colour_region_fails_whatever_its_colour(self):
        flat = [(40, 60, 170)] * (SIZE * SIZE)
        self.assertFalse(self.run_check(flat, "0,0,32,32,roof,1"))

    def test_a_region_beyond_the_picture_fails(self):
        self.assertFalse(self.run_check(picture((128, 106, 128)), "20,20,40,30,roof,1"))

    def test_bad_region_texts_are_refused(self):
        for text in ["1,2,3", "0,0,4,4,tree,1", "4,0,4,4,roof,1", "0,0,4,4,roof,0", "0,0,a,4,roof,1"]:
            with self.subTest(text=text):
                with self.assertRaises(Exception):
                    check.parse_object(text)

    def test_the_command_line_fails_on_a_missing_object(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "shot.tga")
            pixels = picture((128, 106, 128))
            header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, SIZE, SIZE, 24, 0x20)
            with open(path, "wb") as f:
                f.write(header + b"".join(bytes(p) for p in pixels))
            run = [sys.executable, SCRIPT, path, "--object"]
            self.assertEqual(subprocess.run(run + ["8,8,16,16,roof,64"], capture_output=True).returncode, 0)
            self.assertEqual(subprocess.run(run + ["0,0,8,8,roof,1"], capture_output=True).returncode, 1)


SCREEN_W, SCREEN_H = 800, 600
GROUND = (150, 160, 170)


def ground(flakes=(), colour=(255, 255, 255)):
    """SCREEN_W x SCREEN_H (b, g, r) pixels: ground with a little noise and
    the given pixels (x, y) in the flake colour (RGB)."""
    pixels = [(GROUND[2] + (x + y) % 7, GROUND[1] + (x * 3) % 5, GROUND[0]) for y in range(SCREEN_H)
              for x in range(SCREEN_W)]
    for x, y in flakes:
        pixels[y * SCREEN_W + x] = colour[::-1]
    return pixels


def flake_pixels(count, origin):
    """count pixels in rows of 40 from origin (x, y)."""
    return [(origin[0] + i % 40, origin[1] + i // 40) for i in range(count)]


def write_tga(path, width, height, pixels):
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 24, 0x20)
    with open(path, "wb") as f:
        f.write(header + b"".join(bytes(p) for p in pixels))


class SnowTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.inside = (check.SNOW_REGION[0] + 10, check.SNOW_REGION[1] + 10)

    def tearDown(self):
        self.folder.cleanup()

    def reference(self, pixels, width=SCREEN_W, height=SCREEN_H):
        path = os.path.join(self.folder.name, "reference.tga")
        write_tga(path, width, height, pixels)
        return path

    def run_check(self, pixels, reference):
        with contextlib.redirect_stdout(io.StringIO()):
            return check.check_snow(SCREEN_W, SCREEN_H, pixels, reference)

    def test_flakes_count_only_where_the_ground_turned_near_white(self):
        enough = flake_pixels(check.SNOW_MIN_PIXELS, self.inside)
        # Left of the region: where the demo frame sits.
        outside = flake_pixels(check.SNOW_MIN_PIXELS, (20, check.SNOW_REGION[1] + 10))
        lighter = (check.SNOW_WHITE - 1, 255, 255)
        cases = [
            ("enough flakes", ground(enough), ground(), True),
            ("one pixel short", ground(enough[1:]), ground(), False),
            ("white in both, such as a cloud", ground(enough), ground(enough), False),
            ("outside the region", ground(outside), ground(), False),
            ("lighter but not near-white", ground(enough, lighter), ground(), False),
            ("near-white but hardly brighter", ground(enough), ground(enough, (230, 230, 230)), False),
        ]
        for name, pixels, reference, expected in cases:
            with self.subTest(case=name):
                self.assertEqual(self.run_check(pixels, self.reference(reference)), expected)

    def test_a_reference_of_another_size_or_none_fails(self):
        pixels = ground(flake_pixels(2 * check.SNOW_MIN_PIXELS, self.inside))
        small = self.reference([(0, 0, 0)] * (64 * 64), 64, 64)
        self.assertFalse(self.run_check(pixels, small))
        self.assertFalse(self.run_check(pixels, os.path.join(self.folder.name, "missing.tga")))

    def test_the_command_line_fails_without_flakes(self):
        shot = os.path.join(self.folder.name, "snow.tga")
        write_tga(shot, SCREEN_W, SCREEN_H, ground(flake_pixels(check.SNOW_MIN_PIXELS, self.inside)))
        run = [sys.executable, SCRIPT, shot, "--snow"]
        self.assertEqual(subprocess.run(run + [self.reference(ground())], capture_output=True).returncode, 0)
        self.assertEqual(subprocess.run(run + [shot], capture_output=True).returncode, 1)


class MinimapMarksTest(unittest.TestCase):
    """A minimap of land with the objects' dots, with or without the ping's
    ring: the ring may be caught in either of two pictures of the view."""

    @staticmethod
    def minimap(ring):
        size = check.MINIMAP_SIZE
        pixels = [(40, 160, 40)] * (size * size)
        marks = [((150, 150, 255), 6), ((0, 0, 255), 2)] + ([((150, 200, 150), 20)] if ring else [])
        at = 0
        for colour, count in marks:
            for _ in range(count):
                pixels[at] = colour
                at += 1
        return pixels

    def run_check(self, pixels, also=()):
        size = check.MINIMAP_SIZE
        with contextlib.redirect_stdout(io.StringIO()):
            return check.check_minimap_layers(size, size, pixels, also)

    def test_the_ring_counts_in_either_picture(self):
        self.assertTrue(self.run_check(self.minimap(True)))
        self.assertFalse(self.run_check(self.minimap(False)))
        self.assertTrue(self.run_check(self.minimap(False), [self.minimap(True)]))
        self.assertFalse(self.run_check(self.minimap(False), [self.minimap(False)]))


if __name__ == "__main__":
    unittest.main()
