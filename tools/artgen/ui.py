"""Interface art: panels, buttons, the lock mark, arrows, popup, loading bar and round icons.

Same flat style as the figure: soft fills, a plum-leaning outline, one highlight. No text is
drawn (the SVG loader skips <text>); every symbol is a path.
"""

import math

from svg import (
    Path,
    circle,
    document,
    ellipse,
    heart,
    line_of,
    path,
    piece,
    poly,
    raw,
    rect,
    rrect,
    shade_of,
    smooth,
    star,
    stroke,
)

PINK = "#f7a8c4"
PINK_D = "#e27aa2"
LILAC = "#c8b2f0"
MINT = "#9ee0c4"
SKY = "#9ad7f0"
CREAM = "#fff8fb"
EDGE = "#e6bcd0"
ICON_INK = "#6a4a78"


def grad(gid, top, bottom, h):
    return raw(
        f'<defs><linearGradient id="{gid}" gradientUnits="userSpaceOnUse" x1="0" y1="0" x2="0" y2="{h}">'
        f'<stop offset="0%" stop-color="{top}"/><stop offset="100%" stop-color="{bottom}"/></linearGradient></defs>'
    )


def panel(w, h, top, bottom):
    return document(
        [
            grad("p", top, bottom, h),
            path(rrect(3, 3, w - 6, h + 40, 30), fill="url(#p)", stroke=EDGE, sw=4),
            stroke(Path().M(34, 14).L(w - 34, 14), "#ffffff", 5, stroke_opacity=0.8),
        ],
        w,
        h,
    )


def square_button(size, fill, edge, inner=None, badge=None):
    items = [path(rrect(4, 8, size - 8, size - 10, size * 0.24), fill=shade_of(edge, 0.1))]
    items.append(path(rrect(4, 4, size - 8, size - 12, size * 0.24), fill=fill, stroke=edge, sw=4))
    items.append(stroke(Path().M(size * 0.26, size * 0.14).L(size * 0.74, size * 0.14), "#ffffff", 4, stroke_opacity=0.75))
    if inner:
        items.append(stroke(rrect(12, 12, size - 24, size - 28, size * 0.18), inner, 3, stroke_opacity=0.9))
    if badge:
        bx, by, r = size - 22, 22, 15
        items.append(path(circle(bx, by, r), fill=badge, stroke="#ffffff", sw=3.5))
        items.append(stroke(Path().M(bx - 7, by).L(bx - 2, by + 6).L(bx + 8, by - 6), "#ffffff", 4))
    return document(items, size, size)


def lock_mark():
    body = rrect(14, 30, 44, 34, 9)
    shackle = Path().M(22, 32).L(22, 22).C(22, 6, 50, 6, 50, 22).L(50, 32)
    return document(
        [
            stroke(shackle, line_of("#b9a2e6"), 11),
            stroke(shackle, "#d9cdf5", 6),
            piece(body, "#b9a2e6", line_of("#b9a2e6"), 3),
            path(circle(36, 44, 5.5), fill="#5a4078"),
            path(rect(33.5, 46, 5, 10), fill="#5a4078"),
            stroke(Path().M(20, 36).L(28, 36), "#ffffff", 3, stroke_opacity=0.7),
        ],
        72,
        72,
    )


def round_button(symbol, fill=CREAM, edge=PINK, size=112):
    c = size / 2
    items = [
        path(circle(c, c + 3, c - 5), fill=shade_of(edge, 0.2)),
        path(circle(c, c, c - 6), fill=fill, stroke=edge, sw=5),
        stroke(Path().M(c - 24, 18).Q(c, 11, c + 24, 18), "#ffffff", 4, stroke_opacity=0.8),
    ]
    items += symbol(c)
    return document(items, size, size)


def swatch(size=80):
    """A colour sample: the disc takes the palette colour it stands for (it is marked class
    "tint", and drawn white), its ring, shadow and gloss stay."""
    c = size / 2
    disc = "#fefefe"
    text = document(
        [
            path(circle(c, c + 3, c - 5), fill=shade_of("#dccfee", 0.2)),
            path(circle(c, c, c - 6), fill=disc, stroke="#ffffff", sw=5),
            stroke(circle(c, c, c - 3), "#dccfee", 2.5),
            stroke(Path().M(c - 16, 16).Q(c, 11, c + 16, 16), "#ffffff", 4, stroke_opacity=0.8),
        ],
        size,
        size,
    )
    return text.replace(f'fill="{disc}"', f'class="tint" fill="{disc}"')


