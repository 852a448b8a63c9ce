#!/usr/bin/env python3
"""Counts the pixels of a PNG that have one of the given colours.

usage: png_count.py FILE X1 Y1 X2 Y2 RRGGBB [RRGGBB ...]

The rectangle is inclusive, in pixels from the top-left corner. The count
goes to standard output.
"""
import sys

from png_pixels import colour_counts


def main():
    path, x1, y1, x2, y2, *colours = sys.argv[1:]
    _, _, counts = colour_counts(path, (int(x1), int(y1), int(x2) + 1, int(y2) + 1))
    print(sum(counts[tuple(bytes.fromhex(c))] for c in colours))


main()
