#!/usr/bin/env bash
# Builds Kelvrik if needed and runs it with the given arguments.
set -euo pipefail
cd "$(dirname "$0")"
scripts/ensure-deps.sh
[ -f build/release/build.ninja ] || cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
exec build/release/src/app/kelvrik "$@"
