"""A small simulated network for the report's tests, processed the way a
network is: the stations' raw data from varomet-sim (the products'
simulated stations, tools/varomet-products/simulated_station.py), then
scripts/network-run --local, which runs quillon and varomet-products in
each station and writes network-report/network_report.csv:

  golden/        direct SN120, named "Golden, Colorado" by its
                 station_metadata.ini: a clear morning (2021-06-14, a row
                 every 5 minutes from 06:00 to 08:00 for the Langley
                 history, then 09:00-10:30) and a smoke plume arriving
                 (2021-06-15, 11:00-12:30), one row a minute; in
                 reprocessed/ copies of the second day as levels 1.5 (by
                 name) and 2.0 (by attribute); a dated calibrations/
                 folder whose index names one file that is there and one
                 that is not; daily and monthly aggregates in aggregates/;
                 a calibration monitor file of two days
  <hostile>/     global SN1012 at Tucson, one hour of 2021-06-15 under
                 broken clouds; its folder name holds markup, quotes and an
                 ampersand
  mauna-loa/     direct SN121 at Mauna Loa whose calibration file is
                 not quillon's (a JSON without the instrument's fields):
                 network-run reports it failed, with quillon's first error
                 line as the reason
  ../langley/golden/  varomet-langley's output for golden (it refuses a
                 folder inside the station)
  notes/         no user_settings.ini: not a station
"""
import os
import shutil
import subprocess
import sys

import netCDF4

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(SOURCE, "tools", "varomet-products"))
import simulated_station  # noqa: E402


def report_environment():
    """The environment of a varomet-report run: in the sanitizer build, the
    sanitizers' runtimes loaded first for the varomet package's extension."""
    environment = dict(os.environ)
    if os.environ.get("QUILLON_PYTHON_PRELOAD"):
        environment.update(LD_PRELOAD=os.environ["QUILLON_PYTHON_PRELOAD"], ASAN_OPTIONS="detect_leaks=0")
    return environment


HOSTILE = 'site <img src=x onerror=alert(1)> "A&B" \u00e9'
GOLDEN_NAME = "Golden, Colorado"
METADATA = ("# who runs the station\ninstitution = Solar Radiation Laboratory, Example University\n"
            "creator_name = Jane Doe\ncreator_email = jane.doe@example.org\nlicense = CC-BY-4.0\n"
            "project = Front Range aerosol network\nstation_id = golden\nstation_name = %s\n" % GOLDEN_NAME)
TUCSON = "Altitude <728> m\nLongitude <-110.955> degrees\nLatitude <32.229> degrees\nAutoMode <1>\n"
MAUNA_LOA = "Altitude <3397> m\nLongitude <-155.576> degrees\nLatitude <19.536> degrees\nAutoMode <1>\n"
# The calibration monitor's daily estimates per channel (relative to the
# calibration in force) with their uncertainties, one line a day.
# As varomet-products --level writes it (docs/outputs.md), three wavelengths.
MONITOR = ("Date,Clear rows,Day 412 nm (%),Day u 412 nm (%),Day 500 nm (%),Day u 500 nm (%),Day 862 nm (%),"
           "Day u 862 nm (%),Running 412 nm (%),Running u 412 nm (%),Running 500 nm (%),Running u 500 nm (%),"
           "Running 862 nm (%),Running u 862 nm (%),Clear days,Check,Change\n"
           "2021-06-14,40,0.1000,0.0200,-0.1000,0.0200,0.0000,0.0300,0.1000,0.0200,-0.1000,0.0200,0.0000,0.0300,"
           "1,within,\n"
           "2021-06-15,38,0.4000,0.0200,,,-0.2000,0.0300,0.2500,0.0200,,,-0.1000,0.0300,2,within,\n")
BROKEN_CALIBRATION = '{"SerialNumber": 121, "Date": "2021-03-15T00:00:00Z"}\n'


def langley_folder(network, name):
    return os.path.join(os.path.dirname(network), "langley", name)


def products_folder(station):
    """Where network-run has varomet-products write a station's day files."""
    return os.path.join(station, "Processed Data", "Products")


def raw_station(bin_dir, folder, serial, truth, settings=simulated_station.SETTINGS, calibration=None):
    """A station folder as an operator sets it up, with the raw data
    varomet-sim writes from truth; not yet processed."""
    os.makedirs(folder)
    simulated_station.run([os.path.join(bin_dir, "atmparam-build"), os.path.join(folder, "atmParam.data")])
    with open(os.path.join(folder, "user_settings.ini"), "w") as f:
        f.write(settings)
    with open(os.path.join(folder, "VMET_Calibration_SN%d.json" % serial), "w") as f:
        f.write((calibration or simulated_station.CALIBRATIONS[serial]) + "\n")
    truth_path = os.path.join(folder, "truth.csv")
    with open(truth_path, "w") as f:
        f.write(truth)
    simulated_station.run([os.path.join(bin_dir, "varomet-sim"), folder, truth_path, "--noise", "0.001",
                           "--seed", "1", "--daylight"])


