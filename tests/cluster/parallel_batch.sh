#!/usr/bin/env bash
# The documented GNU parallel command line over four shards, interrupted
# (the whole run killed, SIGKILL, as a lost session would) and resumed from
# its job log: the outputs and manifests against a one-process batch.
# Skipped (77) where GNU parallel is not installed.
#   parallel_batch.sh TARNWICK_CLI SAMPLE_DEM
set -euo pipefail
cli=$1 sample=$2
command -v parallel >/dev/null || { echo "GNU parallel is not installed: skipped"; exit 77; }
work=$(mktemp -d /tmp/tarnwick-parallel.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; exit 1; }
mkdir "$work/quads"
for i in $(seq -w 1 16); do cp "$sample" "$work/quads/quad-$i.dem"; done
ls "$work"/quads/*.dem > "$work/quads.txt"
"$cli" batch --from-list "$work/quads.txt" --out-dir "$work/reference" --format las --jobs 2 >/dev/null

# The command line docs/cluster.md gives (with --sshloginfile for several hosts).
run() {
  parallel --will-cite --joblog "$work/jobs.log" --resume-failed -j 2 \
    "$cli" batch --from-list "$work/quads.txt" --out-dir "$work/out" --format las --shard {}/4 --resume --jobs 1 \
    ::: 0 1 2 3
}
export -f run
export work cli
setsid bash -c run >/dev/null 2>&1 &
leader=$!
# Killed once the first input is done, before the last.
for _ in $(seq 200); do
  cat "$work"/out/manifest-*.jsonl 2>/dev/null | grep -q '"done"' && break
  sleep 0.05
done
# Every process of the run, as a lost session would: parallel gives each job
# a process group of its own, so its jobs outlive a kill of parallel's group
# (and a resume beside them is refused, as the batch test shows).
kill -9 -- -"$leader" 2>/dev/null || true
pkill -9 -f "$work/" 2>/dev/null || true
{ wait "$leader"; } 2>/dev/null || true
for _ in $(seq 100); do pgrep -f "$work/" >/dev/null || break; sleep 0.05; done
echo "interrupted: $(cat "$work"/out/manifest-*.jsonl 2>/dev/null | grep -c '"done"' || true) inputs done"
run >/dev/null || fail "the resumed run failed"
for file in "$work"/reference/*.las; do
  cmp -s "$file" "$work/out/$(basename "$file")" || fail "$(basename "$file") differs from the one-process batch's"
done
[[ $(ls "$work"/out/*.las | wc -l) == 16 ]] || fail "other outputs"
"$cli" batch --report "$work/out" $(cat "$work/quads.txt") || fail "the report is not whole"
echo "GNU parallel over four shards, killed and resumed, wrote the one-process batch's outputs"
