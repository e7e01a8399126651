"""UI kit at 1080-wide canvas units: panels, buttons, tabs, badges, icons, bars, wheels,
the shop crane, album cards, the offline chest, toggles and the title logo."""
import math
from svglib import *

O = UI_INK
OW = 6

# Stroke alphabet for drawn words (the logo and small badges): centre lines, 140 units tall.
GLYPHS = {
    "D": (92, "M0 0 V140 M0 0 H30 Q92 0 92 70 Q92 140 30 140 H0"),
    "E": (74, "M74 0 H0 V140 H74 M0 70 H58"),
    "L": (56, "M0 0 V140 H70"),
    "V": (96, "M0 0 L48 140 L96 0"),
    "O": (104, "M52 0 A52 70 0 0 1 52 140 A52 70 0 0 1 52 0 Z"),
    "R": (86, "M0 140 V0 H40 Q86 0 86 38 Q86 76 40 76 H0 M44 76 L86 140"),
    "A": (96, "M0 140 L48 0 L96 140 M20 92 H76"),
    "N": (84, "M0 140 V0 L84 140 V0"),
    "W": (120, "M0 0 L28 140 L60 44 L92 140 L120 0"),
    "F": (70, "M70 0 H0 V140 M0 68 H56"),
    "X": (90, "M0 0 L90 140 M90 0 L0 140"),
    "!": (10, "M5 0 V96 M5 138 V140"),
    "?": (80, "M0 34 Q0 0 40 0 Q80 0 80 36 Q80 60 40 76 V98 M40 138 V140"),
}


def word_paths(word, x0, y0, scale, gap=34):
    out, x = [], x0
    for ch in word:
        w, d = GLYPHS[ch]
        out.append('<path transform="translate(%s %s) scale(%s)" d="%s"' % (f(x), f(y0), f(scale), d))
        x += (w + gap) * scale
    return out, x - gap * scale - x0


def draw_word(s, word, cx, y0, scale, fill, ink=O, thick=34, gap=34, shine=True, edge=16):
    parts, width = word_paths(word, 0, 0, scale, gap)
    dx = cx - width / 2
    for stroke, w, op in ((ink, thick + edge, 1), (fill, thick, 1)):
        for p in word_paths(word, dx, y0, scale, gap)[0]:
            s.raw(p + ' fill="none" stroke="%s" stroke-width="%s" stroke-linecap="round" stroke-linejoin="round"/>'
                  % (stroke, f((w) / scale)))
    if shine:
        for p in word_paths(word, dx, y0 - 4 * scale, scale, gap)[0]:
            s.raw(p + ' fill="none" stroke="#ffffff" stroke-width="%s" stroke-linecap="round" stroke-linejoin="round" opacity="0.35"/>'
                  % f(thick * 0.3 / scale))


# --- panels -----------------------------------------------------------------
def panel(name, w, h, head=True):
    s = Svg(w, h)
    s.rect(6, 14, w - 12, h - 20, 48, "#000000", None, 0, 0.25)
    s.rect(6, 6, w - 12, h - 20, 48, s.lin([(0, "#6fb6ff"), (1, "#3a6fd8")], 0, 0, 0, h), O, 10)
    s.rect(30, 110 if head else 30, w - 60, h - (150 if head else 70), 32, s.lin([(0, "#fff8ea"), (1, "#f3e3c4")], 0, 0, 0, h), "#c8a870", 5)
    s.path("M50 24 H%s" % f(w - 50), "none", "#ffffff", 8, 0.45)
    s.save("ui/%s.svg" % name)


def ribbon():
    s = Svg(760, 160)
    for side in (-1, 1):
        x = 380 + side * 330
        s.poly([(x, 50), (x + side * 50, 50), (x + side * 30, 95), (x + side * 50, 140), (x, 140)], "#c0392b", O, OW)
    s.path("M60 30 Q380 0 700 30 V130 Q380 100 60 130 Z", s.lin([(0, "#ff7a5a"), (1, "#d8402a")], 0, 0, 0, 130), O, 8)
    s.path("M90 44 Q380 18 670 44", "none", "#ffffff", 8, 0.45)
    s.save("ui/panel_ribbon.svg")


def inset():
    s = Svg(800, 300)
    s.rect(4, 4, 792, 292, 28, "#e8d2a8", "#c8a870", 5)
    s.rect(14, 14, 772, 20, 10, "#000000", None, 0, 0.08)
    s.save("ui/panel_inset.svg")


