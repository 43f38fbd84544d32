#!/usr/bin/env bash
# Builds the packages twice from two clean clones of the current commit (HEAD when it starts)
# at different paths, with the README's commands (a Release configure, the programs, cpack),
# and checks that the .deb files are byte for byte the same; on a difference, names the files
# inside that differ.
# The clones' time comes from the commit (SOURCE_DATE_EPOCH unset here on purpose). Builds
# without ccache unless CMAKE_CXX_COMPILER_LAUNCHER=ccache is set in the environment; with it,
# the second clone takes the first one's objects (each build's CCACHE_BASEDIR is its clone), so
# what is compared is then what comes after the compiler: resources, man pages, links, packages.
#   scripts/check-reproducible.sh [WORK_DIR]     (default $TMPDIR or /tmp; about 1 GB)
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
work=$(mktemp -d "${1:-${TMPDIR:-/tmp}}/kestrin-repro.XXXXXX")
# Kept when the packages differ, to look into.
trap '[[ -f $work/differ ]] && echo "kept: $work" >&2 || rm -rf "$work"' EXIT
unset SOURCE_DATE_EPOCH
commit=$(git rev-parse HEAD)

build() {  # clone folder
    local dir=$1
    git clone --quiet --no-local --no-checkout "$source_dir" "$dir"
    git -C "$dir" checkout --quiet --detach "$commit"
    cmake -S "$dir" -B "$dir/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DKESTRIN_BUILD_TESTS=OFF >"$dir.configure.log"
    CCACHE_BASEDIR=$dir cmake --build "$dir/build/release" -j2 >"$dir.build.log"
    (cd "$dir/build/release" && cpack -G DEB >"$dir.cpack.log")
}
build "$work/one/kestrin"
build "$work/second-clone/somewhere/else/kestrin"

status=0
for deb in "$work"/one/kestrin/build/release/*.deb; do
    name=$(basename "$deb")
    other=$work/second-clone/somewhere/else/kestrin/build/release/$name
    if cmp -s "$deb" "$other"; then
        echo "reproducible: $name ($(sha256sum <"$deb" | cut -c1-16))"
        continue
    fi
    status=1
    touch "$work/differ"
    echo "NOT reproducible: $name" >&2
    mkdir -p "$work/x1/$name" "$work/x2/$name"
    dpkg-deb -R "$deb" "$work/x1/$name"
    dpkg-deb -R "$other" "$work/x2/$name"
    diff -r "$work/x1/$name" "$work/x2/$name" >&2 || true
done
exit "$status"
