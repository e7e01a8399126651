"""The five driller robots as layered parts sharing one 300x300 frame.

Pivots (frame pixels): body (150, 150), head (150, 100), drill (150, 212), drill_side (206, 160),
arm_l (84, 140), arm_r (216, 140), track (150, 170).
"""
import math
from svglib import *

R = 300
W = 7

LOOK = {
    1: dict(body="#f29a2e", trim="#ffd23a", metal="#9aa6b8", drill="#c8d0dc", tread="#3a3f4a", glass="#4ad0ff"),
    2: dict(body="#f5c542", trim="#fff1a8", metal="#e0a82a", drill="#ffd84a", tread="#8a5a10", glass="#ff5a8a"),
    3: dict(body="#e0402f", trim="#ffd23a", metal="#4a4f5a", drill="#3a3f4a", tread="#2a2e38", glass="#ffb02e"),
    4: dict(body="#3fc8b4", trim="#e8fff8", metal="#8fd8f0", drill="#bfefff", tread="#2a5a66", glass="#e8fff8"),
    5: dict(body="#5a4a8a", trim="#4affff", metal="#3a3f55", drill="#7a86a8", tread="#1e2030", glass="#4affff"),
}


def track(s, n, L):
    big = n == 5
    for x in ((36, 226) if not big else (24, 224)):
        w = 40 if not big else 52
        s.rect(x, 120, w, 112, 20, s.shade(L["tread"], (x, 120, x + w, 232), 0.3, 0.3), INK, W)
        for y in range(136, 226, 16):
            s.line(x + 6, y, x + w - 6, y, lighten(L["tread"], 0.3), 5, 0.8)
        s.circle(x + w / 2, 138, 10, L["metal"], INK, 4)
        s.circle(x + w / 2, 214, 10, L["metal"], INK, 4)
        if n == 4:
            s.path("M%s 170 q10 -12 20 0 t20 0" % f(x), "none", "#ffffff", 5, 0.9)


def body(s, n, L):
    if n == 5:
        s.rect(58, 96, 184, 126, 30, s.shade(L["body"], (58, 96, 242, 222), 0.35, 0.35), INK, W)
        s.rect(84, 120, 132, 40, 12, "#2a2540", INK, 5)
        s.circle(150, 140, 34, s.rad([(0, "#ffffff"), (0.4, L["trim"]), (1, L["trim"], 0)], 150, 140, 34))
        s.circle(150, 140, 16, "#ffffff", INK, 4)
        for x in (72, 228):
            s.circle(x, 110, 8, "#9aa6c8", INK, 3)
        s.path("M80 180 H220", "none", L["trim"], 6, 0.8)
        s.path("M76 108 Q90 100 110 100", "none", "#ffffff", 6, 0.5)
        return
    s.rect(70, 100, 160, 112, 28, s.shade(L["body"], (70, 100, 230, 212), 0.4, 0.3), INK, W)
    s.rect(70, 176, 160, 22, 4, L["trim"] if n != 3 else "#2a2e38", INK, 5)
    if n == 3:
        for x in range(74, 226, 24):
            s.poly([(x, 198), (x + 12, 198), (x + 24, 176), (x + 12, 176)], L["trim"])
        s.rect(70, 176, 160, 22, 4, "none", INK, 5)
        s.circle(150, 138, 20, "#2a2e38", INK, 5)
        s.path("M138 138 L150 126 L162 138 L150 150 Z", "#ffd23a")
    elif n == 2:
        s.rect(70, 176, 160, 22, 4, s.shade("#fff1a8", (70, 176, 230, 198)), INK, 5)
        for x in (100, 150, 200):
            s.circle(x, 187, 6, "#ef2b4a", INK, 2)
        s.path(star_path(150, 138, 26, 12), "#ef2b4a", INK, 4)
        s.sparkle(206, 118, 12, "#ffffff")
    elif n == 4:
        s.circle(150, 140, 28, "#e8fff8", INK, 5)
        for k in range(4):
            a = math.radians(k * 90 + 20)
            s.path("M150 140 Q%s %s %s %s Z" % (f(150 + 30 * math.cos(a - 0.6)), f(140 + 30 * math.sin(a - 0.6)),
                                                  f(150 + 24 * math.cos(a + 0.4)), f(140 + 24 * math.sin(a + 0.4))), "#2a9a8a", INK, 3)
        s.circle(150, 140, 6, INK)
    else:
        s.rect(120, 120, 60, 40, 10, "#2a2e38", INK, 5)
        s.rect(128, 128, 20, 8, 3, "#7aff8a")
        s.rect(152, 128, 20, 8, 3, "#ffd23a")
        s.rect(128, 142, 44, 8, 3, "#4ad0ff")
    s.path("M86 110 Q100 104 124 104", "none", "#ffffff", 7, 0.55)


