"""Checks that every text of an SVG drawing or an HP-GL plot lies inside its
drawing area, with room for its letters as the readers draw them.

usage: texts_inside.py FILE.svg|FILE.hp; prints the texts outside and exits 1
when there are any.
"""
import math
import re
import sys


def corners(x, y, angle, us, vs):
    c, s = math.cos(angle), math.sin(angle)
    return [(x + u * c - v * s, y + u * s + v * c) for u in us for v in vs]


def svg_outside(text):
    width, height = map(float, re.search(r'<svg[^>]* width="(\d+)" height="(\d+)"', text).groups())
    area = re.search(r'<clipPath id="area"><rect x="([\d.]+)" y="([\d.]+)" width="([\d.]+)" height="([\d.]+)"', text)
    x0, y0, w, h = map(float, area.groups()) if area else (0, 0, width, height)
    for m in re.finditer(r"<text ([^>]*)>([^<]*)</text>", text):
        attrs, words = m[1], m[2]
        value = lambda name: float(re.search(name + r'="([^"]*)"', attrs)[1])
        x, y, size = value("x"), value("y"), value("font-size")
        turned = re.search(r"rotate\(([-\d.]+)", attrs)
        length = 0.6 * size * len(words)  # a monospaced letter's advance
        us = (-length / 2, length / 2) if 'text-anchor="middle"' in attrs else (0, length)
        box = corners(x, y, math.radians(float(turned[1]) if turned else 0), us, (-0.75 * size, 0.2 * size))
        if any(not (x0 <= px <= x0 + w and y0 <= py <= y0 + h) for px, py in box):
            yield words


# The plotter page the tests render plots on (hp2xx -W 10000 -H 7200): the
# letter sizes of SR are shares of it.
PAGE = (10000, 7200)


def hp_outside(text):
    """The labels inside the frame that SC scales to the page, in plotter
    units: each at its pen position, along DI, in cells 1.5 letters wide and
    2 high (SR in percent of the page), CP moving by cells, CP; a line down.
    The title lines stand above the frame and are passed over."""
    scale = re.search(r"SC([-\d.]+),([-\d.]+),([-\d.]+),([-\d.]+);", text)
    left, right, bottom, top = map(float, scale.groups())
    to_page = lambda x, y: ((x - left) / (right - left) * PAGE[0], (y - bottom) / (top - bottom) * PAGE[1])
    frame_top = PAGE[1] / 1.08  # the frame's top; 8 percent above it are the titles'
    at, angle, cell, shift, line = (0, 0), 0, (0, 0), 0, 0
    for record in re.split(r"(?<=;)|\n", text):
        if "PA" in record:
            at = to_page(*map(float, re.search(r"PA([-\d.]+),([-\d.]+)", record).groups()))
        elif record.startswith("DI"):
            run, rise = map(float, record[2:].rstrip(";").split(","))
            angle, shift, line = math.atan2(rise, run), 0, 0
        elif record.startswith("SR") and len(record) > 3:
            w, h = map(float, record[2:].rstrip(";").split(","))
            cell = (1.5 * w / 100 * PAGE[0], 2 * h / 100 * PAGE[1])
        elif record.startswith("CP") and record != "CP;":
            shift = float(record[2:].rstrip(";").split(",")[0])
        elif record == "CP;":
            line += 1
        elif record.startswith("LB") and at[1] < frame_top:
            words = record[2:].split("\x03")[0]
            us = (shift * cell[0], (shift + len(words)) * cell[0])
            vs = (-line * cell[1], (1 - line) * cell[1] * 0.75)
            box = corners(at[0], at[1], angle, us, vs)
            if any(not (0 <= px <= PAGE[0] and 0 <= py <= frame_top) for px, py in box):
                yield words


def main():
    path = sys.argv[1]
    text = open(path, encoding="latin-1").read()
    outside = list(svg_outside(text) if path.endswith(".svg") else hp_outside(text))
    for words in outside:
        print("outside the drawing: %r" % words)
    sys.exit(1 if outside else 0)


main()
