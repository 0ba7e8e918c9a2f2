#!/usr/bin/env python3
"""Draws the game's compiled-in images and the drawers' line image and writes them as PNG files.

Usage: tools/gen_images.py [--preview]   (run from anywhere; paths are relative to the repository)
--preview also writes /tmp/orbwell_atlas_preview.png: the atlas at 2x over a dark background.
Standard library only: the PNG writer uses zlib and struct.
"""
import math
import os
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

ATLAS_W, ATLAS_H = 1024, 256
SUPERSAMPLE = 8  # 8 x 8 coverage samples per edge pixel


# ---------------------------------------------------------------- PNG writing

def write_png(path, width, height, rgba):
    """Writes 8-bit RGBA (colour type 6), not interlaced; rgba is a bytes-like of width*height*4."""
    assert len(rgba) == width * height * 4
    stride = width * 4
    raw = bytearray()
    for y in range(height):
        row = rgba[y * stride:(y + 1) * stride]
        # Filter "Up" compresses the repeated rows of the plain images well; "None" for the first row.
        if y == 0:
            raw.append(0)
            raw += row
        else:
            prev = rgba[(y - 1) * stride:y * stride]
            raw.append(2)
            raw += bytes((a - b) & 0xFF for a, b in zip(row, prev))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) \
        + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)
    return len(png)


# ---------------------------------------------------------------- shapes
# A shape is a list of primitives combined by the even-odd rule: a point is inside when an odd number
# of primitives contain it, so nested outlines (outer, inner edge, filled core) make ring shapes.

class Disc:
    def __init__(self, cx, cy, r):
        self.cx, self.cy, self.r2 = cx, cy, r * r

    def contains(self, x, y):
        dx, dy = x - self.cx, y - self.cy
        return dx * dx + dy * dy <= self.r2


class Polygon:
    """Any simple polygon (convex or not); crossing-number test."""

    def __init__(self, points):
        self.edges = [(points[i], points[(i + 1) % len(points)]) for i in range(len(points))]

    def contains(self, x, y):
        inside = False
        for (x0, y0), (x1, y1) in self.edges:
            if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
                inside = not inside
        return inside


def shape_contains(prims, x, y):
    n = 0
    for p in prims:
        if p.contains(x, y):
            n += 1
    return n & 1 == 1


def coverage(prims, px, py):
    """Fraction of pixel (px, py) covered; 3 x 3 probes decide the plain pixels, edge pixels are supersampled."""
    probes = [shape_contains(prims, px + fx, py + fy) for fx in (0.0, 0.5, 1.0) for fy in (0.0, 0.5, 1.0)]
    if all(probes):
        return 1.0
    if not any(probes):
        # Also sample the interior: a thin tip can poke into a pixel between the probes.
        hits = sum(shape_contains(prims, px + (i + 0.5) / 4, py + (j + 0.5) / 4) for i in range(4) for j in range(4))
        if hits == 0:
            return 0.0
    n = SUPERSAMPLE
    hits = 0
    for i in range(n):
        sx = px + (i + 0.5) / n
        for j in range(n):
            if shape_contains(prims, sx, py + (j + 0.5) / n):
                hits += 1
    return hits / (n * n)


def triangle(cx, cy, inradius):
    """Equilateral triangle pointing up, centred (centroid) on (cx, cy); y grows downwards."""
    r = 2.0 * inradius  # circumradius of an equilateral triangle
    pts = []
    for k in range(3):
        a = -math.pi / 2 + k * 2 * math.pi / 3
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return Polygon(pts)


def square(x0, y0, size):
    return Polygon([(x0, y0), (x0 + size, y0), (x0 + size, y0 + size), (x0, y0 + size)])


def star(cx, cy, outer, inner, turn):
    """Eight-pointed star: points at `outer` from the centre, inner corners at `inner`, first point straight up
    turned by `turn` radians."""
    pts = []
    for k in range(16):
        a = -math.pi / 2 + turn + k * math.pi / 8
        r = outer if k % 2 == 0 else inner
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return Polygon(pts)


def octagon_segment(w, h):
    """One eighth of an octagonal ring: long edge along the top, sides 22.5 degrees from the vertical."""
    top_half = 146.5  # long edge 293 px, centred in the 297 px width
    inset = h * math.tan(math.radians(22.5))
    cx = w / 2.0
    return Polygon([(cx - top_half, 0.0), (cx + top_half, 0.0),
                    (cx + top_half - inset, float(h)), (cx - top_half + inset, float(h))])


# The atlas table: name, x, y, width, height. The game's atlas code repeats these rectangles.
ATLAS = [
    ("OctagonSegment", 0, 0, 297, 144),
    ("Star0", 298, 0, 177, 177),
    ("Star1", 476, 0, 164, 164),
    ("TriangleBack", 641, 0, 89, 89),
    ("TriangleTop", 731, 0, 89, 89),
    ("SquareBack", 821, 0, 73, 73),
    ("SquareTop", 895, 0, 73, 73),
    ("Circle", 969, 0, 51, 51),
    ("TriangleTailEnd", 0, 178, 34, 34),
    ("Blob", 35, 178, 32, 32),
    ("ScoreDot", 68, 178, 30, 30),
]

# The triangle turns about (44.5, 53) in its image, so that point is its centroid. Inradius 25 makes the
# outer triangle 86.6 px wide and 75 px tall: it fits the 89 px image with a pixel or more to spare.
TRI_PIVOT = (44.5, 53.0)
TRI_OUTER = 25.0
TRI_LINE = 4.0  # outline width
TRI_GAP = 4.0   # transparent gap between the outline and the filled core


