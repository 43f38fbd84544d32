#!/usr/bin/env bash
# Peak resident memory of "kestrin-cli checksum --check" on lists of 1,000 and 1,000,000 lines
# (every line naming the same small file), beside sha256sum --check on lists of the same shape.
# The list is checked as it is read, so the two figures should be within a few MB.
#
#   bench/check_memory.sh [BUILD_DIR] [WORK_DIR]
#
# BUILD_DIR defaults to build/release; WORK_DIR, where the lists are made and removed again, to
# $TMPDIR or /tmp (about 150 MB). Needs GNU time at /usr/bin/time.
source "$(dirname "$0")/setup.sh" check "$@"
cd "$dir"
echo "a small file" >f
gost=$("$cli" checksum f)
sha=$(sha256sum f)
printf '%-10s %-12s %12s %10s\n' lines program "peak KiB" seconds
for lines in 1000 1000000; do
    awk -v n="$lines" -v l="$gost" 'BEGIN { for (i = 0; i < n; i++) print l }' >gost.list
    awk -v n="$lines" -v l="$sha" 'BEGIN { for (i = 0; i < n; i++) print l }' >sha.list
    for program in kestrin-cli sha256sum; do
        if [ "$program" = kestrin-cli ]; then
            cmd=("$cli" checksum --check --status gost.list)
        else
            cmd=(sha256sum --check --status sha.list)
        fi
        /usr/bin/time -f '%M %e' -o time.txt "${cmd[@]}"
        read -r kib seconds <time.txt
        printf '%-10s %-12s %12s %10s\n' "$lines" "$program" "$kib" "$seconds"
    done
done
