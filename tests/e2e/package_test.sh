#!/usr/bin/env bash
# The Debian package and the install step, from the build folder of the
# given program:
# - cpack builds the package; unpacked, it holds exactly the program and
#   zolm-report in /usr/games, their compressed manual pages in
#   /usr/share/man/man6 and man1, the copyright file and the class query
#   verlauf.sql in /usr/share/doc/zolm, and the desktop entry zolm.desktop
#   in /usr/share/applications;
# - its control data names the package, its version, the section games, a
#   maintainer, and a Depends field that covers every shared library the
#   program needs (libc6 and the ncurses libraries among them);
# - the unpacked programs answer --version with their version texts;
# - the manual pages format without a warning;
# - the copyright file is in the machine-readable format and carries the
#   holders and the terms of LICENSE as the Expat licence;
# - the desktop entry passes desktop-file-validate, starts the program in a
#   terminal and offers the action "Üben", which starts it with --ueben;
# - make install DESTDIR=... PREFIX=/usr/local puts the same five files
#   under DESTDIR/usr/local.
#
# Usage: package_test.sh <path-to-zolm>
set -u

bin=${1:?usage: package_test.sh <path-to-zolm>}

for tool in cpack dpkg-deb dpkg-shlibdeps readelf desktop-file-validate; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed"
        exit 0
    fi
done
if [[ ! -x $bin ]]; then
    echo "FAIL: no program at $bin"
    exit 1
fi
build=$(cd "$(dirname "$bin")" && pwd)
source=$(cd "$(dirname "$0")/../.." && pwd)
[[ -f $build/CPackConfig.cmake ]] || { echo "FAIL: $build is no configured build folder"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*"
    exit 1
}

# The files under a folder, as paths relative to it.
files_under() { (cd "$1" && find . -type f -o -type l | sed 's|^\./||' | sort); }

