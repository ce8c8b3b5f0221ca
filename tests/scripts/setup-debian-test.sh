#!/bin/sh
# Runs scripts/setup-debian against stand-ins for dpkg-query, apt-get, id and sudo (one that
# resets the environment as sudo does) and checks what it asks apt for.
# Usage: setup-debian-test.sh <path of setup-debian>
set -eu

script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fails=0

# $1: packages dpkg-query calls missing, $2: user id, $3: "sudo" to provide sudo.
make_fakes() {
  rm -rf "$work/bin" "$work/log"
  mkdir "$work/bin"
  : >"$work/log"
  cat >"$work/bin/dpkg-query" <<FAKE
#!/bin/sh
for pkg; do :; done
case " $1 " in
  *" \$pkg "*) exit 1 ;;
esac
printf 'install ok installed'
FAKE
  cat >"$work/bin/apt-get" <<FAKE
#!/bin/sh
echo "apt-get \$* [DEBIAN_FRONTEND=\${DEBIAN_FRONTEND:-unset}]" >>"$work/log"
FAKE
  printf '#!/bin/sh\necho %s\n' "$2" >"$work/bin/id"
  if [ "$3" = sudo ]; then
    cat >"$work/bin/sudo" <<FAKE
#!/bin/sh
echo "sudo" >>"$work/log"
exec /usr/bin/env -i PATH="$work/bin" "\$@"
FAKE
  fi
  ln -s /usr/bin/env "$work/bin/env"
  chmod +x "$work/bin"/*
}

# $1: case name, $2: expected exit code, $3: expected log.
check() {
  set +e
  /usr/bin/env -i PATH="$work/bin" /bin/sh "$script" >"$work/out" 2>&1
  rc=$?
  set -e
  log=$(cat "$work/log")
  if [ "$rc" -ne "$2" ] || [ "$log" != "$3" ]; then
    echo "FAIL $1: exit $rc (expected $2)"
    echo "  apt log:  $log"
    echo "  expected: $3"
    sed 's/^/  output: /' "$work/out"
    fails=$((fails + 1))
  else
    echo "ok   $1"
  fi
}

make_fakes "" 1000 sudo
check "nothing missing: apt is not asked" 0 ""

make_fakes "xdotool dfu-util" 1000 sudo
check "a user: sudo, lists refreshed, only the missing packages, non-interactive" 0 "sudo
apt-get update -qq [DEBIAN_FRONTEND=unset]
sudo
apt-get install -y -qq --no-install-recommends dfu-util xdotool [DEBIAN_FRONTEND=noninteractive]"

make_fakes "dfu-util" 0 sudo
check "root: no sudo" 0 "apt-get update -qq [DEBIAN_FRONTEND=unset]
apt-get install -y -qq --no-install-recommends dfu-util [DEBIAN_FRONTEND=noninteractive]"

make_fakes "dfu-util" 1000 none
check "a user without sudo: a clear refusal" 1 ""
grep -q "run this as root or install sudo" "$work/out" || {
  echo "FAIL no refusal message"
  fails=$((fails + 1))
}

[ "$fails" -eq 0 ]
