#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The publisher's systemd unit, checked without a running systemd: systemd-analyze
# verifies it and rates its exposure offline (at most 2.5), and the command it starts,
# with the variables of a settings file split as systemd splits them, runs as the
# unit would have it - a user of no account, the group dialout, no capability, no
# new privilege, umask 0077, the password as a credential only that user may read -
# and publishes the simulated sensor's frames on a mosquitto broker. A bad setting
# ends with the status the unit does not restart after.
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/lib.bash"
SRC=$(cd "$HERE/../.." && pwd)
readonly kMaxExposure=2.5
readonly kServiceUid=61999 # a user without an account, as systemd's dynamic users are
command -v systemd-analyze > /dev/null || { echo "no systemd-analyze here: skipped"; exit 0; }

scratch=$(mktemp -d)
chmod 755 "$scratch"
trap 'kill ${sim:-} ${broker:-} ${sub:-} ${pub:-} $(cat "$scratch/unit.pid" 2>/dev/null) 2>/dev/null; rm -rf "$scratch"' EXIT
unit_file="$SRC/packaging/korvex-publish@.service"
unit="$scratch/korvex-publish@test.service"
# the instance as systemd reads it, the command from this build
sed "s|^ExecStart=/usr/bin/korvex |ExecStart=$BIN/korvex |" "$unit_file" > "$unit"

# --- the unit as systemd reads it -------------------------------------------------
systemd-analyze verify --man=no "$unit" > "$scratch/verify.log" 2>&1 ||
  { cat "$scratch/verify.log" >&2; fail "systemd-analyze verify refuses the unit"; }
grep -v "^$" "$scratch/verify.log" >&2 && fail "systemd-analyze verify: $(cat "$scratch/verify.log")"
systemd-analyze security --offline=yes "$unit" > "$scratch/security.log" 2>&1
exposure=$(sed -n 's/.*Overall exposure level for korvex-publish@test.service: \([0-9.]*\).*/\1/p' "$scratch/security.log")
[ -n "$exposure" ] || { cat "$scratch/security.log" >&2; fail "no exposure figure from systemd-analyze"; }
awk -v e="$exposure" -v max="$kMaxExposure" 'BEGIN { exit !(e <= max) }' ||
  { grep "✗" "$scratch/security.log" >&2; fail "exposure $exposure, more than $kMaxExposure"; }
echo "systemd-analyze security --offline=yes: exposure $exposure"

# --- the command it starts, as the unit's user --------------------------------------
setting() { sed -n "s/^$1=//p" "$unit" | tail -1; }
exec_start=$(setting ExecStart)
umask_value=$(setting UMask)
groups=$(setting SupplementaryGroups)
[ -n "$exec_start" ] && [ -n "$umask_value" ] || fail "the unit has no ExecStart or no UMask"
as_service=()
if [ "$(id -u)" -eq 0 ] && command -v setpriv > /dev/null; then
  gids=$(for g in $groups; do getent group "$g" | cut -d: -f3; done | paste -sd,)
  as_service=(setpriv --reuid="$kServiceUid" --regid="$kServiceUid" --groups="${gids:-$kServiceUid}"
    --inh-caps=-all --bounding-set=-all --no-new-privs)
