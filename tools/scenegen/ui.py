"""The main scene's UI: the canvas with its panels, buttons and popups, and the unlock popup
template.

Coordinates are UI units of the 720x1280 reference screen, origin bottom left. The canvas is
never smaller than that (a taller or wider phone gives it more room along that side) and
everything anchors to its edges. The panels, the page buttons and the top bar sit in the safe
area, which leaves out the strip the ad banner covers while it shows, so they move down into
that space when the banner goes. Every control takes presses over at least MIN_HIT square
(48 dp on a 360-dp phone) and no two controls' hit areas overlap; FREE_VIEW is what is left of
the reference screen for the figure, which the framings fit into (tools/scenegen/framing.py).
"""

DECORATOR = {"object": "/Main Camera", "component": "SlotDecorator"}
AD_MANAGER = {"object": "/AdManager", "component": "AdManager"}

UI = "art/ui/"
SPRITES = {
    "btn_item": UI + "btn_item.svg",
    "btn_item_equipped": UI + "btn_item_equipped.svg",
    "btn_item_group": UI + "btn_group.svg",
    "btn_item_group_selected": UI + "btn_group_selected.svg",
}

INK = "#4a3050"           # the art's outline plum, for texts
DIM = "#2a1a3499"         # the veil behind a popup, which also keeps taps off the figure
CLEAR = "#ffffff00"       # an invisible surface that still takes drags (scroll viewports)

BANNER_SHARE = 0.07       # the simulated banner's height, as a share of the screen's
MIN_HIT = 96              # 48 dp on a 360-dp phone at 720 units across: a thumb's press
GAP = 2                   # between two hit areas
ITEM_STRIP = 110
GROUP_STRIP = 104
PANELS_TOP = ITEM_STRIP + GROUP_STRIP
ITEM_BUTTON = 88
GROUP_BUTTON = 80
ROUND_BUTTON = 80
PAGE_BUTTON = 84
ITEM_ARROW = 52
GROUP_ARROW = 44
ARROW_CENTRE = MIN_HIT // 2           # from the strip's edge: its hit area starts at the edge
STRIP_INSET = MIN_HIT + 4             # the scroll view starts where the arrow's hit area ends
ROUND_PITCH = MIN_HIT + GAP           # centre to centre in the top bar
TOP_BAR = 12 + ROUND_BUTTON + 12
PAGES_X = 8
PAGE_PITCH = MIN_HIT + GAP
PAGES_Y = PANELS_TOP + 16
SWATCH = 80               # a colour sample's disc; its hit area is MIN_HIT around it
SWATCH_MARK = 96          # the chosen colour's ring around it
SWATCH_PITCH = MIN_HIT + GAP
STRIP_LABEL = 32

# The part of the reference screen (banner shown) that no control covers, with room for the
# hit areas: left, bottom, right, top. Symmetric sideways, so a framing's subject stays in the
# middle of the screen.
_PAGES_RIGHT = PAGES_X + 6 + PAGE_BUTTON / 2 + MIN_HIT / 2
FREE_VIEW = {
    "left": _PAGES_RIGHT + 8,
    "right": 720 - _PAGES_RIGHT - 8,
    "bottom": round(1280 * BANNER_SHARE) + PANELS_TOP + 4,
    "top": 1280 - (12 + ROUND_BUTTON / 2 + MIN_HIT / 2) - 4,
}


def rect(anchor_min=(0.5, 0.5), anchor_max=None, pivot=(0.5, 0.5), pos=(0, 0), size=(100, 100)):
    """A UiRect; values equal to the kind's defaults are left out of the file."""
    fields = {"anchorMin": list(anchor_min), "anchorMax": list(anchor_max or anchor_min),
              "pivot": list(pivot), "anchoredPosition": list(pos), "size": list(size)}
    defaults = {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0.5],
                "anchoredPosition": [0, 0], "size": [100, 100]}
    return {"component": "UiRect",
            "fields": {k: v for k, v in fields.items() if v != defaults[k]}}


def stretch(inset_x=0, inset_y=0):
    """Fills the parent, less an inset on each side."""
    return rect((0, 0), (1, 1), size=(-2 * inset_x, -2 * inset_y))


def image(sprite=None, color=None, hit=True, keep_aspect=False):
    fields = {}
    if sprite:
        fields["sprite"] = sprite
    if color:
        fields["color"] = color
    if not hit:
        fields["hitTestable"] = False
    if keep_aspect:
        fields["preserveAspect"] = True
    return {"component": "UiImage", "fields": fields}


