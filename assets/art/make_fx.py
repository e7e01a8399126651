"""Effects: blast, crack, breaking stones, golden rush, flying icon, level up, return to surface,
sprint and drill dust."""
import math
import random
from svglib import *

# breaking-stone colours: 0 hard rock, 1 topsoil, 2 clay, 3 rust rock, 4 deep slate, 5 strange deep
STONE = [("#8a8f99", "#262a33"), ("#a8683a", "#5f3418"), ("#c97b3c", "#74401a"),
         ("#8e4a3a", "#3f1c16"), ("#4d4a6b", "#1d1a30"), ("#3a2550", "#140a22")]
GLOW5 = "#3fe0d0"


def boom():
    s = Svg(400, 400)
    rnd = random.Random(5)
    s.circle(200, 200, 196, s.rad([(0, "#fff6b0", 0.9), (0.5, "#ff9a2e", 0.5), (1, "#ff5a1f", 0)], 200, 200, 196))
    pts = []
    for k in range(16):
        a = 2 * math.pi * k / 16
        r = 170 if k % 2 == 0 else 105
        r *= rnd.uniform(0.88, 1.08)
        pts.append((200 + r * math.cos(a), 200 + r * math.sin(a)))
    s.poly(pts, s.rad([(0, "#fff3a0"), (0.5, "#ffb02e"), (1, "#ff5a1f")], 200, 200, 170), "#a02a10", 8)
    s.path(blob(200, 200, 80, 9, 2, 0.2), s.rad([(0, "#ffffff"), (1, "#ffe27a")], 190, 190, 80))
    for k in range(7):
        a = 2 * math.pi * k / 7 + 0.3
        x, y = 200 + 150 * math.cos(a), 200 + 150 * math.sin(a)
        s.path(blob(x, y, 26, 7, k), "#6a5a5a", "#2c1e16", 5, 0.85)
        s.circle(x - 8, y - 8, 8, "#ffffff", None, 0, 0.25)
    s.save("fx/boom.svg")


def crack():
    s = Svg(360, 360)
    d = "M180 170 L120 60 M180 170 L60 150 M180 170 L90 280 M180 170 L240 320 M180 170 L300 230 M180 170 L270 70 M120 60 L80 30 M120 60 L150 20 M90 280 L40 300 M300 230 L340 200 M270 70 L320 50"
    s.path(d, "none", "#ffffff", 14, 0.35)
    s.path(d, "none", "#1a120c", 8)
    s.circle(180, 170, 22, "#1a120c", None, 0, 0.8)
    s.save("fx/break.svg")


def stone_particle(i):
    s = Svg(300, 300)
    rnd = random.Random(40 + i)
    base, edge = STONE[i]
    s.circle(150, 150, 120, s.rad([(0, lighten(base, 0.5), 0.35), (1, base, 0)], 150, 150, 120))
    for k in range(9):
        a = 2 * math.pi * k / 9 + rnd.uniform(-0.2, 0.2)
        d = rnd.uniform(40, 120)
        x, y, r = 150 + d * math.cos(a), 150 + d * math.sin(a), rnd.uniform(12, 26)
        c = rnd.choice([base, lighten(base, 0.15), darken(base, 0.1)])
        s.path(blob(x, y, r, 5, rnd.random(), 0.3), s.shade(c, (x - r, y - r, x + r, y + r), 0.35, 0.3), edge, 5)
        if i == 5 and k % 3 == 0:
            s.circle(x, y, r * 0.4, GLOW5)
    for k in range(10):
        a = rnd.uniform(0, 2 * math.pi)
        d = rnd.uniform(20, 140)
        s.circle(150 + d * math.cos(a), 150 + d * math.sin(a), rnd.uniform(3, 7), lighten(base, 0.3), None, 0, 0.8)
    s.save("fx/stone_particle_%d.svg" % i)


