#!/usr/bin/env bash
# Installs the build in BUILD into a temporary DESTDIR with prefix /usr and checks the tree a
# user gets: exactly the expected files, programs without a library search path or a path of
# the build machine, a desktop entry and AppStream metadata that their validators accept and
# that agree with each other and the project, icons of the size their folder names, man pages
# that render without warnings and name every option of --help (the Russian ones too), message
# catalogues, programs that speak Russian under ru_RU.UTF-8, and a bash completion that
# bash-completion finds and that offers the commands and options --help lists, and file names.
#   tests/install/check_install_tree.sh BUILD VERSION
set -euo pipefail
build=$(realpath "${1:?usage: check_install_tree.sh BUILD VERSION}")
version=${2:?}
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
export LC_ALL=C

source "$source_dir/scripts/install-work.sh" "$build"
root=$work/root
usr=$root/usr
id=org.morvantis.Kestrin

failures=0
fail() {
    echo "install_tree: $*" >&2
    failures=$((failures + 1))
}

DESTDIR=$root cmake --install "$build" --prefix /usr >"$work/install.log" ||
    { cat "$work/install.log" >&2; exit 1; }

# The tree holds what was promised, and nothing else.
(cd "$usr" && find . -type f -o -type l | sed 's|^\./||' | sort) >"$work/installed"
"$here/expected_files.sh" >"$work/expected"
if ! diff -u "$work/expected" "$work/installed" >"$work/files.diff"; then
    fail "installed files differ from the expected list (- expected, + installed):"
    cat "$work/files.diff" >&2
fi

# Programs: run from the tree, find their libraries without a search path of their own, and
# carry no path of the machine that built them; nothing installed does.
for program in kestrin kestrin-cli; do
    [[ -x $usr/bin/$program ]] || fail "bin/$program is not executable"
    if readelf -d "$usr/bin/$program" | grep -E 'R(UN)?PATH'; then
        fail "bin/$program has a library search path"
    fi
done
first_line=$("$usr/bin/kestrin-cli" --version | head -n 1)
[[ $first_line == kestrin-cli\ * && $first_line == *\ "$version" ]] ||
    fail "kestrin-cli --version starts with '$first_line', not kestrin-cli ... $version"
for path in "$build" "$source_dir"; do
    if grep -rlF "$path" "$usr"; then
        fail "the files above name $path"
    fi
done
for package in kestrin kestrin-cli; do
    cmp -s "$source_dir/LICENSE" "$usr/share/doc/$package/LICENSE" ||
        fail "share/doc/$package/LICENSE is not the project's LICENSE"
    cmp -s "$usr/share/doc/kestrin/copyright" "$usr/share/doc/$package/copyright" ||
        fail "share/doc/$package/copyright differs from kestrin's"
done

# Desktop entry: valid (hints allowed), runs an installed program, names an installed icon.
desktop=$usr/share/applications/$id.desktop
if ! desktop-file-validate "$desktop" >"$work/desktop.log" 2>&1 ||
    grep -Ei '(error|warning):' "$work/desktop.log"; then
    fail "desktop-file-validate refuses $id.desktop:"
    cat "$work/desktop.log" >&2
fi
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
[[ -x $usr/bin/${exec_line%% *} ]] || fail "Exec=$exec_line does not run an installed program"
[[ $(sed -n 's/^Icon=//p' "$desktop") == "$id" ]] || fail "Icon= is not $id"