def shape_prims(name, w, h):
    """Primitives in the sub-image's own pixel coordinates (0..w, 0..h)."""
    c = (w / 2.0, h / 2.0)
    if name == "OctagonSegment":
        return [octagon_segment(w, h)]
    if name == "Star0":
        return [star(c[0], c[1], 87.0, 34.0, 0.0)]
    if name == "Star1":
        return [star(c[0], c[1], 87.0, 34.0, math.radians(22.5))]
    if name == "TriangleBack":
        return [triangle(TRI_PIVOT[0], TRI_PIVOT[1], TRI_OUTER)]
    if name == "TriangleTop":
        return [triangle(TRI_PIVOT[0], TRI_PIVOT[1], TRI_OUTER),
                triangle(TRI_PIVOT[0], TRI_PIVOT[1], TRI_OUTER - TRI_LINE),
                triangle(TRI_PIVOT[0], TRI_PIVOT[1], TRI_OUTER - TRI_LINE - TRI_GAP)]
    if name == "SquareBack":
        return [square(3, 3, 67)]
    if name == "SquareTop":
        # Outline 4 px wide 1 px in from the edges (1..72, inner edge 5..68), gap 4 px, core 9..64.
        return [square(1, 1, 71), square(5, 5, 63), square(9, 9, 55)]
    if name == "Circle":
        # Ring 4 px wide (radius 25 to 21), gap 3 px, filled disc of radius 18.
        return [Disc(c[0], c[1], 25.0), Disc(c[0], c[1], 21.0), Disc(c[0], c[1], 18.0)]
    if name == "TriangleTailEnd":
        return [Disc(c[0], c[1], 16.0)]
    if name == "ScoreDot":
        return [Disc(c[0], c[1], 14.0)]
    raise KeyError(name)


# Blob's soft edge: alpha by distance from the centre, measured at pixel centres; the outermost four pixels
# along each axis (centres 15.5, 14.5, 13.5 and 12.5 px out) get exactly 26, 83, 148 and 248.
BLOB_PROFILE = [(11.5, 255.0), (12.5, 248.0), (13.5, 148.0), (14.5, 83.0), (15.5, 26.0), (16.5, 0.0)]


def blob_alpha(d):
    if d <= BLOB_PROFILE[0][0]:
        return 255
    for (d0, a0), (d1, a1) in zip(BLOB_PROFILE, BLOB_PROFILE[1:]):
        if d <= d1:
            return int(round(a0 + (a1 - a0) * (d - d0) / (d1 - d0)))
    return 0


def draw_atlas():
    pixels = bytearray(ATLAS_W * ATLAS_H * 4)  # all transparent black

    def put(x, y, alpha):
        if alpha > 0:
            i = (y * ATLAS_W + x) * 4
            pixels[i:i + 4] = bytes((255, 255, 255, alpha))

    for name, ox, oy, w, h in ATLAS:
        if name == "Blob":
            c = w / 2.0
            for y in range(h):
                for x in range(w):
                    put(ox + x, oy + y, blob_alpha(math.hypot(x + 0.5 - c, y + 0.5 - c)))
            continue
        prims = shape_prims(name, w, h)
        for y in range(h):
            for x in range(w):
                put(ox + x, oy + y, int(round(255 * coverage(prims, x, y))))
    return pixels


def edge_columns_image(width, height):
    """Opaque white with the first and last columns fully transparent (all four bytes 0)."""
    row = bytes(4) + bytes((255, 255, 255, 255)) * (width - 2) + bytes(4)
    return row * height


def line_image():
    """8 x 8 white; alpha by column gives a drawn line its soft edges."""
    alphas = (2, 33, 192, 255, 255, 192, 33, 2)
    row = b"".join(bytes((255, 255, 255, a)) for a in alphas)
    return row * 8


def write_preview(atlas, path, scale=2):
    """The atlas at `scale`x blended over a dark grey, with each rectangle's corners marked in red."""
    bg = (40, 40, 48)
    w, h = ATLAS_W * scale, ATLAS_H * scale
    out = bytearray(w * h * 4)
    for y in range(h):
        for x in range(w):
            a = atlas[((y // scale) * ATLAS_W + (x // scale)) * 4 + 3] / 255.0
            i = (y * w + x) * 4
            out[i:i + 4] = bytes(tuple(int(round(b + (255 - b) * a)) for b in bg) + (255,))
    for _, ox, oy, rw, rh in ATLAS:
        for cx, cy in ((ox, oy), (ox + rw - 1, oy), (ox, oy + rh - 1), (ox + rw - 1, oy + rh - 1)):
            i = ((cy * scale) * w + cx * scale) * 4
            out[i:i + 4] = bytes((255, 0, 0, 255))
    write_png(path, w, h, out)


def main():
    atlas = draw_atlas()
    outputs = [
        (os.path.join(ROOT, "src", "images", "MainAtlas.png"), ATLAS_W, ATLAS_H, atlas),
        (os.path.join(ROOT, "src", "images", "TailImage.png"), 32, 8, edge_columns_image(32, 8)),
        (os.path.join(ROOT, "src", "images", "BackgroundBar.png"), 256, 1024, edge_columns_image(256, 1024)),
        (os.path.join(ROOT, "Orbwell", "drawing", "line.png"), 8, 8, line_image()),
    ]
    for path, w, h, data in outputs:
        size = write_png(path, w, h, data)
        print("%s: %dx%d, %d bytes" % (os.path.relpath(path, ROOT), w, h, size))
    if "--preview" in sys.argv[1:]:
        path = "/tmp/orbwell_atlas_preview.png"
        write_preview(atlas, path)
        print("preview: " + path)


if __name__ == "__main__":
    main()
