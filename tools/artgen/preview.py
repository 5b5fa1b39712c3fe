#!/usr/bin/env python3
"""Render items from the manifest with the engine, to look at them.

    preview.py OUT.png [--center X Y] [--size S] [--no-defaults] ITEM_NAME...
    preview.py OUT.png --sheet FILE...      a grid of the given art files (icons, UI)

Writes a throwaway scene under /tmp that places every layer of the named items (and, unless
--no-defaults, the default outfit for slots the named items leave free) as sprite objects,
then runs the program headless and saves a screenshot. Needs a built `dressup`; set DRESSUP
to its path (default: build/art/dressup, then build/release/dressup).
"""

import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
CONTENT = os.path.join(ROOT, "content")


def find_program():
    if os.environ.get("DRESSUP"):
        return os.environ["DRESSUP"]
    for b in ("build/art/dressup", "build/release/dressup"):
        p = os.path.join(ROOT, b)
        if os.path.exists(p):
            return p
    sys.exit("preview: no dressup program built (set DRESSUP)")


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__)
    out = argv[1]
    center, size, defaults, names = [0.0, 0.0], 6.4, True, []
    if argv[2:3] == ["--sheet"]:
        return run(out, sheet(argv[3:]), [0.0, 0.0], 6.4)
    i = 2
    while i < len(argv):
        a = argv[i]
        if a == "--center":
            center = [float(argv[i + 1]), float(argv[i + 2])]
            i += 3
        elif a == "--size":
            size = float(argv[i + 1])
            i += 2
        elif a == "--no-defaults":
            defaults = False
            i += 1
        else:
            names.append(a)
            i += 1
    with open(os.path.join(CONTENT, "catalogue", "manifest.json")) as f:
        manifest = json.load(f)
    items = {}
    for lst in manifest["lists"]:
        for g in lst["groups"]:
            for it in g["items"]:
                items[it["name"]] = it
    missing = [n for n in names if n not in items]
    if missing:
        sys.exit("preview: no item named " + ", ".join(missing))
    # Later names take off earlier ones that share a slot, as equipping does in the game.
    chosen = []
    for n in names:
        it = items[n]
        chosen = [c for c in chosen if not set(c["neededSlots"]) & set(it["neededSlots"])]
        chosen.append(it)
    taken = {s for it in chosen for s in it["neededSlots"]}
    if defaults:
        for it in items.values():
            if it.get("default") and not taken & set(it["neededSlots"]):
                chosen.append(it)
                taken |= set(it["neededSlots"])
    objects = []
    for it in chosen:
        for k, layer in enumerate(it["layers"]):
            objects.append(
                {
                    "name": f"{it['name']}_{k}",
                    "components": [
                        {
                            "component": "SpriteRenderer",
                            "fields": {"sprite": layer["svg"], "sortingOrder": layer["sortingOrder"]},
                        }
                    ],
                }
            )
    run(out, objects, center, size)


def sheet(files, cols=5):
    """Sprite objects laid out in a grid, each scaled to fit its cell."""
    objects = []
    cell = 7.2 / cols
    for k, f in enumerate(files):
        rel = os.path.relpath(os.path.abspath(f), CONTENT) if os.path.exists(f) else f
        w, h = svg_size(os.path.join(CONTENT, rel))
        s = 0.86 * cell * 100 / max(w, h)
        x = -3.6 + cell * (k % cols + 0.5)
        y = 6.4 - cell * (k // cols + 0.5)
        objects.append({"name": f"s{k}", "position": [x, y], "scale": s, "components": [{"component": "SpriteRenderer", "fields": {"sprite": rel, "sortingOrder": 0}}]})
    return objects


def svg_size(path):
    import re

    with open(path) as f:
        head = f.read(400)
    w = float(re.search(r'width="([0-9.]+)"', head).group(1))
    h = float(re.search(r'height="([0-9.]+)"', head).group(1))
    return w, h


def run(out, objects, center, size):
    camera = {
        "name": "Main Camera",
        "position": [center[0], center[1], -10],
        "components": [{"component": "Camera", "fields": {"orthographicSize": size, "backgroundColor": "#d8d0e0"}}],
    }
    objects = [camera] + objects
    fd, scene = tempfile.mkstemp(suffix=".json", prefix="artpreview_")
    with os.fdopen(fd, "w") as f:
        json.dump({"objects": objects, "templates": []}, f)
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    cmd = [find_program(), "--headless", "--frames", "2", "--scene", scene, "--content", CONTENT, "--screenshot", out]
    r = subprocess.run(cmd, env=env, capture_output=True, text=True)
    os.unlink(scene)
    if r.returncode != 0:
        sys.exit("preview: the program failed:\n" + r.stdout + r.stderr)


if __name__ == "__main__":
    main(sys.argv)
