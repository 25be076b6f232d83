#!/usr/bin/env bash
# Reprocessing a network through scripts/network-run, on this machine and on a
# one-node Slurm cluster started by the test itself.
#
# The network: a direct and a nine-channel global station, a station whose
# calibration file is missing, one whose quillon is killed by SIGKILL, one
# without raw data, a folder that is not a station, and a station whose name
# holds spaces, quotes, $(...), backquotes, a newline, a leading dash, a comma
# and a backslash; the network folders' own names hold the same. It is run
# three ways: by hand (quillon in each folder), with --local and through
# Slurm. quillon's outputs must be the same bytes every way; the report must
# give every station its true status, network-run and the array tasks must
# exit non-zero for the failed stations, and no name may ever run as a
# command. Then, on the Slurm network, the failures are mended and
# --resubmit-failed runs only the failed stations, through a restart of the
# controller while it waits, and completes the network with nothing
# processed twice; --report-only rebuilds a report; a report job writes the
# report after the submitting shell is gone. The daemons are stopped and the
# scratch folder removed however the test ends.
#
#   network_test.sh BIN_FOLDER SOURCE_FOLDER
#
# NETWORK_TEST_MINUTES (default 120) sets the rows per station, centred on
# noon, for measuring larger networks with the same checks.
set -euo pipefail

bin=$(cd "$1" && pwd)
source_folder=$(cd "$2" && pwd)
. "$source_folder/tests/network/local_slurm.sh"

if [ "$(id -u)" -ne 0 ] || ! command -v slurmctld >/dev/null || ! command -v slurmd >/dev/null; then
  echo "SKIP: the one-node Slurm cluster needs root and Debian's slurm-wlm (scripts/install-deps)"
  exit 77
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/quillon-network.XXXXXX")
cleanup() {
  # A stand-in quillon that outlived its cancelled task (a fault) is ended by its pid.
  [ ! -f "$scratch/stubborn/station/pid" ] || kill -KILL "$(cat "$scratch/stubborn/station/pid")" 2>/dev/null || true
  stop_local_slurm
  [ -n "${NETWORK_TEST_KEEP:-}" ] || rm -rf "$scratch"
}
trap cleanup EXIT
# A name run as a command would write "pwned" here or below.
cd "$scratch"

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# A name a shell would run if it ever read it as text; the file "pwned" it
# would make is looked for at the end.
hostile=$' -a "q" \'s\' $(touch pwned) `touch pwned`, \\b\nz'
odd_station="-st${hostile}"

# One-minute rows around noon in Golden, Colorado, clear with a little
# aerosol change.
minutes=${NETWORK_TEST_MINUTES:-120}
write_truth() {
  awk -v n="$minutes" 'BEGIN {
    print "Timestamp,Time zone (hr),Pressure (kPa),Temperature (C),AOD 500 nm,Angstrom exponent,Ozone (DU),Water (cm)"
    first = 720 - int(n / 2)
    for (m = first; m < first + n; m++)
      printf "2021-06-15 %02d:%02d:00,-7,83.2,22.5,%.4f,1.35,316.0,1.300\n", int(m / 60), m % 60, 0.06 + 0.02 * (m - first) / n
  }'
}

# station FOLDER SERIAL CALIBRATION_JSON
station() {
  local folder=$1 serial=$2 calibration=$3
  mkdir -p "$folder"
  cp "$scratch/atmParam.data" "$folder/"
  printf 'Altitude <1650> m\nLongitude <-105.18> degrees\nLatitude <39.74> degrees\nAutoMode <1>\n' >"$folder/user_settings.ini"
  printf '%s\n' "$calibration" >"$folder/VMET_Calibration_SN$serial.json"
  write_truth >"$scratch/truth.csv"
  "$bin/varomet-sim" "$folder" "$scratch/truth.csv" --noise 0.001 --seed 7 --daylight >/dev/null
  rm -f "$folder"/simulated_truth_SN*.csv
}

