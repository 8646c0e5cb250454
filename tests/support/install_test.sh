#!/bin/sh
# cmake --install puts the programs in bin/ and the documents in share/doc/travekon/.
#   install_test.sh BUILD_DIR
set -u
dest=$(mktemp -d "${TMPDIR:-/tmp}/travekon-install.XXXXXX")
trap 'rm -rf "$dest"' EXIT
cmake --install "$1" --prefix "$dest" > "$dest.log" 2>&1 || { cat "$dest.log"; rm -f "$dest.log"; exit 1; }
rm -f "$dest.log"
status=0
for f in bin/travekon bin/dpac; do
  [ -x "$dest/$f" ] || { echo "missing: $f"; status=1; }
done
for f in README.md NEWS.md LICENSE NOTICE; do
  [ -s "$dest/share/doc/travekon/$f" ] || { echo "missing: share/doc/travekon/$f"; status=1; }
done
"$dest/bin/travekon" --version | grep -q '^TRAVEKON.EXE Ver.1.2$' || { echo "the installed game does not run"; status=1; }
[ $status -eq 0 ] && echo "installed: $(cd "$dest" && find . -type f | sort | tr '\n' ' ')"
exit $status
