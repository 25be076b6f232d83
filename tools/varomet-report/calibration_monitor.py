"""The calibration monitor's daily estimates, where the station has a
monitor file (calibration_monitor_SN<serial>.csv, written by
varomet-products --level, in the station folder or below it, to depth 3):
a Date column and per wavelength the departure of the calibration the data
imply from the one in force, in %: the running estimate ("Running 500 nm
(%)") and each day's own ("Day 500 nm (%)"), each beside its standard
uncertainty ("Running u 500 nm (%)"). The page draws the running curves
(the days' own where a file has no running column) and says so when the
file is not as expected; without a file it shows nothing.
"""
import os
import re

from varomet.station import StationError, is_regular, number_or_none, read_csv_rows

WAVELENGTH = re.compile(r"(\d+(?:\.\d+)?)\s*nm")
RUNNING = re.compile(r"^Running (\d+(?:\.\d+)?) nm \(%\)$")
DAY = re.compile(r"^Day (\d+(?:\.\d+)?) nm \(%\)$")


def find_monitor(station, serial):
    names = {"calibration_monitor_SN%d.csv" % serial, "calibration_monitor_SN%03d.csv" % serial}
    top_depth = station.rstrip(os.sep).count(os.sep)
    for folder, subfolders, files in os.walk(station):
        if folder.count(os.sep) - top_depth >= 3:
            subfolders[:] = []
        subfolders.sort()
        for name in sorted(files):
            if name in names and is_regular(os.path.join(folder, name)):
                return os.path.join(folder, name)
    return None


def read_monitor(path):
    """{"file", "dates", "curves": {label: [values]}, "error"}."""
    result = {"file": os.path.basename(path), "dates": [], "curves": {}, "error": None}
    try:
        header, rows = read_csv_rows(path)
    except StationError as e:
        result["error"] = str(e)
        return result
    if "Date" not in header:
        result["error"] = "%s: no Date column" % path
        return result
    date = header.index("Date")
    columns = [(i, RUNNING.match(h).group(1) + " nm") for i, h in enumerate(header) if RUNNING.match(h)]
    if not columns:
        columns = [(i, DAY.match(h).group(1) + " nm") for i, h in enumerate(header) if DAY.match(h)]
    result["dates"] = [r[date] if date < len(r) else "" for r in rows]
    for i, label in columns:
        result["curves"][label] = [number_or_none(r[i]) if i < len(r) else None for r in rows]
    if not columns:
        result["error"] = "%s: no column names a wavelength (nm)" % path
    return result