# The entry claims no type: Kestrin is reached through "Open With" and drag and drop, and never
# becomes the default for any file, unknown binaries (application/octet-stream) above all. Its
# windows are matched to it by their class.
! grep -q '^MimeType=' "$desktop" || fail "$id.desktop claims types: $(grep '^MimeType=' "$desktop")"
[[ $(sed -n 's/^StartupWMClass=//p' "$desktop") == kestrin ]] || fail "StartupWMClass= is not kestrin"
mkdir -p "$work/home" "$work/config"
update-desktop-database "$usr/share/applications"
default_for() {
    env PATH="$usr/bin:$PATH" HOME="$work/home" XDG_DATA_HOME="$work/home" \
        XDG_CONFIG_HOME="$work/config" XDG_CONFIG_DIRS="$work/config" \
        XDG_DATA_DIRS="$usr/share:/usr/share" gio mime "$1" 2>&1 |
        sed -n 's/^Default application for .*: //p'
}
for type in application/octet-stream text/plain image/png application/pdf application/zip \
    application/x-executable; do
    [[ $(default_for "$type") != "$id.desktop" ]] || fail "Kestrin became the default for $type"
done

# AppStream metadata: valid, and in step with the desktop entry, the programs, the release
# history and the pictures in docs/.
metainfo=$usr/share/metainfo/$id.metainfo.xml
if ! appstreamcli validate --no-net --explain "$metainfo" >"$work/appstream.log" 2>&1; then
    fail "appstreamcli validate refuses $id.metainfo.xml:"
    cat "$work/appstream.log" >&2
fi
launchable=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")
[[ -f $usr/share/applications/$launchable ]] || fail "launchable '$launchable' is not installed"
while read -r binary; do
    [[ -x $usr/bin/$binary ]] || fail "provided binary '$binary' is not installed"
done < <(sed -n 's|.*<binary>\(.*\)</binary>.*|\1|p' "$metainfo")
release=$(grep -m1 -o '<release version="[^"]*" date="[^"]*"' "$metainfo")
[[ $release == "<release version=\"$version\" "* ]] ||
    fail "the newest release is not $version: $release"
changelog_top=$(zcat "$usr/share/doc/kestrin/changelog.Debian.gz" | head -n 1)
[[ $changelog_top == "kestrin ($version-"[0-9]*") "* ]] ||
    fail "the changelog's newest entry is not $version: $changelog_top"
