#!/bin/sh
# Installs the Debian 12 packages that building, running and testing need.
# Needs no root when nothing is missing; otherwise runs apt-get as root, through
# sudo for anyone else, or, without sudo, says what to install.
set -eu
# One package a line, so that additions stay apart.
packages="
cmake
g++
binutils
make
pkg-config
qt6-base-dev
qt6-serialport-dev
qt6-charts-dev
libqt6opengl6-dev
qt6-svg-dev
libgl-dev
libgtest-dev
libgmock-dev
libbenchmark-dev
python3
python3-jinja2
clang-format
clang
libclang-rt-14-dev
fonts-dejavu-core
fonts-liberation2
locales
help2man
librsvg2-bin
man-db
desktop-file-utils
shared-mime-info
libxml2-utils
file
dpkg-dev
lintian
xvfb
x11-utils
strace
mosquitto
mosquitto-clients
libmosquitto-dev
openssl
systemd
systemd-container
debootstrap
dbus-daemon
"
missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
    sudo=""
elif command -v sudo >/dev/null 2>&1; then
    sudo="sudo"
else
    echo "install-deps.sh: these Debian packages are missing:$missing" >&2
    echo "install them as root (su -), then run this script again:" >&2
    echo "    apt-get install --no-install-recommends$missing" >&2
    exit 1
fi
$sudo apt-get update -qq
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
