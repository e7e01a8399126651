"""Small SVG builder shared by the art scripts.

Everything is written for SDL_image's nanosvg: plain paths and basic shapes, strokes,
opacity, and gradients in user space only.
"""
import colorsys
import math
import os
import re

INK = "#2c1e16"      # outline of world sprites
UI_INK = "#23284a"   # outline of UI pieces
GOLD_INK = "#6b3a00"

# When set, every colour goes through the gold ramp (the rare form of an item).
_gold_mode = [False]


def hex_rgb(h):
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) / 255 for i in (0, 2, 4))


def rgb_hex(r, g, b):
    c = lambda v: max(0, min(255, int(round(v * 255))))
    return "#%02x%02x%02x" % (c(r), c(g), c(b))


def mix(a, b, t):
    ra, rb = hex_rgb(a), hex_rgb(b)
    return rgb_hex(*[x + (y - x) * t for x, y in zip(ra, rb)])


def lighten(c, t):
    return mix(c, "#ffffff", t)


def darken(c, t):
    return mix(c, "#000000", t)


def lum(c):
    r, g, b = hex_rgb(c)
    return 0.3 * r + 0.59 * g + 0.11 * b


GOLD_RAMP = [(0.0, "#4a2a00"), (0.2, "#8a5a00"), (0.4, "#d49a12"), (0.6, "#f5c542"),
             (0.8, "#ffe27a"), (1.0, "#fffbe6")]


def gold_of(c):
    if c == INK:
        return GOLD_INK
    v = lum(c)
    for (a, ca), (b, cb) in zip(GOLD_RAMP, GOLD_RAMP[1:]):
        if v <= b:
            return mix(ca, cb, (v - a) / (b - a))
    return GOLD_RAMP[-1][1]


def col(c):
    if c is None or c == "none" or not c.startswith("#"):
        return c
    return gold_of(c) if _gold_mode[0] else c


# When set to (pad, opacity), shapes are drawn as a white silhouette grown by pad px: the
# outline picture behind an item, tinted by the game. Glows and faint highlights drop out.
_sil = [None]


class silhouette:
    def __init__(self, pad, op=1.0):
        self.v = (pad, op)

    def __enter__(self):
        _sil[0] = self.v

    def __exit__(self, *a):
        _sil[0] = None


class gold_mode:
    def __enter__(self):
        _gold_mode[0] = True

    def __exit__(self, *a):
        _gold_mode[0] = False


def f(v):
    return ("%.1f" % v).rstrip("0").rstrip(".")


