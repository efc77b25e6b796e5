#!/usr/bin/env bash
# Installs what is missing, builds, and runs the sample application.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh build
exec build/ztinfo "$@"
