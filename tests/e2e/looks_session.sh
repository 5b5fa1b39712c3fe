#!/usr/bin/env bash
# A player's window session with the looks under Xvfb: a random look, undo twice, the look kept
# in a slot, a reset, the look loaded back, then the clear view and a tap that ends it. With
# LOOKS_SHOTS=DIR the session's pictures are copied to DIR as looks_*.png.
# usage: looks_session.sh DRESSUP_BINARY SOURCE_DIR
set -u
source "$(dirname "$0")/lib/common.sh"
e2e_init "$@"
source "$E2E_LIB/session.sh"
start_xvfb
start_session "$tmp/looks.log"

# The looks' column on the right edge, bottom to top (measured on a 720x1280 screenshot):
# random, undo, redo, saved looks, clear view, share. The panel's slots and buttons.
random_look() { click 665 912; }
undo() { click 665 815; }
looks_button() { click 665 620; }
clear_view() { click 665 522; }
slot1() { click 150 398; }
save_button() { click 194 922; }
load_button() { click 360 922; }
close_panel() { click 613 246; }

# step REGEX COMMAND...: runs the step and waits for one more log line matching REGEX.
step() {
  local text=$1 n
  shift
  n=$(count_lines "$text" "$log")
  "$@"
  wait_for 10 more_lines "$text" "$log" "$n" || die "$*: no new '$text' in the log"
}

# settled_shot FILE: P until two pictures in a row agree, so no stand-in raster of an item
# just put on is in the picture that is compared (nothing logs the sharp ones' arrival).
settled_shot() {
  key_shot "$1"
  for _ in $(seq 20); do
    sleep 0.3
    key_shot "$tmp/again.png"
    png compare "$1" "$tmp/again.png" --tolerance 0 >/dev/null && return 0
    cp "$tmp/again.png" "$1"
  done
  die "the picture never settled"
}

key_shot "$tmp/start.png"
step "\\[Looks\\] random look" random_look
step "\\[Looks\\] random look" random_look
step "\\[Looks\\] random look" random_look
settled_shot "$tmp/looks_random.png"
png compare "$tmp/start.png" "$tmp/looks_random.png" >/dev/null &&
  die "three random looks left the figure as it was"
step "\\[Looks\\] undo" undo
step "\\[Looks\\] undo" undo
settled_shot "$tmp/looks_undo.png"

# The look after two undos goes into slot 1, with its picture.
looks_button
slot1
step "\\[Looks\\] saved the look in" save_button
[ -f "$data/looks/look_1.json" ] || die "no looks/look_1.json after saving"
[ -f "$data/looks/look_1.png" ] || die "no looks/look_1.png after saving"
key_shot "$tmp/looks_panel.png"
close_panel

# The reset puts the default outfit on; loading the slot brings the kept look back.
asking_interstitial click 52 52
settled_shot "$tmp/looks_reset.png"
png compare "$tmp/looks_reset.png" "$tmp/looks_undo.png" >/dev/null && die "the reset changed nothing"
looks_button
slot1
step "\\[Looks\\] wearing the look of" load_button
settled_shot "$tmp/looks_loaded.png"
# The kept look is back: the screen matches the picture from before the save, but for the redo
# button: loading is a new step, so there is nothing left to redo.
png compare "$tmp/looks_loaded.png" "$tmp/looks_undo.png" --mask 610,660,720,770 --blend-radius 1 --strays 40 ||
  die "the loaded look is not the kept one"

# The clear view hides the whole UI; a tap on the wall brings it back.
step "\\[ClearView\\] the UI is hidden" clear_view
key_shot "$tmp/looks_clear_view.png"
png same "$tmp/looks_clear_view.png" "$tmp/looks_loaded.png" 52,52 >/dev/null &&
  die "the reset button still shows in the clear view"
step "\\[ClearView\\] the UI is back" click 600 640
quit_session

if [ -n "${LOOKS_SHOTS:-}" ]; then
  for f in looks_random looks_undo looks_panel looks_loaded looks_clear_view; do
    cp "$tmp/$f.png" "$LOOKS_SHOTS/$f.png"
  done
fi
[ "$fails" = 0 ] && echo "looks_session: all good"
exit "$fails"
