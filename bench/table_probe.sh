#!/bin/sh
# The line table's work on a long file beside the tools it is measured
# against, in one run: bench/table_probe.sh PROBE FILE [MISSING [DELETED]].
# PROBE is build/bench/bench/long_files_probe; the kept lines of grep -v go
# to a file beside FILE, removed afterwards. Each peer's best of three.
set -eu
probe=$1 file=$2 missing=${3:-nothing-of-this-kind} deleted=${4:-needle-one-percent}
kept="$file.kept"
best() {
  best_s=
  for _ in 1 2 3; do
    start=$(date +%s.%N)
    "$@"
    s=$(echo "$(date +%s.%N) - $start" | bc)
    if [ -z "$best_s" ] || [ "$(echo "$s < $best_s" | bc)" = 1 ]; then best_s=$s; fi
  done
  echo "$best_s"
}
printf 'wc -l            %s s\n' "$(best sh -c 'wc -l "$0" >/dev/null' "$file")"
printf 'grep -c -F       %s s\n' "$(best sh -c 'grep -c -F "$1" "$0" >/dev/null || true' "$file" "$missing")"
printf 'grep -c -i -F    %s s\n' "$(best sh -c 'grep -c -i -F "$1" "$0" >/dev/null || true' "$file" "$missing")"
printf 'grep -v -F       %s s\n' "$(best sh -c 'grep -v -F "$1" "$0" >"$2" || true' "$file" "$deleted" "$kept")"
rm -f "$kept"
for _ in 1 2 3; do "$probe" "$file" "$missing" "$deleted"; done
