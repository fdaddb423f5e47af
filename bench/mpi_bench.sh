#!/usr/bin/env bash
# galevox-mpi on this machine: one box spread over 1 and 2 ranks (wall time
# and peak resident memory of every rank, against galevox on the whole box),
# and a batch of seeds on 1 and 2 ranks (boxes per hour). Prints Markdown.
#   mpi_bench.sh BUILD_DIR [NX NY NZ]
set -euo pipefail
build=$(cd "$1" && pwd)
nx=${2:-8192} ny=${3:-64} nz=${4:-32}
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 OMPI_MCA_rmaps_base_oversubscribe=1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Each rank under /usr/bin/time, its peak RSS (KiB) into peak.<rank>.
cat >"$scratch/measured" <<'WRAP'
#!/usr/bin/env bash
exec /usr/bin/time -f "%M" -o "$PEAK_DIR/peak.${OMPI_COMM_WORLD_RANK:-0}" "$@"
WRAP
chmod +x "$scratch/measured"
export PEAK_DIR=$scratch

seconds() { # command... : wall seconds
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }'
}
mib() { awk -v k="$1" 'BEGIN { printf "%.1f\n", k / 1024 }'; }

box=(--nx "$nx" --ny "$ny" --nz "$nz" --quiet --seed 7)
buffer=$((48 * nx * ny * nz / 1048576))
echo "## galevox-mpi"
echo
echo "$(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'); $(date -u +%Y-%m-%d)."
echo "Box ${nx}x${ny}x${nz}, buffer $buffer MiB; threads per rank: all cores divided by the ranks."
echo
# What a rank holds before any box: the process with the MPI runtime.
rm -f "$scratch"/peak.*
mpiexec -np 1 "$scratch/measured" "$build/galevox-mpi" --version >/dev/null
idle=$(mib "$(cat "$scratch/peak.0")")
echo "A rank of galevox-mpi that has run nothing holds $idle MiB. The last column takes that (and,"
echo "on more than one rank, the 24 MiB of column-exchange buffers) off the largest peak and"
echo "compares the rest with the rank's share of the buffer."
echo
echo "| Run | Ranks | Wall (s) | Peak RSS per rank (MiB) | Buffer / ranks (MiB) | (Peak - fixed) / share |"
echo "|---|---|---|---|---|---|"
rm -f "$scratch"/peak.*
t=$(seconds "$scratch/measured" "$build/galevox" "${box[@]}" --out-dir "$scratch/serial")
echo "| galevox, whole box | 1 | $t | $(mib "$(cat "$scratch/peak.0")") | $buffer | |"
for ranks in 1 2; do
  rm -rf "$scratch"/peak.* "$scratch/o"
  threads=$(($(nproc) / ranks))
  t=$(seconds mpiexec --bind-to none -np "$ranks" "$scratch/measured" "$build/galevox-mpi" "${box[@]}" \
    --threads "$threads" --out-dir "$scratch/o")
  peaks=$(for f in "$scratch"/peak.*; do mib "$(cat "$f")"; done | paste -sd/)
  same=""
  for c in u v w; do
    cmp -s "$scratch/serial/test_$c.bin" "$scratch/o/test_$c.bin" || same=" (files DIFFER)"
  done
  largest=$(for f in "$scratch"/peak.*; do mib "$(cat "$f")"; done | sort -n | tail -1)
  share=$(awk -v p="$largest" -v i="$idle" -v b="$buffer" -v r="$ranks" \
    'BEGIN { printf "%.3f", (p - i - (r > 1 ? 24 : 0)) / (b / r) }')
  echo "| galevox-mpi, one box$same | $ranks | $t | $peaks | $((buffer / ranks)) | $share |"
done
echo
echo "| Batch of 8 boxes of 4096x32x32 | Ranks | Wall (s) | Boxes per hour |"
echo "|---|---|---|---|"
for ranks in 1 2; do
  threads=$(($(nproc) / ranks))
  t=$(seconds mpiexec --bind-to none -np "$ranks" "$build/galevox-mpi" --seeds 1-8 --quiet --threads "$threads" \
    --out-dir "$scratch/batch$ranks")
  echo "| galevox-mpi --seeds 1-8 | $ranks | $t | $(awk -v t="$t" 'BEGIN { printf "%.0f", 8 * 3600 / t }') |"
done
