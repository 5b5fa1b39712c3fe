#!/usr/bin/env bash
# A top coloured on the colour strip with the mouse, headless: its layer and the strip show the
# colour, colours.json keeps it, and the next start draws the top in it again.
# usage: colour_strip.sh DRESSUP_BINARY SOURCE_DIR
set -u
source "$(dirname "$0")/lib/common.sh"
e2e_init "$@"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

# The Clothes page, its Tops group, the striped tee (second button), then the strip's second
# colour, Rose; positions as measured on a 720x1280 screenshot.
cat >"$tmp/session.jsonl" <<'JSONL'
{"frame": 10, "kind": "click_object", "object": "/Canvas/SafeArea/Pages/PageClothes"}
{"frame": 30, "kind": "mouse_down", "x": 247, "y": 1027}
{"frame": 31, "kind": "mouse_up", "x": 247, "y": 1027}
{"frame": 60, "kind": "mouse_down", "x": 247, "y": 1135}
{"frame": 61, "kind": "mouse_up", "x": 247, "y": 1135}
{"frame": 90, "kind": "mouse_down", "x": 56, "y": 318}
{"frame": 91, "kind": "mouse_up", "x": 56, "y": 318}
JSONL
"$bin" --headless --frames 130 --data-dir "$tmp/data" --replay "$tmp/session.jsonl" \
  --screenshot "$tmp/coloured.png" --log "$tmp/log" >/dev/null 2>&1 || fail "the session failed"
grep -q "^error" "$tmp/log" && fail "error lines in the log: $(grep '^error' "$tmp/log" | head -3)"
want='{"version":1,"colours":{"TeeStripes":"Rose"}}'
[ "$(cat "$tmp/data/colours.json" 2>/dev/null)" = "$want" ] ||
  fail "colours.json is not $want: $(cat "$tmp/data/colours.json" 2>&1)"
# Rose (#f4a6c6) on the tee's body between its white stripes, on the chosen swatch and on the
# tee's item button; the first swatch keeps the art's own sky blue.
check_pixels "$tmp/coloured.png" "#f4a6c6" 330,400 330,460 56,330 237,1107 || fail "the top is not in Rose"
check_pixels "$tmp/coloured.png" "#a8d8f0" 56,230 || fail "the first swatch lost its colour"

# The next start, at the whole figure: the restored tee is Rose again.
"$bin" --headless --frames 30 --data-dir "$tmp/data" --screenshot "$tmp/restart.png" >/dev/null 2>&1 ||
  fail "the restart failed"
check_pixels "$tmp/restart.png" "#f4a6c6" 330,366 330,390 || fail "the restarted tee is not in Rose"

[ "$fails" = 0 ] && echo "colour_strip: all good"
exit "$fails"
