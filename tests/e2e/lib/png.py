#!/usr/bin/env python3
"""Reads the program's screenshots (8-bit RGB or RGBA PNG, not interlaced) with the standard
library only, and checks their pixels for the end-to-end scripts.

    png.py colour FILE '#rrggbb' X,Y... [--tolerance N] [--size WxH]
        every spot is the colour, each channel within N levels (the rasterizer's edges blend)
    png.py same FILE_A FILE_B X,Y... [--tolerance N]
        every spot has the same colour in both pictures
    png.py compare FILE_A FILE_B [--tolerance N] [--mask X0,Y0,X1,Y1 ...] [--blend-radius R]
                   [--strays K]
        the whole frames match, outside the masked boxes (X1, Y1 excluded); on a mismatch it
        names how many pixels differ, their bounding box and the worst 32x32 region.
        With R, a pixel also passes when each picture's colour there lies within the other's
        colours R pixels around (an edge resampled from a raster of another scale); with K,
        up to K pixels that still differ may lie in any 32x32 box (stray edge pixels).

Positions are pixels from the top left, as on a screenshot. Exit status 0 when the check holds,
1 with one line saying why when it does not, 2 for a file that cannot be read.
"""
import argparse
import struct
import sys
import zlib
from itertools import accumulate


class PngError(Exception):
    pass


class Image:
    def __init__(self, width, height, bpp, rows):
        self.width, self.height, self.bpp, self.rows = width, height, bpp, rows

    def rgb(self, x, y):
        i = x * self.bpp
        return tuple(self.rows[y][i:i + 3])


def _add_bytes(a, b):
    """a + b per byte, modulo 256, for two byte strings of one length (no Python loop)."""
    n = len(a)
    x, y = int.from_bytes(a, "big"), int.from_bytes(b, "big")
    low, high = int.from_bytes(b"\x7f" * n, "big"), int.from_bytes(b"\x80" * n, "big")
    return bytearray((((x & low) + (y & low)) ^ ((x ^ y) & high)).to_bytes(n, "big"))