# --- buttons ----------------------------------------------------------------
def button(name, top, bot, w=420, h=150, icon=None):
    s = Svg(w, h)
    s.rect(4, 16, w - 8, h - 20, 44, darken(bot, 0.35), O, OW)
    s.rect(4, 4, w - 8, h - 22, 44, s.lin([(0, top), (1, bot)], 0, 4, 0, h - 18), O, OW)
    s.path("M44 22 H%s" % f(w - 44), "none", "#ffffff", 10, 0.5)
    if icon:
        icon(s)
    s.save("ui/%s.svg" % name)


def play_icon(s):
    s.rect(40, 34, 90, 66, 16, "#ffffff", O, 5)
    s.poly([(74, 48), (74, 86), (104, 67)], "#7a3ad0", O, 4)


def close_btn():
    s = Svg(110, 110)
    s.circle(55, 59, 48, "#8a1a1a", O, OW)
    s.circle(55, 53, 48, s.lin([(0, "#ff7a6a"), (1, "#e03a2a")], 0, 5, 0, 101), O, OW)
    s.path("M37 35 L73 71 M73 35 L37 71", "none", O, 22)
    s.path("M37 35 L73 71 M73 35 L37 71", "none", "#ffffff", 12)
    s.path("M30 30 Q45 16 62 14", "none", "#ffffff", 6, 0.5)
    s.save("ui/btn_close.svg")


def tabs():
    for name, top, bot in (("tab_on", "#ffd86a", "#f5a623"), ("tab_off", "#c8d0e0", "#8a96b0")):
        s = Svg(300, 110)
        s.path("M6 110 V40 Q6 6 40 6 H260 Q294 6 294 40 V110 Z", s.lin([(0, top), (1, bot)], 0, 0, 0, 110), O, OW)
        s.path("M40 22 H260", "none", "#ffffff", 8, 0.5)
        s.save("ui/%s.svg" % name)


def red_point():
    s = Svg(44, 44)
    s.circle(22, 22, 18, s.lin([(0, "#ff6a5a"), (1, "#e0201a")], 0, 4, 0, 40), "#ffffff", 5)
    s.circle(17, 16, 5, "#ffffff", None, 0, 0.6)
    s.save("ui/red_point.svg")


# The shape only: its word is a label over it, in the player's language.
def badge_new():
    s = Svg(140, 70)
    s.rect(4, 4, 132, 62, 31, s.lin([(0, "#ff6a5a"), (1, "#e0201a")], 0, 0, 0, 66), "#ffffff", 5)
    s.path("M30 16 H110", "none", "#ffffff", 6, 0.35)
    s.save("ui/badge_new.svg")


# The top-left corner of the keys' focus frame, gold on the ink; the other corners are it turned.
def focus_corner():
    s = Svg(24, 24)
    s.path("M7 24 V17 Q7 7 17 7 H24", "none", O, 14)
    s.path("M7 24 V17 Q7 7 17 7 H24", "none", "#ffd23f", 7)
    s.path("M9 16 Q9 9 16 9", "none", "#ffffff", 2, 0.6)
    s.save("ui/focus_corner.svg")


# --- icons (96 grid, 8 unit margin) -----------------------------------------
def icon(name, fn, size=96):
    s = Svg(size, size, 96, 96)
    fn(s)
    s.save("ui/%s.svg" % name)


def i_coin(s):
    s.circle(48, 52, 38, "#b8860b", O, OW)
    s.circle(48, 46, 38, s.lin([(0, "#ffe27a"), (1, "#f5a800")], 0, 8, 0, 84), O, OW)
    s.circle(48, 46, 26, "none", "#d49a12", 5)
    s.path(star_path(48, 46, 16, 7), "#fff3b0", "#b8860b", 3)
    s.path("M24 30 Q32 18 46 16", "none", "#ffffff", 5, 0.6)


def i_cash(s):
    s.rect(8, 26, 80, 48, 8, s.lin([(0, "#7ae08a"), (1, "#2fa84a")], 0, 26, 0, 74), O, OW, rot=-10)
    s.circle(48, 50, 14, "#c8ffd0", "#1e6a30", 4)
    s.path("M53 43 Q48 40 44 43 Q41 48 48 50 Q55 52 52 57 Q48 60 43 57 M48 38 V62", "none", "#1e6a30", 3.5)


