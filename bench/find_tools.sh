#!/usr/bin/env bash
# Prints where the measuring tools (ttybench.py, gen_text.py, floor.c) are:
# the shared tools beside the main checkout, also from a worktree of it.
root=$(cd "$(dirname "$0")/.." && pwd)
for dir in "$root/../shared/tools" \
  "$(cd "$root" && cd "$(git rev-parse --git-common-dir 2>/dev/null)/.." 2>/dev/null && pwd)/../shared/tools"; do
  if [ -f "$dir/ttybench.py" ]; then
    (cd "$dir" && pwd)
    exit 0
  fi
done
echo "$root/../shared/tools"