def gold_change():
    s = Svg(160, 160)
    s.circle(80, 80, 78, s.rad([(0, "#fff6b0", 0.9), (1, "#ffb000", 0)], 80, 80, 78))
    s.circle(80, 80, 34, s.rad([(0, "#ffffff"), (0.5, "#ffe27a"), (1, "#f5a800")], 72, 72, 40), GOLD_INK, 5)
    s.sparkle(80, 80, 26, "#ffffff")
    s.save("fx/gold_change_1.svg")
    s = Svg(360, 360)
    s.circle(180, 180, 176, s.rad([(0, "#fff6b0", 0.7), (0.6, "#ffc83a", 0.25), (1, "#ffb000", 0)], 180, 180, 176))
    s.circle(180, 180, 130, "none", "#ffe27a", 16, 0.9)
    s.circle(180, 180, 130, "none", "#ffffff", 5)
    for k in range(12):
        a = 2 * math.pi * k / 12
        s.line(180 + 60 * math.cos(a), 180 + 60 * math.sin(a), 180 + 110 * math.cos(a), 180 + 110 * math.sin(a), "#ffe27a", 10)
    for x, y, r in ((180, 40, 24), (310, 160, 18), (70, 280, 20), (260, 300, 14), (60, 90, 14)):
        s.sparkle(x, y, r, "#ffffff")
    s.save("fx/gold_change_2.svg")


def fish_icon():
    s = Svg(160, 160)
    s.circle(80, 80, 76, s.rad([(0, "#ffffff", 0.9), (0.6, "#fff2c0", 0.5), (1, "#ffe27a", 0)], 80, 80, 76))
    s.circle(80, 80, 46, "#ffffff", "#f5c542", 6, 0.85)
    s.sparkle(120, 36, 14, "#ffffff")
    s.save("fx/fish_icon.svg")


def levelup():
    s = Svg(300, 300)
    s.circle(150, 150, 146, s.rad([(0, "#d8ffb0", 0.8), (1, "#7aff5a", 0)], 150, 150, 146))
    for k in range(12):
        a = 2 * math.pi * k / 12
        s.poly([(150, 150), (150 + 150 * math.cos(a - 0.09), 150 + 150 * math.sin(a - 0.09)),
                (150 + 150 * math.cos(a + 0.09), 150 + 150 * math.sin(a + 0.09))], "#ffffff", None, 0, 0.35)
    s.path("M150 40 L240 140 H190 V250 H110 V140 H60 Z", s.lin([(0, "#b8ff6a"), (1, "#2fa83a")], 0, 40, 0, 250), "#1e5a1e", 9)
    s.path("M150 62 L206 124", "none", "#ffffff", 8, 0.6)
    for x, y, r in ((60, 60, 18), (250, 80, 14), (240, 240, 16), (60, 230, 12)):
        s.sparkle(x, y, r, "#fffbe0")
    s.save("fx/LevelUp.svg")


