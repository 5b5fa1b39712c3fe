"""Camera framings computed from what the items paint.

A group's subject is the box around everything its items' layers paint (a backdrop, which
paints the whole canvas and more, stands for nothing: a group of backdrops frames the figure).
Its framing is the camera position and orthographic size that show that box, with a margin,
inside the free view of the reference screen (ui.FREE_VIEW): between the top bar, the page
buttons and the panels with the banner showing. The reference screen is the tightest case:
the canvas is never smaller than it, the camera's view keeps its width on a taller phone, and
the controls keep to the screen's edges, so a wider or taller phone only adds room around the
subject.

No view leaves the backdrops: at every screen shape from SHAPES a framing's view stays inside
what every backdrop paints (the canvas and the margins around it), where the camera's plain
background would otherwise show. A subject too large for that is framed as closely as the
backdrops allow. The room's decor is framed across the screen's width (see framings).
"""

import math
import os

import catalogue
import svgbox
import ui

REFERENCE = (720, 1280)  # the reference screen in UI units, which the camera's view spans
MARGIN = 16              # UI units between the subject and the free view's edges
BACKDROP_SHARE = 0.9     # a layer painting this much of the canvas is a backdrop
LEAST_SIZE = 1.5         # the closest zoom (orthographic size): about the face, so a small
                         # subject such as the lips is still seen on the figure
# Screen shapes (width over height) a view must stay on the backdrops at: the tallest phones,
# the reference and a tablet.
SHAPES = (9 / 22, 9 / 19.5, REFERENCE[0] / REFERENCE[1], 3 / 4)
# Slots of the room itself: the pieces placed about the backdrop (decor) rather than on the
# figure.
ROOM_SLOT_PREFIXES = ("BackgroundPicture", "BgExtra", "Floor")


def painted_box(content_dir, svg_path, cache):
    """(x0, y0, x1, y1) in canvas pixels, top-left origin, around what the layer paints; None
    when it paints nothing."""
    return _read(content_dir, svg_path, cache)[0]


def picture_box(content_dir, svg_path, cache):
    """The layer's viewBox as (x0, y0, x1, y1) in canvas pixels: all that its picture shows."""
    return _read(content_dir, svg_path, cache)[1]


def _read(content_dir, svg_path, cache):
    if svg_path in cache:
        return cache[svg_path]
    outlines, vb = svgbox.painted_outlines(os.path.join(content_dir, svg_path))
    box = None
    for o in outlines:
        for pts, _closed in o.rings:
            for x, y in pts:
                b = (x - o.half_stroke, y - o.half_stroke, x + o.half_stroke, y + o.half_stroke)
                box = b if box is None else (min(box[0], b[0]), min(box[1], b[1]),
                                             max(box[2], b[2]), max(box[3], b[3]))
    cache[svg_path] = (box, (vb[0], vb[1], vb[0] + vb[2], vb[1] + vb[3]))
    return cache[svg_path]


def is_backdrop(box, canvas):
    w = min(box[2], canvas["width"]) - max(box[0], 0)
    h = min(box[3], canvas["height"]) - max(box[1], 0)
    return w > 0 and h > 0 and w * h >= BACKDROP_SHARE * canvas["width"] * canvas["height"]


def union(boxes):
    boxes = [b for b in boxes if b is not None]
    if not boxes:
        return None
    return (min(b[0] for b in boxes), min(b[1] for b in boxes),
            max(b[2] for b in boxes), max(b[3] for b in boxes))


def subject_box(content_dir, canvas, items, cache):
    """The world box (x0, y0, x1, y1), y up, around what the items paint, backdrops left out;
    None when they paint nothing else."""
    boxes = []
    for item in items:
        for layer in item["layers"]:
            b = painted_box(content_dir, layer["svg"], cache)
            if b is not None and not is_backdrop(b, canvas):
                boxes.append(b)
    box = union(boxes)
    if box is None:
        return None
    return to_world(box, canvas)


def to_world(box, canvas):
    """A canvas-pixel box (top-left origin) as a world box (x0, y0, x1, y1), y up."""
    ppu = canvas["pixelsPerUnit"]
    cx, cy = canvas["width"] / 2, canvas["height"] / 2
    return ((box[0] - cx) / ppu, (cy - box[3]) / ppu, (box[2] - cx) / ppu, (cy - box[1]) / ppu)


def backdrop_extent(content_dir, canvas, items, cache):
    """The world box every backdrop among the items' layers covers (what each paints, within
    its picture, which is centred on the canvas); None when there is no backdrop."""
    extent = None
    for item in items:
        for layer in item["layers"]:
            b = painted_box(content_dir, layer["svg"], cache)
            if b is None or not is_backdrop(b, canvas):
                continue
            v = picture_box(content_dir, layer["svg"], cache)
            # The sprite's pivot is its picture's centre: the canvas's centre when the picture
            # grows by as much on each side.
            dx = (v[0] + v[2]) / 2 - canvas["width"] / 2
            dy = (v[1] + v[3]) / 2 - canvas["height"] / 2
            b = (max(b[0], v[0]) - dx, max(b[1], v[1]) - dy, min(b[2], v[2]) - dx, min(b[3], v[3]) - dy)
            extent = b if extent is None else (max(extent[0], b[0]), max(extent[1], b[1]),
                                               min(extent[2], b[2]), min(extent[3], b[3]))
    return None if extent is None else to_world(extent, canvas)


