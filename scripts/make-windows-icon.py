#!/usr/bin/env python3
"""Writes the Windows icon (src/launch/windows/levelizer.ico) from the two pictures that the Qt
window draws (src/launch/qt/LevelizerIcon.cpp), so that both windows show the same icon. Run it
again after changing the pictures; the icon is kept in the tree, since the build machine needs
no Python.

    python3 scripts/make-windows-icon.py
"""
import re
import struct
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


images = [(w, h, image(w, h, p, r)) for w, h, p, r in pictures()]
data = struct.pack("<HHH", 0, 1, len(images))
offset = 6 + 16 * len(images)
for w, h, blob in images:
    data += struct.pack("<BBBBHHII", w, h, 0, 0, 1, 32, len(blob), offset)
    offset += len(blob)
for _, _, blob in images:
    data += blob
(root / "src/launch/windows/levelizer.ico").write_bytes(data)