direct_calibration='{"SerialNumber": 120, "Date": "2021-03-15T00:00:00Z", "AdcSlope": 1.0, "AdcIntercept": 0.0,
  "It1CalibrationFactor": 1.0, "ReferenceTemperature": 25.0,
  "TempCoefficients": [0.02, 0.01, 0.01, 0.01, 0.02, 0.05],
  "CalibrationFactors": [1.05, 0.97, 1.0, 1.02, 0.95, 1.1]}'
global_calibration='{"SerialNumber": 1012, "Date": "2021-03-15T00:00:00Z", "AdcSlope": 0, "AdcIntercept": 0,
  "It1CalibrationFactor": 0, "ReferenceTemperature": 25.0,
  "TempCoefficients": [0.0005, 0.0003, 0.0002, 0.0002, 0.0002, 0.0003, 0.0005, 0.0008, 0.001],
  "CalibrationFactors": [40, 12, 7, 6.5, 8.5, 7.5, 10, 11, 9]}'

"$bin/atmparam-build" "$scratch/atmParam.data" >/dev/null
template=$scratch/template
station "$template/golden-direct" 120 "$direct_calibration"
station "$template/golden-global" 1012 "$global_calibration"
station "$template/lost-calibration" 121 "${direct_calibration/120/121}"
mv "$template/lost-calibration/VMET_Calibration_SN121.json" "$scratch/"
station "$template/killed" 122 "${direct_calibration/120/122}"
station "$template/empty" 123 "${direct_calibration/120/123}"
rm "$template/empty"/*_VMET_Raw_Data_SN*.csv
station "$template/$odd_station" 124 "${direct_calibration/120/124}"
mkdir "$template/not-a-station"
touch "$template/not-a-station/notes.txt"

for way in by-hand local slurm; do
  cp -a "$template" "$scratch/$way$hostile"
done
# The killed station's quillon dies at once; its own program is kept until
# the resubmission below.
for way in local slurm; do
  printf '#!/bin/sh\nkill -KILL $$\n' >"$scratch/$way$hostile/killed/quillon"
  chmod +x "$scratch/$way$hostile/killed/quillon"
done

products_options=(--no-products)
[ -x "$bin/varomet-products" ] && products_options=(--products "$bin/varomet-products")

echo "== by hand"
for folder in "$scratch/by-hand$hostile"/*/; do
  case $folder in */killed/|*/empty/|*/not-a-station/) continue ;; esac
  cp "$bin/quillon" "$folder"
  (cd "$folder" && ./quillon </dev/null >/dev/null)
done

# run_network EXPECTED_EXIT LOG NETWORK-RUN-ARGUMENTS...
run_network() {
  local expected=$1 log=$2 code=0
  shift 2
  "$source_folder/scripts/network-run" "$@" >"$log" 2>&1 || code=$?
  cat "$log"
  [ "$code" -eq "$expected" ] || fail "network-run $* exited $code, not $expected"
}

echo "== network-run --local"
run_network 1 "$scratch/local.log" "$scratch/local$hostile" --local --jobs 3 --cpus-per-task 2 \
  --quillon "$bin/quillon" --keep-station-program "${products_options[@]}"

echo "== network-run on a one-node Slurm cluster"
start_local_slurm "$scratch/cluster"
run_network 1 "$scratch/slurm.log" "$scratch/slurm$hostile" --cpus-per-task 2 --time 10 \
  --array-limit 3 --quillon "$bin/quillon" --keep-station-program "${products_options[@]}" --sbatch-option='--comment=network test'
# Slurm's own record of each task's end: the failed stations' tasks failed.
tasks_ended() { grep ' Name=quillon-network ' "$scratch/cluster/jobcomp.txt" | grep -c "JobState=$1 " || true; }
[ "$(tasks_ended FAILED)" = 2 ] && [ "$(tasks_ended COMPLETED)" = 4 ] ||
  fail "Slurm's states of the array tasks: $(tasks_ended FAILED) FAILED and $(tasks_ended COMPLETED) COMPLETED, not 2 and 4"
