#!/usr/bin/env python3
"""Draws the main window's own pictures: its icons, the splash picture and the catching-up
spinner, into src/qt/res/mainwindow/. Plain Python (no imaging library): shapes are sampled on a
sub-pixel grid, the icons written as RGBA PNG and the spinner as an animated GIF.

    python3 scripts/draw-window-art.py      # rewrites every file; the results are committed
"""

import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "qt", "res", "mainwindow")


# ---- shapes: each is a function (x, y) -> bool in picture coordinates (pixels, float) ----

def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r_out, r_in, start_deg=None, end_deg=None):
    """An annulus; with angles (degrees, counter-clockwise from 3 o'clock, y up) only that arc."""
    def inside(x, y):
        d = (x - cx) ** 2 + (y - cy) ** 2
        if not (r_in * r_in <= d <= r_out * r_out):
            return False
        if start_deg is None:
            return True
        a = math.degrees(math.atan2(cy - y, x - cx)) % 360
        s, e = start_deg % 360, end_deg % 360
        return s <= a <= e if s <= e else (a >= s or a <= e)
    return inside


def rect(x0, y0, x1, y1, radius=0.0):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        if radius <= 0:
            return True
        cx = min(max(x, x0 + radius), x1 - radius)
        cy = min(max(y, y0 + radius), y1 - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius
    return inside


def polygon(points):
    def inside(x, y):
        hit = False
        n = len(points)
        for i in range(n):
            xa, ya = points[i]
            xb, yb = points[(i + 1) % n]
            if (ya > y) != (yb > y):
                xc = xa + (y - ya) * (xb - xa) / (yb - ya)
                if x < xc:
                    hit = not hit
        return hit
    return inside


def line(xa, ya, xb, yb, width):
    """A stroke with round caps."""
    half = width / 2.0
    dx, dy = xb - xa, yb - ya
    length2 = dx * dx + dy * dy or 1e-9

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - xa) * dx + (y - ya) * dy) / length2))
        px, py = xa + t * dx, ya + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= half * half
    return inside


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


# ---- canvas ----

class Canvas:
    def __init__(self, w, h, samples=4):
        self.w, self.h, self.s = w, h, samples
        self.px = [[(0.0, 0.0, 0.0, 0.0)] * w for _ in range(h)]

    def fill(self, shape, colour, box=None):
        """Paints the shape in colour (r, g, b[, a]) over what is there (source-over)."""
        r, g, b = colour[:3]
        a = colour[3] if len(colour) > 3 else 255
        x0, y0, x1, y1 = box if box else (0, 0, self.w, self.h)
        n = self.s
        for py in range(max(0, int(y0)), min(self.h, int(math.ceil(y1)) + 1)):
            row = self.px[py]
            for px in range(max(0, int(x0)), min(self.w, int(math.ceil(x1)) + 1)):
                hits = 0
                for sy in range(n):
                    for sx in range(n):
                        if shape(px + (sx + 0.5) / n, py + (sy + 0.5) / n):
                            hits += 1
                if not hits:
                    continue
                cover = hits / (n * n) * a / 255.0
                dr, dg, db, da = row[px]
                out_a = cover + da * (1 - cover)
                if out_a <= 0:
                    continue
                row[px] = (
                    (r * cover + dr * da * (1 - cover)) / out_a,
                    (g * cover + dg * da * (1 - cover)) / out_a,
                    (b * cover + db * da * (1 - cover)) / out_a,
                    out_a,
                )

    def gradient(self, top, bottom):
        """An opaque vertical gradient over the whole canvas."""
        for py in range(self.h):
            t = py / max(1, self.h - 1)
            c = tuple(top[i] + (bottom[i] - top[i]) * t for i in range(3))
            self.px[py] = [(c[0], c[1], c[2], 1.0)] * self.w

    def rgba_rows(self):
        rows = []
        for row in self.px:
            out = bytearray()
            for r, g, b, a in row:
                out += bytes((int(round(r)) & 255, int(round(g)) & 255, int(round(b)) & 255,
                              max(0, min(255, int(round(a * 255))))))
            rows.append(bytes(out))
        return rows