def i_gold_package(s):
    # a tied sack of gold, coins spilling from its mouth
    s.circle(30, 24, 13, s.lin([(0, "#ffe27a"), (1, "#f5a800")], 0, 11, 0, 37), O, 4)
    s.circle(64, 20, 13, s.lin([(0, "#ffe27a"), (1, "#f5a800")], 0, 7, 0, 33), O, 4)
    s.circle(47, 16, 13, s.lin([(0, "#fff3a0"), (1, "#f5a800")], 0, 3, 0, 29), O, 4)
    s.path("M30 34 Q22 44 14 60 Q6 88 48 88 Q90 88 82 60 Q74 44 66 34 Z",
           s.lin([(0, "#f0b860"), (0.55, "#c8782a"), (1, "#8a4a18")], 14, 34, 82, 88), O, OW)
    s.path("M28 36 Q48 44 68 36", "none", "#6b3a10", 7)
    s.path("M28 36 Q48 44 68 36", "none", "#ffd86a", 3)
    s.circle(48, 64, 13, s.lin([(0, "#ffe27a"), (1, "#f5a800")], 0, 51, 0, 77), O, 4)
    s.path(star_path(48, 64, 8, 3.5), "#fff3b0", None, 0)
    s.path("M24 56 Q26 48 32 44", "none", "#ffffff", 5, 0.55)


def i_oil(s):
    s.path("M48 8 Q76 44 76 62 Q76 88 48 88 Q20 88 20 62 Q20 44 48 8 Z", s.lin([(0, "#5a5a7a"), (1, "#1e1e30")], 0, 8, 0, 88), O, OW)
    s.path("M34 56 Q34 44 42 36", "none", "#ffffff", 6, 0.6)
    s.circle(58, 66, 6, "#ffd23a", None, 0, 0.8)


def i_cargo(s):
    s.rect(12, 30, 72, 56, 8, s.lin([(0, "#e0a060"), (1, "#a8642a")], 0, 30, 0, 86), O, OW)
    s.path("M12 48 H84 M48 30 V86", "none", O, 4)
    s.rect(36, 12, 24, 20, 4, "none", O, 6)
    s.path("M18 38 H40", "none", "#ffffff", 4, 0.5)


def i_golden_drill(s):
    s.rect(26, 12, 44, 18, 6, "#d49a12", O, OW)
    s.poly([(22, 30), (74, 30), (48, 88)], s.lin([(0, "#fff3a0"), (0.5, "#f5c542"), (1, "#c88a10")], 22, 0, 74, 0), O, OW)
    for y, w in ((44, 20), (58, 13), (72, 6)):
        s.line(48 - w, y - 4, 48 + w, y + 4, "#a86a00", 4)
    s.sparkle(76, 20, 12, "#ffffff")


def i_lock(s):
    s.path("M28 44 V32 Q28 12 48 12 Q68 12 68 32 V44", "none", O, 16)
    s.path("M28 44 V32 Q28 12 48 12 Q68 12 68 32 V44", "none", "#c8d0dc", 8)
    s.rect(16, 42, 64, 46, 12, s.lin([(0, "#ffd86a"), (1, "#e09a1a")], 0, 42, 0, 88), O, OW)
    s.circle(48, 60, 7, O)
    s.rect(45, 60, 6, 16, 3, O)


def i_star(s):
    s.path(star_path(48, 52, 42, 20), "#c88a10", O, OW)
    s.path(star_path(48, 48, 42, 20), s.lin([(0, "#fff3a0"), (1, "#f5a800")], 0, 6, 0, 90), O, OW)
    s.path("M36 34 L44 22", "none", "#ffffff", 5, 0.7)


def i_star_empty(s):
    s.path(star_path(48, 48, 42, 20), "#8a8aa0", O, OW, 0.8)


def arrow(s, dirn):
    pts = [(18, 48), (58, 12), (58, 32), (82, 32), (82, 64), (58, 64), (58, 84)]
    if dirn > 0:
        pts = [(96 - x, y) for x, y in pts]
    s.poly([(x, y + 4) for x, y in pts], "#c88a10", O, OW)
    s.poly(pts, s.lin([(0, "#ffe27a"), (1, "#f5a800")], 0, 12, 0, 84), O, OW)


def i_sound(s, on=True):
    s.path("M14 36 H30 L52 16 V80 L30 60 H14 Z", "#ffffff", O, OW)
    if on:
        s.path("M62 34 Q72 48 62 62 M70 24 Q88 48 70 72", "none", O, 12)
        s.path("M62 34 Q72 48 62 62 M70 24 Q88 48 70 72", "none", "#ffffff", 5)
    else:
        s.path("M62 34 L84 62 M84 34 L62 62", "none", "#e03a2a", 10)