# The report job wrote the report: it succeeded, whatever the stations did.
report_jobs() { grep ' Name=quillon-network-report ' "$scratch/cluster/jobcomp.txt" | grep -c "JobState=$1 " || true; }
[ "$(report_jobs COMPLETED)" = 1 ] && [ "$(report_jobs FAILED)" = 0 ] ||
  fail "the report job's state: $(grep ' Name=quillon-network-report ' "$scratch/cluster/jobcomp.txt")"

# quillon's outputs (results, archive, what stays in the station folder) are
# the same bytes every way. The products' NetCDF files carry their creation
# time, so only the two network runs' products are compared, without it.
outputs() {
  (cd "$1" && find . -path ./network-report -prune -o -path '*/Products' -prune -o -type f ! -name quillon \
     ! -name '.network-run.*' -print0 |
     LC_ALL=C sort -z | xargs -0 sha256sum)
}
outputs "$scratch/by-hand$hostile" >"$scratch/by-hand.sha256"
grep -q 'spectra/' "$scratch/by-hand.sha256" || fail "the by-hand run wrote no spectrum file"
for way in local slurm; do
  outputs "$scratch/$way$hostile" >"$scratch/$way.sha256"
  if ! diff -u "$scratch/by-hand.sha256" "$scratch/$way.sha256" >"$scratch/$way.diff"; then
    fail "quillon's outputs of the $way run differ from the by-hand run:"
    head -n 20 "$scratch/$way.diff"
  fi
done
if [ -x "$bin/varomet-products" ]; then
  products_of() {
    (cd "$1" && find . -path '*/Products/*' -type f -name '*.csv' -print0 | LC_ALL=C sort -z | xargs -0 -r sha256sum)
  }
  [ -n "$(products_of "$scratch/local$hostile")" ] || fail "the local run wrote no data products"
  [ "$(products_of "$scratch/local$hostile")" = "$(products_of "$scratch/slurm$hostile")" ] ||
    fail "the screened CSV files of the local and the Slurm run differ"
fi

# report_row REPORT_CSV STATION: the station's fields, one a line (CSV read
# as CSV: names hold commas, quotes and newlines).
report_row() {
  python3 -c 'import csv, sys
for row in csv.DictReader(open(sys.argv[1], newline="")):
    if row["Station"] == sys.argv[2]:
        print("\n".join(f"{k}={v!r}" if "\n" in v else f"{k}={v}" for k, v in row.items()))' "$1" "$2"
}
# check_station REPORT_CSV STATION STATUS FILES ROWS [REASON-PATTERN]
check_station() {
  local row
  row=$(report_row "$1" "$2")
  [[ $row == *"Status=$3"$'\n'* && $row == *"Files processed=$4"$'\n'* && $row == *"Rows processed=$5"$'\n'* ]] &&
    [[ -z ${6:-} || $row == *"Reason="$6* ]] || fail "$1: $2 is not reported $3 with $4 file(s), $5 rows${6:+, $6}: $row"
}

