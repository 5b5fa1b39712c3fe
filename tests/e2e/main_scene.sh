#!/usr/bin/env bash
# The game's main scene: it is what the generator writes, --check finds nothing in it, and a
# first start (no save file) runs headless without an error and shows the default outfit.
# usage: main_scene.sh DRESSUP_BINARY SOURCE_DIR
set -u
source "$(dirname "$0")/lib/common.sh"
e2e_init "$@"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
scene="$src/content/scenes/main.json"

# The checked-in scene and sky materials are the generator's current output, and the
# generator's own tests pass.
if ! python3 -B "$src/tools/scenegen/scenegen.py" --check >"$tmp/gen" 2>&1; then
  fail "content/ differs from tools/scenegen's output (run python3 tools/scenegen/scenegen.py)"
  sed 's/^/    /' "$tmp/gen"
fi
if ! python3 -B -m unittest discover -s "$src/tools/scenegen" -p 'test_*.py' >"$tmp/unit" 2>&1; then
  fail "tools/scenegen tests"
  sed 's/^/    /' "$tmp/unit" | tail -30
fi

if ! "$bin" --check "$scene" >"$tmp/check" 2>&1; then
  fail "--check on the main scene"
  sed 's/^/    /' "$tmp/check" | head -40
fi

# A first start: an empty data folder, 60 frames of 1/60 s.
mkdir "$tmp/data"
if ! "$bin" --headless --frames 60 --scene "$scene" --data-dir "$tmp/data" \
  --log "$tmp/run.log" --screenshot "$tmp/shot.png" >"$tmp/out" 2>&1; then
  fail "a headless run of the main scene exited with an error"
  sed 's/^/    /' "$tmp/out" | tail -20
fi
if grep -q "^error" "$tmp/run.log" 2>/dev/null; then
  fail "error lines in the log of a first start:"
  grep "^error" "$tmp/run.log" | sed 's/^/    /' | head -20
fi
if [ ! -s "$tmp/shot.png" ]; then
  fail "no screenshot"
  exit 1
fi

# The default outfit's T-shirt (TeeHeart, content/art/items/tops/tee_heart.svg) is white
# (#ffffff). The spots are canvas points as the default framing shows them (the figure fitted
# between the top bar and the panels, 0.905 screen pixels a canvas pixel). They are on the two sleeves, outside the heart, the hair and the white underwear (which
# ends at x 281.6 and 438.4): without the shirt they show the arms' skin.
if ! off=$(check_pixels "$tmp/shot.png" "#ffffff" 273,403 446,403 272,397 446,397); then
  fail "the shirt's colour is missing: $off"
fi

[ "$fails" = 0 ] && echo "main scene: all checks passed"
exit $((fails > 0))
