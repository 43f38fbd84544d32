#!/usr/bin/env bash
# Instructions per byte of the core paths under valgrind --tool=callgrind: a count that does
# not depend on what else the machine is doing. Each work runs at two sizes; the difference of
# the counts, less that of generating the bytes, over the difference of the sizes is the
# figure; both sizes are whole multiples of 16 chunks, so encoding fills its lanes (a parked
# lane costs as much as a live one). Valgrind 3.19 knows no AVX-512, and reports a processor without it, so the avx512
# rows are left out there.
#
#   bench/callgrind.sh [BUILD_DIR]      (default build/release; needs -DKESTRIN_BUILD_BENCH=ON)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
probe=$build/bench/callgrind_probe
small=16
large=32

count() {  # work path megabytes -> instructions executed (Ir)
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$probe" "$1" "$2" "$3" 2>&1 |
        sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

supported() {  # path -> whether the probe runs it under valgrind
    valgrind --tool=none "$probe" fill "$1" 0 >/dev/null 2>&1
}

fill=$(( $(count fill scalar $large) - $(count fill scalar $small) ))
printf '%-18s %-8s %12s\n' work path 'instr/byte'
row() {
    local work=$1 path=$2
    local diff=$(( $(count "$work" "$path" $large) - $(count "$work" "$path" $small) - fill ))
    awk -v d="$diff" -v b=$(( (large - small) * 1000000 )) -v w="$work" -v p="$path" \
        'BEGIN { printf "%-18s %-8s %12.2f\n", w, p, d / b }'
}
row reference-encode -
row reference-decode -
row reference-digest -
for path in scalar avx2 avx512; do
    if ! supported "$path"; then
        printf '%-18s %-8s %12s\n' '(all)' "$path" 'not run'
        continue
    fi
    for work in decode-chunks encode-chunks digest; do
        row "$work" "$path"
    done
done
