"""Buried items (normal and golden forms), garbage, the cash item and the treasure box."""
import math
import random
from svglib import *

S = 240
W = 7  # outline weight at item size


def hl(s, cx, cy, rx, ry, rot=-30, op=0.55):
    s.ellipse(cx, cy, rx, ry, "#ffffff", None, 0, op, rot)


def gem(s, cx, cy, r, base, n=6, top=0.55):
    """Faceted cut gem seen from the front."""
    pts = [(cx + r * math.cos(math.radians(-90 + 360 * i / n)), cy + r * math.sin(math.radians(-90 + 360 * i / n))) for i in range(n)]
    s.poly(pts, s.shade(base, (cx - r, cy - r, cx + r, cy + r), 0.45, 0.35), INK, W)
    inner = [(cx + (x - cx) * top, cy + (y - cy) * top) for x, y in pts]
    s.poly(inner, lighten(base, 0.25), darken(base, 0.35), 3)
    for (x, y), (ix, iy) in zip(pts, inner):
        s.line(x, y, ix, iy, darken(base, 0.35), 3)
    hl(s, cx - r * 0.3, cy - r * 0.35, r * 0.22, r * 0.1)


def i1001(s):  # rusty nail
    s.group("rotate(-35 120 120)", lambda: (
        s.rect(108, 50, 24, 150, 8, s.shade("#b5652f", (108, 50, 132, 200)), INK, W),
        s.poly([(108, 195), (132, 195), (120, 228)], s.shade("#9a5225", (108, 195, 132, 228)), INK, W),
        s.rect(74, 34, 92, 26, 12, s.shade("#c7743a", (74, 34, 166, 60)), INK, W),
        [s.circle(120 + dx, y, 6, "#7a3a18", None, 0, 0.8) for dx, y in [(-3, 90), (4, 130), (-2, 165)]],
        s.line(114, 70, 114, 185, "#ffd0a0", 4, 0.5)))


def i1002(s):  # clay pot
    s.path("M88 50 H152 L146 74 Q208 96 200 150 Q192 212 120 214 Q48 212 40 150 Q32 96 94 74 Z",
           s.shade("#d2733a", (40, 50, 200, 214)), INK, W)
    s.rect(80, 38, 80, 22, 10, s.shade("#e08a4e", (80, 38, 160, 60)), INK, W)
    s.path("M52 130 Q120 150 188 130", "none", "#8c3f1a", 9)
    s.path("M56 156 Q120 176 184 156", "none", "#f2b277", 6)
    hl(s, 78, 110, 18, 10)


def i1003(s):  # old coin (square hole)
    s.circle(120, 120, 92, s.shade("#c9a24a", (28, 28, 212, 212)), INK, W)
    s.circle(120, 120, 70, "none", "#8a6a24", 6)
    s.rect(100, 100, 40, 40, 4, "#5a4018", INK, W)
    for a in (0, 90, 180, 270):
        x, y = 120 + 48 * math.cos(math.radians(a)), 120 + 48 * math.sin(math.radians(a))
        s.circle(x, y, 8, "#8a6a24")
    hl(s, 78, 70, 22, 10)


def i1004(s):  # dog bone
    def b():
        s.path("M60 96 Q40 76 56 60 Q72 44 92 64 L100 72 H140 L148 64 Q168 44 184 60 Q200 76 180 96"
               " Q200 116 184 132 Q168 148 148 128 L140 120 H100 L92 128 Q72 148 56 132 Q40 116 60 96 Z",
               s.shade("#f3ead2", (40, 44, 200, 148), 0.3, 0.25), INK, W)
        hl(s, 70, 72, 12, 6)
        s.line(104, 84, 136, 84, "#ffffff", 5, 0.7)
    s.group("translate(0 24) rotate(-20 120 96)", b)


def i1005(s):  # sea shell
    s.path("M120 206 Q40 200 30 120 Q34 48 120 36 Q206 48 210 120 Q200 200 120 206 Z",
           s.shade("#ffb3a7", (30, 36, 210, 206)), INK, W)
    for a in (-60, -30, 0, 30, 60):
        x = 120 + 90 * math.sin(math.radians(a))
        y = 130 - 86 * math.cos(math.radians(a))
        s.path("M120 200 Q%s %s %s %s" % (f((120 + x) / 2), f(180), f(x), f(y)), "none", "#e07a72", 6)
    s.path("M92 204 Q120 226 148 204 Z", s.shade("#ff9a8c", (92, 200, 148, 226)), INK, W)
    hl(s, 84, 76, 20, 10)


