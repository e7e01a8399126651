"""Ground tiles and the three backgrounds of the game scene."""
import math
import random
from svglib import *

T = 360   # the tile face: one 3.6-unit cell
TH = 500  # the whole picture: face plus the front lip that hangs over the row below
LIP = TH - T


def face_path(r, y1=T):
    """Top face: round top corners, tight bottom corners where it folds into the lip."""
    q = 12
    return ("M4 %s Q4 4 %s 4 H%s Q356 4 356 %s V%s Q356 %s %s %s H%s Q4 %s 4 %s Z" % (
        f(4 + r), f(4 + r), f(356 - r), f(4 + r), f(y1 - q), f(y1), f(356 - q), f(y1), f(4 + q), f(y1), f(y1 - q)))


def lip(s, base, edge, seed, r=34, hard=False):
    """Front face below the top face: darker, lit less, with a few vertical grooves."""
    rnd = random.Random(5000 + seed)
    front = darken(base, 0.32)
    s.rect(4, 4, T - 8, TH - 8, r, s.lin([(0, lighten(front, 0.1)), (0.55, front), (1, darken(front, 0.35))],
                                       0, T - 20, 0, TH), darken(edge, 0.1), 7)
    # a soft shade right under the fold, a darker foot, light on the left edge
    s.rect(10, T, T - 20, 26, 8, darken(front, 0.3), None, 0, 0.35)
    s.path("M20 %s V%s" % (f(T + 24), f(TH - 40)), "none", lighten(front, 0.3), 6, 0.35)
    s.path("M%s %s Q340 %s 350 %s" % (f(40), f(TH - 12), f(TH - 12), f(TH - 40)), "none", darken(front, 0.45), 8, 0.5)
    if hard:
        return front
    for _ in range(4):
        x = rnd.uniform(50, 310)
        y0 = T + rnd.uniform(26, 46)
        s.path("M%s %s q%s %s %s %s" % (f(x), f(y0), f(rnd.uniform(-8, 8)), f(30), f(rnd.uniform(-10, 10)),
                                        f(rnd.uniform(50, TH - 30 - y0))), "none", darken(front, 0.3), 5, 0.6)
    for _ in range(3):
        x, y, rr = rnd.uniform(50, 310), rnd.uniform(T + 50, TH - 40), rnd.uniform(8, 14)
        s.path(blob(x, y, rr, 6, rnd.random(), 0.2), lighten(front, 0.12), darken(front, 0.35), 3)
    return front


def tile_base(s, base, edge, seed, rim=0.3):
    lip(s, base, edge, seed)
    s.path(face_path(34), s.lin([(0, lighten(base, 0.18)), (0.5, base), (1, darken(base, 0.22))], 0, 0, T, T),
           darken(edge, 0.1), 7)
    # lit rim top-left, shade bottom-right
    s.path("M30 22 H330", "none", lighten(base, 0.45), 8, rim)
    s.path("M22 34 V320", "none", lighten(base, 0.35), 6, rim * 0.8)
    s.path("M40 340 H322 Q338 338 340 322 V60", "none", darken(base, 0.35), 8, 0.35)


def pebbles(s, rnd, n, colors, rmin, rmax, area=(40, 40, 320, 320), outline=None):
    placed = []
    tries = 0
    while len(placed) < n and tries < 400:
        tries += 1
        r = rnd.uniform(rmin, rmax)
        x = rnd.uniform(area[0] + r, area[2] - r)
        y = rnd.uniform(area[1] + r, area[3] - r)
        if any((x - a) ** 2 + (y - b) ** 2 < (r + c + 10) ** 2 for a, b, c in placed):
            continue
        placed.append((x, y, r))
        c = rnd.choice(colors)
        s.path(blob(x, y, r, 7, rnd.random(), 0.2), s.shade(c, (x - r, y - r, x + r, y + r), 0.3, 0.3),
               outline or darken(c, 0.45), 4)
        s.ellipse(x - r * 0.3, y - r * 0.35, r * 0.35, r * 0.2, "#ffffff", None, 0, 0.35, -30)
    return placed


