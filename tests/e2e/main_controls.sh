#!/usr/bin/env bash
# The main scene's own controls, driven headless: the screenshot button saves a JPEG and shows
# the status popup, P saves a PNG, the exit button quits.
# usage: main_controls.sh DRESSUP_BINARY SOURCE_DIR
set -u
source "$(dirname "$0")/lib/common.sh"
e2e_init "$@"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

cat >"$tmp/session.jsonl" <<'JSONL'
{"frame": 40, "kind": "click_object", "object": "/Canvas/SafeArea/TopBar/ScreenshotButton"}
{"frame": 90, "kind": "key_down", "key": "P"}
{"frame": 91, "kind": "key_up", "key": "P"}
{"frame": 120, "kind": "click_object", "object": "/Canvas/PopupScreenshot/Panel/Button_ok"}
{"frame": 700, "kind": "click_object", "object": "/Canvas/SafeArea/TopBar/ExitButton"}
JSONL
# So many frames that only the exit button can end the run within the time-out.
timeout 60 "$bin" --headless --frames 100000000 --data-dir "$tmp/data" --pictures-dir "$tmp/pictures" \
  --replay "$tmp/session.jsonl" --log "$tmp/log" >/dev/null 2>&1
status=$?
[ "$status" = 124 ] && fail "the exit button did not quit"
[ "$status" = 0 ] || fail "the session ended with status $status"
grep -q "^error" "$tmp/log" && fail "error lines in the log: $(grep '^error' "$tmp/log" | head -3)"
ls "$tmp/pictures"/*.jpg >/dev/null 2>&1 || fail "the screenshot button saved no JPEG in the pictures folder"
grep -q "\[screenshot\] added to the gallery: $tmp/pictures/" "$tmp/log" || fail "the picture was not added to the gallery"
grep -q "Screenshot saved to $tmp/data/" "$tmp/log" || fail "no P-key screenshot line"
ls "$tmp/data"/*.png >/dev/null 2>&1 || fail "P saved no PNG in the data folder"
# A click whose press and release fall in one frame on the question popup's yes takes the shirt
# off and opens no second question for what lies under the button.
cat >"$tmp/tap.jsonl" <<'JSONL'
{"frame": 60, "kind": "mouse_move", "x": 360, "y": 489}
{"frame": 60, "kind": "mouse_down", "x": 360, "y": 489}
{"frame": 61, "kind": "mouse_up", "x": 360, "y": 489}
{"frame": 100, "kind": "mouse_move", "x": 410, "y": 712}
{"frame": 100, "kind": "mouse_down", "x": 410, "y": 712}
{"frame": 100, "kind": "mouse_up", "x": 410, "y": 712}
JSONL
"$bin" --headless --frames 140 --data-dir "$tmp/tap" --replay "$tmp/tap.jsonl" --screenshot "$tmp/tap.png" >/dev/null 2>&1
"$bin" --headless --frames 140 --data-dir "$tmp/plain" --screenshot "$tmp/plain.png" >/dev/null 2>&1
# The default shirt is never in the save file, so only the unequip that yes does writes one.
if [ ! -f "$tmp/tap/DressUpSaveData" ] || grep -q TeeHeart "$tmp/tap/DressUpSaveData"; then
  fail "yes in the question popup did not take the T-shirt off"
fi
# The question popup dims the whole screen: a corner of the wall must look as it does untouched.
if ! off=$(png same "$tmp/tap.png" "$tmp/plain.png" 700,780 --tolerance 8); then
  fail "a second question popup opened after the same-frame click: $off"
fi

[ "$fails" = 0 ] && echo "main_controls: all good"
exit "$fails"
