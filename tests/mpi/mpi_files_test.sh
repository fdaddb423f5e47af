#!/usr/bin/env bash
# galevox-mpi, one case of its tests per call (one ctest test each):
#   mpi_files_test.sh CASE GALEVOX GALEVOX_MPI MPIEXEC PYTHON
# The files_* cases compare galevox-mpi with galevox: the same files, byte for
# byte (the metadata and netCDF files apart from the command line they
# record), for 1 to 4 ranks, with and without compensation, for one box
# spread over the ranks, for a batch, constrained boxes and a load-case set.
# The others: a refused option writes nothing on any rank; a rank short of
# memory, killed or cancelled ends the job and leaves no file of the box; an
# interrupted set resumes from the boxes it finished. A run is stopped at a
# known point of its work by the test pause points (driver/base/test_pause.hpp),
# never after a time.
set -euo pipefail
case_name=$1 galevox=$2 galevox_mpi=$3 mpiexec=$4 python=$5
here=$(cd "$(dirname "$0")" && pwd)
apart_from_command=$here/same_apart_from_command.py
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 OMPI_MCA_rmaps_base_oversubscribe=1
scratch=$(mktemp -d)
job=
declare -A paused_pid
# A job left running by a failed case goes too, its paused ranks with it.
end_job() {
  if [ -n "$job" ] && kill -0 "$job" 2>/dev/null; then
    for pid in "${paused_pid[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
    kill -TERM "$job" 2>/dev/null || true
    wait "$job" || true
  fi
  rm -rf "$scratch"
}
trap end_job EXIT
failures=0

passed() { echo "ok: $1"; }
failed() {
  echo "FAILED: $1"
  failures=$((failures + 1))
}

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
  [ "$(ls -A "$1")" == "$(ls -A "$2")" ] || { echo "other files"; return 1; }
}

check() { # label ranks arguments...
  local label=$1 ranks=$2
  shift 2
  mkdir -p "$scratch/$label/serial" "$scratch/$label/mpi"
  (cd "$scratch/$label/serial" && "$galevox" --quiet --out-dir o "$@" >/dev/null)
  (cd "$scratch/$label/mpi" && "$mpiexec" -np "$ranks" "$galevox_mpi" --quiet --out-dir o "$@" >/dev/null)
  if same_files "$scratch/$label/serial/o" "$scratch/$label/mpi/o"; then
    passed "$label"
  else
    failed "$label"
  fi
}

# Starts mpiexec with the given arguments in the background ($job), in the
# current folder, its ranks announcing their pause points on a pipe.
start_paused() {
  paused=$PWD/paused
  mkfifo "$paused"
  exec 3<>"$paused"
  "$mpiexec" -x GALEVOX_TEST_PAUSED="$paused" "$@" >out.txt 2>err.txt &
  job=$!
}

# Lets the paused rank PID go on.
release() { # pid
  : >"$paused.$1"
}

# Waits until COUNT ranks wait at their pause points; paused_pid maps
# "POINT COUNT" to the rank's process. The bound only guards against a hang.
wait_for_pauses() { # count
  local point count pid
  for _ in $(seq "$1"); do
    read -t 300 -r point count pid <&3 || { echo "no pause point reached"; return 1; }
    paused_pid["$point $count"]=$pid
  done
}

grid=(--nx 64 --ny 8 --nz 8 --threads 1)
series=$here/../support/two_points_64x8x8.txt
constrained=("${grid[@]}" --dx 2 --dy 2 --dz 2 --hub-speed 10 --hub-height 50 --constraints "$series")

case_files_boxes() {
  for ranks in 1 2 3 4; do
    check "box-$ranks-ranks" "$ranks" "${grid[@]}" --seed 5
    check "box-$ranks-ranks-no-hf" "$ranks" "${grid[@]}" --seed 5 --no-hf
  done
}