def i_vibrate(s):
    s.rect(30, 10, 36, 76, 10, "#ffffff", O, OW)
    s.rect(38, 20, 20, 48, 4, "#6fb6ff")
    s.path("M18 30 L10 40 L18 50 L10 60 M78 30 L86 40 L78 50 L86 60", "none", O, 5)


def i_settings(s):
    pts = []
    for k in range(16):
        a = 2 * math.pi * k / 16
        r = 42 if k % 2 == 0 else 32
        pts.append((48 + r * math.cos(a), 48 + r * math.sin(a)))
    s.poly(pts, s.lin([(0, "#dfe6f0"), (1, "#8a96b0")], 0, 6, 0, 90), O, OW)
    s.circle(48, 48, 14, "#5a6a8a", O, 5)


def i_hand(s):
    s.path("M36 50 V16 Q36 8 44 8 Q52 8 52 16 V44 L70 46 Q84 48 84 62 V74 Q84 90 66 90 H48 Q38 90 32 82 L16 62 Q12 54 20 50 Q26 48 36 58 Z",
           "#ffe2c4", O, OW)
    s.path("M52 44 V60 M64 46 V60 M74 50 V62", "none", "#c8906a", 4)


def i_clock(s):
    s.circle(48, 48, 40, s.lin([(0, "#6fb6ff"), (1, "#3a6fd8")], 0, 8, 0, 88), O, OW)
    s.circle(48, 48, 28, "#ffffff", O, 4)
    s.path("M48 30 V48 L60 56", "none", O, 6)


def i_up(s):
    s.path("M48 10 L84 48 H62 V86 H34 V48 H12 Z", s.lin([(0, "#b8ff6a"), (1, "#2fa83a")], 0, 10, 0, 86), O, OW)


def i_play(s):
    s.circle(48, 48, 40, s.lin([(0, "#c08aff"), (1, "#7a3ad0")], 0, 8, 0, 88), O, OW)
    s.poly([(38, 28), (38, 68), (70, 48)], "#ffffff", O, 4)


def i_check(s):
    s.circle(48, 48, 40, s.lin([(0, "#8aff7a"), (1, "#2fa83a")], 0, 8, 0, 88), O, OW)
    s.path("M28 48 L42 62 L68 34", "none", "#ffffff", 10)


def i_shop(s):
    s.rect(14, 40, 68, 46, 8, "#ffffff", O, OW)
    s.path("M8 40 L20 12 H76 L88 40 Z", s.lin([(0, "#ff7a5a"), (1, "#d8402a")], 0, 12, 0, 40), O, OW)
    s.rect(36, 56, 24, 30, 4, "#6fb6ff", O, 4)


def i_album(s):
    s.rect(14, 10, 64, 78, 8, s.lin([(0, "#6fb6ff"), (1, "#3a6fd8")], 0, 10, 0, 88), O, OW)
    s.rect(24, 10, 8, 78, 0, "#23284a", None, 0, 0.4)
    s.path(star_path(54, 46, 16, 7), "#ffd23a", O, 3)


def i_wheel(s):
    s.circle(48, 48, 40, "#ffffff", O, OW)
    cols = ["#ff6a5a", "#ffd23a", "#6fb6ff", "#7ae08a"]
    for k in range(8):
        a0, a1 = math.radians(k * 45 - 90), math.radians(k * 45 - 45)
        s.path("M48 48 L%s %s A34 34 0 0 1 %s %s Z" % (f(48 + 34 * math.cos(a0)), f(48 + 34 * math.sin(a0)),
                                                    f(48 + 34 * math.cos(a1)), f(48 + 34 * math.sin(a1))), cols[k % 4])
    s.circle(48, 48, 8, "#ffffff", O, 4)
    s.poly([(40, 2), (56, 2), (48, 16)], "#e03a2a", O, 4)


def i_auto(s):
    s.circle(48, 48, 40, s.lin([(0, "#ffd86a"), (1, "#f5a623")], 0, 8, 0, 88), O, OW)
    s.path("M30 62 L48 26 L66 62 M36 50 H60", "none", O, 8)


def i_share(s):
    s.circle(24, 48, 12, "#6fb6ff", O, 5)
    s.circle(70, 22, 12, "#6fb6ff", O, 5)
    s.circle(70, 74, 12, "#6fb6ff", O, 5)
    s.path("M34 42 L60 28 M34 54 L60 68", "none", O, 6)


