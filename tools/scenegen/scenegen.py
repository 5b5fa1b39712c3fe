#!/usr/bin/env python3
"""Write the game's main scene from the catalogue manifest.

    python3 tools/scenegen/scenegen.py [--check]

Reads content/catalogue/manifest.json and the layer SVGs it names, and writes
content/scenes/main.json and the sky materials content/materials/sky_*.json (standard library
only). --check builds everything in memory and compares it with the files on disk without
writing: exit 1 when they differ. docs/SCENE_FORMAT.md ("The main scene") describes the result.
"""

import json
import os
import sys

sys.dont_write_bytecode = True  # keep the source tree free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import catalogue  # noqa: E402
import framing  # noqa: E402
import jsonfmt  # noqa: E402
import svgbox  # noqa: E402
import ui  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
CONTENT = os.path.join(ROOT, "content")
MANIFEST = "catalogue/manifest.json"
SCENE = "scenes/main.json"
SKIES = ["day", "sunset", "night", "candy"]
SKY = "day"  # the sky the scene shows behind everything when no background picture is worn
MUSIC_DIR = "audio/music"
SHUTTER = "audio/sfx/camera_shutter.wav"
DEVELOPER_ACCOUNT_ID = "0000000000000000000"  # a placeholder: the maker's id is a build setting
GLIDE_SECONDS = 0.35
TAP_TOLERANCE = 10  # UI units a press may travel before it is a drag


def sky_materials():
    return {f"materials/sky_{s}.json": {"textures": {"_FrontTex": f"art/sky/sky_{s}.svg"}}
            for s in SKIES}


def music_tracks(content_dir):
    folder = os.path.join(content_dir, MUSIC_DIR)
    tracks = sorted(f for f in os.listdir(folder) if f.endswith((".wav", ".ogg")))
    if not tracks:
        raise catalogue.ManifestError(f"{MUSIC_DIR}: no tracks (.wav or .ogg)")
    return [f"{MUSIC_DIR}/{t}" for t in tracks]


# Page labels that would not fit the button as a first word.
PAGE_LABELS = {"Accessories": "Extras"}


def page_label(name):
    """A page button's label: the first word of the page's name ("Face & Hair": "Face")."""
    return PAGE_LABELS.get(name, name.split()[0])


