#!/usr/bin/env python3
"""Size of a PNG and how many of its pixels lie near a colour.

usage: png_near.py FILE [RRGGBB TOLERANCE]

Prints "WIDTH HEIGHT" and, with a colour, the count of pixels whose red,
green and blue each lie within TOLERANCE of it.
"""
import sys

from png_pixels import colour_counts


def main():
    width, height, counts = colour_counts(sys.argv[1])
    print(width, height)
    if len(sys.argv) > 3:
        want = bytes.fromhex(sys.argv[2])
        tolerance = int(sys.argv[3])
        print(sum(n for colour, n in counts.items() if all(abs(colour[i] - want[i]) <= tolerance for i in range(3))))


main()
