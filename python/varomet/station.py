"""A station folder as Python reads it: the package's open_station and
varomet-report both read through this module.

A station is the folder quillon runs in: user_settings.ini, one
VMET_Calibration_SN<serial>.json, quillon's daily summaries under
"Processed Data/<Direct|Global>/daily summary files", the daily NetCDF files
of varomet-products (found by name and global attributes in the station's
products folders) and, where present, varomet-langley's
calibration_history_SN<serial>.csv and the dated calibrations/ folder.

The readers return plain Python data (the web report's; open_station, in
day_products, reads the day products as one xarray Dataset). Every text file
is read whole with a size limit, after checking that it is a regular file (a
FIFO or a device would block the reader), and every failure of those readers
is a StationError whose text names the file.
"""
import contextlib
import csv
import datetime
import io
import json
import math
import os
import re
import stat

import numpy as np

from .netcdf_input import NotNetcdf, check_bounds, open_netcdf, regular_files, row_variable

# Size limits of the text inputs (own choice, far above what the files hold:
# a one-minute daily summary is about 200 kB, a calibration file 1 kB).
MAX_TEXT_BYTES = 64 * 1024 * 1024
MAX_JSON_BYTES = 1024 * 1024

# Data levels of the products: the processing_level attribute ("1.5" or
# "Level 1.5: ..."), or _L<level> in the file name. Files of the products before levels existed carry a
# sentence there; they are shown as the level "products".
LEVELS = ("1.0", "1.5", "2.0")
UNLEVELLED = "products"
SUMMARY_LEVEL = "summary"

# Time-series variables of the daily NetCDF files, with the label and unit
# the report shows.
AOD_VARIABLE = re.compile(r"^aod_(\d+)$")
SERIES_VARIABLES = {
    "angstrom_exponent": ("Angstrom exponent", "1"),
    "water_vapour": ("Precipitable water", "mm"),
    "ozone": ("Total ozone", "DU"),
    "dni": ("DNI", "W/m2"),
    "ghi": ("GHI", "W/m2"),
}
# Columns of quillon's daily summaries that stand in for the NetCDF
# variables on days without products (no Angstrom exponent, no flags).
SUMMARY_COLUMNS = {
    "DNI (W/m2)": "dni",
    "Global irradiance (W/m2)": "ghi",
    "O3 (DU)": "ozone",
    "H2O (mm)": "water_vapour",
}
SUMMARY_AOD_COLUMN = re.compile(r"^AOD (\d+) nm$")

DATE_IN_NAME = re.compile(r"(\d{4}-\d{2}-\d{2})")
LEVEL_IN_NAME = re.compile(r"_L(\d\.\d)(?:[._]|$)")
# processing_level "1.5", or "Level 1.5: <what the level holds>".
LEVEL_ATTRIBUTE = re.compile(r"^\s*(?:Level\s+)?(\d\.\d)(?:$|[:\s])")

# Spectra drawn of the last day: this many rows with a spectrum, spread
# evenly over the day (own choice: enough to see the day's air masses, few
# enough to tell the lines apart).
SPECTRA_OF_LAST_DAY = 6


class StationError(Exception):
    """A station's file that cannot be read, its text naming the file."""


def read_regular_file(path, limit):
    """The bytes of a regular file of at most limit bytes."""
    try:
        fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK | os.O_CLOEXEC)
    except OSError as e:
        raise StationError("%s: cannot open: %s" % (path, e.strerror))
    try:
        info = os.fstat(fd)
        if not stat.S_ISREG(info.st_mode):
            raise StationError("%s: not a regular file" % path)
        if info.st_size > limit:
            raise StationError("%s: %d bytes, more than the %d read" % (path, info.st_size, limit))
        chunks = []
        size = 0
        while True:
            chunk = os.read(fd, 1 << 20)
            if not chunk:
                break
            size += len(chunk)
            if size > limit:
                raise StationError("%s: grew beyond %d bytes while read" % (path, limit))
            chunks.append(chunk)
        return b"".join(chunks)
    except OSError as e:
        raise StationError("%s: cannot read: %s" % (path, e.strerror))
    finally:
        os.close(fd)


def read_text(path, limit=MAX_TEXT_BYTES):
    data = read_regular_file(path, limit)
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError as e:
        raise StationError("%s: not UTF-8 text (byte %d)" % (path, e.start))


def read_csv_rows(path):
    """The header and rows of a CSV file as lists of strings."""
    text = read_text(path)
    rows = list(csv.reader(io.StringIO(text, newline="")))
    if not rows:
        raise StationError("%s: empty, no header line" % path)
    return [h.strip() for h in rows[0]], [r for r in rows[1:] if r]


