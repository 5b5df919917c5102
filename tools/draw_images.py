# Draws kestor's pixel-art pictures (logo, toolbar buttons, program icon) into ui/images/ as 4-bit BMPs/PNG.
import math
import os
import struct
import sys

PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
(BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER,
 GREY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE) = range(16)

# one letter per palette entry, for the hand-drawn grids below
CODES = {'K': BLACK, 'm': MAROON, 'g': GREEN, 'o': OLIVE, 'n': NAVY, 'p': PURPLE,
         't': TEAL, 's': SILVER, 'd': GREY, 'r': RED, 'l': LIME, 'y': YELLOW,
         'b': BLUE, 'f': FUCHSIA, 'a': AQUA, 'w': WHITE}


class Canvas:
    def __init__(self, w, h, bg):
        self.w, self.h = w, h
        self.px = [[bg] * w for _ in range(h)]

    def get(self, x, y):
        return self.px[y][x]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def shape(self, inside, fill, outline=BLACK):
        """Paint the pixels where inside(x, y) holds; those on the shape's
        edge (a 4-neighbour outside it) get the outline colour."""
        pts = {(x, y) for y in range(self.h) for x in range(self.w) if inside(x, y)}
        for (x, y) in pts:
            edge = any((x + dx, y + dy) not in pts
                       for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
            self.px[y][x] = outline if (edge and outline is not None) else fill

    def grid(self, x0, y0, rows, skip='.'):
        for j, row in enumerate(rows):
            for i, ch in enumerate(row):
                if ch != skip:
                    self.set(x0 + i, y0 + j, CODES[ch])

    def sub(self, x0, y0, w, h):
        c = Canvas(w, h, 0)
        c.px = [row[x0:x0 + w] for row in self.px[y0:y0 + h]]
        return c


def from_grid(rows):
    c = Canvas(len(rows[0]), len(rows), 0)
    assert all(len(r) == c.w for r in rows), [len(r) for r in rows]
    c.grid(0, 0, rows)
    return c


# ---- shape predicates (pixel centres at x + 0.5, y + 0.5) ----

def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x + .5 - cx) / rx) ** 2 + ((y + .5 - cy) / ry) ** 2 <= 1.0


def rect(x0, y0, x1, y1):  # inclusive pixel bounds
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def capsule(ax, ay, bx, by, r):
    def f(x, y):
        px, py = x + .5, y + .5
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
        return math.hypot(px - (ax + t * dx), py - (ay + t * dy)) <= r
    return f


def polygon(pts):
    def f(x, y):
        px, py = x + .5, y + .5
        inside = False
        n = len(pts)
        for i in range(n):
            (x1, y1), (x2, y2) = pts[i], pts[(i + 1) % n]
            if (y1 > py) != (y2 > py):
                if px < x1 + (py - y1) * (x2 - x1) / (y2 - y1):
                    inside = not inside
        return inside
    return f


def both(*fs):
    return lambda x, y: all(f(x, y) for f in fs)


def either(*fs):
    return lambda x, y: any(f(x, y) for f in fs)


# ---- file writers ----

