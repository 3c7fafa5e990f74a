#!/usr/bin/env python3
"""Draws the launcher's skin of our own and writes its InterfaceConfig.xml.

  make-skin.py OUTDIR [--hide ID,ID,...] [--update-without-click] [--url-base URL]
               [--xml-name NAME] [--xml-only]

OUTDIR gets InterfaceConfig.xml and skin/ with the background picture (PNG with alpha), the
mask (BMP) and one BMP per look of every control, each under a name of its own, so that a test
can remove single files. --hide writes the entries of the given control ids as not shown.
Only the standard library: the PNG and BMP writers are the few lines below.
"""

import argparse
import os
import struct
import zlib

W, H = 600, 380           # the background picture, and so both windows
RADIUS = 26               # rounded corners
EDGE = 6                  # half-transparent rim inside the mask

# A 5 x 7 font for the button labels: each glyph is 7 rows of 5 bits.
FONT = {
    "A": "01110 10001 10001 11111 10001 10001 10001", "B": "11110 10001 11110 10001 10001 10001 11110",
    "C": "01111 10000 10000 10000 10000 10000 01111", "D": "11110 10001 10001 10001 10001 10001 11110",
    "E": "11111 10000 11110 10000 10000 10000 11111", "F": "11111 10000 11110 10000 10000 10000 10000",
    "G": "01111 10000 10000 10111 10001 10001 01111", "H": "10001 10001 11111 10001 10001 10001 10001",
    "I": "11111 00100 00100 00100 00100 00100 11111", "J": "00111 00010 00010 00010 00010 10010 01100",
    "K": "10001 10010 11100 10010 10001 10001 10001", "L": "10000 10000 10000 10000 10000 10000 11111",
    "M": "10001 11011 10101 10101 10001 10001 10001", "N": "10001 11001 10101 10011 10001 10001 10001",
    "O": "01110 10001 10001 10001 10001 10001 01110", "P": "11110 10001 10001 11110 10000 10000 10000",
    "Q": "01110 10001 10001 10001 10101 10010 01101", "R": "11110 10001 10001 11110 10010 10001 10001",
    "S": "01111 10000 01110 00001 00001 00001 11110", "T": "11111 00100 00100 00100 00100 00100 00100",
    "U": "10001 10001 10001 10001 10001 10001 01110", "V": "10001 10001 10001 10001 01010 01010 00100",
    "W": "10001 10001 10001 10101 10101 11011 10001", "X": "10001 01010 00100 00100 01010 10001 10001",
    "Y": "10001 01010 00100 00100 00100 00100 00100", "Z": "11111 00010 00100 01000 10000 10000 11111",
    "1": "00100 01100 00100 00100 00100 00100 01110", "2": "01110 10001 00010 00100 01000 10000 11111",
    "3": "11110 00001 01110 00001 00001 00001 11110", "-": "00000 00000 00000 11111 00000 00000 00000",
    " ": "00000 00000 00000 00000 00000 00000 00000",
}


def write_png(path, width, height, pixels):
    """pixels: rows of (r, g, b, a) tuples."""
    raw = b"".join(b"\0" + b"".join(struct.pack("4B", *p) for p in row) for row in pixels)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def write_bmp(path, width, height, pixels):
    """A 24-bit bottom-up BMP; pixels: rows of (r, g, b), top row first."""
    stride = (width * 3 + 3) & ~3
    body = b"".join(
        b"".join(struct.pack("3B", b, g, r) for (r, g, b) in row) + b"\0" * (stride - width * 3)
        for row in reversed(pixels))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + body)


def inside(x, y, w, h, r, inset=0):
    """Distance-based test of a rounded rectangle; gives how far inside (negative: outside)."""
    cx = min(max(x, r), w - 1 - r)
    cy = min(max(y, r), h - 1 - r)
    d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
    return r - d - inset


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