def specks(s, rnd, n, color, op=0.5, rmax=7):
    for _ in range(n):
        s.circle(rnd.uniform(40, 320), rnd.uniform(40, 320), rnd.uniform(2.5, rmax), color, None, 0, op)


def roots(s, rnd, n, color):
    for _ in range(n):
        x = rnd.uniform(70, 290)
        y = rnd.uniform(60, 120)
        d = "M%s %s" % (f(x), f(y))
        for k in range(3):
            x2 = x + rnd.uniform(-50, 50)
            y2 = y + rnd.uniform(40, 70)
            d += " Q%s %s %s %s" % (f((x + x2) / 2 + rnd.uniform(-30, 30)), f((y + y2) / 2), f(x2), f(y2))
            x, y = x2, y2
        s.path(d, "none", darken(color, 0.35), 11, 0.9)
        s.path(d, "none", color, 6)


def strata(s, rnd, colors, n=4):
    y = 70
    for i in range(n):
        c = colors[i % len(colors)]
        h = rnd.uniform(18, 34)
        w1, w2 = rnd.uniform(-14, 14), rnd.uniform(-14, 14)
        d = "M12 %s C120 %s 240 %s 348 %s L348 %s C240 %s 120 %s 12 %s Z" % (
            f(y), f(y + w1), f(y + w2), f(y), f(y + h), f(y + h + w2), f(y + h + w1), f(y + h))
        s.path(d, c, None, 0, 0.55)
        y += h + rnd.uniform(36, 60)


def cracks(s, rnd, n, color, width=6):
    for _ in range(n):
        x, y = rnd.uniform(60, 300), rnd.uniform(60, 300)
        d = "M%s %s" % (f(x), f(y))
        a = rnd.uniform(0, 2 * math.pi)
        for k in range(3):
            a += rnd.uniform(-0.8, 0.8)
            ln = rnd.uniform(25, 50)
            x = min(330, max(30, x + ln * math.cos(a)))
            y = min(330, max(30, y + ln * math.sin(a)))
            d += " L%s %s" % (f(x), f(y))
        s.path(d, "none", color, width)


def crystal(s, x, y, h, w, color, rot=0, glow=True):
    def draw():
        if glow:
            s.circle(x, y - h * 0.4, h * 0.9, s.rad([(0, color, 0.55), (1, color, 0)], x, y - h * 0.4, h * 0.9))
        s.poly([(x - w, y), (x - w, y - h * 0.7), (x, y - h), (x + w, y - h * 0.7), (x + w, y)],
               s.shade(color, (x - w, y - h, x + w, y), 0.5, 0.3), darken(color, 0.6), 4)
        s.poly([(x, y - h), (x + w, y - h * 0.7), (x + w, y), (x, y)], darken(color, 0.2), None, 0, 0.5)
        s.line(x - w * 0.5, y - h * 0.65, x - w * 0.5, y - h * 0.15, "#ffffff", 4, 0.7)
    if rot:
        s.group("rotate(%s %s %s)" % (f(rot), f(x), f(y)), draw)
    else:
        draw()


def grass_top(s, rnd, flowers=False):
    d = "M4 38 Q4 4 38 4 H322 Q356 4 356 38 V78"
    x = 356
    while x > 4:
        x2 = max(4, x - rnd.uniform(22, 34))
        d += " Q%s %s %s %s" % (f((x + x2) / 2), f(rnd.uniform(108, 124)), f(x2), f(rnd.uniform(72, 84)))
        x = x2
    d += " Z"
    s.path(d, s.lin([(0, "#9be25a"), (0.6, "#62b83a"), (1, "#3f8f2a")], 0, 0, 0, 120), "#2f6b1f", 7)
    s.path("M36 22 H324", "none", "#d6ff9a", 8, 0.6)
    for _ in range(7):
        bx = rnd.uniform(40, 320)
        s.path("M%s 60 q6 -22 14 -28" % f(bx), "none", "#c7f58a", 5, 0.8)
    if flowers:
        for _ in range(3):
            fx, fy = rnd.uniform(50, 310), rnd.uniform(40, 70)
            c = rnd.choice(["#ff6fa3", "#ffd94a", "#ffffff"])
            for k in range(5):
                a = 2 * math.pi * k / 5
                s.circle(fx + 9 * math.cos(a), fy + 9 * math.sin(a), 7, c, darken(c, 0.4), 2)
            s.circle(fx, fy, 5, "#ffb02e")