def i1006(s):  # arrowhead
    s.group("rotate(15 120 120)", lambda: (
        s.rect(108, 150, 24, 80, 6, s.shade("#8b5a32", (108, 150, 132, 230)), INK, W),
        s.poly([(120, 20), (178, 150), (142, 138), (120, 170), (98, 138), (62, 150)],
               s.shade("#7c8796", (62, 20, 178, 170), 0.4, 0.35), INK, W),
        s.poly([(120, 20), (120, 170), (98, 138), (62, 150)], "#ffffff", None, 0, 0.25),
        s.rect(100, 168, 40, 14, 5, "#d9b070", INK, 5)))


def i1007(s):  # pocket watch
    s.path("M120 40 V22", "none", INK, 14)
    s.circle(120, 20, 14, "none", s.shade("#f0c040", (100, 0, 140, 40)), 8)
    s.rect(106, 30, 28, 20, 6, s.shade("#e8b830", (106, 30, 134, 50)), INK, W)
    s.circle(120, 134, 84, s.shade("#f0c040", (36, 50, 204, 218)), INK, W)
    s.circle(120, 134, 64, s.shade("#fffaf0", (56, 70, 184, 198), 0.2, 0.1), INK, 5)
    for k in range(12):
        a = math.radians(k * 30)
        s.line(120 + 54 * math.sin(a), 134 - 54 * math.cos(a), 120 + 60 * math.sin(a), 134 - 60 * math.cos(a), INK, 4)
    s.line(120, 134, 120, 92, INK, 7)
    s.line(120, 134, 150, 150, INK, 6)
    s.circle(120, 134, 7, "#d04a3a", INK, 3)
    hl(s, 84, 98, 16, 8)


def i1008(s):  # quartz cluster
    for x, h, w, r in [(84, 130, 24, -22), (156, 120, 24, 22), (120, 180, 30, 0)]:
        def c(x=x, h=h, w=w):
            y = 214
            s.poly([(x - w, y), (x - w, y - h), (x, y - h - 34), (x + w, y - h), (x + w, y)],
                   s.shade("#e8e4ff", (x - w, y - h - 34, x + w, y), 0.4, 0.3), INK, W)
            s.poly([(x, y - h - 34), (x + w, y - h), (x + w, y), (x, y)], "#b8b0e8", None, 0, 0.6)
            s.line(x - w * 0.45, y - h, x - w * 0.45, y - 20, "#ffffff", 5, 0.8)
        s.group("rotate(%d %d 214)" % (r, x), c)
    s.path("M40 214 Q120 196 200 214 Q120 232 40 214 Z", "#9a8ab0", INK, 5)


def i1009(s):  # amber with bug
    s.path(blob(120, 124, 86, 9, 3, 0.12), s.shade("#f6a21a", (34, 38, 206, 210), 0.45, 0.3), INK, W)
    s.ellipse(120, 128, 26, 16, "#5a2c0a", None, 0, 0.8)
    s.circle(98, 126, 10, "#5a2c0a", None, 0, 0.8)
    for dx in (-16, 0, 16):
        s.line(120 + dx, 140, 120 + dx * 1.6, 156, "#5a2c0a", 4, 0.8)
    s.ellipse(126, 110, 20, 10, "#ffe7b0", None, 0, 0.5, -20)
    hl(s, 80, 80, 24, 12)


def i1010(s):  # ammonite
    s.circle(120, 120, 92, s.shade("#c9a27a", (28, 28, 212, 212)), INK, W)
    d = "M120 120"
    for k in range(1, 60):
        a = k * 0.32
        r = 4 + k * 1.45
        d += " L%s %s" % (f(120 + r * math.cos(a)), f(120 + r * math.sin(a)))
    s.path(d, "none", "#7a5436", 8)
    for k in range(10):
        a = k * 0.63 + 0.3
        s.line(120 + 40 * math.cos(a), 120 + 40 * math.sin(a), 120 + 84 * math.cos(a), 120 + 84 * math.sin(a), "#9a7250", 4, 0.7)
    hl(s, 80, 72, 24, 12)


def i1011(s):  # bronze bell
    s.circle(120, 34, 14, "none", "#8a5a20", 8)
    s.path("M120 44 Q64 48 62 120 Q60 168 36 184 H204 Q180 168 178 120 Q176 48 120 44 Z",
           s.shade("#cd8a3a", (36, 44, 204, 184)), INK, W)
    s.rect(28, 178, 184, 20, 10, s.shade("#b8752a", (28, 178, 212, 198)), INK, W)
    s.circle(120, 210, 16, s.shade("#8a5a20", (104, 194, 136, 226)), INK, W)
    s.path("M74 130 H166", "none", "#8a5a20", 6)
    hl(s, 90, 90, 12, 24, -15)


