#!/usr/bin/env python3
"""Write the game's art and its catalogue manifest.

    python3 tools/artgen/artgen.py [--check]

Regenerates content/art/{figure,items,ui,sky}/ and content/catalogue/manifest.json from the
Python sources beside this file (standard library only). Stale SVGs in those folders are
removed first, so a renamed item leaves nothing behind. --check builds everything in memory,
runs the consistency checks and compares with the files on disk without writing.
"""

import json
import os
import re
import sys

sys.dont_write_bytecode = True  # keep the source tree free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import catalogue  # noqa: E402
import face  # noqa: E402
import figure  # noqa: E402
import scene  # noqa: E402
import svg  # noqa: E402
import ui  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
CONTENT = os.path.join(ROOT, "content")
ART_DIRS = ["art/figure", "art/items", "art/ui", "art/sky"]
MANIFEST = "catalogue/manifest.json"

BASE_SLOTS = (
    "Hat Hair EarRings Glasses NoseRing Necklace TShirt Shirt Jacket Scarf Belt Pants Stockings Shoes Knees "
    "Gloves RingLeft RingRight ShoulderLeft ShoulderRight HandLeft HandRight FloorLeft FloorRight FloorBehind "
    "ExtraModalAccessory BackgroundPicture BgExtraTopLeft BgExtraTop BgExtraTopRight BgExtraLeft BgExtraCenter "
    "BgExtraRight BgExtraBottomLeft BgExtraBottom BgExtraBottomRight Skin Eyes Irises Eyebrows Cheeks Lips "
    "FaceExtra1 FaceExtra2 FaceExtra3 FaceExtra4 FaceExtra5 FaceExtra6 FaceExtra7 FaceExtra8 Coat Skirt Socks "
    "Eyeshades BraceletLeft BraceletRight Underwear"
).split()
SERIES = (
    "Hat Hair EarRings Glasses Necklace TShirt Shirt Jacket Scarf Belt Pants Stockings Shoes Gloves ShoulderLeft "
    "ShoulderRight HandLeftZ HandRight ExtraModalAccessory Skin Eyes Irises Eyebrows Cheeks Lips Coat Skirt Socks "
    "Eyeshades BraceletLeft BraceletRight Underwear NUM_OF"
).split()
VALID_SLOTS = set(BASE_SLOTS) | {f"{p}_{n}" for p in SERIES for n in range(1, 6)}


def snake(name):
    return re.sub(r"(?<=[a-z0-9])(?=[A-Z])", "_", name).lower()


class Problems(Exception):
    pass


def layer_files(group, item):
    base = f"art/items/{group.folder}/{snake(item.name)}"
    if len(item.layers) == 1:
        return [base + ".svg"]
    return [f"{base}_{slot.lower()}.svg" for slot, _, _ in item.layers]


def icon_svg(item):
    kind = item.icon[0] if item.icon else None
    layers = sorted(((o, i, els) for i, (_, els, o) in enumerate(item.layers)), key=lambda t: (t[0], t[1]))
    if kind is None:
        return svg.crop_document([e for _, _, els in layers for e in els])
    if kind == "custom":
        return svg.crop_document(item.icon[1])
    if kind == "view":
        x, y, w, h = item.icon[1]
        # What lies wholly outside the view (a backdrop's margins) would only add bytes.
        shown = [e for _, _, els in layers for e in els
                 if e is not None and not getattr(e, "margin_only", False) and
                 (e.box is None or (e.box[0] < x + w and e.box[2] > x and e.box[1] < y + h and e.box[3] > y))]
        return svg.document(shown, w=256, h=round(256 * h / w), view=item.icon[1])
    if kind in ("face", "skin"):
        # The default face with the item's layers replacing what they share a slot with.
        own = set(item.slots)
        parts = [(o, k, els) for k, (slot, o, els) in enumerate(catalogue.face_base()) if slot not in own]
        if kind == "skin":
            parts.append((catalogue.ORDER["Skin"], 100, item.icon[1]))
        else:
            parts += [(o, 100 + k, els) for k, (_, els, o) in enumerate(item.layers)]
        parts.sort(key=lambda t: (t[0], t[1]))
        view = catalogue.HEAD_VIEW if kind == "skin" else item.icon[1]
        x, y, w, h = view
        return svg.document([e for _, _, els in parts for e in els], w=256, h=round(256 * h / w), view=view)
    if kind == "hair":
        own = {"Skin", "Eyes", "Irises", "Eyes_1", "Eyebrows", "Lips"}
        parts = [(o, k, els) for k, (slot, o, els) in enumerate(catalogue.face_base()) if slot in own]
        parts += [(o, 100 + k, els) for k, (_, els, o) in enumerate(item.layers)]
        parts.sort(key=lambda t: (t[0], t[1]))
        box = svg.union_box(e.box for _, els, _ in item.layers for e in els)
        x0, y0, x1, y1 = box
        side = max(x1 - x0, min(y1, 420) - y0) + 24
        cx = (x0 + x1) / 2
        view = (cx - side / 2, y0 - 12, side, side)
        return svg.document([e for _, _, els in parts for e in els], w=256, h=256, view=view)
    raise ValueError(f"unknown icon kind {kind!r} on {item.name}")


