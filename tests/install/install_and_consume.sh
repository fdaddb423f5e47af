#!/usr/bin/env bash
# usage: install_and_consume.sh BUILD_DIR CONSUMER_SOURCE_DIR C_COMPILER
set -euo pipefail
build=$1 consumer=$2 cc=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
test -x "$work/prefix/bin/galevox"
"$work/prefix/bin/galevox" --version | grep -q "GIT-TAG        = 1.5"

cmake -S "$consumer" -B "$work/cmake-build" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/cmake-build" >/dev/null
"$work/cmake-build/consumer" | grep -q "consumer ok"

flags=$(PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig" pkg-config --cflags --libs brisolt)
# shellcheck disable=SC2086
"$cc" "$consumer/consumer.c" $flags -o "$work/pc-consumer"
"$work/pc-consumer" | grep -q "consumer ok"
echo "installed package works through CMake and pkg-config"
