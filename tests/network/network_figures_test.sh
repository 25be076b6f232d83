#!/usr/bin/env bash
# The figures and files of a network run, on this machine with stand-in
# programs (no build needed): a "quillon" that archives its station's raw
# files (and, asked to, dies after the first or ignores SIGTERM and keeps
# going), a "varomet-reprocess" that writes a summary and says what it did.
# The scripts run from a copy of scripts/ in a scratch clone without a build,
# so every program is found beside --quillon or not at all.
#
# Checked: after --resubmit-failed the summary's figures and rate are the
# last run's alone, and no earlier run's wall time is reused; files archived
# by a killed run are counted from the archive; a stopped task's wall time;
# --reprocess counts files, rows and spectra and keeps a report folder of its
# own; the report files follow the umask; the products program is taken
# beside --quillon and a missing one stops the run; the report job succeeds
# when it wrote the report; a task stopped by SIGTERM leaves no process of
# its quillon behind, and the report names a station whose program it could
# not see end; --daily-spectra-file turns the setting on, the other lines
# kept byte for byte.
#
#   network_figures_test.sh SOURCE_FOLDER
set -uo pipefail

source_folder=$(cd "$1" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quillon-network-figures.XXXXXX")
# A stubborn stand-in left running by a faulty task is ended here, by its pid.
trap 'kill -KILL "$(cat "$scratch/stopped/pid" 2>/dev/null)" 2>/dev/null; rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

mkdir -p clone/scripts bin
for script in network-run network-run-task network-task version-text daily-spectra-setting; do
  cp "$source_folder/scripts/$script" clone/scripts/
done
cp "$source_folder/CMakeLists.txt" clone/
cp -r "$source_folder/cmake" clone/
run=$scratch/clone/scripts/network-run
task=$scratch/clone/scripts/network-task

# The stand-in quillon: moves each raw file into archive/ (0.3 s apart);
# "die-after-one" in the station makes it die by SIGKILL after the first,
# "stubborn" makes it ignore SIGTERM and tick into ./ticks for ever.
cat >bin/quillon <<'EOF'
#!/usr/bin/env bash
[ "${1:-}" != --version ] || { echo "quillon stand-in"; exit 0; }
cd "$(dirname "$0")" || exit 1
if [ -e stubborn ]; then
  trap '' TERM
  echo $$ >pid
  while :; do echo tick >>ticks; sleep 0.1; done
fi
mkdir -p archive
for raw in *_VMET_Raw_Data_SN*.csv; do
  [ -e "$raw" ] || continue
  sleep 0.3
  mv -- "$raw" archive/
  [ ! -e die-after-one ] || kill -KILL $$
done
EOF
chmod +x bin/quillon

# station FOLDER FILES ROWS: FILES raw files of ROWS data rows each.
station() {
  local folder=$1 n=$2 rows=$3 i
  mkdir -p "$folder"
  printf 'Altitude <1650> m\nLongitude <-105.18> degrees\nLatitude <39.74> degrees\nAutoMode <1>\n' >"$folder/user_settings.ini"
  for i in $(seq 1 "$n"); do
    awk -v d="2021-06-1$i" -v n="$rows" 'BEGIN { print "Time,V1"; for (r = 0; r < n; r++) printf "%s 12:%02d:00,1.0\n", d, r }' \
      >"$folder/2021061${i}_VMET_Raw_Data_SN120.csv"
  done
  cp bin/quillon "$folder/quillon"
}

# summary_line REPORT PREFIX: the summary's line that starts with PREFIX.
summary_line() { grep "^$2" "$1/network_summary.txt"; }

# field CSV STATION HEADER: a station's value in network_report.csv.
field() {
  python3 -c 'import csv, sys
for row in csv.DictReader(open(sys.argv[1], newline="")):
    if row["Station"] == sys.argv[2]:
        print(row.get(sys.argv[3], "<no column>"))' "$@"
}

echo "== a run, a killed station, then --resubmit-failed"
network=$scratch/network
station "$network/steady" 1 30
station "$network/killed" 2 20
touch "$network/killed/die-after-one"
report=$network/network-report
umask 022
"$run" "$network" --local --jobs 2 --cpus-per-task 1 --quillon bin/quillon --keep-station-program --no-products \
  >first.log 2>&1
[ "$(field "$report/network_report.csv" killed Status)" = failed ] || fail "the killed station is not failed: $(cat first.log)"
for file in network_report.csv network_summary.txt stations/steady/result; do
  mode=$(stat -c %a "$report/$file")
  [ "$mode" = 644 ] || fail "$file is mode $mode under umask 022, not 644"
done
rm "$network/killed/die-after-one"
"$run" "$network" --local --resubmit-failed --cpus-per-task 1 --quillon bin/quillon --keep-station-program \
  --no-products >resubmit.log 2>&1 || fail "the resubmission exited non-zero: $(cat resubmit.log)"
# The last run processed the killed station's second file alone.
summary_line "$report" 'Last run: 1 station(s); files processed: 1, rows processed: 20,' >/dev/null ||
  fail "the last run's figures: $(summary_line "$report" 'Last run')"
wall=$(sed -n 's/^Wall time: \([0-9.]*\) s, rows per second: \([0-9.]*\)$/\1 \2/p' "$report/network_summary.txt")
read -r seconds rate <<<"$wall"
awk -v w="${seconds:-0}" -v r="${rate:-0}" 'BEGIN { exit !(w > 0 && (r - 20 / w) ^ 2 < 0.01 + (20 / w) ^ 2 * 0.01) }' ||
  fail "the rate is not the last run's 20 rows over its wall time: $(summary_line "$report" 'Wall time')"
# Every file archived, whichever run archived it, counted from the archive.
summary_line "$report" 'Archived (every run): 3 file(s), 70 row(s)$' >/dev/null ||
  fail "the archive's count: $(summary_line "$report" 'Archived')"
[ "$(field "$report/network_report.csv" killed 'Files archived')" = 2 ] ||
  fail "the killed station's archive: $(field "$report/network_report.csv" killed 'Files archived') files, not 2"
# Nothing left to resubmit: no wall time of an earlier run.
"$run" "$network" --local --resubmit-failed --quillon bin/quillon --no-products >nothing.log 2>&1
summary_line "$report" 'Wall time: not known' >/dev/null && summary_line "$report" 'Last run: 0 station(s)' >/dev/null ||
  fail "with nothing run the summary says: $(summary_line "$report" 'Wall time'); $(summary_line "$report" 'Last run')"

echo "== the report job succeeds once it wrote the report"
touch "$network/killed/die-after-one"
cp "$network/killed/archive/20210611_VMET_Raw_Data_SN120.csv" "$network/killed/20210613_VMET_Raw_Data_SN120.csv"
cp "$network/killed/archive/20210612_VMET_Raw_Data_SN120.csv" "$network/killed/20210614_VMET_Raw_Data_SN120.csv"
"$run" "$network" --local --quillon bin/quillon --keep-station-program --no-products >failing.log 2>&1 &&
  fail "a run with a failed station exited 0"
rm "$network/killed/die-after-one"
code=0
"$run" "$network" --report-only --array-ended=4242 --report "$report" >report-job.log 2>&1 || code=$?
[ "$code" -eq 0 ] && grep -q '^Failed: killed: failed' "$report/network_summary.txt" ||
  fail "the report job exited $code with: $(cat report-job.log)"
code=0
"$run" "$network" --report-only >report-only.log 2>&1 || code=$?
[ "$code" -eq 1 ] || fail "--report-only by hand with a failed station exited $code, not 1"

echo "== the programs beside --quillon"
products_bin=$scratch/with-products
mkdir -p "$products_bin"
cp bin/quillon "$products_bin/quillon"
printf '#!/bin/sh\ntouch "$2.ran"\n' >"$products_bin/varomet-products"
chmod +x "$products_bin/varomet-products"
beside=$scratch/beside
station "$beside/one" 1 5
mkdir -p "$beside/one/Processed Data"
"$run" "$beside" --local --quillon "$products_bin/quillon" --keep-station-program >beside.log 2>&1 ||
  fail "the run with the products program beside quillon failed: $(cat beside.log)"
[ -e "$beside/one/Processed Data/Products.ran" ] ||
  fail "the products program beside --quillon did not run: $(field "$beside/network-report/network_report.csv" one Products)"
code=0
"$run" "$beside" --local --quillon bin/quillon --keep-station-program >missing.log 2>&1 || code=$?
[ "$code" -eq 2 ] && grep -q "no varomet-products at $scratch/bin/varomet-products nor " missing.log ||
  fail "a missing products program: exit $code, $(cat missing.log)"
code=0
"$run" "$beside" --local --reprocess --quillon bin/quillon >missing-reprocess.log 2>&1 || code=$?
[ "$code" -eq 2 ] && grep -q "no varomet-reprocess at $scratch/bin/varomet-reprocess nor " missing-reprocess.log ||
  fail "a missing reprocess program: exit $code, $(cat missing-reprocess.log)"

echo "== --reprocess: its own report, the files and rows it made"
cat >"$products_bin/varomet-reprocess" <<'EOF'
#!/usr/bin/env bash
folder="$2/Processed Data/Direct/daily summary files"
mkdir -p "$folder" "$2/Processed Data/Direct/spectra/20210611"
printf 'Time stamp,DNI (W/m2)\n2021-06-11 12:00:00,800\n2021-06-11 12:01:00,801\n2021-06-11 12:02:00,-1\n' \
  >"$folder/2021-06-11_VMET_Data_SN120.csv"
touch "$2/Processed Data/Direct/spectra/20210611/a.csv" "$2/Processed Data/Direct/spectra/20210611/b.csv"
echo "varomet-reprocess: 1 raw files reprocessed (0 interpolated between accepted calibrations), 0 conflicting rows left out -> $2/Processed Data"
EOF
chmod +x "$products_bin/varomet-reprocess"
cp "$report/network_report.csv" processing-report.csv
"$run" "$network" --local --reprocess --quillon "$products_bin/quillon" --keep-station-program >reprocess.log 2>&1 ||
  fail "the reprocessing failed: $(cat reprocess.log)"
cmp -s "$report/network_report.csv" processing-report.csv && [ -f "$report/stations/killed/quillon.log" ] ||
  fail "the reprocessing touched the processing report or the stations' logs"
reprocessed=$network/network-report-reprocess
for name in steady killed; do
  [ "$(field "$reprocessed/network_report.csv" "$name" 'Files processed')" = 1 ] &&
    [ "$(field "$reprocessed/network_report.csv" "$name" 'Rows processed')" = 3 ] &&
    [ "$(field "$reprocessed/network_report.csv" "$name" 'Rows with spectrum')" = 2 ] ||
    fail "--reprocess of $name: $(grep "^\"$name\"" "$reprocessed/network_report.csv")"