# Uneven splits, a rank with no planes, and column exchanges in many small chunks.
case_files_splits() {
  check "box-3-ranks-uneven" 3 --nx 256 --ny 4 --nz 4 --seed 11
  check "box-4-ranks-one-idle" 4 --nx 4 --ny 8 --nz 8 --seed 12
  GALEVOX_TEST_EXCHANGE_BYTES=4096 check "box-3-ranks-small-chunks" 3 "${grid[@]}" --seed 13
}

# Every file format with scaling, and scaling at the hub.
case_files_formats() {
  check "box-2-ranks-all-formats" 2 "${grid[@]}" --seed 14 --format raw,bts,wnd,netcdf \
    --hub-speed 10 --hub-height 90 --target-sigma 1.2,1,0.8
  check "box-2-ranks-hub-scaling" 2 "${grid[@]}" --seed 15 --turbulence-category B \
    --turbulence-model NTM --hub-speed 10 --hub-height 90 --scale-to-sigma hub
}

case_files_batches() {
  check "batch-2-ranks" 2 "${grid[@]}" --seeds 1-5 --hub-speed 10 --hub-height 90
  check "batch-3-ranks-no-hf" 3 "${grid[@]}" --seeds 2,4,6,8 --no-hf --format raw,bts,wnd \
    --hub-speed 8 --hub-height 60
}

# Constrained boxes: whole boxes in a batch, and one box over the ranks, its
# residual taken from the assembled box.
case_files_constrained() {
  check "batch-2-ranks-constrained" 2 "${constrained[@]}" --seeds 1-3 --format raw,bts
  for ranks in 1 3; do
    check "box-$ranks-ranks-constrained" "$ranks" "${constrained[@]}" --seed 5 --format raw,bts
  done
}

# A load-case set as a work queue, scaled at the hub, in two formats.
case_files_cases() {
  mkdir -p "$scratch/cases/serial" "$scratch/cases/mpi"
  cp "$here/../support/small_set.toml" "$scratch/cases/dlc.toml"
  (cd "$scratch/cases/serial" && "$galevox" cases ../dlc.toml --out-dir o --quiet --threads 1 >/dev/null)
  (cd "$scratch/cases/mpi" && "$mpiexec" -np 3 "$galevox_mpi" cases ../dlc.toml --out-dir o --quiet --threads 1 >/dev/null)
  if same_files "$scratch/cases/serial/o" "$scratch/cases/mpi/o"; then
    passed "cases-3-ranks"
  else
    failed "cases-3-ranks"
  fi
}

# A set cut short by SIGTERM to mpiexec, as at a job's time limit: the index
# lists every box finished on any rank, and --resume makes only the one that
# was not, to the same files as galevox (hidden files too: a rank that mpiexec
# killed before it cleaned up leaves some, which the resumed run takes away). Rank 0 stops in its first box until
# rank 1 has finished one box and is writing its second (each box of the set
# passes 8 temporary files); then rank 0 finishes its own, makes the fourth,
# and stops once it has published the index of the three.
case_cases_interrupted() {
  mkdir -p "$scratch/interrupted/serial" "$scratch/interrupted/mpi"
  cp "$here/../support/small_set.toml" "$scratch/interrupted/dlc.toml"
  (cd "$scratch/interrupted/serial" && "$galevox" cases ../dlc.toml --out-dir o --quiet --threads 1 >/dev/null)
  cd "$scratch/interrupted/mpi"
  start_paused -np 2 "$here/pause_ranks.sh" "file 1,index 3" "file 9" -- \
    "$galevox_mpi" cases ../dlc.toml --out-dir o --quiet --threads 1
  wait_for_pauses 2
  release "${paused_pid[file 1]}"
  wait_for_pauses 1
  kill -TERM "$job"
  local status=0
  wait "$job" || status=$?
  local rows
  rows=$(($(wc -l <o/dlc.csv) - 1))
  "$mpiexec" -np 2 "$galevox_mpi" cases ../dlc.toml --out-dir o --resume --threads 1 >resumed.txt
  if [ "$status" -eq 0 ] || [ "$rows" -ne 3 ] ||
    [ "$(grep -c 'whole from an earlier run, kept' resumed.txt)" -ne 3 ] ||
    [ "$(grep -c ': U ' resumed.txt)" -ne 1 ] || ! same_files ../serial/o o; then
    failed "an interrupted set (status $status, $rows rows)"
    cat resumed.txt
  else
    passed "an interrupted set"
  fi
}

