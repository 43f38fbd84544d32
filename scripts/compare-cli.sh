#!/usr/bin/env bash
# Runs two builds of kestrin-cli over the same table of command lines and reports every row
# where their standard output, standard error, exit status or resulting files differ: the
# check for a change meant to alter no behaviour (rewording code, moving it between layers).
# Each row runs in a fresh scratch folder filled with the same fixture files; the old program
# runs it twice first, so a row that does not repeat itself shows as UNSTABLE, not as a
# difference. Exit status 0 only when every row is identical and stable.
#
#   scripts/compare-cli.sh OLD_KESTRIN_CLI NEW_KESTRIN_CLI
#
# Both are Release builds (two rows limit the address space, which sanitizers cannot live in).
# For the old program, build the commit before the change in a worktree of its own, e.g.
#   git worktree add --detach /tmp/kestrin-old main && cd /tmp/kestrin-old &&
#   cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRIN_BUILD_GUI=OFF \
#       -DKESTRIN_MAN_PAGES=OFF && cmake --build build --target kestrin-cli message_catalogues
# then run this script with /tmp/kestrin-old/build/src/cli/kestrin-cli and the new build's.
# Each program's message catalogues are taken from locale/ beside it, ../share/locale (an
# installation) or ../../po/locale (a build tree), or OLD_LOCALEDIR / NEW_LOCALEDIR when set.
# Needs: coreutils, util-linux (flock, setsid), findutils, diffutils, sed and the ru_RU.UTF-8
# locale (scripts/install-deps.sh makes it). COMPARE_CLI_SHOW=1 prints what each identical row
# did too, to review the table.
set -uo pipefail
export LC_ALL=C