def colour_strip(w=96, h=418):
    """The colour strip's backing: the samples read as one control over any backdrop."""
    return document(
        [
            path(rrect(3, 5, w - 6, h - 7, 30), fill=shade_of(EDGE, 0.1), fill_opacity=0.6),
            path(rrect(3, 3, w - 6, h - 8, 30), fill=CREAM, fill_opacity=0.92, stroke=EDGE, sw=4),
        ],
        w,
        h,
    )


def swatch_chosen(size=96):
    """The mark around the chosen colour's sample: a ring and a tick badge."""
    c = size / 2
    bx, by, r = size - 17, 17, 13
    return document(
        [
            stroke(circle(c, c, c - 5), PINK_D, 6),
            stroke(circle(c, c, c - 5), "#ffffff", 2, stroke_opacity=0.8),
            path(circle(bx, by, r), fill="#6cc4a0", stroke="#ffffff", sw=3),
            stroke(Path().M(bx - 6, by).L(bx - 2, by + 5).L(bx + 7, by - 5), "#ffffff", 3.5),
        ],
        size,
        size,
    )


def arrow(direction):
    def sym(c):
        p = Path().M(c - 8, c - 16).L(c + 9, c).L(c - 8, c + 16)
        rot = {"right": 0, "down": 90, "left": 180, "up": 270}[direction]
        return [stroke(p.rotated(rot, c, c), ICON_INK, 8)]

    return round_button(sym, CREAM, PINK, 80)


def sym_camera(c):
    body = rrect(c - 30, c - 16, 60, 40, 9)
    return [
        piece(rrect(c - 14, c - 25, 28, 14, 4), SKY, line_of(SKY), 2.5),
        piece(body, SKY, line_of(SKY), 3),
        piece(circle(c, c + 4, 13), "#ffffff", line_of(SKY), 3),
        path(circle(c, c + 4, 6), fill=ICON_INK),
        path(circle(c + 20, c - 8, 3), fill="#ffffff"),
    ]


def sym_reset(c):
    r = 22
    pts = [(c + r * math.cos(math.radians(a)), c + r * math.sin(math.radians(a))) for a in range(-60, 240, 10)]
    arc = smooth(pts, closed=False)
    tip = pts[0]
    head = poly([(tip[0] - 14, tip[1] - 4), (tip[0] + 6, tip[1] - 14), (tip[0] + 6, tip[1] + 8)])
    return [stroke(arc, ICON_INK, 8), path(head, fill=ICON_INK, stroke=ICON_INK, sw=3)]


def sym_exit(c):
    door = rrect(c - 24, c - 28, 32, 56, 5)
    return [
        piece(door, LILAC, line_of(LILAC), 3),
        path(circle(c + 1, c + 2, 3), fill=ICON_INK),
        stroke(Path().M(c - 2, c).L(c + 28, c), ICON_INK, 7),
        stroke(Path().M(c + 18, c - 11).L(c + 30, c).L(c + 18, c + 11), ICON_INK, 7),
    ]


def sym_more(c):
    cols = [PINK, SKY, MINT, "#ffd66e"]
    items = []
    for i, (dx, dy) in enumerate(((-15, -15), (15, -15), (-15, 15), (15, 15))):
        col = cols[i]
        items.append(piece(rrect(c + dx - 11, c + dy - 11, 22, 22, 6), col, line_of(col), 2.5))
    items.append(path(star(c + 15, c + 15, 7, 3), fill="#ffffff"))
    return items


def sym_noads(c):
    # A little screen with a play mark, struck through.
    scr = rrect(c - 28, c - 20, 56, 40, 8)
    play = poly([(c - 7, c - 10), (c + 11, c), (c - 7, c + 10)])
    return [
        piece(scr, "#ffd66e", line_of("#ffd66e"), 3),
        path(play, fill=ICON_INK),
        stroke(Path().M(c - 30, c + 30).L(c + 30, c - 30), "#ffffff", 12),
        stroke(Path().M(c - 30, c + 30).L(c + 30, c - 30), "#e25a7a", 7),
    ]


def sym_music(on=True):
    def sym(c):
        note = [
            path(ellipse(c - 14, c + 18, 10, 8), fill=ICON_INK),
            path(ellipse(c + 14, c + 12, 10, 8), fill=ICON_INK),
            stroke(Path().M(c - 5, c + 17).L(c - 5, c - 22).L(c + 23, c - 28).L(c + 23, c + 11), ICON_INK, 5),
            stroke(Path().M(c - 5, c - 12).L(c + 23, c - 18), ICON_INK, 5),
        ]
        if not on:
            note += [stroke(Path().M(c - 28, c - 28).L(c + 28, c + 28), "#ffffff", 11), stroke(Path().M(c - 28, c - 28).L(c + 28, c + 28), "#e25a7a", 6)]
        return note

    return sym