def is_regular(path):
    try:
        return stat.S_ISREG(os.stat(path).st_mode)
    except OSError:
        return False


def is_station(folder):
    return is_regular(os.path.join(folder, "user_settings.ini"))


def read_settings(folder):
    """Latitude, longitude (degrees) and altitude (m) of user_settings.ini;
    None for a value it does not hold."""
    path = os.path.join(folder, "user_settings.ini")
    text = read_text(path, MAX_JSON_BYTES)
    site = {"latitude": None, "longitude": None, "altitude": None}
    for key, name in (("Latitude", "latitude"), ("Longitude", "longitude"), ("Altitude", "altitude")):
        match = re.search(r"^\s*%s\s*<\s*([-+0-9.eE]+)\s*>" % key, text, re.MULTILINE)
        if match:
            try:
                site[name] = float(match.group(1))
            except ValueError:
                raise StationError("%s: %s <%s> is not a number" % (path, key, match.group(1)))
    return site


def read_calibration(folder):
    """The station's calibration file (name, serial, its JSON) or None when the
    folder holds none; a StationError when it holds more than one."""
    names = sorted(n for n in os.listdir(folder)
                   if re.fullmatch(r"VMET_Calibration_SN\d+\.json", n) and is_regular(os.path.join(folder, n)))
    if not names:
        return None
    if len(names) > 1:
        raise StationError("%s: more than one calibration file (%s)" % (folder, ", ".join(names)))
    path = os.path.join(folder, names[0])
    try:
        content = json.loads(read_text(path, MAX_JSON_BYTES))
    except json.JSONDecodeError as e:
        raise StationError("%s:%d: not JSON: %s" % (path, e.lineno, e.msg))
    if not isinstance(content, dict):
        raise StationError("%s: not a JSON object" % path)
    serial = int(re.search(r"SN(\d+)", names[0]).group(1))
    return {"file": names[0], "serial": serial, "content": content}


def number_or_none(value, digits=6):
    """A finite float rounded to digits significant figures, else None (JSON null)."""
    try:
        x = float(value)
    except (TypeError, ValueError):
        return None
    if not math.isfinite(x):
        return None
    return float("%.*g" % (digits, x))


def products_folders(station):
    """Where varomet-products' files of a station are: the demonstration's
    products/, network-run's "Processed Data/Products" and the reprocessed
    tree of varomet-reprocess."""
    return [os.path.join(station, "products"),
            os.path.join(station, "Processed Data", "Products"),
            os.path.join(station, "reprocessed")]


def find_netcdf_files(folders):
    """Every *.nc regular file in the folders and their subfolders, no link
    followed (netcdf_input.regular_files)."""
    found = []
    for top in folders:
        if os.path.isdir(top):
            found += regular_files(top, ".nc")
    return found


def attribute_level(processing_level):
    """The data level ("1.0", "1.5", "2.0") a processing_level attribute names, else None."""
    match = LEVEL_ATTRIBUTE.match(str(processing_level))
    return match.group(1) if match and match.group(1) in LEVELS else None


def level_of(path, attributes):
    """A day file's level: its processing_level, else _L<level> in its name,
    else UNLEVELLED."""
    level = attribute_level(attributes.get("processing_level", ""))
    if level is not None:
        return level
    match = LEVEL_IN_NAME.search(os.path.basename(path))
    if match and match.group(1) in LEVELS:
        return match.group(1)
    return UNLEVELLED


@contextlib.contextmanager
def _product(path, trial=False):
    """A NetCDF file opened safely and within the bounds of a day file
    (netcdf_input), its faults as StationError. Its header is tried in a
    child process (trial) where open_product first meets the file; the
    readers of its series and spectra read files open_product accepted."""
    try:
        with open_netcdf(path, trial=trial) as dataset:
            check_bounds(dataset, path)
            yield dataset
    except (NotNetcdf, ValueError, OSError, RuntimeError, KeyError, IndexError) as e:
        raise StationError(str(e) if str(e).startswith(str(path)) else "%s: %s" % (path, e)) from None


def open_product(path, serial):
    """The day's facts of one daily NetCDF file of the instrument serial, or
    None when the file is not one (another instrument's, another product)."""
    with _product(path, trial=True) as dataset:
        attributes = {k: dataset.getncattr(k) for k in dataset.ncattrs()}
        if "time" not in dataset.variables or "instrument_serial_number" not in attributes:
            return None
        if serial is not None and str(attributes["instrument_serial_number"]).strip() != str(serial):
            return None
        times = row_variable(dataset, path, "time")
        flags = (np.asarray(dataset.variables["quality_flags"][:], dtype=np.int64)
                 if "quality_flags" in dataset.variables else None)
        match = DATE_IN_NAME.search(os.path.basename(path))
        if match:
            date = match.group(1)
        elif times.size:
            date = datetime.datetime.fromtimestamp(times[0], datetime.timezone.utc).strftime("%Y-%m-%d")
        else:
            return None
        return {
            "path": path,
            "date": date,
            "level": level_of(path, attributes),
            "kind": str(attributes.get("instrument_kind", "")),
            "rows": int(times.size),
            "screened": int(np.count_nonzero(flags == 0)) if flags is not None else None,
        }


