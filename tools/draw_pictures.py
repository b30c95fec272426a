#!/usr/bin/env python3
"""Draws Pelmor's icons and button faces and writes them as XPM files.

Regenerate everything from the repository root with

    python3 tools/draw_pictures.py

which rewrites resources/icons/*.xpm and resources/bitmaps/*.xpm and, when
rsvg-convert is installed (Debian: apt-get install -y librsvg2-bin), renders
resources/icons/pelmor.svg into resources/icons/hicolor/NxN/apps/pelmor.png.
The PNGs are committed, so building Pelmor needs none of this.

    python3 tools/draw_pictures.py --preview DIR

also writes enlarged PNG views of every picture into DIR, to look at them.

Only the standard library is used. Every picture is a small function over a
Canvas of palette letters, so a change is an edit of a few coordinates.
"""

import argparse
import os
import shutil
import struct
import subprocess
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# One palette for all pictures; each XPM lists only the colours it uses, and
# no picture uses more than 16 (transparency included).
PALETTE = {
    ".": None,  # transparent
    "k": "#1C1F21",  # outlines
    "w": "#FFFFFF",
    "l": "#E6E8E3",  # light grey: client areas, page shading
    "g": "#C0C0C0",  # classic button face
    "d": "#808080",  # button shadow, drop shadows
    "s": "#4F5456",  # deep shadow, dim console text
    "B": "#204A87",  # dark blue title bar
    "b": "#729FCF",  # light blue: text lines on the page
    "T": "#2E8B8B",  # teal title bar
    "P": "#75507B",  # plum title bar
    "r": "#A40000",  # dark red lettering
    "G": "#8AE234",  # console green
    "n": "#102030",  # console screen
}