release_date=${release##*date=\"}
release_date=${release_date%\"}
changelog_date=$(zcat "$usr/share/doc/kestrin/changelog.Debian.gz" | sed -n 's/^ -- .*>  //p' | head -n 1)
[[ $(date -u -d "$changelog_date" +%F) == "$release_date" ]] ||
    fail "the changelog dates $version $changelog_date, the metainfo $release_date"
screenshot=$(sed -n 's|.*<image>\(.*\)</image>.*|\1|p' "$metainfo")
[[ $screenshot == */docs/main-dialog.png && -f $source_dir/docs/main-dialog.png ]] ||
    fail "the screenshot '$screenshot' is not the picture docs/main-dialog.png"

# Icons: each PNG has the size its folder names; the scalable one is SVG.
for png in "$usr"/share/icons/hicolor/*x*/apps/"$id".png; do
    folder=$(basename "$(dirname "$(dirname "$png")")")
    size=$(file -b "$png" | sed -n 's/^PNG image data, \([0-9]*\) x \([0-9]*\),.*/\1x\2/p')
    [[ $size == "$folder" ]] || fail "icon in $folder is ${size:-not a PNG}"
done
file -b "$usr/share/icons/hicolor/scalable/apps/$id.svg" | grep -q '^SVG Scalable Vector Graphics' ||
    fail "the scalable icon is not SVG"

# Man pages render without warnings and name every option that the program's --help names.
help_text() {
    QT_QPA_PLATFORM=offscreen timeout 30 "$usr/bin/$1" --help
}
man_pages=(kestrin-cli kestrin)
for page in kestrin kestrin-cli; do
    man_file=$usr/share/man/man1/$page.1.gz
    if ! zcat "$man_file" | groff -ww -z -man >"$work/groff.log" 2>&1 || [[ -s $work/groff.log ]]; then
        fail "groff warns on $page.1:"
        cat "$work/groff.log" >&2
    fi
    if ! MANWIDTH=80 man --warnings -l "$man_file" >"$work/man.txt" 2>"$work/man.log" ||
        [[ -s $work/man.log ]]; then
        fail "man -l warns on $page.1:"
        cat "$work/man.log" >&2
    fi
    grep -q "^NAME" "$work/man.txt" || fail "$page.1 renders no NAME section"
    grep -q "^EXIT STATUS" "$work/man.txt" || fail "$page.1 has no EXIT STATUS section"
    if [[ $page == kestrin ]]; then
        for section in EXAMPLES FILES; do
            grep -q "^$section" "$work/man.txt" || fail "$page.1 has no $section section"
        done
    fi
    ! grep -qE "man $page([^-]|\$)" "$work/man.txt" || fail "$page.1 points at itself"
done
for page in "${man_pages[@]}"; do
    source_text=$(zcat "$usr/share/man/man1/$page.1.gz" | sed 's/\\f[BIRP]//g; s/\\[/,]//g; s/\\-/-/g')
    for option in $(help_text "$page" | grep -o -- '--[a-z][a-z-]*' | sort -u); do
        grep -qF -- "$option" <<<"$source_text" || fail "$page.1 lacks $option of --help"
    done
done

# Translations, in the locale the build made for its man pages (the machine's locales do not
# matter): the catalogues are whole, the installed programs speak Russian under ru_RU.UTF-8
# (kestrin's translation is compiled in, kestrin-cli finds its catalogue beside it), and the
# Russian man pages render without warnings and name every option the Russian --help names.
for mo in "$usr"/share/locale/*/LC_MESSAGES/kestrin.mo; do
    msgunfmt "$mo" >/dev/null || fail "${mo#"$usr"/} cannot be read"
done
russian() {
    LOCPATH=$build/data/locales LC_ALL=ru_RU.UTF-8 "$@"
}
[[ $(russian "$usr/bin/kestrin-cli" --help | head -n 1) == "Использование: kestrin-cli "* ]] ||
    fail "the installed kestrin-cli --help is not Russian under ru_RU.UTF-8"
[[ $(russian env QT_QPA_PLATFORM=offscreen timeout 30 "$usr/bin/kestrin" --help | head -n 1) == \
    "Использование: kestrin "* ]] ||
    fail "the installed kestrin --help is not Russian under ru_RU.UTF-8"
for page in kestrin kestrin-cli; do
    man_file=$usr/share/man/ru/man1/$page.1.gz
    if ! russian env MANWIDTH=80 man --warnings -l "$man_file" >"$work/man.txt" 2>"$work/man.log" ||
        [[ -s $work/man.log ]]; then
        fail "LANG=ru_RU.UTF-8 man -l warns on ru/$page.1:"
        cat "$work/man.log" >&2
    fi
    grep -q "^ИМЯ" "$work/man.txt" || fail "ru/$page.1 renders no ИМЯ section"
    source_text=$(zcat "$man_file" | sed 's/\\f[BIRP]//g; s/\\[/,]//g; s/\\-/-/g')
    for option in $(russian env QT_QPA_PLATFORM=offscreen timeout 30 "$usr/bin/$page" --help |
        grep -o -- '--[a-z][a-z-]*' | sort -u); do
        grep -qF -- "$option" <<<"$source_text" || fail "ru/$page.1 lacks $option of --help"
    done
done

# Bash completion. What it offers for a command line, the cursor at its end, one a line; the
# line is cut into words as bash does, "=" a word of its own.
completion=$usr/share/bash-completion/completions/kestrin-cli
mkdir -p "$work/files/reports"
touch "$work/files/report.txt" "$work/files/sums" "$work/files/pw.txt"
offers() {
    (cd "$work/files" && bash --norc --noprofile -c '
        source "$1" || exit 1
        registered=$(complete -p kestrin-cli) || exit 1
        [[ $registered =~ -F\ ([^ ]+) ]] || exit 1
        line=${2//=/ = }
        read -ra COMP_WORDS <<<"$line"
        [[ $line == *" " ]] && COMP_WORDS+=("")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        COMP_LINE=$2
        COMP_POINT=${#2}
        "${BASH_REMATCH[1]}" kestrin-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        ((${#COMPREPLY[@]} == 0)) || printf "%s\n" "${COMPREPLY[@]}"
    ' _ "$completion" "$1" | sort | tr '\n' ' ' | sed 's/ $//')
}

# The line typed, then what must be offered, space-separated and sorted.
completion_cases=(
    "kestrin-cli en|encode"
    "kestrin-cli |--help --version checksum decode encode"
    "kestrin-cli decode --|--force --in-place --password-file --progress --quiet"
    "kestrin-cli checksum --c|--check"
    "kestrin-cli encode rep|report.txt reports"
    "kestrin-cli encode --password-file p|pw.txt"
    "kestrin-cli checksum --check=s|sums"
    "kestrin-cli checksum --check s|sums"
    "kestrin-cli checksum --check --st|--status --strict"
    "kestrin-cli decode --force -- --|"
)
for case in "${completion_cases[@]}"; do
    line=${case%%|*}
    want=${case#*|}
    got=$(offers "$line")
    [[ $got == "$want" ]] || fail "completing '$line' offers '$got', not '$want'"
done

# The commands of the usage lines of --help and its top-level options, then for each command
# every option that --help names and the program takes for that command (it says "does not
# apply" of the others), against what the completion offers after each.
cli=$usr/bin/kestrin-cli
help_text kestrin-cli >"$work/help"
sed -n '/^Usage:/,/^[^ U]/p' "$work/help" | sed 's/^Usage://; s/^ *or://' |
    awk '$1 == "kestrin-cli" && $2 !~ /^-/ {print $2}' | sort -u >"$work/commands"
mapfile -t commands <"$work/commands"
((${#commands[@]} > 0)) || fail "no command found in the usage lines of kestrin-cli --help"
top_level=$( (cat "$work/commands"; sed -n '/^Usage:/,/^[^ U]/p' "$work/help" |
    grep 'kestrin-cli --' | grep -o -- '--[a-z][a-z-]*') | sort -u | tr '\n' ' ' | sed 's/ $//')
[[ $(offers "kestrin-cli ") == "$top_level" ]] ||
    fail "kestrin-cli <Tab> offers '$(offers "kestrin-cli ")'; --help lists '$top_level'"
# Option lines: "  -x, --long[=VALUE]  text" or "      --long[=VALUE]  text".
sed -nE 's/^ +(-[a-z], )?(--[a-z][a-z-]*(=[A-Z]+)?)(  .*)?$/\2/p' "$work/help" |
    grep -vE -- '^--(help|version)$' | sort -u >"$work/options"
((${#commands[@]} > 0 && $(wc -l <"$work/options") > 0)) || fail "no option found in --help"
for command in "${commands[@]}"; do
    options=$(while read -r option; do
        # With a value where --help shows one; the answer is some other usage error then.
        answer=$("$cli" "$command" "$option" 2>&1 </dev/null) || true
        [[ $answer == *"does not apply"* ]] || echo "${option%%=*}"
    done <"$work/options" | sort -u | tr '\n' ' ' | sed 's/ $//')
    got=$(offers "kestrin-cli $command --")
    [[ $got == "$options" ]] ||
        fail "kestrin-cli $command --<Tab> offers '$got'; the program takes '$options'"
done

# bash-completion loads it from where it was installed, on the first Tab.
loaded=$(XDG_DATA_HOME="$work/home" XDG_DATA_DIRS="$usr/share" bash --norc --noprofile -c '
    source /usr/share/bash-completion/bash_completion
    __load_completion kestrin-cli && complete -p kestrin-cli' 2>&1) || true
[[ $loaded == *"-F _kestrin_cli kestrin-cli"* ]] ||
    fail "bash-completion does not load the installed completion: $loaded"

if ((failures > 0)); then
    echo "install_tree: $failures check(s) failed" >&2
    exit 1
fi
echo "install_tree: $(wc -l <"$work/installed") files in place, all checks passed"
