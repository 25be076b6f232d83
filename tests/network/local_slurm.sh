# A one-node Slurm cluster on this machine, for tests: controller and node
# daemon on the loopback address, configuration, state and logs in a scratch
# folder. No authentication daemon (auth/none) and no cgroups (process
# tracking by /proc, no task plugin), so it needs nothing beyond Debian's
# slurm-wlm and root. Source this file, then:
#   start_local_slurm FOLDER   (exports SLURM_CONF; returns once the node is idle)
#   stop_local_slurm           (stops both daemons; safe to call twice)
#   stop_local_slurmctld / start_local_slurmctld
#                              (the controller alone, for an outage; its state is kept)
# Every job's end (state and exit code) is logged to FOLDER/jobcomp.txt.

local_slurm_pids=()

# A free TCP port on the loopback address.
free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}

start_local_slurm() {
  local folder=$1 node
  node=$(hostname -s)
  mkdir -p "$folder/state" "$folder/spool" "$folder/log"
  cat >"$folder/slurm.conf" <<CONF
ClusterName=quillon-test
SlurmctldHost=$node(127.0.0.1)
SlurmctldPort=$(free_port)
SlurmdPort=$(free_port)
AuthType=auth/none
CredType=cred/none
SlurmUser=$(id -un)
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
MpiDefault=none
JobAcctGatherType=jobacct_gather/linux
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/filetxt
JobCompLoc=$folder/jobcomp.txt
ReturnToService=2
# A client gives up on a stopped controller after a few seconds, not 10.
MessageTimeout=3
StateSaveLocation=$folder/state
SlurmdSpoolDir=$folder/spool
SlurmctldPidFile=$folder/slurmctld.pid
SlurmdPidFile=$folder/slurmd.pid
SlurmctldLogFile=$folder/log/slurmctld.log
SlurmdLogFile=$folder/log/slurmd.log
NodeName=$node NodeAddr=127.0.0.1 CPUs=$(nproc) State=UNKNOWN
PartitionName=test Nodes=$node Default=YES MaxTime=INFINITE State=UP
CONF
  export SLURM_CONF=$folder/slurm.conf
  local_slurm_folder=$folder
  start_local_slurmctld
  slurmd -D -f "$SLURM_CONF" -N "$node" >"$folder/log/slurmd.out" 2>&1 &
  local_slurm_pids+=($!)
  local i
  for i in $(seq 1 120); do
    if [ "$(sinfo -h -n "$node" -o %t 2>/dev/null)" = idle ]; then
      return 0
    fi
    sleep 0.5
  done
  echo "the one-node Slurm cluster did not become ready; its logs:" >&2
  tail -n 20 "$folder"/log/* >&2
  return 1
}

local_slurmctld_pid=""
local_slurm_folder=""

# The controller alone; its state (jobs, queue) is saved in the state folder
# and read back when it starts again.
start_local_slurmctld() {
  slurmctld -D -f "$SLURM_CONF" >>"$local_slurm_folder/log/slurmctld.out" 2>&1 &
  local_slurmctld_pid=$!
  local_slurm_pids+=($!)
}

stop_local_slurmctld() {
  local i
  [ -n "$local_slurmctld_pid" ] || return 0
  kill "$local_slurmctld_pid" 2>/dev/null || true
  for i in $(seq 1 40); do
    kill -0 "$local_slurmctld_pid" 2>/dev/null || break
    sleep 0.25
  done
  kill -9 "$local_slurmctld_pid" 2>/dev/null || true
  wait "$local_slurmctld_pid" 2>/dev/null || true
  # Its id may be reused: no later stop signals it.
  local kept=() pid
  for pid in "${local_slurm_pids[@]}"; do [ "$pid" = "$local_slurmctld_pid" ] || kept+=("$pid"); done
  local_slurm_pids=("${kept[@]}")
  local_slurmctld_pid=""
}

stop_local_slurm() {
  local pid i
  for pid in "${local_slurm_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${local_slurm_pids[@]}"; do
    for _ in $(seq 1 20); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.25
    done
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  local_slurm_pids=()
}
