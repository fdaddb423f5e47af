#!/usr/bin/env bash
# pause_ranks.sh PAUSES... -- COMMAND...: rank R runs COMMAND stopping at the
# R-th PAUSES (GALEVOX_TEST_PAUSE, driver/base/test_pause.hpp; "" for none).
rank=${OMPI_COMM_WORLD_RANK:-0}
pauses=()
while [ "$1" != -- ]; do
  pauses+=("$1")
  shift
done
shift
if [ -n "${pauses[$rank]:-}" ]; then
  export GALEVOX_TEST_PAUSE=${pauses[$rank]}
fi
exec "$@"
