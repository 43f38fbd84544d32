# Sourced by the install checks: makes a work folder ($work), removed on exit, and keeps the
# BUILD/install_manifest.txt that a user's own installation left there as it was (installing
# and cpack write that file).
#   source scripts/install-work.sh BUILD
manifest=${1:?usage: source install-work.sh BUILD}/install_manifest.txt
work=$(mktemp -d)
[[ -f $manifest ]] && cp -p "$manifest" "$work/manifest.kept"
finish() {
    if [[ -f $work/manifest.kept ]]; then
        cp -p "$work/manifest.kept" "$manifest"
    else
        rm -f "$manifest"
    fi
    rm -rf "$work"
}
trap finish EXIT