def make_tile(kind):
    s = Svg(T, TH)
    rnd = random.Random(1000 + kind)
    if kind in (1, 2, 3):
        base = ["#b8773f", "#ad6d38", "#c07f45"][kind - 1]
        tile_base(s, base, "#6e3f1c", kind)
        specks(s, rnd, 14, "#7a4522", 0.5)
        if kind == 3:
            roots(s, rnd, 3, "#e3b27a")
        pebbles(s, rnd, 3 if kind != 3 else 2, ["#d9b48a", "#c9a27a", "#e6c9a1"], 14, 24, (40, 150, 320, 320))
        grass_top(s, rnd, flowers=(kind == 2))
    elif kind in (4, 5, 6):
        base = ["#a8683a", "#97592f", "#b07142"][kind - 4]
        tile_base(s, base, "#5f3418", kind)
        specks(s, rnd, 18, darken(base, 0.3), 0.55)
        if kind == 5:
            roots(s, rnd, 3, "#dca872")
            pebbles(s, rnd, 2, ["#d7b28a"], 14, 20)
        elif kind == 6:
            pebbles(s, rnd, 6, ["#cfc2b0", "#b7a99a", "#ddb98e"], 18, 34)
        else:
            pebbles(s, rnd, 4, ["#d9b48a", "#c49a70"], 14, 26)
    elif kind == 7:
        base = "#9c7a55"
        tile_base(s, base, "#57401f", kind)
        pebbles(s, rnd, 16, ["#c8b9a0", "#a99a84", "#d8c8ac", "#8a7b68"], 10, 22)
    elif kind == 8:
        base = "#c97b3c"
        tile_base(s, base, "#74401a", kind)
        strata(s, rnd, ["#e39b58", "#a85f2a", "#efb070"], 4)
        specks(s, rnd, 10, "#8a4a1e", 0.4)
        pebbles(s, rnd, 2, ["#f0c48c"], 12, 18)
    elif kind in (15, 16, 17):
        base = ["#8e4a3a", "#7c3f36", "#9a5540"][kind - 15]
        tile_base(s, base, "#3f1c16", kind)
        if kind == 15:
            strata(s, rnd, ["#a85c46", "#6b332b"], 4)
            pebbles(s, rnd, 3, ["#c27a5a", "#b06a4e"], 16, 26)
        elif kind == 16:
            cracks(s, rnd, 3, darken(base, 0.45), 6)
            pebbles(s, rnd, 4, ["#b9735a", "#d08c6a"], 14, 24)
        else:
            pebbles(s, rnd, 5, ["#c98a62", "#a4604a", "#e0a070"], 14, 28)
            specks(s, rnd, 12, "#f0c090", 0.35, 5)
    elif kind in (9, 10, 11):
        base = ["#4d4a6b", "#433f5e", "#57506f"][kind - 9]
        tile_base(s, base, "#1d1a30", kind)
        if kind == 9:
            strata(s, rnd, ["#625e86", "#38344f"], 4)
            pebbles(s, rnd, 3, ["#7a76a0", "#6a6690"], 14, 24)
        elif kind == 10:
            cracks(s, rnd, 3, "#24203a", 6)
            for _ in range(3):
                crystal(s, rnd.uniform(80, 280), rnd.uniform(140, 300), rnd.uniform(50, 70), 14, "#7fc8ff",
                        rnd.uniform(-30, 30))
        else:
            pebbles(s, rnd, 5, ["#8580aa", "#6d6892", "#9a94c0"], 14, 28)
            specks(s, rnd, 10, "#b8b2e6", 0.35, 5)
    elif kind in (12, 13, 14):
        base = ["#3a2550", "#2c1f45", "#43214a"][kind - 12]
        tile_base(s, base, "#140a22", kind, 0.22)
        if kind == 12:
            for _ in range(4):
                crystal(s, rnd.uniform(70, 290), rnd.uniform(150, 310), rnd.uniform(60, 100), 16, "#3fe0d0",
                        rnd.uniform(-35, 35))
        elif kind == 13:
            # glowing magma veins
            for _ in range(2):
                x, y = rnd.uniform(40, 100), rnd.uniform(60, 300)
                d = "M%s %s" % (f(x), f(y))
                while x < 320:
                    x += rnd.uniform(40, 70)
                    y = min(320, max(40, y + rnd.uniform(-50, 50)))
                    d += " L%s %s" % (f(min(x, 325)), f(y))
                s.path(d, "none", "#ff5a1f", 22, 0.35)
                s.path(d, "none", "#ff8a2f", 11)
                s.path(d, "none", "#ffe08a", 4)
            pebbles(s, rnd, 3, ["#5a3a70", "#4a2f60"], 14, 24)
        else:
            # alien spores
            for _ in range(6):
                x, y, r = rnd.uniform(60, 300), rnd.uniform(60, 300), rnd.uniform(12, 24)
                s.circle(x, y, r * 2.2, s.rad([(0, "#c77dff", 0.6), (1, "#c77dff", 0)], x, y, r * 2.2))
                s.circle(x, y, r, s.shade("#b36bff", (x - r, y - r, x + r, y + r), 0.5, 0.3), "#4b1e73", 4)
                s.circle(x - r * 0.3, y - r * 0.3, r * 0.3, "#ffffff", None, 0, 0.6)
    elif kind in (18, 19):
        base = "#8a8f99" if kind == 18 else "#6d7380"
        front = lip(s, base, "#262a33", kind, 26, hard=True)
        for x in (90, 180, 270):  # block seams of the front face
            s.line(x, T + 30, x, TH - 30, darken(front, 0.4), 6, 0.7)
        if kind == 19:
            for x in (45, 135, 225, 315):
                s.circle(x, T + 70, 9, lighten(front, 0.35), "#262a33", 4)
        s.path(face_path(26), s.lin([(0, lighten(base, 0.3)), (0.5, base), (1, darken(base, 0.35))], 0, 0, T, T),
               "#262a33", 9)
        # chunky bevel
        s.path("M20 40 Q20 20 40 20 H320 Q340 20 340 40 L300 80 H80 Q60 80 60 100 Z", lighten(base, 0.35), None, 0, 0.5)
        s.path("M340 320 Q340 340 320 340 H40 Q20 340 20 320 L60 280 H280 Q300 280 300 260 L300 80 L340 40 Z",
               darken(base, 0.3), None, 0, 0.55)
        s.rect(60, 80, 240, 200, 18, s.lin([(0, lighten(base, 0.12)), (1, darken(base, 0.12))], 60, 80, 300, 280),
               darken(base, 0.45), 5)
        if kind == 18:
            s.path("M120 90 L150 150 L130 190 L170 250 L160 278", "none", "#2a2e38", 9)
            s.path("M150 150 L210 140 L240 180", "none", "#2a2e38", 7)
            s.path("M124 96 L152 150", "none", lighten(base, 0.5), 3, 0.6)
        else:
            for (x, y) in [(95, 115), (265, 115), (95, 245), (265, 245)]:
                s.circle(x, y, 15, s.shade("#b9c0cc", (x - 15, y - 15, x + 15, y + 15), 0.5, 0.4), "#262a33", 5)
                s.circle(x - 4, y - 4, 4, "#ffffff", None, 0, 0.8)
            s.path("M150 120 L175 170 L160 210 L195 260", "none", "#2a2e38", 8)
            pebbles(s, rnd, 2, ["#b39a7a"], 14, 18, (110, 120, 250, 250), "#262a33")
        s.path("M44 32 H316", "none", "#ffffff", 6, 0.45)
    s.save("tiles/%d.svg" % kind)


