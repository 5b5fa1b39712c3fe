#!/usr/bin/env bash
# cmake --install puts the program, its content, a desktop entry and an icon under a prefix,
# and the installed program finds its content there.
# usage: install.sh DRESSUP_BINARY SOURCE_DIR
set -u
build=$(dirname "$1")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cmake --install "$build" --prefix "$tmp/prefix" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }
for f in bin/dressup share/applications/dressup.desktop share/icons/hicolor/scalable/apps/dressup.svg \
  share/dressup/content/settings/product.json; do
  [ -e "$tmp/prefix/$f" ] || { echo "FAIL: $f was not installed"; exit 1; }
done
cd "$tmp" || exit 1  # away from the source tree, so only the installed content can be found
out=$(SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$tmp/prefix/bin/dressup" --check 2>&1)
case "$out" in
  *"$tmp/prefix/share/dressup/content/scenes/"*"no problems found"*) ;;
  *) echo "FAIL: the installed program did not check its installed scene: $out"; exit 1 ;;
esac
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$tmp/prefix/bin/dressup" --headless --frames 5 --data-dir "$tmp/data" \
  || { echo "FAIL: the installed program did not run headless"; exit 1; }
echo "install: all good"
