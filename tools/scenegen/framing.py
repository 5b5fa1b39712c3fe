"""Camera framings computed from what the items paint.

A group's subject is the box around everything its items' layers paint (a backdrop, which
paints the whole canvas and more, stands for nothing: a group of backdrops frames the figure).
Its framing is the camera position and orthographic size that show that box, with a margin,
inside the free view of the reference screen (ui.FREE_VIEW): between the top bar, the page
buttons and the panels with the banner showing. The reference screen is the tightest case:
the canvas is never smaller than it, the camera's view keeps its width on a taller phone, and
the controls keep to the screen's edges, so a wider or taller phone only adds room around the
subject.
"""

import os

import catalogue
import svgbox
import ui

REFERENCE = (720, 1280)  # the reference screen in UI units, which the camera's view spans
MARGIN = 16              # UI units between the subject and the free view's edges
BACKDROP_SHARE = 0.9     # a layer painting this much of the canvas is a backdrop
LEAST_SIZE = 1.5         # the closest zoom (orthographic size): about the face, so a small
                         # subject such as the lips is still seen on the figure


def painted_box(content_dir, svg_path, cache):
    """(x0, y0, x1, y1) in canvas pixels, top-left origin, around what the layer paints; None
    when it paints nothing."""
    if svg_path in cache:
        return cache[svg_path]
    outlines, _ = svgbox.painted_outlines(os.path.join(content_dir, svg_path))
    box = None
    for o in outlines:
        for pts, _closed in o.rings:
            for x, y in pts:
                b = (x - o.half_stroke, y - o.half_stroke, x + o.half_stroke, y + o.half_stroke)
                box = b if box is None else (min(box[0], b[0]), min(box[1], b[1]),
                                             max(box[2], b[2]), max(box[3], b[3]))
    cache[svg_path] = box
    return box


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
    ppu = canvas["pixelsPerUnit"]
    cx, cy = canvas["width"] / 2, canvas["height"] / 2
    return ((box[0] - cx) / ppu, (cy - box[3]) / ppu, (box[2] - cx) / ppu, (cy - box[1]) / ppu)


def free_view():
    """The free view as (x0, y0, x1, y1) in reference UI units, origin bottom left."""
    f = ui.FREE_VIEW
    return f["left"], f["bottom"], f["right"], f["top"]


def frame(box):
    """{"center": [x, y], "orthographicSize": s} that shows the world box inside the free
    view of the reference screen, with MARGIN all round."""
    fx0, fy0, fx1, fy1 = free_view()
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
    none); a group whose items paint only backdrops takes it too."""
    canvas = manifest["canvas"]
    cache = {}
    defaults = [i for page in manifest["lists"] for g in page["groups"] for i in g["items"]
                if i.get("default", False)]
    figure = subject_box(content_dir, canvas, defaults, cache)
    if figure is not None:
        default = frame(figure)
    elif "defaultFraming" in manifest:
        default = manifest["defaultFraming"]  # no default outfit to frame: as the manifest says
    else:
        raise catalogue.ManifestError("no default outfit to frame and no 'defaultFraming'")
    out = {}
    for page in manifest["lists"]:
        for group in page["groups"]:
            box = subject_box(content_dir, canvas, group["items"], cache)
            out[group["name"]] = frame(box) if box is not None else dict(default)
    return default, out
