#!/bin/sh
# Runs scripts/run (what make run runs) with stand-ins for make and cmake: without the maker's
# image, or with a file that cannot be it, it refuses before building anything; with one of
# the right size it configures its own build folder with the image, builds the program alone
# and runs it.
# Usage: run-test.sh <path of scripts/run>
set -eu

script=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fails=0

mkdir "$work/bin" "$work/images"
cat >"$work/bin/make" <<FAKE
#!/bin/sh
echo "make \$*" >>"$work/log"
FAKE
# The stand-in cmake records its calls; building leaves a program that records its run.
cat >"$work/bin/cmake" <<FAKE
#!/bin/sh
echo "cmake \$* (in \$PWD)" >>"$work/log"
if [ "\$1" = --build ]; then
  mkdir -p "\$2/bin"
  printf '#!/bin/sh\necho "updater ran" >>"$work/log"\n' >"\$2/bin/pq7r3-updater"
  chmod +x "\$2/bin/pq7r3-updater"
fi
FAKE
chmod +x "$work/bin"/*
head -c 223476 /dev/zero >"$work/images/image.bin"
head -c 223475 /dev/zero >"$work/images/short.bin"

# $1: case name, $2: expected exit status, $3: text the output must hold; the rest: the
# environment of the run.
run() {
  name=$1
  expected=$2
  text=$3
  shift 3
  : >"$work/log"
  rm -rf "$work/run-dir"
  set +e
  (cd "$work" && env -u PQ7R3_FIRMWARE_IMAGE PATH="$work/bin:$PATH" MAKE="$work/bin/make" \
    RUN_DIR="$work/run-dir" JOBS=2 "$@" sh "$script") >"$work/out" 2>&1
  rc=$?
  set -e
  ok=1
  if [ "$rc" -ne "$expected" ]; then
    echo "FAIL $name: exit $rc (expected $expected)"
    ok=0
  elif [ -n "$text" ] && ! grep -qF -- "$text" "$work/out"; then
    echo "FAIL $name: output lacks: $text"
    ok=0
  elif [ "$expected" -ne 0 ] && { [ -s "$work/log" ] || [ -e "$work/run-dir" ]; }; then
    echo "FAIL $name: set up or built something before refusing"
    ok=0
  fi
  if [ "$ok" -eq 0 ]; then
    sed 's/^/  output: /' "$work/out"
    sed 's/^/  log:    /' "$work/log"
    fails=$((fails + 1))
  else
    echo "ok   $name"
  fi
}

run "no image" 1 "make run PQ7R3_FIRMWARE_IMAGE=/path/to/image.bin"
grep -qF "223,476 bytes" "$work/out" || { echo "FAIL no image: the size is not named"; fails=$((fails + 1)); }
run "empty image variable" 1 "make run PQ7R3_FIRMWARE_IMAGE=/path/to/image.bin" PQ7R3_FIRMWARE_IMAGE=
run "missing file" 1 "is not a readable file" PQ7R3_FIRMWARE_IMAGE="$work/images/none.bin"
run "a folder" 1 "is not a readable file" PQ7R3_FIRMWARE_IMAGE="$work/images"
run "one byte short" 1 "has 223475 bytes" PQ7R3_FIRMWARE_IMAGE="$work/images/short.bin"

run "the maker's image, given relative" 0 "" PQ7R3_FIRMWARE_IMAGE=images/image.bin
root=$(cd "$(dirname "$script")/.." && pwd)
expected_log="make --no-print-directory setup
cmake -S . -B $work/run-dir -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPQ7R3_FIRMWARE_IMAGE=$work/images/image.bin (in $root)
cmake --build $work/run-dir --target pq7r3-updater -j 2 (in $root)
updater ran"
if [ "$(cat "$work/log")" != "$expected_log" ]; then
  echo "FAIL the maker's image: the steps were"
  sed 's/^/  log:      /' "$work/log"
  echo "$expected_log" | sed 's/^/  expected: /'
  fails=$((fails + 1))
fi

[ "$fails" -eq 0 ]