done
[ -f "$reprocessed/reprocessed/steady/Processed Data/Direct/daily summary files/2021-06-11_VMET_Data_SN120.csv" ] ||
  fail "the reprocessed output is not in the reprocessing report's folder"
code=0
"$run" "$network" --local --reprocess --report "$report" --quillon "$products_bin/quillon" >shared.log 2>&1 || code=$?
[ "$code" -eq 2 ] && grep -q 'holds the report of a process run' shared.log ||
  fail "a reprocessing into the processing report: exit $code, $(cat shared.log)"
grep -q 'network-report' <(summary_line "$report" 'Not a station') && fail "a report folder is listed as a station folder"

echo "== a task stopped from outside: its wall time, nothing of its quillon left"
stopped=$scratch/stopped
station "$stopped" 1 5
touch "$stopped/stubborn"
"$task" "$stopped" "$stopped-result" &
pid=$!
for _ in $(seq 1 50); do [ -s "$stopped/ticks" ] && break; sleep 0.1; done
sleep 1
kill -TERM "$pid"
wait "$pid"
seconds=$(sed -n 's/^task_seconds=//p' "$stopped-result/result")
awk -v s="${seconds:-0}" 'BEGIN { exit !(s >= 1) }' || fail "a task stopped after a second ran $seconds s"
grep -q '^status=killed$' "$stopped-result/result" && grep -q '^quillon_group=$' "$stopped-result/result" ||
  fail "the stopped task's result: $(cat "$stopped-result/result")"
