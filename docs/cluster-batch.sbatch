#!/bin/bash
# A collection converted by a Slurm job array: task K of N exports the
# inputs whose place in the sorted list is K modulo N, into one shared
# folder, with a manifest of its own (manifest-K-of-N.jsonl). --resume makes
# a resubmission finish what a failed, cancelled or pre-empted task left:
# inputs already done are skipped, the rest run again.
#
#   sbatch --array=0-15 --export=ALL,INPUTS=/shared/quads.txt,OUT_DIR=/shared/las docs/cluster-batch.sbatch
#   tarnwick-cli batch --report /shared/las          # done, failed, missing
#
#SBATCH --job-name=tarnwick-batch
#SBATCH --cpus-per-task=1
#SBATCH --array=0-3
set -euo pipefail
: "${TARNWICK_CLI:=tarnwick-cli}"  # the program, where it is not on PATH
: "${INPUTS:?a list of DEM files, one path a line}"
: "${OUT_DIR:?the shared folder the outputs and manifests go into}"
: "${FORMAT:=las}"
exec "$TARNWICK_CLI" batch --from-list "$INPUTS" --out-dir "$OUT_DIR" --format "$FORMAT" \
  --shard "$SLURM_ARRAY_TASK_ID/$SLURM_ARRAY_TASK_COUNT" --jobs "${SLURM_CPUS_PER_TASK:-1}" --resume \
  ${EXPORT_OPTIONS:-}