def i1012(s):  # jade ring
    s.circle(120, 138, 76, "none", INK, 40)
    s.circle(120, 138, 76, "none", s.shade("#3fbf7f", (44, 62, 196, 214)), 26)
    s.path("M64 110 Q80 80 110 70", "none", "#c8ffe0", 7, 0.7)
    gem(s, 120, 60, 34, "#2fa86a", 6)


def i1013(s):  # old skull
    s.path("M120 26 Q204 26 206 108 Q206 150 178 166 V198 Q178 214 160 214 H80 Q62 214 62 198 V166 Q34 150 34 108 Q36 26 120 26 Z",
           s.shade("#efe6cf", (34, 26, 206, 214), 0.25, 0.25), INK, W)
    s.ellipse(86, 114, 24, 26, "#3a2a20", INK, 4)
    s.ellipse(154, 114, 24, 26, "#3a2a20", INK, 4)
    s.poly([(120, 138), (108, 162), (132, 162)], "#3a2a20", INK, 4)
    for x in (94, 112, 130, 148):
        s.line(x, 184, x, 212, INK, 4)
    hl(s, 76, 56, 20, 10)


def i1014(s):  # iron key
    def k():
        s.circle(70, 120, 46, "none", INK, 34)
        s.circle(70, 120, 46, "none", s.shade("#8a93a3", (24, 74, 116, 166)), 20)
        s.rect(112, 108, 108, 24, 8, s.shade("#8a93a3", (112, 108, 220, 132)), INK, W)
        s.rect(176, 128, 18, 34, 4, "#7a8392", INK, W)
        s.rect(200, 128, 16, 24, 4, "#7a8392", INK, W)
        s.line(120, 114, 210, 114, "#e6ecf5", 4, 0.6)
        s.path("M40 100 Q50 82 70 78", "none", "#e6ecf5", 6, 0.7)
    s.group("rotate(-30 120 120)", k)


def i1015(s):
    gem(s, 120, 124, 92, "#22c55e", 8)


def i1016(s):
    s.path("M120 214 L30 100 L70 40 H170 L210 100 Z", s.shade("#ef2b4a", (30, 40, 210, 214), 0.4, 0.3), INK, W)
    s.path("M30 100 H210 M70 40 L96 100 L120 214 L144 100 L170 40 M96 100 L120 40 L144 100", "none", "#8a0f24", 4)
    s.poly([(70, 40), (120, 40), (96, 100), (30, 100)], "#ffffff", None, 0, 0.25)
    hl(s, 84, 64, 14, 7)


def i1017(s):  # sapphire (oval cut)
    s.ellipse(120, 124, 72, 94, s.shade("#2f6fff", (48, 30, 192, 218), 0.45, 0.35), INK, W)
    s.ellipse(120, 124, 40, 56, lighten("#2f6fff", 0.25), "#17307a", 3)
    for a in range(0, 360, 45):
        r = math.radians(a)
        s.line(120 + 40 * math.cos(r), 124 + 56 * math.sin(r), 120 + 72 * math.cos(r), 124 + 94 * math.sin(r), "#17307a", 3)
    hl(s, 92, 74, 16, 8)


def i1018(s):  # crystal ball
    s.path("M64 196 H176 L190 222 H50 Z", s.shade("#8b5a32", (50, 196, 190, 222)), INK, W)
    s.circle(120, 112, 88, s.rad([(0, "#f4e8ff"), (0.6, "#b48aff"), (1, "#6a3ad0")], 96, 86, 110), INK, W)
    s.circle(132, 124, 30, s.rad([(0, "#ffffff", 0.9), (1, "#ff9af0", 0)], 132, 124, 30))
    s.path("M62 92 Q74 52 112 40", "none", "#ffffff", 10, 0.75)
    s.sparkle(160, 86, 12, "#ffffff", 0.9)


