"""A small simulated network for the report's tests, built with the
products' simulated stations (tools/varomet-products/simulated_station.py):

  golden/        direct SN120: a clear morning (2021-06-14, a row every 5
                 minutes from 06:00 to 08:00 for the Langley history, then
                 09:00-10:30) and a smoke plume arriving (2021-06-15,
                 11:00-12:30), one row a minute; in reprocessed/ copies of
                 the second day as levels 1.5 (by name) and 2.0 (by
                 attribute); a dated calibrations/ folder whose index
                 names one file that is there and one that is not
  <hostile>/     global SN1012, one hour of 2021-06-15; its folder name
                 holds markup, quotes and an ampersand
  ../langley/golden/  varomet-langley's output for golden (it refuses a
                 folder inside the station)
  notes/         no user_settings.ini: not a station
  network-report/network_report.csv   golden complete, the other failed
                 with an error text that holds a comma, quotes and markup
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
FAILED_ERROR = 'quillon: ERROR: bad row, line 3 </script><img src=y onerror=alert(2)> "quoted"'


def langley_folder(network, name):
    return os.path.join(os.path.dirname(network), "langley", name)


def build(bin_dir, network):
    shutil.rmtree(network, ignore_errors=True)
    os.makedirs(network)
    golden = os.path.join(network, "golden")
    morning = list(range(6 * 60, 8 * 60, 5)) + list(range(9 * 60, 10 * 60 + 30))
    truth = simulated_station.truth_text("demonstration", minutes=morning, date="2021-06-14")
    truth += "".join(simulated_station.truth_text("aerosol-change", 11 * 60, 12 * 60 + 30,
                                                  date="2021-06-15").splitlines(True)[1:])
    simulated_station.make_station(bin_dir, golden, 120, truth, os.path.join(golden, "products"))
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
    day = os.path.join(golden, "products", "2021-06-15_VMET_SN120.nc")
    level_15 = os.path.join(reprocessed, "2021-06-15_VMET_SN120_L1.5.nc")
    shutil.copy(day, level_15)
    with netCDF4.Dataset(level_15, "a") as f:
        f.processing_level = "quillon retrievals with cloud-screening flags"  # names no level
    level_2 = os.path.join(reprocessed, "days", "2021-06-15_VMET_SN120.nc")
    shutil.copy(day, level_2)
    with netCDF4.Dataset(level_2, "a") as f:
        f.processing_level = "Level 2.0: the screened rows, reprocessed with an interpolated calibration"

    hostile = os.path.join(network, HOSTILE)
    simulated_station.make_station(
        bin_dir, hostile, 1012, simulated_station.truth_text("demonstration", 10 * 60, 11 * 60, date="2021-06-15"),
        os.path.join(hostile, "products"))

    os.makedirs(os.path.join(network, "notes"))
    os.makedirs(os.path.join(network, "network-report"))
    with open(os.path.join(network, "network-report", "network_report.csv"), "w") as f:
        f.write("Station,Status,Files processed,Rows processed,Rows with spectrum,ERROR lines,quillon wall time (s),"
                "Task wall time (s),Peak memory (kB),Products,First error,Slurm elapsed,Slurm MaxRSS\n")
        f.write("golden,complete,2,180,180,0,1.0,1.2,50000,ok,,,\n")
        f.write('%s,failed,1,60,60,1,0.5,0.6,40000,ok,"%s",,\n' % (HOSTILE, FAILED_ERROR.replace('"', '""')))
    return {"golden": golden, "hostile": hostile}