for way in local slurm; do
  report=$scratch/$way$hostile/network-report
  [ -f "$report/network_report.csv" ] || { fail "$way: no network report"; continue; }
  for name in golden-direct golden-global "$odd_station"; do
    check_station "$report/network_report.csv" "$name" complete 1 "$minutes"
    row=$(report_row "$report/network_report.csv" "$name")
    spectra=$(sed -n 's/^Rows with spectrum=//p' <<<"$row")
    [ "${spectra:-0}" -gt $((minutes * 5 / 6)) ] || fail "$way: $name has $spectra rows with spectrum"
    [[ $row == *"quillon version=quillon "* ]] || fail "$way: $name without quillon's version: $row"
  done
  check_station "$report/network_report.csv" lost-calibration failed 0 0 'No calibration file.'
  check_station "$report/network_report.csv" killed failed 0 0 'quillon ended by signal 9 (KILL)'
  check_station "$report/network_report.csv" empty empty 0 0
  grep -q '^Failed: lost-calibration: failed: No calibration file.$' "$report/network_summary.txt" ||
    fail "$way: the summary does not name the failing station"
  grep -q '^Not a station (no user_settings.ini): not-a-station$' "$report/network_summary.txt" ||
    fail "$way: the summary does not list the folder that is not a station"
  grep -q '^Stations: 6, complete 3, empty 1, failed 2, running 0$' "$report/network_summary.txt" ||
    fail "$way: the summary's counts: $(grep '^Stations' "$report/network_summary.txt")"
  echo "-- $way: $(grep '^Wall time' "$report/network_summary.txt")"
done
grep -q '^stations done' "$scratch/slurm.log" || fail "no progress line while waiting for the array"
ls "$scratch/slurm$hostile/network-report/slurm"/task-*_[0-9].out >/dev/null 2>&1 ||
  fail "the array's logs are not named task-<job>_<index>.out"

echo "== --report-only rebuilds the report"
report=$scratch/local$hostile/network-report
mv "$report/network_report.csv" "$scratch/local-report.csv"
rm "$report/network_summary.txt"
run_network 1 "$scratch/report-only.log" "$scratch/local$hostile" --report-only
cmp -s "$report/network_report.csv" "$scratch/local-report.csv" || fail "--report-only wrote another report"

echo "== one network run at a time"
code=0
(
  flock 8
  "$source_folder/scripts/network-run" "$scratch/local$hostile" --local --quillon "$bin/quillon" --no-products \
    >"$scratch/locked.log" 2>&1
) 8>>"$scratch/local$hostile/.network-run.lock" || code=$?
[ "$code" -eq 1 ] && grep -q 'is active (it holds' "$scratch/locked.log" ||
  fail "a second run (exit $code) did not say the first is active: $(cat "$scratch/locked.log")"

echo "== a task stopped from outside (a time limit, scancel)"
stopped=$scratch/stopped$hostile
cp -a "$template/golden-direct" "$stopped"
printf '#!/bin/sh\nexec sleep 60\n' >"$stopped/quillon"
chmod +x "$stopped/quillon"
"$source_folder/scripts/network-task" "$stopped" "$stopped-result" &
task=$!
for _ in $(seq 1 100); do
  [ ! -e "$stopped-result/quillon.log" ] || break
  sleep 0.1
done
sleep 0.5
kill -TERM "$task"
code=0
wait "$task" || code=$?
[ "$code" -eq 1 ] && grep -q '^status=killed$' "$stopped-result/result" &&
  grep -q '^reason=the task was stopped by SIGTERM' "$stopped-result/result" ||
  fail "a task stopped by SIGTERM exited $code with: $(cat "$stopped-result/result")"

echo "== a quillon that cannot start (a missing library or interpreter on the node)"
unstartable=$scratch/unstartable$hostile
cp -a "$template/golden-direct" "$unstartable"
printf '#!/nonexistent/interpreter\n' >"$unstartable/quillon"
chmod +x "$unstartable/quillon"
code=0
"$source_folder/scripts/network-task" "$unstartable" "$unstartable-result" || code=$?
[ "$code" -eq 1 ] && grep -q '^status=failed$' "$unstartable-result/result" &&
  grep -q '^quillon_end=exit 127$' "$unstartable-result/result" ||
  fail "a quillon that cannot start: exit $code with: $(cat "$unstartable-result/result")"

echo "== the failures mended, --resubmit-failed through a restart of the Slurm controller"
network=$scratch/slurm$hostile
report=$network/network-report
mv "$scratch/VMET_Calibration_SN121.json" "$network/lost-calibration/"
cp "$report/stations/golden-direct/result" "$scratch/golden-direct.result"
"$source_folder/scripts/network-run" "$network" --resubmit-failed --cpus-per-task 2 --time 10 \
  --quillon "$bin/quillon" "${products_options[@]}" >"$scratch/resubmit.log" 2>&1 &