def i1019(s):  # tribal mask
    s.path("M120 20 Q200 24 200 100 Q200 190 120 222 Q40 190 40 100 Q40 24 120 20 Z",
           s.shade("#c0622a", (40, 20, 200, 222)), INK, W)
    s.path("M66 100 Q86 80 104 100 Q86 116 66 100 Z", "#2c1e16")
    s.path("M136 100 Q154 80 174 100 Q154 116 136 100 Z", "#2c1e16")
    s.path("M120 110 L108 150 H132 Z", "#8a3a14", INK, 4)
    s.rect(90, 168, 60, 20, 8, "#f6e7c8", INK, 5)
    s.line(105, 168, 105, 188, INK, 3)
    s.line(120, 168, 120, 188, INK, 3)
    s.line(135, 168, 135, 188, INK, 3)
    for y, c in ((54, "#ffd23a"), (134, "#2ab7a9")):
        s.path("M60 %d Q120 %d 180 %d" % (y, y - 12, y), "none", c, 8)
    s.path("M40 100 L14 90 M200 100 L226 90", "none", INK, 8)
    hl(s, 80, 52, 16, 8)


def i1020(s):  # dino tooth
    s.path("M70 40 Q120 22 170 40 Q170 120 132 216 Q124 226 116 216 Q70 120 70 40 Z",
           s.shade("#f7eed8", (70, 22, 170, 226), 0.2, 0.3), INK, W)
    s.path("M70 40 Q120 22 170 40 Q160 62 120 62 Q80 62 70 40 Z", s.shade("#c8a070", (70, 22, 170, 62)), INK, 5)
    s.path("M96 80 Q104 150 120 196", "none", "#ffffff", 7, 0.7)
    s.path("M150 90 Q144 140 128 190", "none", "#c8b490", 5, 0.8)


def i1021(s):  # trilobite
    s.path("M120 22 Q190 30 196 110 Q196 190 120 222 Q44 190 44 110 Q50 30 120 22 Z",
           s.shade("#8a8070", (44, 22, 196, 222)), INK, W)
    s.path("M120 30 Q150 34 148 70 Q140 100 120 104 Q100 100 92 70 Q90 34 120 30 Z", "#a39a88", INK, 5)
    s.rect(106, 100, 28, 110, 12, "#a39a88", INK, 5)
    for y in range(116, 206, 16):
        s.line(58, y, 104, y - 4, "#5a5246", 4)
        s.line(136, y - 4, 182, y, "#5a5246", 4)
    s.circle(104, 64, 6, INK)
    s.circle(136, 64, 6, INK)
    hl(s, 86, 46, 14, 7)


def i1022(s):  # gold nugget (stays gold in both forms)
    s.path(blob(120, 124, 88, 10, 22, 0.2), s.shade("#f2b824", (32, 36, 208, 212), 0.45, 0.35), INK, W)
    s.path(blob(100, 106, 30, 7, 5, 0.2), "#ffe07a", None, 0, 0.7)
    s.path(blob(150, 150, 22, 7, 6, 0.2), "#c78a10", None, 0, 0.6)
    s.sparkle(160, 80, 14, "#ffffff")


def i1023(s):  # silver goblet
    s.path("M52 34 H188 Q188 120 130 136 V180 Q164 186 170 208 H70 Q76 186 110 180 V136 Q52 120 52 34 Z",
           s.shade("#c8d0dc", (52, 34, 188, 208), 0.45, 0.35), INK, W)
    s.ellipse(120, 38, 68, 12, "#8a94a6", INK, 5)
    gem(s, 120, 84, 16, "#e0354f", 4, 0.5)
    s.path("M70 52 Q74 100 106 120", "none", "#ffffff", 7, 0.7)


def i1024(s):  # oil lamp
    s.path("M30 140 Q30 110 80 106 H170 Q200 106 222 84 Q214 130 170 150 Q120 172 70 168 Q30 164 30 140 Z",
           s.shade("#d4a03a", (30, 84, 222, 172)), INK, W)
    s.rect(86, 84, 60, 26, 10, s.shade("#c48f2a", (86, 84, 146, 110)), INK, W)
    s.path("M30 130 Q10 120 18 100", "none", INK, 8)
    s.path("M200 80 Q214 40 196 20 Q186 44 200 80 Z", s.lin([(0, "#ffe46a"), (1, "#ff7a1a")], 190, 20, 210, 80), "#a04010", 4)
    s.circle(200, 56, 40, s.rad([(0, "#ffd24a", 0.5), (1, "#ffd24a", 0)], 200, 56, 40))
    s.path("M60 126 Q100 122 140 126", "none", "#fff0b0", 6, 0.7)