def _unfilter(kind, line, prev, bpp):
    if kind == 0:
        return line
    if kind == 1:  # Sub: a running sum per channel
        out = bytearray(len(line))
        for c in range(bpp):
            out[c::bpp] = bytes(map((255).__and__, accumulate(line[c::bpp])))
        return out
    if kind == 2:  # Up
        return _add_bytes(line, prev)
    if kind not in (3, 4):
        raise PngError(f"unknown filter {kind}")
    out = bytearray(line)
    for i in range(len(out)):
        a = out[i - bpp] if i >= bpp else 0
        b = prev[i]
        if kind == 3:
            out[i] = (out[i] + ((a + b) >> 1)) & 255
            continue
        c = prev[i - bpp] if i >= bpp else 0
        p = a + b - c
        pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
        out[i] = (out[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    return out


def read_png(path):
    try:
        data = open(path, "rb").read()
    except OSError as e:
        raise PngError(f"cannot read {path}: {e.strerror}") from None
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise PngError(f"{path} is not a PNG")
    pos, idat, header = 8, [], None
    while pos + 8 <= len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    if header is None or not idat:
        raise PngError(f"{path}: no image header or data")
    w, h, depth, ctype, _, _, lace = header
    if depth != 8 or ctype not in (2, 6) or lace:
        raise PngError(f"{path}: PNG form {depth}/{ctype}/{lace} is not read here")
    bpp = 3 if ctype == 2 else 4
    try:
        raw = zlib.decompress(b"".join(idat))
    except zlib.error as e:
        raise PngError(f"{path}: damaged image data ({e})") from None
    stride = w * bpp
    if len(raw) < h * (stride + 1):
        raise PngError(f"{path}: the image data is cut short")
    rows, prev = [], bytearray(stride)
    for r in range(h):
        i = r * (stride + 1)
        prev = _unfilter(raw[i], bytearray(raw[i + 1:i + 1 + stride]), prev, bpp)
        rows.append(prev)
    return Image(w, h, bpp, rows)


def _spot(text, image):
    try:
        x, y = map(int, text.split(","))
    except ValueError:
        raise PngError(f"{text!r} is not a spot X,Y") from None
    if not (0 <= x < image.width and 0 <= y < image.height):
        raise PngError(f"({x}, {y}) lies outside the {image.width}x{image.height} picture")
    return x, y


def _hex(rgb):
    return "#" + "".join(f"{v:02x}" for v in rgb)


def _off(a, b):
    return max(abs(i - j) for i, j in zip(a, b))


def check_colour(args):
    image = read_png(args.file)
    if args.size and f"{image.width}x{image.height}" != args.size:
        return f"{args.file} is {image.width}x{image.height}, not {args.size}"
    want = tuple(int(args.colour[i:i + 2], 16) for i in (1, 3, 5))
    bad = []
    for text in args.spots:
        x, y = _spot(text, image)
        if _off(image.rgb(x, y), want) > args.tolerance:
            bad.append(f"({x}, {y}) is {_hex(image.rgb(x, y))}")
    return f"{args.file}: not {args.colour}: " + ", ".join(bad) if bad else None


def _two(args):
    a, b = read_png(args.a), read_png(args.b)
    if (a.width, a.height) != (b.width, b.height):
        raise PngError(f"{args.a} is {a.width}x{a.height} but {args.b} is {b.width}x{b.height}")
    return a, b


def check_same(args):
    a, b = _two(args)
    bad = []
    for text in args.spots:
        x, y = _spot(text, a)
        if _off(a.rgb(x, y), b.rgb(x, y)) > args.tolerance:
            bad.append(f"({x}, {y}) is {_hex(a.rgb(x, y))} against {_hex(b.rgb(x, y))}")
    return "the pictures differ: " + ", ".join(bad) if bad else None


def _in_range(colour, image, x, y, radius, tolerance):
    """colour lies, channel by channel, within the colours image has around (x, y)."""
    lo, hi = [255] * 3, [0] * 3
    for yy in range(max(0, y - radius), min(image.height, y + radius + 1)):
        row = image.rows[yy]
        for xx in range(max(0, x - radius), min(image.width, x + radius + 1)):
            for c in range(3):
                v = row[xx * image.bpp + c]
                lo[c], hi[c] = min(lo[c], v), max(hi[c], v)
    return all(lo[c] - tolerance <= colour[c] <= hi[c] + tolerance for c in range(3))


def check_compare(args, cell=32):
    a, b = _two(args)
    masks = []
    for text in args.mask:
        try:
            x0, y0, x1, y1 = map(int, text.split(","))
        except ValueError:
            raise PngError(f"{text!r} is not a box X0,Y0,X1,Y1") from None
        masks.append((x0, y0, x1, y1))
    count, worst, box, cells = 0, None, None, {}
    for y in range(a.height):
        ra, rb = a.rows[y], b.rows[y]
        if ra == rb and a.bpp == b.bpp:
            continue
        for x in range(a.width):
            pa, pb = ra[x * a.bpp:x * a.bpp + 3], rb[x * b.bpp:x * b.bpp + 3]
            if pa == pb:
                continue
            d = _off(pa, pb)
            if d <= args.tolerance or any(x0 <= x < x1 and y0 <= y < y1 for x0, y0, x1, y1 in masks):
                continue
            # An edge drawn from a raster of another scale lies a pixel away and blends the same
            # two sides: each colour is then found around the spot in the other picture.
            if args.blend_radius and _in_range(pa, b, x, y, args.blend_radius, args.tolerance) \
                    and _in_range(pb, a, x, y, args.blend_radius, args.tolerance):
                continue
            count += 1
            if worst is None or d > worst[0]:
                worst = (d, x, y, tuple(pa), tuple(pb))
            box = (x, y, x, y) if box is None else (
                min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y))
            key = (x // cell, y // cell)
            n, s = cells.get(key, (0, 0))
            cells[key] = (n + 1, s + d)
    if not count:
        return None
    (cx, cy), (n, _) = max(cells.items(), key=lambda kv: (kv[1][0], kv[1][1]))
    if n <= args.strays:
        return None
    d, x, y, pa, pb = worst
    return (f"{count} pixels differ by more than {args.tolerance} levels, within "
            f"({box[0]}, {box[1]})-({box[2]}, {box[3]}); the worst region is the {cell}x{cell} box at "
            f"({cx * cell}, {cy * cell}) with {n} of them; the worst pixel is ({x}, {y}): "
            f"{_hex(pa)} in {args.a}, {_hex(pb)} in {args.b}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    sub = parser.add_subparsers(dest="command", required=True)
    p = sub.add_parser("colour")
    p.add_argument("file")
    p.add_argument("colour")
    p.add_argument("spots", nargs="+")
    p.add_argument("--size")
    p.set_defaults(run=check_colour, tolerance=6)
    p = sub.add_parser("same")
    p.add_argument("a")
    p.add_argument("b")
    p.add_argument("spots", nargs="+")
    p.set_defaults(run=check_same, tolerance=8)
    p = sub.add_parser("compare")
    p.add_argument("a")
    p.add_argument("b")
    p.add_argument("--mask", action="append", default=[])
    p.add_argument("--blend-radius", type=int, default=0)
    p.add_argument("--strays", type=int, default=0)
    p.set_defaults(run=check_compare, tolerance=8)
    for p in sub.choices.values():
        p.add_argument("--tolerance", type=int, default=p.get_default("tolerance"))
    args = parser.parse_args()
    try:
        problem = args.run(args)
    except PngError as e:
        print(e)
        return 2
    if problem:
        print(problem)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
