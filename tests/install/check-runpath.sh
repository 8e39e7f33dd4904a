#!/bin/sh
# Fails when a program's RPATH or RUNPATH holds an empty or relative entry. The
# dynamic loader takes an empty entry for the current directory, so a library
# dropped into the folder a program is started from would be loaded in place of
# the system's. Every entry must be an absolute path.
#
# Usage: check-runpath.sh CMAKE BUILD_DIR PROGRAM...
# Checks the PROGRAMs as built, then every ELF file that `cmake --install` puts
# into a scratch DESTDIR.
set -eu
cmake=$1
build=$2
shift 2

status=0
check() {
    readelf -d "$1" | awk -v file="$1" '
        /\((RPATH|RUNPATH)\)/ {
            list = $0
            sub(/^[^[]*\[/, "", list)
            sub(/\][ \t]*$/, "", list)
            n = split(list, entry, ":")
            if (n == 0) {
                printf "%s: empty search path\n", file
                bad = 1
            }
            for (i = 1; i <= n; ++i) {
                if (substr(entry[i], 1, 1) != "/") {
                    printf "%s: search path [%s] has the entry \"%s\", not an absolute path\n", file, list, entry[i]
                    bad = 1
                }
            }
        }
        END { exit bad }' || status=1
}

for program in "$@"; do
    check "$program"
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
DESTDIR="$scratch" "$cmake" --install "$build" --prefix /usr/local >/dev/null
installed=0
for file in $(find "$scratch" -type f); do
    if readelf -h "$file" >/dev/null 2>&1; then
        check "$file"
        installed=$((installed + 1))
    fi
done
if [ "$installed" -eq 0 ]; then
    echo "cmake --install put no program into $scratch" >&2
    status=1
fi
exit $status
