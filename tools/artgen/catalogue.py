"""The catalogue: pages (item-group lists), groups with their camera framing, and items.

An item is a name, its layers (slot, art, sorting order) and its flags. The manifest written
from this is what the scene generator reads; docs/ART.md explains the fields.
"""

import accessories as A
import clothes as C
import face as F
import figure
import hair as H
import scene as S

# Sorting order of each slot's layer. Lower is further back.
ORDER = {
    "BackgroundPicture": -100,
    "BgExtraTopLeft": -95,
    "BgExtraTop": -95,
    "BgExtraTopRight": -95,
    "BgExtraCenter": -94,
    "BgExtraLeft": -92,
    "BgExtraRight": -92,
    "BgExtraBottom": -91,
    "FloorLeft": -89,
    "FloorRight": -89,
    "BgExtraBottomLeft": -87,
    "BgExtraBottomRight": -87,
    "Hat_1": -14,
    "Shirt_1": -12,
    "Hair_1": -10,
    "Coat_1": -6,
    "Skin": 10,
    "Underwear": 20,
    "Stockings": 28,
    "Socks": 30,
    "Shoes": 36,
    "Pants": 40,
    "Skirt_1": 41,
    "Skirt": 42,
    "TShirt": 50,
    "Shirt": 52,
    "Belt": 56,
    "Jacket": 60,
    "Coat": 70,
    "Skin_1": 72,
    "Gloves": 74,
    "Scarf": 75,
    "Necklace": 78,
    "ShoulderRight": 79,
    "BraceletLeft": 80,
    "BraceletRight": 80,
    "Eyeshades": 85,
    "Eyes": 90,
    "Irises": 91,
    "Eyes_1": 92,
    "Cheeks": 93,
    "FaceExtra1": 93,
    "FaceExtra2": 93,
    "Eyebrows": 94,
    "Lips": 95,
    "Hair": 100,
    "EarRings": 101,
    "Glasses": 105,
    "Hat": 110,
    "HandRight": 120,
    "HandLeftZ_1": 120,
}

# Layers whose order differs from their slot's usual one, with the reason in the item below.
TEE_UNDER_BIB = 38
TALL_BOOTS = 41
DRESS_SKIRT = 51  # a dress's skirt covers a T-shirt's hem, unlike a separate skirt

SLOTS_THAT_CANT_BE_EMPTY = ["Skin", "Eyes", "Irises", "Eyebrows", "Lips", "Underwear"]

# What dresses the figure in a random look: an item in a top slot and one in a bottom slot (a
# dress needs both), and how often the look is a dress.
LOOK_RULES = {"topSlots": ["TShirt", "Shirt"], "bottomSlots": ["Pants", "Skirt"], "dressChance": 0.3}

ROSE, SKY, MINT, LEMON, LILAC, CORAL = ("Rose", "#f4a6c6"), ("Sky", "#9ad7f0"), ("Mint", "#aee6cc"), ("Lemon", "#fff1a0"), ("Lilac", "#c8b2f0"), ("Coral", "#f7a08a")

# The colours an item can be worn in, the art's own first. What its layers paint in exactly that
# first colour is marked class "tint" and takes the chosen colour; outlines and shading, drawn in
# colours derived from it, stay (docs/LOOKS.md).
PALETTES = {
    "TeeStripes": [("Sky", "#a8d8f0"), ROSE, MINT, LEMON],
    "TankMint": [MINT, ROSE, SKY, LILAC],
    "BlouseCollar": [("Periwinkle", "#c9d8f7"), ROSE, LEMON, MINT],
    "SweaterCable": [("Peach", "#f3b0a0"), SKY, LILAC, ("Cream", "#f7e0c0")],
    "SundressDaisy": [LEMON, ROSE, SKY, MINT],
    "PartyDress": [("Pink", "#f7a8c4"), LILAC, SKY, LEMON],
    "SkirtPleated": [ROSE, SKY, LILAC, ("Plum", "#8e6aa8")],
    "TrousersWide": [("Sand", "#e8d2b0"), SKY, ROSE, ("Olive", "#b8c48a")],
    "CardiganMint": [("Mint", "#b8e6d0"), ROSE, LEMON, LILAC],
    "CoatPuffer": [SKY, ROSE, LEMON, ("Berry", "#c0506a")],
    "Beanie": [SKY, ROSE, MINT, LEMON],
    "ScarfKnit": [("Raspberry", "#e25a7a"), SKY, MINT, LILAC],
}

