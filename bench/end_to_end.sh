#!/usr/bin/env bash
# End-to-end figures: kestrin-cli encode and decode of a 256 MB page-cached file (best of three
# runs each, into a new output file; and decoding in place), beside the one-thread pure coding
# rates of core_bench in the same run; what the progress line costs (the same encode and decode
# with the line forced on and off, seven runs each, alternating, medians); and the peak resident
# memory of coding a 4 GiB sparse file.
#
#   bench/end_to_end.sh [BUILD_DIR] [WORK_DIR]
#
# BUILD_DIR defaults to build/release (configured with -DKESTRIN_BUILD_BENCH=ON); WORK_DIR,
# where the files are made and removed again, to $TMPDIR or /tmp. Needs about 9 GB free there,
# and GNU time (/usr/bin/time) for the peak memory.
source "$(dirname "$0")/setup.sh" e2e "$@"
bench=$build/bench/core_bench

now() { date +%s.%N; }
best_seconds() {  # output command... -> the shortest wall time of three runs
    local best= output=$1
    shift
    for _ in 1 2 3; do
        local t0 t1
        rm -f "$output"  # a new output each time, as a first run makes it
        sync
        t0=$(now)
        "$@" >/dev/null
        t1=$(now)
        best=$(awk -v a="$t0" -v b="$t1" -v best="$best" \
            'BEGIN { t = b - a; print (best == "" || t < best) ? t : best }')
    done
    echo "$best"
}
one_run() {  # output command... -> the wall time of one run into a new output
    local output=$1 t0 t1
    shift
    rm -f "$output"
    sync
    t0=$(now)
    "$@" >/dev/null 2>&1
    t1=$(now)
    awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }'
}
median() {  # numbers, one a line -> their median
    sort -g | awk '{ t[NR] = $1 } END { print (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }'
}
peak_rss_mb() {  # command... -> the command's peak resident set size in MB
    local kb
    kb=$(/usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1) || return
    awk -v kb="$kb" 'BEGIN { printf "%.1f\n", kb / 1024 }'
}
best_rate() {  # csv pattern -> the highest MB/s among the benchmark rows whose name matches
    awk -F, -v pattern="$2" '
        $1 == "name" { for (i = 1; i <= NF; ++i) if ($i == "bytes_per_second") column = i; next }
        column && /^"/ && $1 ~ pattern && $column != "" {
            rate = $column / 1e6
            if (rate > best) best = rate
        }
        END { print best + 0 }' "$1"
}

printf 'benchmark7\n' >"$dir/password"
size=$((256 * 1000 * 1000))
head -c "$size" /dev/urandom >"$dir/big"
cat "$dir/big" >/dev/null
cd "$dir"
sum=$(sha256sum <big)
encode=$(best_seconds crcopy_big "$cli" encode --password-file password big)
decode=$(best_seconds big "$cli" decode --password-file password crcopy_big)
[ "$(sha256sum <big)" = "$sum" ] || { echo "decoding did not give the file back" >&2; exit 1; }
# In place: each run turns the file over once more, which costs the same either way.
cp crcopy_big inplace
inplace=$(best_seconds none "$cli" decode --password-file password --in-place inplace)

# One-thread coding rates from the same run: 16 chunks side by side, and chunk decoding.
"$bench" --benchmark_filter='CfbEncode16Chunks|CfbDecodeChunk' --benchmark_out=rates.csv \
    --benchmark_out_format=csv >/dev/null 2>&1
pure_encode=$(best_rate rates.csv Encode16)
pure_decode=$(best_rate rates.csv Decode)

awk -v s="$size" -v e="$encode" -v d="$decode" -v i="$inplace" -v pe="$pure_encode" -v pd="$pure_decode" 'BEGIN {
    printf "%-44s %9s %14s %7s\n", "end to end, 256 MB page-cached file", "MB/s", "pure MB/s", "ratio"
    printf "%-44s %9.0f %14.0f %6.0f%%\n", "kestrin-cli encode (copy)", s / e / 1e6, pe, 100 * s / e / 1e6 / pe
    printf "%-44s %9.0f %14.0f %6.0f%%\n", "kestrin-cli decode (copy mode)", s / d / 1e6, pd, 100 * s / d / 1e6 / pd
    printf "%-44s %9.0f %14.0f %6.0f%%\n", "kestrin-cli decode --in-place", s / i / 1e6, pd, 100 * s / i / 1e6 / pd
}'

# The progress line forced on (drawn on standard error, /dev/null here, at most five times a
# second) against off; the runs of the two alternate, each going first in every other round,
# so that both meet the same machine.
printf '%-44s %9s %14s %7s\n' "progress line, 256 MB page-cached file" "on MB/s" "off MB/s" "cost"
for command in encode decode; do
    if [ "$command" = encode ]; then output=crcopy_big input=big; else output=big input=crcopy_big; fi
    on=() off=()
    for round in 1 2 3 4 5 6 7; do
        if ((round % 2)); then
            on+=("$(one_run "$output" "$cli" "$command" --progress --password-file password "$input")")
        fi
        off+=("$(one_run "$output" "$cli" "$command" --quiet --password-file password "$input")")
        if ((round % 2 == 0)); then
            on+=("$(one_run "$output" "$cli" "$command" --progress --password-file password "$input")")
        fi
    done
    t_on=$(printf '%s\n' "${on[@]}" | median)
    t_off=$(printf '%s\n' "${off[@]}" | median)
    awk -v s="$size" -v c="$command" -v on="$t_on" -v off="$t_off" 'BEGIN {
        printf "%-44s %9.0f %14.0f %6.1f%%\n", "kestrin-cli " c ", medians of 7", s / on / 1e6,
            s / off / 1e6, 100 * (on / off - 1)
    }'
done
rm -f big crcopy_big inplace

truncate -s 4G sparse
rss=$(peak_rss_mb "$cli" encode --password-file password --force sparse)
printf '%-44s %9s MB\n' "peak RSS, kestrin-cli encode of 4 GiB sparse" "$rss"
rm -f sparse
rss=$(peak_rss_mb "$cli" decode --password-file password --force crcopy_sparse)
printf '%-44s %9s MB\n' "peak RSS, kestrin-cli decode of 4 GiB" "$rss"
rm -f sparse
mv crcopy_sparse coded
rss=$(peak_rss_mb "$cli" decode --password-file password --in-place coded)
printf '%-44s %9s MB\n' "peak RSS, kestrin-cli decode --in-place, 4 GiB" "$rss"