def i1025(s):  # compass
    s.circle(120, 124, 92, s.shade("#b9833a", (28, 32, 212, 216)), INK, W)
    s.circle(120, 124, 72, s.shade("#fbf3df", (48, 52, 192, 196), 0.2, 0.15), INK, 5)
    s.poly([(120, 62), (136, 124), (104, 124)], "#e03a3a", INK, 4)
    s.poly([(120, 186), (136, 124), (104, 124)], "#4a5670", INK, 4)
    s.circle(120, 124, 8, "#f2c040", INK, 3)
    for a in (0, 90, 180, 270):
        r = math.radians(a)
        s.circle(120 + 62 * math.cos(r), 124 + 62 * math.sin(r), 5, INK)
    s.rect(108, 20, 24, 18, 6, "#b9833a", INK, W)
    hl(s, 80, 80, 18, 9)


def i1026(s):  # crown
    s.path("M36 184 L26 70 L78 120 L120 44 L162 120 L214 70 L204 184 Z", s.shade("#f5c542", (26, 44, 214, 184), 0.4, 0.35), INK, W)
    s.rect(32, 176, 176, 34, 12, s.shade("#e0a82a", (32, 176, 208, 210)), INK, W)
    for x, c in ((70, "#2f6fff"), (120, "#ef2b4a"), (170, "#22c55e")):
        s.circle(x, 193, 10, c, INK, 3)
    for x, y in ((26, 70), (120, 44), (214, 70)):
        s.circle(x, y, 12, "#ffe27a", INK, 5)
    gem(s, 120, 140, 20, "#ef2b4a", 6)


def i1027(s):  # meteorite
    s.path("M60 60 Q20 20 10 10 Q60 30 90 44", "none", "#ff9a3a", 18, 0.6)
    s.path("M40 96 Q10 70 6 60 Q40 70 70 84", "none", "#ffd24a", 12, 0.6)
    s.path(blob(140, 140, 74, 9, 27, 0.18), s.shade("#5a5a68", (66, 66, 214, 214), 0.35, 0.4), INK, W)
    for x, y, r in ((118, 120, 16), (164, 160, 20), (160, 106, 10), (118, 176, 9)):
        s.circle(x, y, r, "#3a3a48", INK, 4)
        s.path("M%s %s A%s %s 0 0 1 %s %s" % (f(x - r + 3), f(y), f(r - 3), f(r - 3), f(x + r - 3), f(y)), "none", "#8a8a9a", 3)
    s.path(blob(140, 140, 74, 9, 27, 0.18), "none", "#ff7a2a", 5, 0.6)
    hl(s, 110, 90, 18, 9)


def i1028(s):  # diamond
    s.path("M120 220 L20 92 L64 34 H176 L220 92 Z", s.shade("#bfefff", (20, 34, 220, 220), 0.5, 0.3), INK, W)
    s.path("M20 92 H220 M64 34 L90 92 L120 220 L150 92 L176 34 M90 92 L120 34 L150 92", "none", "#4a8aa8", 4)
    s.poly([(64, 34), (120, 34), (90, 92), (20, 92)], "#ffffff", None, 0, 0.45)
    s.sparkle(176, 60, 16, "#ffffff")
    s.sparkle(60, 150, 10, "#ffffff", 0.8)


def i1029(s):  # dragon egg
    s.path("M120 20 Q196 24 200 130 Q200 214 120 220 Q40 214 40 130 Q44 24 120 20 Z",
           s.shade("#5a2fb0", (40, 20, 200, 220), 0.4, 0.35), INK, W)
    for x, y in ((90, 80), (140, 64), (160, 120), (100, 140), (130, 184), (72, 180), (176, 170)):
        s.path("M%s %s q16 -18 32 0 q-16 10 -32 0 Z" % (f(x - 16), f(y)), "#ff7ad9", INK, 3, 0.9)
    s.path("M120 150 L112 170 L124 178 L116 200", "none", "#ffd24a", 5)
    hl(s, 84, 62, 18, 10)


def i1030(s):  # scarab
    s.ellipse(120, 134, 74, 84, s.shade("#1fa7a0", (46, 50, 194, 218), 0.45, 0.35), INK, W)
    s.line(120, 80, 120, 216, INK, 6)
    s.path("M76 72 Q120 40 164 72 Q150 90 120 90 Q90 90 76 72 Z", s.shade("#16807a", (76, 40, 164, 90)), INK, W)
    s.ellipse(120, 46, 26, 18, "#0f5e5a", INK, W)
    for side in (-1, 1):
        for y in (110, 140, 170):
            s.path("M%s %s l%s -6 l%s 16" % (f(120 + side * 70), f(y), f(side * 26), f(side * 8)), "none", INK, 7)
        s.path("M%s 40 q%s -20 %s -24" % (f(120 + side * 14), f(side * 10), f(side * 24)), "none", INK, 6)
    s.ellipse(96, 120, 12, 28, "#ffffff", None, 0, 0.35, 20)
    s.circle(120, 150, 12, "#ffd24a", INK, 3)