DEFAULT_SKIN = "#f6d5c0"
HEAD_VIEW = (258, 92, 204, 222)
EYES_VIEW = (290, 176, 140, 80)


class Item:
    def __init__(self, name, layers, lock=False, default=False, collider=True, icon=None, icon_color=None):
        self.name = name
        self.layers = []
        for layer in layers:
            slot, elements = layer[0], layer[1]
            order = layer[2] if len(layer) > 2 and layer[2] is not None else ORDER[slot]
            self.layers.append((slot, elements, order))
        self.lock = lock
        self.default = default
        self.collider = collider
        self.icon = icon  # None: cut from the layers; ("face", extra_view) or ("view", view)
        self.icon_color = icon_color

    @property
    def slots(self):
        out = []
        for slot, _, _ in self.layers:
            if slot not in out:
                out.append(slot)
        return out


class Group:
    def __init__(self, name, folder, framing, items):
        self.name, self.folder, self.items = name, folder, items
        cy, size = framing
        self.framing = frame(cy, size) if cy is not None else dict(DEFAULT_FRAMING)


class Page:
    def __init__(self, name, icon, groups):
        self.name, self.icon, self.groups = name, icon, groups


def frame(canvas_y, size):
    """Framing that centres canvas height canvas_y in the part of the screen above the panels.

    The panels cover the bottom ~22% of the screen, so the camera sits that much lower.
    """
    world_y = 6.4 - canvas_y / 100
    # Keep the whole view on the canvas: beyond it there is no background.
    y = min(6.4 - size, max(-6.4 + size, world_y - 0.219 * size))
    return {"center": [0.0, round(y, 3)], "orthographicSize": size}


DEFAULT_FRAMING = {"center": [0, 0], "orthographicSize": 6.4}


def face_base():
    """What a face item's icon is drawn over: the default face, as (slot, order, elements)."""
    whites, lash = F.eyes("round")
    back, front = H.STYLES["long"]("#7a4f3a")
    return [
        ("Hair_1", ORDER["Hair_1"], back),
        ("Hair", ORDER["Hair"], front),
        ("Skin", ORDER["Skin"], figure.skin(DEFAULT_SKIN, head_only=True)),
        ("Eyes", ORDER["Eyes"], whites),
        ("Irises", ORDER["Irises"], F.irises("#7a4e34")),
        ("Eyes_1", ORDER["Eyes_1"], lash),
        ("Eyebrows", ORDER["Eyebrows"], F.eyebrows("soft", "#6b4a3a")),
        ("Lips", ORDER["Lips"], F.lips("natural", "#e8919a")),
    ]


def hair_item(name, style, color, **kw):
    back, front = H.STYLES[style](color)
    return Item(name, [("Hair", front), ("Hair_1", back)], icon=("hair",), **kw)


def eyes_item(name, kind, **kw):
    whites, lash = F.eyes(kind)
    return Item(name, [("Eyes", whites), ("Eyes_1", lash)], collider=False, icon=("face", EYES_VIEW), **kw)