before=$(wc -l <"$stopped/ticks")
sleep 1
after=$(wc -l <"$stopped/ticks")
[ "$before" = "$after" ] || fail "the stopped task's quillon goes on after the task ended ($before, then $after ticks)"

echo "== the report names a station whose program it could not see end"
lost=$scratch/lost
station "$lost/away" 1 5
"$run" "$lost" --local --quillon bin/quillon --keep-station-program --no-products >lost.log 2>&1
sed -i 's/^quillon_group=.*/quillon_group=another-node:4242/; s/^status=.*/status=killed/' \
  "$lost/network-report/stations/away/result"
"$run" "$lost" --report-only >lost-report.log 2>&1
summary_line "$lost/network-report" 'May still be running: away: process group 4242 on another-node$' >/dev/null ||
  fail "the report does not name the station that may still be running: $(cat lost-report.log)"

echo "== --daily-spectra-file"
setting=$scratch/clone/scripts/daily-spectra-setting
head4=$'Altitude <1650> m\nLongitude <-105.18> degrees\nLatitude <39.74> degrees\nAutoMode <1>'
crlf4=${head4//$'\n'/$'\r\n'}
# Each case: the file before, and after (empty: refused, unchanged).
cases=(
  "$head4"$'\n'                                       "$head4"$'\nDailySpectraFile <1>\n'
  "$head4"                                            "$head4"$'\nDailySpectraFile <1>\n'
  "$crlf4"$'\r\n'                                     "$crlf4"$'\r\nDailySpectraFile <1>\r\n'
  "$head4"$'\nDailySpectraFile <0>\n# note\n'         "$head4"$'\nDailySpectraFile <1>\n# note\n'
  "$head4"$'\n  DailySpectraFile <0>\r\nDailySpectraFile <0>\n' "$head4"$'\nDailySpectraFile <1>\r\n'
  "$head4"$'\nDailySpectraFile <1>\n'                 "$head4"$'\nDailySpectraFile <1>\n'
  $'Altitude <1650> m\nAutoMode <1>\n'                ""
)
for ((i = 0; i < ${#cases[@]}; i += 2)); do
  printf '%s' "${cases[i]}" >settings.ini
  code=0
  "$setting" settings.ini 2>setting.err || code=$?
  if [ -z "${cases[i + 1]}" ]; then
    [ "$code" -eq 1 ] && grep -q 'settings.ini:2: fewer than the four lines' setting.err &&
      [ "$(cat settings.ini)" = "$(printf '%s' "${cases[i]}")" ] || fail "case $((i / 2)): exit $code, $(cat setting.err)"
  else
    printf '%s' "${cases[i + 1]}" >expected.ini
    [ "$code" -eq 0 ] && cmp -s settings.ini expected.ini ||
      fail "case $((i / 2)): exit $code, $(od -c settings.ini | head -n 8)"
  fi
done
ln -s settings.ini linked.ini
code=0
"$setting" linked.ini 2>setting.err || code=$?
[ "$code" -eq 1 ] && grep -q 'linked.ini: cannot read' setting.err || fail "a linked settings file: exit $code"
daily=$scratch/daily
station "$daily/one" 1 5
chmod 640 "$daily/one/user_settings.ini"
"$run" "$daily" --local --quillon bin/quillon --keep-station-program --no-products --daily-spectra-file >daily.log 2>&1 ||
  fail "the run with --daily-spectra-file failed: $(cat daily.log)"
[ "$(tail -n 1 "$daily/one/user_settings.ini")" = 'DailySpectraFile <1>' ] &&
  [ "$(stat -c %a "$daily/one/user_settings.ini")" = 640 ] ||
  fail "the station's settings after --daily-spectra-file: $(cat "$daily/one/user_settings.ini")"

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "network figures: per run, counted from the archive, reports of their own, nothing left running"