def run_network(bin_dir, network):
    """scripts/network-run --local over the network: exit status 1, since
    mauna-loa fails; the report must name every station."""
    done = subprocess.run([os.path.join(SOURCE, "scripts", "network-run"), network, "--local", "--jobs", "3",
                           "--cpus-per-task", "1", "--quillon", os.path.join(bin_dir, "quillon")],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    report = os.path.join(network, "network-report", "network_report.csv")
    if done.returncode != 1 or not os.path.exists(report):
        raise RuntimeError("network-run (%d) wrote no report with a failed station:\n%s" % (done.returncode, done.stdout))
    return report


def build(bin_dir, network):
    shutil.rmtree(network, ignore_errors=True)
    shutil.rmtree(os.path.dirname(langley_folder(network, "golden")), ignore_errors=True)
    os.makedirs(network)
    golden = os.path.join(network, "golden")
    morning = list(range(6 * 60, 8 * 60, 5)) + list(range(9 * 60, 10 * 60 + 30))
    truth = simulated_station.truth_text("demonstration", minutes=morning, date="2021-06-14")
    truth += "".join(simulated_station.truth_text("aerosol-change", 11 * 60, 12 * 60 + 30,
                                                  date="2021-06-15").splitlines(True)[1:])
    raw_station(bin_dir, golden, 120, truth)
    with open(os.path.join(golden, "station_metadata.ini"), "w") as f:
        f.write(METADATA)
    hostile = os.path.join(network, HOSTILE)
    raw_station(bin_dir, hostile, 1012, simulated_station.truth_text("broken-cloud", 10 * 60, 11 * 60,
                                                                     date="2021-06-15"), TUCSON)
    mauna = os.path.join(network, "mauna-loa")
    raw_station(bin_dir, mauna, 120, simulated_station.truth_text("demonstration", 10 * 60, 10 * 60 + 10,
                                                                 date="2021-06-15"), MAUNA_LOA)
    os.rename(os.path.join(mauna, "VMET_Calibration_SN120.json"), os.path.join(mauna, "VMET_Calibration_SN121.json"))
    with open(os.path.join(mauna, "VMET_Calibration_SN121.json"), "w") as f:
        f.write(BROKEN_CALIBRATION)
    os.makedirs(os.path.join(network, "notes"))
    run_network(bin_dir, network)

    # Two half-days are too little evidence for a proposal (status 1): the
    # page needs only the half-day history, which is written either way.
    langley = subprocess.run([os.path.join(bin_dir, "varomet-langley"), golden, langley_folder(network, "golden"),
                              "--archive", "--no-plots"], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if not os.path.exists(os.path.join(langley_folder(network, "golden"), "calibration_history_SN120.csv")):
        raise RuntimeError("varomet-langley wrote no history: " + langley.stderr)
    calibrations = os.path.join(golden, "calibrations")
    os.makedirs(calibrations)
    shutil.copy(os.path.join(golden, "VMET_Calibration_SN120.json"), os.path.join(calibrations, "lab-2021-03-15.json"))
    with open(os.path.join(calibrations, "calibrations_SN120.csv"), "w") as f:
        f.write("Date,File,Status,Uncertainty (%)\n2021-03-15,lab-2021-03-15.json,accepted,0.5\n"
                "2021-09-01,lost.json,provisional,\n")

    # Data levels: a day's products named as level 1.5, and one that says
    # 2.0 in its processing_level attribute under a name without a level.
    reprocessed = os.path.join(golden, "reprocessed")
    os.makedirs(os.path.join(reprocessed, "days"))
    day = os.path.join(products_folder(golden), "2021-06-15_VMET_SN120.nc")
    level_15 = os.path.join(reprocessed, "2021-06-15_VMET_SN120_L1.5.nc")
    shutil.copy(day, level_15)
    with netCDF4.Dataset(level_15, "a") as f:
        f.processing_level = "quillon retrievals with cloud-screening flags"  # names no level
    level_2 = os.path.join(reprocessed, "days", "2021-06-15_VMET_SN120.nc")
    shutil.copy(day, level_2)
    with netCDF4.Dataset(level_2, "a") as f:
        f.processing_level = "Level 2.0: the screened rows, reprocessed with an interpolated calibration"
    with open(os.path.join(golden, "calibration_monitor_SN120.csv"), "w") as f:
        f.write(MONITOR)
    aggregate = subprocess.run([os.path.join(bin_dir, "varomet-aggregate"), products_folder(golden),
                                os.path.join(golden, "aggregates")], env=report_environment(),
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if aggregate.returncode != 0:
        raise RuntimeError("varomet-aggregate failed (%d):\n%s" % (aggregate.returncode, aggregate.stdout))
    return {"golden": golden, "hostile": hostile, "mauna": mauna}
