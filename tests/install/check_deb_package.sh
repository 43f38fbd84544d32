#!/usr/bin/env bash
# Makes the two .deb packages of the build in BUILD (kestrin-cli and kestrin) with CPack into
# a temporary folder and checks each: its control fields, its dependencies (exactly what
# dpkg-shlibdeps finds, no Qt for kestrin-cli), its contents (the expected files under /usr,
# owned by root, with Debian's modes, stripped and hardened programs without a library search
# path or a path of the build machine), and lintian, which must find no error and no warning
# (the tags it still prints are information); then the relations of the split. With
# KEEP_DEB=FOLDER the packages are copied there. VERSION is the packages' (1.2-2).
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
packages=(kestrin-cli kestrin)
for package in "${packages[@]}"; do
    [[ -f $work/out/${package}_${version}_$arch.deb ]] ||
        { echo "deb_package: cpack made no ${package}_${version}_$arch.deb" >&2; exit 1; }
done
if [[ $(find "$work/out" -maxdepth 1 -name '*.deb' | wc -l) != "${#packages[@]}" ]]; then
    fail "cpack made other packages too: $(cd "$work/out" && echo *.deb)"
fi

# What dpkg-shlibdeps finds that a program needs, as a Depends value.
shlib_depends() {
    local dir=$work/shlibdeps
    mkdir -p "$dir/debian"
    printf 'Source: kestrin\n\nPackage: kestrin\nArchitecture: any\n' >"$dir/debian/control"
    (cd "$dir" && dpkg-shlibdeps -O "$1" 2>/dev/null) | sed -n 's/^shlibs:Depends=//p'
}

for package in "${packages[@]}"; do
    deb=$work/out/${package}_${version}_$arch.deb
    program=$package
    component=cli
    [[ $package == kestrin ]] && component=gui
    field() {
        dpkg-deb --field "$deb" "$1"
    }
    echo "== $(basename "$deb")"
    dpkg-deb --info "$deb"
    [[ $(field Package) == "$package" ]] || fail "$package: Package is '$(field Package)'"
    [[ $(field Version) == "$version" ]] || fail "$package: Version is '$(field Version)'"
    [[ $(field Architecture) == "$arch" ]] || fail "$package: Architecture is '$(field Architecture)'"
    [[ $(field Section) == utils ]] || fail "$package: Section is '$(field Section)', not utils"
    [[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] ||
        fail "$package: Maintainer '$(field Maintainer)' is not 'Name <address>'"
    [[ -n $(field Description) ]] || fail "$package: no Description"

    # Contents: exactly the expected files under /usr, root's, with Debian's modes.
    dpkg-deb --contents "$deb" | tee "$work/contents"
    awk '$1 !~ /^d/ {print $6}' "$work/contents" | sed 's|^\./usr/||' | sort >"$work/packaged"
    "$here/expected_files.sh" "$component" >"$work/expected"
    if ! diff -u "$work/expected" "$work/packaged" >"$work/files.diff"; then
        fail "$package: packaged files differ from the expected list (- expected, + packaged):"
        cat "$work/files.diff" >&2
    fi
    grep -v '^d' "$work/contents" | awk '$6 !~ /^\.\/usr\// {print "outside /usr: " $6}' >&2
    awk '$2 != "root/root" {print "not root/root: " $6}' "$work/contents" | tee "$work/owners" >&2
    awk '$1 ~ /^d/ && $1 != "drwxr-xr-x" {print "directory mode " $1 ": " $6}
         $1 ~ /^-/ && $6 ~ /\/bin\// && $1 != "-rwxr-xr-x" {print "program mode " $1 ": " $6}
         $1 ~ /^-/ && $6 !~ /\/bin\// && $1 != "-rw-r--r--" {print "file mode " $1 ": " $6}' \
        "$work/contents" | tee "$work/modes" >&2
    [[ -s $work/owners || -s $work/modes ]] && fail "$package: owners or modes above are not Debian's"

    root=$work/root-$package
    dpkg-deb -x "$deb" "$root"
    binary=$root/usr/bin/$program
    file -b "$binary" | grep -q ', stripped' || fail "$program is not stripped"
    if readelf -d "$binary" | grep -E 'R(UN)?PATH'; then
        fail "$program has a library search path"
    fi
    for path in "$build" "$source_dir"; do
        if grep -rlF "$path" "$root"; then
            fail "$package: the packaged files above name $path"
        fi
    done
    # Hardened as Debian's own programs: everything but control-flow integrity, which
    # Debian 12's start-up files cannot give (its sha256sum and rhash show the same).
    hardening-check --nocfprotection "$binary" || fail "$program is not hardened"

    # The dependencies are exactly what the program's links need (dpkg-shlibdeps), and for
    # the dialog the Qt platform plugin that no link names.
    expected_depends=$(shlib_depends "$binary")
    [[ -n $expected_depends ]] || fail "$package: dpkg-shlibdeps found nothing for $program"
    [[ $package == kestrin ]] && expected_depends="qt6-qpa-plugins, $expected_depends"
    [[ $(field Depends) == "$expected_depends" ]] ||
        fail "$package: Depends is '$(field Depends)', not '$expected_depends'"

    # lintian: errors and warnings fail; information tags are printed for the record.
    if ! lintian --info --display-info --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1; then
        fail "$package: lintian found errors or warnings:"
    fi
    grep -v -e '^N:' -e 'running with root privileges' "$work/lintian.log" || true
done

# The split: the command-line program brings no Qt, and takes its files over from the single
# package of 1.2 and before; the dialog recommends it.
cli_deb=$work/out/kestrin-cli_${version}_$arch.deb
gui_deb=$work/out/kestrin_${version}_$arch.deb
! dpkg-deb --field "$cli_deb" Depends | grep -qi qt || fail "kestrin-cli depends on Qt"
for relation in Breaks Replaces; do
    [[ $(dpkg-deb --field "$cli_deb" "$relation") == "kestrin (<< $version)" ]] ||
        fail "kestrin-cli: $relation is '$(dpkg-deb --field "$cli_deb" "$relation")'"
done
# The command line beside the dialog, and Qt's own texts in the user's language.
[[ $(dpkg-deb --field "$gui_deb" Recommends) == "kestrin-cli, qt6-translations-l10n" ]] ||
    fail "kestrin: Recommends is '$(dpkg-deb --field "$gui_deb" Recommends)', not kestrin-cli, qt6-translations-l10n"

if [[ -n ${KEEP_DEB:-} ]]; then
    cp "$work"/out/*.deb "$KEEP_DEB/"
fi
if ((failures > 0)); then
    echo "deb_package: $failures check(s) failed" >&2
    exit 1
fi
echo "deb_package: $(cd "$work/out" && echo *.deb) checked; hardened; lintian: no error, no warning"