case_refused() {
  mkdir -p "$scratch/refused" && cd "$scratch/refused"
  local status=0
  "$mpiexec" -np 2 "$galevox_mpi" --nx 63 --out-dir o >out.txt 2>err.txt || status=$?
  if [ "$status" -ne 2 ] || [ -e o ] || [ "$(grep -c 'galevox-mpi: --nx' err.txt)" -ne 1 ]; then
    failed "a refused option (status $status)"
  else
    passed "refused option"
  fi
  status=0
  "$mpiexec" -np 2 "$galevox_mpi" "${grid[@]}" --format bts --hub-speed 10 --hub-height 90 \
    --out-dir o >out.txt 2>err.txt || status=$?
  if [ "$status" -ne 2 ] || [ -e o ] || ! grep -q 'must include raw' err.txt; then
    failed "one box on two ranks without raw files (status $status)"
  else
    passed "one box on two ranks without raw files"
  fi
}

# A rank that cannot allocate its planes: the job ends with status 1, a
# message naming the rank, and no files.
case_rank_short_of_memory() {
  mkdir -p "$scratch/short" && cd "$scratch/short"
  cat >limited.sh <<'LIMIT'
#!/usr/bin/env bash
[ "${OMPI_COMM_WORLD_RANK:-0}" = 1 ] && ulimit -v 300000
exec "$@"
LIMIT
  chmod +x limited.sh
  local status=0
  "$mpiexec" -np 2 ./limited.sh "$galevox_mpi" --nx 4096 --ny 64 --nz 64 --out-dir big >out.txt \
    2>err.txt || status=$?
  if [ "$status" -ne 1 ] || [ -e big ] || ! grep -q 'rank 1: cannot allocate' err.txt; then
    failed "a rank short of memory (status $status)"
  else
    passed "a rank short of memory"
  fi
}

# A rank killed during the synthesis (after its first x transform, the other
# rank waiting for its columns): the job ends naming the rank, and no file
# of the box is left behind (rank 0 removes its temporary files).
case_rank_dies() {
  mkdir -p "$scratch/dies" && cd "$scratch/dies"
  start_paused -np 2 "$here/pause_ranks.sh" "" "transform 1" -- \
    "$galevox_mpi" "${grid[@]}" --quiet --out-dir killed
  wait_for_pauses 1
  kill -KILL "${paused_pid[transform 1]}"
  local status=0
  wait "$job" || status=$?
  if [ "$status" -eq 0 ] || [ -n "$(ls -A killed 2>/dev/null)" ] || ! grep -q 'rank 1' err.txt; then
    failed "a rank that dies (status $status)"
  else
    passed "a rank that dies"
  fi
}

# SIGTERM to mpiexec while the box is being made (both ranks paused after
# their first x transform; neither can go on without the other): every rank
# cleans up, and nothing is left, not even the folder the job created. Rank 1,
# which holds no file, ignores the signal here: mpiexec kills the other ranks
# as soon as one has ended, so rank 0 must not depend on being the first.
case_cancelled() {
  mkdir -p "$scratch/cancelled" && cd "$scratch/cancelled"
  cat >rank1_stays.sh <<'STAYS'
#!/usr/bin/env bash
[ "${OMPI_COMM_WORLD_RANK:-0}" = 1 ] && trap '' TERM
exec "$@"
STAYS
  chmod +x rank1_stays.sh
  start_paused -np 2 --bind-to none ./rank1_stays.sh "$here/pause_ranks.sh" "transform 1" \
    "transform 1" -- "$galevox_mpi" "${grid[@]}" --quiet --out-dir cancelled
  wait_for_pauses 2
  kill -TERM "$job"
  local status=0
  wait "$job" || status=$?
  if [ "$status" -eq 0 ] || [ -e cancelled ]; then
    failed "a cancelled job (status $status, left: $(ls -A cancelled 2>/dev/null))"
  else
    passed "a cancelled job"
  fi
}