class Svg:
    def __init__(self, w, h, vw=None, vh=None):
        self.w, self.h = w, h
        self.vw, self.vh = vw or w, vh or h
        self.defs = []
        self.body = []
        self.n = 0
        self.glows = set()  # gradients fading to transparent: soft glows

    # gradients -----------------------------------------------------------
    def lin(self, stops, x1, y1, x2, y2):
        self.n += 1
        gid = "g%d" % self.n
        s = "".join('<stop offset="%s" stop-color="%s"%s/>' % (
            f(o), col(c), (' stop-opacity="%s"' % f(a)) if a < 1 else "") for o, c, a in _stops(stops))
        if any(a < 1 for _, _, a in _stops(stops)):
            self.glows.add("url(#%s)" % gid)
        if _sil[0]:
            return "url(#%s)" % gid
        self.defs.append('<linearGradient id="%s" gradientUnits="userSpaceOnUse" x1="%s" y1="%s" x2="%s" y2="%s">%s</linearGradient>'
                         % (gid, f(x1), f(y1), f(x2), f(y2), s))
        return "url(#%s)" % gid

    def rad(self, stops, cx, cy, r):
        self.n += 1
        gid = "g%d" % self.n
        s = "".join('<stop offset="%s" stop-color="%s"%s/>' % (
            f(o), col(c), (' stop-opacity="%s"' % f(a)) if a < 1 else "") for o, c, a in _stops(stops))
        if any(a < 1 for _, _, a in _stops(stops)):
            self.glows.add("url(#%s)" % gid)
        if _sil[0]:
            return "url(#%s)" % gid
        self.defs.append('<radialGradient id="%s" gradientUnits="userSpaceOnUse" cx="%s" cy="%s" r="%s">%s</radialGradient>'
                         % (gid, f(cx), f(cy), f(r), s))
        return "url(#%s)" % gid

    def shade(self, base, box, light=0.35, dark=0.25):
        """Top-left lit fill for a shape inside box (x0, y0, x1, y1)."""
        x0, y0, x1, y1 = box
        return self.lin([(0, lighten(base, light)), (0.55, base), (1, darken(base, dark))], x0, y0, x1, y1)

    # shapes ----------------------------------------------------------------
    def _sil_style(self, fill, stroke, sw, op, extra):
        pad, sop = _sil[0]
        if op < 0.5 or fill in self.glows or stroke in self.glows:
            return None
        solid = fill is not None and fill != "none"
        out = ' fill="%s" stroke="#ffffff" stroke-width="%s" stroke-linejoin="round" stroke-linecap="round"' % (
            "#ffffff" if solid else "none", f((sw if stroke else 0) + 2 * pad))
        if sop < 1:
            out += ' opacity="%s"' % f(sop)
        return out + re.sub(r' stroke-dasharray="[^"]*"', "", extra)

    def _style(self, fill, stroke, sw, op, extra):
        if _sil[0]:
            return self._sil_style(fill, stroke, sw, op, extra)
        fill = fill if fill and fill.startswith("url") else col(fill or "none")
        out = ' fill="%s"' % fill
        if stroke:
            out += ' stroke="%s" stroke-width="%s" stroke-linejoin="round" stroke-linecap="round"' % (col(stroke), f(sw))
        if op < 1:
            out += ' opacity="%s"' % f(op)
        return out + extra

    def path(self, d, fill=None, stroke=None, sw=0, op=1.0, extra=""):
        st = self._style(fill, stroke, sw, op, extra)
        if st is not None:
            self.body.append('<path d="%s"%s/>' % (d, st))

    def circle(self, cx, cy, r, fill=None, stroke=None, sw=0, op=1.0):
        st = self._style(fill, stroke, sw, op, "")
        if st is not None:
            self.body.append('<circle cx="%s" cy="%s" r="%s"%s/>' % (f(cx), f(cy), f(r), st))

    def ellipse(self, cx, cy, rx, ry, fill=None, stroke=None, sw=0, op=1.0, rot=0):
        t = ' transform="rotate(%s %s %s)"' % (f(rot), f(cx), f(cy)) if rot else ""
        st = self._style(fill, stroke, sw, op, t)
        if st is not None:
            self.body.append('<ellipse cx="%s" cy="%s" rx="%s" ry="%s"%s/>' % (f(cx), f(cy), f(rx), f(ry), st))

    def rect(self, x, y, w, h, r=0, fill=None, stroke=None, sw=0, op=1.0, rot=0):
        t = ' transform="rotate(%s %s %s)"' % (f(rot), f(x + w / 2), f(y + h / 2)) if rot else ""
        st = self._style(fill, stroke, sw, op, t)
        if st is not None:
            self.body.append('<rect x="%s" y="%s" width="%s" height="%s" rx="%s" ry="%s"%s/>' % (
                f(x), f(y), f(w), f(h), f(r), f(r), st))

    def poly(self, pts, fill=None, stroke=None, sw=0, op=1.0, closed=True):
        d = "M" + " L".join("%s %s" % (f(x), f(y)) for x, y in pts) + (" Z" if closed else "")
        self.path(d, fill, stroke, sw, op)

    def line(self, x1, y1, x2, y2, stroke, sw, op=1.0):
        self.path("M%s %s L%s %s" % (f(x1), f(y1), f(x2), f(y2)), "none", stroke, sw, op)

    def raw(self, s):
        self.body.append(s)

    def group(self, transform, fn):
        self.body.append('<g transform="%s">' % transform)
        fn()
        self.body.append("</g>")

    def sparkle(self, cx, cy, r, color="#ffffff", op=1.0):
        k = r * 0.22
        d = "M%s %s Q%s %s %s %s Q%s %s %s %s Q%s %s %s %s Q%s %s %s %s Z" % (
            f(cx), f(cy - r), f(cx + k), f(cy - k), f(cx + r), f(cy),
            f(cx + k), f(cy + k), f(cx), f(cy + r), f(cx - k), f(cy + k), f(cx - r), f(cy),
            f(cx - k), f(cy - k), f(cx), f(cy - r))
        self.path(d, color, None, 0, op)

    def text(self):
        return ('<svg xmlns="http://www.w3.org/2000/svg" width="%dpx" height="%dpx" viewBox="0 0 %s %s">\n'
                % (self.w, self.h, f(self.vw), f(self.vh))
                + ("<defs>" + "\n".join(self.defs) + "</defs>\n" if self.defs else "")
                + "\n".join(self.body) + "\n</svg>\n")

    def save(self, path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as fh:
            fh.write(self.text())


def _stops(stops):
    for s in stops:
        if len(s) == 2:
            yield s[0], s[1], 1.0
        else:
            yield s


def rrect_path(x, y, w, h, r):
    return ("M%s %s H%s Q%s %s %s %s V%s Q%s %s %s %s H%s Q%s %s %s %s V%s Q%s %s %s %s Z" % (
        f(x + r), f(y), f(x + w - r), f(x + w), f(y), f(x + w), f(y + r), f(y + h - r),
        f(x + w), f(y + h), f(x + w - r), f(y + h), f(x + r), f(x), f(y + h), f(x), f(y + h - r),
        f(y + r), f(x), f(y), f(x + r), f(y)))


def blob(cx, cy, r, n, seed, jitter=0.18):
    """Closed smooth lumpy outline (rocks, pebbles, clouds)."""
    import random
    rnd = random.Random(seed)
    pts = []
    for i in range(n):
        a = 2 * math.pi * i / n + rnd.uniform(-0.15, 0.15)
        rr = r * (1 + rnd.uniform(-jitter, jitter))
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return smooth_closed(pts)


def smooth_closed(pts):
    n = len(pts)
    mids = [((pts[i][0] + pts[(i + 1) % n][0]) / 2, (pts[i][1] + pts[(i + 1) % n][1]) / 2) for i in range(n)]
    d = "M%s %s" % (f(mids[-1][0]), f(mids[-1][1]))
    for i in range(n):
        d += " Q%s %s %s %s" % (f(pts[i][0]), f(pts[i][1]), f(mids[i][0]), f(mids[i][1]))
    return d + " Z"


def star_path(cx, cy, ro, ri, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        a = math.radians(rot + 180 * i / n)
        r = ro if i % 2 == 0 else ri
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return "M" + " L".join("%s %s" % (f(x), f(y)) for x, y in pts) + " Z"
