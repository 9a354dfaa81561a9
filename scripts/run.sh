#!/usr/bin/env bash
# Builds kavul and starts it on the current display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
exec "${KAVUL_BUILD_DIR:-build}/kavul" "$@"