def view_half(size, aspect):
    """(half width, half height) of the world a camera of orthographic `size` shows on a
    screen of `aspect`: it keeps the reference's width on a taller screen."""
    half_h = size * max(1.0, REFERENCE[0] / REFERENCE[1] / aspect)
    return half_h * aspect, half_h


def keep_on(framing, extent):
    """The framing zoomed in and moved no more than needed for its view at every shape of
    SHAPES to stay inside `extent`. A subject larger than the backdrops allow is seen as
    closely as they allow, its middle kept on the screen and its edges under the controls or
    off it; a subject near the backdrops' edge keeps its size and is moved inwards, off the
    free view's centre."""
    (cx, cy), size = framing["center"], framing["orthographicSize"]
    x0, y0, x1, y1 = extent
    most = min(min((x1 - x0) / 2 / view_half(1.0, a)[0], (y1 - y0) / 2 / view_half(1.0, a)[1])
               for a in SHAPES)
    if size > most:
        size = math.floor(most * 1000 - 1e-6) / 1000  # rounded down: the view stays inside
    hw = max(view_half(size, a)[0] for a in SHAPES)
    hh = max(view_half(size, a)[1] for a in SHAPES)

    def clamp(v, lo, hi):
        # Rounded to the file's precision within the bounds, not across them.
        return min(max(round(v, 3), math.ceil(lo * 1000) / 1000), math.floor(hi * 1000) / 1000)

    return {"center": [clamp(cx, x0 + hw, x1 - hw), clamp(cy, y0 + hh, y1 - hh)],
            "orthographicSize": size}


def room_group(group):
    """Whether the group's items are all pieces of the room (backdrops, decor)."""
    return all(layer["slot"].startswith(ROOM_SLOT_PREFIXES)
               for item in group["items"] for layer in item["layers"])


def free_view():
    """The free view as (x0, y0, x1, y1) in reference UI units, origin bottom left."""
    f = ui.FREE_VIEW
    return f["left"], f["bottom"], f["right"], f["top"]


def frame(box, across=False):
    """{"center": [x, y], "orthographicSize": s} that shows the world box inside the free
    view of the reference screen, with MARGIN all round; `across`: between the screen's sides
    instead of the free view's (its sides may then lie under the page buttons)."""
    fx0, fy0, fx1, fy1 = free_view()
    if across:
        fx0, fx1 = 0, REFERENCE[0]
    fw, fh = fx1 - fx0 - 2 * MARGIN, fy1 - fy0 - 2 * MARGIN
    w, h = box[2] - box[0], box[3] - box[1]
    units_per_ui = max(w / fw, h / fh, 2 * LEAST_SIZE / REFERENCE[1])  # world units per UI unit
    size = units_per_ui * REFERENCE[1] / 2
    # The subject's centre goes to the free view's centre.
    sx, sy = (box[0] + box[2]) / 2, (box[1] + box[3]) / 2
    ux, uy = (fx0 + fx1) / 2 - REFERENCE[0] / 2, (fy0 + fy1) / 2 - REFERENCE[1] / 2
    return {"center": [round(sx - ux * units_per_ui, 3), round(sy - uy * units_per_ui, 3)],
            "orthographicSize": round(size + 0.0005, 3)}


def framings(manifest, content_dir):
    """(the default framing, {group name: framing}) for the manifest's groups. The default
    frames the figure in its default outfit (the manifest's "defaultFraming" when it has
    none); a group whose items paint only backdrops takes it too. Every framing is kept on
    the backdrops (keep_on).

    The room's decor (room_group) spans the room's width: framed to fit the free view's width
    too it would zoom out to about 10 and shrink the figure and the room to 60% on a phone.
    It is framed by its height across the whole screen's width instead: the bunting and the
    sun show below the top bar, the rug and the pets above the panels, and the pieces at the
    room's sides reach under the page buttons, as they do in the default view."""
    canvas = manifest["canvas"]
    cache = {}
    everything = [i for page in manifest["lists"] for g in page["groups"] for i in g["items"]]
    defaults = [i for i in everything if i.get("default", False)]
    extent = backdrop_extent(content_dir, canvas, everything, cache)

    def kept(f):
        return keep_on(f, extent) if extent is not None else f

    figure = subject_box(content_dir, canvas, defaults, cache)
    if figure is not None:
        default = kept(frame(figure))
    elif "defaultFraming" in manifest:
        default = manifest["defaultFraming"]  # no default outfit to frame: as the manifest says
    else:
        raise catalogue.ManifestError("no default outfit to frame and no 'defaultFraming'")
    out = {}
    for page in manifest["lists"]:
        for group in page["groups"]:
            box = subject_box(content_dir, canvas, group["items"], cache)
            out[group["name"]] = (kept(frame(box, across=room_group(group))) if box is not None
                                  else dict(default))
    return default, out