def i_dollar(s):
    s.circle(48, 48, 40, s.lin([(0, "#7ae08a"), (1, "#2fa84a")], 0, 8, 0, 88), O, OW)
    s.path("M60 32 Q48 24 38 32 Q30 42 48 48 Q66 54 58 64 Q48 72 36 64 M48 20 V76", "none", "#ffffff", 7)


def i_fragment(n):
    c = {2: "#f5c542", 3: "#e0402f", 4: "#3fc8b4"}[n]

    def fn(s):
        s.poly([(20, 16), (72, 8), (88, 52), (58, 88), (12, 70)], s.lin([(0, lighten(c, 0.4)), (1, darken(c, 0.2))], 0, 8, 0, 88), O, OW)
        s.path("M20 16 L50 46 L88 52 M50 46 L58 88 M50 46 L12 70", "none", darken(c, 0.35), 3)
        s.path("M26 22 L60 14", "none", "#ffffff", 5, 0.6)
    return fn


# --- bars, toggles ------------------------------------------------------------
def bars():
    s = Svg(700, 56)
    s.rect(3, 3, 694, 50, 25, "#3a2f5a", O, OW)
    s.rect(12, 10, 676, 12, 6, "#000000", None, 0, 0.25)
    s.save("ui/progress_back.svg")
    for name, top, bot in (("progress_fill", "#9aff6a", "#2fa83a"), ("progress_fill_gold", "#ffe27a", "#f5a800"),
                           ("progress_fill_blue", "#8ae0ff", "#2a8af0")):
        s = Svg(700, 56)
        s.rect(3, 3, 694, 50, 25, s.lin([(0, top), (1, bot)], 0, 3, 0, 53), O, 4)
        s.path("M26 16 H674", "none", "#ffffff", 8, 0.5)
        s.save("ui/%s.svg" % name)
    s = Svg(56, 700)
    s.rect(3, 3, 50, 694, 25, "#3a2f5a", O, OW)
    s.save("ui/gauge_back.svg")
    s = Svg(56, 700)
    s.rect(3, 3, 50, 694, 25, s.lin([(0, "#ffe27a"), (1, "#ff7a1a")], 3, 0, 53, 0), O, 4)
    s.path("M16 26 V674", "none", "#ffffff", 8, 0.45)
    s.save("ui/gauge_fill.svg")


def toggles():
    for name, on in (("toggle_on", True), ("toggle_off", False)):
        s = Svg(200, 100)
        s.rect(4, 10, 192, 80, 40, s.lin([(0, "#8aff7a" if on else "#c8d0e0"), (1, "#2fa83a" if on else "#8a96b0")], 0, 10, 0, 90), O, OW)
        x = 150 if on else 50
        s.circle(x, 50, 34, s.lin([(0, "#ffffff"), (1, "#dfe6f0")], 0, 16, 0, 84), O, OW)
        s.save("ui/%s.svg" % name)


# --- wheels, pointer ------------------------------------------------------------
def wheel(name, colors, n=8):
    s = Svg(800, 800)
    c = 400
    s.circle(c, c, 392, s.lin([(0, "#ffd86a"), (1, "#e08a1a")], 0, 8, 0, 792), O, 10)
    for k in range(n):
        a0, a1 = math.radians(360 * k / n - 90 - 180 / n), math.radians(360 * (k + 1) / n - 90 - 180 / n)
        col_ = colors[k % len(colors)]
        s.path("M400 400 L%s %s A330 330 0 0 1 %s %s Z" % (f(c + 330 * math.cos(a0)), f(c + 330 * math.sin(a0)),
                                                        f(c + 330 * math.cos(a1)), f(c + 330 * math.sin(a1))),
               s.rad([(0, lighten(col_, 0.35)), (1, col_)], c, c, 330), O, 5)
    for k in range(n * 2):
        a = math.radians(360 * k / (2 * n) - 90)
        s.circle(c + 362 * math.cos(a), c + 362 * math.sin(a), 12, "#fffbe0", "#b86a10", 3)
    s.circle(c, c, 330, "none", O, 8)
    s.circle(c, c, 64, s.lin([(0, "#fff3a0"), (1, "#f5a800")], 0, 336, 0, 464), O, 8)
    s.path(star_path(c, c, 36, 16), "#ffffff", None, 0, 0.8)
    s.save("ui/%s.svg" % name)


