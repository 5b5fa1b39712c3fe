#!/usr/bin/env bash
# cmake --install puts the program, its content, a desktop entry and an icon under a prefix,
# and the installed program finds its content there.
# usage: install.sh DRESSUP_BINARY SOURCE_DIR
set -u
source "$(dirname "$0")/lib/common.sh"
e2e_init "$@"
build=$(dirname "$bin")
cmake --install "$build" --prefix "$tmp/prefix" >/dev/null || die "cmake --install"
for f in bin/dressup share/applications/dressup.desktop share/icons/hicolor/scalable/apps/dressup.svg \
  share/dressup/content/settings/product.json; do
  [ -e "$tmp/prefix/$f" ] || die "$f was not installed"
done
cd "$tmp" || exit 1  # away from the source tree, so only the installed content can be found
out=$(SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$tmp/prefix/bin/dressup" --check 2>&1)
case "$out" in
  *"$tmp/prefix/share/dressup/content/scenes/"*"no problems found"*) ;;
  *) die "the installed program did not check its installed scene: $out" ;;
esac
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$tmp/prefix/bin/dressup" --headless --frames 5 --data-dir "$tmp/data" \
  || die "the installed program did not run headless"
echo "install: all good"
