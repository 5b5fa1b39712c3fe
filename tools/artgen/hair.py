"""Hair styles: each a back layer (behind the body) and a front layer (over the face).

The back layer is drawn a shade darker, as hair in the shadow of the head; the front layer
carries the fringe, the locks that fall over the shoulders and a shine.
"""

import math

from svg import (
    Path,
    circle,
    ellipse,
    light_of,
    line_of,
    path,
    piece,
    shade_of,
    smooth,
    stroke,
)


def shine(color, y=118, w=1.0):
    p = Path().M(360 - 42 * w, y + 8).Q(360, y - 8, 360 + 30 * w, y + 2)
    return stroke(p, light_of(color, 0.45), 7, stroke_opacity=0.7)


def strands(color, lines, sw=2.2):
    return [stroke(smooth(l, closed=False), shade_of(color, 0.22), sw) for l in lines]


def _layers(color, back_shapes, front_shapes, front_extra=(), back_extra=()):
    back_c = shade_of(color, 0.2)
    back = [piece(back_shapes, back_c, line_of(color), 3)] + list(back_extra)
    front = [piece(front_shapes, color, line_of(color), 3)] + list(front_extra)
    return back, front


def long_straight(color):
    cap = smooth(
        [
            (272, 250, 1), (266, 190), (282, 136), (318, 106), (362, 97), (406, 104), (438, 130),
            (454, 182), (450, 250, 1), (432, 250, 1), (430, 208), (424, 176), (410, 160),
            (400, 178, 1), (384, 160), (354, 184, 1), (338, 164), (306, 192, 1), (300, 212), (298, 250, 1),
        ]
    )
    lock = smooth([(272, 236), (270, 300), (276, 370), (284, 440), (298, 480), (312, 462), (316, 400), (310, 320), (300, 250)])
    back = smooth(
        [
            (360, 96), (410, 104), (448, 140), (462, 200), (466, 300), (470, 420), (478, 530), (456, 552),
            (424, 540), (392, 552), (360, 544), (328, 552), (296, 540), (264, 552), (242, 530), (250, 420),
            (254, 300), (258, 200), (272, 140), (310, 104),
        ]
    )
    extra = [shine(color)] + strands(
        color,
        [
            [(290, 280), (294, 360), (300, 440)],
            [(430, 280), (426, 360), (420, 440)],
            [(330, 120), (310, 150), (296, 200)],
            [(396, 116), (424, 150), (434, 200)],
        ],
    )
    return _layers(color, [back], [cap, lock, lock.mirrored()], extra)


def bob(color):
    cap = smooth(
        [
            (278, 300, 1), (264, 244), (266, 172), (290, 124), (326, 101), (362, 95), (398, 101), (432, 124),
            (454, 172), (456, 244), (442, 300, 1), (424, 292, 1), (424, 240), (424, 186), (428, 164, 1),
            (406, 170), (383, 164), (360, 170), (337, 164), (314, 170), (292, 164, 1), (296, 186), (296, 240),
            (296, 292, 1),
        ]
    )
    back = smooth(
        [(360, 94), (414, 104), (452, 146), (466, 220), (464, 296), (446, 320), (400, 316), (360, 322), (320, 316), (274, 320), (256, 296), (254, 220), (268, 146), (306, 104)]
    )
    extra = [shine(color, 116)] + strands(color, [[(286, 200), (284, 250), (288, 290)], [(434, 200), (436, 250), (432, 290)]])
    return _layers(color, [back], [cap], extra)


def pigtails(color, tie="#7ec8e3"):
    cap = smooth(
        [
            (280, 232, 1), (270, 180), (286, 130), (322, 104), (362, 97), (402, 104), (436, 130), (450, 180),
            (440, 232, 1), (426, 226, 1), (426, 190), (418, 170, 1), (400, 180), (380, 168), (360, 180),
            (340, 168), (320, 180), (302, 170, 1), (296, 190), (294, 226, 1),
        ]
    )
    tail = smooth(
        [(266, 134), (234, 166), (214, 236), (210, 330), (220, 420), (240, 474), (252, 432), (254, 340), (258, 250), (272, 190), (288, 150)]
    )
    back = smooth([(360, 96), (412, 106), (448, 146), (458, 210), (448, 260), (360, 270), (272, 260), (262, 210), (272, 146), (308, 106)])
    ties = [piece([circle(276, 150, 15), circle(444, 150, 15)], tie, line_of(tie), 2.4)]
    ties.append(path([circle(271, 145, 4), circle(439, 145, 4)], fill=light_of(tie, 0.6)))
    back_extra = strands(color, [[(236, 200), (228, 300), (236, 420)], [(484, 200), (492, 300), (484, 420)]])
    b, f = _layers(color, [back, tail, tail.mirrored()], [cap], [shine(color)] + ties, back_extra)
    return b, f


