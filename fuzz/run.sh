#!/usr/bin/env bash
# Runs fuzz targets from their seed corpora and stops at the first finding.
#   fuzz/run.sh BUILD_DIR LIMIT [TARGET...]
# LIMIT is a libFuzzer option: -max_total_time=SECONDS or -runs=INPUTS. New
# inputs go to BUILD_DIR/corpus/TARGET, findings to BUILD_DIR/findings.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$1"
limit="$2"
shift 2
targets=("$@")
# The headless machines' directories go to a tmpfs where there is one, so
# that the targets' files never reach a disk.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
[ ${#targets[@]} -gt 0 ] || targets=(key_decoder_fuzz line_store_fuzz settings_fuzz program_fuzz)

for t in "${targets[@]}"; do
  extra=()
  case "$t" in
    line_store_fuzz) extra=(-max_len=70000) ;;  # past the 64 KB read buffer
    program_fuzz) extra=(-max_len=4096) ;;
  esac
  mkdir -p "$build/corpus/$t" "$build/findings"
  echo "== $t"
  "$build/fuzz/$t" "$limit" -timeout=20 -print_final_stats=1 "${extra[@]}" \
    -artifact_prefix="$build/findings/$t-" "$build/corpus/$t" "$here/seeds/$t"
done
