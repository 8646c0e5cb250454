#!/bin/sh
# The browser edition's folder as one tarball for any static host: NAME/ with every file of the
# folder and NAME/SHA256SUMS of them, the same bytes for the same files (names sorted, owner
# root, times the release's).
#   web_tarball.sh WEB_DIR OUT_DIR NAME RELEASE_DATE
set -eu
web=$1 out=$2 name=$3 date=$4
[ -f "$web/index.html" ] || { echo "web_tarball: no page in $web (make web builds it)" >&2; exit 1; }
stage=$(mktemp -d "${TMPDIR:-/tmp}/travekon-web.XXXXXX")
trap 'rm -rf "$stage"' EXIT
cp -R "$web" "$stage/$name"
rm -f "$stage/$name/SHA256SUMS"
find "$stage/$name" -type d -exec chmod 755 {} + -o -type f -exec chmod 644 {} +
(cd "$stage/$name" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | xargs -d '\n' sha256sum > ../SHA256SUMS)
mv "$stage/SHA256SUMS" "$stage/$name/SHA256SUMS"
tar --sort=name --mtime="$date 00:00:00Z" --owner=0 --group=0 --numeric-owner \
  -C "$stage" -cf - "$name" | gzip -9n > "$out/$name.tar.gz.new"
mv "$out/$name.tar.gz.new" "$out/$name.tar.gz"
