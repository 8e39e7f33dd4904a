#!/bin/sh
# The installed tree, staged in a temporary folder: every program has a manual
# page that man reads without a warning and every page a program; a service
# starts an installed program; each desktop entry passes desktop-file-validate,
# starts an installed program, names an installed icon, scalable and 48 px, and
# opens only types of file that an installed MIME package defines, which
# update-mime-database reads without a complaint.
set -eu
build=$1
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null
root=$stage/usr
status=0
complain() {
    echo "$*" >&2
    status=1
}

for program in "$root"/bin/*; do
    name=$(basename "$program")
    page=$root/share/man/man1/$name.1.gz
    if [ ! -f "$page" ]; then
        complain "$name: no manual page"
        continue
    fi
    # As lintian reads a page: every warning of the formatter counts.
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || complain "$name.1: $warnings"
done
for page in "$root"/share/man/man1/*.1.gz; do
    name=$(basename "$page" .1.gz)
    [ -x "$root/bin/$name" ] || complain "$name.1.gz: no program of that name is installed"
done

# A service names its program where the installation put it, whatever the prefix.
for unit in "$root"/lib/systemd/system/*.service; do
    [ -e "$unit" ] || continue
    program=$(sed -n 's/^ExecStart=[-@:+!]*\([^ ]*\).*/\1/p' "$unit")
    [ -x "$stage$program" ] || complain "$(basename "$unit"): ExecStart=$program is not installed"
done

for desktop in "$root"/share/applications/*.desktop; do
    entry=$(basename "$desktop")
    desktop-file-validate "$desktop" || status=1
    command=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
    [ -x "$root/bin/$command" ] || complain "$entry: Exec=$command is not an installed program"
    icon=$(sed -n 's/^Icon=//p' "$desktop")
    [ -n "$icon" ] || complain "$entry: no Icon="
    [ -f "$root/share/icons/hicolor/scalable/apps/$icon.svg" ] || complain "no scalable icon $icon.svg"
    png=$root/share/icons/hicolor/48x48/apps/$icon.png
    file "$png" | grep -q "PNG image data, 48 x 48," || complain "$png: not a 48 x 48 PNG"
    # Every type of file it opens is one an installed MIME package defines.
    for type in $(sed -n 's/^MimeType=//p' "$desktop" | tr ';' ' '); do
        grep -qs "<mime-type type=\"$type\">" "$root"/share/mime/packages/*.xml ||
            complain "$entry: MimeType=$type is defined by no installed MIME package"
    done
done
[ -f "$root/share/applications/rxp4417-monitor.desktop" ] || complain "no desktop entry for the monitor"
[ -f "$root/share/applications/rxp4417-trends.desktop" ] || complain "no desktop entry for the trends window"

# The MIME packages are what update-mime-database reads, and it knows a timed
# capture by its first line.
for package in "$root"/share/mime/packages/*.xml; do
    [ -e "$package" ] || continue
    xmllint --noout "$package" || complain "$(basename "$package"): not well-formed XML"
done
mime=$stage/mime
mkdir -p "$mime/packages"
cp "$root"/share/mime/packages/*.xml "$mime/packages/"
# A folder in the data path, or it says so on standard error.
XDG_DATA_HOME=$stage XDG_DATA_DIRS=$stage update-mime-database "$mime" 2>"$stage/mime.log" || complain "update-mime-database: $(cat "$stage/mime.log")"
[ ! -s "$stage/mime.log" ] || complain "update-mime-database: $(cat "$stage/mime.log")"
grep -qx "application/x-rxp4417-capture" "$mime/types" ||
    complain "the MIME database made from the packages has no application/x-rxp4417-capture"
exit $status