def sym_sound(on=True):
    def sym(c):
        spk = poly([(c - 26, c - 9), (c - 14, c - 9), (c + 2, c - 24), (c + 2, c + 24), (c - 14, c + 9), (c - 26, c + 9)])
        items = [path(spk, fill=ICON_INK, stroke=ICON_INK, sw=3)]
        if on:
            items.append(stroke(Path().M(c + 12, c - 12).Q(c + 20, c, c + 12, c + 12), ICON_INK, 5))
            items.append(stroke(Path().M(c + 20, c - 22).Q(c + 34, c, c + 20, c + 22), ICON_INK, 5))
        else:
            items.append(stroke(Path().M(c + 12, c - 12).L(c + 30, c + 12).M(c + 30, c - 12).L(c + 12, c + 12), "#e25a7a", 6))
        return items

    return sym


def sym_reward(c):
    film = rrect(c - 30, c - 22, 60, 44, 8)
    return [
        piece(film, MINT, line_of(MINT), 3),
        path(poly([(c - 8, c - 12), (c + 12, c), (c - 8, c + 12)]), fill="#ffffff", stroke=line_of(MINT), sw=2),
        path(star(c + 26, c - 22, 12, 5), fill="#ffd66e", stroke=line_of("#ffd66e"), sw=2),
    ]


def choice_button(kind):
    w, h = 220, 96
    fill, edge = (MINT, "#5fb894") if kind == "yes" else (PINK, PINK_D)
    items = [
        path(rrect(4, 10, w - 8, h - 12, 40), fill=shade_of(edge, 0.15)),
        path(rrect(4, 4, w - 8, h - 14, 40), fill=fill, stroke=edge, sw=4),
        stroke(Path().M(40, 16).L(w - 40, 16), "#ffffff", 5, stroke_opacity=0.7),
    ]
    cx, cy = w / 2, h / 2 - 4
    if kind == "yes":
        items.append(stroke(Path().M(cx - 20, cy).L(cx - 5, cy + 15).L(cx + 22, cy - 14), "#ffffff", 11))
    else:
        items.append(stroke(Path().M(cx - 16, cy - 16).L(cx + 16, cy + 16).M(cx + 16, cy - 16).L(cx - 16, cy + 16), "#ffffff", 11))
    return document(items, w, h)


def popup():
    w, h = 600, 440
    items = [
        path(rrect(8, 18, w - 16, h - 24, 44), fill="#e9cfe0"),
        path(rrect(8, 8, w - 16, h - 24, 44), fill=CREAM, stroke=EDGE, sw=5),
        path(rrect(28, 28, w - 56, h - 64, 32), fill="none", stroke="#f7d6e4", sw=3, stroke_dasharray="10 8"),
        path(rrect(w / 2 - 150, -2 + 8, 300, 8, 4), fill="none"),
    ]
    for x in (60, w - 60):
        items.append(path(heart(x, 64, 26), fill=PINK, stroke=PINK_D, sw=2))
    return document(items, w, h)


def loading(kind):
    w, h = 480, 48
    if kind == "frame":
        items = [path(rrect(3, 3, w - 6, h - 6, 21), fill="#ffffff", stroke=EDGE, sw=5), stroke(Path().M(26, 12).L(w - 26, 12), "#f7e6ee", 3)]
    else:
        items = [
            raw(
                f'<defs><linearGradient id="f" gradientUnits="userSpaceOnUse" x1="0" y1="0" x2="{w}" y2="0">'
                f'<stop offset="0%" stop-color="{PINK}"/><stop offset="50%" stop-color="{LILAC}"/><stop offset="100%" stop-color="{SKY}"/></linearGradient></defs>'
            ),
            path(rrect(9, 9, w - 18, h - 18, 15), fill="url(#f)"),
            stroke(Path().M(24, 16).L(w - 24, 16), "#ffffff", 4, stroke_opacity=0.6),
        ]
    return document(items, w, h)