# ---------------------------------------------------------------------------
W, H = 1080, 1920


def clouds(s, rnd, n, y0, y1, color, op):
    for _ in range(n):
        x, y, r = rnd.uniform(0, W), rnd.uniform(y0, y1), rnd.uniform(50, 90)
        d = ""
        for k in range(4):
            cx = x + (k - 1.5) * r * 0.8
            cy = y - (r * 0.35 if k in (1, 2) else 0)
            s.circle(cx, cy, r * (0.8 if k in (1, 2) else 0.6), color, None, 0, op)
        s.rect(x - r * 1.8, y - r * 0.2, r * 3.6, r * 0.7, r * 0.35, color, None, 0, op)


def hills(s, y, amp, color, seed, edge=None):
    rnd = random.Random(seed)
    d = "M0 %s" % f(y)
    x = 0
    while x < W:
        x2 = x + rnd.uniform(180, 300)
        d += " Q%s %s %s %s" % (f((x + x2) / 2), f(y - rnd.uniform(amp * 0.5, amp * 1.4)), f(x2), f(y + rnd.uniform(-amp * 0.2, amp * 0.2)))
        x = x2
    d += " V%s H0 Z" % f(H)
    s.path(d, color, edge, 6 if edge else 0)


def backwall(s, rnd, y0, c_top, c_bot, rock_colors, deco):
    s.rect(0, y0, W, H - y0, 0, s.lin([(0, c_top), (1, c_bot)], 0, y0, 0, H))
    # faint strata
    y = y0 + 80
    while y < H:
        h = rnd.uniform(30, 70)
        s.path("M0 %s C360 %s 720 %s 1080 %s V%s C720 %s 360 %s 0 %s Z" % (
            f(y), f(y + rnd.uniform(-30, 30)), f(y + rnd.uniform(-30, 30)), f(y), f(y + h),
            f(y + h + rnd.uniform(-30, 30)), f(y + h + rnd.uniform(-30, 30)), f(y + h)), "#000000", None, 0, 0.08)
        y += h + rnd.uniform(90, 160)
    for _ in range(26):
        x, yy, r = rnd.uniform(0, W), rnd.uniform(y0 + 60, H - 20), rnd.uniform(14, 40)
        c = rnd.choice(rock_colors)
        s.path(blob(x, yy, r, 7, rnd.random()), c, darken(c, 0.4), 4, 0.6)
    deco(s, rnd)


