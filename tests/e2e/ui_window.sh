#!/usr/bin/env bash
# The UI demo scene, replayed headless and then in a real window under Xvfb with real X events:
# a click presses the button under it, and a drag that starts on a list button scrolls the
# list and presses no button.
# usage: ui_window.sh DRESSUP_BINARY SOURCE_DIR
set -u
source "$(dirname "$0")/lib/common.sh"
e2e_init "$@"
scene="$src/content/scenes/ui_demo.json"
pressed='[ui-demo] pressed PressMe'
dragged='[ui-demo] List dragged: content moved up by '
item='[ui-demo] pressed Item '

# Positions as measured on a screenshot of the 720x1280 screen (top-left origin): the button's
# centre, and the list's fifth entry, dragged up by 400 pixels.
cat >"$tmp/replay.jsonl" <<'JSONL'
{"frame": 10, "kind": "click_object", "object": "/Canvas/PressMe"}
{"frame": 20, "kind": "mouse_move", "x": 360, "y": 850}
{"frame": 20, "kind": "mouse_down", "x": 360, "y": 850}
{"frame": 21, "kind": "mouse_move", "x": 360, "y": 770}
{"frame": 22, "kind": "mouse_move", "x": 360, "y": 690}
{"frame": 23, "kind": "mouse_move", "x": 360, "y": 610}
{"frame": 24, "kind": "mouse_move", "x": 360, "y": 530}
{"frame": 25, "kind": "mouse_move", "x": 360, "y": 450}
{"frame": 26, "kind": "mouse_up", "x": 360, "y": 450}
JSONL
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$bin" --headless --frames 60 --scene "$scene" \
  --replay "$tmp/replay.jsonl" --log "$tmp/headless.log" --data-dir "$tmp/data" >/dev/null 2>&1
if grep -qF 'unknown component kind "Canvas"' "$tmp/headless.log"; then
  die "the program does not know the UI kinds (it must call platform::RegisterUiComponents())"
fi
for want in "$pressed" "$dragged"; do
  grep -qF "$want" "$tmp/headless.log" || { cat "$tmp/headless.log"; die "headless replay: no '$want'"; }
done
if grep -qF "$item" "$tmp/headless.log"; then
  cat "$tmp/headless.log"
  die "headless replay: the drag pressed a list button"
fi

start_xvfb
show_on_failure "$tmp/window.log"
start_window /dev/null --scene "$scene" --log "$tmp/window.log" --data-dir "$tmp/data"
# logged TEXT [SECONDS]: until the window's log holds TEXT, at most SECONDS (5).
logged() { wait_for "${2:-5}" grep -qF "$1" "$tmp/window.log"; }
logged '[ui-demo] pool filled' || die "the demo did not start"
sleep 0.3

xdotool mousemove --window "$wid" 360 200 click 1
logged "$pressed" || die "window click: no '$pressed'"

xdotool mousemove --window "$wid" 360 850
sleep 0.1
xdotool mousedown 1
for y in 830 800 760 710 650 590 530 480 450; do
  sleep 0.05
  xdotool mousemove --window "$wid" 360 "$y"
done
sleep 0.1
xdotool mouseup 1
logged "$dragged" || die "window drag: no '$dragged'"
grep -qF "$item" "$tmp/window.log" && die "window drag pressed a list button"

# The list still takes presses once it has come to rest. Where it rests depends on the frame
# times, so the first click may land in the 10-pixel gap between two entries; 45 pixels
# further down is then inside the next one.
sleep 1.5
xdotool mousemove --window "$wid" 360 700 click 1
if ! logged "$item" 1.5; then
  xdotool mousemove --window "$wid" 360 745 click 1
  logged "$item" || die "a click on the list: no '$item'"
fi

end_window TERM SIGTERM
echo "ui_window: all good"