class Canvas:
    """A grid of palette letters with a few drawing primitives."""

    def __init__(self, width, height, fill="."):
        self.width = width
        self.height = height
        self.rows = [[fill] * width for _ in range(height)]

    def px(self, x, y, c):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.rows[y][x] = c

    def hline(self, x0, x1, y, c):
        for x in range(x0, x1 + 1):
            self.px(x, y, c)

    def vline(self, x, y0, y1, c):
        for y in range(y0, y1 + 1):
            self.px(x, y, c)

    def fill(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            self.hline(x0, x1, y, c)

    def rect(self, x0, y0, x1, y1, c):
        self.hline(x0, x1, y0, c)
        self.hline(x0, x1, y1, c)
        self.vline(x0, y0, y1, c)
        self.vline(x1, y0, y1, c)

    def glyph(self, x, y, rows, c):
        """Sets every '#' of a glyph drawn as strings of '#' and '.'."""
        for dy, row in enumerate(rows):
            for dx, ch in enumerate(row):
                if ch == "#":
                    self.px(x + dx, y + dy, c)

    def text(self, x, y, s, c, spacing=1):
        for ch in s:
            rows = FONT[ch]
            self.glyph(x, y, rows, c)
            x += len(rows[0]) + spacing

    def colours(self):
        used = []
        for row in self.rows:
            for c in row:
                if c not in used:
                    used.append(c)
        return used


def text_width(s, spacing=1):
    return sum(len(FONT[ch][0]) for ch in s) + spacing * (len(s) - 1)


# Pixel lettering: capitals 5 wide and 7 high, small letters 4 wide with a
# 5-row x-height; every glyph's row 0 is the cap line, row 6 the baseline,
# rows 7 and 8 hold descenders.
FONT = {
    "P": ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    "N": ["#...#", "##..#", "##..#", "#.#.#", "#..##", "#..##", "#...#"],
    "F": ["#####", "#....", "#....", "####.", "#....", "#....", "#...."],
    "r": ["....", "....", "#.##", "##..", "#...", "#...", "#..."],
    "o": ["....", "....", ".##.", "#..#", "#..#", "#..#", ".##."],
    "g": ["....", "....", ".###", "#..#", "#..#", "#..#", ".###", "...#",
          ".##."],
    "t": [".#..", ".#..", "####", ".#..", ".#..", ".#..", "..##"],
    "u": ["....", "....", "#..#", "#..#", "#..#", "#..#", ".###"],
    "n": ["....", "....", "###.", "#..#", "#..#", "#..#", "#..#"],
    "d": ["...#", "...#", ".###", "#..#", "#..#", "#..#", ".###"],
    ">": ["##...", ".##..", "..##.", "...##", "..##.", ".##..", "##..."],
    "_": [".....", ".....", ".....", ".....", ".....", "#####", "#####"],
}


# --- shared motifs ----------------------------------------------------------


def draw_window(cv, x0, y0, x1, y1, title, shadow=True, title_rows=3):
    """An application window: outline, title bar with a close box, white
    client area, and a one-pixel drop shadow to the lower right."""
    if shadow:
        cv.hline(x0 + 1, x1 + 1, y1 + 1, "d")
        cv.vline(x1 + 1, y0 + 1, y1 + 1, "d")
    cv.fill(x0, y0, x1, y1, "w")
    cv.rect(x0, y0, x1, y1, "k")
    cv.fill(x0 + 1, y0 + 1, x1 - 1, y0 + title_rows, title)
    cv.hline(x0 + 1, x1 - 1, y0 + title_rows + 1, "k")
    # A light button at the right end of the title bar.
    bx = x1 - 1 - title_rows
    cv.fill(bx + 1, y0 + 1, x1 - 1, y0 + title_rows, "g")
    cv.vline(bx, y0 + 1, y0 + title_rows, "k")


def draw_page(cv, x0, y0, x1, y1, fold=4, lines="b", shadow=True,
              heading=None):
    """A document page with a folded top-right corner and lines of text;
    the first line is drawn in the heading colour when one is given."""
    if shadow:
        cv.hline(x0 + 1, x1 + 1, y1 + 1, "s")
        cv.vline(x1 + 1, y0 + fold + 1, y1 + 1, "s")
    for y in range(y0, y1 + 1):
        right = x1 if y >= y0 + fold else x1 - fold + (y - y0)
        cv.hline(x0, right, y, "w")
    # Outline, the fold's diagonal and the turned-down corner.
    cv.vline(x0, y0, y1, "k")
    cv.hline(x0, x1, y1, "k")
    cv.hline(x0, x1 - fold, y0, "k")
    cv.vline(x1, y0 + fold, y1, "k")
    for i in range(fold + 1):
        cv.px(x1 - fold + i, y0 + i, "k")
    for y in range(y0 + 1, y0 + fold):
        cv.hline(x1 - fold, x1 - fold + (y - y0) - 1, y, "l")
    cv.hline(x1 - fold, x1, y0 + fold, "k")
    cv.vline(x1 - fold, y0, y0 + fold, "k")
    # Text lines, the last one short like the end of a paragraph.
    if lines:
        first = y0 + fold + 2 if fold >= 3 else y0 + 3
        ys = list(range(first, y1 - 1, 2))
        for i, y in enumerate(ys):
            right = x1 - 2
            if y < y0 + fold + 1:
                right = x1 - fold - 2
            colour = lines
            if heading and i == 0:
                colour = heading
                right = x0 + 2 + (right - x0 - 2) * 2 // 3
            elif i == len(ys) - 1:
                right = x0 + 2 + (right - x0 - 2) // 2
            cv.hline(x0 + 2, right, y, colour)


# --- icons, 32 by 32 --------------------------------------------------------


def icon_pelmor():
    cv = Canvas(32, 32)
    draw_window(cv, 1, 1, 20, 14, "T")
    draw_window(cv, 6, 6, 25, 19, "P")
    draw_window(cv, 11, 11, 30, 24, "B")
    # Content of the front window, beside the page.
    for y in (17, 19, 21):
        cv.hline(22, 28, y, "g")
    draw_page(cv, 3, 12, 17, 30, fold=5, heading="B")
    return cv


def icon_xdos():
    cv = Canvas(32, 32)
    # Casing with a bevel and clipped corners.
    cv.fill(2, 2, 29, 24, "g")
    cv.hline(3, 28, 2, "k")
    cv.hline(3, 28, 24, "k")
    cv.vline(1, 3, 23, "k")
    cv.vline(30, 3, 23, "k")
    for x, y, dx, dy in ((2, 2, 1, 1), (29, 2, -1, 1), (2, 24, 1, -1),
                         (29, 24, -1, -1)):
        cv.px(x, y, ".")
        cv.px(x + dx, y, "k")
        cv.px(x, y + dy, "k")
    cv.hline(3, 28, 3, "w")
    cv.vline(2, 4, 22, "w")
    cv.hline(3, 28, 23, "d")
    cv.vline(29, 4, 22, "d")
    # Screen: a sunken bezel around a dark console.
    cv.hline(4, 27, 5, "d")
    cv.vline(4, 5, 20, "d")
    cv.hline(5, 27, 20, "w")
    cv.vline(27, 6, 20, "w")
    cv.fill(5, 6, 26, 19, "n")
    # Earlier output, dim, then the prompt with its cursor.
    cv.hline(7, 9, 8, "s")
    cv.hline(11, 18, 8, "s")
    cv.hline(7, 14, 10, "s")
    cv.text(7, 12, ">", "G")
    cv.glyph(14, 12, FONT["_"], "G")
    # Power light.
    cv.hline(25, 26, 22, "G")
    # Neck and foot.
    cv.fill(12, 25, 19, 26, "d")
    cv.vline(11, 25, 26, "k")
    cv.vline(20, 25, 26, "k")
    cv.fill(7, 27, 24, 29, "g")
    cv.hline(7, 24, 27, "w")
    cv.hline(7, 24, 30, "k")
    cv.hline(8, 23, 29, "d")
    cv.vline(6, 27, 29, "k")
    cv.vline(25, 27, 29, "k")
    cv.hline(7, 10, 26, "k")
    cv.hline(21, 24, 26, "k")
    return cv


def icon_xwin():
    cv = Canvas(32, 32)
    x0, y0, x1, y1 = 1, 2, 29, 28
    cv.fill(x0 + 2, y1 + 1, x1 + 2, y1 + 2, "d")
    cv.fill(x1 + 1, y0 + 2, x1 + 2, y1 + 2, "d")
    cv.fill(x0, y0, x1, y1, "w")
    cv.rect(x0, y0, x1, y1, "k")
    # Title bar: system menu box on the left, minimise and maximise boxes
    # on the right, a caption in between.
    cv.fill(x0 + 1, y0 + 1, x1 - 1, y0 + 5, "B")
    cv.hline(x0 + 1, x1 - 1, y0 + 6, "k")
    cv.fill(x0 + 1, y0 + 1, x0 + 5, y0 + 5, "g")
    cv.vline(x0 + 6, y0 + 1, y0 + 5, "k")
    cv.hline(x0 + 2, x0 + 4, y0 + 3, "w")
    cv.px(x0 + 5, y0 + 3, "k")
    cv.hline(x0 + 3, x0 + 5, y0 + 4, "k")
    cv.hline(x0 + 9, x0 + 16, y0 + 3, "w")
    for bx in (x1 - 11, x1 - 5):
        cv.vline(bx, y0 + 1, y0 + 5, "k")
        cv.fill(bx + 1, y0 + 1, bx + 5, y0 + 5, "g")
        cv.hline(bx + 1, bx + 5, y0 + 1, "w")
    # Down arrow (minimise) and up arrow (maximise).
    m = x1 - 8
    cv.hline(m - 1, m + 1, y0 + 3, "k")
    cv.px(m, y0 + 4, "k")
    m = x1 - 2
    cv.px(m, y0 + 2, "k")
    cv.hline(m - 1, m + 1, y0 + 3, "k")
    # Menu bar, then a client area with a little content.
    cv.fill(x0 + 1, y0 + 7, x1 - 1, y0 + 9, "l")
    cv.hline(x0 + 1, x1 - 1, y0 + 10, "d")
    cv.hline(x0 + 3, x0 + 6, y0 + 8, "s")
    cv.hline(x0 + 9, x0 + 12, y0 + 8, "s")
    cv.hline(x0 + 15, x0 + 17, y0 + 8, "s")
    for y, right in ((y0 + 13, x1 - 4), (y0 + 15, x1 - 7), (y0 + 17, x1 - 4),
                     (y0 + 19, x1 - 12)):
        cv.hline(x0 + 3, right, y, "b")
    # Status bar.
    cv.hline(x0 + 1, x1 - 1, y1 - 3, "d")
    cv.fill(x0 + 1, y1 - 2, x1 - 1, y1 - 1, "l")
    return cv


def icon_xnotfnd():
    cv = Canvas(32, 32)
    # A light card with a red rim, the words in dark red.
    cv.fill(1, 1, 30, 30, "w")
    cv.rect(1, 1, 30, 30, "r")
    for x, y in ((1, 1), (30, 1), (1, 30), (30, 30)):
        cv.px(x, y, ".")
    cv.px(2, 2, "r")
    cv.px(29, 2, "r")
    cv.px(2, 29, "r")
    cv.px(29, 29, "r")
    for word, y in (("Prog", 3), ("Not", 13), ("Found", 22)):
        x = (32 - text_width(word)) // 2
        cv.text(x, y, word, "r")
    return cv


# --- button faces, 24 by 24 -------------------------------------------------


def button_face(pressed):
    """The whole face of a bitmap button: a black rim with clipped corners
    around a raised (white over dark grey) or sunken (dark grey) bevel."""
    cv = Canvas(24, 24, "g")
    cv.rect(0, 0, 23, 23, "k")
    for x, y in ((0, 0), (23, 0), (0, 23), (23, 23)):
        cv.px(x, y, ".")
    if pressed:
        cv.hline(1, 22, 1, "d")
        cv.vline(1, 1, 22, "d")
    else:
        cv.hline(1, 21, 1, "w")
        cv.hline(1, 20, 2, "w")
        cv.vline(1, 1, 21, "w")
        cv.vline(2, 1, 20, "w")
        cv.hline(1, 22, 22, "d")
        cv.hline(2, 22, 21, "d")
        cv.vline(22, 1, 22, "d")
        cv.vline(21, 2, 22, "d")
    return cv


def bitmap_document(pressed):
    cv = button_face(pressed)
    o = 1 if pressed else 0
    draw_page(cv, 7 + o, 5 + o, 16 + o, 18 + o, fold=3, shadow=False)
    return cv


def bitmap_window(pressed):
    cv = button_face(pressed)
    o = 1 if pressed else 0
    x0, y0, x1, y1 = 5 + o, 6 + o, 18 + o, 17 + o
    cv.fill(x0, y0, x1, y1, "w")
    cv.rect(x0, y0, x1, y1, "k")
    cv.fill(x0 + 1, y0 + 1, x1 - 1, y0 + 2, "B")
    cv.hline(x0 + 1, x1 - 1, y0 + 3, "k")
    cv.fill(x1 - 3, y0 + 1, x1 - 1, y0 + 2, "g")
    cv.vline(x1 - 4, y0 + 1, y0 + 2, "k")
    cv.hline(x0 + 2, x1 - 3, y0 + 6, "b")
    cv.hline(x0 + 2, x1 - 5, y0 + 8, "b")
    return cv


PICTURES = [
    ("icons/PELMOR.xpm", "pelmor_icon", icon_pelmor),
    ("icons/XDOS.xpm", "xdos_icon", icon_xdos),
    ("icons/XWIN.xpm", "xwin_icon", icon_xwin),
    ("icons/XNOTFND.xpm", "xnotfnd_icon", icon_xnotfnd),
    ("bitmaps/1200.xpm", "bitmap_1200", lambda: bitmap_document(False)),
    ("bitmaps/3200.xpm", "bitmap_3200", lambda: bitmap_document(True)),
    ("bitmaps/1201.xpm", "bitmap_1201", lambda: bitmap_window(False)),
    ("bitmaps/3201.xpm", "bitmap_3201", lambda: bitmap_window(True)),
]

HICOLOR_SIZES = [16, 22, 24, 32, 48, 64, 128, 256]


# --- output -----------------------------------------------------------------


def xpm_text(cv, name):
    used = cv.colours()
    if len(used) > 16:
        raise SystemExit(f"{name}: {len(used)} colours, at most 16 allowed")
    lines = ["/* XPM */", f"static const char *{name}[] = {{",
             f'"{cv.width} {cv.height} {len(used)} 1",']
    for c in used:
        value = PALETTE[c] or "None"
        lines.append(f'"{c} c {value}",')
    for i, row in enumerate(cv.rows):
        end = "," if i + 1 < cv.height else ""
        lines.append('"' + "".join(row) + '"' + end)
    lines.append("};")
    return "\n".join(lines) + "\n"


def write_if_changed(path, data):
    mode = "wb" if isinstance(data, bytes) else "w"
    if os.path.exists(path):
        with open(path, "rb" if mode == "wb" else "r") as f:
            if f.read() == data:
                return
    with open(path, mode) as f:
        f.write(data)
    print("wrote", os.path.relpath(path, ROOT))


def png_bytes(width, height, rgba_rows):
    """A minimal RGBA PNG encoder (for previews only)."""
    raw = b"".join(b"\x00" + bytes(row) for row in rgba_rows)

    def chunk(kind, data):
        body = kind + data
        return (struct.pack(">I", len(data)) + body +
                struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF))

    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0,
                                       0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def preview(cv, path, scale=10):
    """The picture enlarged over a checkerboard, so transparency shows."""
    rows = []
    for y in range(cv.height * scale):
        row = []
        for x in range(cv.width * scale):
            c = PALETTE[cv.rows[y // scale][x // scale]]
            if c is None:
                shade = 0xF4 if ((x // 5) + (y // 5)) % 2 else 0xD8
                row += [shade, shade, shade, 255]
            else:
                row += [int(c[1:3], 16), int(c[3:5], 16), int(c[5:7], 16), 255]
        rows.append(row)
    with open(path, "wb") as f:
        f.write(png_bytes(cv.width * scale, cv.height * scale, rows))


def render_hicolor():
    tool = shutil.which("rsvg-convert")
    svg = os.path.join(ROOT, "resources/icons/pelmor.svg")
    if not tool:
        print("rsvg-convert not found (apt-get install -y librsvg2-bin): "
              "PNG icons left as they are", file=sys.stderr)
        return
    for n in HICOLOR_SIZES:
        out_dir = os.path.join(ROOT, f"resources/icons/hicolor/{n}x{n}/apps")
        os.makedirs(out_dir, exist_ok=True)
        out = os.path.join(out_dir, "pelmor.png")
        subprocess.run([tool, "-w", str(n), "-h", str(n), "-o", out, svg],
                       check=True)
        print("rendered", os.path.relpath(out, ROOT))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--preview", metavar="DIR",
                        help="also write enlarged PNG views into DIR")
    parser.add_argument("--no-png", action="store_true",
                        help="do not render the hicolor PNGs")
    args = parser.parse_args()

    for rel, name, draw in PICTURES:
        cv = draw()
        path = os.path.join(ROOT, "resources", rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        write_if_changed(path, xpm_text(cv, name))
        if args.preview:
            os.makedirs(args.preview, exist_ok=True)
            base = os.path.splitext(os.path.basename(rel))[0]
            preview(cv, os.path.join(args.preview, base + ".png"))
    if not args.no_png:
        render_hicolor()


if __name__ == "__main__":
    main()
