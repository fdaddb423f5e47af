#!/usr/bin/env bash
# galevox-mpi against galevox: the same files, byte for byte (the metadata
# and netCDF files apart from the command line they record), for 1 to 4
# ranks, with and without compensation, for one box spread over the ranks, for
# a batch, constrained boxes and a load-case set; and a refused
# option writes nothing on any rank.
#   mpi_files_test.sh GALEVOX GALEVOX_MPI MPIEXEC PYTHON
set -euo pipefail
galevox=$1 galevox_mpi=$2 mpiexec=$3 python=$4
apart_from_command=$(dirname "$0")/same_apart_from_command.py
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 OMPI_MCA_rmaps_base_oversubscribe=1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

same_files() { # folder folder
  for file in "$1"/*; do
    name=$(basename "$file")
    if [[ $name == *.json || $name == *.nc ]]; then
      "$python" "$apart_from_command" "$file" "$2/$name" || { echo "differs: $name"; return 1; }
    elif [[ $name == *.csv ]]; then # a set's index: the last column is the metadata's checksum
      cmp -s <(cut -d, -f1-19 "$file") <(cut -d, -f1-19 "$2/$name") || { echo "differs: $name"; return 1; }
    else
      cmp -s "$file" "$2/$name" || { echo "differs: $name"; return 1; }
    fi
  done
  [ "$(ls "$1")" == "$(ls "$2")" ] || { echo "other files"; return 1; }
}

check() { # label ranks arguments...
  local label=$1 ranks=$2; shift 2
  mkdir -p "$scratch/$label/serial" "$scratch/$label/mpi"
  (cd "$scratch/$label/serial" && "$galevox" --quiet --out-dir o "$@" >/dev/null)
  (cd "$scratch/$label/mpi" && "$mpiexec" -np "$ranks" "$galevox_mpi" --quiet --out-dir o "$@" >/dev/null)
  if same_files "$scratch/$label/serial/o" "$scratch/$label/mpi/o"; then
    echo "ok: $label"
  else
    echo "FAILED: $label"; failures=$((failures + 1))
  fi
}

grid=(--nx 64 --ny 8 --nz 8 --threads 1)
for ranks in 1 2 3 4; do
  check "box-$ranks-ranks" "$ranks" "${grid[@]}" --seed 5
  check "box-$ranks-ranks-no-hf" "$ranks" "${grid[@]}" --seed 5 --no-hf
done
# Uneven splits, a rank with no planes, every file format with scaling, scaling
# at the hub, and column exchanges in many small chunks.
check "box-3-ranks-uneven" 3 --nx 256 --ny 4 --nz 4 --seed 11
check "box-4-ranks-one-idle" 4 --nx 4 --ny 8 --nz 8 --seed 12
GALEVOX_TEST_EXCHANGE_BYTES=4096 check "box-3-ranks-small-chunks" 3 "${grid[@]}" --seed 13
check "box-2-ranks-all-formats" 2 "${grid[@]}" --seed 14 --format raw,bts,wnd,netcdf \
  --hub-speed 10 --hub-height 90 --target-sigma 1.2,1,0.8
check "box-2-ranks-hub-scaling" 2 "${grid[@]}" --seed 15 --turbulence-category B \
  --turbulence-model NTM --hub-speed 10 --hub-height 90 --scale-to-sigma hub
check "batch-2-ranks" 2 "${grid[@]}" --seeds 1-5 --hub-speed 10 --hub-height 90
check "batch-3-ranks-no-hf" 3 "${grid[@]}" --seeds 2,4,6,8 --no-hf --format raw,bts,wnd --hub-speed 8 --hub-height 60
# Constrained boxes: whole boxes in a batch, and one box over the ranks, its
# residual taken from the assembled box.
series=$(cd "$(dirname "$0")/../support" && pwd)/two_points_64x8x8.txt
constrained=("${grid[@]}" --dx 2 --dy 2 --dz 2 --hub-speed 10 --hub-height 50 --constraints "$series")
check "batch-2-ranks-constrained" 2 "${constrained[@]}" --seeds 1-3 --format raw,bts
for ranks in 1 3; do
  check "box-$ranks-ranks-constrained" "$ranks" "${constrained[@]}" --seed 5 --format raw,bts
done

# A load-case set as a work queue, scaled at the hub, in two formats.
mkdir -p "$scratch/cases/serial" "$scratch/cases/mpi"
cp "$(dirname "$0")/../support/small_set.toml" "$scratch/cases/dlc.toml"
(cd "$scratch/cases/serial" && "$galevox" cases ../dlc.toml --out-dir o --quiet --threads 1 >/dev/null)
(cd "$scratch/cases/mpi" && "$mpiexec" -np 3 "$galevox_mpi" cases ../dlc.toml --out-dir o --quiet --threads 1 >/dev/null)
if same_files "$scratch/cases/serial/o" "$scratch/cases/mpi/o"; then
  echo "ok: cases-3-ranks"
else
  echo "FAILED: cases-3-ranks"; failures=$((failures + 1))
fi

mkdir -p "$scratch/refused" && cd "$scratch/refused"
status=0
"$mpiexec" -np 2 "$galevox_mpi" --nx 63 --out-dir o >out.txt 2>err.txt || status=$?
if [ "$status" -ne 2 ] || [ -e o ] || [ "$(grep -c 'galevox-mpi: --nx' err.txt)" -ne 1 ]; then
  echo "FAILED: a refused option (status $status)"; failures=$((failures + 1))
else
  echo "ok: refused option"
fi
status=0
"$mpiexec" -np 2 "$galevox_mpi" "${grid[@]}" --format bts --hub-speed 10 --hub-height 90 \
  --out-dir o >out.txt 2>err.txt || status=$?
if [ "$status" -ne 2 ] || [ -e o ] || ! grep -q 'must include raw' err.txt; then
  echo "FAILED: one box on two ranks without raw files (status $status)"; failures=$((failures + 1))
else
  echo "ok: one box on two ranks without raw files"
fi
# A rank that cannot allocate its planes: the job ends with status 1, a
# message naming the rank, and no files.
cat >limited.sh <<'LIMIT'
#!/usr/bin/env bash
[ "${OMPI_COMM_WORLD_RANK:-0}" = 1 ] && ulimit -v 300000
exec "$@"
LIMIT
chmod +x limited.sh
status=0
"$mpiexec" -np 2 ./limited.sh "$galevox_mpi" --nx 4096 --ny 64 --nz 64 --out-dir big >out.txt \
  2>err.txt || status=$?
if [ "$status" -ne 1 ] || [ -e big ] || ! grep -q 'rank 1: cannot allocate' err.txt; then
  echo "FAILED: a rank short of memory (status $status)"; failures=$((failures + 1))
else
  echo "ok: a rank short of memory"
fi
# A rank killed during the synthesis: the job ends naming the rank, and no
# file of the box is left behind (rank 0 removes its temporary files).
cat >dies.sh <<'DIES'
#!/usr/bin/env bash
# dies.sh RANK COMMAND...: that rank is killed after one second.
rank=$1
shift
[ "${OMPI_COMM_WORLD_RANK:-0}" = "$rank" ] && exec timeout -s KILL 1 "$@"
exec "$@"
DIES
chmod +x dies.sh
status=0
"$mpiexec" -np 2 ./dies.sh 1 "$galevox_mpi" --nx 8192 --threads 1 --quiet --out-dir killed \
  >out.txt 2>err.txt || status=$?
if [ "$status" -eq 0 ] || [ -n "$(ls -A killed 2>/dev/null)" ] || ! grep -q 'rank 1' err.txt; then
  echo "FAILED: a rank that dies (status $status)"; failures=$((failures + 1))
else
  echo "ok: a rank that dies"
fi
# SIGTERM to mpirun while the box is being made: every rank cleans up, and
# nothing is left, not even the folder the job created.
status=0
"$mpiexec" -np 2 --bind-to none "$galevox_mpi" --nx 8192 --threads 1 --quiet --out-dir cancelled \
  >out.txt 2>err.txt &
job=$!
for _ in $(seq 200); do
  compgen -G 'cancelled/.*.tmp' >/dev/null && break
  sleep 0.05
done
kill -TERM "$job"
wait "$job" || status=$?
if [ "$status" -eq 0 ] || [ -e cancelled ]; then
  echo "FAILED: a cancelled job (status $status, left: $(ls -A cancelled 2>/dev/null))"
  failures=$((failures + 1))
else
  echo "ok: a cancelled job"
fi
# Rank 0 killed outright leaves its hidden files; the next run on the same
# names takes them away and leaves only its box.
"$mpiexec" -np 2 ./dies.sh 0 "$galevox_mpi" --nx 8192 --threads 1 --quiet --out-dir killed0 \
  >out.txt 2>err.txt || true
left=$(ls -A killed0 2>/dev/null | tr '\n' ' ')
status=0
"$mpiexec" -np 2 "$galevox_mpi" "${grid[@]}" --quiet --out-dir killed0 >out.txt 2>err.txt || status=$?
if [[ $left != *.tmp* ]] || [ "$status" -ne 0 ] ||
  [ "$(ls -A killed0 | tr '\n' ' ')" != "test_u.bin test_u.json test_u.txt test_v.bin test_w.bin " ]; then
  echo "FAILED: a run after a killed one (status $status, before: $left)"; failures=$((failures + 1))
else
  echo "ok: a run after a killed one"
fi
# Whatever a rank meets once the ranks part ways ends the whole job: never a
# rank left waiting for one that gave up. Rank 0 short of memory fails inside
# or outside the synthesis depending on the limit; a folder name that the
# metadata file cannot hold fails on rank 0 alone.
cat >limited0.sh <<'LIMIT'
#!/usr/bin/env bash
[ "${OMPI_COMM_WORLD_RANK:-0}" = 0 ] && ulimit -v "$RANK0_KIB"
exec "$@"
LIMIT
chmod +x limited0.sh
ended=ok
for kib in 500000 600000 700000; do
  rm -rf big0
  status=0
  RANK0_KIB=$kib timeout -k 10 300 "$mpiexec" -np 2 -x RANK0_KIB ./limited0.sh "$galevox_mpi" \
    --nx 4096 --ny 64 --nz 64 --quiet --out-dir big0 >out.txt 2>err.txt || status=$?
  if [ "$status" -eq 0 ]; then
    continue
  fi
  if [ "$status" -eq 124 ] || ! grep -q '^galevox-mpi' err.txt || [ -n "$(ls -A big0 2>/dev/null)" ]; then
    ended="status $status at $kib KiB"
  fi
done
if [ "$ended" != ok ]; then
  echo "FAILED: rank 0 short of memory ($ended)"; failures=$((failures + 1))
else
  echo "ok: rank 0 short of memory"
fi
status=0
timeout -k 10 120 "$mpiexec" -np 2 "$galevox_mpi" "${grid[@]}" --quiet --out-dir $'odd\xff' \
  >out.txt 2>err.txt || status=$?
if [ "$status" -eq 0 ] || [ "$status" -eq 124 ] || [ -n "$(ls -A $'odd\xff' 2>/dev/null)" ]; then
  echo "FAILED: a name rank 0 cannot record (status $status)"; failures=$((failures + 1))
else
  echo "ok: a name rank 0 cannot record"
fi
# The help names the tool itself, not galevox, and offers no convert.
"$mpiexec" -np 1 "$galevox_mpi" --help >help.txt 2>&1 || true
if ! grep -q '^Usage: galevox-mpi ' help.txt || grep -q 'convert' help.txt; then
  echo "FAILED: the help of galevox-mpi"; failures=$((failures + 1))
else
  echo "ok: the help of galevox-mpi"
fi
echo "$((14 + 9 - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
