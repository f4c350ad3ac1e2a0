#!/usr/bin/env bash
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
[SEE ALSO]
.BR korvex-sim (1),
.BR Korvex2RefV48 (1)
TXT
} > "$scratch/korvex.h2m"
help2man --no-info --version-string="$version" --section=1 \
  --name="the KORVEX gloss sensor from a shell" --include="$scratch/korvex.h2m" \
  --output="$scratch/korvex.1" "$bin/korvex"

cat > "$scratch/korvex-sim.h2m" <<'TXT'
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
