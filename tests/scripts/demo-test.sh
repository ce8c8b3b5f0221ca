#!/bin/sh
# Runs scripts/demo (what make demo runs) with a stand-in for make and, as the updater, a
# small libusb client (dfu-util listing the controller), against the build's q7r3-sim.
# Usage: demo-test.sh <path of scripts/demo> <build folder with bin/q7r3-sim>
set -eu

script=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
build_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fails=0

mkdir "$work/bin"
# $1: the stand-in make's exit status.
make_fakes() {
  : >"$work/log"
  cat >"$work/bin/make" <<FAKE
#!/bin/sh
echo "make \$*" >>"$work/log"
exit $1
FAKE
  cat >"$work/bin/updater" <<FAKE
#!/bin/sh
echo "updater ran" >>"$work/log"
dfu-util -l
exit \${FAKE_UPDATER_EXIT:-0}
FAKE
  chmod +x "$work/bin"/*
}

fail() {
  echo "FAIL $name: $1"
  sed 's/^/  output: /' "$work/out"
  sed 's/^/  log:    /' "$work/log"
  fails=$((fails + 1))
  case_failed=1
}

passed() {
  [ "$case_failed" -eq 1 ] || echo "ok   $name"
}

# $1: case name, $2: expected exit status; the rest: the environment of the run.
run() {
  name=$1
  expected=$2
  case_failed=0
  shift 2
  set +e
  env -u DISPLAY -u WAYLAND_DISPLAY MAKE="$work/bin/make" BUILD_DIR="$build_dir" \
    PQ7R3_UPDATER="$work/bin/updater" "$@" sh "$script" >"$work/out" 2>&1
  rc=$?
  set -e
  if [ "$rc" -ne "$expected" ]; then
    fail "exit $rc (expected $expected)"
    return 1
  fi
  return 0
}

has() {
  grep -qF -- "$1" "$work/out" || fail "output lacks: $1"
}

make_fakes 0
if run "no display" 1; then
  has "needs a graphical display"
  has "neither DISPLAY nor WAYLAND_DISPLAY is set"
  [ ! -s "$work/log" ] || fail "built or ran something before refusing"
  passed
fi

make_fakes 0
if run "X display, SIM options" 0 DISPLAY=:fake SIM="--release 0025 --serial DEMO-7"; then
  grep -qx "make --no-print-directory build BUILD_DIR=$build_dir" "$work/log" || fail "did not build $build_dir first"
  grep -qx "updater ran" "$work/log" || fail "the updater did not run"
  has 'q7r3-sim: plugged in 2e4a:4b60 release 0025 serial "DEMO-7" (application mode)'
  has "Found Runtime: [2e4a:4b60] ver=0025"
  tail -n 1 "$work/out" | grep -q "^final application 2e4a:4b60 release 0025 " ||
    fail "does not end with the simulator's report"
  [ "$(grep -c 'plugged in' "$work/out")" -eq 1 ] || fail "more than one line names the controller"
  passed
fi

make_fakes 0
if run "Wayland display, the updater's exit status" 3 WAYLAND_DISPLAY=wayland-0 \
  FAKE_UPDATER_EXIT=3; then
  has "q7r3-sim report"
  passed
fi

make_fakes 2
if run "failed build" 2 DISPLAY=:fake; then
  grep -q "updater ran" "$work/log" && fail "ran the updater after a failed build"
  passed
fi

# The real program on an Xvfb of this test's own: the window comes up, SIGTERM (which the
# simulator hands on to the program) closes it, and the report ends the demo.
updater=$build_dir/bin/pq7r3-updater
if [ -x "$updater" ] && command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
  make_fakes 0
  name="the updater on Xvfb"
  case_failed=0
  Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$work/display" 2>/dev/null &
  xvfb=$!
  i=0
  while [ ! -s "$work/display" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
  display=:$(cat "$work/display")
  # A folder of its own for the single-instance lock: another updater of this user (a test
  # running beside this one) must not make this one step aside.
  mkdir -m 700 "$work/runtime"
  env -u WAYLAND_DISPLAY DISPLAY="$display" NO_AT_BRIDGE=1 XDG_RUNTIME_DIR="$work/runtime" \
    MAKE="$work/bin/make" BUILD_DIR="$build_dir" sh "$script" >"$work/out" 2>&1 &
  demo=$!
  if DISPLAY=$display timeout 60 xdotool search --sync --onlyvisible --name '^PQ7R3 Updater$' \
    >/dev/null; then
    DISPLAY=$display import -window root "$build_dir/demo-test-window.png" 2>/dev/null || true
  else
    fail "no window came up"
  fi
  kill -TERM "$demo" 2>/dev/null || true
  set +e
  wait "$demo"
  rc=$?
  set -e
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  [ "$rc" -eq 0 ] || fail "exit $rc after SIGTERM"
  has 'q7r3-sim: plugged in 2e4a:4b60 release 0026 serial "Q7R3-000123" (application mode)'
  tail -n 1 "$work/out" | grep -q "^final application 2e4a:4b60 release 0026 " ||
    fail "does not end with the simulator's report"
  passed
fi

[ "$fails" -eq 0 ]
