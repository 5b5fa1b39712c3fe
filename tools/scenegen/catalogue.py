"""The catalogue part of the main scene: one stored item template per manifest item, and the
live pages (ItemGroupList) and groups (ItemGroup) that list them, each group with its camera
framing marker.

An item template is authored in place: every layer SVG is a full 720x1280 canvas drawn at the
world origin (100 pixels per unit, centre pivot), so a template at the origin lines up with the
figure, and its displayed copy lands where it belongs.
"""

import os
import re

import hitshape

CAMERA_Z = -10


class ManifestError(Exception):
    """The manifest lacks something the scene needs; the message names it."""


def object_name(text):
    """A scene object name from a display name: letters and digits, '&' spelled out."""
    name = re.sub(r"[^A-Za-z0-9]", "", text.replace("&", "And"))
    if not name:
        raise ManifestError(f"{text!r} gives no usable object name")
    return name


def canvas_to_world(canvas, px, py):
    """A canvas pixel (top-left origin) as world units, for a sprite at the origin."""
    ppu = canvas["pixelsPerUnit"]
    return px / ppu - canvas["width"] / ppu / 2, canvas["height"] / ppu / 2 - py / ppu


def layer_colliders(content_dir, canvas, svg_path, offers=True):
    """PolygonColliders following what the layer paints (hitshape.py), in the layer object's
    units: one per painted region, its holes kept open. A layer that paints nothing is an error
    when its item `offers` to come off, and has none otherwise."""
    outlines, view = hitshape.hit_outlines(os.path.join(content_dir, svg_path))
    if view[2:] != (canvas["width"], canvas["height"]) or view[:2] != (0, 0):
        raise ManifestError(f"{svg_path}: viewBox {view} is not the {canvas['width']}x"
                            f"{canvas['height']} canvas")
    if not outlines and offers:
        raise ManifestError(f"{svg_path}: paints nothing, so it cannot take taps")
    return [{"component": "PolygonCollider", "fields": {"points": point_text(
                [canvas_to_world(canvas, x, y) for x, y in pts])}}
            for pts in outlines]


def point_text(points):
    """An outline in the scene's compact form, "x,y x,y ...": one text instead of a list of
    pairs, which a 10,000-item catalogue would otherwise read as a million JSON values."""
    return " ".join(f"{_number(x)},{_number(y)}" for x, y in points)


def parse_point_text(text):
    """The [(x, y)] an outline text holds (for tests and tools)."""
    return [tuple(float(v) for v in pair.split(",")) for pair in text.split()]


def _number(value):
    """World units rounded to a tenth of a canvas pixel, written short, never a negative zero."""
    text = f"{round(value, 3) + 0.0:.3f}".rstrip("0").rstrip(".")
    return "0" if text in ("", "-0") else text


def takes_taps(item, essential):
    """Whether the item's layers get hit shapes. An item the manifest marks `collider` offers to
    come off when touched. One in an essential slot never does, but it still takes the touches
    on it: a face painted over the back hair must not pass a touch through to the hair."""
    return bool(item.get("collider", False)) or any(s in essential for s in item["neededSlots"])


def item_template(content_dir, canvas, item, essential=()):
    for key in ("name", "neededSlots", "layers", "icon"):
        if key not in item:
            raise ManifestError(f"item {item.get('name', '?')}: no {key!r}")
    fields = {
        "neededSlots": item["neededSlots"],
        "iconSprite": item["icon"],
        "iconColor": item.get("iconColor", [1, 1, 1, 1]),
        "defaultLock": bool(item.get("defaultLock", False)),
    }
    children = []
    for layer in item["layers"]:
        components = [{"component": "SpriteRenderer",
                       "fields": {"sprite": layer["svg"], "sortingOrder": layer["sortingOrder"]}}]
        if takes_taps(item, essential):
            components.extend(layer_colliders(content_dir, canvas, layer["svg"],
                                              offers=bool(item.get("collider", False))))
        children.append({"name": layer["slot"], "components": components})
    components = [{"component": "Item", "fields": fields}]
    if item.get("palette"):
        # The colours it can be worn in; the colour strip offers them.
        components.append({"component": "ItemPalette", "fields": {
            "colours": [{"name": c["name"], "colour": c["colour"]} for c in item["palette"]]}})
    return {"name": item["name"],
            "components": components,
            "children": children}


def framing_marker(framing):
    x, y = framing["center"]
    return {"name": "Framing", "position": [x, y, CAMERA_Z],
            "components": [{"component": "Camera", "enabled": False,
                            "fields": {"orthographicSize": framing["orthographicSize"]}}]}


def build(manifest, content_dir, group_framings):
    """(the live "Catalogue" object, the item templates, page paths, default items), each
    group framed as `group_framings` (by group name) says."""
    canvas = manifest["canvas"]
    essential = set(manifest.get("slotsThatCantBeEmpty", []))
    templates, seen = [], {}
    pages, page_paths, defaults = [], [], []
    for page in manifest["lists"]:
        page_name = object_name(page["name"])
        page_path = "/Catalogue/" + page_name
        groups, group_paths = [], []
        for group in page["groups"]:
            group_name = object_name(group["name"])
            group_path = page_path + "/" + group_name
            item_paths = []
            for item in group["items"]:
                name = item["name"]
                if name in seen and seen[name] is not item:
                    raise ManifestError(f"two items are named {name}")
                if name not in seen:
                    seen[name] = item
                    templates.append(item_template(content_dir, canvas, item, essential))
                    if item.get("default", False):
                        defaults.append("template:/" + name)
                item_paths.append("template:/" + name)
            groups.append({"name": group_name,
                           "components": [{"component": "ItemGroup",
                                           "fields": {"icon": group["icon"], "items": item_paths}}],
                           "children": [framing_marker(group_framings[group["name"]])]})
            group_paths.append(group_path)
        pages.append({"name": page_name,
                      "components": [{"component": "ItemGroupList",
                                      "fields": {"icon": page["icon"], "groups": group_paths}}],
                      "children": groups})
        page_paths.append(page_path)
    catalogue = {"name": "Catalogue", "children": pages}
    return catalogue, templates, page_paths, defaults
