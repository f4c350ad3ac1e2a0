#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the Windows build (tools/windows/build.sh) under Wine, in a Wine prefix of its own in a
# temporary folder, on a display of its own (xvfb-run -a):
#  1. the test programs, QT_QPA_PLATFORM=offscreen, less the tests listed below with the reason
#     each cannot run under Wine;
#  2. korvex.exe against korvex-sim (on Linux) over TCP: identify, get, send and read, with the
#     simulator's trace, the parameter file and the record lines compared with the Linux
#     korvex's for the same steps;
#  3. korvex.exe over COM1, which Wine maps to a pseudo-terminal of korvex-sim;
#  4. the program in a real window from a folder whose name has a blank and non-ASCII letters:
#     it connects over TCP and over COM1, F11 runs GO, F12 stops it; screenshots;
#  5. the installer: silent install into the prefix, the installed program keeps its files in
#     %APPDATA%\Korvex2RefV48 when its folder takes none, the uninstaller removes it.
# Status 0 when everything that can run passed. KORVEX_WINDOWS_KEEP=1 keeps the temporary
# folder (screenshots in shots/); KORVEX_SHOT_DIR=DIR copies the screenshots there.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
win=${KORVEX_WINDOWS_BUILD:-$root/build-windows}
lin=${KORVEX_LINUX_BUILD:-$root/build}

if [ -z "${KORVEX_WINDOWS_IN_XVFB:-}" ]; then
  [ -x "$win/bin/korvex.exe" ] || { echo "no Windows build in $win: run tools/windows/build.sh" >&2; exit 2; }
  # the Linux programs the Windows ones are compared with
  if [ ! -x "$lin/bin/korvex" ] || [ ! -x "$lin/bin/korvex-sim" ]; then
    lin=$root/build-windows-linux
    cmake -S "$root" -B "$lin" -DCMAKE_BUILD_TYPE=Release -DKORVEX_TESTS=OFF -DKORVEX_BENCHMARKS=OFF >/dev/null
  fi
  nice -n 10 cmake --build "$lin" -j "${KORVEX_WINDOWS_JOBS:-12}" --target korvex korvex-sim >/dev/null || exit 2
  # closes a window as its close button does (where X11's headers are here)
  nice -n 10 cmake --build "$lin" --target x11-close >/dev/null 2>&1
  export KORVEX_LINUX_BUILD=$lin KORVEX_WINDOWS_IN_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

