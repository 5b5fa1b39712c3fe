# Shared by the end-to-end scripts: sourced, never run (CMake picks up tests/e2e/*.sh only).
#
#   source "$(dirname "$0")/lib/common.sh"
#   e2e_init "$@"        # bin, src, tmp (removed at exit), fails; the leak suppressions
#   start_xvfb           # a private X display for real windows, stopped at exit
#   start_window OUT ARGS...   # the program in a window; app_pid, wid
#   end_window SIGNAL WHAT     # its clean end; a program still running at exit is killed
#
# fail counts a failed check and goes on; die reports one (with show_on_failure's files and an
# on_die function, when the script has one) and exits.

E2E_LIB=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
app_pid=""
xvfb_pid=""
wid=""
fails=0
E2E_SHOWN=()

# e2e_init DRESSUP_BINARY SOURCE_DIR
e2e_init() {
  bin=$1
  src=$2
  tmp=$(mktemp -d)
  trap e2e_cleanup EXIT
  # Windows load system libraries (X11, D-Bus, fontconfig) that keep what they allocate; under
  # the sanitizer build that is a leak report and exit status 1 unless it is suppressed.
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$src/tests/lsan.supp}
}

e2e_cleanup() {
  if [ -n "$app_pid" ]; then
    kill "$app_pid" 2>/dev/null
    wait "$app_pid" 2>/dev/null
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  # E2E_KEEP=1 keeps the files of a run to look at.
  if [ -n "${E2E_KEEP:-}" ]; then echo "kept $tmp"; else rm -rf "$tmp"; fi
}

# fail MESSAGE: one failed check; the script goes on and exits with the count.
fail() {
  echo "FAIL: $*"
  fails=$((fails + 1))
}

# show_on_failure FILE [LINES]: die prints the last LINES (40) lines of FILE.
show_on_failure() { E2E_SHOWN+=("${2:-40} $1"); }

# die MESSAGE: a failed check after which nothing else can be checked.
die() {
  echo "FAIL: $*"
  local entry
  for entry in "${E2E_SHOWN[@]}"; do
    [ -s "${entry#* }" ] || continue
    echo "--- ${entry#* } (last ${entry%% *} lines):"
    tail -n "${entry%% *}" "${entry#* }"
  done
  if declare -F on_die >/dev/null; then on_die; fi
  exit 1
}

# wait_for SECONDS COMMAND...: polls every tenth of a second until the command succeeds;
# SECONDS may have one decimal.
wait_for() {
  local whole=${1%.*} tenth=0
  [[ $1 == *.* ]] && tenth=${1#*.} && tenth=${tenth:0:1}
  local tries=$((${whole:-0} * 10 + tenth))
  shift
  for _ in $(seq "$tries"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# count_lines REGEX FILE: how many lines of FILE match (0 for a missing file).
count_lines() {
  local n
  n=$(grep -cE -- "$1" "$2" 2>/dev/null)
  echo "${n:-0}"
}
# more_lines REGEX FILE N: FILE has more than N matching lines.
more_lines() { [ "$(count_lines "$1" "$2")" -gt "$3" ]; }

start_xvfb() {
  if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null || ! command -v xdpyinfo >/dev/null; then
    echo "FAIL: Xvfb, xdotool and xdpyinfo are needed (bash scripts/setup installs them)"
    exit 1
  fi
  # Others run Xvfb on this machine too: take a display number nobody holds.
  local n=$((90 + RANDOM % 400))
  while [ -e "/tmp/.X$n-lock" ]; do n=$((90 + RANDOM % 400)); done
  Xvfb ":$n" -screen 0 1200x1700x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$n"
  wait_for 10 xdpyinfo >/dev/null 2>&1 || die "Xvfb did not start on $DISPLAY"
}

# start_window OUT ARGS...: the program with ARGS in a window, its output in OUT; sets app_pid
# and wid once the window exists.
start_window() {
  local out=$1
  shift
  SDL_AUDIODRIVER=dummy "$bin" "$@" >>"$out" 2>&1 &
  app_pid=$!
  wid=""
  for _ in $(seq 150); do
    wid=$(xdotool search --name "Dress Up" 2>/dev/null | head -1)
    [ -n "$wid" ] && return 0
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  die "no window appeared"
}

# end_window SIGNAL WHAT: waits for the program to end (after SIGNAL, when not "none") and
# fails unless it exits with status 0; WHAT names the cause in the message.
end_window() {
  [ "$1" = none ] || kill "-$1" "$app_pid"
  wait_for 10 sh -c "! kill -0 $app_pid 2>/dev/null" || die "the program did not end after $2"
  wait "$app_pid"
  local status=$?
  app_pid=""
  [ "$status" = 0 ] || die "the program ended with status $status after $2"
}

# press X Y: a finger's press and release, frames apart (xdotool's own click sends both at once).
press() { xdotool mousemove --window "$wid" "$1" "$2" mousedown 1 sleep 0.08 mouseup 1; }

# png CHECK ARGS...: lib/png.py's checks of screenshots (see there).
png() { python3 -B "$E2E_LIB/png.py" "$@"; }
# check_pixels FILE "#rrggbb" X,Y...: the spots of a 720x1280 screenshot show the colour.
check_pixels() { png colour "$1" "$2" "${@:3}" --size 720x1280; }