def build():
    """Every output file (path under content/ -> text) and the manifest."""
    files = {}
    pages = catalogue.build()
    problems = []
    names = set()
    lists = []
    for page in pages:
        groups = []
        for group in page.groups:
            items = []
            for item in group.items:
                where = f"item {item.name!r} in group {group.name!r}"
                if item.name in names:
                    problems.append(f"{where}: the name is used twice")
                names.add(item.name)
                if not re.fullmatch(r"[A-Za-z][A-Za-z0-9_]*", item.name):
                    problems.append(f"{where}: a name must be ASCII letters, digits and underscores")
                for slot in item.slots:
                    if slot not in VALID_SLOTS:
                        problems.append(f"{where}: {slot!r} is not a slot name")
                paths = layer_files(group, item)
                layers = []
                palette = catalogue.PALETTES.get(item.name)
                tinted = 0
                for (slot, elements, order), p in zip(item.layers, paths):
                    # Backdrops reach past the canvas: every phone shape's view stays covered.
                    files[p] = (svg.extended_document(elements, scene.PAD_X, scene.PAD_Y)
                                if slot == "BackgroundPicture" else svg.document(elements))
                    if palette:
                        files[p], n = mark_tint(files[p], palette[0][1])
                        tinted += n
                    layers.append({"slot": slot, "svg": p, "sortingOrder": order})
                if palette and not tinted:
                    problems.append(f"{where}: has a palette, but no layer paints its first colour {palette[0][1]}")
                icon_path = paths[0][: -len(".svg")] + "_icon.svg" if len(paths) == 1 else f"art/items/{group.folder}/{snake(item.name)}_icon.svg"
                files[icon_path] = icon_svg(item)
                if palette:
                    # The item button's icon shows the chosen colour too.
                    files[icon_path], _ = mark_tint(files[icon_path], palette[0][1])
                entry = {
                    "name": item.name,
                    "neededSlots": item.slots,
                    "layers": layers,
                    "icon": icon_path,
                }
                if item.icon_color:
                    entry["iconColor"] = item.icon_color
                if item.name in catalogue.PALETTES:
                    entry["palette"] = [{"name": n, "colour": c} for n, c in catalogue.PALETTES[item.name]]
                entry.update({"defaultLock": item.lock, "default": item.default, "collider": item.collider})
                items.append(entry)
            groups.append({"name": group.name, "icon": items[0]["icon"], "framing": group.framing, "items": items})
        lists.append({"name": page.name, "icon": page.icon, "groups": groups})

    manifest = {
        "canvas": {"width": svg.CANVAS_W, "height": svg.CANVAS_H, "pixelsPerUnit": 100},
        "lists": lists,
        "slotsThatCantBeEmpty": catalogue.SLOTS_THAT_CANT_BE_EMPTY,
        "defaultFraming": catalogue.DEFAULT_FRAMING,
        "looks": catalogue.LOOK_RULES,
    }
    problems += check(manifest)
    for kind in face.EYE_SHAPES:
        if not face.iris_fits(kind):
            problems.append(f"eye shape {kind!r}: the iris circle does not fit inside the eye")
    if problems:
        raise Problems("\n".join(problems))

    files["art/figure/guide.svg"] = svg.document(figure.guide())
    for name, text in ui.all_files().items():
        files[f"art/ui/{name}"] = text
    for kind in ("day", "sunset", "night", "candy"):
        files[f"art/sky/sky_{kind}.svg"] = svg.document(scene.sky(kind))
    files[MANIFEST] = json.dumps(manifest, indent=2) + "\n"
    return files, manifest


