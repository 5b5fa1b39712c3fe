#!/usr/bin/env bash
# A click on the demo scene's disc gives the same log line when replayed headless and when
# clicked with real X events in a window under Xvfb.
# usage: window_click.sh DRESSUP_BINARY SOURCE_DIR
set -u
source "$(dirname "$0")/lib/common.sh"
e2e_init "$@"
scene="$src/content/scenes/demo.json"
# The disc's centre, as measured on a screenshot of the 720x1280 screen (top-left origin).
want='[demo] click at (540, 660) hits Disc'

cat >"$tmp/click.jsonl" <<'JSONL'
{"frame": 10, "kind": "mouse_move", "x": 540, "y": 620}
{"frame": 10, "kind": "mouse_down", "x": 540, "y": 620}
{"frame": 11, "kind": "mouse_up", "x": 540, "y": 620}
JSONL
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$bin" --headless --frames 20 --scene "$scene" \
  --replay "$tmp/click.jsonl" --log "$tmp/headless.log" --data-dir "$tmp/data" >/dev/null 2>&1
grep -qF "$want" "$tmp/headless.log" || { cat "$tmp/headless.log"; die "headless replay: no '$want'"; }

start_xvfb
show_on_failure "$tmp/window.log"
start_window /dev/null --scene "$scene" --log "$tmp/window.log" --data-dir "$tmp/data" \
  --record "$tmp/recorded.jsonl"
sleep 0.5
xdotool mousemove --window "$wid" 540 620 click 1
wait_for 5 grep -qF "$want" "$tmp/window.log"
end_window TERM SIGTERM
grep -qF "$want" "$tmp/window.log" || die "window click: no '$want'"

# What the window session recorded replays headless to the same line.
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$bin" --headless --frames 400 --scene "$scene" \
  --replay "$tmp/recorded.jsonl" --log "$tmp/replayed.log" --data-dir "$tmp/data" >/dev/null 2>&1
grep -qF "$want" "$tmp/replayed.log" ||
  { head "$tmp/recorded.jsonl"; die "the recorded session does not replay the click"; }
echo "window_click: all good"