def read_product_series(path):
    """The time series of one daily NetCDF file: UTC seconds, flags (None
    without quality_flags) and per variable a list of numbers or None."""
    with _product(path) as dataset:
        variables = dataset.variables
        times = row_variable(dataset, path, "time")
        flags = (np.asarray(variables["quality_flags"][:], dtype=np.int64).tolist()
                 if "quality_flags" in variables else None)
        columns = {}
        for name, variable in variables.items():
            if variable.dimensions != ("time",):
                continue
            if AOD_VARIABLE.match(name) or name in SERIES_VARIABLES:
                values = np.asarray(variable[:], dtype=float)
                columns[name] = [number_or_none(v, 5) for v in values]
        return {"time": [number_or_none(t, 12) for t in times], "flags": flags, "columns": columns}


def read_last_spectra(path, count=SPECTRA_OF_LAST_DAY):
    """Up to count spectra of a day's NetCDF file, spread over the rows that
    have one: the irradiance (the 2-D variable in W m-2 nm-1) and, for the
    direct instrument, the spectral AOD. None when the file holds no spectra."""
    with _product(path) as dataset:
        variables = dataset.variables
        if "wavelength" not in variables:
            return None
        two_d = [(n, v) for n, v in variables.items() if v.dimensions == ("time", "wavelength")]
        irradiance = next(((n, v) for n, v in two_d if getattr(v, "units", "") == "W m-2 nm-1"), None)
        if irradiance is None:
            return None
        aod = variables.get("aod_spectrum")
        times = np.asarray(variables["time"][:], dtype=float)
        # A row has a spectrum when its irradiance is not all NaN; one row's
        # 3721 values at a time keeps the memory to one spectrum.
        with_spectrum = [i for i in range(times.size)
                         if np.isfinite(np.asarray(irradiance[1][i, :], dtype=float)).any()]
        if not with_spectrum:
            return None
        if len(with_spectrum) > count:
            picks = [with_spectrum[round(k * (len(with_spectrum) - 1) / (count - 1))] for k in range(count)]
        else:
            picks = with_spectrum
        result = {
            "variable": irradiance[0],
            "wavelength": [number_or_none(w) for w in np.asarray(variables["wavelength"][:], dtype=float)],
            "time": [number_or_none(times[i], 12) for i in picks],
            "irradiance": [[number_or_none(v, 4) for v in np.asarray(irradiance[1][i, :], dtype=float)]
                           for i in picks],
        }
        if aod is not None and aod.dimensions == ("time", "wavelength"):
            result["aod"] = [[number_or_none(v, 4) for v in np.asarray(aod[i, :], dtype=float)] for i in picks]
        return result


def summary_folder(station):
    for kind in ("Direct", "Global"):
        folder = os.path.join(station, "Processed Data", kind, "daily summary files")
        if os.path.isdir(folder):
            yield kind.lower(), folder


def read_summaries(station, serial):
    """quillon's daily summaries of the station: per local date (from the
    file name) the path, the kind, the rows and the rows with a spectrum."""
    days = {}
    for kind, folder in summary_folder(station):
        pattern = re.compile(r"^(\d{4}-\d{2}-\d{2})_VMET_Data_SN(\d+)\.csv$")
        for name in sorted(os.listdir(folder)):
            match = pattern.match(name)
            path = os.path.join(folder, name)
            if not match or not is_regular(path):
                continue
            if serial is not None and int(match.group(2)) != serial:
                continue
            header, rows = read_csv_rows(path)
            column = next((header.index(c) for c in ("DNI (W/m2)", "Global irradiance (W/m2)") if c in header), None)
            spectra = sum(1 for r in rows if column is not None and column < len(r) and _available(r[column]))
            days[match.group(1)] = {"path": path, "kind": kind, "rows": len(rows), "spectra": spectra}
    return days


def _available(text):
    """A summary value that is not quillon's -1 mark of 'not available'."""
    try:
        return float(text) != -1
    except ValueError:
        return False