def pointer():
    s = Svg(120, 170)
    s.path("M60 164 L14 60 Q8 10 60 8 Q112 10 106 60 Z", s.lin([(0, "#ff7a6a"), (1, "#c82a1a")], 0, 8, 0, 164), O, OW)
    s.circle(60, 56, 20, "#ffffff", O, 5)
    s.save("ui/wheel_pointer.svg")


# --- crane ----------------------------------------------------------------------
def crane():
    s = Svg(240, 520)
    s.rect(112, 0, 16, 380, 4, "#5a6476", O, 4)
    s.rect(40, 360, 160, 110, 30, s.lin([(0, "#ffd86a"), (1, "#e09a1a")], 0, 360, 0, 470), O, OW)
    for x in range(48, 200, 28):
        s.poly([(x, 470), (x + 14, 470), (x + 28, 448), (x + 14, 448)], O, None, 0, 0.85)
    s.rect(40, 448, 160, 22, 6, "none", O, OW)
    s.circle(120, 404, 22, "#6fb6ff", O, 5)
    s.path("M60 374 H180", "none", "#ffffff", 8, 0.5)
    s.save("ui/crane_arm.svg")
    claw = [(100, 10), (40, 60), (30, 150), (28, 205), (80, 228), (92, 206), (62, 190), (64, 150), (70, 90), (118, 44)]
    for name, mirror in (("crane_left", False), ("crane_right", True)):
        s = Svg(120, 240)
        # claw half; its hinge is the top inner corner of the frame
        p = [(120 - x, y) if mirror else (x, y) for x, y in claw]
        d = "M%s %s Q%s %s %s %s Q%s %s %s %s L%s %s Q%s %s %s %s Q%s %s %s %s Z" % tuple(f(v) for pt in p for v in pt)
        s.path(d, s.lin([(0, "#dfe6f0"), (1, "#6a7488")], 0, 10, 0, 230), O, OW)
        hx = 14 if mirror else 106
        s.circle(hx, 24, 14, "#ffd23a", O, 5)
        s.save("ui/%s.svg" % name)
    s = Svg(600, 80)
    s.rect(4, 20, 592, 40, 12, s.lin([(0, "#9aa6b8"), (1, "#5a6476")], 0, 20, 0, 60), O, OW)
    for x in range(20, 580, 40):
        s.line(x, 24, x + 30, 56, O, 4)
    s.save("ui/crane_rail.svg")


# --- album cards, chest, banner ------------------------------------------------
def cards():
    for name, top, bot, ink in (("card_frame", "#ffffff", "#e0e8f5", "#6fb6ff"), ("card_frame_gold", "#fff6c8", "#ffd86a", "#f5a800"),
                                ("card_frame_locked", "#b8bccc", "#8a90a8", "#5a6078")):
        s = Svg(220, 280)
        s.rect(6, 6, 208, 268, 28, s.lin([(0, top), (1, bot)], 0, 6, 0, 274), O, OW)
        s.rect(20, 20, 180, 180, 20, "#000000" if name != "card_frame_gold" else "#ffffff", ink, 5, 0.12 if name != "card_frame_gold" else 0.5)
        s.rect(20, 214, 180, 46, 16, ink, O, 4)
        if name == "card_frame_gold":
            s.sparkle(188, 30, 16, "#ffffff")
            s.sparkle(30, 190, 10, "#ffffff")
        if name == "card_frame_locked":
            draw_word(s, "?", 110, 64, 0.62, "#e0e4f0", O, 16, 20, False)
        s.save("ui/%s.svg" % name)