def mark_tint(text, colour):
    """The SVG with every fill of exactly `colour` marked class "tint", and how many there are:
    the regions a chosen palette colour replaces."""
    mark = f'fill="{colour}"'
    return text.replace(mark, f'class="tint" {mark}'), text.count(mark)


def check(manifest):
    """Consistency of the catalogue as a scene will use it."""
    problems = []
    items = [(g, it) for l in manifest["lists"] for g in l["groups"] for it in g["items"]]
    holders = {}
    for g, it in items:
        for layer in it["layers"]:
            if layer["slot"] not in it["neededSlots"]:
                problems.append(f"item {it['name']!r}: layer slot {layer['slot']!r} is not among its neededSlots")
        if it["default"] and it["defaultLock"]:
            problems.append(f"item {it['name']!r}: a default item cannot start locked")
        if it["default"]:
            for s in it["neededSlots"]:
                if s in holders:
                    problems.append(f"items {holders[s]!r} and {it['name']!r} are both default for slot {s!r}")
                holders[s] = it["name"]
    names = {it["name"] for _, it in items}
    for name in catalogue.PALETTES:
        if name not in names:
            problems.append(f"a palette is given for {name!r}, which is no item")
    for _, it in items:
        colours = [c["name"] for c in it.get("palette", [])]
        if len(set(colours)) != len(colours):
            problems.append(f"item {it['name']!r}: a palette colour is named twice")
    for s in manifest["slotsThatCantBeEmpty"]:
        if s not in holders:
            problems.append(f"essential slot {s!r} has no default item")
    return problems


def main(argv):
    try:
        files, manifest = build()
    except Problems as e:
        sys.exit(f"artgen: the catalogue has problems:\n{e}")
    if "--check" in argv:
        stale = [p for p, t in files.items() if not _same(os.path.join(CONTENT, p), t)]
        extra = [p for p in _existing() if p not in files]
        for p in stale:
            print(f"artgen: {p} differs from what the generator writes")
        for p in extra:
            print(f"artgen: {p} is not written by the generator")
        sys.exit(1 if stale or extra else 0)
    for p in _existing():
        if p not in files:
            os.remove(os.path.join(CONTENT, p))
    for p, text in files.items():
        full = os.path.join(CONTENT, p)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        if not _same(full, text):
            with open(full, "w", encoding="ascii", newline="\n") as f:
                f.write(text)
    summary(manifest, files)


def _same(path, text):
    try:
        with open(path, encoding="ascii") as f:
            return f.read() == text
    except OSError:
        return False


def _existing():
    out = []
    for d in ART_DIRS:
        for dirpath, _, names in os.walk(os.path.join(CONTENT, d)):
            for n in names:
                if n.endswith(".svg"):
                    out.append(os.path.relpath(os.path.join(dirpath, n), CONTENT))
    return out


def summary(manifest, files):
    items = [it for l in manifest["lists"] for g in l["groups"] for it in g["items"]]
    slots = {s for it in items for s in it["neededSlots"]}
    locked = sum(it["defaultLock"] for it in items)
    groups = sum(len(l["groups"]) for l in manifest["lists"])
    size = sum(len(t) for t in files.values())
    print(
        f"artgen: {len(items)} items in {groups} groups on {len(manifest['lists'])} lists, "
        f"{len(slots)} slots, {locked} locked; {len(files)} files, {size // 1024} KB"
    )


if __name__ == "__main__":
    main(sys.argv[1:])