def build():
    skin_tones = [
        ("SkinPorcelain", "#fbe6da"),
        ("SkinLight", DEFAULT_SKIN),
        ("SkinBeige", "#e9bc98"),
        ("SkinTan", "#c98e68"),
        ("SkinBrown", "#8e5c45"),
        ("SkinDeep", "#5e3b2f"),
    ]
    skins = [
        Item(
            n,
            [("Skin", figure.skin(c)), ("Skin_1", figure.hands(c))],
            collider=False,
            default=(n == "SkinLight"),
            icon=("skin", figure.skin(c, head_only=True)),
        )
        for n, c in skin_tones
    ]
    eyes = [
        eyes_item("EyesRound", "round", default=True),
        eyes_item("EyesAlmond", "almond"),
        eyes_item("EyesDoe", "doe"),
        eyes_item("EyesCat", "cat", lock=True),
    ]
    iris_cols = [
        ("IrisesBrown", "#7a4e34"),
        ("IrisesBlue", "#4a90c8"),
        ("IrisesGreen", "#5aa66a"),
        ("IrisesHazel", "#b07c3a"),
        ("IrisesGray", "#7d8c9c"),
        ("IrisesViolet", "#9a6ad0"),
    ]
    irises = [
        Item(n, [("Irises", F.irises(c))], collider=False, default=(n == "IrisesBrown"), lock=(n == "IrisesViolet"), icon=("custom", F.irises_icon(c)))
        for n, c in iris_cols
    ]
    brows = [
        Item("BrowsSoft", [("Eyebrows", F.eyebrows("soft", "#6b4a3a"))], collider=False, default=True),
        Item("BrowsArched", [("Eyebrows", F.eyebrows("arched", "#3d2c2c"))], collider=False),
        Item("BrowsStraight", [("Eyebrows", F.eyebrows("straight", "#c9a064"))], collider=False),
        Item("BrowsBold", [("Eyebrows", F.eyebrows("bold", "#2e2230"))], collider=False),
    ]
    lips = [
        Item("LipsNatural", [("Lips", F.lips("natural", "#e8919a"))], collider=False, default=True),
        Item("LipsSmile", [("Lips", F.lips("smile", "#d97a86"))], collider=False),
        Item("LipsGrin", [("Lips", F.lips("grin", "#c0506a"))], collider=False),
        Item("LipsPout", [("Lips", F.lips("pout", "#e4607e"))], collider=False),
        Item("LipsHeart", [("Lips", F.lips("heart", "#c8406a"))], collider=False, lock=True),
    ]
    makeup = [
        Item("CheeksRosy", [("Cheeks", F.cheeks("#f48a9a"))], default=True, icon=("face", HEAD_VIEW)),
        Item("CheeksPeach", [("Cheeks", F.cheeks("#f7a070"))], icon=("face", HEAD_VIEW)),
        Item("CheeksHearts", [("Cheeks", F.cheeks("#f47a9a", "hearts"))], icon=("face", HEAD_VIEW)),
        Item("ShadowLilac", [("Eyeshades", F.eyeshadow("#c8a0e8"))], icon=("face", EYES_VIEW)),
        Item("ShadowGold", [("Eyeshades", F.eyeshadow("#f2c35a"))], icon=("face", EYES_VIEW)),
        Item("Freckles", [("FaceExtra1", F.freckles())], icon=("face", HEAD_VIEW)),
        Item("StarSticker", [("FaceExtra2", F.face_star())], lock=True, icon=("face", HEAD_VIEW)),
    ]
    hairs = [
        hair_item("HairLongBrown", "long", "#7a4f3a", default=True),
        hair_item("HairBobBlack", "bob", "#3b3242"),
        hair_item("HairPigtailsPink", "pigtails", "#f19cc0"),
        hair_item("HairCurlyAuburn", "curly", "#c8663e"),
        hair_item("HairBunBlonde", "bun", "#f0c96a"),
        hair_item("HairPonytailLilac", "ponytail", "#b49ae0", lock=True),
        hair_item("HairPixieHoney", "pixie", "#c58a4c"),
        hair_item("HairBraidsCocoa", "braids", "#5b4636"),
        hair_item("HairWavyRose", "wavy", "#e8a088", lock=True),
        hair_item("HairLongBlonde", "long", "#f3d27e"),
    ]

    basics = [
        Item("UnderwearWhite", [("Underwear", C.underwear("#ffffff", "#f4a6c6"))], default=True),
        Item("UnderwearLilac", [("Underwear", C.underwear("#e4dafa", "#9ad7f0"))]),
        Item("SwimsuitStripes", [("Underwear", C.underwear("#9ad7f0", "#ffffff", "swimsuit"))]),
    ]
    hood_back, hood_front = C.hoodie("#f7b3cb")
    tops = [
        Item("TeeHeart", [("TShirt", C.tee("#ffffff", motif="heart", accent="#f47a9a"))], default=True),
        Item("TeeStripes", [("TShirt", C.tee("#a8d8f0", stripe="#ffffff"))]),
        Item("TeeCat", [("TShirt", C.tee("#ffe08a", neck="v", motif="cat", accent="#ffffff"))]),
        Item("TankMint", [("TShirt", C.tank("#aee6cc", accent="#ffffff"))]),
        Item("BlouseCollar", [("Shirt", C.blouse("#c9d8f7", collar="#ffffff"))]),
        Item("BlousePuff", [("Shirt", C.blouse("#fbe3a8", collar="#ffffff", sleeve=0.3, puff=True, bow="#e25a7a"))], lock=True),
        Item("SweaterCable", [("Shirt", C.sweater("#f3b0a0", pattern="cable"))]),
        Item("SweaterHearts", [("Shirt", C.sweater("#d4c4f4", accent="#f47a9a", pattern="hearts"))]),
        Item("HoodiePink", [("Shirt", hood_front), ("Shirt_1", hood_back)]),
    ]
    gown_back, gown_front = C.gown_skirt("#c8b2f0", "#9ad7f0")
    dresses = [
        Item("SundressDaisy", [("Shirt", C.dress_bodice("#fff1a0", straps=True)), ("Skirt", C.skirt("#fff1a0", hem_y=770, hem_hw=124, accent="#ffffff"), DRESS_SKIRT)]),
        Item(
            "PartyDress",
            [("Shirt", C.dress_bodice("#f7a8c4", "boat", sleeve=0.28, puff=True)), ("Skirt", C.skirt("#f7a8c4", hem_y=730, hem_hw=140, kind="tutu"), DRESS_SKIRT), ("Belt", A.sash("#e25a7a"))],
        ),
        Item(
            "SailorDress",
            [("Shirt", C.dress_bodice("#ffffff", "v", sleeve=0.3) + C.sailor_collar("#5a78c0")), ("Skirt", C.skirt("#5a78c0", hem_y=740, hem_hw=120, kind="pleated"), DRESS_SKIRT)],
        ),
        Item("PrincessGown", [("Shirt", C.dress_bodice("#c8b2f0", "boat", sleeve=0.26, puff=True, trim="#9ad7f0")), ("Skirt", gown_front, DRESS_SKIRT), ("Skirt_1", gown_back)], lock=True),
    ]
    tutu_under = []
    tutu = C.skirt("#f9c6da", hem_y=700, hem_hw=128, kind="tutu", under=tutu_under)
    bottoms = [
        Item("JeansBlue", [("Pants", C.jeans())], default=True),
        Item("JeansShorts", [("Pants", C.jeans("#86aee0", hem_y=720))]),
        Item("TrousersWide", [("Pants", C.trousers("#e8d2b0", hem_y=958, ease=7, flare=26))]),
        Item("LeggingsBlack", [("Pants", C.trousers("#4a4058", hem_y=950, ease=2.5))]),
        Item("SkirtPleated", [("Skirt", C.skirt("#f4a6c6", kind="pleated"))]),
        Item("SkirtDenim", [("Skirt", C.skirt("#7fa8dc", hem_y=690, hem_hw=96, accent="#ffffff"))]),
        Item("SkirtTutu", [("Skirt", tutu), ("Skirt_1", tutu_under)], lock=True),
        Item("Overalls", [("Pants", C.overalls()), ("TShirt", C.tee("#ffffff", stripe="#f7a8c4", hem_y=566), TEE_UNDER_BIB)]),
        Item("Jumpsuit", [("Pants", C.trousers("#9ee0c4", hem_y=930, ease=6, flare=10)), ("Shirt", C.dress_bodice("#9ee0c4", "v", sleeve=0.3, y1=566, trim="#ffffff"))], lock=True),
    ]
    trench_back, trench = C.coat("#e7c08e", kind="trench")
    _, puffer = C.coat("#9ad7f0", hem_y=650, kind="puffer")
    _, rain = C.coat("#ffd66e", hem_y=780, kind="rain")
    _, duffel = C.coat("#c07a8a", hem_y=760, kind="duffel", accent="#f7e0b0")
    outer = [
        Item("JacketDenim", [("Jacket", C.jacket("#7fa8dc", kind="denim"))]),
        Item("CardiganMint", [("Jacket", C.jacket("#b8e6d0", kind="cardigan"))]),
        Item("BomberPink", [("Jacket", C.jacket("#f7a8c4", kind="bomber", lining="#c8b2f0"))], lock=True),
        Item("CoatTrench", [("Coat", trench), ("Coat_1", trench_back)]),
        Item("CoatPuffer", [("Coat", puffer)]),
        Item("CoatDuffel", [("Coat", duffel)]),
        Item("Raincoat", [("Coat", rain), ("Hat", A.hood("#ffd66e"))], lock=True),
    ]
    legwear = [
        Item("SocksAnkle", [("Socks", C.socks("#ffffff", top_y=925))], default=True),
        Item("SocksStriped", [("Socks", C.socks("#ffffff", top_y=790, accent="#f7a8c4", stripes=True))]),
        Item("SocksFrilly", [("Socks", C.socks("#ffffff", top_y=880, frill=True))]),
        Item("TightsBlack", [("Stockings", C.tights("#4a4058", 0.85))]),
        Item("TightsPinkDots", [("Stockings", C.tights("#f7b3cb", 0.9, "dots"))], lock=True),
    ]
    shoes = [
        Item("Sneakers", [("Shoes", C.shoes("sneakers", "#f7a8c4"))], default=True),
        Item("MaryJanes", [("Shoes", C.shoes("maryjane", "#c8406a"))]),
        Item("BootsBrown", [("Shoes", C.shoes("boots", "#b07850", "#f7e0c0"), TALL_BOOTS)], lock=True),
        Item("RainBoots", [("Shoes", C.shoes("rainboots", "#9ee0c4", "#ffffff"))]),
        Item("Sandals", [("Shoes", C.shoes("sandals", "#9ad7f0", "#f7e0b0"))]),
        Item("BalletFlats", [("Shoes", C.shoes("flats", "#f9c6da", "#e25a7a"))]),
    ]

    sun_back, sun_front = A.sunhat("#f7e0b0")
    hats = [
        Item("Beanie", [("Hat", A.beanie("#9ad7f0"))]),
        Item("SunHat", [("Hat", sun_front), ("Hat_1", sun_back)]),
        Item("CapStar", [("Hat", A.cap("#f7a8c4"))]),
        Item("Beret", [("Hat", A.beret("#e25a7a"))]),
        Item("FlowerCrown", [("Hat", A.flower_crown())]),
        Item("Tiara", [("Hat", A.tiara())], lock=True),
        Item("BunnyEars", [("Hat", A.animal_ears("#ffffff"))]),
        Item("CatEars", [("Hat", A.animal_ears("#3d3040", "#f7a8c4", "cat"))]),
    ]
    glasses = [
        Item("GlassesRound", [("Glasses", A.glasses("round", "#b07850"))]),
        Item("SunglassesHeart", [("Glasses", A.glasses("heart", "#e25a7a", "#f47a9a"))]),
        Item("GlassesCatEye", [("Glasses", A.glasses("cateye", "#6a4a78", "#c8b2f0"))]),
        Item("SunglassesStar", [("Glasses", A.glasses("star", "#e0a13c", "#ffd66e"))], lock=True),
        Item("GlassesSquare", [("Glasses", A.glasses("square", "#3d3040"))]),
    ]
    jewellery = [
        Item("EarringsPearl", [("EarRings", A.earrings("pearl"))], icon=("face", HEAD_VIEW)),
        Item("EarringsHoops", [("EarRings", A.earrings("hoop"))], icon=("face", HEAD_VIEW)),
        Item("EarringsStars", [("EarRings", A.earrings("star"))], lock=True, icon=("face", HEAD_VIEW)),
        Item("EarringsHearts", [("EarRings", A.earrings("heart"))], icon=("face", HEAD_VIEW)),
        Item("NecklacePearls", [("Necklace", A.necklace("pearls"))]),
        Item("NecklaceHeart", [("Necklace", A.necklace("heart"))]),
        Item("NecklaceChoker", [("Necklace", A.necklace("choker", "#3d3040", "#f47a9a"))]),
        Item("BangleGold", [("BraceletRight", A.bracelet(-1, "bangle"))], icon=("custom", A.bracelet_icon("bangle"))),
        Item("WatchPink", [("BraceletLeft", A.bracelet(1, "watch"))], icon=("custom", A.bracelet_icon("watch"))),
        Item(
            "FriendshipBracelets",
            [("BraceletLeft", A.bracelet(1, "beads")), ("BraceletRight", A.bracelet(-1, "beads"))],
            lock=True,
            icon=("custom", A.bracelet_icon("beads")),
        ),
    ]
    strap, cross = A.crossbody("#c8b2f0")
    bags = [
        Item("Handbag", [("HandLeftZ_1", A.handbag("#e25a7a"))]),
        Item("ToteHeart", [("HandRight", A.tote("#b8e6d0"))]),
        Item("CrossbodyBag", [("HandLeftZ_1", cross), ("ShoulderRight", strap)]),
        Item("Bouquet", [("HandLeftZ_1", A.bouquet())], lock=True),
        Item("BalloonHeart", [("HandRight", A.balloon())]),
        Item("TeddyBear", [("HandLeftZ_1", A.teddy())]),
    ]
    extras = [
        Item("ScarfKnit", [("Scarf", A.knit_scarf("#e25a7a"))]),
        Item("NeckScarf", [("Scarf", A.neck_scarf("#9ad7f0"))]),
        Item("BeltBrown", [("Belt", A.belt("#a8704a"))]),
        Item("Mittens", [("Gloves", A.mittens("#f7a8c4"))], icon=("custom", A.mittens_icon("#f7a8c4"))),
    ]

    bg_names = [
        ("RoomBedroom", "bedroom"),
        ("ParkSunny", "park"),
        ("BeachDay", "beach"),
        ("CityStreet", "city"),
        ("NightGarden", "night"),
        ("StageShow", "stage"),
        ("SnowyHill", "snow"),
    ]
    backgrounds = [
        Item(n, [("BackgroundPicture", S.BACKGROUNDS[k]())], collider=False, default=(n == "RoomBedroom"), lock=n in ("NightGarden", "StageShow"), icon=("view", (0, 300, 720, 720)))
        for n, k in bg_names
    ]
    decor = [
        Item("DecorSun", [("BgExtraTopLeft", S.sun())]),
        Item("DecorMoon", [("BgExtraTopRight", S.moon())]),
        Item("DecorClouds", [("BgExtraTopRight", S.clouds_top())]),
        Item("DecorBunting", [("BgExtraTop", S.bunting())]),
        Item("DecorRainbow", [("BgExtraCenter", S.rainbow())], lock=True, collider=False),
        Item("DecorHearts", [("BgExtraCenter", S.hearts_frame())], collider=False),
        Item("DecorLamp", [("BgExtraLeft", S.floor_lamp())]),
        Item("DecorPlantShelf", [("BgExtraRight", S.plant_shelf())]),
        Item("DecorRug", [("BgExtraBottom", S.rug())], collider=False),
        Item("DecorFlowerPot", [("FloorLeft", S.flower_pot(196, 890))]),
        Item("DecorGifts", [("FloorRight", S.gifts(560, 890))]),
        Item("DecorCat", [("BgExtraBottomLeft", S.cat())]),
        Item("DecorPuppy", [("BgExtraBottomRight", S.puppy())], lock=True),
    ]

    face_view = (225, 1.75)
    return [
        Page(
            "Face & Hair",
            "art/ui/list_face.svg",
            [
                Group("Skin", "skin", (None, None), skins),
                Group("Eyes", "eyes", face_view, eyes),
                Group("Irises", "irises", face_view, irises),
                Group("Eyebrows", "eyebrows", face_view, brows),
                Group("Lips", "lips", face_view, lips),
                Group("Makeup", "makeup", face_view, makeup),
                Group("Hair", "hair", (290, 3.1), hairs),
            ],
        ),
        Page(
            "Clothes",
            "art/ui/list_clothes.svg",
            [
                Group("Basics", "basics", (560, 4.4), basics),
                Group("Tops", "tops", (460, 3.2), tops),
                Group("Dresses", "dresses", (620, 4.8), dresses),
                Group("Bottoms", "bottoms", (760, 3.9), bottoms),
                Group("Outerwear", "outerwear", (560, 4.6), outer),
                Group("Legwear", "legwear", (830, 3.0), legwear),
                Group("Shoes", "shoes", (930, 2.2), shoes),
            ],
        ),
        Page(
            "Accessories",
            "art/ui/list_accessories.svg",
            [
                Group("Hats", "hats", (200, 3.2), hats),
                Group("Glasses", "glasses", face_view, glasses),
                Group("Jewellery", "jewellery", (430, 3.0), jewellery),
                Group("Bags", "bags", (560, 4.4), bags),
                Group("Extras", "extras", (470, 3.4), extras),
            ],
        ),
        Page(
            "Scene",
            "art/ui/list_scene.svg",
            [
                Group("Backgrounds", "backgrounds", (None, None), backgrounds),
                Group("Decor", "decor", (None, None), decor),
            ],
        ),
    ]
