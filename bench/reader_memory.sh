#!/usr/bin/env bash
# Runs the memory measure of the real reader under a virtual display.
# Arguments go to ReaderMemoryBench: book sizes in MB.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${QUIRELLE_BUILD_DIR:-build}
exec xvfb-run -a -s "-screen 0 1600x1000x24" "$build/bench/ReaderMemoryBench" "$@"
