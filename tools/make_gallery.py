#!/usr/bin/env python3
"""Writes assets/scenes/gallery.json: every SVG under assets/art on one 1080x1920 contact sheet.

Run it after adding or renaming art (the assets tests check that the gallery names every SVG):
    python3 tools/make_gallery.py
Then look at it with
    delvora --headless --scene gallery --window 1080x1920 --frames 3 --screenshot gallery.png
"""
import json
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
ART = os.path.join(ROOT, "art")
W, H = 1080, 1920
MARGIN, HEADER, LABEL = 6, 22, 13
# Depth tints of the item outlines, shallow to deep (the ground manager's five colours).
DEPTH = ["#ac2c13", "#8b1534", "#1e8cd7", "#0a3c56", "#831a1a"]

# Section: title, folder test, columns, backing colour, picture box height / cell width.
SECTIONS = [
    ("Backgrounds and ground tiles", lambda p: p.startswith(("bg/", "tiles/")), 22, "#2a1a10cc", 1.5),
    ("Items, garbage, cash and box", lambda p: p.startswith("items/") and not p.startswith("items/outline/"), 18,
     "#2a1a10cc", 1.0),
    ("Item outlines, tinted by depth", lambda p: p.startswith("items/outline/"), 19, "#2a1a10cc", 1.0),
    ("Robots", lambda p: p.startswith("robots/"), 14, "#1d2b44cc", 1.0),
    ("Effects", lambda p: p.startswith("fx/"), 13, "#1d2b44cc", 0.85),
    ("UI kit", lambda p: p.startswith("ui/"), 12, "#3a6fd8cc", 0.62),
]


def natural_key(s):
    return [int(t) if t.isdigit() else t for t in re.split(r"(\d+)", s)]


def svg_size(path):
    with open(path) as fh:
        head = fh.read(400)
    m = re.search(r'width="([\d.]+)px" height="([\d.]+)px"', head)
    return (float(m.group(1)), float(m.group(2))) if m else (100.0, 100.0)


def all_art():
    out = []
    for d, _, files in os.walk(ART):
        for n in files:
            if n.endswith(".svg"):
                out.append(os.path.relpath(os.path.join(d, n), ART)[:-4].replace(os.sep, "/"))
    return sorted(out, key=natural_key)


def rect(x, y, w, h):
    """A RectTransform at canvas pixels (x, y) from the top-left, w by h."""
    return {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
            "pos": [round(x, 1), round(-y, 1)], "size": [round(w, 1), round(h, 1)]}


def label(name, x, y, w, text, size, color="#ffffff"):
    return {"name": name, "components": [rect(x, y, w, LABEL if size < 14 else HEADER),
                                         {"type": "Text", "text": text, "fontSize": size, "color": color,
                                          "outline": "#000000"}]}


def image(name, x, y, w, h, sprite, color=None):
    c = {"type": "Image", "sprite": "art/" + sprite, "preserveAspect": True, "raycastTarget": False}
    if color:
        c["color"] = color
    return {"name": name, "components": [rect(x, y, w, h), c]}


def short(path):
    n = path.split("/")[-1]
    if path.startswith("robots/"):
        n = path.split("/")[-2].replace("hero", "h") + " " + n
    return n.replace("stone_particle_", "stone_").replace("progress_", "prog_")


def build():
    art = all_art()
    left = list(art)
    nodes = []
    y = MARGIN
    for title, test, cols, backing, box in SECTIONS:
        mine = [p for p in left if test(p)]
        left = [p for p in left if not test(p)]
        cw = (W - 2 * MARGIN) / cols
        ph = cw * box
        rows = (len(mine) + cols - 1) // cols
        h = HEADER + rows * (ph + LABEL + 2) + 4
        sec = {"name": title, "components": [rect(MARGIN - 3, y, W - 2 * MARGIN + 6, h),
                                             {"type": "Image", "color": backing, "raycastTarget": False}],
               "children": []}
        nodes.append(sec)
        nodes.append(label(title + " title", MARGIN, y + 1, W - 2 * MARGIN, "%s (%d)" % (title, len(mine)), 17))
        for i, p in enumerate(mine):
            cx = MARGIN + (i % cols) * cw
            cy = y + HEADER + (i // cols) * (ph + LABEL + 2)
            if p.startswith("items/outline/"):
                item = p.split("/")[-1]
                # The outline is 280 px behind a 240 px picture: the picture fills 6/7 of its box.
                nodes.append(image(p, cx + 1, cy, cw - 2, ph, p, DEPTH[i % len(DEPTH)]))
                inset = (cw - 2) / 14
                nodes.append(image(p + " item", cx + 1 + inset, cy + inset, cw - 2 - 2 * inset, ph - 2 * inset,
                                   "items/" + item))
            else:
                nodes.append(image(p, cx + 1, cy, cw - 2, ph, p))
            text = short(p)
            size = min(11.0, round(1.6 * (cw - 2) / max(1, len(text)), 1))
            nodes.append(label(p + " label", cx, cy + ph, cw, text, size))
        y += h + MARGIN
    if left:
        sys.exit("make_gallery: no section for " + ", ".join(left))
    if y > H:
        sys.exit("make_gallery: the sheet is %d px tall, more than %d; use more columns" % (y, H))
    return {"name": "Gallery", "children": [
        {"name": "Main Camera", "position": [0, 0, -10],
         "components": [{"type": "Camera", "orthographicSize": 9.6, "backgroundColor": "#3e2414"}]},
        {"name": "Backdrop", "components": [{"type": "SpriteRenderer", "sprite": "art/bg/bg_2", "size": [10.8, 19.2],
                                             "sortingOrder": -100}]},
        {"name": "UI", "components": [{"type": "Canvas"}, {"type": "RectTransform", "anchorMin": [0, 0],
                                                            "anchorMax": [1, 1]}],
         "children": nodes}]}, y


if __name__ == "__main__":
    scene, used = build()
    out = os.path.join(ROOT, "scenes", "gallery.json")
    with open(out, "w") as fh:
        json.dump(scene, fh, indent=1)
        fh.write("\n")
    print("%s: %d pictures, %d of %d px used" % (os.path.relpath(out), len(all_art()), used, H))
