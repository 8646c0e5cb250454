#!/bin/sh
# cmake --install puts the game in games/ and dpac in bin/, the sample, the desktop entry, the
# icons, the AppStream entry, the manual pages and the documents in share/; the installed game
# finds its sample from its own folder.
#   install_test.sh BUILD_DIR
set -u
dest=$(mktemp -d "${TMPDIR:-/tmp}/travekon-install.XXXXXX")
trap 'rm -rf "$dest"' EXIT
cmake --install "$1" --prefix "$dest/usr" > "$dest/log" 2>&1 || { cat "$dest/log"; exit 1; }
status=0
for f in games/travekon bin/dpac; do
  [ -x "$dest/usr/$f" ] || { echo "missing: $f"; status=1; }
done
for f in doc/travekon/README.md doc/travekon/NEWS.md doc/travekon/LICENSE doc/travekon/NOTICE \
  travekon/sample/RDD.CFG travekon/sample/1980.dpac travekon/sample/2000.dpac \
  applications/travekon.desktop metainfo/org.travekon.travekon.metainfo.xml \
  icons/hicolor/16x16/apps/travekon.png icons/hicolor/256x256/apps/travekon.png \
  icons/hicolor/scalable/apps/travekon.svg man/man6/travekon.6.gz man/man1/dpac.1.gz; do
  [ -s "$dest/usr/share/$f" ] || { echo "missing: share/$f"; status=1; }
done
# the sample holds what its list names, and nothing else of the build's folder
for f in $(cat "$dest/usr/share/travekon/sample/RDD.CFG") RDD.CFG; do echo "$f"; done | sort > "$dest/listed"
ls "$dest/usr/share/travekon/sample" | sort > "$dest/there"
cmp -s "$dest/listed" "$dest/there" || { echo "the sample's folder holds other files than its list:"; cat "$dest/there"; status=1; }
"$dest/usr/games/travekon" --version | grep -q '^TRAVEKON.EXE Ver.1.2$' || { echo "the installed game does not run"; status=1; }
XDG_DATA_HOME="$dest/data" "$dest/usr/games/travekon" --sample --print-bars --clock=7 > "$dest/bars" 2>&1 || {
  echo "the installed game does not play on its sample:"; cat "$dest/bars"; status=1; }
[ "$(readlink "$dest/data/travekon/play/sample")" = "$(cd "$dest/usr/share/travekon/sample" && pwd -P)" ] || {
  echo "the installed game's play folder does not name the installed sample"; status=1; }
[ $status -eq 0 ] && echo "installed: $(cd "$dest/usr" && find . -type f | sort | tr '\n' ' ')"
exit $status