fi
owner=$(id -u)
[ ${#as_service[@]} -gt 0 ] && owner=$kServiceUid

command -v mosquitto > /dev/null || command -v /usr/sbin/mosquitto > /dev/null || { echo "no mosquitto here: the run skipped"; exit 0; }
mosquitto_bin=$(command -v mosquitto || echo /usr/sbin/mosquitto)
"$BIN/korvex-sim" --tcp 0 > "$scratch/sim.out" 2>&1 &
sim=$!
for _ in $(seq 1 50); do grep -q '^tcp ' "$scratch/sim.out" 2>/dev/null && break; sleep 0.1; done
sensor_port=$(awk '/^tcp /{print $3; exit}' "$scratch/sim.out")
[ -n "$sensor_port" ] || fail "korvex-sim did not report its port"
for _ in $(seq 1 20); do
  port=$((20000 + RANDOM % 10000))
  printf 'listener %s 127.0.0.1\nallow_anonymous false\npassword_file %s/passwords\n' "$port" "$scratch" > "$scratch/mosquitto.conf"
  mosquitto_passwd -b -c "$scratch/passwords" line1 "s3cret pass" > /dev/null 2>&1 || fail "mosquitto_passwd failed"
  chmod 644 "$scratch/passwords" # the broker's own file, read by the user it becomes
  "$mosquitto_bin" -c "$scratch/mosquitto.conf" > "$scratch/broker.log" 2>&1 &
  broker=$!
  for _ in $(seq 1 50); do (exec 3<> "/dev/tcp/127.0.0.1/$port") 2> /dev/null && break 2; sleep 0.1; done
  kill "$broker" 2>/dev/null
  broker=
done
[ -n "${broker:-}" ] || fail "no mosquitto broker started"

# The credential systemd makes of /etc/korvex/NAME.password: the service user's alone.
credentials="$scratch/credentials"
mkdir -p "$credentials"
printf 's3cret pass\n' > "$credentials/mqtt-password"
chown -R "$owner" "$credentials"
chmod 500 "$credentials"
chmod 400 "$credentials/mqtt-password"
conf="$scratch/test.conf"
{
  echo "KORVEX_LINK=\"--tcp 127.0.0.1:$sensor_port\""
  echo "KORVEX_BROKER=\"--mqtt 127.0.0.1:$port --topic plant/test/korvex\""
  echo "KORVEX_OPTIONS=\"--interval 0.2 --reconnect --username line1 --password-file $credentials/mqtt-password\""
} > "$conf"

# Runs the unit's command with the settings of $1, the way systemd splits the variables.
run_unit_command() {
  (
    set -f
    set -a
    source "$1"
    set +a
    eval "words=($exec_start)"
    cd /
    umask "$umask_value"
    echo "$BASHPID" > "$scratch/unit.pid" # the command takes this process over
    exec env CREDENTIALS_DIRECTORY="$credentials" "${as_service[@]}" "${words[@]}"
  )
}

mosquitto_sub -h 127.0.0.1 -p "$port" -u line1 -P "s3cret pass" -t 'plant/test/korvex/#' -v > "$scratch/sub.out" 2>&1 &
sub=$!
sleep 0.5
run_unit_command "$conf" > "$scratch/pub.out" 2>&1 &
pub=$!
for _ in $(seq 1 200); do [ "$(grep -c '^plant/test/korvex/data {' "$scratch/sub.out")" -ge 3 ] && break; sleep 0.1; done
kill -TERM "$(cat "$scratch/unit.pid")"
wait "$pub"
status=$?
pub=
[ "$(grep -c '^plant/test/korvex/data {"TIME":' "$scratch/sub.out")" -ge 3 ] ||
  { cat "$scratch/pub.out" "$scratch/sub.out" >&2; fail "no frames reached the broker from the unit's command"; }
grep -q '^plant/test/korvex/status online$' "$scratch/sub.out" || fail "no online status: $(cat "$scratch/sub.out")"
grep -q '^plant/test/korvex/identity KORVEX' "$scratch/sub.out" || fail "no identity: $(cat "$scratch/sub.out")"
[ "$status" = 0 ] || { cat "$scratch/pub.out" >&2; fail "the publisher ended with status $status after SIGTERM"; }
grep -q "unencrypted" "$scratch/pub.out" || fail "no word that the password goes without TLS: $(cat "$scratch/pub.out")"

# A bad setting ends with the status after which the unit does not start it again.
prevent=$(setting RestartPreventExitStatus)
echo 'KORVEX_OPTIONS="--qos 5"' >> "$conf"
run_unit_command "$conf" > "$scratch/bad.out" 2>&1
status=$?
[ "$status" = "$prevent" ] || fail "a bad setting ended with status $status, the unit restarts after all but $prevent"
echo "ok: exposure $exposure; frames published as uid $owner; a bad setting is status $status"