runner=$!
for _ in $(seq 1 100); do
  grep -q '^Submitted job array' "$scratch/resubmit.log" && break
  sleep 0.2
done
stop_local_slurmctld
sleep 20
start_local_slurmctld
code=0
wait "$runner" || code=$?
cat "$scratch/resubmit.log"
[ "$code" -eq 0 ] || fail "the resubmission exited $code, not 0"
grep -q 'squeue failed' "$scratch/resubmit.log" || fail "the wait did not meet the controller's outage"
[ "$(tr -cd '\0' <"$report/stations.run" | wc -c)" = 2 ] || fail "the resubmission ran other stations than the two failed"
cmp -s "$report/stations/golden-direct/result" "$scratch/golden-direct.result" ||
  fail "the resubmission ran a complete station again"
for name in lost-calibration killed; do
  check_station "$report/network_report.csv" "$name" complete 1 "$minutes"
done
grep -q '^Stations: 6, complete 5, empty 1, failed 0, running 0$' "$report/network_summary.txt" ||
  fail "after the resubmission: $(grep '^Stations' "$report/network_summary.txt")"
# The killed station's own program was replaced by the built quillon.
cmp -s "$network/killed/quillon" "$bin/quillon" || fail "the station's own quillon was not refreshed"
archived=$(find "$network"/*/archive -type f -printf x 2>/dev/null | wc -c || true)
[ "$archived" = 5 ] || fail "$archived raw files archived, not 5 (one each)"

echo "== the report job writes the report when the submitting shell is gone"
hup_report=$scratch/report$hostile
"$source_folder/scripts/network-run" "$network" --cpus-per-task 1 --no-products --quillon "$bin/quillon" \
  --report "$hup_report" >"$scratch/hup.log" 2>&1 &
runner=$!
for _ in $(seq 1 100); do
  grep -q '^Submitted job array' "$scratch/hup.log" && break
  sleep 0.2
done
kill -HUP "$runner"
wait "$runner" || true
for _ in $(seq 1 120); do
  [ ! -f "$hup_report/network_summary.txt" ] || break
  sleep 0.5
done
grep -q '^Stations: 6, complete 0, empty 6, failed 0, running 0$' "$hup_report/network_summary.txt" 2>/dev/null ||
  fail "no report from the report job after the submitting shell was gone: $(cat "$hup_report/network_summary.txt" 2>&1)"
[ ! -e "$network/.network-run.job" ] || fail "the ended array still holds off later runs"
# The array's end, before the daemons stop.
for _ in $(seq 1 60); do
  [ -n "$(squeue -h -o %i 2>/dev/null)" ] || break
  sleep 0.5
done

echo "== scancel of a task whose quillon ignores SIGTERM: nothing of it goes on"
stubborn=$scratch/stubborn
mkdir -p "$stubborn"
cp -a "$template/golden-direct" "$stubborn/station"
printf '#!/bin/sh
[ "$1" != --version ] || exit 0
cd "$(dirname "$0")"
echo $$ >pid
trap "" TERM
while :; do echo tick >>ticks; sleep 0.2; done
' \
  >"$stubborn/station/quillon"
chmod +x "$stubborn/station/quillon"
"$source_folder/scripts/network-run" "$stubborn" --cpus-per-task 1 --no-products --quillon "$bin/quillon" \
  --keep-station-program >"$scratch/stubborn.log" 2>&1 &
runner=$!
for _ in $(seq 1 120); do
  [ ! -s "$stubborn/station/ticks" ] || break
  sleep 0.5
done
scancel "$(cat "$stubborn/.network-run.job")"
code=0
wait "$runner" || code=$?
sleep 1
before=$(wc -l <"$stubborn/station/ticks")
sleep 2
after=$(wc -l <"$stubborn/station/ticks")
[ "$before" = "$after" ] || fail "the cancelled task's quillon goes on after the report ($before, then $after ticks)"
[ "$code" -eq 1 ] && grep -q '^Stations: 1, complete 0, empty 0, failed 1, running 0$' "$stubborn/network-report/network_summary.txt" &&
  ! grep -q '^May still be running' "$stubborn/network-report/network_summary.txt" ||
  fail "the cancelled task's report (exit $code): $(cat "$stubborn/network-report/network_summary.txt")"
for _ in $(seq 1 60); do
  [ -n "$(squeue -h -o %i 2>/dev/null)" ] || break
  sleep 0.5
done

stop_local_slurm

echo "== network-run --reprocess passes each station, its output folder and the options"
fake=$scratch/fake-reprocess
printf '#!/bin/sh\nmkdir -p "$2" && printf "%%s\\n" "$@" >"$2/arguments"\n' >"$fake"
chmod +x "$fake"
run_network 0 "$scratch/fake-reprocess.log" "$network" --reprocess --from 2021-06-01 --to 2021-06-30 --local \
  --cpus-per-task 2 --quillon "$bin/quillon" --reprocess-program "$fake"
# A reprocessing keeps a report folder of its own beside the processing report.
reprocess_report=$network/network-report-reprocess
printf '%s\n' "$network/golden-direct" "$reprocess_report/reprocessed/golden-direct" --quillon "$(readlink -f "$bin/quillon")" \
  --from 2021-06-01 --to 2021-06-30 --jobs 2 >"$scratch/expected-arguments"
cmp -s "$reprocess_report/reprocessed/golden-direct/arguments" "$scratch/expected-arguments" ||
  fail "varomet-reprocess was called with: $(cat "$reprocess_report/reprocessed/golden-direct/arguments" 2>&1)"
[ -f "$reprocess_report/reprocessed/$odd_station/arguments" ] || fail "--reprocess left out the station with the odd name"
grep -q '^Stations: 6, complete 5, empty 1, failed 0, running 0$' "$report/network_summary.txt" ||
  fail "the reprocessing changed the processing report: $(grep '^Stations' "$report/network_summary.txt")"

if [ -x "$bin/varomet-reprocess" ]; then
  # With the station's own calibration the archive reprocessed is what
  # quillon wrote; the station without raw data has no archive: empty.
  echo "== network-run --reprocess"
  reprocessed=$scratch/reprocess-report$hostile
  run_network 0 "$scratch/reprocess.log" "$network" --reprocess --local --quillon "$bin/quillon" \
    --reprocess-program "$bin/varomet-reprocess" --report "$reprocessed"
  grep -q '^Stations: 6, complete 5, empty 1, failed 0, running 0$' "$reprocessed/network_summary.txt" ||
    fail "--reprocess: $(grep '^Stations' "$reprocessed/network_summary.txt" 2>&1)"
  for name in golden-direct golden-global "$odd_station"; do
    for kind in Direct Global; do
      [ -d "$network/$name/Processed Data/$kind" ] || continue
      diff -r "$network/$name/Processed Data/$kind" "$reprocessed/reprocessed/$name/Processed Data/$kind" >/dev/null ||
        fail "--reprocess of $name did not write what quillon wrote"
    done
  done
else
  run_network 2 "$scratch/reprocess.log" "$network" --reprocess --local --quillon "$bin/quillon" \
    --reprocess-program "$bin/varomet-reprocess"
  grep -q 'no varomet-reprocess at' "$scratch/reprocess.log" || fail "--reprocess without the program: no clear message"
fi
run_network 2 "$scratch/usage.log" "$network" --no-such-option

[ -z "$(find "$scratch" -name pwned)" ] ||
  fail "a name was run as a command"

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "network reprocessing: by hand, local and Slurm agree; failures, resubmission and outage handled"
