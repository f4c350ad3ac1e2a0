#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the manual pages of korvex and korvex-sim from their help texts (help2man),
# and compresses them with the hand-written page of the program, for the package.
# Usage: tools/manpages.sh BIN_DIR OUT_DIR VERSION SOURCE_DIR
set -euo pipefail
bin=$1 out=$2 version=$3 src=$4
mkdir -p "$out"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# korvex: the commands' own help texts follow the overview, one section each
commands=$("$bin/korvex" --help | awk '/^Commands:/{on=1; next} on && /^  [a-z]/{print $1} on && /^$/{on=0}')
{
  for c in $commands; do
    echo "[COMMAND: $(echo "$c" | tr a-z A-Z)]"
    echo ".nf"
    "$bin/korvex" "$c" --help | sed -e 's/\\/\\e/g' -e "s/^\\([.']\\)/\\\\\\&\\1/"
    echo ".fi"
  done
  cat <<'TXT'
[TOPICS AND PAYLOAD]
.B korvex publish
sends under the prefix given with \fB\-\-topic\fR:
.TP
.IB PREFIX /data
one message per data frame, at the QoS of \fB\-\-qos\fR, not retained: one JSON
object, as a line of \fBkorvex read \-\-format jsonl\fR without its line end:
.br
.nf
{"TIME":"2027-01-05T04:36:25.040+00:00","CH_REF":3000,"CH_DIR":3752,"CH_DIF":751,
 "NORM":833,"INT":2251,"GF":85.2,"PP":4.4,"VECTOR":0,"TEMP":31,"GF_RAW":85.2,"TRIG":0}
.fi
.br
TIME is the time of the request, ISO 8601 with milliseconds and the UTC offset;
the others are the values of the frame, as the record file has them.
.TP
.IB PREFIX /status
retained, QoS 1: \(lqonline\(rq while the publisher is connected, \(lqoffline\(rq at
its end and, as the broker's last will, when the connection is lost.
.TP
.IB PREFIX /identity
retained, QoS 1: the sensor's identification text.
[MODBUS REGISTERS]
.B korvex serve
and
.B korvex publish \-\-modbus
serve the last data frame, read\-only (a write: exception 1, illegal function),
to every unit id. Addresses are 0\-based as on the wire; the 3xxxx and 1xxxx
numbers are the conventional ones.
.PP
Input registers (function 4):
.nf
  0  30001  frame counter, +1 a frame, wraps at 65535 (heartbeat)
  1  30002  link state: 0 not connected, 1 connected, 2 lost, 3 reconnecting
  2  30003  age of the last frame in ms (65535 when older or none)
  3  30004  GF x 10            9  30010  CH_DIR
  4  30005  GF RAW x 10       10  30011  CH_DIF
  5  30006  PP x 10           11  30012  TEMP
  6  30007  NORM              12  30013  V\-No
  7  30008  INT               13  30014  TRIG
  8  30009  CH_REF
100\-117  30101\-30118  GF, GF RAW, PP, NORM, INT, CH_REF, CH_DIR, CH_DIF, TEMP
           as 32\-bit IEEE floats, two registers each, high word first
.fi
.PP
Discrete inputs (function 2):
.nf
  0  10001  link connected
  1  10002  values fresh (the last frame under one second old)
  2  10003  acquisition running
  3  10004  an alarm open (the program's monitor; korvex: always 0)
.fi
[THE SERVICE]
The package installs the systemd unit
.BR korvex\-publish@.service :
.B korvex\-publish@NAME.service
runs \fBkorvex publish\fR for one sensor with the settings of
.IR /etc/korvex/NAME.conf ,
whose variables KORVEX_LINK, KORVEX_BROKER and KORVEX_OPTIONS are split at
blanks into its options (an example with every option:
.IR /usr/share/doc/korvex2refv48/examples/korvex\-publish.conf ).
.PP
.nf
  cp /usr/share/doc/korvex2refv48/examples/korvex\-publish.conf /etc/korvex/line1.conf
  systemctl enable \-\-now korvex\-publish@line1
  journalctl \-u korvex\-publish@line1
.fi
.PP
The publisher runs as a user of its own that systemd makes at each start, in the
group dialout (serial ports), without privileges, with a read\-only system; the
journal holds what it says on stderr. After status 1 (the sensor or the broker
was not there) it starts again after 10 s; after status 2 (a bad setting or
file) it does not: mend the setting, then \fBsystemctl restart\fR.
.PP
A broker's password: put it on the first line of
.I /etc/korvex/NAME.password
(root's, \fBchmod 600\fR). systemd reads it at the start and hands it to the
publisher alone as a credential; name that in KORVEX_OPTIONS:
.PP
.nf
  \-\-username U \-\-password\-file /run/credentials/korvex\-publish@NAME.service/mqtt\-password
.fi
.PP
A \fB\-\-trace\fR file goes into
.IR /var/lib/korvex\-publish/ ,
the one folder the service may write.
[FILES]
.B korvex
writes no file unless asked, and nothing beside itself:
.TP
.B get \-o \fIFILE\fR
writes the parameter file \fIFILE\fR.
.TP
.B send \fIFILE\fR
reads the parameter file \fIFILE\fR.
.TP
.B read
writes to stdout only.
.TP
.B \-\-trace \fIFILE\fR
writes every request and answer into \fIFILE\fR (replaced at the start).
.TP
.B publish \-\-password\-file \fIFILE\fR, \-\-cafile \fIFILE\fR
reads them. A password file that its group or others may read, or that belongs
to another user than the one korvex runs as (or root), is refused:
\fBchmod 600\fR mends it.
.TP
.I /etc/korvex/NAME.conf, /etc/korvex/NAME.password
the service's settings and password, read by systemd (THE SERVICE).
[ENVIRONMENT]
.TP
.B KORVEX_TRACE
a trace file, as \fB\-\-trace\fR.
.TP
.BI KORVEX_COM n
the device behind COM port \fIn\fR (for example a pseudo\-terminal); without it
COM1\-16 are /dev/ttyS0\-15, COM17\-32 /dev/ttyUSB0\-15, COM33\-48 /dev/ttyACM0\-15.
.TP
.B CREDENTIALS_DIRECTORY
set by systemd: a password file in it is the service's credential, whose mode
may show the access list that grants it.
[COPYRIGHT]
Copyright 2026 Korvex operator program maintainers.
License GPL\-3.0\-or\-later: GNU GPL version 3 or later
<https://www.gnu.org/licenses/gpl\-3.0.html>. This is free software: you are free
to change and redistribute it. There is NO WARRANTY, to the extent permitted by law.
[SEE ALSO]
.BR korvex-sim (1),
.BR Korvex2RefV48 (1),
.BR systemd.exec (5)
TXT
} > "$scratch/korvex.h2m"
help2man --no-info --version-string="$version" --section=1 \
  --name="the KORVEX gloss sensor from a shell" --include="$scratch/korvex.h2m" \
  --output="$scratch/korvex.1" "$bin/korvex"

cat > "$scratch/korvex-sim.h2m" <<'TXT'
[FILES]
.B korvex\-sim
reads no file and writes only the \fB\-\-trace\fR file it is given.
[COPYRIGHT]
Copyright 2026 Korvex operator program maintainers.
License GPL\-3.0\-or\-later: GNU GPL version 3 or later. There is NO WARRANTY, to
the extent permitted by law.
[SEE ALSO]
.BR korvex (1),
.BR Korvex2RefV48 (1)
TXT
help2man --no-info --version-string="$version" --section=1 \
  --name="simulated KORVEX gloss sensor" --include="$scratch/korvex-sim.h2m" \
  --output="$scratch/korvex-sim.1" "$bin/korvex-sim"

cp "$src/packaging/Korvex2RefV48.1" "$scratch/"
for page in korvex korvex-sim Korvex2RefV48; do
  gzip -9n -c "$scratch/$page.1" > "$out/$page.1.gz"
done
