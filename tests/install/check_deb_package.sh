#!/usr/bin/env bash
# Makes the .deb of the build in BUILD with CPack into a temporary folder and checks it: its
# control fields, its contents (the expected files under /usr, owned by root, with Debian's
# modes, stripped programs without a library search path or a path of the build machine), and
# lintian, which must find no error and no warning (the tags it still prints are information).
# With KEEP_DEB=FOLDER the package is copied there.
#   tests/install/check_deb_package.sh BUILD VERSION
set -euo pipefail
build=$(realpath "${1:?usage: check_deb_package.sh BUILD VERSION}")
version=${2:?}
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
export LC_ALL=C

source "$source_dir/scripts/install-work.sh" "$build"

failures=0
fail() {
    echo "deb_package: $*" >&2
    failures=$((failures + 1))
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; exit 1; }
arch=$(dpkg --print-architecture)
deb=$work/out/kestrin_${version}_$arch.deb
[[ -f $deb ]] || { echo "deb_package: cpack made no $(basename "$deb")" >&2; exit 1; }

# Control fields.
field() {
    dpkg-deb --field "$deb" "$1"
}
dpkg-deb --info "$deb"
[[ $(field Package) == kestrin ]] || fail "Package is '$(field Package)'"
[[ $(field Version) == "$version" ]] || fail "Version is '$(field Version)', not $version"
[[ $(field Architecture) == "$arch" ]] || fail "Architecture is '$(field Architecture)'"
[[ $(field Section) == utils ]] || fail "Section is '$(field Section)', not utils"
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] ||
    fail "Maintainer '$(field Maintainer)' is not 'Name <address>'"
[[ -n $(field Description) ]] || fail "no Description"
# The dependencies come from the programs' links (dpkg-shlibdeps), not from a fixed list.
depends=$(field Depends)
for library in libc6 libstdc++6 libqt6core6 libqt6widgets6 qt6-qpa-plugins; do
    [[ ", $depends," == *", $library "[\(,]* || ", $depends," == *", $library,"* ]] ||
        fail "Depends lacks $library: $depends"
done

# Contents: exactly the expected files under /usr, root's, with Debian's modes.
dpkg-deb --contents "$deb" | tee "$work/contents"
awk '$1 !~ /^d/ {print $6}' "$work/contents" | sed 's|^\./usr/||' | sort >"$work/packaged"
"$here/expected_files.sh" >"$work/expected"
if ! diff -u "$work/expected" "$work/packaged" >"$work/files.diff"; then
    fail "packaged files differ from the expected list (- expected, + packaged):"
    cat "$work/files.diff" >&2
fi
grep -v '^d' "$work/contents" | awk '$6 !~ /^\.\/usr\// {print "outside /usr: " $6}' >&2
awk '$2 != "root/root" {print "not root/root: " $6}' "$work/contents" | tee "$work/owners" >&2
awk '$1 ~ /^d/ && $1 != "drwxr-xr-x" {print "directory mode " $1 ": " $6}
     $1 ~ /^-/ && $6 ~ /\/bin\// && $1 != "-rwxr-xr-x" {print "program mode " $1 ": " $6}
     $1 ~ /^-/ && $6 !~ /\/bin\// && $1 != "-rw-r--r--" {print "file mode " $1 ": " $6}' \
    "$work/contents" | tee "$work/modes" >&2
[[ -s $work/owners || -s $work/modes ]] && fail "owners or modes above are not Debian's"

dpkg-deb -x "$deb" "$work/root"
for program in kestrin kestrin-cli; do
    file -b "$work/root/usr/bin/$program" | grep -q ', stripped' || fail "$program is not stripped"
    if readelf -d "$work/root/usr/bin/$program" | grep -E 'R(UN)?PATH'; then
        fail "$program has a library search path"
    fi
done
for path in "$build" "$source_dir"; do
    if grep -rlF "$path" "$work/root"; then
        fail "the packaged files above name $path"
    fi
done

# lintian: errors and warnings fail; information tags are printed for the record.
if ! lintian --info --display-info --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1; then
    fail "lintian found errors or warnings:"
fi
grep -v -e '^N:' -e 'running with root privileges' "$work/lintian.log" || true

if [[ -n ${KEEP_DEB:-} ]]; then
    cp "$deb" "$KEEP_DEB/"
fi
if ((failures > 0)); then
    echo "deb_package: $failures check(s) failed" >&2
    exit 1
fi
echo "deb_package: $(basename "$deb") checked; lintian: no error, no warning"
