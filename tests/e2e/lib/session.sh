# A player's window sessions on the main scene, for scripts that sourced common.sh and ran
# e2e_init and start_xvfb. Each step waits for what the program logs or writes (its log, the
# save file, the record of the input it took in) rather than for a fixed time.
#
# Screen spots are measured on headless screenshots of the 720x1280 window (top-left origin).

scene="$src/content/scenes/main.json"
data="$tmp/data"
save="$data/DressUpSaveData"
pictures="$tmp/pictures"
log=""
record=""
mkdir -p "$data" "$pictures"
on_die() {
  if [ -n "$log" ] && [ -f "$log" ]; then
    echo "--- window log (last 40 lines):"
    tail -40 "$log"
  fi
  [ -f "$save" ] && echo "--- save file: $(cat "$save")"
  if [ -s "$tmp/window.out" ] && grep -qv "^info" "$tmp/window.out"; then
    echo "--- the program's own output, other than info lines (last 30):"
    grep -v "^info" "$tmp/window.out" | tail -30
  fi
}

# What the log says when something asked for an interstitial (a page change, a reset, the
# screenshot popup's button): one of these lines, whether or not one was ready.
interstitial_asked='\[AdManager\] 전면 광고 (표시$|준비 안됨)'
ad_shown='\[ads-sim\] .*: shown'
ad_closed='\[ads-sim\] .*: closed'
saved() { grep -qF "\"itemName\":\"$1\"" "$save" 2>/dev/null; }
not_saved() { [ -f "$save" ] && ! saved "$1"; }

# start_session LOG: the program in a window on the data folder, logging to LOG and recording
# its input beside it; returns once the decorator has started and pointer events arrive.
start_session() {
  log=$1
  record=${log%.log}.jsonl
  start_window "$tmp/window.out" --scene "$scene" --log "$log" --data-dir "$data" \
    --pictures-dir "$pictures" --record "$record"
  wait_for 15 grep -qF "[OnAwake] SlotDecorator 초기화 완료" "$log" || die "the decorator did not start"
  # The panels sit on the banner while it shows: the spots below are measured with it up.
  wait_for 15 grep -qF "[AdManager] 배너 광고 로드 완료" "$log" || die "the banner did not come up"
  # The window may be up before X hands it pointer events: move over the empty wall until the
  # program records a move.
  local x=600
  for _ in $(seq 50); do
    xdotool mousemove --window "$wid" "$x" 640
    wait_for 0.2 grep -qF '"kind": "mouse_move"' "$record" && return 0
    x=$((1200 - x - 1))
  done
  die "the window takes no pointer events"
}

# click X Y: a press and release, returning once the program has taken the release in. Events
# sent after that reach the program in a later frame, after this click has done its work.
click() {
  local ups
  ups=$(count_lines '"kind": "mouse_up"' "$record")
  press "$1" "$2"
  wait_for 10 more_lines '"kind": "mouse_up"' "$record" "$ups" || die "the program did not take the click at ($1, $2)"
}

# close_ad: the full-screen ad that is up goes away through its close control (top right of the
# ad's panel).
close_ad() {
  local closed
  closed=$(count_lines "$ad_closed" "$log")
  for _ in 1 2 3; do
    click 611 242
    wait_for 3 more_lines "$ad_closed" "$log" "$closed" && return 0
  done
  die "the ad's close control did not close it"
}

# asking_interstitial COMMAND...: runs a step that asks for an interstitial, waits for the ask,
# and closes the ad if one came up.
asking_interstitial() {
  local asked shown
  asked=$(count_lines "$interstitial_asked" "$log")
  shown=$(count_lines "$ad_shown" "$log")
  "$@"
  wait_for 10 more_lines "$interstitial_asked" "$log" "$asked" || die "$* asked for no interstitial"
  if more_lines "$ad_shown" "$log" "$shown"; then close_ad; fi
}

# The page buttons on the left, top to bottom: Face & Hair, Clothes, Accessories, Scene. A page
# change shows the page's first group.
open_page() {
  case $1 in
    face) asking_interstitial click 56 618 ;;
    clothes) asking_interstitial click 56 716 ;;
    accessories) asking_interstitial click 56 814 ;;
    scene) asking_interstitial click 56 912 ;;
    *) die "no page $1" ;;
  esac
}
# Group N (from 0) of the page, in the upper row; item N of the group, in the lower row.
group() { click $((149 + 98 * $1)) 1028; }
item() { click $((149 + 98 * $1)) 1135; }

# wear ITEM NAME: presses the selected group's item and waits for the save file to name it.
wear() {
  item "$1"
  wait_for 5 saved "$2" || die "equipping $2: the save file does not name it"
}
# equip GROUP ITEM NAME: the same after selecting the group.
equip() {
  group "$1"
  wear "$2" "$3"
}

# key_shot FILE: P saves what the window shows into the data folder; FILE gets a copy.
shot_saved=$'^info\tScreenshot saved to '
key_shot() {
  local shots
  shots=$(count_lines "$shot_saved" "$log")
  xdotool key --window "$wid" p
  wait_for 10 more_lines "$shot_saved" "$log" "$shots" || die "P saved no picture"
  cp "$(grep -E "$shot_saved" "$log" | tail -1 | sed -E "s/$shot_saved//")" "$1" ||
    die "the picture P saved is not where the log says"
}

# quit_session: Escape ends the program cleanly, with no error in its log.
quit_session() {
  xdotool key --window "$wid" Escape
  end_window none Escape
  if grep -q "^error" "$log"; then die "error lines in the window log: $(grep '^error' "$log" | head -3)"; fi
}

# restart_shot FILE [FRAMES]: the next start, headless on the same data folder, as a PNG of its
# last frame; its log is $tmp/restart.log.
restart_shot() {
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$bin" --headless --frames "${2:-30}" --scene "$scene" \
    --data-dir "$data" --log "$tmp/restart.log" --screenshot "$1" >/dev/null 2>&1 ||
    die "the headless restart failed: $(tail -5 "$tmp/restart.log")"
}
