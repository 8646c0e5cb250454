#!/bin/sh
# No file of a folder of src/ (or of the dpac tool) includes a header of a folder above it.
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
check src/game_state "game_state"
check src/csv "csv"
check src/platform "platform gen"
check src/market "market platform"
check src/chart "chart market settings game_state platform"
check src/trade "trade market settings game_state platform"
check src/game "game chart trade market settings game_state csv platform"
check tools/dpac "market csv platform"
[ $status -eq 0 ] && echo "every include points down"
exit $status
