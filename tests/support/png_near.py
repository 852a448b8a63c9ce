#!/usr/bin/env python3
"""Size of a PNG and how many of its pixels lie near a colour.

usage: png_near.py FILE [RRGGBB TOLERANCE]

Prints "WIDTH HEIGHT" and, with a colour, the count of pixels whose red,
green and blue each lie within TOLERANCE of it. Reads 8-bit palette, grey,
RGB and RGBA images (what ravo and rsvg-convert write); transparent pixels
count as white, the page rsvg-convert leaves without a background.
"""
import struct
import sys
import zlib


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("png_near: not a PNG file")
    pos, idat, palette = 8, b"", []
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    channels = {0: 1, 2: 3, 3: 1, 6: 4}.get(colour_type)
    packed = colour_type == 3 and depth in (1, 2, 4)
    if (depth != 8 and not packed) or channels is None or interlace:
        sys.exit("png_near: only 8-bit images and packed palettes, not interlaced, are read")
    raw = zlib.decompress(idat)
    if packed:  # palette indices, several to a byte: unpacked to one a byte
        per_byte, line_bytes = 8 // depth, (width * depth + 7) // 8
        unpacked, at = b"", 0
        for _ in range(height):
            kind, line = raw[at], raw[at + 1:at + 1 + line_bytes]
            if kind != 0:
                sys.exit("png_near: filtered packed rows are not read")
            at += 1 + line_bytes
            indices = bytes((byte >> (8 - depth * (k + 1))) & ((1 << depth) - 1)
                            for byte in line for k in range(per_byte))[:width]
            unpacked += b"\0" + indices
        raw = unpacked
    stride = width * channels
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b, c = previous[i], previous[i - channels] if i >= channels else 0
            line[i] = (line[i] + [0, a, b, (a + b) // 2, paeth(a, b, c)][kind]) & 0xFF
        rows.append(line)
        previous = line
    pixels = []
    for line in rows:
        for x in range(width):
            p = line[x * channels:(x + 1) * channels]
            if colour_type == 3:
                pixels.append(palette[p[0]])
            elif colour_type == 0:
                pixels.append((p[0],) * 3)
            elif colour_type == 6 and p[3] == 0:
                pixels.append((255, 255, 255))
            else:
                pixels.append(tuple(p[:3]))
    return width, height, pixels


def main():
    width, height, pixels = read(sys.argv[1])
    print(width, height)
    if len(sys.argv) > 3:
        want = bytes.fromhex(sys.argv[2])
        tolerance = int(sys.argv[3])
        print(sum(1 for p in pixels if all(abs(p[i] - want[i]) <= tolerance for i in range(3))))


main()