def curly(color):
    back_shapes = [ellipse(360, 240, 118, 150)]
    for i in range(14):
        a = math.radians(180 + i * 360 / 14)
        back_shapes.append(circle(360 + 118 * math.cos(a), 250 + 160 * math.sin(a), 34))
    cap = smooth([(276, 250, 1), (266, 180), (288, 124), (330, 100), (390, 100), (432, 124), (454, 180), (444, 250, 1), (420, 180), (360, 160), (300, 180)])
    front_shapes = [cap]
    for x in (300, 326, 352, 378, 404, 426):
        front_shapes.append(circle(x, 162 + (6 if x in (326, 378) else 0), 16))
    for y, dx in ((200, 0), (236, -4)):
        front_shapes.append(circle(278 + dx, y, 13))
        front_shapes.append(circle(442 - dx, y, 13))
    for x, y in ((300, 112), (340, 98), (380, 98), (420, 112)):
        front_shapes.append(circle(x, y, 18))
    curls = []
    for x, y in ((326, 150), (378, 150), (300, 200), (420, 200), (350, 112), (394, 118)):
        curls.append(Path().M(x - 7, y + 2).Q(x - 5, y - 8, x + 3, y - 6).Q(x + 9, y - 2, x + 4, y + 4))
    back_curls = []
    for x, y in ((252, 300), (468, 300), (262, 380), (458, 380), (300, 400), (420, 400)):
        back_curls.append(Path().M(x - 8, y + 2).Q(x - 6, y - 9, x + 3, y - 7).Q(x + 10, y - 2, x + 4, y + 5))
    return _layers(
        color,
        back_shapes,
        front_shapes,
        [stroke(curls, shade_of(color, 0.25), 2.4), shine(color, 104, 0.8)],
        [stroke(back_curls, shade_of(color, 0.4), 2.4)],
    )


def bun(color, tie="#f49ab8"):
    cap = smooth(
        [
            (270, 222), (266, 184), (284, 132), (320, 105), (360, 98), (400, 105), (436, 132), (454, 184),
            (450, 222), (440, 250, 1), (432, 222), (428, 198), (414, 164), (390, 144), (360, 138), (330, 144), (306, 164),
            (292, 198), (288, 222), (280, 250, 1),
        ]
    )
    knot = circle(360, 86, 32)
    strand = smooth([(294, 192), (287, 220), (292, 244), (288, 258), (295, 246), (295, 222), (301, 196)])
    band = [piece(ellipse(360, 112, 24, 8), tie, line_of(tie), 2.4)]
    knot_lines = strands(color, [[(338, 76), (354, 64), (376, 68)], [(336, 94), (360, 102), (384, 92)]], 2.4)
    combed = strands(color, [[(306, 150), (330, 118), (356, 106)], [(414, 150), (392, 118), (366, 106)]])
    back = smooth([(360, 96), (408, 104), (444, 146), (450, 214), (436, 258), (360, 272), (284, 258), (270, 214), (276, 146), (312, 104)])
    front = [knot, cap, strand, strand.mirrored()]
    return _layers(color, [back], front, knot_lines + combed + band + [shine(color, 118, 0.8)])


def ponytail(color, tie="#ffd66e"):
    cap = smooth(
        [
            (270, 232), (266, 186), (282, 134), (318, 106), (362, 97), (406, 104), (438, 130), (454, 184),
            (450, 232), (440, 258, 1), (430, 230), (426, 196), (416, 172, 1), (392, 158), (372, 178, 1), (362, 160),
            (334, 176, 1), (320, 162), (302, 188), (296, 230), (282, 258, 1),
        ]
    )
    tail = smooth([(408, 108), (462, 124), (500, 180), (512, 280), (502, 390), (482, 470), (470, 410), (476, 300), (466, 214), (440, 160)])
    back = smooth([(360, 96), (412, 106), (448, 146), (458, 214), (446, 268), (360, 280), (274, 268), (262, 214), (272, 146), (308, 106)])
    tie_p = [piece(ellipse(440, 122, 14, 18), tie, line_of(tie), 2.4)]
    back_extra = strands(color, [[(470, 160), (490, 240), (490, 340), (480, 420)]]) + tie_p
    return _layers(color, [back, tail], [cap], [shine(color)], back_extra)


