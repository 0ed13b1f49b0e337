#!/usr/bin/env bash
# The installed tree and the .deb, with nothing installed into this machine and no root:
# package_test.sh BUILD_DIR VERSION QT(ON|OFF). `cmake --install` lays the tree under a temporary
# DESTDIR, the programs and manual pages run from there, and CPack makes the .deb into a temporary
# folder, whose control fields and file list are read with dpkg-deb. lintian, a minute on a busy
# machine, runs in scripts/package.sh.
set -euo pipefail
build=$1 version=$2 qt=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

root=$work/root
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
expected=(
  usr/bin/vantorn usr/bin/vantorn-printer-sim usr/bin/vantorn-make-image
  usr/share/man/man1/vantorn.1.gz usr/share/man/man1/vantorn-printer-sim.1.gz
  usr/share/man/man1/vantorn-make-image.1.gz
  usr/share/bash-completion/completions/vantorn usr/lib/udev/rules.d/60-vantorn.rules
  usr/share/doc/vantorn/NOTICE usr/share/doc/vantorn/README.md usr/share/doc/vantorn/copyright
  usr/share/doc/vantorn/changelog.gz
)
if [ "$qt" = ON ]; then
  expected+=(
    usr/bin/vantorn-program usr/share/man/man1/vantorn-program.1.gz
    usr/share/applications/vantorn-program.desktop
    usr/share/icons/hicolor/48x48/apps/vantorn-program.png
    usr/share/icons/hicolor/256x256/apps/vantorn-program.png
  )
fi
for file in "${expected[@]}"; do
  [ -f "$root/$file" ] || fail "$file is not installed"
done
# The window has a menu entry; the command, which needs a terminal, has none.
desktop=$(cd "$root" && find . -name '*.desktop' | xargs)
[ "$qt" = OFF ] || [ "$desktop" = ./usr/share/applications/vantorn-program.desktop ] ||
  fail "desktop entries: '$desktop'"
rule=$root/usr/lib/udev/rules.d/60-vantorn.rules
grep -q 'KERNEL=="lp\[0-9\]\*", TAG+="uaccess"' "$rule" || fail "the udev rule gives no uaccess"
! grep -q 'MODE=' "$rule" || fail "the udev rule sets a MODE"

# The installed programs run from where they were installed.
export VANTORN_STATE_DIR=$work/state
bin=$root/usr/bin
[ "$("$bin/vantorn" --version | head -n1)" = "vantorn $version" ] || fail "vantorn --version"
"$bin/vantorn" --version | grep -q "Apache License, Version 2.0" || fail "vantorn --version: licence"
"$bin/vantorn" fonts >"$work/fonts.out" || fail "vantorn fonts exited $?"
grep -q '^9 .*FONT_KOREAN3' "$work/fonts.out" || fail "vantorn fonts lists no family 9"
if [ "$qt" = ON ]; then
  [ "$(env -u DISPLAY -u WAYLAND_DISPLAY "$bin/vantorn-program" --version | head -n1)" = \
    "vantorn-program $version" ] || fail "vantorn-program --version"
fi

# Each manual page renders without a complaint from groff and has the sections --help lacks;
# vantorn's names every subcommand and option its --help lists.
pages=(vantorn vantorn-printer-sim vantorn-make-image)
[ "$qt" = OFF ] || pages+=(vantorn-program)
for page in "${pages[@]}"; do
  file=$root/usr/share/man/man1/$page.1.gz
  LC_ALL=C.UTF-8 MANWIDTH=200 man --warnings --nh --nj -l "$file" >"$work/$page.txt" \
    2>"$work/$page.err" || fail "man -l $page exited $?"
  [ ! -s "$work/$page.err" ] || fail "man -l $page: $(cat "$work/$page.err")"
  for section in NAME DESCRIPTION "EXIT STATUS" ENVIRONMENT FILES EXAMPLES; do
    grep -q "^$section\$" "$work/$page.txt" || fail "$page.1 has no $section section"
  done
done
"$bin/vantorn" --help >"$work/help.txt"
mapfile -t names < <(sed -n '/^Commands:/,/^$/p; /^Options:/,/^$/p' "$work/help.txt" |
  grep '^  ' | awk '{print $1}' | tr -d ,)
[ "${#names[@]}" -gt 10 ] || fail "no commands and options read from vantorn --help"
for name in "${names[@]}"; do
  grep -q -- "$name" "$work/vantorn.txt" || fail "vantorn.1 does not name $name"
done
grep -q 'VANTORN_COM1' "$work/vantorn.txt" && grep -q 'CUPS_SERVER' "$work/vantorn.txt" ||
  fail "vantorn.1 names no environment variables"

# The .deb: control fields, and exactly the files the install lays out.
cpack --config "$build/CPackConfig.cmake" -B "$work/deb" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; exit 1; }
deb=$(find "$work/deb" -maxdepth 1 -name '*.deb')
[ "$(dpkg-deb -f "$deb" Package)" = vantorn ] || fail "Package: $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "Version: $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *libc6* && $depends == *libstdc++6* ]] || fail "Depends: $depends"
[ "$qt" = OFF ] || [[ $depends == *libqt6widgets6* ]] || fail "Depends: $depends"
[[ $(dpkg-deb -f "$deb" Recommends) == *cups-client* ]] || fail "Recommends lacks cups-client"
# A purge takes the state folder with it, and only a purge.
dpkg-deb -e "$deb" "$work/control"
purged=$work/purge-root
mkdir -p "$purged/var/lib/vantorn"
touch "$purged/var/lib/vantorn/port-COM1.lock"
sed "s|/var/lib/vantorn|$purged/var/lib/vantorn|" "$work/control/postrm" >"$work/postrm"
sh "$work/postrm" remove && [ -d "$purged/var/lib/vantorn" ] || fail "postrm remove lost the state"
sh "$work/postrm" purge && [ ! -e "$purged/var/lib/vantorn" ] || fail "postrm purge left the state"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | sort >"$work/deb.list"
(cd "$root" && find . ! -type d | sed 's|^\./||' | sort) >"$work/install.list"
diff "$work/install.list" "$work/deb.list" >&2 || fail "the .deb's files differ from the install"
exit "$failed"