def hit_image(sprite, color=None, keep_aspect=False):
    """The image of a control: it takes presses over at least MIN_HIT square, whatever its
    drawn size or scale."""
    out = image(sprite, color, keep_aspect=keep_aspect)
    out["fields"]["minHitSize"] = [MIN_HIT, MIN_HIT]
    return out


def text(value, size, align="Center", color=INK, wrap=False):
    fields = {"text": value, "fontSize": size, "alignment": align, "color": color,
              "hitTestable": False}
    if wrap:
        fields["wrap"] = True
    return {"component": "UiText", "fields": fields}


def press(target, method, argument=None):
    binding = {"target": target, "method": method}
    if argument is not None:
        binding["argument"] = argument
    return binding


def button(*bindings):
    return {"component": "UiButton", "fields": {"onPress": list(bindings)}}


def node(name, *components, children=(), active=True, position=None, scale=None):
    out = {"name": name}
    if not active:
        out["active"] = False
    if position is not None:
        out["position"] = list(position)
    if scale is not None:
        out["scale"] = scale
    out["components"] = list(components)
    if children:
        out["children"] = list(children)
    return out


def round_button(name, icon, corner, index, *components):
    """A round icon button in a top corner ("left" or "right"), `index` places from the edge;
    `components` make it act (a UiButton with its bindings)."""
    x = 12 + index * ROUND_PITCH
    anchor = (0, 1) if corner == "left" else (1, 1)
    r = rect(anchor, pivot=anchor, pos=(x if corner == "left" else -x, -12),
             size=(ROUND_BUTTON, ROUND_BUTTON))
    return node(name, r, hit_image(UI + icon), *components)