def i1031(s):  # knight helmet
    s.path("M120 20 Q200 24 204 120 V206 H36 V120 Q40 24 120 20 Z", s.shade("#a7b0be", (36, 20, 204, 206), 0.45, 0.35), INK, W)
    s.rect(54, 110, 132, 26, 8, "#2a2e38", INK, 5)
    for x in (80, 102, 124, 146, 168):
        s.rect(x - 4, 144, 8, 24, 3, "#2a2e38")
    s.line(120, 28, 120, 100, "#7a8392", 6)
    s.path("M120 22 Q150 0 176 10 Q150 16 132 34", "#e0354f", INK, 5)
    s.path("M62 70 Q70 44 96 34", "none", "#ffffff", 8, 0.6)


def i1032(s):  # treasure map
    s.path("M30 50 Q80 34 120 50 Q160 66 210 50 V190 Q160 206 120 190 Q80 174 30 190 Z",
           s.shade("#f1d9a0", (30, 34, 210, 206), 0.25, 0.25), INK, W)
    s.path("M80 40 V182 M160 60 V198", "none", "#c8a868", 4)
    s.path("M54 160 Q80 120 110 140 T170 96", "none", "#b2402a", 6, 1, ' stroke-dasharray="10 10"')
    s.path("M158 84 L182 108 M182 84 L158 108", "none", "#d0302a", 9)
    s.path(blob(70, 84, 16, 6, 2, 0.2), "#8ac46a", "#4a7a3a", 3)


def i1033(s):  # robot head
    s.line(120, 44, 120, 20, INK, 6)
    s.circle(120, 18, 10, "#ff5a3a", INK, 4)
    s.rect(40, 44, 160, 150, 34, s.shade("#8fa0b8", (40, 44, 200, 194), 0.45, 0.35), INK, W)
    s.rect(60, 74, 120, 64, 22, "#1e2a44", INK, 5)
    s.circle(92, 106, 14, "#4ae0ff")
    s.circle(148, 106, 14, "#4ae0ff")
    s.circle(92, 106, 26, s.rad([(0, "#4ae0ff", 0.45), (1, "#4ae0ff", 0)], 92, 106, 26))
    s.circle(148, 106, 26, s.rad([(0, "#4ae0ff", 0.45), (1, "#4ae0ff", 0)], 148, 106, 26))
    s.rect(84, 154, 72, 18, 8, "#3a4660", INK, 4)
    s.rect(22, 96, 22, 50, 8, "#6a7a92", INK, W)
    s.rect(196, 96, 22, 50, 8, "#6a7a92", INK, W)
    hl(s, 70, 58, 16, 6, 0)


def i1034(s):  # alien crystal
    for x, h, w, r, c in [(78, 110, 22, -28, "#7affc8"), (162, 120, 22, 26, "#7affc8"), (120, 176, 30, 0, "#3fe0d0")]:
        def cr(x=x, h=h, w=w, c=c):
            y = 214
            s.circle(x, y - h * 0.6, 56, s.rad([(0, c, 0.5), (1, c, 0)], x, y - h * 0.6, 56))
            s.poly([(x - w, y), (x - w * 1.2, y - h * 0.6), (x, y - h - 20), (x + w * 1.2, y - h * 0.6), (x + w, y)],
                   s.shade(c, (x - w, y - h, x + w, y), 0.45, 0.35), INK, W)
            s.line(x - w * 0.5, y - h * 0.6, x - w * 0.3, y - 20, "#ffffff", 5, 0.8)
        s.group("rotate(%d %d 214)" % (r, x), cr)
    s.path("M40 214 Q120 196 200 214 Q120 232 40 214 Z", "#4a2f6a", INK, 5)
    s.circle(120, 130, 8, "#ffffff")


def i1035(s):  # magma heart
    s.circle(120, 124, 110, s.rad([(0, "#ff6a1a", 0.5), (1, "#ff6a1a", 0)], 120, 124, 110))
    d = "M120 210 Q30 150 30 90 Q30 40 76 40 Q106 40 120 70 Q134 40 164 40 Q210 40 210 90 Q210 150 120 210 Z"
    s.path(d, s.shade("#3a2020", (30, 40, 210, 210), 0.3, 0.2), INK, W)
    s.path("M70 70 L96 110 L84 140 L120 176 M150 60 L140 100 L170 120 M96 110 L130 120 L140 100", "none", "#ff7a1a", 10)
    s.path("M70 70 L96 110 L84 140 L120 176 M150 60 L140 100 L170 120 M96 110 L130 120 L140 100", "none", "#ffe08a", 4)
    hl(s, 70, 66, 14, 7)