# --- the package
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack could not build the package"; }
debs=("$work"/package/*.deb)
if ((${#debs[@]} != 1)) || [[ ! -f ${debs[0]} ]]; then fail "cpack made no single .deb: ${debs[*]}"; fi
deb=${debs[0]}
[[ $(basename "$deb") == zolm_1.0a_*.deb ]] || fail "unexpected package file name $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == zolm ]] || fail "Package is '$(field Package)'"
[[ $(field Version) == 1.0a ]] || fail "Version is '$(field Version)'"
[[ $(field Section) == games ]] || fail "Section is '$(field Section)'"
[[ $(field Maintainer) =~ ^.+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer is '$(field Maintainer)'"
[[ $(field Description) == *ZOLM-Index* ]] || fail "the description does not explain the program"

root=$work/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb could not unpack the package"
# The files the package and make install put under PREFIX, sorted.
shipped() {
    {
        printf '%s\n' "$1/games/zolm" "$1/games/zolm-report" "$1/share/applications/zolm.desktop" \
            "$1/share/doc/zolm/copyright" "$1/share/doc/zolm/verlauf.sql" \
            "$1/share/doc/zolm/Anleitung-Lehrkraefte.md" \
            "$1/share/man/man1/zolm-report.1.gz" "$1/share/man/man6/zolm.6.gz"
        for picture in "$source"/doc/anleitung/*.png; do
            echo "$1/share/doc/zolm/anleitung/$(basename "$picture")"
        done
    } | LC_ALL=C sort
}
expected=$(shipped usr)
[[ $(files_under "$root") == "$expected" ]] ||
    fail "the package holds other files than it should:"$'\n'"$(files_under "$root")"
[[ -x $root/usr/games/zolm ]] || fail "the packaged program is not executable"
[[ -x $root/usr/games/zolm-report ]] || fail "the packaged zolm-report is not executable"

# Every library the program is linked against comes from a package that
# Depends names.
depends=$(field Depends)
echo "Depends: $depends"
# The package names in Depends, one a line, without versions.
depends_names=$(sed 's/[,|]/\n/g; s/^ *//; s/\n */\n/g' <<<"$depends" | sed 's/[ (:].*//' | sort -u)
depends_on() { grep -qxF "$1" <<<"$depends_names"; }
for package in libc6 libncursesw6; do
    depends_on "$package" || fail "Depends lacks $package"
done
needed=$(readelf -d "$root/usr/games/zolm" "$root/usr/games/zolm-report" |
    sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort -u)
[[ -n $needed ]] || fail "the packaged program needs no shared library at all?"
for library in $needed; do
    path=$(ldconfig -p | awk -v lib="$library" '$1 == lib && /x86-64|x86_64/ { print $NF; exit }')
    [[ -n $path ]] || path=$(ldconfig -p | awk -v lib="$library" '$1 == lib { print $NF; exit }')
    [[ -n $path ]] || fail "$library is not installed here"
    owner=$(dpkg -S "$(readlink -f "$path")" 2>/dev/null | head -n 1 | cut -d: -f1)
    [[ -n $owner ]] || owner=$(dpkg -S "$path" 2>/dev/null | head -n 1 | cut -d: -f1)
    [[ -n $owner ]] || fail "no package owns $path"
    depends_on "$owner" || fail "$library comes from $owner, which Depends lacks"
done

version=$("$root/usr/games/zolm" --version </dev/null 2>&1)
status=$?
[[ $status == 0 ]] || fail "zolm --version ended with status $status: $version"
[[ $version == *"ZOLM V 1.0a"* ]] || fail "zolm --version printed '$version'"

version=$("$root/usr/games/zolm-report" --version </dev/null 2>&1)
status=$?
[[ $status == 0 ]] || fail "zolm-report --version ended with status $status: $version"
[[ $version == *"ZOLM V 1.0a"* ]] || fail "zolm-report --version printed '$version'"

for page in man6/zolm.6.gz man1/zolm-report.1.gz; do
    man_warnings=$(gzip -dc "$root/usr/share/man/$page" | LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z 2>&1)
    [[ -z $man_warnings ]] || fail "the manual page $page does not format cleanly: $man_warnings"
done
gzip -dc "$root/usr/share/man/man6/zolm.6.gz" | grep -q '^\.TH ZOLM 6 ' || fail "no .TH ZOLM 6 header"
gzip -dc "$root/usr/share/man/man1/zolm-report.1.gz" | grep -q '^\.TH ZOLM\\-REPORT 1 ' ||
    fail "no .TH ZOLM-REPORT 1 header"

# The copyright file: the format header first, one paragraph for all files
# with the holders of LICENSE, and the licence text, which undone (the
# leading blank off, " ." back to an empty line) is the terms of LICENSE.
copyright=$root/usr/share/doc/zolm/copyright
[[ $(stat -c %a "$copyright") == 644 ]] || fail "the copyright file has mode $(stat -c %a "$copyright")"
[[ $(head -n 1 "$copyright") == "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]] ||
    fail "the copyright file does not start with the format header: $(head -n 1 "$copyright")"
holders=$(sed -n 's/^Copyright (c) //p' "$source/LICENSE")
[[ $holders == "2026 The ZOLM developers" ]] || fail "LICENSE names the holders '$holders'"
files_paragraph=$(sed -n '/^Files:/,/^License:/p' "$copyright")
[[ $files_paragraph == $'Files: *\nCopyright: '"$holders"$'\nLicense: Expat' ]] ||
    fail "the copyright file's paragraph for the files is:"$'\n'"$files_paragraph"
terms=$(sed '1,/^Copyright (c) /d' "$source/LICENSE" | sed '/./,$!d')
licence_text=$(sed '1,/^License: Expat$/d' "$copyright")
unfit=$(grep -n -v -e '^ [^ ]' -e '^ \.$' <<<"$licence_text")
[[ -z $unfit ]] || fail "licence text lines that are not indented by one blank or an empty line not written as ' .':"$'\n'"$unfit"
shipped_terms=$(sed 's/^ \.$//; s/^ //' <<<"$licence_text")
[[ -n $terms && $shipped_terms == "$terms" ]] ||
    fail "the copyright file's licence text is not the terms of LICENSE:"$'\n'"$(diff <(echo "$terms") <(echo "$shipped_terms"))"

# The teachers' guide: every picture it shows is in the package beside it.
guide=$root/usr/share/doc/zolm/Anleitung-Lehrkraefte.md
cmp -s "$guide" "$source/doc/Anleitung-Lehrkraefte.md" || fail "the package's guide is not doc/Anleitung-Lehrkraefte.md"
pictures=$(grep -o '](anleitung/[^)]*)' "$guide" | sed 's/^](//; s/)$//')
[[ -n $pictures ]] || fail "the guide shows no picture"
for picture in $pictures; do
    [[ -s $root/usr/share/doc/zolm/$picture ]] || fail "the guide shows $picture, which the package lacks"
done

# The desktop entry: valid, in a terminal, with the action "Üben".
desktop=$root/usr/share/applications/zolm.desktop
validation=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $validation"
[[ -z $validation ]] || fail "desktop-file-validate warns: $validation"
# The value of KEY in the group GROUP of the desktop entry.
entry() { awk -v group="[$1]" -v key="$2" '/^\[/ { in_group = ($0 == group) }
    in_group && index($0, key "=") == 1 { print substr($0, length(key) + 2) }' "$desktop"; }
[[ $(entry "Desktop Entry" Exec) == zolm ]] || fail "the desktop entry starts '$(entry "Desktop Entry" Exec)'"
[[ $(entry "Desktop Entry" Terminal) == true ]] || fail "the desktop entry does not start a terminal"
[[ $(entry "Desktop Entry" Comment) == *üben* ]] || fail "the desktop entry's comment is '$(entry "Desktop Entry" Comment)'"
actions=$(entry "Desktop Entry" Actions)
[[ $actions == ueben\; ]] || fail "the desktop entry's actions are '$actions'"
[[ $(entry "Desktop Action ueben" Name) == Üben ]] || fail "the action is named '$(entry "Desktop Action ueben" Name)'"
[[ $(entry "Desktop Action ueben" Exec) == "zolm --ueben" ]] ||
    fail "the action starts '$(entry "Desktop Action ueben" Exec)'"

# --- make install (the build folder is built already; BUILD_PACKAGES=
# skips the look for missing packages, which is no business of this test)
env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL \
    make -C "$source" --no-print-directory install BUILD="$build" DESTDIR="$work/destdir" \
    PREFIX=/usr/local BUILD_PACKAGES= >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "make install failed"; }
expected=$(shipped usr/local)
[[ $(files_under "$work/destdir") == "$expected" ]] ||
    fail "make install put other files:"$'\n'"$(files_under "$work/destdir")"
cmp -s "$bin" "$work/destdir/usr/local/games/zolm" || fail "make install did not install the built program"
cmp -s "$build/zolm-report" "$work/destdir/usr/local/games/zolm-report" ||
    fail "make install did not install the built zolm-report"
cmp -s "$build/zolm.6.gz" "$work/destdir/usr/local/share/man/man6/zolm.6.gz" ||
    fail "make install did not install the manual page"
cmp -s "$build/zolm-report.1.gz" "$work/destdir/usr/local/share/man/man1/zolm-report.1.gz" ||
    fail "make install did not install the manual page of zolm-report"
cmp -s "$copyright" "$work/destdir/usr/local/share/doc/zolm/copyright" ||
    fail "make install did not install the copyright file of the package"
cmp -s "$desktop" "$work/destdir/usr/local/share/applications/zolm.desktop" ||
    fail "make install did not install the desktop entry of the package"

echo "PASS: $(basename "$deb") ($(stat -c %s "$deb") bytes) and make install hold the programs, their manual pages, the copyright file, the class query, the guide and the desktop entry"
