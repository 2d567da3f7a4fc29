#!/usr/bin/env bash
# Installs the build into a fresh prefix for the checks that follow.
# Usage: install_tree.sh CMAKE BUILD-DIR PREFIX
set -euo pipefail
cmake=$1 build=$2 prefix=$3
rm -rf "$prefix"
"$cmake" --install "$build" --prefix "$prefix"