def head(s, n, L):
    if n == 3:  # bomb head
        s.path("M170 40 Q190 16 206 28", "none", "#8a6a3a", 7)
        s.sparkle(210, 24, 16, "#ffd23a")
        s.sparkle(210, 24, 8, "#ffffff")
        s.rect(138, 38, 28, 18, 4, "#4a4f5a", INK, 5)
        s.circle(150, 88, 44, s.shade("#3a3f4a", (106, 44, 194, 132), 0.35, 0.3), INK, W)
        s.rect(122, 78, 56, 22, 11, "#ffb02e", INK, 4)
        s.circle(136, 89, 5, INK)
        s.circle(164, 89, 5, INK)
        s.ellipse(128, 64, 12, 6, "#ffffff", None, 0, 0.5, -30)
        return
    if n == 5:
        for side in (-1, 1):
            s.path("M%s 70 Q%s 30 %s 20 Q%s 50 %s 84 Z" % (f(150 + side * 40), f(150 + side * 70), f(150 + side * 86),
                                                          f(150 + side * 60), f(150 + side * 56)), "#e8e4ff", INK, 5)
        s.rect(98, 50, 104, 62, 22, s.shade(L["body"], (98, 50, 202, 112), 0.4, 0.3), INK, W)
        s.rect(110, 72, 80, 16, 8, L["glass"], INK, 4)
        s.rect(110, 72, 80, 16, 8, s.rad([(0, "#ffffff", 0.9), (1, L["glass"], 0)], 150, 80, 40))
        return
    s.line(150, 50, 150, 26, INK, 6)
    if n == 4:
        s.ellipse(122, 22, 28, 8, "#e8fff8", INK, 4)
        s.ellipse(178, 22, 28, 8, "#e8fff8", INK, 4)
        s.circle(150, 22, 8, "#2a9a8a", INK, 4)
    elif n == 2:
        s.path("M116 52 L122 22 L136 40 L150 14 L164 40 L178 22 L184 52 Z", s.shade("#ffd84a", (116, 14, 184, 52)), INK, 5)
        s.circle(150, 24, 6, "#ef2b4a", INK, 2)
    else:
        s.circle(150, 22, 10, "#ff5a3a", INK, 4)
    s.rect(102, 46, 96, 66, 30, s.shade(L["body"], (102, 46, 198, 112), 0.45, 0.3), INK, W)
    s.rect(114, 60, 72, 38, 18, s.shade(L["glass"] if n != 4 else "#1e3a44", (114, 60, 186, 98), 0.4, 0.3), INK, 5)
    eye = "#1e2a44" if n != 4 else "#7affe8"
    s.circle(134, 79, 7, eye)
    s.circle(166, 79, 7, eye)
    s.ellipse(126, 68, 9, 4, "#ffffff", None, 0, 0.7, -20)


def arm(s, n, L, side):
    x0 = 84 if side < 0 else 216
    big = 1.25 if n == 5 else 1
    s.path("M%s 140 Q%s 110 %s 96" % (f(x0), f(x0 + side * 36 * big), f(x0 + side * 44 * big)), "none", INK, 22 * big)
    s.path("M%s 140 Q%s 110 %s 96" % (f(x0), f(x0 + side * 36 * big), f(x0 + side * 44 * big)), "none", L["metal"], 12 * big)
    s.circle(x0, 140, 12 * big, L["trim"] if n != 3 else "#ffd23a", INK, 5)
    hx, hy = x0 + side * 44 * big, 92
    s.circle(hx, hy, 14 * big, s.shade(L["body"], (hx - 14, hy - 14, hx + 14, hy + 14)), INK, 5)
    if n == 3 and side > 0:  # a spare bomb in hand
        s.circle(hx, hy - 24, 16, "#2a2e38", INK, 5)
        s.sparkle(hx + 10, hy - 44, 9, "#ffd23a")


