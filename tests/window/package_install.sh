#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: made by CPack from this build, unpacked into a scratch root
# with dpkg -x, it holds the program with its resource file and logos in one folder,
# korvex-sim, the desktop entry and the icon, and no test or benchmark. Started
# through its link in usr/bin by a user who cannot write to the program's folder,
# the installed program reads its settings from the per-user data folder, connects
# to the installed korvex-sim, and ends with status 0 when its window is closed.
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/lib.bash"
BUILD=$(cd "$BIN/.." && pwd)
command -v dpkg-deb > /dev/null || { echo "no dpkg-deb here: skipped"; exit 0; }
run_in_xvfb "$0" "$@"
app="Korvex2RefV48"

scratch=$(mktemp -d)
chmod 755 "$scratch"
trap 'kill ${sim:-} ${prog:-} 2>/dev/null; rm -rf "$scratch"' EXIT
cpack --config "$BUILD/CPackConfig.cmake" -B "$scratch/pkg" > "$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack did not make the package"; }
deb=$(ls "$scratch"/pkg/*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "no .deb made"
root="$scratch/root"
dpkg -x "$deb" "$root" || fail "dpkg -x failed"
chmod 755 "$root"

# contents and dependencies
for f in usr/lib/korvex2refv48/$app usr/lib/korvex2refv48/$app.uir usr/bin/$app usr/bin/korvex-sim usr/bin/korvex \
  usr/lib/systemd/system/korvex-publish@.service usr/share/doc/korvex2refv48/examples/korvex-publish.conf \
  usr/share/applications/korvex2refv48.desktop usr/share/icons/hicolor/scalable/apps/korvex2refv48.svg; do
  [ -e "$root/$f" ] || fail "the package lacks $f"
done
ls "$root"/usr/lib/korvex2refv48/logo_*.png > /dev/null 2>&1 || fail "the package lacks the logos"

# the documents a packager expects: copyright, changelog, manual pages, icons at the usual sizes
doc=usr/share/doc/korvex2refv48
for f in $doc/copyright $doc/changelog.gz; do [ -s "$root/$f" ] || fail "the package lacks $f"; done
gzip -t "$root/$doc/changelog.gz" || fail "$doc/changelog.gz is not gzip"
zcat "$root/$doc/changelog.gz" | head -1 | grep -q "^korvex2refv48 ($(dpkg-deb -f "$deb" Version))" ||
  fail "the changelog does not start with this version"
for page in korvex korvex-sim $app; do
  f="$root/usr/share/man/man1/$page.1.gz"
  [ -s "$f" ] || fail "the package lacks the manual page of $page"
  MANPATH="$root/usr/share/man" MANWIDTH=100 timeout 60 man "$page" 2> "$scratch/man.err" | grep -q "^NAME" ||
    { cat "$scratch/man.err" >&2; fail "man $page shows no page"; }
done
MANPATH="$root/usr/share/man" MANWIDTH=100 timeout 60 man korvex | grep -q "COMMAND: GET" || fail "man korvex lacks the commands"
for size in 16 22 24 32 48 64 128 256; do
  icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/korvex2refv48.png"
  [ -s "$icon" ] || fail "the package lacks the ${size}x${size} icon"
  file "$icon" | grep -q "PNG image data, $size x $size" || fail "the ${size}x${size} icon is $(file -b "$icon")"
done

# the licence: GPL-3.0-or-later, its text in the source, named in copyright for the program
# and the libraries it links, said by each program's --version (the window program's with
# no display: it answers before the windowing platform starts)
SRC=$(cd "$HERE/../.." && pwd)
[ -s "$SRC/LICENSE" ] || fail "the source has no LICENSE"
head -2 "$SRC/LICENSE" | grep -q "GNU GENERAL PUBLIC LICENSE" && grep -q "Version 3, 29 June 2007" "$SRC/LICENSE" ||
  fail "LICENSE is not the GNU GPL version 3"
if [ -f /usr/share/common-licenses/GPL-3 ]; then
  cmp -s "$SRC/LICENSE" /usr/share/common-licenses/GPL-3 || fail "LICENSE differs from the GPL-3 text"
fi
copyright="$root/$doc/copyright"
head -1 "$copyright" | grep -q "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ||
  fail "copyright is not machine-readable"
awk '/^Files: \*$/{f=1; next} f && /^License:/{print; exit}' "$copyright" | grep -q "^License: GPL-3.0-or-later$" ||
  fail "copyright does not name GPL-3.0-or-later for the program's files"
for part in "QCustomPlot.*GPL-3.0" "Qt 6.*LGPL-3.0" "libmosquitto.*EPL-2.0 or EDL-1.0" "GoogleTest (BSD-3-Clause)"; do
  grep -q "$part" "$copyright" || fail "copyright does not name $part"
done
for program in korvex korvex-sim $app; do
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$root/usr/bin/$program" --version 2>&1)
  status=$?
  [ "$status" = 0 ] || fail "$program --version: status $status: $out"
  [ "$(echo "$out" | head -1)" = "$program $(dpkg-deb -f "$deb" Version)" ] || fail "$program --version: $out"
  echo "$out" | grep -q "^License GPL-3.0-or-later: GNU GPL version 3 or later" || fail "$program --version: $out"
done
MANPATH="$root/usr/share/man" MANWIDTH=100 timeout 60 man korvex > "$scratch/korvex.man" 2>&1
for section in "TOPICS AND PAYLOAD" "THE SERVICE" FILES COPYRIGHT "/etc/korvex/NAME.conf"; do
  grep -q "$section" "$scratch/korvex.man" || fail "man korvex lacks $section"
done
MANPATH="$root/usr/share/man" MANWIDTH=100 timeout 60 man $app > "$scratch/app.man" 2>&1
for f in "Events-YYYY-MM-DD.log" Reconnect.cfg $app.lock COPYRIGHT; do
  grep -q -- "$f" "$scratch/app.man" || fail "man $app lacks $f"
done

# hardened as Debian builds: every installed program passes hardening-check. Control-flow
# protection is marked only when every object linked in carries the mark: a C library
# whose start files lack it (Debian 12's) leaves it out of every program, Debian's own too.
if command -v hardening-check > /dev/null; then
  cet=()
  crt=$(gcc -print-file-name=Scrt1.o 2>/dev/null)
  [ -f "$crt" ] && ! readelf -n "$crt" 2>/dev/null | grep -q "x86 feature: IBT, SHSTK" && cet=(--nocfprotection)
  for program in usr/lib/korvex2refv48/$app usr/bin/korvex usr/bin/korvex-sim; do
    hardening-check "${cet[@]}" "$root/$program" > "$scratch/hardening.log" 2>&1 ||
      { cat "$scratch/hardening.log" >&2; fail "hardening-check: $program"; }
  done
  # the protection is in the code all the same: function entries are marked as branch targets
  [ ${#cet[@]} -eq 0 ] || [ "$(objdump -d "$root/usr/bin/korvex" | grep -c endbr64)" -gt 100 ] ||
    fail "korvex holds no branch-target marks: built without -fcf-protection"
fi

# Debian's own check: no error; warnings are printed for the log and kept at none
command -v lintian > /dev/null || fail "no lintian here (tools/install-deps.sh installs it)"
SECONDS=0
timeout 240 lintian --fail-on error,warning "$deb" > "$scratch/lintian.log" 2>&1 ||
  { cat "$scratch/lintian.log" >&2; fail "lintian found errors or warnings, or did not end (${SECONDS} s)"; }
echo "lintian: no error, no warning (${SECONDS} s)"
# and, told everything, no word about hardening: of the programs or of the unit
timeout 240 lintian -I --pedantic "$deb" > "$scratch/lintian-all.log" 2>&1
if grep -E "hardening" "$scratch/lintian-all.log" >&2; then fail "lintian -I --pedantic names hardening"; fi
[ -L "$root/usr/bin/$app" ] || fail "usr/bin/$app is not a link to the program's folder"
contents=$(dpkg-deb -c "$deb")
if echo "$contents" | grep -qE '/(test_|bench_|x11-close|ui_fixture)'; then fail "a test or benchmark is in the package"; fi
depends=$(dpkg-deb -f "$deb" Depends)
for d in libqt6core6 libqt6widgets6 libqt6serialport6 libqt6uitools6 libqcustomplot2.1-qt6 libmosquitto1 qt6-qpa-plugins; do
  echo "$depends" | grep -q "$d" || fail "Depends lacks $d: $depends"
done
grep -q "^Exec=$app" "$root/usr/share/applications/korvex2refv48.desktop" || fail "desktop entry does not start $app"

# the publisher's unit runs korvex publish with the variables of the example settings, which
# korvex takes: with the sensor's link put in, only the example's broker is missing
unit="$root/usr/lib/systemd/system/korvex-publish@.service"
grep -q '^EnvironmentFile=/etc/korvex/%i.conf$' "$unit" || fail "the unit does not read /etc/korvex/NAME.conf"
grep -q '^ExecStart=/usr/bin/korvex publish \$KORVEX_LINK \$KORVEX_BROKER \$KORVEX_OPTIONS$' "$unit" ||
  fail "the unit does not start korvex publish with the settings' variables"

# a user who cannot write to the program's folder: nobody when we are root
home="$scratch/home"
mkdir -p "$home"
run_as=()
if [ "$(id -u)" -eq 0 ]; then
  chown -R 65534:65534 "$home"
  cp "${XAUTHORITY:-/dev/null}" "$scratch/xauth" 2>/dev/null && chmod 644 "$scratch/xauth"
  run_as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
else
  chmod -R a-w "$root/usr/lib/korvex2refv48"
fi
data="$home/.local/share/$app"

"$root/usr/bin/korvex-sim" --tcp 0 --trace "$scratch/sim.trace" > "$scratch/sim.out" 2>&1 &
sim=$!
for _ in $(seq 1 50); do grep -q '^tcp ' "$scratch/sim.out" 2>/dev/null && break; sleep 0.1; done
port=$(awk '/^tcp /{print $3; exit}' "$scratch/sim.out")
[ -n "$port" ] || fail "the installed korvex-sim did not report its port"
conf_out=$(
  source "$root/usr/share/doc/korvex2refv48/examples/korvex-publish.conf"
  KORVEX_LINK="--tcp 127.0.0.1:$port"
  # shellcheck disable=SC2086 # split at blanks, as systemd does
  "$root/usr/bin/korvex" publish $KORVEX_LINK $KORVEX_BROKER $KORVEX_OPTIONS 2>&1
  echo "status $?"
)
echo "$conf_out" | grep -q "^korvex: cannot connect to the broker broker.plant.local:1883: " ||
  fail "korvex publish with the example settings: $conf_out"
echo "$conf_out" | grep -q "^status 1$" || fail "korvex publish with the example settings: $conf_out"
"${run_as[@]}" mkdir -p "$data"
printf '1\r\n1\r\n1\r\n127.0.0.1\r\n%s\r\n' "$port" | "${run_as[@]}" tee "$data/ComSettings.cfg" > /dev/null

env HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR= XAUTHORITY="$scratch/xauth" \
  "${run_as[@]}" "$root/usr/bin/$app" > "$scratch/out.log" 2>&1 &
prog=$!
win=$(wait_window "$title" 20) || { cat "$scratch/out.log" >&2; fail "no window titled '$title'"; }
for _ in $(seq 1 100); do grep -q "REQUEST  cmd *7 " "$scratch/sim.trace" 2>/dev/null && break; sleep 0.1; done
grep -q "REQUEST  cmd *7 " "$scratch/sim.trace" || fail "no identification: the settings in $data were not read"
[ -n "${KORVEX_SHOT_DIR:-}" ] && import -window root "$KORVEX_SHOT_DIR/installed.png"
"$BIN/x11-close" "$win"
wait_exit "$prog" 20
status=$EXIT_STATUS
[ "$status" = "0" ] || { cat "$scratch/out.log" >&2; fail "exit status after closing the main window: $status"; }
extra=$(ls "$root/usr/lib/korvex2refv48" | grep -vE "^($app|$app\.uir|logo_.*\.png)\$")
[ -z "$extra" ] || fail "the program wrote into its installed folder: $extra"
echo "ok: $(basename "$deb"), $(stat -c %s "$deb") bytes"
