#!/bin/bash
# Runs the whole test suite of the normal build N times in a row (5 unless given)
# while 24 busy processes keep the machine's processors oversubscribed, stopping at
# the first run that fails. The busy processes are ended however the script ends.
#   scripts/test-under-load.sh [runs] [busy processes]
# Extra ctest arguments go in CTEST_ARGS (e.g. CTEST_ARGS="-R tst_modem").
set -u
cd "$(dirname "$0")/.." || exit 1
runs=${1:-5}
busy=${2:-24}

pids=()
run_pid=
stop_load() {
    [ -n "$run_pid" ] && kill -- "-$run_pid" 2>/dev/null
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null
    done
    wait "${pids[@]}" 2>/dev/null
    pids=()
}
trap stop_load EXIT
trap 'exit 130' INT TERM

for _ in $(seq "$busy"); do
    (while :; do :; done) &
    pids+=($!)
done

for run in $(seq "$runs"); do
    echo "== run $run of $runs, under $busy busy processes"
    # In the background and in a process group of its own, so that a signal ends the
    # script, the run with its tests, and the load at once.
    # shellcheck disable=SC2086
    setsid ctest --preset normal -j8 ${CTEST_ARGS:-} &
    run_pid=$!
    if ! wait "$run_pid"; then
        run_pid=
        echo "== run $run failed"
        exit 1
    fi
    run_pid=
done
echo "== $runs runs passed"