def write_png(path, canvas):
    raw = b"".join(b"\x00" + row for row in canvas.rgba_rows())

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", canvas.w, canvas.h, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def write_gif(path, frames, delay_cs):
    """An endlessly looping animated GIF; pixels under half coverage become transparent."""
    palette = [(0, 0, 0)]
    index_of = {}
    indexed = []
    for canvas in frames:
        pixels = []
        for row in canvas.px:
            for r, g, b, a in row:
                if a < 0.5:
                    pixels.append(0)
                    continue
                key = (int(r) & 0xF8, int(g) & 0xF8, int(b) & 0xF8)
                if key not in index_of:
                    index_of[key] = len(palette)
                    palette.append(key)
                pixels.append(index_of[key])
        indexed.append(pixels)
    assert len(palette) <= 256
    palette += [(0, 0, 0)] * (256 - len(palette))
    w, h = frames[0].w, frames[0].h

    def lzw(pixels):
        # Uncompressed LZW: a clear code before the table would grow past 9-bit codes.
        clear, end = 256, 257
        bits, nbits, out = 0, 0, bytearray()

        def emit(code):
            nonlocal bits, nbits
            bits |= code << nbits
            nbits += 9
            while nbits >= 8:
                out.append(bits & 255)
                bits >>= 8
                nbits -= 8
        for i, p in enumerate(pixels):
            if i % 250 == 0:
                emit(clear)
            emit(p)
        emit(end)
        if nbits:
            out.append(bits & 255)
        blocks = bytearray()
        for i in range(0, len(out), 255):
            part = out[i:i + 255]
            blocks += bytes((len(part),)) + part
        return bytes(blocks) + b"\x00"

    with open(path, "wb") as f:
        f.write(b"GIF89a" + struct.pack("<HHBBB", w, h, 0xF7, 0, 0))
        f.write(bytes(c for rgb in palette for c in rgb))
        f.write(b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00")
        for pixels in indexed:
            f.write(b"\x21\xF9\x04" + struct.pack("<BHBB", 0x09, delay_cs, 0, 0))
            f.write(b"\x2C" + struct.pack("<HHHHB", 0, 0, w, h, 0))
            f.write(b"\x08" + lzw(pixels))
        f.write(b"\x3B")


# ---- the drawings (32 by 32 unless said otherwise) ----

BLUE = (40, 96, 180)
DARK = (40, 48, 64)
GOLD = (232, 170, 40)
GOLD_DARK = (160, 104, 16)
TEAL = (40, 170, 150)
TEAL_DARK = (16, 104, 92)
GREEN = (60, 160, 70)
RED = (200, 50, 50)
GREY = (150, 150, 150)
WHITE = (255, 255, 255)


def icon(draw, size=32):
    c = Canvas(size, size)
    draw(c, size / 32.0)
    return c


def coin(face, edge):
    def draw(c, k):
        c.fill(circle(16 * k, 16 * k, 15 * k), edge)
        c.fill(circle(16 * k, 16 * k, 12.5 * k), face)
        c.fill(ring(16 * k, 16 * k, 11.5 * k, 10 * k), edge)
        # The mark: a T over a short bar.
        c.fill(rect(10 * k, 9 * k, 22 * k, 12 * k), edge)
        c.fill(rect(14.5 * k, 9 * k, 17.5 * k, 23 * k), edge)
        c.fill(rect(11.5 * k, 20 * k, 20.5 * k, 22.5 * k), edge)
    return draw


def overview(c, k):
    c.fill(polygon([(16, 3), (30, 16), (26, 16), (26, 29), (6, 29), (6, 16), (2, 16)]), BLUE)
    c.fill(rect(13, 19, 19, 29), WHITE)
    c.fill(rect(9, 18, 12, 22), (200, 220, 250))
    c.fill(rect(20, 18, 23, 22), (200, 220, 250))


def pickaxe(head, handle):
    def draw(c, k):
        c.fill(line(8, 27, 22, 10, 3.5), handle)
        c.fill(ring(23, 25, 20.5, 15.5, 58, 122), head)
    return draw


def mining_active(c, k):
    pickaxe((110, 120, 140), (150, 100, 50))(c, k)
    for (x, y) in ((26, 5), (29, 11), (23, 3)):
        c.fill(circle(x, y, 1.8), GOLD)


def history(c, k):
    c.fill(circle(16, 16, 14), BLUE)
    c.fill(circle(16, 16, 11.5), WHITE)
    c.fill(line(16, 16, 16, 8, 2.5), DARK)
    c.fill(line(16, 16, 22, 19, 2.5), DARK)
    for i in range(12):
        a = math.radians(i * 30)
        c.fill(circle(16 + 9.5 * math.cos(a), 16 + 9.5 * math.sin(a), 0.9), DARK)


def receiving(c, k):
    c.fill(rect(3, 14, 29, 29, 2), BLUE)
    c.fill(rect(6, 17, 26, 26, 1), WHITE)
    c.fill(rect(13, 3, 19, 13), GREEN)
    c.fill(polygon([(8, 12), (24, 12), (16, 21)]), GREEN)


def quit_icon(c, k):
    c.fill(circle(16, 16, 14.5), RED)
    c.fill(ring(16, 16, 9, 6.5, 120, 420), WHITE)
    c.fill(line(16, 6, 16, 15, 3), WHITE)


def padlock(open_shackle):
    def draw(c, k):
        dx = 7 if open_shackle else 0
        dy = -3 if open_shackle else 0
        c.fill(ring(16 + dx, 13 + dy, 8, 5, 0, 180), GREY)
        c.fill(rect(8 + dx, 13 + dy, 11 + dx, 17), GREY)
        c.fill(rect(21 + dx, 13 + dy, 24 + dx, 17 if not open_shackle else 10), GREY)
        c.fill(rect(5, 15, 27, 30, 2.5), GOLD)
        c.fill(circle(16, 21, 2.5), GOLD_DARK)
        c.fill(rect(15, 21, 17, 26), GOLD_DARK)
    return draw


def filesave(c, k):
    c.fill(polygon([(3, 3), (25, 3), (29, 7), (29, 29), (3, 29)]), BLUE)
    c.fill(rect(8, 3, 23, 12), (200, 210, 225))
    c.fill(rect(18, 5, 21, 10), BLUE)
    c.fill(rect(7, 17, 25, 29), WHITE)
    c.fill(rect(9, 20, 23, 21.5), GREY)
    c.fill(rect(9, 24, 23, 25.5), GREY)


def key_icon(c, k):
    c.fill(ring(10, 16, 7.5, 3.5), GOLD_DARK)
    c.fill(rect(16, 14.5, 30, 17.5), GOLD_DARK)
    c.fill(rect(23, 17, 26, 22), GOLD_DARK)
    c.fill(rect(27.5, 17, 30, 21), GOLD_DARK)


def debugwindow(c, k):
    c.fill(rect(2, 4, 30, 28, 2), DARK)
    c.fill(rect(2, 4, 30, 9, 2), BLUE)
    c.fill(line(7, 14, 12, 18, 2.2), (120, 230, 120))
    c.fill(line(12, 18, 7, 22, 2.2), (120, 230, 120))
    c.fill(rect(14, 21, 22, 23), (120, 230, 120))


def connect(n):
    def draw(c, k):
        for i in range(4):
            h = 7 + i * 6.5
            colour = GREEN if i < n else (190, 190, 190)
            c.fill(rect(3 + i * 7, 30 - h, 8.5 + i * 7, 30, 1), colour)
        if n == 0:
            c.fill(line(4, 4, 13, 13, 2.5), RED)
            c.fill(line(13, 4, 4, 13, 2.5), RED)
    return draw


def synced(c, k):
    c.fill(circle(16, 16, 14.5), GREEN)
    c.fill(line(9, 16.5, 14, 21.5, 3.5), WHITE)
    c.fill(line(14, 21.5, 23.5, 10.5, 3.5), WHITE)


def spinner_frames(size=16, count=8):
    frames = []
    for f in range(count):
        c = Canvas(size, size)
        for i in range(count):
            a = math.radians(90 - i * 360.0 / count)
            x = size / 2 + size * 0.34 * math.cos(a)
            y = size / 2 - size * 0.34 * math.sin(a)
            # The dot at the frame's position is darkest; the ones behind it fade.
            age = (f - i) % count
            shade = int(40 + age * 180 / count)
            c.fill(circle(x, y, size * 0.12), (shade, shade, min(255, shade + 40)))
        frames.append(c)
    return frames


def splash(w=480, h=320):
    c = Canvas(w, h, samples=2)
    c.gradient((24, 40, 72), (8, 14, 30))
    # A wide band of faint coins behind the emblem, centred, the outer ones clear of the edges.
    count, step, radius = 9, 50, 20
    for i in range(count):
        x = w / 2 + (i - (count - 1) / 2) * step
        c.fill(circle(x, 250, radius), (255, 255, 255, 18), box=(x - radius - 1, 229, x + radius + 1, 271))
    k = 6.0
    ox, oy = w / 2 - 16 * k, 40
    face, edge = GOLD, GOLD_DARK

    c.fill(circle(ox + 16 * k, oy + 16 * k, 15 * k), edge, box=(ox, oy, ox + 32 * k, oy + 32 * k))
    c.fill(circle(ox + 16 * k, oy + 16 * k, 12.5 * k), face, box=(ox, oy, ox + 32 * k, oy + 32 * k))
    c.fill(ring(ox + 16 * k, oy + 16 * k, 11.5 * k, 10 * k), edge, box=(ox, oy, ox + 32 * k, oy + 32 * k))
    c.fill(rect(ox + 10 * k, oy + 9 * k, ox + 22 * k, oy + 12 * k), edge)
    c.fill(rect(ox + 14.5 * k, oy + 9 * k, ox + 17.5 * k, oy + 23 * k), edge)
    c.fill(rect(ox + 11.5 * k, oy + 20 * k, ox + 20.5 * k, oy + 22.5 * k), edge)
    # A thin rule above the space where the start-up messages appear.
    c.fill(rect(60, 282, w - 60, 283.5), (255, 255, 200, 120), box=(60, 281, w - 60, 285))
    return c


def main():
    os.makedirs(OUT, exist_ok=True)
    icons = {
        "overview": overview,
        "mining": pickaxe((90, 100, 120), (150, 100, 50)),
        "mining_active": mining_active,
        "mining_inactive": pickaxe(GREY, (170, 170, 170)),
        "history": history,
        "receiving_addresses": receiving,
        "quit": quit_icon,
        "talvern": coin(GOLD, GOLD_DARK),
        "talvern_testnet": coin(TEAL, TEAL_DARK),
        "lock_closed": padlock(False),
        "lock_open": padlock(True),
        "filesave": filesave,
        "key": key_icon,
        "debugwindow": debugwindow,
        "synced": synced,
    }
    for n in range(5):
        icons["connect%d" % n] = connect(n)
    for name, draw in icons.items():
        write_png(os.path.join(OUT, name + ".png"), icon(draw))
    # The tray and toolbar pictures are the coin at tray size.
    write_png(os.path.join(OUT, "toolbar.png"), icon(coin(GOLD, GOLD_DARK), 22))
    write_png(os.path.join(OUT, "toolbar_testnet.png"), icon(coin(TEAL, TEAL_DARK), 22))
    write_gif(os.path.join(OUT, "update_spinner.gif"), spinner_frames(), 10)
    write_png(os.path.join(OUT, "splash.png"), splash())


if __name__ == "__main__":
    main()
