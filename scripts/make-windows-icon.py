#!/usr/bin/env python3
"""Writes the Windows icon (src/launch/windows/levelizer.ico) from the two pictures that the Qt
window draws (src/launch/qt/LevelizerIcon.cpp), so that both windows show the same icon. Run it
again after changing the pictures; the icon is kept in the tree, since the build machine needs
no Python.

Windows asks for more sizes than the window's two (Explorer's views, the taskbar, the Start
menu, screens of more than 96 dots per inch): 24 and 48 pixels are the pictures enlarged by
1.5, 256 pixels the 32-pixel one enlarged by 8, each pixel repeated, so that every size shows
the same picture and none is smoothed into a blur. The 256-pixel image is stored as PNG, as
Windows expects at that size.

    python3 scripts/make-windows-icon.py
"""
import re
import struct
import zlib
from pathlib import Path

root = Path(__file__).resolve().parent.parent
source = (root / "src/launch/qt/LevelizerIcon.cpp").read_text(encoding="utf-8")


def pictures():
    for block in re.findall(r"const char\* const kIcon\d+\[\] = \{(.*?)\};", source, re.S):
        lines = re.findall(r'"([^"]*)"', block)
        width, height, colours, _ = map(int, lines[0].split())
        palette = {}
        for entry in lines[1 : 1 + colours]:
            key, _, value = entry[0], entry[1:].split()[0], entry[1:].split()[1]
            palette[key] = None if value == "None" else int(value[1:], 16)
        yield width, height, palette, lines[1 + colours :]


def image(width, height, palette, rows):
    # A 32-bit picture with alpha, bottom row first, then the (unused but required) mask.
    pixels = b""
    for row in reversed(rows):
        for key in row:
            colour = palette[key]
            if colour is None:
                pixels += b"\0\0\0\0"
            else:
                pixels += struct.pack("<BBBB", colour & 0xFF, (colour >> 8) & 0xFF, colour >> 16, 255)
    mask_row = ((width + 31) // 32) * 4
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0, len(pixels), 0, 0, 0, 0)
    return header + pixels + b"\0" * (mask_row * height)


def enlarged(width, height, rows, factor):
    """The picture `factor` times the size; a pixel of the new one takes the old pixel it
    falls on."""
    size_x, size_y = round(width * factor), round(height * factor)
    new_rows = ["".join(rows[int(y / factor)][int(x / factor)] for x in range(size_x))
                for y in range(size_y)]
    return size_x, size_y, new_rows


def png(width, height, palette, rows):
    raw = b""
    for row in rows:
        raw += b"\0"
        for key in row:
            colour = palette[key]
            raw += b"\0\0\0\0" if colour is None else struct.pack(
                ">BBBB", colour >> 16, (colour >> 8) & 0xFF, colour & 0xFF, 255)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


drawn = {w: (w, h, p, r) for w, h, p, r in pictures()}
sizes = {16: drawn[16], 32: drawn[32]}
for size, base, factor in ((24, 16, 1.5), (48, 32, 1.5), (256, 32, 8)):
    w, h, p, r = drawn[base]
    sizes[size] = (*enlarged(w, h, r, factor)[:2], p, enlarged(w, h, r, factor)[2])

images = []
for size in sorted(sizes):
    w, h, p, r = sizes[size]
    images.append((w, h, png(w, h, p, r) if size >= 256 else image(w, h, p, r)))
data = struct.pack("<HHH", 0, 1, len(images))
offset = 6 + 16 * len(images)
for w, h, blob in images:
    # 0 stands for 256 in the directory's one-byte sizes.
    data += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(blob), offset)
    offset += len(blob)
for _, _, blob in images:
    data += blob
(root / "src/launch/windows/levelizer.ico").write_bytes(data)
