#!/usr/bin/env python3
"""Counts the pixels of a palette PNG that have one of the given colours.

usage: png_count.py FILE X1 Y1 X2 Y2 RRGGBB [RRGGBB ...]

The rectangle is inclusive, in pixels from the top-left corner. The count
goes to standard output. Only 8-bit-or-less palette images are read, which
is what the graphics page is written as.
"""
import struct
import sys
import zlib


def read(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("png_count: not a PNG file")
    pos, idat, palette = 8, b"", []
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour_type = struct.unpack(">IIBB", body[:10])
        elif kind == b"PLTE":
            palette = [body[i:i + 3].hex().upper() for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    if colour_type != 3 or depth > 8:
        sys.exit("png_count: not a palette image")
    raw = zlib.decompress(idat)
    stride = (width * depth + 7) // 8
    rows, prev, pos = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            a = line[i - 1] if i else 0
            b, c = prev[i], prev[i - 1] if i else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        per = 8 // depth
        rows.append([(line[x // per] >> (8 - depth * (x % per + 1))) & ((1 << depth) - 1) for x in range(width)])
        prev = line
    return rows, palette


def main():
    path, x1, y1, x2, y2, *colours = sys.argv[1:]
    rows, palette = read(path)
    wanted = {c.upper() for c in colours}
    count = sum(
        1
        for y in range(int(y1), int(y2) + 1)
        for x in range(int(x1), int(x2) + 1)
        if palette[rows[y][x]] in wanted
    )
    print(count)


main()