def read_summary_series(path):
    """A daily summary as a time series like read_product_series (no flags,
    no Angstrom exponent): UTC = local time - time zone."""
    header, rows = read_csv_rows(path)
    if "Time stamp" not in header or "Time zone (hr)" not in header:
        raise StationError("%s: no Time stamp or Time zone (hr) column" % path)
    t_col, z_col = header.index("Time stamp"), header.index("Time zone (hr)")
    wanted = {}
    for i, name in enumerate(header):
        match = SUMMARY_AOD_COLUMN.match(name)
        if match:
            wanted[i] = "aod_" + match.group(1)
        elif name in SUMMARY_COLUMNS:
            wanted[i] = SUMMARY_COLUMNS[name]
    times, columns = [], {v: [] for v in wanted.values()}
    for line, row in enumerate(rows, start=2):
        try:
            local = datetime.datetime.strptime(row[t_col].strip()[:19], "%Y-%m-%d %H:%M:%S")
            zone = float(row[z_col])
        except (ValueError, IndexError):
            raise StationError("%s:%d: no readable time stamp and time zone" % (path, line))
        utc = local.replace(tzinfo=datetime.timezone.utc) - datetime.timedelta(hours=zone)
        times.append(utc.timestamp())
        for i, name in wanted.items():
            text = row[i] if i < len(row) else ""
            columns[name].append(number_or_none(text, 5) if _available(text) else None)
    return {"time": times, "flags": None, "columns": columns}


def find_calibration_histories(station, serial, extra_folders=()):
    """varomet-langley's calibration_history_SN<serial>.csv files: in the
    given folders and anywhere in the station folder to depth 3."""
    names = {"calibration_history_SN%03d.csv" % serial, "calibration_history_SN%d.csv" % serial}
    found = []
    for top in list(extra_folders) + [station]:
        top_depth = top.rstrip(os.sep).count(os.sep)
        for folder, subfolders, files in os.walk(top):
            if folder.count(os.sep) - top_depth >= 3:
                subfolders[:] = []
            subfolders.sort()
            for n in sorted(files):
                path = os.path.join(folder, n)
                if n in names and is_regular(path) and os.path.realpath(path) not in map(os.path.realpath, found):
                    found.append(path)
    return found


def read_calibration_history(path):
    """The half-day lines of a calibration history: date, half day, channel
    (nm), factor, uncertainty and status ("accepted" or "rejected: why")."""
    header, rows = read_csv_rows(path)
    needed = ("Date", "Half day", "Channel (nm)", "Factor", "Uncertainty", "Status")
    missing = [c for c in needed if c not in header]
    if missing:
        raise StationError("%s: no column %s" % (path, ", ".join(missing)))
    index = {c: header.index(c) for c in needed}
    lines = []
    for row in rows:
        get = lambda c: row[index[c]] if index[c] < len(row) else ""
        lines.append({
            "date": get("Date"),
            "half": get("Half day"),
            "channel": number_or_none(get("Channel (nm)")),
            "factor": number_or_none(get("Factor")),
            "uncertainty": number_or_none(get("Uncertainty")),
            "status": get("Status"),
        })
    return lines


def read_dated_calibrations(station, serial):
    """Hook for the station's dated calibrations folder: calibrations/ with
    the index calibrations_SN<serial>.csv (Date, File, Status, Uncertainty (%))
    and the calibration files it names, as varomet-reprocess reads them. The
    folder's format is still settling: this reads the index's columns by name
    and each named file's Date and CalibrationFactors, and shows a file it
    cannot read with its error instead of failing the report. [] without the
    folder."""
    folder = os.path.join(station, "calibrations")
    if not os.path.isdir(folder):
        return []
    index = None
    for name in ("calibrations_SN%d.csv" % serial, "calibrations_SN%03d.csv" % serial):
        if is_regular(os.path.join(folder, name)):
            index = os.path.join(folder, name)
            break
    if index is None:
        return [{"file": n, "error": "not named by an index calibrations_SN%d.csv" % serial}
                for n in sorted(os.listdir(folder)) if n.endswith(".json")]
    header, rows = read_csv_rows(index)
    entries = []
    for row in rows:
        entry = {h: (row[i].strip() if i < len(row) else "") for i, h in enumerate(header)}
        result = {"date": entry.get("Date", ""), "file": entry.get("File", ""),
                  "status": entry.get("Status", ""), "uncertainty": entry.get("Uncertainty (%)", "")}
        path = os.path.join(folder, result["file"])
        if os.path.basename(result["file"]) != result["file"] or not result["file"]:
            result["error"] = "the index names no file in the folder"
        else:
            try:
                content = json.loads(read_text(path, MAX_JSON_BYTES))
                result["factors"] = [number_or_none(f) for f in content.get("CalibrationFactors", [])]
                result["calibration_date"] = str(content.get("Date", ""))
            except (StationError, json.JSONDecodeError, AttributeError) as e:
                result["error"] = str(e)
        entries.append(result)
    return entries