def teleport():
    s = Svg(300, 300)  # return1: charge-up swirl
    s.circle(150, 150, 146, s.rad([(0, "#bff6ff", 0.7), (0.7, "#4ad0ff", 0.3), (1, "#4ad0ff", 0)], 150, 150, 146))
    for k, r in enumerate((130, 100, 70)):
        s.path("M%s 150 A%s %s 0 0 1 %s 150" % (f(150 - r), f(r), f(r * 0.4), f(150 + r)), "none", "#ffffff", 10 - k * 2, 0.9)
        s.path("M%s 150 A%s %s 0 0 1 %s 150" % (f(150 + r), f(r), f(r * 0.4), f(150 - r)), "none", "#4ad0ff", 8 - k * 2, 0.8)
    for x, y in ((60, 70), (240, 90), (90, 250), (230, 230), (150, 30)):
        s.sparkle(x, y, 14, "#ffffff")
    s.save("fx/return1.svg")
    s = Svg(240, 1200)  # returnup: beam shooting to the surface
    s.rect(20, 0, 200, 1200, 100, s.lin([(0, "#4ad0ff", 0), (0.3, "#4ad0ff", 0.5), (1, "#bff6ff", 0.9)], 0, 0, 0, 1200))
    s.rect(80, 0, 80, 1200, 40, s.lin([(0, "#ffffff", 0), (0.4, "#ffffff", 0.8), (1, "#ffffff")], 0, 0, 0, 1200))
    for y in range(120, 1200, 160):
        s.sparkle(50 + (y * 37) % 140, y, 14, "#ffffff")
    s.save("fx/returnup.svg")
    s = Svg(300, 300)  # return2: landing ring
    s.ellipse(150, 230, 140, 44, s.rad([(0, "#bff6ff", 0.8), (1, "#4ad0ff", 0)], 150, 230, 140))
    s.ellipse(150, 230, 120, 34, "none", "#ffffff", 8)
    s.ellipse(150, 230, 90, 24, "none", "#4ad0ff", 6)
    s.rect(70, 20, 160, 210, 60, s.lin([(0, "#4ad0ff", 0), (1, "#bff6ff", 0.6)], 0, 20, 0, 230))
    for x, y in ((60, 120), (240, 100), (150, 50)):
        s.sparkle(x, y, 14, "#ffffff")
    s.save("fx/return2.svg")


def sprint():
    s = Svg(300, 400)  # drawn above the driller as it rushes downward
    s.path("M70 400 Q150 -40 230 400 Z", s.lin([(0, "#ffe27a", 0), (0.6, "#ffb02e", 0.55), (1, "#ff5a1f", 0.8)], 0, 0, 0, 400))
    s.path("M110 400 Q150 80 190 400 Z", s.lin([(0, "#ffffff", 0), (1, "#ffffff", 0.9)], 0, 80, 0, 400))
    for x, y0, y1, w in ((40, 60, 260, 8), (260, 40, 280, 8), (80, 0, 160, 6), (220, 10, 170, 6), (20, 200, 360, 5), (280, 190, 350, 5)):
        s.line(x, y0, x, y1, "#ffffff", w, 0.8)
    s.save("fx/sprint.svg")


def dust():
    rnd = random.Random(9)
    for name, ang in (("down", 90), ("left", 180), ("right", 0)):
        s = Svg(300, 300)
        # puffs spray back from the drill tip, which sits at the middle of the frame
        a0 = math.radians(ang + 180)
        for k in range(8):
            a = a0 + rnd.uniform(-0.9, 0.9)
            d = rnd.uniform(30, 120)
            x, y, r = 150 + d * math.cos(a), 150 + d * math.sin(a), rnd.uniform(16, 34) * (1 - d / 300)
            s.path(blob(x, y, r, 7, rnd.random(), 0.15), "#e8dccb", "#8a7a66", 4, 0.85)
            s.circle(x - r * 0.3, y - r * 0.3, r * 0.35, "#ffffff", None, 0, 0.5)
        s.save("fx/dust_%s.svg" % name)
    mats = ["#b8773f", "#8a8f99", "#c97b3c", "#8e4a3a", "#57506f", "#6a3a90"]
    for i, c in enumerate(mats):
        s = Svg(64, 64)
        s.path(blob(32, 32, 24, 6, i, 0.25), s.shade(c, (8, 8, 56, 56), 0.4, 0.3), darken(c, 0.5), 4)
        s.circle(25, 24, 6, "#ffffff", None, 0, 0.45)
        if i == 5:
            s.circle(38, 38, 6, GLOW5)
        s.save("fx/dust_mat_%d.svg" % i)


if __name__ == "__main__":
    import os
    os.chdir(os.path.dirname(os.path.abspath(__file__)))
    boom(); crack(); gold_change(); fish_icon(); levelup(); teleport(); sprint(); dust()
    for i in range(6):
        stone_particle(i)