def i1036(s):  # star core
    s.circle(120, 120, 112, s.rad([(0, "#fff6b0", 0.8), (0.5, "#ffb84a", 0.3), (1, "#ff7ad9", 0)], 120, 120, 112))
    s.path(star_path(120, 120, 96, 44, 5), s.shade("#ffd23a", (24, 24, 216, 216), 0.45, 0.25), INK, W)
    s.circle(120, 124, 30, s.rad([(0, "#ffffff"), (1, "#8affff")], 116, 118, 30), INK, 5)
    s.path("M104 74 L120 40", "none", "#ffffff", 6, 0.8)
    s.sparkle(190, 44, 14, "#ffffff")


ITEMS = {1000 + k: globals()["i%d" % (1000 + k)] for k in range(1, 37)}


def golden(fn):
    def draw(s):
        s.circle(120, 120, 118, s.rad([(0, "#fff2a8", 0.85), (0.55, "#ffc83a", 0.35), (1, "#ffb000", 0)], 120, 120, 118))
        with gold_mode():
            fn(s)
        s.path("M60 200 L196 56", "none", "#ffffff", 10, 0.35)
        for x, y, r in ((200, 40, 20), (36, 70, 13), (196, 196, 14), (112, 18, 9)):
            s.sparkle(x, y, r * 1.6, "#ffd23a", 0.5)
            s.sparkle(x, y, r, "#ffffff", 1)
    return draw


PAD, HALO = 10, 20  # solid ring and soft halo of the outline picture, px at item size
OS = S + 2 * HALO


def save_outline(name, fn):
    """White silhouette of the drawing, grown by PAD with a faint HALO, centred on a larger canvas."""
    s = Svg(OS, OS)

    def layers():
        with silhouette(HALO, 0.3):
            fn(s)
        with silhouette(PAD):
            fn(s)
    s.group("translate(%d %d)" % (HALO, HALO), layers)
    s.save("items/outline/%s.svg" % name)


def save_item(iid, fn, is_golden):
    s = Svg(S, S)
    draw = golden(fn) if is_golden else fn
    draw(s)
    name = str(iid + (9000 if is_golden else 0))
    s.save("items/%s.svg" % name)
    save_outline(name, draw)


# garbage, cash, box ---------------------------------------------------------
def g101(s):  # tin can
    def c():
        s.rect(64, 50, 112, 150, 14, s.lin([(0, "#8a94a6"), (0.3, "#e8edf5"), (0.6, "#a7b0be"), (1, "#5a6476")], 64, 0, 176, 0), INK, W)
        s.rect(64, 86, 112, 70, 4, s.lin([(0, "#b8321f"), (0.35, "#ff6a4a"), (1, "#8a2010")], 64, 0, 176, 0), INK, 5)
        s.ellipse(120, 50, 56, 14, "#c8d0dc", INK, W)
        s.path("M110 44 Q120 28 150 40", "none", INK, 5)
        s.path("M64 180 Q90 168 110 190 Q130 170 176 186", "none", INK, 5)
        s.circle(98, 120, 10, "#ffd23a", INK, 3)
    s.group("rotate(20 120 125)", c)


def g102(s):  # old boot
    s.path("M60 30 H130 V130 Q196 134 214 170 V198 H40 Q40 150 50 130 Z", s.shade("#7a4a2a", (40, 30, 214, 198), 0.3, 0.35), INK, W)
    s.rect(36, 194, 182, 22, 8, "#3a2418", INK, W)
    for y in (60, 84, 108):
        s.line(92, y, 130, y - 6, "#e8d8b0", 5)
    s.path("M150 176 q10 -14 24 -4", "none", INK, 5)
    s.path("M60 30 H130 V46 H60 Z", "#5a3420", INK, 5)
    s.circle(186, 204, 10, "#b7a07a", INK, 3)
    s.path("M68 60 Q70 100 62 130", "none", "#c8906a", 6, 0.6)


