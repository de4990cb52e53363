#!/usr/bin/env bash
# The documented job-array script on a real one-node Slurm cluster on
# loopback: munged, slurmctld and slurmd started here (a throwaway
# slurm.conf in a temporary folder) and stopped by their PIDs. The array's
# outputs and manifests against a one-process batch; then a task cancelled
# midway, the array resubmitted, and the same again.
# Skipped (77) where Slurm or munge is not installed.
#   slurm_batch.sh TARNWICK_CLI JOB_SCRIPT SAMPLE_DEM|LIST.txt
# A DEM is copied under 12 names; a list (the bench's tiles) is taken as it is.
set -euo pipefail
cli=$1 script=$2 sample=$3
for tool in munged slurmctld slurmd sbatch scontrol scancel; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed: skipped"; exit 77; }
done
work=$(mktemp -d /tmp/tarnwick-slurm.XXXXXX)
chmod 755 "$work"
pids=()
stop() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap stop EXIT
fail() { echo "FAILED: $*"; for log in "$work"/*.log; do echo "== $log"; tail -20 "$log"; done; exit 1; }

# munge: its own key and socket folder (mode 755, as munged wants it).
mkdir -m 755 "$work/munge"
dd if=/dev/urandom of="$work/munge/munge.key" bs=1024 count=1 status=none
chmod 400 "$work/munge/munge.key"
munged --foreground --force --key-file="$work/munge/munge.key" --socket="$work/munge/munge.socket" \
  --pid-file="$work/munge/munged.pid" --log-file="$work/munged.log" --seed-file="$work/munge/munged.seed" \
  > "$work/munged.out" 2>&1 &
pids+=($!)

port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
node=$(slurmd -C | head -1)
name=$(sed 's/^NodeName=\([^ ]*\).*/\1/' <<<"$node")
mkdir -p "$work/state" "$work/spool"
cat > "$work/slurm.conf" <<CONF
ClusterName=tarnwick
SlurmctldHost=$name(127.0.0.1)
SlurmUser=$(id -un)
SlurmctldPort=$(port)
SlurmdPort=$(port)
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$work/munge/munge.socket
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SchedulerParameters=batch_sched_delay=0
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
ReturnToService=2
MpiDefault=none
$node NodeAddr=127.0.0.1 State=UNKNOWN
PartitionName=main Nodes=ALL Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF=$work/slurm.conf
for _ in $(seq 50); do [[ -S $work/munge/munge.socket ]] && break; sleep 0.1; done
slurmctld -D -i -f "$SLURM_CONF" > "$work/slurmctld.out" 2>&1 &
pids+=($!)
slurmd -D -f "$SLURM_CONF" -N "$name" > "$work/slurmd.out" 2>&1 &
pids+=($!)
for _ in $(seq 300); do
  [[ $(sinfo -h -o %T 2>/dev/null) == idle ]] && break
  sleep 0.1
done
[[ $(sinfo -h -o %T 2>/dev/null) == idle ]] || fail "the node did not come up"

# A small collection: the sample under 12 names, and the one-process batch.
if [[ $sample == *.txt ]]; then
  cp "$sample" "$work/quads.txt"
else
  mkdir "$work/quads"
  for i in $(seq -w 1 12); do cp "$sample" "$work/quads/quad-$i.dem"; done
  ls "$work"/quads/*.dem > "$work/quads.txt"
fi
count=$(grep -c . "$work/quads.txt")
"$cli" batch --from-list "$work/quads.txt" --out-dir "$work/reference" --format las --jobs 2 >/dev/null

# Submits the array into OUT; prints the job id.
submit() {
  mkdir -p "$work/logs"
  sbatch --parsable --array=0-3 -o "$work/logs/%A_%a.out" \
    --export=ALL,TARNWICK_CLI="$cli",INPUTS="$work/quads.txt",OUT_DIR="$1" "$script"
}
# Waits until no task of the job is pending or running.
await() {
  for _ in $(seq 600); do
    states=$(scontrol show job "$1" 2>/dev/null | sed -n 's/.*JobState=\([A-Z_]*\).*/\1/p' | sort -u | tr '\n' ' ')
    [[ $states =~ PENDING|RUNNING|CONFIGURING|COMPLETING ]] || { echo "$states"; return 0; }
    sleep 0.2
  done
  fail "job $1 did not end"
}
# The outputs of OUT are the reference's, byte for byte, and its report is whole.
same_as_reference() {
  for file in "$work"/reference/*.las; do
    cmp -s "$file" "$1/$(basename "$file")" || fail "$1/$(basename "$file") differs from the one-process batch's"
  done
  [[ $(ls "$1"/*.las | wc -l) == "$count" ]] || fail "$1 holds other outputs"
  "$cli" batch --report "$1" $(cat "$work/quads.txt") || fail "the report of $1 is not whole"
  [[ $(ls "$1"/manifest-*-of-4.jsonl | wc -l) == 4 ]] || fail "$1 lacks a task's manifest"
}

job=$(submit "$work/out")
echo "job $job: $(await "$job")"
same_as_reference "$work/out"

# A task cancelled midway (as soon as it runs), then the array resubmitted.
job=$(submit "$work/again")
for _ in $(seq 300); do
  running=$(squeue -h -j "$job" -t RUNNING -o %i 2>/dev/null | head -1)
  [[ -n $running ]] && break
  sleep 0.05
done
[[ -n ${running:-} ]] && scancel "$running"
echo "job $job, task $running cancelled: $(await "$job")"
job=$(submit "$work/again")
echo "job $job resubmitted: $(await "$job")"
same_as_reference "$work/again"
echo "the job array's outputs and manifests are the one-process batch's, also after a task was cancelled"
