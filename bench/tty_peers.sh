#!/usr/bin/env bash
# The viewer against less, most and vim on a real pseudo-terminal, in one
# run: bytes and latency per key, first frame, peak memory, and the
# harness's own floor. Needs the measuring tools (KIVO_TOOLS, default
# ../shared/tools), python3-pyte, a C compiler and the peers that are
# installed; a missing peer is left out.
#
# Usage: bench/tty_peers.sh KIVO_BINARY [RUNS]
set -euo pipefail
kivo=$(realpath "$1")
runs=${2:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
tools=${KIVO_TOOLS:-$("$root/bench/find_tools.sh")}
work=${KIVO_TTY_WORK:-$root/build/tty}
py=/usr/bin/python3
if [ ! -f "$tools/ttybench.py" ] || ! $py -c "import pyte" 2>/dev/null; then
  echo "tty_peers: no ttybench.py in $tools or no python3-pyte; skipped" >&2
  exit 0
fi
mkdir -p "$work/data" "$work/out"
rm -f "$work"/out/*.jsonl
[ -f "$work/data/b_9998x1000.txt" ] || $py "$tools/gen_text.py" --outdir "$work/data" >/dev/null
cc -O2 -o "$work/floor" "$tools/floor.c"
# The viewer is measured as installed, from a copy: the linker leaves the
# program it writes cached in large folios, and a start then maps several
# times the code it touches (0.9 MB more of resident memory on file b).
install -m 755 "$kivo" "$work/kivo"
kivo=$work/kivo

bench() {  # label quit-keys... -- command...
  local label=$1
  shift
  local quits=()
  while [ "$1" != "--" ]; do quits+=(--quit "$1"); shift; done
  shift
  local file=${*: -1}
  local steps=()
  if [ "$file" != c_long.txt ]; then
    steps=(--step 'move=down*20' --step 'scroll=down*30' --step 'pgdn*10' --step 'right*20'
           --step 'burst:down*200' --step 'end')
  fi
  $py "$tools/ttybench.py" --runs "$runs" --cwd "$work/data" --label "$label" --no-table \
    --json "$work/out/$label.jsonl" "${quits[@]}" "${steps[@]}" -- "$@"
}

# First frames, from many starts taking turns with the peers: five starts
# are too few on a loaded machine. The targets take these.
start() {  # label quit-keys... -- command...
  local label=$1
  shift
  local quits=()
  while [ "$1" != "--" ]; do quits+=(--quit "$1"); shift; done
  shift
  $py "$tools/ttybench.py" --runs 5 --cwd "$work/data" --label "start-$label" --no-table \
    --json "$work/out/start-$label.jsonl" "${quits[@]}" -- "$@"
}

each_tool() {  # runner file: the runner on the viewer and on each peer installed
  local run=$1 f=$2 n=${2%%_*}
  $run "kivo-$n" alt-x -- "$kivo" "$f"
  if command -v less >/dev/null; then $run "less-$n" q -- less -S -#1 "$f"; fi
  if command -v most >/dev/null; then $run "most-$n" q -- most "$f"; fi
  if command -v vim >/dev/null; then
    $run "vim-$n" esc 'text::qa!' enter -- vim -R -u NONE -N -n -i NONE -c 'set nowrap' "$f"
  fi
}

files=(a_9998x70.txt b_9998x1000.txt c_long.txt)
$py "$tools/ttybench.py" --runs "$runs" --label floor --no-table --json "$work/out/floor.jsonl" \
  --quit q -- "$work/floor"
for f in "${files[@]}"; do each_tool bench "$f"; done
for round in $(seq "${KIVO_START_ROUNDS:-6}"); do
  for f in "${files[@]}"; do each_tool start "$f"; done
done
$py "$tools/ttybench.py" --compare $(ls "$work"/out/*.jsonl | grep -v '/start-')
echo
$py "$root/bench/long_files.py" --default-targets "$work/out" "$work/data"
