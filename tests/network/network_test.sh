#!/usr/bin/env bash
# Reprocessing a network: a direct station, a nine-channel global station and
# a station whose calibration file is missing, run three ways: by hand
# (quillon in each folder), by scripts/network-run --local and by
# scripts/network-run on a one-node Slurm cluster started here. quillon's
# outputs must be the same bytes every way; the report must name the failing
# station with its error and show the other two complete. The daemons are
# stopped and the scratch folder removed however the test ends.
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
  stop_local_slurm
  rm -rf "$scratch"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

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
rm "$template/lost-calibration/VMET_Calibration_SN121.json"
for way in by-hand local slurm; do
  cp -a "$template" "$scratch/$way"
done

products_options=(--no-products)
[ -x "$bin/varomet-products" ] && products_options=(--products "$bin/varomet-products")

echo "== by hand"
for folder in "$scratch/by-hand"/*/; do
  cp "$bin/quillon" "$folder"
  (cd "$folder" && ./quillon </dev/null >/dev/null)
done

echo "== network-run --local"
"$source_folder/scripts/network-run" "$scratch/local" --local --jobs 3 --cpus-per-task 2 \
  --quillon "$bin/quillon" "${products_options[@]}"

echo "== network-run on a one-node Slurm cluster"
start_local_slurm "$scratch/cluster"
daemons=("${local_slurm_pids[@]}")
"$source_folder/scripts/network-run" "$scratch/slurm" --cpus-per-task 2 --time 10 \
  --quillon "$bin/quillon" "${products_options[@]}"
stop_local_slurm
for pid in "${daemons[@]}"; do
  ! kill -0 "$pid" 2>/dev/null || fail "Slurm daemon $pid still running after the stop"
done

# quillon's outputs (results, archive, what stays in the station folder) are
# the same bytes every way. The products' NetCDF files carry their creation
# time, so only the two network runs' products are compared, without it.
outputs() {
  (cd "$1" && find . -path ./network-report -prune -o -path '*/Products' -prune -o -type f ! -name quillon -print |
     LC_ALL=C sort | xargs -d '\n' sha256sum)
}
outputs "$scratch/by-hand" >"$scratch/by-hand.sha256"
[ -s "$scratch/by-hand.sha256" ] || fail "the by-hand run wrote nothing"
grep -q 'spectra/' "$scratch/by-hand.sha256" || fail "the by-hand run wrote no spectrum file"
for way in local slurm; do
  outputs "$scratch/$way" >"$scratch/$way.sha256"
  if ! diff -u "$scratch/by-hand.sha256" "$scratch/$way.sha256" >"$scratch/$way.diff"; then
    fail "quillon's outputs of the $way run differ from the by-hand run:"
    head -n 20 "$scratch/$way.diff"
  fi
done
if [ -x "$bin/varomet-products" ]; then
  products_of() {
    (cd "$1" && find . -path '*/Products/*' -type f -name '*.csv' -print | LC_ALL=C sort | xargs -d '\n' -r sha256sum)
  }
  [ -n "$(products_of "$scratch/local")" ] || fail "the local run wrote no data products"
  [ "$(products_of "$scratch/local")" = "$(products_of "$scratch/slurm")" ] ||
    fail "the screened CSV files of the local and the Slurm run differ"
fi

# The report: a line per station; the failing station with its error, the
# other two complete with every row of their raw file processed.
for way in local slurm; do
  report=$scratch/$way/network-report/network_report.csv
  [ -f "$report" ] || { fail "$way: no network report"; continue; }
  for name in golden-direct golden-global; do
    line=$(grep "^$name," "$report" || true)
    IFS=, read -r _ status files rows spectra errors _ <<<"$line"
    [ "$status" = complete ] && [ "$files" = 1 ] && [ "$rows" = "$minutes" ] && [ "$spectra" -gt $((minutes * 5 / 6)) ] && [ "$errors" = 0 ] ||
      fail "$way: $name not reported complete: $line"
  done
  line=$(grep '^lost-calibration,' "$report" || true)
  case $line in
    lost-calibration,failed,0,0,0,1,*'No calibration file.'*) ;;
    *) fail "$way: the station without calibration is not reported with its error: $line" ;;
  esac
  grep -q '^Failed: lost-calibration: No calibration file.$' "$scratch/$way/network-report/network_summary.txt" ||
    fail "$way: the summary does not name the failing station"
  echo "-- $way: $(grep '^Wall time' "$scratch/$way/network-report/network_summary.txt")"
done

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "network reprocessing: by hand, local and Slurm agree"
