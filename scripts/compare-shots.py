#!/usr/bin/env python3
"""Checks that two screenshots of the client show different views: pictures
of the same size (TGA as scripts/check-screenshot.py reads them) of which
at least a given fraction of the pixels differ by more than a tolerance in
some channel. Prints the fraction; exit code 1 when the views are the same,
the sizes differ or a picture is unreadable.

    compare-shots.py <first.tga> <second.tga> [--min-fraction F] [--tolerance T]

The UI drawn over both views (the demo frame, the minimap) is the same in
both, so the fraction counts only what the scene adds: the default 0.1 asks
for a moved camera, not for flicker of water or particles.
"""
import argparse
import importlib.util
import os
import sys


def load_reader():
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check-screenshot.py")
    spec = importlib.util.spec_from_file_location("check_screenshot", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module.read_tga


def differing_fraction(first, second, tolerance):
    """The fraction of pixels of which some channel differs by more than tolerance."""
    differing = sum(1 for a, b in zip(first, second) if max(abs(x - y) for x, y in zip(a, b)) > tolerance)
    return differing / len(first) if first else 0.0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("first")
    parser.add_argument("second")
    parser.add_argument("--min-fraction", type=float, default=0.1)
    parser.add_argument("--tolerance", type=int, default=24)
    args = parser.parse_args()
    read_tga = load_reader()
    try:
        first = read_tga(args.first)
        second = read_tga(args.second)
    except (OSError, ValueError) as error:
        print(f"screenshot not readable: {error}")
        return 1
    if first[:2] != second[:2]:
        print(f"sizes differ: {first[0]}x{first[1]} and {second[0]}x{second[1]}")
        return 1
    fraction = differing_fraction(first[2], second[2], args.tolerance)
    print(f"{os.path.basename(args.first)} against {os.path.basename(args.second)}: "
          f"{fraction:.3f} of the pixels differ (at least {args.min_fraction} wanted)")
    return 0 if fraction >= args.min_fraction else 1


if __name__ == "__main__":
    sys.exit(main())
