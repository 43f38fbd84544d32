#!/usr/bin/env bash
# Runs one fuzz target from its seed corpus for RUNS inputs from a fixed seed; fails on a crash,
# a sanitizer report, a leak or a broken property (the target aborts). New inputs go to a
# temporary folder, so the corpus in the tree stays as it is; a failing input is kept as
# BUILD/tests/fuzz/crash-TARGET-* for reproducing (run the target on that file).
#   run_fuzz.sh TARGET CORPUS RUNS
set -euo pipefail
target=${1:?usage: run_fuzz.sh TARGET CORPUS RUNS}
corpus=${2:?usage: run_fuzz.sh TARGET CORPUS RUNS}
runs=${3:?usage: run_fuzz.sh TARGET CORPUS RUNS}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
name=$(basename "$target")
"$target" -seed=1 -runs="$runs" -reload=0 -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$(dirname "$target")/crash-$name-" "$work" "$corpus"