def pixie(color):
    cap = smooth(
        [
            (272, 226), (266, 186), (280, 132), (316, 104), (364, 94), (410, 102), (442, 128), (456, 178),
            (448, 222), (440, 248, 1), (432, 220), (430, 196), (420, 164), (396, 150, 1), (380, 168), (352, 150),
            (322, 176, 1), (318, 158), (300, 180), (294, 226), (282, 252, 1),
        ]
    )
    tuft = smooth([(330, 100), (352, 78), (362, 100)])
    back = smooth([(360, 96), (414, 106), (450, 150), (456, 212), (444, 256), (360, 262), (276, 256), (264, 212), (270, 150), (306, 106)])
    extra = [shine(color, 114)] + strands(color, [[(392, 112), (410, 140), (426, 190)], [(336, 112), (318, 140), (300, 190)]])
    return _layers(color, [back], [cap, tuft], extra)


def braids(color, tie="#f4a6c6"):
    cap = smooth(
        [
            (274, 250, 1), (266, 190), (282, 136), (318, 106), (360, 98), (402, 106), (438, 136), (454, 190),
            (446, 250, 1), (430, 250, 1), (428, 206), (416, 170), (392, 146), (364, 136, 1), (358, 144, 1),
            (334, 148), (306, 170), (292, 206), (290, 250, 1),
        ]
    )
    segs = []
    for i in range(7):
        y = 258 + i * 36
        x = 288 + i * 2.2
        segs.append(ellipse(x, y, 17 - i * 0.9, 22))
    tip = smooth([(290, 508), (278, 542), (296, 548), (312, 540), (302, 508)])
    left = segs + [tip]
    right = [s.mirrored() for s in left]
    weave = []
    for i in range(7):
        y = 258 + i * 36
        x = 288 + i * 2.2
        weave.append(Path().M(x - 12, y - 10).Q(x, y + 2, x + 12, y - 8))
    weave = weave + [w.mirrored() for w in weave]
    ties = [piece([ellipse(298, 506, 13, 7), ellipse(422, 506, 13, 7)], tie, line_of(tie), 2.2)]
    back = smooth([(360, 96), (412, 104), (450, 146), (460, 220), (446, 276), (360, 290), (274, 276), (260, 220), (270, 146), (308, 104)])
    extra = [stroke(weave, shade_of(color, 0.3), 2.2)] + ties + [shine(color, 118, 0.9)]
    return _layers(color, [back], [cap] + left + right, extra)


def wavy(color):
    cap = smooth(
        [
            (270, 256, 1), (264, 190), (282, 134), (318, 104), (362, 96), (406, 104), (440, 132), (456, 190),
            (450, 256, 1), (430, 250, 1), (428, 200), (416, 168), (388, 150), (360, 160, 1), (332, 150),
            (304, 168), (292, 200), (290, 250, 1),
        ]
    )
    lock = smooth(
        [(270, 240), (262, 300), (276, 350), (264, 400), (280, 450), (300, 470), (304, 440), (296, 400), (310, 350), (298, 300), (296, 250)]
    )
    back = smooth(
        [
            (360, 94), (414, 104), (452, 144), (466, 210), (458, 280), (476, 340), (462, 400), (480, 460), (450, 500),
            (360, 490), (270, 500), (240, 460), (258, 400), (244, 340), (262, 280), (254, 210), (268, 144), (306, 104),
        ]
    )
    extra = [shine(color)] + strands(color, [[(330, 116), (306, 150), (296, 200)], [(390, 116), (414, 150), (424, 200)]])
    return _layers(color, [back], [cap, lock, lock.mirrored()], extra)


STYLES = {
    "long": long_straight,
    "bob": bob,
    "pigtails": pigtails,
    "curly": curly,
    "bun": bun,
    "ponytail": ponytail,
    "pixie": pixie,
    "braids": braids,
    "wavy": wavy,
}