def list_icon(kind):
    s = 104
    c = s / 2
    items = [path(circle(c, c, c - 4), fill=CREAM, stroke=EDGE, sw=4)]
    if kind == "face":
        items.append(piece(smooth([(c - 30, c + 8), (c - 32, c - 18), (c - 12, c - 34), (c + 12, c - 34), (c + 32, c - 18), (c + 30, c + 8), (c + 24, c - 10), (c, c - 18), (c - 24, c - 10)]), "#8a5a44"))
        items.append(piece(ellipse(c, c + 6, 24, 27), "#f6d5c0"))
        items.append(piece(smooth([(c - 26, c - 4), (c - 20, c - 26), (c, c - 32), (c + 20, c - 26), (c + 26, c - 4), (c + 12, c - 16), (c - 12, c - 16)]), "#8a5a44"))
        items.append(path([circle(c - 9, c + 6, 3.5), circle(c + 9, c + 6, 3.5)], fill="#3d2838"))
        items.append(stroke(Path().M(c - 7, c + 18).Q(c, c + 23, c + 7, c + 18), "#c0506a", 2.6))
        items.append(path([ellipse(c - 15, c + 14, 4.5, 3), ellipse(c + 15, c + 14, 4.5, 3)], fill="#f48a9a", fill_opacity=0.6))
    elif kind == "clothes":
        d = smooth([(c - 12, c - 34, 1), (c + 12, c - 34, 1), (c + 16, c - 12), (c + 34, c + 34, 1), (c - 34, c + 34, 1), (c - 16, c - 12)])
        items.append(piece(d, PINK))
        items.append(piece(rrect(c - 16, c - 14, 32, 7, 3), "#ffffff", line_of(PINK), 2))
        items.append(path([heart(c - 12, c + 14, 10), heart(c + 12, c + 14, 10), heart(c, c + 26, 10)], fill="#ffffff"))
    elif kind == "accessories":
        items.append(stroke(Path().M(c - 18, c - 6).C(c - 18, c - 36, c + 18, c - 36, c + 18, c - 6), line_of(LILAC), 8))
        items.append(stroke(Path().M(c - 18, c - 6).C(c - 18, c - 36, c + 18, c - 36, c + 18, c - 6), LILAC, 4))
        items.append(piece(smooth([(c - 30, c - 8, 1), (c + 30, c - 8, 1), (c + 34, c + 28), (c - 34, c + 28)]), LILAC))
        items.append(path(heart(c, c + 10, 18), fill="#ffd66e", stroke=line_of("#ffd66e"), sw=1.6))
    else:  # scene: a little framed landscape
        items.append(piece(rrect(c - 34, c - 28, 68, 56, 10), "#d8f0fb", line_of(SKY), 3))
        items.append(path(Path().M(c - 31, c + 8).Q(c - 12, c - 10, c + 4, c + 6).Q(c + 18, c - 4, c + 31, c + 4).L(c + 31, c + 18).Q(c + 31, c + 25, c + 24, c + 25).L(c - 24, c + 25).Q(c - 31, c + 25, c - 31, c + 18).Z(), fill=MINT))
        items.append(path(circle(c + 16, c - 12, 8), fill="#ffd66e", stroke=line_of("#ffd66e"), sw=2))
        items.append(piece([ellipse(c - 12, c - 10, 11, 6), circle(c - 15, c - 14, 6), circle(c - 7, c - 15, 7)], "#ffffff", "#9ab0d0", 1.6))
    return document(items, s, s)


def all_files():
    """File name -> SVG text for everything under content/art/ui/."""
    files = {
        "panel_groups.svg": panel(720, 120, "#fff1f7", "#fbe1ec"),
        "panel_items.svg": panel(720, 180, "#fffafd", "#f7ecf6"),
        "btn_group.svg": square_button(104, "#ffffff", EDGE),
        "btn_group_selected.svg": square_button(104, PINK, PINK_D, inner="#ffffff"),
        "btn_item.svg": square_button(140, "#ffffff", "#dccfee"),
        "btn_item_equipped.svg": square_button(140, "#e4f7ee", "#6cc4a0", inner="#b8ead4", badge="#6cc4a0"),
        "lock.svg": lock_mark(),
        "popup_bg.svg": popup(),
        "btn_yes.svg": choice_button("yes"),
        "btn_no.svg": choice_button("no"),
        "loading_frame.svg": loading("frame"),
        "loading_fill.svg": loading("fill"),
        "icon_screenshot.svg": round_button(sym_camera),
        "icon_reset.svg": round_button(sym_reset),
        "icon_exit.svg": round_button(sym_exit),
        "icon_more_games.svg": round_button(sym_more),
        "icon_remove_ads.svg": round_button(sym_noads),
        "icon_music.svg": round_button(sym_music(True)),
        "icon_music_off.svg": round_button(sym_music(False)),
        "icon_sound.svg": round_button(sym_sound(True)),
        "icon_sound_off.svg": round_button(sym_sound(False)),
        "icon_reward.svg": round_button(sym_reward),
        "list_face.svg": list_icon("face"),
        "list_clothes.svg": list_icon("clothes"),
        "list_accessories.svg": list_icon("accessories"),
        "list_scene.svg": list_icon("scene"),
        "colour_strip.svg": colour_strip(),
        "swatch.svg": swatch(),
        "swatch_chosen.svg": swatch_chosen(),
    }
    for d in ("left", "right", "up", "down"):
        files[f"arrow_{d}.svg"] = arrow(d)
    return files
