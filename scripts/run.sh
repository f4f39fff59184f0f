#!/usr/bin/env bash
# Starts Tavro; until the window program is built, shows what tavro-cli offers.
set -euo pipefail
build=${1:-build}
if [ -x "$build/shell/tavro" ]; then
  exec "$build/shell/tavro"
fi
exec "$build/cli/tavro-cli" --help