def background():
    rows = []
    for y in range(H):
        row = []
        for x in range(W):
            depth = inside(x, y, W, H, RADIUS)
            if depth < 0:
                row.append((0, 0, 0, 0))
                continue
            # Deep blue to teal, a lighter title band, a frame line.
            colour = mix((18, 32, 74), (12, 96, 110), y / H)
            if y < 48:
                colour = mix(colour, (210, 220, 240), 0.18)
            if abs(depth - EDGE - 3) < 1.2:
                colour = (230, 190, 90)
            alpha = 255 if depth >= EDGE else int(90 + 165 * depth / EDGE)
            row.append(colour + (alpha,))
        rows.append(row)
    return rows


def mask():
    return [[(255, 255, 255) if inside(x, y, W, H, RADIUS) >= 0 else (0, 0, 0) for x in range(W)]
            for y in range(H)]


def button(width, height, face, label, pressed=False):
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            t = y / max(1, height - 1)
            c = mix(face, (20, 20, 30), t * 0.55) if not pressed else mix((20, 20, 30), face, t * 0.8)
            if x in (0, width - 1) or y in (0, height - 1):
                c = (240, 230, 200)
            row.append(c)
        rows.append(row)
    scale = 2 if height >= 30 else 1
    text_w = len(label) * 6 * scale - scale
    x0 = max(1, (width - text_w) // 2) + (1 if pressed else 0)
    y0 = max(1, (height - 7 * scale) // 2) + (1 if pressed else 0)
    for i, ch in enumerate(label):
        glyph = FONT.get(ch, FONT[" "]).split()
        for gy, bits in enumerate(glyph):
            for gx, bit in enumerate(bits):
                if bit != "1":
                    continue
                for sy in range(scale):
                    for sx in range(scale):
                        px = x0 + (i * 6 + gx) * scale + sx
                        py = y0 + gy * scale + sy
                        if 0 <= px < width and 0 <= py < height:
                            rows[py][px] = (255, 255, 255)
    return rows


# The 30 entries in file order: (control id, class, left, top, width, height, label or url).
LINKS = [(1025, "HOME"), (1033, "GAME"), (1034, "SHOTS"), (1035, "ART"), (1036, "FILES"),
         (1037, "MOVIE"), (1038, "FAQ"), (1026, "BBS"), (1039, "RANK"), (1040, "PATCH"),
         (1023, "JOIN"), (1045, "GUIDE"), (1046, "PAY"), (1041, "NEWS 1"), (1043, "NEWS 2"),
         (1044, "NEWS 3")]


def entries():
    e = [(1017, "label", 30, 296, 410, 20), (1018, "label", 30, 16, 220, 18),
         (1019, "label", 260, 16, 220, 18),
         (1020, "bar", 30, 322, 410, 12), (1021, "bar", 30, 342, 410, 12),
         (1022, "start", 456, 296, 116, 50), (1024, "button", 456, 256, 116, 32),
         (1031, "button", 520, 12, 24, 20), (1032, "button", 548, 12, 24, 20),
         (1027, "button", 456, 350, 116, 20)]
    for i, (cid, _) in enumerate(LINKS):
        e.append((cid, "link", 30 + (i % 4) * 92, 60 + (i // 4) * 28, 84, 22))
    e += [(1029, "pane", 30, 180, 128, 100), (1028, "pane", 166, 180, 128, 100),
          (1030, "pane", 302, 180, 128, 100), (1047, "list", 440, 60, 132, 180)]
    return e


BUTTON_LABELS = {1024: ("SETTINGS", (70, 110, 170)), 1031: ("-", (70, 110, 170)),
                 1032: ("X", (170, 60, 60)), 1027: ("QUIT", (120, 70, 70))}
LINK_LABELS = dict(LINKS)


def attrs(names, values):
    return " ".join('%s="%s"' % (n, v.replace("&", "&amp;").replace('"', "&quot;"))
                    for n, v in zip(names, values))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("out")
    p.add_argument("--hide", default="", help="control ids whose entries are not shown")
    p.add_argument("--update-without-click", action="store_true")
    p.add_argument("--url-base", default="http://127.0.0.1:9/")
    p.add_argument("--xml-name", default="InterfaceConfig.xml", help="file name of the description")
    p.add_argument("--xml-only", action="store_true", help="write the description, no images")
    a = p.parse_args()
    if a.xml_only:
        global write_png, write_bmp
        write_png = write_bmp = lambda *args: None
    hidden = {int(x) for x in a.hide.split(",") if x}
    skin = os.path.join(a.out, "skin")
    os.makedirs(skin, exist_ok=True)
    if not a.xml_only:
        write_png(os.path.join(skin, "background.png"), W, H, background())
        write_bmp(os.path.join(skin, "mask.bmp"), W, H, mask())

    lines = ['<?xml version="1.0" encoding="UTF-8" ?>', "<Interface>",
             '  <SkinFolder Path="skin\\" />',
             '  <Background Picture="background.png" Mask="mask.bmp" />',
             '  <Behaviour UpdateWithoutClick="%s" />' % ("true" if a.update_without_click else "false")]
    common = ("Text1", "Text2", "Shown", "Left", "Top", "Width", "Height")
    for cid, kind, x, y, w, h in entries():
        shown = "false" if cid in hidden else "true"
        lines.append("  <Control%d %s />" % (cid, attrs(common, ("c%d" % cid, "", shown, str(x), str(y), str(w), str(h)))))
        if kind in ("label", "list"):
            colour = ("255", "236", "170") if cid == 1017 else ("220", "230", "255")
            kind_attrs = attrs(("Red", "Green", "Blue", "Bold", "Face", "Size"),
                               colour + ("true" if cid == 1017 else "false", "SimSun", "10"))
        elif kind == "bar":
            name = "bar%d.bmp" % cid
            fill = (240, 180, 60) if cid == 1020 else (90, 200, 120)
            write_bmp(os.path.join(skin, name), w, h, [[mix(fill, (40, 40, 40), abs(r - h / 2) / h)] * w for r in range(h)])
            kind_attrs = attrs(("Bar", "DefaultStyle", "Red", "Green", "Blue", "Bold", "Face", "Size"),
                               (name, "false", "255", "255", "255", "false", "SimSun", "9"))
        elif kind == "start":
            looks = [("ready_normal", (60, 170, 80), "START", False), ("ready_hover", (90, 200, 110), "START", False),
                     ("ready_pressed", (60, 170, 80), "START", True), ("wait_normal", (110, 110, 120), "WAIT", False),
                     ("wait_hover", (130, 130, 140), "WAIT", False), ("wait_pressed", (110, 110, 120), "WAIT", True),
                     ("busy", (200, 140, 40), "UPDATE", False)]
            names = []
            for look, face, label, pressed in looks:
                name = "start_%s.bmp" % look
                write_bmp(os.path.join(skin, name), w, h, button(w, h, face, label, pressed))
                names.append(name)
            kind_attrs = attrs(("ReadyNormal", "ReadyHover", "ReadyPressed", "NotReadyNormal",
                                "NotReadyHover", "NotReadyPressed", "Busy"), names)
        elif kind in ("button", "link"):
            label, face = BUTTON_LABELS.get(cid) or (LINK_LABELS[cid], (60, 80, 130))
            names = []
            for look, shade, pressed in (("normal", 0.0, False), ("hover", 0.3, False), ("pressed", 0.0, True)):
                name = "b%d_%s.bmp" % (cid, look)
                write_bmp(os.path.join(skin, name), w, h, button(w, h, mix(face, (255, 255, 255), shade), label, pressed))
                names.append(name)
            if kind == "button":
                kind_attrs = attrs(("Normal", "Hover", "Pressed"), names)
            else:
                url = a.url_base + ("register?utm_medium=" if cid == 1023 else "link%d" % cid)
                kind_attrs = attrs(("Normal", "Hover", "Pressed", "URL"), names + [url])
        else:  # browser pane
            kind_attrs = attrs(("URL",), (a.url_base + "pane%d" % cid,))
        lines.append("  <Kind%d %s />" % (cid, kind_attrs))
    lines.append("</Interface>")
    with open(os.path.join(a.out, a.xml_name), "w", encoding="utf-8", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
