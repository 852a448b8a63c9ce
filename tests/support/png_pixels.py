"""Reads a PNG into its size and its pixels as (red, green, blue) tuples, for
the test scripts that look at the pictures ravo and rsvg-convert write.

Reads palette images of 1, 2, 4 or 8 bits and 8-bit grey, RGB and RGBA
images, not interlaced; transparent pixels count as white, the page
rsvg-convert leaves without a background.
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


def chunks(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("not a PNG file")
    pos = 8
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        yield data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        pos += 12 + length


def unfiltered_rows(raw, height, stride, step):
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            a = line[i - step] if i >= step else 0
            b, c = previous[i], previous[i - step] if i >= step else 0
            line[i] = (line[i] + [0, a, b, (a + b) // 2, paeth(a, b, c)][kind]) & 0xFF
        rows.append(line)
        previous = line
    return rows


def read(path):
    idat, palette = b"", []
    for kind, body in chunks(open(path, "rb").read()):
        if kind == b"IHDR":
            width, height, depth, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
    channels = {0: 1, 2: 3, 3: 1, 6: 4}.get(colour_type)
    packed = colour_type == 3 and depth in (1, 2, 4)
    if (depth != 8 and not packed) or channels is None or interlace:
        sys.exit("only 8-bit images and packed palettes, not interlaced, are read")
    stride = (width * channels * depth + 7) // 8
    rows = unfiltered_rows(zlib.decompress(idat), height, stride, max(1, channels * depth // 8))
    pixels = []
    for line in rows:
        for x in range(width):
            if packed:
                per_byte = 8 // depth
                index = (line[x // per_byte] >> (8 - depth * (x % per_byte + 1))) & ((1 << depth) - 1)
                pixels.append(palette[index])
                continue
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
