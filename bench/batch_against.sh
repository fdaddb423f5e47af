#!/usr/bin/env bash
# The throughput of a batch of boxes in every format, with the current build
# against a build of an older commit (default 2eb0b45):
#   galevox -q --seeds 1-4 --format raw,bts,netcdf --hub-speed 10 --hub-height 100
# Runs alternate old, new, old, new... so that both builds see the same
# machine; each run's wall time goes to RESULTS/batch_against.txt, which
# bench/write_readme.py turns into a table.
#
#   bench/batch_against.sh NEW_GALEVOX RESULTS_FOLDER [PAIRS]
#
# GALEVOX_OLD names an already built galevox of the old commit and skips its
# build; GALEVOX_OLD_COMMIT picks another commit. The old build is Release,
# the galevox target only, from a temporary git worktree in a scratch folder.
# GALEVOX_CORES lists where to run, each entry a CPU list for taskset (e.g.
# "all 0,1": every core, then cores 0 and 1 alone); a pinned entry writes
# RESULTS/batch_against_<n>cores.txt.
set -euo pipefail
new=$(realpath "$1")
results=$2
pairs=${3:-3}
commit=${GALEVOX_OLD_COMMIT:-2eb0b45}
repo=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)

scratch=$(mktemp -d)
cleanup() {
  if [ -d "$scratch/source" ]; then git -C "$repo" worktree remove --force "$scratch/source"; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

old=${GALEVOX_OLD:-}
if [ -z "$old" ]; then
  git -C "$repo" worktree add --quiet --detach "$scratch/source" "$commit"
  cmake -S "$scratch/source" -B "$scratch/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DGALEVOX_BUILD_GUI=OFF -DGALEVOX_BUILD_TESTS=OFF -DGALEVOX_BUILD_VALIDATE=OFF \
    -DGALEVOX_BUILD_MPI=OFF -DGALEVOX_INSTALL=OFF >/dev/null
  cmake --build "$scratch/build" -j"$(nproc)" --target galevox >/dev/null
  old="$scratch/build/galevox"
fi
old=$(realpath "$old")

options=(-q --seeds 1-4 --format "raw,bts,netcdf" --hub-speed 10 --hub-height 100)
mkdir -p "$results"
for cores in ${GALEVOX_CORES:-all}; do
  out="$results/batch_against.txt"
  pin=()
  if [ "$cores" != all ]; then
    pin=(taskset -c "$cores")
    out="$results/batch_against_$(taskset -c "$cores" nproc)cores.txt"
  fi
  {
    echo "commit $commit"
    echo "command galevox ${options[*]} --out-dir DIR"
    echo "cores $("${pin[@]}" nproc)"
  } >"$out"
  for pair in $(seq 1 "$pairs"); do
    for build in old new; do
      program=$old
      if [ "$build" = new ]; then program=$new; fi
      rm -rf "$scratch/out"
      /usr/bin/time -f "%e" -o "$scratch/time" "${pin[@]}" "$program" "${options[@]}" \
        --out-dir "$scratch/out" >/dev/null
      seconds=$(cat "$scratch/time")
      echo "run $pair $build $seconds" | tee -a "$out"
      # The files each build writes, once: an older commit may write fewer.
      if [ "$pair" = 1 ]; then echo "files $build $(find "$scratch/out" -type f | wc -l)" >>"$out"; fi
    done
  done
done
