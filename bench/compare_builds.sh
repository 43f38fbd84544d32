#!/usr/bin/env bash
# Compares the speed of kestrin-cli from two build folders on the same 256 MB page-cached file:
# encode, decode and checksum, the runs of the two builds alternating (each going first in
# every other round) so that both meet the same machine; medians of ROUNDS runs each, of the
# wall time and of the processor time (user + system, which a busy machine disturbs less). For
# what a change of compiler flags costs, e.g. hardening:
#
#   cmake -S . -B build/plain -DKESTRIN_HARDEN=OFF ...; cmake -S . -B build/hardened ...
#   bench/compare_builds.sh build/plain build/hardened [ROUNDS] [WORK_DIR]
#
# ROUNDS defaults to 9; WORK_DIR, where the files are made and removed again, to $TMPDIR or
# /tmp (about 800 MB). Needs GNU time at /usr/bin/time.
usage="usage: compare_builds.sh BUILD_A BUILD_B [ROUNDS] [WORK_DIR]"
source "$(dirname "$0")/setup.sh" compare "${1:?$usage}" "${4:-}"
a=$cli
b=$(realpath "${2:?$usage}")/src/cli/kestrin-cli
rounds=${3:-9}
cd "$dir"

one_run() {  # output command... -> "wall cpu" seconds of one run into a new output
    local output=$1
    shift
    rm -f "$output"
    /usr/bin/time -f '%e %U %S' -o time.txt "$@" >/dev/null 2>&1
    awk '{ print $1, $2 + $3 }' time.txt
}
median() {  # column -> the median of that column of the lines read
    awk -v c="$1" '{ print $c }' | sort -g | awk '{ t[NR] = $1 } END { print (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }'
}

printf 'benchmark7\n' >password
size=$((256 * 1000 * 1000))
head -c "$size" /dev/urandom >big
"$a" encode --quiet --password-file password big
mv crcopy_big crcopy_plain
cat big crcopy_plain >/dev/null

printf '%-10s %9s %9s %8s %9s %9s %8s\n' "median/$rounds" "A MB/s" "B MB/s" "B vs A" \
    "A CPU" "B CPU" "B vs A"
for command in encode decode checksum; do
    case $command in
        encode) output=crcopy_big args=(encode --quiet --password-file password big) ;;
        decode) output=plain args=(decode --quiet --password-file password crcopy_plain) ;;
        checksum) output=none args=(checksum big crcopy_plain) ;;
    esac
    times_a=() times_b=()
    for ((round = 1; round <= rounds; round++)); do
        if ((round % 2)); then
            times_a+=("$(one_run "$output" "$a" "${args[@]}")")
            times_b+=("$(one_run "$output" "$b" "${args[@]}")")
        else
            times_b+=("$(one_run "$output" "$b" "${args[@]}")")
            times_a+=("$(one_run "$output" "$a" "${args[@]}")")
        fi
    done
    bytes=$size
    [ "$command" = checksum ] && bytes=$((2 * size))
    for column in 1 2; do
        printf '%s\n' "${times_a[@]}" | median $column
        printf '%s\n' "${times_b[@]}" | median $column
    done | paste -sd' ' | awk -v s="$bytes" -v c="$command" '{
        printf "%-10s %9.0f %9.0f %+7.1f%% %9.0f %9.0f %+7.1f%%\n", c, s / $1 / 1e6, s / $2 / 1e6,
            100 * ($1 / $2 - 1), s / $3 / 1e6, s / $4 / 1e6, 100 * ($3 / $4 - 1)
    }'
done
