# Sourced by the end-to-end benchmark scripts with their own arguments: strict mode, GNU time at
# hand, the repository's root as the current folder, $build (argument 1, default
# build/release), $cli (its kestrin-cli) and $dir, a new folder named after NAME under
# argument 2 (default $TMPDIR or /tmp), removed on exit.
#   source "$(dirname "$0")/setup.sh" NAME "$@"
set -euo pipefail
[ -x /usr/bin/time ] || { echo "needs GNU time at /usr/bin/time (Debian package time)" >&2; exit 1; }
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=$(realpath "${2:-build/release}")
cli=$build/src/cli/kestrin-cli
dir=$(mktemp -d "${3:-${TMPDIR:-/tmp}}/kestrin-$1.XXXXXX")
trap 'rm -rf "$dir"' EXIT