def scroll_strip(parent, name, arrow, stub, methods, spacing):
    """A horizontal scroll view between two arrows, under the object at path `parent`, with its
    content's layout and the hidden template button. `methods` maps Left, Right, Up and Down to
    the decorator's scroll operations; the strips only run sideways, so the Up and Down buttons
    are there but switched off. Returns the children and the scroll view's path."""
    view = parent + "/" + name + "Scroll"
    content = view + "/Content"
    children = [node(
        name + "Scroll",
        rect((0, 0), (1, 1), size=(-2 * STRIP_INSET, -4)),
        image(color=CLEAR),
        {"component": "UiScrollView", "fields": {
            "content": content, "horizontal": True, "vertical": False,
            "movement": "Elastic", "inertia": True, "decelerationRate": 0.135}},
        children=[node(
            "Content",
            # Pinned at the left: a list that grows while it is reset keeps its start in view.
            rect((0, 0), (0, 1), pivot=(0, 0.5), size=(0, 0)),
            {"component": "UiStackLayout", "fields": {
                "axis": "Horizontal", "spacing": spacing, "paddingLeft": (spacing + 1) // 2,
                "paddingRight": (spacing + 1) // 2, "childAlignment": "Left", "fitWidth": True}},
            children=[stub(content)])])]
    # Each arrow looks disabled while its strip cannot move that way.
    for side, anchor, x, towards in (("Left", 0, ARROW_CENTRE, [-1, 0]),
                                     ("Right", 1, -ARROW_CENTRE, [1, 0])):
        children.append(node(
            "Scroll" + side + name,
            rect((anchor, 0.5), pos=(x, 0), size=(arrow, arrow)),
            hit_image(UI + "arrow_" + side.lower() + ".svg"),
            button(press(DECORATOR, methods[side])),
            {"component": "UiScrollArrow", "fields": {"scrollView": view, "towards": towards}}))
    for side, y in (("Up", 1), ("Down", 0)):
        children.append(node(
            "Scroll" + side + name,
            rect((0.5, y), pivot=(0.5, y), size=(arrow, arrow)),
            image(UI + "arrow_" + side.lower() + ".svg"),
            button(press(DECORATOR, methods[side])), active=False))
    return children, view


def item_stub(content):
    path = content + "/BtnStubItem"
    lock = round(ITEM_BUTTON * 0.4)
    return node(
        "BtnStubItem",
        rect(size=(ITEM_BUTTON, ITEM_BUTTON)),
        hit_image(SPRITES["btn_item"]),
        button(press(DECORATOR, "OnItemBtnPressed", path)), TAP_SOUND,
        children=[
            # The first child is the icon; the panels set its sprite and tint per item.
            node("Icon", stretch(11, 11), image(hit=False, keep_aspect=True)),
            node("UnlockIcon",
                 rect((1, 1), pos=(-lock // 3, -lock // 3), size=(lock, lock)),
                 image(UI + "lock.svg", hit=False))],
        active=False)


def group_stub(content):
    path = content + "/BtnStubItemGroup"
    return node(
        "BtnStubItemGroup",
        rect(size=(GROUP_BUTTON, GROUP_BUTTON)),
        hit_image(SPRITES["btn_item_group"]),
        button(press(DECORATOR, "OnItemGroupBtnPressed", path)), TAP_SOUND,
        # The icon first; under it the group's name, which the panel writes in (several face
        # groups look alike as icons at phone size). The label may run past the button's art
        # into the gap to the next one, never past its hit area.
        children=[node("Icon", rect((0, 0), (1, 1), pos=(0, 8), size=(-28, -36)),
                       image(hit=False, keep_aspect=True)),
                  node("Label", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 3), size=(MIN_HIT, 20)),
                       text("", 14))],
        active=False)


def bottom_panels():
    """The group and item strips, and the decorator's fields that point into them."""
    root = "/Canvas/SafeArea/Panels"
    groups_strip = root + "/GroupsPanel/Strip"
    items_strip = root + "/ItemsPanel/Strip"
    group_children, group_view = scroll_strip(
        groups_strip, "ItemGroups", GROUP_ARROW, group_stub,
        {d: f"Scroll{d}ItemGroupsList" for d in ("Left", "Right", "Up", "Down")},
        MIN_HIT + GAP - GROUP_BUTTON)
    item_children, item_view = scroll_strip(
        items_strip, "Items", ITEM_ARROW, item_stub,
        {d: f"Scroll{d}ItemsList" for d in ("Left", "Right", "Up", "Down")},
        MIN_HIT + GAP - ITEM_BUTTON)
    panels = node(
        "Panels",
        rect((0, 0), (1, 0), pivot=(0.5, 0), size=(0, PANELS_TOP)),
        children=[
            # The group strip's art runs down behind the item strip's rounded top corners.
            node("GroupsPanel",
                 rect((0, 1), (1, 1), pivot=(0.5, 1), size=(0, GROUP_STRIP + 24)),
                 image(UI + "panel_groups.svg"),
                 children=[node("Strip",
                                rect((0, 1), (1, 1), pivot=(0.5, 1), size=(0, GROUP_STRIP)),
                                children=group_children)]),
            node("ItemsPanel",
                 rect((0, 0), (1, 0), pivot=(0.5, 0), size=(0, ITEM_STRIP)),
                 image(UI + "panel_items.svg"),
                 children=[node("Strip", stretch(), children=item_children)]),
        ])
    return panels, {
        "panelItemGroups": group_view + "/Content",
        "btnStubItemGroup": group_view + "/Content/BtnStubItemGroup",
        "panelItems": item_view + "/Content",
        "btnStubItem": item_view + "/Content/BtnStubItem",
        "scrollRectItemGroups": group_view,
        "scrollRectItems": item_view,
    }


def page_buttons(pages):
    """One button per catalogue page, in a column on the left edge, each with its icon and a
    short label; each passes its page's ItemGroupList object to the decorator's list
    operation, and the column marks the page that is open."""
    buttons = []
    for path, icon, label in pages:
        name = "Page" + path.rsplit("/", 1)[1]
        buttons.append(node(
            name,
            rect(size=(PAGE_BUTTON, PAGE_BUTTON)),
            hit_image(SPRITES["btn_item_group"]),
            button(press(DECORATOR, "ViewItemGroupList", path)),
            children=[
                node("Icon", rect((0, 0), (1, 1), pos=(0, 9), size=(-24, -34)),
                     image(icon, hit=False, keep_aspect=True)),
                node("Label", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 5), size=(PAGE_BUTTON, 22)),
                     text(label, 15))]))
    height = len(pages) * PAGE_PITCH - (PAGE_PITCH - PAGE_BUTTON) + 12
    return node(
        "Pages",
        rect((0, 0), pivot=(0, 0), pos=(PAGES_X, PAGES_Y), size=(PAGE_BUTTON + 12, height)),
        {"component": "UiStackLayout", "fields": {
            "axis": "Vertical", "spacing": PAGE_PITCH - PAGE_BUTTON, "paddingTop": 6,
            "paddingBottom": 6, "paddingLeft": 6, "paddingRight": 6, "childAlignment": "Bottom"}},
        {"component": "UiSelectGroup", "fields": {
            "normalSprite": SPRITES["btn_item_group"],
            "selectedSprite": SPRITES["btn_item_group_selected"]}},
        children=buttons)