def write_bmp(path, c):
    """Windows BMP v3, 4 bpp, BI_RGB, bottom-up, standard 16-colour palette."""
    row_bytes = ((c.w * 4 + 31) // 32) * 4
    data = bytearray()
    for y in range(c.h - 1, -1, -1):
        row = bytearray(row_bytes)
        for x in range(c.w):
            v = c.px[y][x] & 15
            if x % 2 == 0:
                row[x // 2] |= v << 4
            else:
                row[x // 2] |= v
        data += row
    pal = b''.join(struct.pack('<BBBB', b, g, r, 0) for (r, g, b) in PALETTE)
    off = 14 + 40 + len(pal)
    hdr = struct.pack('<2sIHHI', b'BM', off + len(data), 0, 0, off)
    info = struct.pack('<IiiHHIIiiII', 40, c.w, c.h, 1, 4, 0, len(data), 2835, 2835, 16, 16)
    with open(path, 'wb') as f:
        f.write(hdr + info + pal + data)


def to_pil(c):
    from PIL import Image
    img = Image.new('P', (c.w, c.h))
    img.putpalette([v for rgb in PALETTE for v in rgb])
    img.putdata([v for row in c.px for v in row])
    return img


def outside_mask(c, bg):
    """Pixels of colour bg connected to the border (the picture's surroundings)."""
    seen = set()
    stack = [(x, y) for x in range(c.w) for y in (0, c.h - 1)] + \
            [(x, y) for y in range(c.h) for x in (0, c.w - 1)]
    while stack:
        x, y = stack.pop()
        if (x, y) in seen or not (0 <= x < c.w and 0 <= y < c.h) or c.px[y][x] != bg:
            continue
        seen.add((x, y))
        stack += [(x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)]
    return seen


def write_png(path, c, transparent_bg=None):
    """Same pixels as the BMP; optionally the background around the
    picture (colour transparent_bg reachable from the border) made transparent."""
    img = to_pil(c)
    if transparent_bg is None:
        img.save(path, optimize=True)
        return
    rgba = img.convert('RGBA')
    for (x, y) in outside_mask(c, transparent_bg):
        rgba.putpixel((x, y), (0, 0, 0, 0))
    rgba.save(path, optimize=True)


def preview(path, c, scale=8):
    from PIL import Image
    to_pil(c).convert('RGB').resize((c.w * scale, c.h * scale), Image.NEAREST).save(path)


# =====================================================================
# 1. logo: a man with an abacus under his arm (54 x 74, white ground)
# =====================================================================

def draw_logo():
    c = Canvas(54, 74, WHITE)
    cx = 19  # body centre line

    # legs (trousers) and shoes; the bottom two rows stay empty
    c.shape(either(polygon([(cx - 8, 46), (cx - 0.5, 46), (cx - 1, 67), (cx - 8, 67)]),
                   polygon([(cx + 0.5, 46), (cx + 8, 46), (cx + 8, 67), (cx + 1, 67)]),
                   rect(cx - 8, 46, cx + 8, 53)), BLUE)
    c.shape(either(ellipse(cx - 6.5, 68.5, 6.5, 3.5), rect(cx - 7, 65, cx - 1, 68)), BLACK)
    c.shape(either(ellipse(cx + 6.5, 68.5, 6.5, 3.5), rect(cx + 1, 65, cx + 7, 68)), BLACK)
    for x, y in ((cx - 9, 67), (cx - 8, 67), (cx + 8, 67), (cx + 9, 67)):
        c.set(x, y, GREY)                                   # shine on the shoes

    # neck and shirt
    c.shape(rect(cx - 3, 19, cx + 3, 26), YELLOW)
    c.shape(polygon([(cx - 10, 28), (cx - 6, 24), (cx + 6, 24), (cx + 10, 28),
                     (cx + 9, 49), (cx - 9, 49)]), AQUA)
    # collar and tie
    c.shape(polygon([(cx - 4, 24), (cx, 28), (cx + 4, 24)]), WHITE)
    c.shape(polygon([(cx - 1.6, 27), (cx + 1.6, 27), (cx + 2.6, 40), (cx, 43), (cx - 2.6, 40)]), BLUE)
    # belt line
    for x in range(cx - 9, cx + 10):
        c.set(x, 46, BLACK)
    c.set(cx, 46, YELLOW)
    c.set(cx, 47, YELLOW)

    # head: ears, face, hair
    c.shape(ellipse(cx - 10, 13.5, 2.6, 3.2), YELLOW)
    c.shape(ellipse(cx + 10, 13.5, 2.6, 3.2), YELLOW)
    face = ellipse(cx, 12, 10, 10.5)
    c.shape(face, YELLOW)
    # hair: a blue mop with a ragged fringe, a little fuller than the skull
    def fringe(x):
        dx = x + .5 - cx
        return 6.6 - 0.12 * dx + (1.5 if -2.6 < dx < 1 else 0)
    hair = both(ellipse(cx, 12, 10.4, 11), lambda x, y: y + .5 < fringe(x))
    c.shape(hair, BLUE)
    # eyes with a white glint
    for ex in (cx - 5, cx + 3):
        c.grid(ex, 11, ['KK', 'Kw', 'KK'])
    # eyebrows
    c.grid(cx - 6, 9, ['KKK'])
    c.grid(cx + 3, 9, ['KKK'])
    # nose
    c.grid(cx - 1, 14, ['.K', 'KK'])
    # smile
    c.grid(cx - 5, 17, ['K........K',
                        '.K......K.',
                        '..KKKKKK..'])

    # left arm hanging down (viewer's left)
    c.shape(ellipse(cx - 12, 47, 3.2, 3.4), YELLOW)
    c.shape(capsule(cx - 8.5, 28.5, cx - 11.5, 43, 3.4), AQUA)

    # the abacus, pressed against his side: blue frame, three rods of beads
    ax0, ay0, ax1, ay1 = cx + 5, 27, 53, 53
    c.shape(rect(ax0, ay0, ax1, ay1), BLUE)
    c.shape(rect(ax0 + 3, ay0 + 3, ax1 - 3, ay1 - 3), WHITE)
    ix0, ix1 = ax0 + 4, ax1 - 4
    bead = {YELLOW: ['.KKK.', 'KyyyK', 'KyyyK', 'KyyyK', '.KKK.'],
            AQUA: ['.KKK.', 'KaaaK', 'KaaaK', 'KaaaK', '.KKK.']}
    rows = (  # rod y, bead colour, left ends of the beads (some pushed each way)
        (ay0 + 7, YELLOW, [ix1 - 4, ix1 - 9, 31]),
        (ay0 + 13, AQUA, [ix1 - 4, 31, 36]),
        (ay0 + 19, YELLOW, [ix1 - 4, ix1 - 9, ix1 - 14]),
    )
    for ry, col, lefts in rows:
        for x in range(ix0, ix1 + 1):
            c.set(x, ry, BLACK)
        for bx in lefts:
            c.grid(bx, ry - 2, bead[col])
    # the arm over it, the hand gripping its lower edge
    c.shape(ellipse(cx + 13.5, 52.5, 3.4, 3.4), YELLOW)
    c.shape(capsule(cx + 8.5, 28.5, cx + 12, 48, 3.4), AQUA)
    return c


# =====================================================================
# 2. print button: printer at an angle, normal + disabled (silver ground)
# =====================================================================

PRINT_NORMAL = [
    'ssssssKKKKKKssss',
    'ssssssKwwwwKssss',
    'ssssssKwddwKssss',
    'ssssssKwwwwKssss',
    'ssssssKwddwKssss',
    'ssssKKKwwwwKKKKs',
    'sssKwwKKKKKKwKKs',
    'ssKwwwwwwwwwKdKs',
    'sKKKKKKKKKKKddKs',
    'sKsssssssssKddKs',
    'sKKKKKKsyysKddKs',
    'sKssssssyysKdKss',
    'sKsssssssssKKsss',
    'sKKKKKKKKKKKssss',
    'ssssssssssssssss',
    'ssssssssssssssss',
]


def disabled_print(rows):
    # grey outlines, aqua paper, red lamp; body stays light
    paper = set()
    for y, row in enumerate(rows[:7]):
        for x, ch in enumerate(row):
            if ch in 'wd' and 6 < x < 11:
                paper.add((x, y))
    out = []
    for y, row in enumerate(rows):
        s = ''
        for x, ch in enumerate(row):
            if (x, y) in paper:
                s += 'a'
            elif ch == 'K':
                s += 'd'
            elif ch == 'y':
                s += 'r'
            elif ch == 'd':
                s += 's'
            else:
                s += ch
        out.append(s)
    return out


# =====================================================================
# 3. setup button: printer from the front, normal + embossed (olive ground)
# =====================================================================

SETUP_NORMAL = [
    'ooKKKKKKKKoooooo',
    'ooKwwwwwwKKooooo',
    'ooKwKKKKwKsKoooo',
    'ooKwwwwwwKssKooo',
    'ooKwKKKKwKKKKKoo',
    'ooKwwwwwwwwwwKoo',
    'ooKwKKKKKKKKwKoo',
    'ooKwwwwwwwwwwKoo',
    'oKKKKKKKKKKKKKKo',
    'KssssssssssssssK',
    'KsdwdwdwdwdwsrrK',
    'KswdwdwdwdwdsrrK',
    'KssssssssssssssK',
    'KKKKKKKKKKKKKKKK',
    'ooKddddddddddKoo',
    'oooKKKKKKKKKKooo',
]


def emboss(c, ground):
    """Windows-style disabled look: the dark lines of the picture drawn
    grey with a white copy one pixel down-right, on the plain ground."""
    out = Canvas(c.w, c.h, ground)
    mark = {(x, y) for y in range(c.h) for x in range(c.w)
            if c.px[y][x] in (BLACK, GREY, RED)}
    for (x, y) in mark:
        if x + 1 < c.w and y + 1 < c.h:
            out.set(x + 1, y + 1, WHITE)
    for (x, y) in mark:
        out.set(x, y, GREY)
    return out


# =====================================================================
# 4. program icon: printer with a sheet of Cyrillic-looking text, 32x32
# =====================================================================

GLYPHS = {  # 5-row Cyrillic capitals
    'С': ['.KK', 'K..', 'K..', 'K..', '.KK'],
    'Ч': ['K.K', 'K.K', '.KK', '..K', '..K'],
    'Е': ['KKK', 'K..', 'KK.', 'K..', 'KKK'],
    'Т': ['KKK', '.K.', '.K.', '.K.', '.K.'],
    'И': ['K..K', 'K..K', 'K.KK', 'KK.K', 'K..K'],
    'О': ['.K.', 'K.K', 'K.K', 'K.K', '.K.'],
    'Г': ['KKK', 'K..', 'K..', 'K..', 'K..'],
}


def text(c, x, y, word):
    for ch in word:
        g = GLYPHS[ch]
        c.grid(x, y, g)
        x += len(g[0]) + 1


def line(c, x0, y0, x1, y1, col):
    n = max(abs(x1 - x0), abs(y1 - y0))
    for i in range(n + 1):
        c.set(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), col)


def fill(c, inside, col):
    for y in range(c.h):
        for x in range(c.w):
            if inside(x, y):
                c.set(x, y, col)


def draw_icon():
    c = Canvas(32, 32, WHITE)
    fx0, fx1, fy0, fy1, d = 1, 23, 19, 29, 6    # front face and depth
    # faces: top white, front silver, right side grey
    fill(c, polygon([(fx0, fy0), (fx1 + 1, fy0), (fx1 + 1 + d, fy0 - d), (fx0 + d, fy0 - d)]), WHITE)
    fill(c, rect(fx0, fy0, fx1, fy1), SILVER)
    fill(c, polygon([(fx1, fy0 + 1), (fx1 + d + 1, fy0 - d), (fx1 + d + 1, fy1 - d), (fx1, fy1 + 1)]), GREY)
    # the sheet standing in the feeder slot
    px0, px1, py0, py1 = 6, 25, 0, 15
    fill(c, rect(px0, py0, px1, py1), WHITE)
    line(c, px0, py0, px1, py0, BLACK)
    line(c, px0, py0, px0, py1, BLACK)
    line(c, px1, py0, px1, py1, BLACK)
    text(c, px0 + 2, 2, 'СЧЕТ')
    text(c, px0 + 2, 8, 'ИТОГ')
    # edges
    for (a, b, e, f) in ((fx0 + d, fy0 - d, fx1 + d, fy0 - d), (fx0, fy0, fx0 + d, fy0 - d),
                         (fx1, fy0, fx1 + d, fy0 - d), (fx0, fy0, fx1, fy0),
                         (fx0, fy0, fx0, fy1), (fx1, fy0, fx1, fy1), (fx0, fy1, fx1, fy1),
                         (fx1 + d, fy0 - d, fx1 + d, fy1 - d), (fx1, fy1, fx1 + d, fy1 - d)):
        line(c, a, b, e, f, BLACK)
    # feeder slot the sheet stands in
    line(c, px0, py1, px1, py1, BLACK)
    line(c, px0 + 1, py1 + 1, px1 - 1, py1 + 1, GREY)
    # front: paper exit slot and lamps
    c.grid(fx0 + 2, 22, ['KKKKKKKKKKKKK',
                         'KdddddddddddK',
                         'KKKKKKKKKKKKK'])
    c.grid(fx1 - 5, 25, ['yy', 'yy'])
    c.grid(fx1 - 9, 25, ['ll', 'll'])
    return c


def side_by_side(a, b):
    c = Canvas(a.w + b.w, a.h, 0)
    for y in range(a.h):
        c.px[y] = a.px[y] + b.px[y]
    return c


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, 'ui', 'images')
    prev = sys.argv[2] if len(sys.argv) > 2 else '/tmp/art-preview'
    os.makedirs(out, exist_ok=True)

    logo = draw_logo()
    pn = from_grid(PRINT_NORMAL)
    pd = from_grid(disabled_print(PRINT_NORMAL))
    prn = side_by_side(pn, pd)
    sn = from_grid(SETUP_NORMAL)
    setup = side_by_side(sn, emboss(sn, OLIVE))
    icon = draw_icon()

    assert prn.px[-1][0] == SILVER and setup.px[-1][0] == OLIVE
    assert all(v == WHITE for v in logo.px[-1])

    write_bmp(os.path.join(out, 'logo.bmp'), logo)
    write_bmp(os.path.join(out, 'print.bmp'), prn)
    write_bmp(os.path.join(out, 'setup.bmp'), setup)
    write_bmp(os.path.join(out, 'kestor.bmp'), icon)
    try:
        write_png(os.path.join(out, 'kestor.png'), icon, transparent_bg=WHITE)
    except ImportError:
        print('PIL missing: kestor.png not written (run with /usr/bin/python3)')
    if prev:
        try:
            os.makedirs(prev, exist_ok=True)
            for name, c in (('logo', logo), ('print', prn), ('setup', setup), ('kestor', icon)):
                preview(os.path.join(prev, name + '.png'), c)
        except ImportError:
            pass


if __name__ == '__main__':
    main()