prefix=$("$here/third-party.sh" | tail -1)
tmp=$(mktemp -d /tmp/korvex-wine-XXXXXX)
shots=$tmp/shots
mkdir -p "$shots"
export WINEPREFIX=$tmp/wine WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mingw_dirs="$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)");/usr/x86_64-w64-mingw32/lib"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  [ -n "${inst_dir:-}" ] && chattr -i "$inst_dir" 2>/dev/null
  wineserver -k 2>/dev/null # this prefix's own server only
  if [ -n "${KORVEX_SHOT_DIR:-}" ]; then mkdir -p "$KORVEX_SHOT_DIR" && cp "$shots"/*.png "$KORVEX_SHOT_DIR"/ 2>/dev/null; fi
  if [ -n "${KORVEX_WINDOWS_KEEP:-}" ]; then echo "kept: $tmp"; else rm -rf "$tmp"; fi
}
trap cleanup EXIT

failed=0
ok() { echo "ok: $*"; }
bad() { echo "FAIL: $*"; failed=1; }
limit() { echo "not run under Wine: $*"; }

echo "== Wine prefix in $WINEPREFIX"
wineboot -i >/dev/null 2>&1
wineserver -w
# Windows paths the programs are given
winpath() { winepath -w "$1" 2>/dev/null; }

# ---------------------------------------------------------------------------
echo "== 1. the test programs"
# Tests that cannot run under Wine, and why. The serial tests of the programs drive the
# simulated sensor's pseudo-terminal inside the test process: Windows has none (the serial
# code of the Windows build runs against a real COM port in 3 and 4 instead).
serial="the simulated sensor's serial side is a pseudo-terminal, which Windows has not"
python="reads the file back with Python's csv module: no Python in the Wine prefix"
declare -A skip=(
  [test_calib]="Places/SearchSilence.StopsTheRunWhereTheSensorFellSilent/Pty*"
  [test_link]="Lines/Trace.*/Pty"
  [test_live]="Profile.OverRs232StaleBytesAreFlushedFirst:Profile.LateBytesAfterEachBlockAreDroppedAndTheProfileIsTheSensors:GoTest.ShowsWhatTheSensorSentOverEitherLink:GoTest.ShowsOnlyFramesTheSensorSentWhateverElseArrives:ChartExport.StripChartPictureAndDataInEveryFormat:ChartExport.GraphDataHasOneRowAPointNamedByItsPlot"
  [test_monrec]="Recording.TriggeredRecordHoldsTheStreamedPartsAndNothingElse:Recording.SerialFramesQueuedTogetherAreDroppedTheNextSingleFrameIsRecorded:Monitor.StrayBytesBetweenPartsAreDroppedAndEveryPartCounts:DataFormats.CsvFieldsReadBackByAnotherReader:CsvRecord.RecordReadsBackAcrossTheAutumnClockChange:DataFormats.DecimalPointWhateverTheLocale"
)
declare -A why=(
  [Places/SearchSilence.StopsTheRunWhereTheSensorFellSilent/Pty*]=$serial
  [Lines/Trace.*/Pty]=$serial
  [Profile.OverRs232StaleBytesAreFlushedFirst]=$serial
  [Profile.LateBytesAfterEachBlockAreDroppedAndTheProfileIsTheSensors]=$serial
  [GoTest.ShowsWhatTheSensorSentOverEitherLink]="$serial (one test for both links; GO over TCP runs in 4)"
  [GoTest.ShowsOnlyFramesTheSensorSentWhateverElseArrives]="$serial (one test for both links)"
  [ChartExport.StripChartPictureAndDataInEveryFormat]=$python
  [ChartExport.GraphDataHasOneRowAPointNamedByItsPlot]=$python
  [Recording.TriggeredRecordHoldsTheStreamedPartsAndNothingElse]=$serial
  [Recording.SerialFramesQueuedTogetherAreDroppedTheNextSingleFrameIsRecorded]=$serial
  [Monitor.StrayBytesBetweenPartsAreDroppedAndEveryPartCounts]=$serial
  [DataFormats.CsvFieldsReadBackByAnotherReader]=$python
  [CsvRecord.RecordReadsBackAcrossTheAutumnClockChange]=$python
  [DataFormats.DecimalPointWhateverTheLocale]="makes a locale with Linux's localedef"
)
for t in "${!skip[@]}"; do
  IFS=: read -ra names <<<"${skip[$t]}"
  for n in "${names[@]}"; do limit "$t $n: ${why[$n]}"; done
done
run_tests() { # program: runs it, prints its summary
  local t=$1 filter="*"
  [ -n "${skip[$t]:-}" ] && filter="-${skip[$t]}"
  (cd "$win/bin" && WINEPATH="$prefix/bin;$mingw_dirs" QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH="$prefix/plugins" \
    KORVEX_BIN_DIR="$(winpath "$win/bin")" timeout 900 nice -n 10 env -u DISPLAY wine "$t.exe" --gtest_filter="$filter" \
    >"$tmp/$t.log" 2>&1)
  echo "rc $?" >>"$tmp/$t.log"
}
programs=()
for exe in "$win"/bin/test_*.exe; do programs+=("$(basename "$exe" .exe)"); done
for t in "${programs[@]}"; do run_tests "$t" & done
wait
for t in "${programs[@]}"; do
  summary=$(grep -E '^\[  PASSED  \]' "$tmp/$t.log" | tail -1)
  if grep -q '^rc 0$' "$tmp/$t.log"; then
    ok "$t: $summary"
  else
    bad "$t: $(tail -1 "$tmp/$t.log")"
    grep -E '^\[  FAILED  \].*\(' "$tmp/$t.log" | sed 's/^/    /'
    cp "$tmp/$t.log" "$shots/" 2>/dev/null
  fi