def build_scene(manifest, content_dir):
    # Framings follow the painted art, so they fit the free view whatever the art does.
    default_framing, group_framings = framing.framings(manifest, content_dir)
    cat, templates, page_paths, defaults = catalogue.build(manifest, content_dir, group_framings)
    pages = [(path, page["icon"], page_label(page["name"]))
             for path, page in zip(page_paths, manifest["lists"])]
    colours = max((len(item.get("palette", [])) for page in manifest["lists"]
                   for group in page["groups"] for item in group["items"]), default=0)
    canvas, ui_fields = ui.canvas(pages, colours)
    sky = f"materials/sky_{SKY}.json"

    decorator = {
        "itemGroupsLists": page_paths,
        **ui_fields,
        **ui.SPRITES,
        "slotsThatCantBeEmpty": manifest["slotsThatCantBeEmpty"],
        "itemsEquippedByDefault": defaults,
        "cameraTransitionDurationSec": GLIDE_SECONDS,
        "popupUnlockTemplate": {"object": "template:/PopupUnlock", "component": "UnlockPopupUI"},
        "audioMakeScreenshot": SHUTTER,
        "developerAccountId": DEVELOPER_ACCOUNT_ID,
        "developerAccountName": "",
    }
    n = ui.node
    objects = [
        # Creation runs in this order. The event system and the canvas come first, so that the
        # gesture source finds them; the ad manager before the decorator, whose start-up asks
        # it for an interstitial (asking first would make a second, settings-less manager).
        n("EventSystem",
          {"component": "UiEvents", "fields": {"dragThreshold": TAP_TOLERANCE}},
          {"component": "EventSystemDragFix",
           "fields": {"rootCanvas": "/Canvas", "dragThreshold": TAP_TOLERANCE}}),
        canvas,
        n("AdManager",
          {"component": "AdManager", "fields": {
              "removeAdsButton": "/Canvas/SafeArea/TopBar/RemoveAdsButton",
              "adsPanelButton": "/Canvas/SafeArea/TopBar/RemoveAdsButton"}}),
        # The player before the selector, which hands it this scene's tracks.
        n("Music",
          {"component": "AudioSource", "fields": {"volume": 0.6}},
          {"component": "AudioListener"},
          {"component": "RandomAudiotrackPlayer", "fields": {"playOnAwake": True}}),
        n("MusicSelector",
          {"component": "MusicSelector", "fields": {"musicTracks": music_tracks(content_dir)}}),
        n("Skybox",
          {"component": "SkyboxSelector", "fields": {
              "skyboxMaterial": sky, "skyboxTexture": f"art/sky/sky_{SKY}.svg"}}),
        n("ScreenshotsMaker",
          {"component": "ScreenshotsMaker",
           "fields": {"superSize": 1, "audioMakeScreenshot": SHUTTER}}),
        cat,
        n("Main Camera",
          {"component": "Camera", "fields": {
              "orthographicSize": default_framing["orthographicSize"],
              "backgroundColor": "#cfe0f6", "backgroundMaterial": sky,
              # A phone taller than the reference screen shows more above and below.
              "minAspect": 720 / 1280}},
          {"component": "TouchScreen",
           "fields": {"rootUICanvas": "/Canvas", "tapTolerancePixels": TAP_TOLERANCE}},
          {"component": "SlotDecorator", "fields": decorator},
          position=[*default_framing["center"], catalogue.CAMERA_Z]),
    ]
    return {"objects": objects, "templates": templates + [ui.unlock_popup_template()]}


ASSET_PREFIXES = ("art/", "audio/", "materials/")


def check_assets(scene, content_dir, made):
    """Every asset path the scene names is a file in the content folder or one written here."""
    missing = set()

    def visit(value):
        if isinstance(value, str) and value.startswith(ASSET_PREFIXES):
            if value not in made and not os.path.isfile(os.path.join(content_dir, value)):
                missing.add(value)
        elif isinstance(value, dict):
            for v in value.values():
                visit(v)
        elif isinstance(value, list):
            for v in value:
                visit(v)

    visit(scene)
    if missing:
        raise catalogue.ManifestError("no such file in content/: " + ", ".join(sorted(missing)))


def outputs(content_dir):
    """Every file the generator writes, by path under the content folder, as text."""
    path = os.path.join(content_dir, MANIFEST)
    try:
        with open(path, encoding="utf-8") as f:
            manifest = json.load(f)
    except json.JSONDecodeError as e:
        raise catalogue.ManifestError(f"{MANIFEST}: not JSON: {e}") from None
    try:
        scene = build_scene(manifest, content_dir)
    except (KeyError, TypeError) as e:
        raise catalogue.ManifestError(f"{MANIFEST}: missing or malformed entry {e}") from None
    files = {SCENE: scene}
    files.update(sky_materials())
    check_assets(scene, content_dir, files)
    return {p: jsonfmt.dumps(value) + "\n" for p, value in files.items()}


def main(argv):
    check = "--check" in argv[1:]
    unknown = [a for a in argv[1:] if a != "--check"]
    if unknown:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    try:
        files = outputs(CONTENT)
    except (OSError, catalogue.ManifestError, svgbox.SvgError) as e:
        print(f"scenegen: {e}", file=sys.stderr)
        return 1
    stale = []
    for path, text in files.items():
        full = os.path.join(CONTENT, path)
        try:
            with open(full, encoding="utf-8") as f:
                same = f.read() == text
        except OSError:
            same = False
        if same:
            continue
        stale.append(path)
        if not check:
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)
    if check:
        for path in stale:
            print(f"scenegen: content/{path} differs from what the generator writes")
        return 1 if stale else 0
    for path in stale:
        print(f"wrote content/{path}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
