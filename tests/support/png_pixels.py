"""Reads a PNG with Pillow into its size and how many of its pixels have each
colour, for the test scripts that look at the pictures ravo and rsvg-convert
write. Colours are (red, green, blue) tuples; transparent pixels count as
white, the page rsvg-convert leaves without a background.
"""
from collections import Counter

from PIL import Image


def colour_counts(path, box=None):
    """(width, height, Counter of colours) of the image, the colours counted
    inside box (left, top, right, bottom; right and bottom excluded) when
    one is given."""
    with Image.open(path) as image:
        width, height = image.size
        rgba = image.convert("RGBA")
        if box is not None:
            rgba = rgba.crop(box)
        counts = Counter()
        for n, (r, g, b, a) in rgba.getcolors(rgba.width * rgba.height):
            counts[(255, 255, 255) if a == 0 else (r, g, b)] += n
    return width, height, counts