done

# ---------------------------------------------------------------------------
start_sim() { # name args...: starts korvex-sim on Linux; sets sim_pid, sim_out
  local name=$1
  shift
  sim_out=$tmp/$name.sim.out
  "$KORVEX_LINUX_BUILD/bin/korvex-sim" --noise 0 --trace "$tmp/$name.sim.trace" "$@" >"$sim_out" 2>&1 &
  sim_pid=$!
  pids+=("$sim_pid")
  for _ in $(seq 1 50); do [ -s "$sim_out" ] && break; sleep 0.1; done
}
stop_sim() { kill "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null; }
# the trace's steps without their times
steps() { cut -c12- "$1" | grep -v '^NOTE'; }
wkorvex() { WINEPATH="$prefix/bin;$mingw_dirs" timeout 60 wine "$win/bin/korvex.exe" "$@"; }
lkorvex() { timeout 60 "$KORVEX_LINUX_BUILD/bin/korvex" "$@"; }
# Record lines without their date and time, the line ends kept
values() { cut -f3- "$1"; }

# A folder with a blank and letters outside any ANSI code page
cdrive=$WINEPREFIX/drive_c
files="$cdrive/Korvex Prüfung ΔΣ"
mkdir -p "$files"
wfiles='C:\Korvex Prüfung ΔΣ'

echo "== 2. korvex.exe over TCP, compared with the Linux korvex"
session() { # runner link out-dir out-dir-as-given
  local run=$1 link=$2 dir=$3 given=$4
  $run identify $link >"$dir/identify.txt" 2>&1 &&
    $run get $link -o "$given/Parameter.ini" &&
    $run send $link "$given/Parameter.ini" &&
    $run read $link --count 5 --interval 0.05 >"$dir/read.dat"
}
start_sim tcp-win --tcp 0
port=$(awk '/^tcp /{print $3; exit}' "$sim_out")
session wkorvex "--tcp 127.0.0.1:$port" "$files" "$wfiles" || bad "korvex.exe over TCP: $(cat "$files/identify.txt")"
stop_sim
mkdir -p "$tmp/linux"
start_sim tcp-linux --tcp 0
port=$(awk '/^tcp /{print $3; exit}' "$sim_out")
session lkorvex "--tcp 127.0.0.1:$port" "$tmp/linux" "$tmp/linux" || bad "the Linux korvex over TCP"
stop_sim
if cmp -s <(steps "$tmp/tcp-win.sim.trace") <(steps "$tmp/tcp-linux.sim.trace"); then
  ok "TCP: the simulator's trace of identify, get, send and read is the same for both ($(steps "$tmp/tcp-win.sim.trace" | wc -l) requests and answers)"
else
  bad "TCP: the simulator's traces differ"
  diff <(steps "$tmp/tcp-win.sim.trace") <(steps "$tmp/tcp-linux.sim.trace") | head -10
fi
if cmp "$files/Parameter.ini" "$tmp/linux/Parameter.ini"; then
  ok "the parameter file korvex.exe got into \"$wfiles\" is byte-identical to Linux's ($(wc -c <"$files/Parameter.ini") bytes, CR LF)"
else
  bad "the parameter files differ"
fi
if cmp <(values "$files/read.dat") <(values "$tmp/linux/read.dat") && [ "$(grep -c $'\r$' "$files/read.dat")" -eq 6 ] &&
  ! grep -q $'\r\r' "$files/read.dat"; then
  ok "korvex.exe read: header and 5 record lines, CR LF, byte-identical to Linux's but for date and time"
else
  bad "korvex.exe read differs from Linux's"
  od -c "$files/read.dat" | head -5
fi

echo "== 2b. korvex.exe publish to an MQTT broker (the Windows libmosquitto)"
if command -v mosquitto >/dev/null && command -v mosquitto_sub >/dev/null; then
  mqtt_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  printf 'listener %s 127.0.0.1\nallow_anonymous true\n' "$mqtt_port" >"$tmp/mosquitto.conf"
  mosquitto -c "$tmp/mosquitto.conf" >"$tmp/mosquitto.log" 2>&1 &
  broker=$!
  pids+=("$broker")
  sleep 0.5
  timeout 60 mosquitto_sub -h 127.0.0.1 -p "$mqtt_port" -t 'korvex/test/data' -C 3 >"$tmp/mqtt.txt" &
  sub=$!
  pids+=("$sub")
  sleep 0.5
  start_sim mqtt --tcp 0
  port=$(awk '/^tcp /{print $3; exit}' "$sim_out")
  wkorvex publish --tcp "127.0.0.1:$port" --mqtt "127.0.0.1:$mqtt_port" --topic korvex/test --count 3 --interval 0.1 \
    >"$tmp/publish.out" 2>&1
  pub_status=$?
  wait "$sub"
  stop_sim
  kill "$broker" 2>/dev/null
  if [ "$pub_status" = 0 ] && [ "$(grep -c '"GF"' "$tmp/mqtt.txt")" -eq 3 ]; then
    ok "korvex.exe published 3 frames as JSON on korvex/test/data"
  else
    bad "korvex.exe publish: status $pub_status, $(wc -l <"$tmp/mqtt.txt") messages; $(tail -2 "$tmp/publish.out")"
  fi
else
  limit "korvex publish: no mosquitto broker here (Debian mosquitto, mosquitto-clients)"
fi

# ---------------------------------------------------------------------------
echo "== 3. korvex.exe over COM1, a pseudo-terminal of korvex-sim"
map_com1() { # device: Wine's COM1 is the device from the next start of this prefix's server
  wine reg add 'HKLM\Software\Wine\Ports' /v COM1 /d "$1" /f >/dev/null 2>&1
  wineserver -k 2>/dev/null
  wineserver -w
}
start_sim com-win --pty
pty=$(head -1 "$sim_out")
map_com1 "$pty"
wkorvex identify --com 1 --trace "$files/com.trace" >"$tmp/com-identify.txt" 2>&1
com_status=$?
stop_sim
[ "$(readlink "$WINEPREFIX/dosdevices/com1")" = "$pty" ] && ok "COM1 is $pty"
if [ "$com_status" = 0 ]; then
  ok "korvex.exe identify over COM1: $(cat "$tmp/com-identify.txt")"
elif grep -q "ANSWER   cmd   7" "$tmp/com-win.sim.trace" && grep -q "TIMEOUT" "$files/com.trace"; then
  # The request arrived byte-exact; the sensor's answer never reached the program.
  start_sim com-linux --pty
  KORVEX_COM1=$(head -1 "$sim_out") lkorvex identify --com 1 >/dev/null 2>&1
  stop_sim
  if cmp -s <(steps "$tmp/com-win.sim.trace" | grep REQUEST) <(steps "$tmp/com-linux.sim.trace" | grep REQUEST | head -2); then
    ok "COM1: korvex.exe opened the port and its requests reached the simulator byte-exact"
  else
    bad "COM1: korvex.exe's requests differ from Linux's"
  fi
  limit "COM1: Wine 8.0 completes no WaitCommEvent(EV_RXCHAR) on a pseudo-terminal (TIOCGICOUNT and TIOCMGET fail there): the simulator's answer never reaches the program"
else
  bad "korvex.exe over COM1: $(cat "$tmp/com-identify.txt")"
fi

# ---------------------------------------------------------------------------
echo "== 4. the program in a window"
program="$cdrive/Korvex Prüfung ΔΣ/Program"
mkdir -p "$program"
unzip -q -o "$win"/Korvex2RefV48-*-win64.zip -d "$tmp/zip"
cp -r "$tmp"/zip/Korvex2RefV48-*-win64/. "$program/"
title="KORVEX-2DEV-Rerer V4.8" # the main window's title
wait_window() { # seconds: prints the id of the program's main window
  local until=$(($(date +%s) + $1)) id
  while [ "$(date +%s)" -lt "$until" ]; do
    id=$(xdotool search --onlyvisible --name "^$title" 2>/dev/null | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.5
  done
  return 1
}
close_window() { # id: as the window's close button (WM_DELETE_WINDOW), Alt+F4 without the tool
  if [ -x "$KORVEX_LINUX_BUILD/bin/x11-close" ]; then
    "$KORVEX_LINUX_BUILD/bin/x11-close" "$1"
  else
    xdotool key --window "$1" alt+F4
  fi
}
ended() { # pid seconds: 0 when the process ended within the time
  local i
  for i in $(seq 1 $(($2 * 4))); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.25; done
  return 1
}
requests() { grep -c "REQUEST  cmd *$2 " "$1" 2>/dev/null || true; }
window_run() { # name settings-file-text [com]: starts the program, GO, screenshot, end
  local name=$1 trace=$tmp/$1.sim.trace com=${3:-} prog id running stopped
  printf "$2" >"$program/ComSettings.cfg"
  (cd "$program" && exec wine Korvex2RefV48.exe >"$tmp/$name.out" 2>&1) &
  prog=$!
  pids+=("$prog")
  if ! id=$(wait_window 60); then
    bad "$name: no window titled $title"
    import -window root "$shots/$name-nowindow.png" 2>/dev/null
    return
  fi
  for _ in $(seq 1 150); do [ "$(requests "$trace" 4)" -ge 31 ] && break; sleep 0.2; done
  if [ -n "$com" ] && [ "$(requests "$trace" 7)" -ge 1 ] && [ "$(requests "$trace" 4)" -eq 0 ]; then
    limit "$name: the identification request reached the simulator, its answer not the program (Wine 8.0 and pseudo-terminals, see 3)"
    import -window root "$shots/$name-start.png" 2>/dev/null
  elif [ "$(requests "$trace" 7)" -lt 1 ] || [ "$(requests "$trace" 4)" -lt 31 ]; then
    bad "$name: no identification and teach table at start ($(requests "$trace" 7) and $(requests "$trace" 4) requests)"
    import -window root "$shots/$name-start.png" 2>/dev/null
  else
    ok "$name: connected, identified the sensor and read its 31 teach rows"
    xdotool windowactivate --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
    sleep 0.5
    xdotool key F11
    sleep 3
    running=$(requests "$trace" 5)
    import -window root "$shots/$name-go.png"
    xdotool key F12
    sleep 1
    stopped=$(requests "$trace" 5)
    sleep 1
    if [ "$running" -ge 5 ] && [ "$(requests "$trace" 5)" -eq "$stopped" ]; then
      ok "$name: F11 ran GO ($running data requests in 3 s), F12 stopped it"
    else
      bad "$name: GO: $running data requests in 3 s, $stopped then $(requests "$trace" 5) after F12"
    fi
  fi
  close_window "$id"
  if ended "$prog" 20; then
    ok "$name: closing the main window ended the program"
  else
    bad "$name: still running after its window was closed"
    kill "$prog"
  fi
}
start_sim window-tcp --tcp 0
port=$(awk '/^tcp /{print $3; exit}' "$sim_out")
window_run window-tcp "1\r\n1\r\n1\r\n127.0.0.1\r\n$port\r\n"
stop_sim
if ls "$program"/Events-*.log >/dev/null 2>&1; then
  ok "the program kept its files in its own folder \"$wfiles\\Program\" (writable): $(cd "$program" && ls Events-*.log)"
else
  bad "no event log in the program's own folder"
fi
start_sim window-com --pty
map_com1 "$(head -1 "$sim_out")"
window_run window-com "0\r\n1\r\n1\r\n127.0.0.1\r\n1\r\n" com
stop_sim

# ---------------------------------------------------------------------------
echo "== 5. the installer"
installer=$(ls "$win"/Korvex2RefV48-*-win64.exe | head -1)
inst_dir="$cdrive/Program Files/Korvex2RefV48"
appdata="$cdrive/users/$(whoami)/AppData/Roaming/Korvex2RefV48"
if ! timeout 300 wine "$installer" /S >"$tmp/install.out" 2>&1; then
  bad "the installer failed: $(tail -3 "$tmp/install.out")"
elif [ ! -f "$inst_dir/Korvex2RefV48.exe" ] || [ ! -f "$inst_dir/Uninstall.exe" ]; then
  bad "the installer left no program or uninstaller in C:\\Program Files\\Korvex2RefV48"
else
  ok "silent install into C:\\Program Files\\Korvex2RefV48 with its uninstaller"
  menu=$(find "$cdrive/ProgramData/Microsoft/Windows/Start Menu" "$cdrive/users" -iname 'Korvex2RefV48*.lnk' 2>/dev/null | head -1)
  [ -n "$menu" ] && ok "Start-menu entry: ${menu#"$cdrive"/}" || bad "no Start-menu entry"
  # As under C:\Program Files for a user: the folder takes no file (Wine has no access
  # rights of its own; the Linux immutable flag stands in for them).
  if chattr +i "$inst_dir" 2>/dev/null; then
    start_sim installed --tcp 0
    port=$(awk '/^tcp /{print $3; exit}' "$sim_out")
    mkdir -p "$appdata"
    printf "1\r\n1\r\n1\r\n127.0.0.1\r\n$port\r\n" >"$appdata/ComSettings.cfg"
    (cd "$cdrive" && exec wine "C:\\Program Files\\Korvex2RefV48\\Korvex2RefV48.exe" >"$tmp/installed.out" 2>&1) &
    prog=$!
    pids+=("$prog")
    if id=$(wait_window 60); then
      for _ in $(seq 1 150); do [ "$(requests "$tmp/installed.sim.trace" 4)" -ge 31 ] && break; sleep 0.2; done
      import -window root "$shots/installed.png"
      [ "$(requests "$tmp/installed.sim.trace" 4)" -ge 31 ] &&
        ok "the installed program started and connected with the settings in %APPDATA%\\Korvex2RefV48" ||
        bad "the installed program did not connect with the settings in %APPDATA%"
      close_window "$id"
    else
      bad "the installed program showed no window"
    fi
    ended "$prog" 20 || { bad "the installed program still runs after its window was closed"; kill "$prog"; }
    stop_sim
    chattr -i "$inst_dir"
    rm -f "$appdata/ComSettings.cfg" # the test's own
    ls "$appdata" >"$tmp/appdata.txt"
    ls "$appdata"/Events-*.log >/dev/null 2>&1 && ok "%APPDATA%\\Korvex2RefV48 holds $(tr '\n' ' ' <"$tmp/appdata.txt")" ||
      bad "the program kept nothing in %APPDATA%\\Korvex2RefV48 ($(cat "$tmp/appdata.txt"))"
    ! ls "$inst_dir"/Events-*.log "$inst_dir"/*.cfg >/dev/null 2>&1 ||
      bad "files were written into the program's folder"
  else
    limit "the read-only program folder: chattr +i is not allowed here"
  fi
  timeout 300 wine "$inst_dir/Uninstall.exe" /S >"$tmp/uninstall.out" 2>&1
  for _ in $(seq 1 60); do [ -e "$inst_dir/Korvex2RefV48.exe" ] || break; sleep 0.5; done # it runs on from a copy
  [ ! -e "$inst_dir/Korvex2RefV48.exe" ] && ok "the uninstaller removed the program" || bad "the program is still there after the uninstaller"
fi

echo
ls "$shots"/*.png 2>/dev/null | sed 's/^/screenshot: /'
[ "$failed" = 0 ] && echo "all passed" || echo "some FAILED"
exit "$failed"
