#!/bin/sh
# scripts/install-deps.sh against stand-ins for dpkg-query, id, apt-get and sudo,
# so that what it asks for, and of whom, is seen without installing anything.
set -eu
script=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fake="$scratch/bin"
mkdir "$fake"
ln -s "$(command -v grep)" "$fake/grep"

cat >"$fake/dpkg-query" <<'FAKE'
#!/bin/sh
for package; do :; done
case " $MISSING " in *" $package "*) exit 1 ;; esac
printf 'install ok installed'
FAKE
cat >"$fake/id" <<'FAKE'
#!/bin/sh
echo "$FAKE_UID"
FAKE
cat >"$fake/apt-get" <<'FAKE'
#!/bin/sh
echo "apt-get $*" >>"$LOG"
FAKE
cat >"$scratch/sudo" <<'FAKE'
#!/bin/sh
printf 'sudo ' >>"$LOG"
"$@"
FAKE
chmod +x "$fake/dpkg-query" "$fake/id" "$fake/apt-get" "$scratch/sudo"

failures=0
# check NAME MISSING UID WITH_SUDO EXPECTED_EXIT EXPECTED_LOG EXPECTED_STDERR
check() {
    name=$1
    rm -f "$scratch/log" "$fake/sudo"
    touch "$scratch/log"
    [ "$4" = yes ] && cp "$scratch/sudo" "$fake/sudo"
    status=0
    env -i PATH="$fake" MISSING="$2" FAKE_UID="$3" LOG="$scratch/log" \
        /bin/sh "$script" >"$scratch/out" 2>"$scratch/err" || status=$?
    log=$(cat "$scratch/log")
    errors=$(cat "$scratch/err")
    if [ "$status" != "$5" ] || [ "$log" != "$6" ] || [ "$errors" != "$7" ] || [ -s "$scratch/out" ]; then
        echo "FAILED: $name: exit $status (expected $5)"
        echo "  apt-get calls: $log"
        echo "  expected:      $6"
        echo "  stderr: $errors"
        echo "  expected: $7"
        failures=$((failures + 1))
    else
        echo "ok: $name"
    fi
}

options="-y -qq --no-install-recommends"
check "nothing missing needs no root and no sudo" "" 1000 no 0 "" ""
check "root installs what is missing" "cmake g++" 0 no 0 \
    "apt-get update -qq
apt-get install $options cmake g++" ""
check "a user with sudo installs through it" "cmake" 1000 yes 0 \
    "sudo apt-get update -qq
sudo apt-get install $options cmake" ""
# The same line as the script runs itself: without the recommended packages, which
# would add a hundred more.
check "a user without sudo is told what to run as root" "cmake g++" 1000 no 1 "" \
    "install-deps.sh: these Debian packages are missing: cmake g++
install them as root (su -), then run this script again:
    apt-get install --no-install-recommends cmake g++"
[ "$failures" -eq 0 ]