# Rank 0 killed outright leaves its hidden files; the next run on the same
# names takes them away and leaves only its box.
case_run_after_killed() {
  mkdir -p "$scratch/killed0" && cd "$scratch/killed0"
  start_paused -np 2 "$here/pause_ranks.sh" "transform 1" -- \
    "$galevox_mpi" "${grid[@]}" --quiet --out-dir killed0
  wait_for_pauses 1
  kill -KILL "${paused_pid[transform 1]}"
  wait "$job" || true
  local left status=0
  # shellcheck disable=SC2012 # the test's own plain file names
  left=$(ls -A killed0 2>/dev/null | tr '\n' ' ')
  "$mpiexec" -np 2 "$galevox_mpi" "${grid[@]}" --quiet --out-dir killed0 >out.txt 2>err.txt || status=$?
  # shellcheck disable=SC2012 # the test's own plain file names
  if [[ $left != *.tmp* ]] || [ "$status" -ne 0 ] ||
    [ "$(ls -A killed0 | tr '\n' ' ')" != "test_u.bin test_u.json test_u.txt test_v.bin test_w.bin " ]; then
    failed "a run after a killed one (status $status, before: $left)"
  else
    passed "a run after a killed one"
  fi
}

# Whatever a rank meets once the ranks part ways ends the whole job: never a
# rank left waiting for one that gave up. Rank 0 short of memory fails inside
# or outside the synthesis depending on the limit. The time limit only
# guards against a hang.
case_rank0_short_of_memory() {
  mkdir -p "$scratch/short0" && cd "$scratch/short0"
  cat >limited0.sh <<'LIMIT'
#!/usr/bin/env bash
[ "${OMPI_COMM_WORLD_RANK:-0}" = 0 ] && ulimit -v "$RANK0_KIB"
exec "$@"
LIMIT
  chmod +x limited0.sh
  local ended=ok status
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
    failed "rank 0 short of memory ($ended)"
  else
    passed "rank 0 short of memory"
  fi
}

# A folder name that the metadata file cannot hold fails on rank 0 alone.
case_unrecordable_name() {
  mkdir -p "$scratch/odd" && cd "$scratch/odd"
  local status=0
  timeout -k 10 120 "$mpiexec" -np 2 "$galevox_mpi" "${grid[@]}" --quiet --out-dir $'odd\xff' \
    >out.txt 2>err.txt || status=$?
  if [ "$status" -eq 0 ] || [ "$status" -eq 124 ] || [ -n "$(ls -A $'odd\xff' 2>/dev/null)" ]; then
    failed "a name rank 0 cannot record (status $status)"
  else
    passed "a name rank 0 cannot record"
  fi
}

# The help names the tool itself, not galevox, offers no convert, and reads as
# galevox's does: value names that say what they take, the exit statuses.
case_help() {
  cd "$scratch"
  "$mpiexec" -np 1 "$galevox_mpi" --help >help.txt 2>&1 || true
  if ! grep -q '^Usage: galevox-mpi ' help.txt || grep -q 'convert' help.txt ||
    grep -q -e ' TEXT' -e '{false}' help.txt || ! grep -q '^galevox-mpi cases FILE.toml' help.txt ||
    ! grep -q '^Exit status: 0 done' help.txt; then
    failed "the help of galevox-mpi"
  else
    passed "the help of galevox-mpi"
  fi
}

"case_$case_name"
[ "$failures" -eq 0 ]