def drill_shape(s, L, tipx, tipy, basex, basey, half, horizontal, n):
    if not horizontal:
        pts = [(basex - half, basey), (basex + half, basey), (tipx, tipy)]
        box = (basex - half, basey, basex + half, tipy)
    else:
        pts = [(basex, basey - half), (basex, basey + half), (tipx, tipy)]
        box = (basex, basey - half, tipx, basey + half)
    base = L["drill"]
    s.poly(pts, s.lin([(0, lighten(base, 0.4)), (0.45, base), (1, darken(base, 0.4))],
                      box[0], box[1], box[2] if not horizontal else box[0], box[3] if horizontal else box[1]) if False else
           s.lin([(0, lighten(base, 0.45)), (0.5, base), (1, darken(base, 0.35))],
                 (basex - half) if not horizontal else basex, basey if not horizontal else basey - half,
                 (basex + half) if not horizontal else basex, basey if not horizontal else basey + half), INK, W)
    # spiral grooves
    for k in range(1, 4):
        t = k / 4.0
        if not horizontal:
            y = basey + (tipy - basey) * t
            w = half * (1 - t)
            s.path("M%s %s L%s %s" % (f(basex - w), f(y - 8), f(basex + w), f(y + 6)), "none", darken(base, 0.5), 5)
        else:
            x = basex + (tipx - basex) * t
            w = half * (1 - t)
            s.path("M%s %s L%s %s" % (f(x - 8), f(basey - w), f(x + 6), f(basey + w)), "none", darken(base, 0.5), 5)
    if n == 5:
        if not horizontal:
            s.path("M%s %s L%s %s" % (f(basex), f(basey + 8), f(tipx), f(tipy - 18)), "none", L["trim"], 5, 0.9)
        else:
            s.path("M%s %s L%s %s" % (f(basex + 8), f(basey), f(tipx - 18), f(tipy)), "none", L["trim"], 5, 0.9)
    if n == 3:
        if not horizontal:
            s.path("M%s %s L%s %s" % (f(basex - half * 0.55), f(basey + 30), f(basex + half * 0.55), f(basey + 30)), "none", "#e0402f", 8)
        else:
            s.path("M%s %s L%s %s" % (f(basex + 30), f(basey - half * 0.55), f(basex + 30), f(basey + half * 0.55)), "none", "#e0402f", 8)


def drill(s, n, L):
    half = 44 if n != 5 else 56
    s.rect(150 - half - 8, 196, 2 * half + 16, 22, 8, s.shade(L["metal"], (100, 196, 200, 218)), INK, W)
    drill_shape(s, L, 150, 296, 150, 214, half, False, n)
    s.path("M%s 222 L%s 262" % (f(150 - half * 0.6), f(150 - half * 0.2)), "none", "#ffffff", 5, 0.6)


def drill_side(s, n, L):
    half = 40 if n != 5 else 50
    s.rect(210, 160 - half - 8, 22, 2 * half + 16, 8, s.shade(L["metal"], (210, 110, 232, 210)), INK, W)
    drill_shape(s, L, 298, 160, 228, 160, half, True, n)


PARTS = ["track", "arm_l", "arm_r", "body", "drill", "drill_side", "head"]


def draw_part(s, part, n, L):
    if part == "arm_l":
        arm(s, n, L, -1)
    elif part == "arm_r":
        arm(s, n, L, 1)
    else:
        globals()[part](s, n, L)


if __name__ == "__main__":
    import os
    os.chdir(os.path.dirname(os.path.abspath(__file__)))
    for n, L in LOOK.items():
        full = Svg(R, R)
        full.circle(150, 290, 1, "none")
        for part in PARTS:
            s = Svg(R, R)
            draw_part(s, part, n, L)
            if n == 2 and part == "body":
                s.sparkle(84, 104, 10, "#ffffff")
            s.save("robots/hero%d/%s.svg" % (n, part))
            if part != "drill_side":
                draw_part(full, part, n, L)
        if n == 2:
            for x, y, r in ((40, 60, 14), (262, 90, 12), (60, 250, 10)):
                full.sparkle(x, y, r, "#ffe27a")
        full.save("robots/hero%d/full.svg" % n)
