#!/usr/bin/env python3
"""Writes the coloured image fixtures of the drawing tests into tests/data/images/.

PNGs are encoded here (zlib + struct) so every byte is known; the JPEG is made from a PPM with
ImageMagick's convert. Run from anywhere: python3 tools/make_image_fixtures.py
"""
import os
import struct
import subprocess
import tempfile
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "images")

# PNG colour types
GREY, RGB, PALETTE, GREY_ALPHA, RGBA = 0, 2, 3, 4, 6


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(width, height, colour_type, depth, rows, palette=None):
    """rows: one bytes object per row, already in the PNG sample layout (filter byte added here)."""
    raw = b"".join(b"\x00" + r for r in rows)
    out = b"\x89PNG\r\n\x1a\n"
    out += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 0))
    if palette:
        out += chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    out += chunk(b"IDAT", zlib.compress(raw, 9))
    out += chunk(b"IEND", b"")
    return out


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def main():
    os.makedirs(OUT, exist_ok=True)

    # 3 x 2 RGBA: opaque red, green, blue; half-transparent (200, 100, 50); white at alpha 128;
    # transparent (10, 20, 30).
    rgba = [
        [(255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255)],
        [(200, 100, 50, 128), (255, 255, 255, 128), (10, 20, 30, 0)],
    ]
    write("rgba8.png", png(3, 2, RGBA, 8, [b"".join(bytes(p) for p in row) for row in rgba]))

    # 3 x 2 RGB: 9 bytes of pixels a row, so the decoder's surface rows carry spare bytes.
    rgb = [
        [(255, 0, 0), (0, 255, 0), (0, 0, 255)],
        [(10, 20, 30), (128, 64, 32), (255, 255, 255)],
    ]
    write("rgb8.png", png(3, 2, RGB, 8, [b"".join(bytes(p) for p in row) for row in rgb]))

    # 2 x 1 RGBA with 16 bits a sample: red opaque, blue at half alpha (0x8080 -> 128).
    rows16 = [struct.pack(">8H", 0xFFFF, 0, 0, 0xFFFF, 0, 0, 0xFFFF, 0x8080)]
    write("rgba16.png", png(2, 1, RGBA, 16, rows16))

    # 2 x 1 palette image (red, blue).
    write("palette.png", png(2, 1, PALETTE, 8, [bytes([0, 1])], palette=[(255, 0, 0), (0, 0, 255)]))

    # 2 x 1 grey, and 2 x 1 grey with alpha.
    write("grey.png", png(2, 1, GREY, 8, [bytes([0, 200])]))
    write("greyalpha.png", png(2, 1, GREY_ALPHA, 8, [bytes([200, 255, 100, 128])]))

    # 2048 x 16 opaque white RGB: larger than 1024, compresses to a few hundred bytes.
    write("wide2048x16.png", png(2048, 16, RGB, 8, [b"\xff" * (2048 * 3)] * 16))

    # 1 x 16384 and 1 x 16385 grey-valued RGB: the tallest image the loader takes, and one row more
    # (SDL 1.2 itself makes no surface 16384 or more wide).
    for height in (16384, 16385):
        write("tall1x%d.png" % height, png(1, height, RGB, 8, [b"\x80\x80\x80"] * height))

    # 16 x 8 JPEG: left half red, right half blue (blocks of 8 keep the colours clean).
    with tempfile.TemporaryDirectory() as tmp:
        ppm = os.path.join(tmp, "in.ppm")
        with open(ppm, "wb") as f:
            f.write(b"P6\n16 8\n255\n")
            for _ in range(8):
                f.write(bytes([255, 0, 0]) * 8 + bytes([0, 0, 255]) * 8)
        subprocess.run(["convert", ppm, "-quality", "95", "-sampling-factor", "1x1", "-strip",
                        os.path.join(OUT, "redblue.jpg")], check=True)


if __name__ == "__main__":
    main()
