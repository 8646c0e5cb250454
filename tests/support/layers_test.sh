#!/bin/sh
# No file of a folder of src/, tools/dpac or tools/build includes a header of a folder above it;
# the emulated machine's insides stay its own; SDL and emscripten stay inside their backends.
#   layers_test.sh SOURCE_DIR
set -u
cd "$1" || exit 1
status=0
sources() { find "$@" -name '*.cpp' -o -name '*.h' | sort; }
# folder: the folders its files may include
check() {
  folder=$1
  allowed=$2
  for f in $(sources "$folder"); do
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
check src/platform "platform"
check src/backends "backends platform"
check src/market "market platform"
check src/chart "chart market settings game_state platform"
check src/trade "trade market settings game_state platform"
check src/game "game chart trade market settings game_state csv platform"
check tools/dpac "market csv platform"
check tools/build "platform"

# Of the platform's headers the others include only the contract (platform.h, keys.h), and
# the backends (and the tests' own backends) the seam (backend.h). Its other headers are the
# machine's insides: the platform's own tests and the fuzz targets' stand-ins may look in, and
# the build's tools in its Shift-JIS table and its stroked glyphs.
for f in $(sources src tools tests bench fuzz); do
  case $f in src/platform/* | tests/platform/* | fuzz/*) continue ;; esac
  for h in $(grep -o '#include "platform/[a-z_]*\.h"' "$f" | sed 's/#include "platform\///; s/"$//' | sort -u); do
    case $h in
    platform.h | keys.h) ;;
    backend.h) case $f in src/backends/* | tests/*) ;; *) echo "$f includes platform/$h, the backends' seam"; status=1 ;; esac ;;
    # the build's tools write the Shift-JIS table the platform holds, and convert with it, and
    # work out the stroked font's glyphs as the platform draws them
    sjis_table.h | stroked_glyph.h) case $f in tools/build/*) ;; *) echo "$f includes platform/$h, which is the platform's own"; status=1 ;; esac ;;
    *) echo "$f includes platform/$h, which is the platform's own"; status=1 ;;
    esac
  done
done

# SDL only in the window backend, emscripten only in the browser's (and SDL's key names in the
# window's tests); nothing else picks a backend by the compiler.
for f in $(sources src tools tests bench fuzz); do
  if grep -q '#include <SDL' "$f"; then
    case $f in src/backends/window/* | tests/backends/*) ;; *) echo "$f includes SDL"; status=1 ;; esac
  fi
  if grep -q '#include <emscripten' "$f"; then
    case $f in src/backends/browser/*) ;; *) echo "$f includes emscripten"; status=1 ;; esac
  fi
done
for f in $(sources src/settings src/game_state src/csv src/market src/chart src/trade src/game tools/dpac); do
  grep -q '__EMSCRIPTEN__' "$f" && echo "$f asks which compiler builds it" && status=1
done

[ $status -eq 0 ] && echo "every include points down, the machine's insides stay its own"
exit $status
