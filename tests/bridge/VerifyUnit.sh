#!/bin/sh
# The bridge's service unit through systemd's own checker.
# Usage: VerifyUnit.sh UNIT BRIDGE MANPAGE
# The unit's program is pointed at the built BRIDGE and its documentation found in the built
# MANPAGE, since the installed ones may not be there yet; everything else is checked as it
# will be installed. Any remark counts as a failure.
set -eu
unit=$1
bridge=$2
manpage=$3
if ! command -v systemd-analyze >/dev/null 2>&1; then
    echo "systemd-analyze is not installed here: the unit is not checked"
    exit 77
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
sed "s|^ExecStart=[^ ]*|ExecStart=$bridge|" "$unit" >"$dir/rxp4417-bridge@.service"
mkdir -p "$dir/man/man1"
cp "$manpage" "$dir/man/man1/"
if ! remarks=$(MANPATH=$dir/man systemd-analyze verify "$dir/rxp4417-bridge@.service" 2>&1) ||
    [ -n "$remarks" ]; then
    printf '%s\n' "$remarks"
    exit 1
fi
echo "systemd-analyze verify: no remarks"
