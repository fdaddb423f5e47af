#!/usr/bin/env bash
# galevox-mpi cases on a folder an earlier run left: --resume keeps no box of
# an edited load-case file and writes the index a fresh run writes, and a run
# stops at once with status 1, touching nothing, while another holds the set;
# an index of a set name that CSV quotes is galevox's.
#   mpi_cases_resume_test.sh GALEVOX GALEVOX_MPI MPIEXEC
set -euo pipefail
galevox=$1 galevox_mpi=$2 mpiexec=$3
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 OMPI_MCA_rmaps_base_oversubscribe=1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAILED: $1"; failures=$((failures + 1)); }

set_file=$(dirname "$0")/../support/small_set.toml
mkdir -p "$scratch/run" "$scratch/fresh"
cp "$set_file" "$scratch/run/dlc.toml"
(cd "$scratch/run" && "$galevox" cases dlc.toml --out-dir o -q --threads 1 >/dev/null)
for folder in run fresh; do
  sed 's/^\[grid\]$/[grid]\nnx = 32/' "$set_file" >"$scratch/$folder/dlc.toml"
done
(cd "$scratch/fresh" && "$galevox" cases dlc.toml --out-dir o -q --threads 1 >/dev/null)

# The index's last column is the metadata's checksum, which records the command.
if (cd "$scratch/run" && "$mpiexec" -np 2 "$galevox_mpi" cases dlc.toml --out-dir o -q --resume \
      --threads 1 >out 2>err) &&
    ! grep -q "kept" "$scratch/run/out" &&
    cmp -s <(cut -d, -f1-19 "$scratch/run/o/dlc.csv") <(cut -d, -f1-19 "$scratch/fresh/o/dlc.csv"); then
  echo "ok: resume-after-an-edit"
else
  fail "resume-after-an-edit"; cat "$scratch/run/out" "$scratch/run/err"
fi

# The lock a run holds on the set, taken here with flock(1) as a run takes it.
before=$(cd "$scratch/run/o" && ls -A && cat dlc.csv)
for option in --resume --overwrite; do
  status=0
  (cd "$scratch/run" && flock -n o/.dlc.csv.lock "$mpiexec" -np 2 "$galevox_mpi" cases dlc.toml \
     --out-dir o -q "$option" --threads 1 >out 2>err) || status=$?
  rm -f "$scratch/run/o/.dlc.csv.lock" # flock(1) made it
  if [ "$status" = 1 ] && grep -q "another run is making this load-case set now" "$scratch/run/err" &&
      [ "$(cd "$scratch/run/o" && ls -A && cat dlc.csv)" == "$before" ]; then
    echo "ok: held-set$option"
  else
    fail "held-set$option (status $status)"; cat "$scratch/run/err"
  fi
done

# A set name CSV quotes (a comma, quotes, a line feed): the index galevox writes.
mkdir -p "$scratch/odd/serial" "$scratch/odd/mpi"
for folder in serial mpi; do
  sed 's/^\[set\]$/[set]\nname = "a,b \\"c\\"\\nd"\nname_template = "box_{seed}"/' "$set_file" \
    >"$scratch/odd/$folder/dlc.toml"
done
(cd "$scratch/odd/serial" && "$galevox" cases dlc.toml --out-dir o -q --threads 1 >/dev/null)
without_checksums() { sed 's/,[0-9a-f]\{64\}$//' "$1"; }
if (cd "$scratch/odd/mpi" && "$mpiexec" -np 2 "$galevox_mpi" cases dlc.toml --out-dir o -q \
      --threads 1 >/dev/null 2>err) &&
    grep -q '^box_600001,"a,b ""c""$' "$scratch/odd/mpi/o/dlc.csv" &&
    cmp -s <(without_checksums "$scratch/odd/serial/o/dlc.csv") \
      <(without_checksums "$scratch/odd/mpi/o/dlc.csv"); then
  echo "ok: quoted-set-name"
else
  fail "quoted-set-name"; cat "$scratch/odd/mpi/err"
fi

[ "$failures" = 0 ]