if [[ $# -ne 2 ]]; then
    echo "usage: $0 OLD_KESTRIN_CLI NEW_KESTRIN_CLI" >&2
    exit 2
fi
absolute() { [[ $1 == /* ]] && echo "$1" || echo "$PWD/$1"; }
old=$(absolute "$1")
new=$(absolute "$2")
for program in "$old" "$new"; do
    if [[ ! -x $program ]]; then
        echo "$0: $program: not an executable program" >&2
        exit 2
    fi
done

# The folder of message catalogues that belongs to `program`, or nothing.
catalogue_of() {  # program given-folder
    local program folder here
    program=$(readlink -f "$1")
    if [[ -n $2 ]]; then
        echo "$2"
        return
    fi
    here=$(dirname "$program")
    for folder in "$here/locale" "$here/../share/locale" "$here/../../po/locale"; do
        if [[ -d $folder ]]; then
            readlink -f "$folder"
            return
        fi
    done
}
old_catalogue=$(catalogue_of "$old" "${OLD_LOCALEDIR:-}")
new_catalogue=$(catalogue_of "$new" "${NEW_LOCALEDIR:-}")

work=$(mktemp -d "${TMPDIR:-/tmp}/compare-cli.XXXXXX")
trap 'rm -rf "$work"' EXIT

# --- The fixture: made once, copied whole into each row's scratch folder. -------------------

# 1,000,000 and 1,000,001 bytes of text, with a pattern that is not a multiple of any chunk.
pattern() { yes 'kestrin compare fixture 0123456789abcdef' | head -c "$1"; }

make_fixture() {  # folder program
    local program=$2
    mkdir -p "$1" && cd "$1" || exit 2
    : >empty
    printf 'x' >one
    pattern 1000000 >m1000000
    pattern 1000001 >m1000001
    seq -f 'line %g of the text fixture' 1 150 >text.txt
    printf 'a blank\n' >'with blank.txt'
    printf 'a backslash\n' >'back\slash.txt'
    printf 'a newline\n' >$'new\nline.txt'
    printf 'кириллица\n' >'файл.txt'
    printf 'a dash\n' >-dash.txt
    printf 'lone\n' >lone.txt
    mkdir dir
    printf 'inner\n' >dir/inner.txt

    printf 'secret1\n' >pw
    printf 'Secret1\n' >pw-case
    printf 'wrong-password\n' >pw-wrong
    printf 'пароль1\n' >pw-ru
    printf 'abc\n' >pw-short
    printf '%s\n' 0123456789abcdefghij0123456789abc >pw-long
    printf 'secret\xe2\x9c\x93\n' >pw-lacks-1251
    printf 'secret\xff\xfe1\n' >pw-not-utf8
    : >pw-empty

    # Coded copies, and lists of checksums, made by the old program for both runs.
    "$program" encode --quiet --password-file pw text.txt m1000001 empty 'файл.txt' lone.txt ||
        exit 2
    rm lone.txt
    : >crcopy_empty
    cp crcopy_text.txt coded.bin
    cp crcopy_m1000001 big-coded.bin
    "$program" checksum text.txt one empty m1000000 dir/inner.txt >sums || exit 2
    # The same list with the first digest's first digit changed.
    sed -e '1s/^0/Z/' -e '1s/^[1-9a-f]/0/' -e '1s/^Z/1/' sums >sums-bad
    { cat sums && sed -n '1s/  .*/  gone.txt/p' sums; } >sums-missing
    { echo 'not a checksum line' && head -n 2 sums && echo '0123  text.txt' &&
        printf '%s\n' '' 'GOST94 (one) = 12'; } >sums-malformed
    "$program" checksum --tag text.txt one 'with blank.txt' >sums-tag || exit 2
    "$program" checksum --groups text.txt m1000001 >sums-groups || exit 2
    "$program" checksum --bytes text.txt one >sums-bytes || exit 2
    "$program" checksum --zero text.txt $'new\nline.txt' >sums-zero || exit 2
    "$program" checksum 'with blank.txt' 'back\slash.txt' $'new\nline.txt' 'файл.txt' \
        -- -dash.txt >sums-names || exit 2
    printf '%s  one\n' "$(cut -c1-64 sums-bytes | tail -n 1)" >sums-one-reversed
}

# --- The table: shell command lines run by bash in the scratch folder. ------------------------
# kestrin-cli is the program under test; pw holds the password the coded copies were made with.
# Each row runs with LC_ALL=C (a row sets its own locale to change that), TZ=UTC, standard
# input from /dev/null and no controlling terminal. Not in it: the progress line, which depends
# on time, and retyping a different password, which only a terminal asks for.

pwf='--password-file pw'
rows=(
    # Encoding, decoding and checksums that succeed.
    "kestrin-cli encode $pwf one"
    "kestrin-cli encode $pwf empty one m1000000 dir/inner.txt"
    "kestrin-cli encode $pwf 'with blank.txt' 'back\\slash.txt' \$'new\\nline.txt' -- -dash.txt"
    "kestrin-cli encode $pwf \"\$PWD/m1000000\" ./one"
    "kestrin-cli encode --force $pwf text.txt m1000001"
    "kestrin-cli encode --password-file=pw-ru --quiet one"
    "kestrin-cli encode --password-file - one <pw"
    "printf 'secret1\\n' | kestrin-cli encode --pass - --for text.txt"
    "kestrin-cli encode $pwf one crcopy_text.txt"
    "kestrin-cli decode $pwf crcopy_lone.txt"
    "kestrin-cli decode --force $pwf crcopy_text.txt crcopy_m1000001 crcopy_empty"
    "kestrin-cli decode --password-file pw-case --force crcopy_файл.txt"
    "kestrin-cli decode --in-place $pwf coded.bin big-coded.bin"
    "kestrin-cli decode --password-file pw-wrong crcopy_lone.txt"
    "kestrin-cli decode --in-place --password-file pw-wrong coded.bin"
    "kestrin-cli checksum empty one m1000000 m1000001 text.txt dir/inner.txt"
    "kestrin-cli checksum 'with blank.txt' 'back\\slash.txt' \$'new\\nline.txt' файл.txt -- -dash.txt"
    "kestrin-cli checksum - <text.txt"
    "cat m1000001 | kestrin-cli checksum one - empty"
    "mkfifo fifo && (printf 'through a fifo\\n' >fifo &) && kestrin-cli checksum fifo"
    "kestrin-cli checksum --tag text.txt 'with blank.txt' \$'new\\nline.txt' 'back\\slash.txt'"
    "kestrin-cli checksum --zero text.txt \$'new\\nline.txt' 'back\\slash.txt'"
    "kestrin-cli checksum -z --tag one 'with blank.txt'"
    "kestrin-cli checksum --bytes text.txt one"
    "kestrin-cli checksum --tag --bytes one"
    "kestrin-cli checksum --groups text.txt m1000001 - <one"

    # The file to read cannot be opened.
    "kestrin-cli checksum nothere"
    "kestrin-cli encode $pwf nothere one"
    "kestrin-cli decode $pwf crcopy_nothere"
    "kestrin-cli checksum dir one"
    "kestrin-cli encode $pwf dir"
    "kestrin-cli decode --in-place $pwf dir"
    "kestrin-cli checksum ''"
    "kestrin-cli encode $pwf ''"
    "ln -s nothere dangling && kestrin-cli checksum dangling"

    # The output cannot be created or written, or memory cannot be had.
    "mkdir crcopy_one && kestrin-cli encode --force $pwf one"
    "mkdir decoded && cp crcopy_lone.txt crcopy_decoded && kestrin-cli decode --force $pwf crcopy_decoded"
    "cp crcopy_lone.txt crcopy_ && kestrin-cli decode $pwf crcopy_"
    "(ulimit -f 100; trap '' XFSZ; kestrin-cli encode $pwf m1000000 one)"
    "(ulimit -f 100; trap '' XFSZ; kestrin-cli decode --force $pwf crcopy_m1000001)"
    "(ulimit -f 100; trap '' XFSZ; kestrin-cli decode --in-place $pwf big-coded.bin)"
    # 20 MB of address space starts the program with room to spare, but holds less than one
    # of the buffers a 16 MiB file asks for.
    "truncate -s 16M sparse && (ulimit -v 20000; kestrin-cli encode $pwf sparse)"
    "truncate -s 16M sparse && (ulimit -v 20000; kestrin-cli decode --in-place $pwf sparse)"

    # Refusals: what exists, what is not a coded copy, what the batch has seen.
    "kestrin-cli encode $pwf text.txt one"
    "kestrin-cli decode $pwf crcopy_text.txt"
    "kestrin-cli decode $pwf coded.bin crcopy_lone.txt"
    "kestrin-cli encode $pwf one one"
    "kestrin-cli encode $pwf one ./one \"\$PWD/one\""
    "ln -s one link && ln one hard && kestrin-cli encode $pwf one link hard"
    "kestrin-cli decode --in-place $pwf coded.bin ./coded.bin"
    "cp dir/inner.txt inner.txt && kestrin-cli encode $pwf inner.txt dir/inner.txt"
    "kestrin-cli decode --in-place $pwf crcopy_lone.txt lone.txt"
    "cp crcopy_lone.txt held && flock -n held kestrin-cli decode --in-place $pwf held"

    # Passwords that cannot be used.
    "kestrin-cli encode --password-file pw-short one"
    "kestrin-cli decode --password-file pw-long crcopy_lone.txt"
    "kestrin-cli encode --password-file pw-lacks-1251 one"
    "kestrin-cli encode --password-file pw-not-utf8 one"
    "kestrin-cli encode --password-file pw-empty one"
    "kestrin-cli encode --password-file - one"
    "kestrin-cli encode --password-file nothere one"
    "kestrin-cli encode --password-file dir one"
    "chmod 000 pw && kestrin-cli encode --password-file pw one"
    "kestrin-cli decode --password-file /dev/zero crcopy_lone.txt"
    "kestrin-cli encode one"

    # Checking lists.
    "kestrin-cli checksum --check sums"
    "kestrin-cli checksum -c sums-bad"
    "kestrin-cli checksum -c sums-missing"
    "kestrin-cli checksum -c --ignore-missing sums-missing"
    "kestrin-cli checksum -c sums-malformed"
    "kestrin-cli checksum -c --warn sums-malformed"
    "kestrin-cli checksum -c --strict sums-malformed sums"
    "kestrin-cli checksum -wqc sums-malformed sums-bad"
    "kestrin-cli checksum -c --quiet sums sums-missing"
    "kestrin-cli checksum -c --status sums-bad"
    "kestrin-cli checksum -c --status --ignore-missing sums-missing"
    "kestrin-cli checksum -c sums-tag sums-groups sums-names"
    "kestrin-cli checksum -c --bytes sums-bytes sums-one-reversed"
    "kestrin-cli checksum -c sums-one-reversed"
    "kestrin-cli checksum -c -z sums-zero"
    "kestrin-cli checksum -c <sums"
    "kestrin-cli checksum --check=sums-names - <sums-tag"
    "kestrin-cli checksum -c nothere dir empty"

    # Command lines that are wrong, help and version.
    "kestrin-cli"
    "kestrin-cli frob one"
    "kestrin-cli checksum --frob one"
    "kestrin-cli encode --p pw one"
    "kestrin-cli encode $pwf"
    "kestrin-cli decode --password-file"
    "kestrin-cli checksum --force one"
    "kestrin-cli encode $pwf --tag one"
    "kestrin-cli checksum --status one"
    "kestrin-cli checksum --groups --tag one"
    "kestrin-cli checksum --quiet=yes one"
    "kestrin-cli --help"
    "kestrin-cli checksum -h"
    "kestrin-cli --version"

    # In Russian.
    "LC_ALL=ru_RU.UTF-8 kestrin-cli checksum nothere dir файл.txt \$'new\\nline.txt'"
    "LC_ALL=ru_RU.UTF-8 kestrin-cli decode $pwf coded.bin crcopy_text.txt crcopy_lone.txt"
    "LC_ALL=ru_RU.UTF-8 kestrin-cli encode --password-file pw-short one"
    "LC_ALL=ru_RU.UTF-8 kestrin-cli checksum -c sums-bad sums-malformed sums-missing"
    "LC_ALL=ru_RU.UTF-8 kestrin-cli frob"
    "LC_ALL=ru_RU.UTF-8 kestrin-cli encode $pwf one ./one"
    "cp dir/inner.txt inner.txt && LC_ALL=ru_RU.UTF-8 kestrin-cli encode $pwf inner.txt dir/inner.txt"
    "LC_ALL=ru_RU.UTF-8 kestrin-cli decode --in-place $pwf crcopy_lone.txt lone.txt"
    "cp crcopy_lone.txt held && LC_ALL=ru_RU.UTF-8 flock -n held kestrin-cli decode --in-place $pwf held"
    "(ulimit -f 100; trap '' XFSZ; LC_ALL=ru_RU.UTF-8 kestrin-cli decode --in-place $pwf big-coded.bin)"
    "truncate -s 16M sparse && (ulimit -v 20000; LC_ALL=ru_RU.UTF-8 kestrin-cli encode $pwf sparse)"
    "env -u LC_ALL LANG=ru_RU.UTF-8 kestrin-cli --help"
)

# --- Running a row and recording what it did. ----------------------------------------------------

# One line per entry under `folder`, sorted: quoted relative name, type, mode, size and the
# sha256 of a file's content (a link's target). Names are quoted as in a UTF-8 locale, so that
# Cyrillic stays readable.
list_tree() {  # folder
    local name kind LC_ALL=C.UTF-8
    (cd "$1" && find . -mindepth 1 -printf '%P\0' | LC_ALL=C sort -z |
        while IFS= read -r -d '' name; do
            kind=$(stat -c '%F %a' -- "$name")
            case $kind in
            'regular file'* | 'regular empty file'*)
                printf '%q %s %s %s\n' "$name" "$kind" "$(stat -c %s -- "$name")" \
                    "$(sha256sum <"$name" | cut -c1-64)"
                ;;
            'symbolic link'*) printf '%q %s -> %q\n' "$name" "$kind" "$(readlink -- "$name")" ;;
            *) printf '%q %s\n' "$name" "$kind" ;;
            esac
        done)
}

# Notes a file's missing last line end, which the record would otherwise hide.
show() {  # file
    cat "$1"
    if [[ -s $1 && $(tail -c 1 "$1" | od -An -tx1) != ' 0a' ]]; then
        printf '\n\\ no line end at the end\n'
    fi
}

# Runs `row` with `program` in a fresh copy of the fixture under `root`; writes root/record.
run_row() {  # program catalogue root row
    local program=$1 catalogue=$2 root=$3 row=$4 status pattern
    rm -rf "$root"
    mkdir -p "$root/bin" "$root/home" "$root/tmp"
    cp -a "$work/fixture" "$root/scratch"
    ln -s "$program" "$root/bin/kestrin-cli"
    (
        cd "$root/scratch" || exit 125
        exec env -i PATH="$root/bin:/usr/local/bin:/usr/bin:/bin" HOME="$root/home" \
            TMPDIR="$root/tmp" LC_ALL=C TZ=UTC ${catalogue:+TEXTDOMAINDIR="$catalogue"} \
            timeout -k 5 60 setsid -w bash -c "$row" </dev/null >"$root/stdout" 2>"$root/stderr"
    )
    status=$?
    pattern=$(printf '%s' "$root" | sed 's/[].[\*^$|]/\\&/g')
    {
        echo "exit status $status"
        echo '--- standard output'
        show "$root/stdout"
        echo '--- standard error'
        show "$root/stderr"
        echo '--- scratch folder'
        list_tree "$root/scratch"
        echo '--- HOME and TMPDIR'
        list_tree "$root/home"
        list_tree "$root/tmp"
    } | sed -e "s|$pattern/scratch|@SCRATCH@|g" -e "s|$pattern|@RUN@|g" >"$work/record.$(basename "$root")"
}

# The diff of two records, with NUL bytes shown as \0.
show_diff() {  # old-record new-record
    diff -a -u --label old --label new "$1" "$2" | sed 's/\x0/\\0/g' | sed 's/^/    /'
}

echo "old: $old (catalogues: ${old_catalogue:-its own})"
echo "new: $new (catalogues: ${new_catalogue:-its own})"
(make_fixture "$work/fixture" "$old") || {
    echo "$0: the old program could not make the fixture" >&2
    exit 2
}

total=${#rows[@]}
identical=0
stable=0
for i in "${!rows[@]}"; do
    row=${rows[$i]}
    number=$((i + 1))
    run_row "$old" "$old_catalogue" "$work/old-a" "$row"
    run_row "$old" "$old_catalogue" "$work/old-b" "$row"
    run_row "$new" "$new_catalogue" "$work/new-a" "$row"
    if ! cmp -s "$work/record.old-a" "$work/record.old-b"; then
        printf 'UNSTABLE  %3d  %s\n' "$number" "$row"
        show_diff "$work/record.old-a" "$work/record.old-b"
        continue
    fi
    stable=$((stable + 1))
    if cmp -s "$work/record.old-a" "$work/record.new-a"; then
        identical=$((identical + 1))
        printf 'same      %3d  %s\n' "$number" "$row"
        if [[ -n ${COMPARE_CLI_SHOW:-} ]]; then
            sed 's/\x0/\\0/g; s/^/    /' "$work/record.old-a"
        fi
    else
        printf 'DIFFERENT %3d  %s\n' "$number" "$row"
        show_diff "$work/record.old-a" "$work/record.new-a"
    fi
done

echo "old against itself: $stable of $total rows repeat exactly"
echo "$identical of $total rows identical"
[[ $identical -eq $total ]]