def colour_strip(pages, colours):
    """The colour strip: a column of `colours` samples on the left edge above the page
    buttons, outside the free view. The decorator shows it, with as many samples as the
    selected worn item has colours, while that item has a palette, and marks the chosen one."""
    root = "/Canvas/SafeArea/ColourStrip"
    swatches = []
    for k in range(colours):
        name = f"ColourSwatch{k}"
        swatches.append(node(
            name,
            rect(size=(SWATCH, SWATCH)),
            hit_image(UI + "swatch.svg"),
            button(press(DECORATOR, "OnColourSwatchPressed", f"{root}/Swatches/{name}")),
            TAP_SOUND,
            children=[node("Chosen", rect(size=(SWATCH_MARK, SWATCH_MARK)),
                           image(UI + "swatch_chosen.svg", hit=False), active=False)]))
    column = colours * SWATCH_PITCH - (SWATCH_PITCH - SWATCH) + 12
    pages_top = PAGES_Y + len(pages) * PAGE_PITCH - (PAGE_PITCH - PAGE_BUTTON) + 12
    # Above the page column's top hit area, with a gap.
    bottom = pages_top + GAP + (MIN_HIT - SWATCH) // 2
    return node(
        "ColourStrip",
        rect((0, 0), pivot=(0, 0), pos=(PAGES_X, bottom),
             size=(PAGE_BUTTON + 12, column + STRIP_LABEL)),
        image(UI + "colour_strip.svg", hit=False),
        children=[
            node("Label", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -7), size=(MIN_HIT, 22)),
                 text("Colour", 16)),
            node("Swatches",
                 rect((0, 0), (1, 0), pivot=(0.5, 0), size=(0, column)),
                 {"component": "UiStackLayout", "fields": {
                     "axis": "Vertical", "spacing": SWATCH_PITCH - SWATCH, "paddingTop": 6,
                     "paddingBottom": 6, "childAlignment": "Top"}},
                 children=swatches)],
        active=False)


def audio_switch(setting):
    return {"component": "AudioSwitch", "fields": {
        "setting": setting, "onSprite": f"{UI}icon_{setting}.svg",
        "offSprite": f"{UI}icon_{setting}_off.svg"}}


TAP = "audio/sfx/tap.wav"
TAP_SOUND = {"component": "ButtonSound", "fields": {"clip": TAP}}


def top_bar():
    return node(
        "TopBar",
        rect((0, 1), (1, 1), pivot=(0.5, 1), size=(0, TOP_BAR)),
        children=[
            round_button("ResetButton", "icon_reset.svg", "left", 0,
                         button(press(DECORATOR, "OnBtnResetPressed"))),
            round_button("ScreenshotButton", "icon_screenshot.svg", "left", 1,
                         button(press(DECORATOR, "MakeScreenshotToGallery"))),
            # The two audio switches write the "music" and "sound" preferences.
            round_button("MusicButton", "icon_music.svg", "left", 2, button(),
                         audio_switch("music")),
            round_button("SoundButton", "icon_sound.svg", "left", 3, button(),
                         audio_switch("sound")),
            # ButtonExit adds the quit to the button itself.
            round_button("ExitButton", "icon_exit.svg", "right", 0,
                         {"component": "UiButton"}, {"component": "ButtonExit"}),
            # The purchase that removes ads lies outside the game: here the banner goes away
            # for the session.
            round_button("RemoveAdsButton", "icon_remove_ads.svg", "right", 1,
                         button(press(AD_MANAGER, "HideBanner"))),
            round_button("MoreGamesButton", "icon_more_games.svg", "right", 2,
                         button(press(DECORATOR, "OpenDeveloperGamesPage"))),
        ])


def popup_panel(*children):
    return node("Panel", rect(pos=(0, 60), size=(600, 440)), image(UI + "popup_bg.svg"),
                children=list(children))


def unequip_popup():
    root = "/Canvas/PopupUnequip"
    popup = node(
        "PopupUnequip",
        stretch(), image(color=DIM),
        children=[popup_panel(
            node("Question", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -40), size=(520, 50)),
                 text("Take it off?", 36)),
            node("ItemImage", rect(pos=(0, 20), size=(190, 190)), image(keep_aspect=True)),
            node("Button_no", rect((0.5, 0), pivot=(0.5, 0), pos=(-130, 36), size=(220, 96)),
                 hit_image(UI + "btn_no.svg"),
                 button(press(DECORATOR, "OnUnequipItemANo"))),
            node("Button_yes", rect((0.5, 0), pivot=(0.5, 0), pos=(130, 36), size=(220, 96)),
                 hit_image(UI + "btn_yes.svg"),
                 button(press(DECORATOR, "OnUnequipItemAYes"))))],
        active=False)
    return popup, {"popupUnequipQ": root,
                   "imgItemToUnequip": {"object": root + "/Panel/ItemImage",
                                        "component": "UiImage"}}


