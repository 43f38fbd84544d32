#!/usr/bin/env bash
# Checks that the include graph of src/ agrees with the build graph: the sources of each library
# folder include only their own headers and those of the libraries the folder links, directly
# or not, as CMake wrote them to BUILD/layers.txt ("folder linked-folder..." per line). Also
# checks that no CMakeLists.txt names a path outside its own folder.
#   scripts/check-layers.sh build/release/layers.txt
set -euo pipefail
layers=${1:?usage: check-layers.sh BUILD/layers.txt}
cd "$(dirname "$0")/.."

status=0
if grep -rn --include=CMakeLists.txt '\.\./' . --exclude-dir=build --exclude-dir='build-*'; then
    echo "check-layers: a CMakeLists.txt above names a path outside its folder" >&2
    status=1
fi

folders=$(cut -d' ' -f1 "$layers")
while read -r folder allowed; do
    [[ -n $folder ]] || continue
    while IFS= read -r -d '' file; do
        while IFS= read -r included; do
            dir=$(dirname "$included")
            if [[ $dir == . ]]; then
                target=$included
            else
                target=$dir
            fi
            if [[ $target != "$folder" && " $allowed " != *" $target "* ]]; then
                echo "$file includes $included, but $folder does not link $target" >&2
                status=1
            fi
        done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
    done < <(find "src/$folder" -type f \( -name '*.h' -o -name '*.cpp' \) -print0)
done < "$layers"

# Every source file of src/ belongs to one of the folders listed.
while IFS= read -r -d '' file; do
    dir=$(dirname "${file#src/}")
    if ! grep -qxF "$dir" <<< "$folders" && [[ $dir != . ]]; then
        echo "$file lies in $dir, which is no library folder" >&2
        status=1
    fi
done < <(find src -type f \( -name '*.h' -o -name '*.cpp' \) -print0)

if [[ $status == 0 ]]; then
    echo "check-layers: every include of src/ follows the build graph"
fi
exit $status
