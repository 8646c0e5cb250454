#!/bin/sh
# No file of a folder of src/, tools/dpac or tools/build includes a header of a folder above it.
#   layers_test.sh SOURCE_DIR
set -u
cd "$1" || exit 1
status=0
# folder: the folders its files may include
check() {
  folder=$1
  allowed=$2
  for f in $(find "$folder" -name '*.cpp' -o -name '*.h' | sort); do
    grep -o '#include "[a-z_]*/' "$f" | sed 's/#include "//; s/\/$//' | sort -u | while read -r dir; do
      case " $allowed " in
      *" $dir "*) ;;
      *) echo "$f includes a header of $dir/"; exit 1 ;;
      esac
    done || status=1
  done
}
check src/settings "settings"
check src/platform "platform"
check src/market "market platform"
check src/chart "chart market settings platform"
check src/trade "trade market settings platform"
check src/game "game chart trade market settings platform"
check tools/dpac "market platform"
check tools/build "platform"
[ $status -eq 0 ] && echo "every include points down"
exit $status