def screenshot_popup():
    root = "/Canvas/PopupScreenshot"
    popup = node(
        "PopupScreenshot",
        stretch(), image(color=DIM),
        children=[popup_panel(
            # The status text must be the first text in the popup: the message goes there.
            node("Message", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -44), size=(520, 230)),
                 text("", 28, wrap=True)),
            node("Button_ok", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 36), size=(220, 96)),
                 hit_image(UI + "btn_yes.svg"),
                 button(press(DECORATOR, "CloseScreenshotStatusPopup"))))],
        active=False)
    return popup, {"popupScreenshot": root}


def unlock_popup_template():
    """The unlock popup, a stored template copied under the canvas for each offer: the item on
    offer, the loading bar, and the two answers each in a row of its own. The yes animation
    slides each answer to the middle of its row, turns it, fades and shrinks it; the rows keep
    the two apart, and their hit areas (MIN_HIT around the centre) keep both within reach
    however small they are drawn. The loading bar starts shrunk to nothing and grows, then
    fills."""
    root = "template:/PopupUnlock"
    answer = (300, 96)
    return node(
        "PopupUnlock",
        stretch(), image(color=DIM), {"component": "UnlockPopupUI"},
        children=[node(
            "Panel", rect(pos=(0, 40), size=(600, 600)), image(UI + "popup_bg.svg"),
            children=[
                node("Title", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -40), size=(520, 90)),
                     text("Watch a short video\nto unlock this item?", 32)),
                # The panels put the item's icon here when the popup opens.
                node("ItemIcon", rect(pos=(-50, 100), size=(130, 130)),
                     image(hit=False, keep_aspect=True), active=False),
                node("Reward", rect(pos=(70, 100), size=(90, 90)),
                     image(UI + "icon_reward.svg", hit=False)),
                node("LoadingBar", rect(pos=(0, 0), size=(440, 44)),
                     image(UI + "loading_frame.svg", hit=False),
                     scale=0,
                     children=[node(
                         "Slider", stretch(),
                         {"component": "UiSlider", "fields": {
                             "fillRect": root + "/Panel/LoadingBar/Slider/Fill",
                             "interactable": False, "value": 0}},
                         children=[node("Fill", rect((0, 0), (0, 1), pivot=(0, 0.5), size=(0, 0)),
                                        image(UI + "loading_fill.svg", hit=False))])]),
                # Behind each answer, hidden while it is full size: once the yes animation has
                # shrunk the two, these say what each small button does.
                node("YesLabel", rect((0.5, 0), pivot=(0, 0.5), pos=(34, 170), size=(160, 40)),
                     text("Try again", 22, align="Left")),
                node("NoLabel", rect((0.5, 0), pivot=(0, 0.5), pos=(34, 62), size=(160, 40)),
                     text("No thanks", 22, align="Left")),
                node("Button_yes", rect((0.5, 0), pivot=(0.5, 0.5), pos=(0, 170), size=answer),
                     hit_image(UI + "btn_yes.svg"), {"component": "UiButton"}),
                node("Button_no", rect((0.5, 0), pivot=(0.5, 0.5), pos=(0, 62), size=answer),
                     hit_image(UI + "btn_no.svg"), {"component": "UiButton"})])])


def canvas(pages, colours=0):
    """The canvas object and the decorator's fields that point into it; `colours` is the
    most colours an item offers (no colour strip without any)."""
    panels, fields = bottom_panels()
    unequip, unequip_fields = unequip_popup()
    shot, shot_fields = screenshot_popup()
    fields.update(unequip_fields)
    fields.update(shot_fields)
    fields["canvas"] = "/Canvas"
    if colours:
        fields["colourStrip"] = "/Canvas/SafeArea/ColourStrip"
    # The canvas is never smaller than the reference screen: a taller phone shows more above
    # and below, a wider one more at the sides, and the UI keeps to the edges.
    tree = node(
        "Canvas",
        {"component": "Canvas", "fields": {"scaleMode": "Expand",
                                           "referenceResolution": [720, 1280]}},
        {"component": "UiHitTester"},
        children=[node("SafeArea", stretch(), {"component": "UiSafeArea"},
                       children=[panels, page_buttons(pages), top_bar()] +
                       ([colour_strip(pages, colours)] if colours else [])),
                  unequip, shot])
    return tree, fields
