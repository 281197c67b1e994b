#!/usr/bin/env bash
# Installs the build into a fresh prefix: install.sh BUILD_DIR PREFIX.
set -euo pipefail
build=$1 prefix=$2
if [ -d "$prefix" ]; then
  chmod -R u+w "$prefix"  # a check that was stopped may have left a folder read-only
  rm -rf "$prefix"
fi
cmake --install "$build" --prefix "$prefix" >/dev/null