def g103(s):  # plastic bottle
    def b():
        s.rect(104, 18, 32, 22, 6, "#2a8af0", INK, W)
        s.path("M104 40 H136 Q136 64 164 84 V206 Q164 222 148 222 H92 Q76 222 76 206 V84 Q104 64 104 40 Z",
               s.lin([(0, "#8ad8f0", 0.8), (0.4, "#e8fbff", 0.9), (1, "#5ab0d0", 0.8)], 76, 0, 164, 0), INK, W)
        s.rect(76, 120, 88, 46, 4, "#f0f6ff", INK, 5)
        s.path("M90 143 q15 -14 30 0 q15 14 30 0", "none", "#2a8af0", 5)
        s.path("M88 100 V200", "none", "#ffffff", 6, 0.8)
    s.group("rotate(-25 120 120)", b)


def cash(s):
    for k, dy in enumerate((40, 20, 0)):
        def bill(dy=dy, k=k):
            s.rect(24, 76 + dy, 192, 96, 12, s.shade("#4cc46a", (24, 76, 216, 172), 0.3, 0.3), INK, W)
            s.rect(40, 90 + dy, 160, 68, 8, "none", "#2a7a40", 4)
            s.circle(120, 124 + dy, 24, "#a8f0b0", "#2a7a40", 4)
            s.path("M128 112 Q120 106 112 112 Q108 120 120 124 Q132 128 128 136 Q120 142 112 136 M120 104 V144".replace(
                "112 Q108", "112 Q108").replace(" 1", " 1"), "none", "#1e5a30", 5, 1, "") if k == 2 else None
        s.group("rotate(%d 120 124)" % (-14 + 10 * k), bill)
    for x, y in ((66, 196), (174, 200)):
        s.ellipse(x, y, 30, 14, "#d49a12", INK, 5)
        s.ellipse(x, y - 10, 30, 14, s.shade("#f5c542", (x - 30, y - 24, x + 30, y + 4)), INK, 5)
    s.sparkle(200, 56, 14, "#ffffff")


def box(s, open_):
    cx = 120
    if open_:
        s.circle(cx, 110, 110, s.rad([(0, "#fff6b0", 0.9), (1, "#ffd23a", 0)], cx, 110, 110))
        for a in range(-70, 80, 28):
            r = math.radians(a - 90)
            s.poly([(cx, 120), (cx + 130 * math.cos(r - 0.08), 120 + 130 * math.sin(r - 0.08)),
                    (cx + 130 * math.cos(r + 0.08), 120 + 130 * math.sin(r + 0.08))], "#fff2a0", None, 0, 0.6)
        # lid tipped back
        s.path("M40 92 L56 36 Q120 16 184 36 L200 92 Z", s.shade("#b5652f", (40, 16, 200, 92)), INK, W)
        s.path("M48 62 L192 62", "none", "#f5c542", 12)
        s.path("M48 62 L192 62", "none", INK, 3, 0.5)
    s.rect(30, 104, 180, 110, 14, s.shade("#b5652f", (30, 104, 210, 214)), INK, W)
    if open_:
        s.ellipse(cx, 106, 86, 18, "#ffe27a", INK, 5)
        for x, y in ((84, 98), (120, 92), (156, 98)):
            s.circle(x, y, 14, s.shade("#f5c542", (x - 14, y - 14, x + 14, y + 14)), INK, 4)
        s.sparkle(cx, 50, 18, "#ffffff")
    else:
        s.path("M30 110 Q30 40 120 40 Q210 40 210 110 Z", s.shade("#c7743a", (30, 40, 210, 110)), INK, W)
        s.path("M60 60 Q120 46 180 60", "none", "#ffd0a0", 6, 0.5)
    for x in (58, 182):
        s.rect(x - 12, 40 if not open_ else 104, 24, 174 if not open_ else 110, 4, s.shade("#f5c542", (x - 12, 40, x + 12, 214)), INK, 5)
    s.rect(30, 104, 180, 18, 4, s.shade("#f5c542", (30, 104, 210, 122)), INK, 5)
    if not open_:
        s.rect(100, 96, 40, 46, 10, s.shade("#ffd23a", (100, 96, 140, 142)), INK, W)
        s.circle(120, 114, 7, INK)
        s.rect(117, 114, 6, 16, 2, INK)


if __name__ == "__main__":
    import os
    os.chdir(os.path.dirname(os.path.abspath(__file__)))
    for iid, fn in ITEMS.items():
        save_item(iid, fn, False)
        save_item(iid, fn, True)
    for iid, fn in ((101, g101), (102, g102), (103, g103), (1, cash)):
        s = Svg(S, S)
        fn(s)
        s.save("items/%d.svg" % iid)
    for name, o in (("2", False), ("2_open", True)):
        s = Svg(S, S)
        box(s, o)
        s.save("items/%s.svg" % name)
