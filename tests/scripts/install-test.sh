#!/bin/sh
# Installs the build into DESTDIR folders under the build tree, once with the prefix /usr and
# once with /usr/local, and checks each tree: the program, its skin, a menu entry that
# desktop-file-validate passes, the icon, the udev rule (exact text, in the folder udev reads
# for that prefix) and nothing of the tests.
# Usage: install-test.sh <build folder>
set -eu

build=$1
rule='SUBSYSTEM=="usb", ATTR{idVendor}=="2e4a", ATTR{idProduct}=="4b60|4b62", TAG+="uaccess"'
fails=0

fail() {
  echo "FAIL $prefix: $1"
  fails=$((fails + 1))
}

# $1: prefix, $2: the rules folder expected, $3: the one that must stay empty.
check_tree() {
  prefix=$1
  stage=$build/install-test$(echo "$prefix" | tr / _)
  rm -rf "$stage"
  if ! DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >"$stage.log" 2>&1; then
    fail "cmake --install failed"
    sed 's/^/  /' "$stage.log"
    return
  fi
  root=$stage$prefix

  [ -x "$root/bin/pq7r3-updater" ] || fail "no bin/pq7r3-updater"
  [ "$(ls "$root/bin")" = pq7r3-updater ] || fail "bin/ holds more: $(ls "$root/bin" | tr '\n' ' ')"
  [ -n "$(find "$root/share/pq7r3-updater/skin" -type f 2>/dev/null)" ] ||
    fail "no skin in share/pq7r3-updater/skin"

  desktop=$root/share/applications/pq7r3-updater.desktop
  if [ -f "$desktop" ]; then
    report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate refuses it"
    [ -z "$report" ] || fail "desktop-file-validate says: $report"
    for line in "Name=PQ7R3 Updater" "Exec=pq7r3-updater" "Icon=pq7r3-updater"; do
      grep -qx "$line" "$desktop" || fail "the menu entry lacks $line"
    done
  else
    fail "no share/applications/pq7r3-updater.desktop"
  fi

  icon=$root/share/icons/hicolor/128x128/apps/pq7r3-updater.png
  if [ -f "$icon" ]; then
    size=$(identify -format '%m %wx%h' "$icon" 2>/dev/null || true)
    [ "$size" = "PNG 128x128" ] || fail "the icon is '$size', not a 128x128 PNG"
  else
    fail "no icon in share/icons/hicolor/128x128/apps"
  fi

  rules=$stage$2/70-pq7r3-updater.rules
  if [ -f "$rules" ]; then
    [ "$(cat "$rules")" = "$rule" ] || fail "the rule reads: $(cat "$rules")"
  else
    fail "no $2/70-pq7r3-updater.rules"
  fi
  [ ! -e "$stage$3" ] || fail "something in $3: $(find "$stage$3" | tr '\n' ' ')"

  tests=$(find "$stage" -name 'pq7r3-updater-test*' -o -name 'test_*' -o -name 'q7r3-sim*' \
    -o -name 'bench_*')
  [ -z "$tests" ] || fail "test programs installed: $tests"
  echo "checked $prefix"
}

check_tree /usr /usr/lib/udev/rules.d /etc
check_tree /usr/local /etc/udev/rules.d /usr/lib
[ "$fails" -eq 0 ]
