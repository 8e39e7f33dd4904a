#!/bin/sh
# Installs the Debian 12 packages that building, running and testing need.
# Runs as root, or through sudo for anyone else.
set -eu
# One package a line, so that additions stay apart.
packages="
cmake
g++
make
pkg-config
qt6-base-dev
qt6-serialport-dev
libgl-dev
libgtest-dev
libgmock-dev
libbenchmark-dev
python3
clang-format
fonts-dejavu-core
fonts-liberation2
locales
"
missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
$sudo apt-get update -qq
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
