#!/usr/bin/env python3
"""Draws the window's logo (bitmap 161, 204 x 89) and icon (icon 128, 32 x 32) as 16-colour XPM
files, so the pictures are ours and their source is reviewable text, and the same pictures as the
4-bit BMP and ICO files the Windows resources take (in ../../win32/images). Run it from this folder
after changing a drawing; the files it writes are committed."""

import struct

PALETTE = {
    ".": "#FFFFFF",  # paper
    "n": "#1B2A4A",  # navy: the band and the lettering
    "b": "#2F5D9E",  # blue: the printer's body
    "l": "#8FB3E0",  # light blue: highlights
    "g": "#B8BEC8",  # grey: the paper slot and shadows
    "r": "#D0342C",  # red: the accent line
    "k": "#000000",  # black: the printed lines on the receipt
}

GLYPHS = {
    "V": ["10001", "10001", "10001", "10001", "01010", "01010", "00100"],
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "G": ["01110", "10001", "10000", "10111", "10001", "10001", "01111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    " ": ["00000"] * 7,
}


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = [["."] * width for _ in range(height)]

    def rect(self, x, y, w, h, colour):
        for yy in range(max(y, 0), min(y + h, self.height)):
            for xx in range(max(x, 0), min(x + w, self.width)):
                self.pixels[yy][xx] = colour

    def rounded(self, x, y, w, h, r, colour):
        for yy in range(y, y + h):
            for xx in range(x, x + w):
                dx = max(x + r - xx - 0.5, 0, xx + 0.5 - (x + w - r))
                dy = max(y + r - yy - 0.5, 0, yy + 0.5 - (y + h - r))
                if dx * dx + dy * dy <= r * r:
                    self.rect(xx, yy, 1, 1, colour)

    def text(self, x, y, string, scale, colour, gap=1):
        for ch in string:
            for row, bits in enumerate(GLYPHS[ch]):
                for col, bit in enumerate(bits):
                    if bit == "1":
                        self.rect(x + col * scale, y + row * scale, scale, scale, colour)
            x += (5 + gap) * scale

    def xpm(self, name):
        used = sorted({c for row in self.pixels for c in row})
        lines = [f'"{self.width} {self.height} {len(used)} 1",']
        lines += [f'"{c} c {PALETTE[c]}",' for c in used]
        lines += [f'"{"".join(row)}",' for row in self.pixels]
        lines[-1] = lines[-1].rstrip(",")
        return "/* XPM */\nstatic const char* " + name + "[] = {\n" + "\n".join(lines) + "\n};\n"

    def dib(self, height_field):
        """A 16-colour device-independent bitmap: its header, palette and rows, bottom row first."""
        keys = list(PALETTE)
        palette = b"".join(bytes.fromhex(PALETTE[k][1:])[::-1] + b"\0" for k in keys)
        palette += b"\0" * (64 - len(palette))
        stride = (self.width * 4 + 31) // 32 * 4
        rows = b""
        for row in reversed(self.pixels):
            nibbles = [keys.index(c) for c in row] + [0] * (stride * 2 - self.width)
            rows += bytes(nibbles[i] << 4 | nibbles[i + 1] for i in range(0, len(nibbles), 2))
        header = struct.pack("<IiiHHIIiiII", 40, self.width, height_field, 1, 4, 0, len(rows), 0, 0, 16, 0)
        return header + palette + rows

    def bmp(self):
        body = self.dib(self.height)
        return struct.pack("<2sIHHI", b"BM", 14 + len(body), 0, 0, 14 + 40 + 64) + body

    def ico(self):
        # An icon's bitmap counts the rows of its colours and of its mask, which is all 0: opaque.
        mask = b"\0" * ((self.width + 31) // 32 * 4 * self.height)
        body = self.dib(2 * self.height) + mask
        entry = struct.pack("<BBBBHHII", self.width, self.height, 16, 0, 1, 4, len(body), 6 + 16)
        return struct.pack("<HHH", 0, 1, 1) + entry + body


def printer(c, x, y, s):
    """A receipt printer s units wide (a unit is a pixel at s = 32) with a receipt coming out."""
    u = s / 32

    def R(ax, ay, w, h, colour):
        c.rect(x + round(ax * u), y + round(ay * u), max(1, round(w * u)), max(1, round(h * u)), colour)

    R(8, 1, 16, 14, ".")   # the receipt, above the body
    R(8, 1, 1, 14, "g")
    R(23, 1, 1, 14, "g")
    for line in (4, 7, 10):
        R(11, line, 10, 1, "k")
    for tooth in range(8, 24, 2):  # the torn edge
        R(tooth, 0, 1, 1, "g")
    c.rounded(x + round(2 * u), y + round(14 * u), round(28 * u), round(14 * u), max(1, round(3 * u)), "b")
    R(6, 14, 20, 2, "g")   # the paper slot
    R(5, 19, 22, 1, "l")   # a highlight
    R(22, 22, 3, 2, "l")   # the power lamp
    R(4, 28, 24, 2, "n")   # the feet


def logo():
    c = Canvas(204, 89)
    c.rounded(0, 0, 204, 89, 8, "n")
    c.rounded(3, 3, 198, 83, 6, ".")
    printer(c, 9, 18, 52)
    c.text(71, 20, "VANTORN", 3, "n")
    c.rect(71, 47, 123, 3, "r")
    c.text(71, 57, "PROGRAM", 2, "b", gap=2)
    return c


def icon():
    c = Canvas(32, 32)
    printer(c, 0, 1, 32)
    return c


if __name__ == "__main__":
    with open("bitmap161.xpm", "w") as f:
        f.write(logo().xpm("bitmap161"))
    with open("icon128.xpm", "w") as f:
        f.write(icon().xpm("icon128"))
    with open("../../win32/images/bitmap161.bmp", "wb") as f:
        f.write(logo().bmp())
    with open("../../win32/images/icon128.ico", "wb") as f:
        f.write(icon().ico())
