#!/usr/bin/env bash
# The main scene's own controls, driven headless: the screenshot button saves a JPEG and shows
# the status popup, P saves a PNG, the exit button quits.
# usage: main_controls.sh DRESSUP_BINARY SOURCE_DIR
set -u
bin=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

cat >"$tmp/session.jsonl" <<'JSONL'
{"frame": 40, "kind": "click_object", "object": "/Canvas/TopBar/ScreenshotButton"}
{"frame": 90, "kind": "key_down", "key": "P"}
{"frame": 91, "kind": "key_up", "key": "P"}
{"frame": 120, "kind": "click_object", "object": "/Canvas/PopupScreenshot/Panel/Button_ok"}
{"frame": 700, "kind": "click_object", "object": "/Canvas/TopBar/ExitButton"}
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
[ "$fails" = 0 ] && echo "main_controls: all good"
exit "$fails"