def chest(open_):
    s = Svg(320, 300)
    if open_:
        s.circle(160, 130, 150, s.rad([(0, "#fff6b0", 0.9), (1, "#ffd23a", 0)], 160, 130, 150))
        s.path("M40 120 L60 40 Q160 14 260 40 L280 120 Z", s.lin([(0, "#9a5ae0"), (1, "#5a2a9a")], 0, 20, 0, 120), O, 8)
    s.rect(30, 130, 260, 150, 20, s.lin([(0, "#9a5ae0"), (1, "#4a1e8a")], 0, 130, 0, 280), O, 8)
    if open_:
        s.ellipse(160, 134, 120, 24, "#ffe27a", O, 5)
        for x, y in ((110, 124), (160, 116), (210, 124), (135, 108), (185, 108)):
            s.circle(x, y, 18, s.lin([(0, "#fff3a0"), (1, "#f5a800")], 0, y - 18, 0, y + 18), O, 4)
        s.sparkle(160, 50, 22, "#ffffff")
    else:
        s.path("M30 136 Q30 40 160 40 Q290 40 290 136 Z", s.lin([(0, "#b07af0"), (1, "#6a32b0")], 0, 40, 0, 136), O, 8)
        s.path("M80 66 Q160 48 240 66", "none", "#ffffff", 8, 0.4)
        s.rect(136, 116, 48, 58, 12, s.lin([(0, "#fff3a0"), (1, "#f5a800")], 0, 116, 0, 174), O, 7)
        s.circle(160, 138, 8, O)
    for x in (76, 244):
        y0 = 40 if not open_ else 130
        s.rect(x - 14, y0 + 6, 28, 274 - y0, 6, s.lin([(0, "#fff3a0"), (1, "#d49a12")], 0, 0, 0, 280), O, 5)
    s.rect(30, 128, 260, 22, 6, s.lin([(0, "#fff3a0"), (1, "#d49a12")], 0, 128, 0, 150), O, 5)
    s.save("ui/chest%s.svg" % ("_open" if open_ else ""))


def banner():
    s = Svg(1080, 160)
    s.rect(0, 0, 1080, 160, 0, s.lin([(0, "#2a2f5a"), (1, "#1a1e3a")], 0, 0, 0, 160))
    s.path("M0 4 H1080", "none", "#6fb6ff", 8)
    s.save("ui/banner.svg")


def top_bar():
    s = Svg(360, 90)
    s.rect(4, 8, 352, 74, 37, "#1a1e3a", O, OW, 0.75)
    s.save("ui/counter_back.svg")


def splash_bg():
    s = Svg(1080, 1920)
    s.rect(0, 0, 1080, 1920, 0, s.lin([(0, "#4fb6f2"), (0.45, "#a8e3ff"), (0.46, "#5cb23e"), (0.5, "#7a4a28"), (1, "#2a180c")], 0, 0, 0, 1920))
    s.save("ui/splash_bg.svg")


def logo(s, cx, cy, scale=1.0):
    s.ellipse(cx, cy, 440 * scale, 200 * scale, s.rad([(0, "#fff6b0", 0.55), (1, "#ffd23a", 0)], cx, cy, 440 * scale))
    top = cy - 90 * scale
    draw_word(s, "DELVORA", cx, top, scale, "#ffd23a", O, 48, 40, False)
    # the gradient lives in each glyph's own coordinates (0..140 tall)
    warm = s.lin([(0, "#fff3a0"), (0.45, "#ffc83a"), (1, "#f07a1a")], 0, 0, 0, 140)
    width = word_paths("DELVORA", 0, 0, scale, 40)[1]
    for p in word_paths("DELVORA", cx - width / 2, top, scale, 40)[0]:
        s.raw(p + ' fill="none" stroke="%s" stroke-width="%s" stroke-linecap="round" stroke-linejoin="round"/>' % (warm, f(48 / scale)))
    for p in word_paths("DELVORA", cx - width / 2 - 4 * scale, top - 6 * scale, scale, 40)[0]:
        s.raw(p + ' fill="none" stroke="#ffffff" stroke-width="%s" stroke-linecap="round" stroke-linejoin="round" opacity="0.5"/>' % f(10 / scale))
    # a drill bit boring out from under the word
    y = cy + 122 * scale
    s.rect(cx - 330 * scale, y - 24 * scale, 480 * scale, 48 * scale, 24 * scale,
           s.lin([(0, "#8ae0ff"), (1, "#2a8af0")], 0, y - 24 * scale, 0, y + 24 * scale), O, 9)
    s.rect(cx + 130 * scale, y - 44 * scale, 44 * scale, 88 * scale, 12 * scale, "#ffd23a", O, 9)
    s.poly([(cx + 170 * scale, y - 48 * scale), (cx + 170 * scale, y + 48 * scale), (cx + 340 * scale, y)],
           s.lin([(0, "#ffffff"), (0.5, "#c8d0dc"), (1, "#6a7488")], 0, y - 48 * scale, 0, y + 48 * scale), O, 9)
    for k in range(1, 4):
        x = cx + 170 * scale + 170 * scale * k / 4
        h = 48 * scale * (1 - k / 4)
        s.line(x - 10 * scale, y - h, x + 10 * scale, y + h, "#5a6476", 6)
    s.path("M%s %s H%s" % (f(cx - 300 * scale), f(y - 10 * scale), f(cx + 100 * scale)), "none", "#ffffff", 8, 0.5)
    for x, y2, r in ((cx - 420 * scale, cy - 130 * scale, 30), (cx + 410 * scale, cy - 140 * scale, 24), (cx + 440 * scale, cy + 60 * scale, 16)):
        s.sparkle(x, y2, r * scale, "#ffffff")


