#!/usr/bin/env bash
# The viewer with its table lifted on long generated files, beside wc, grep
# and less in the same run (bench/long_files.py). The files are generated
# once into the build tree and reused. Needs the measuring tools
# (KIVO_TOOLS, found beside the main checkout by default) and python3-pyte.
#
# Usage: bench/long_files.sh KIVO_BINARY [LINES]
#   LINES: lines of each file (default 10,000,000: a 1 GB log file)
#   KIVO_LONG_DATA: where the files go (default build/bench/long)
#   KIVO_LONG_ARGS: more options for long_files.py (--runs, --runs-kivo, ...)
set -euo pipefail
kivo=$(realpath "$1")
lines=${2:-10000000}
root=$(cd "$(dirname "$0")/.." && pwd)
tools=${KIVO_TOOLS:-$("$root/bench/find_tools.sh")}
data=${KIVO_LONG_DATA:-$root/build/bench/long}
py=/usr/bin/python3
if [ ! -f "$tools/ttybench.py" ] || ! $py -c "import pyte" 2>/dev/null; then
  echo "long_files: no ttybench.py in $tools or no python3-pyte; skipped" >&2
  exit 0
fi
$py "$root/bench/gen_long.py" "$data" "$lines"
# shellcheck disable=SC2086 # the extra options are words
$py "$root/bench/long_files.py" --kivo "$kivo" --data "$data" --lines "$lines" \
  --tools "$tools" ${KIVO_LONG_ARGS:-}