def make_bg(n):
    s = Svg(W, H)
    rnd = random.Random(77 + n)
    horizon = 560
    if n == 1:
        s.rect(0, 0, W, horizon + 40, 0, s.lin([(0, "#4fb6f2"), (0.7, "#a8e3ff"), (1, "#e6f7ff")], 0, 0, 0, horizon))
        s.circle(850, 170, 160, s.rad([(0, "#fff7c2", 0.9), (1, "#fff7c2", 0)], 850, 170, 160))
        s.circle(850, 170, 70, "#fff2a0", "#ffd24a", 6)
        clouds(s, rnd, 5, 120, 380, "#ffffff", 0.9)
        hills(s, horizon - 40, 120, "#8fd16a", 5, None)
        hills(s, horizon, 70, "#5cb23e", 6, "#3a7f29")
        backwall(s, rnd, horizon + 60, "#7a4a28", "#3e2414", ["#9a6a44", "#5e3a20", "#b08058"],
                 lambda s, r: None)
        s.rect(0, horizon + 20, W, 60, 0, s.lin([(0, "#5cb23e"), (1, "#7a4a28")], 0, horizon + 20, 0, horizon + 80))
    elif n == 2:
        s.rect(0, 0, W, horizon + 40, 0, s.lin([(0, "#3b3f8f"), (0.55, "#e0729a"), (1, "#ffc27a")], 0, 0, 0, horizon))
        s.circle(300, 420, 200, s.rad([(0, "#ffd68a", 0.9), (1, "#ffd68a", 0)], 300, 420, 200))
        s.circle(300, 430, 90, "#ffb35a", "#e07a3a", 6)
        clouds(s, rnd, 4, 120, 330, "#ffd0e0", 0.55)
        hills(s, horizon - 30, 130, "#8a4f7a", 8, None)
        hills(s, horizon, 60, "#6a3a5a", 9, "#3a1e36")

        def deco(s, r):
            for _ in range(9):  # stalactites
                x = r.uniform(40, 1040)
                y = r.uniform(800, 1800)
                h = r.uniform(60, 140)
                s.poly([(x - 26, y), (x + 26, y), (x, y + h)], "#4a2c3a", "#2a1620", 4, 0.8)
            for _ in range(10):  # glow mushrooms
                x, y = r.uniform(40, 1040), r.uniform(760, 1880)
                s.circle(x, y - 18, 60, s.rad([(0, "#7affc8", 0.45), (1, "#7affc8", 0)], x, y - 18, 60))
                s.rect(x - 6, y - 20, 12, 30, 5, "#e8ffe8", "#2a4a3a", 3)
                s.path("M%s %s Q%s %s %s %s Z" % (f(x - 26), f(y - 16), f(x), f(y - 56), f(x + 26), f(y - 16)),
                       "#5af0b0", "#1e5a46", 4)
        backwall(s, rnd, horizon + 60, "#6a3f38", "#231820", ["#8a5a50", "#4a2e30", "#a0705e"], deco)
        s.rect(0, horizon + 20, W, 60, 0, s.lin([(0, "#6a3a5a"), (1, "#6a3f38")], 0, horizon + 20, 0, horizon + 80))
    else:
        s.rect(0, 0, W, horizon + 40, 0, s.lin([(0, "#07081f"), (0.7, "#1d1650"), (1, "#3a2470")], 0, 0, 0, horizon))
        for _ in range(60):
            x, y = rnd.uniform(0, W), rnd.uniform(0, horizon - 80)
            s.circle(x, y, rnd.uniform(1.5, 4), "#ffffff", None, 0, rnd.uniform(0.4, 1))
        for _ in range(5):
            s.sparkle(rnd.uniform(40, 1040), rnd.uniform(40, 400), rnd.uniform(10, 18), "#ffffff", 0.9)
        s.path("M-40 260 C200 120 420 330 640 180 S 960 120 1120 220", "none", "#5affc8", 70, 0.16)
        s.path("M-40 300 C220 170 420 380 660 230 S 960 170 1120 270", "none", "#b07aff", 50, 0.14)
        s.circle(200, 150, 60, "#f2f0ff", "#b8b0e6", 6)
        s.circle(222, 136, 48, "#1d1650")
        hills(s, horizon - 20, 120, "#2a1c5a", 12, None)
        hills(s, horizon, 60, "#1e1440", 13, "#0c0820")

        def deco(s, r):
            for _ in range(12):
                crystal(s, r.uniform(40, 1040), r.uniform(800, 1880), r.uniform(70, 150), r.uniform(16, 30),
                        r.choice(["#3fe0d0", "#b36bff", "#ff7ad9"]), r.uniform(-30, 30))
            for _ in range(3):
                x, y = r.uniform(100, 980), r.uniform(900, 1800)
                s.circle(x, y, 180, s.rad([(0, "#ff6a2f", 0.35), (1, "#ff6a2f", 0)], x, y, 180))
        backwall(s, rnd, horizon + 60, "#3a2552", "#0e0818", ["#5a3a78", "#2a1a40", "#6a4a8a"], deco)
        s.rect(0, horizon + 20, W, 60, 0, s.lin([(0, "#1e1440"), (1, "#3a2552")], 0, horizon + 20, 0, horizon + 80))
    s.save("bg/bg_%d.svg" % n)


if __name__ == "__main__":
    import os
    os.chdir(os.path.dirname(os.path.abspath(__file__)))
    for k in range(1, 20):
        make_tile(k)
    for n in (1, 2, 3):
        make_bg(n)