def title_logo():
    s = Svg(960, 440)
    logo(s, 480, 200, 0.92)
    s.save("ui/title_logo.svg")


if __name__ == "__main__":
    import os
    os.chdir(os.path.dirname(os.path.abspath(__file__)))
    panel("panel_frame", 960, 1200)
    panel("panel_small", 840, 640)
    panel("panel_plain", 840, 640, head=False)
    ribbon(); inset()
    button("btn_primary", "#9aff6a", "#2fa83a")
    button("btn_secondary", "#8ae0ff", "#2a8af0")
    button("btn_orange", "#ffd86a", "#f5a623")
    button("btn_disabled", "#dfe3ec", "#9aa2b6")
    button("btn_video", "#c08aff", "#7a3ad0", icon=play_icon)
    button("btn_round", "#ffd86a", "#f5a623", 150, 150)
    close_btn(); tabs(); red_point(); badge_new(); focus_corner(); bars(); toggles(); pointer(); crane(); cards()
    chest(False); chest(True); banner(); top_bar(); title_logo()
    for n, fn in (("icon_coin", i_coin), ("icon_gold_package", i_gold_package), ("icon_cash", i_cash), ("icon_oil", i_oil), ("icon_cargo", i_cargo),
                  ("icon_golden_drill", i_golden_drill), ("lock", i_lock), ("star", i_star), ("star_empty", i_star_empty),
                  ("arrow_left", lambda s: arrow(s, -1)), ("arrow_right", lambda s: arrow(s, 1)),
                  ("icon_sound", i_sound), ("icon_sound_off", lambda s: i_sound(s, False)), ("icon_vibrate", i_vibrate),
                  ("icon_settings", i_settings), ("hand", i_hand), ("icon_clock", i_clock), ("icon_up", i_up),
                  ("icon_video", i_play), ("selected", i_check), ("icon_shop", i_shop), ("icon_album", i_album),
                  ("icon_turntable", i_wheel), ("icon_auto", i_auto), ("icon_share", i_share), ("icon_dollar", i_dollar),
                  ("fragment_2", i_fragment(2)), ("fragment_3", i_fragment(3)), ("fragment_4", i_fragment(4))):
        icon(n, fn)
    wheel("wheel_lottery", ["#ff6a5a", "#ffd23a", "#6fb6ff", "#7ae08a", "#c08aff", "#ff9ad0"], 8)
    wheel("wheel_turntable", ["#ffb02e", "#fff3c8", "#3a6fd8", "#fff3c8"], 8)


def compose(out, w, h, layers):
    """Stack finished SVG files into one, each under its own transform; gradient ids are
    prefixed per layer so they never collide."""
    import re
    defs, body = [], []
    for k, (path, transform) in enumerate(layers):
        txt = open(path).read()
        txt = re.sub(r'id="(g\d+)"', lambda m: 'id="L%d%s"' % (k, m.group(1)), txt)
        txt = re.sub(r'url\(#(g\d+)\)', lambda m: 'url(#L%d%s)' % (k, m.group(1)), txt)
        d = re.search(r"<defs>(.*?)</defs>", txt, re.S)
        if d:
            defs.append(d.group(1))
        inner = re.sub(r"<defs>.*?</defs>", "", txt, flags=re.S)
        inner = inner[inner.index(">", inner.index("<svg")) + 1:inner.rindex("</svg>")]
        body.append('<g transform="%s">%s</g>' % (transform, inner))
    with open(out, "w") as fh:
        fh.write('<svg xmlns="http://www.w3.org/2000/svg" width="%dpx" height="%dpx" viewBox="0 0 %d %d">\n<defs>%s</defs>\n%s\n</svg>\n'
                 % (w, h, w, h, "\n".join(defs), "\n".join(body)))


if __name__ == "__main__":
    compose("ui/splash.svg", 1080, 1920, [
        ("bg/bg_1.svg", "translate(0 0)"),
        ("ui/title_logo.svg", "translate(60 300)"),
        ("robots/hero1/full.svg", "translate(240 860) scale(2)"),
    ])
