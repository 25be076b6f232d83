"""A station-day's spectra as one xarray Dataset over (time, wavelength):
read_spectra.

quillon writes a row's spectra either into one spectrum CSV per row,
"Processed Data/<Direct|Global>/spectra/<YYYYMMDD>/<YYYY-MM-DD_hh-mm-ss>_VMET_Spectrum_SN<serial>.csv",
or, when the station asks for it (DailySpectraFile <1>), into the day's
daily spectra file beside those folders,
"Processed Data/<Direct|Global>/spectra/<YYYY-MM-DD>_VMET_Spectra_SN<serial>.nc":
NetCDF-4, rows along time, each spectrum column of the CSV a float32
variable (time, wavelength) holding a float that prints the CSV's decimal
(its four significant digits) with as few bits as that allows, so that the
file compresses; read_spectra gives those floats as they are, which lie
within half a unit of the fourth digit of the nearest float that a CSV row
gives (varomet-products and varomet-spectra unpack restore the CSV's values
exactly). A row comes from the daily file when the file holds its clock time
stamp, else from its CSV; the key is the station clock, time + time_zone
hours, as in the CSV's name. A CSV row's time zone is its daily summary's.
"""
import datetime
import os
import re
import stat

import numpy as np
import xarray as xr

from .columns import COLUMNS
from .netcdf_input import (GRID_LENGTH, ROW_BYTES, SPECTRA_ROW_BYTES, check_bounds, check_read_size, open_netcdf,
                           opened_regular, row_variable, text_attribute, utc_seconds)
from .station import StationError, read_csv_rows, read_regular_file

KINDS = ("Direct", "Global")
# nm: quillon's grid.
WAVELENGTHS = np.arange(280.0, 4001.0)
# A spectrum CSV: 3722 lines of at most five %.3E numbers (about 150 kB).
MAX_SPECTRUM_CSV_BYTES = 1 << 20
MAX_ZONE_HOURS = 14.0

_DAILY_NAME = re.compile(r"^(\d{4}-\d{2}-\d{2})_VMET_Spectra_SN(\d+)\.nc$")
_CSV_NAME = re.compile(r"^(\d{4}-\d{2}-\d{2}_\d{2}-\d{2}-\d{2})_VMET_Spectrum_SN(\d+)\.csv$")
_STAMP = "%Y-%m-%d_%H-%M-%S"


def _spectrum_columns(kind):
    """The catalogue's spectrum columns of an instrument kind, in CSV order."""
    return [c for c in COLUMNS if c["file"] == "spectrum" and c["instruments"] in ("both", kind.lower())]


def _attributes(column):
    attrs = {"units": column["unit"], "long_name": column["long_name"], "csv_header": column["header"]}
    if column["standard_name"]:
        attrs["standard_name"] = column["standard_name"]
    return attrs


def _stamps(seconds, zones):
    """Station clock time stamps ("YYYY-MM-DD_hh-mm-ss") of UTC seconds and zones (h)."""
    return [datetime.datetime.fromtimestamp(round(s + 3600 * z), datetime.timezone.utc).strftime(_STAMP)
            for s, z in zip(seconds, zones)]


def read_daily_file(path):
    """(UTC seconds, zones h, {variable: float32 rows x 3721}, {variable: attributes})
    of a daily spectra file, checked against the format and the bounds."""
    with open_netcdf(path) as nc:
        check_bounds(nc, path)
        if "wavelength" not in nc.dimensions or len(nc.dimensions["wavelength"]) != GRID_LENGTH:
            raise ValueError("%s: no wavelength dimension of %d (280-4000 nm)" % (path, GRID_LENGTH))
        names = text_attribute(nc, "spectrum_variables").split()
        if not names:
            raise ValueError("%s: no spectrum_variables attribute: not a daily spectra file" % path)
        for name in names:
            variable = nc.variables.get(name)
            if variable is None or variable.dimensions != ("time", "wavelength") or variable.dtype.kind != "f":
                raise ValueError("%s: spectrum variable %s is not a float (time, wavelength) variable" % (path, name))
        seconds = utc_seconds(nc, path)
        zones = _checked_zones(row_variable(nc, path, "time_zone"), path)
        check_read_size(nc, path, names + ["time", "time_zone"], ROW_BYTES + SPECTRA_ROW_BYTES)
        values, attrs = {}, {}
        try:
            for name in names:
                variable = nc.variables[name]
                values[name] = np.asarray(variable[:], dtype=np.float32)
                attrs[name] = {k: text_attribute(variable, k) for k in variable.ncattrs()
                               if k in ("units", "long_name", "standard_name", "csv_header")}
        except (RuntimeError, IndexError, ValueError) as e:
            raise ValueError("%s: cannot be read: %s" % (path, e)) from None
    return seconds, zones, values, attrs


def _checked_zones(zones, path):
    bad = np.flatnonzero(~(np.abs(zones) <= MAX_ZONE_HOURS))
    if bad.size:
        raise ValueError("%s: time_zone of row %d is %r h, not an offset within +-%g h"
                         % (path, bad[0], zones[bad[0]], MAX_ZONE_HOURS))
    return zones


def read_spectrum_csv(path, kind):
    """(the catalogue's columns, values as float32 columns x 3721) of a
    spectrum CSV of an instrument kind: each value the float nearest the
    printed decimal, as the daily file holds it. The header is the kind's
    spectrum columns in the catalogue's order (the direct instrument's
    Rayleigh column only for the serial that logs it)."""
    try:
        data = read_regular_file(path, MAX_SPECTRUM_CSV_BYTES)
    except StationError as e:
        raise ValueError(str(e)) from None
    lines = data.split(b"\n", 1)
    header = [h.strip() for h in lines[0].decode("utf-8", "replace").rstrip("\r").split(",")]
    catalogue = _spectrum_columns(kind)
    columns = catalogue[:len(header)]
    if [c["header"] for c in columns] != header:
        raise ValueError("%s: line 1: header %s, expected the first of %s"
                         % (path, ",".join(header), ",".join(c["header"] for c in catalogue)))
    body = lines[1] if len(lines) > 1 else b""
    rows = body.split()
    if len(rows) != GRID_LENGTH:
        raise ValueError("%s: %d wavelength lines, expected %d (280-4000 nm)" % (path, len(rows), GRID_LENGTH))
    try:
        numbers = np.array(body.replace(b",", b" ").split(), dtype=float)
    except ValueError as e:
        raise ValueError("%s: %s" % (path, e)) from None
    if numbers.size != GRID_LENGTH * len(columns):
        bad = next(i for i, r in enumerate(rows) if r.count(b",") != len(columns) - 1)
        raise ValueError("%s: line %d: not %d fields" % (path, bad + 2, len(columns)))
    with np.errstate(over="ignore"):
        return columns, numbers.reshape(GRID_LENGTH, len(columns)).T.astype(np.float32)


def _summary_zones(folder, day, serial, kind):
    """Clock stamp -> time zone (h) of the day's daily summary ({} without one)."""
    summaries = os.path.join(folder, "Processed Data", kind, "daily summary files")
    name = next((n for n in _listing(summaries) if re.fullmatch(r"%s_VMET_Data_SN0*%d\.csv" % (day, serial), n)),
                None)
    if name is None:
        return {}
    try:
        header, rows = read_csv_rows(os.path.join(summaries, name))
    except StationError as e:
        raise ValueError(str(e)) from None
    if "Time stamp" not in header or "Time zone (hr)" not in header:
        return {}
    t, z = header.index("Time stamp"), header.index("Time zone (hr)")
    zones = {}
    for row in rows:
        try:
            stamp = row[t].strip()[:19].replace(" ", "_").replace(":", "-")
            zones[stamp] = float(row[z])
        except (IndexError, ValueError):
            continue
    return zones


def _listing(folder):
    try:
        return sorted(os.listdir(folder))
    except OSError:
        return []


def _is_regular(path):
    """A regular file at path itself (a link, a FIFO or a device is not)."""
    try:
        return stat.S_ISREG(os.lstat(path).st_mode)
    except OSError:
        return False


def _day_text(day):
    try:
        return str(np.datetime64(str(day), "D"))
    except ValueError:
        raise ValueError("day %r is not a date (YYYY-MM-DD)" % (day,)) from None


def _sources(folder, day, serial):
    """(kind, serial, daily file or None, {clock stamp: CSV path}) of a station-day."""
    found = []
    compact = day.replace("-", "")
    for kind in KINDS:
        top = os.path.join(folder, "Processed Data", kind, "spectra")
        daily = {int(m.group(2)): os.path.join(top, n) for n in _listing(top)
                 if (m := _DAILY_NAME.match(n)) and m.group(1) == day}
        csvs = {}
        by_row = os.path.join(top, compact)
        for n in _listing(by_row):
            m = _CSV_NAME.match(n)
            if m and m.group(1).startswith(day) and _is_regular(os.path.join(by_row, n)):
                csvs.setdefault(int(m.group(2)), {})[m.group(1)] = os.path.join(by_row, n)
        for s in sorted(set(daily) | set(csvs)):
            found.append((kind, s, daily.get(s), csvs.get(s, {})))
    if serial is not None:
        found = [f for f in found if f[1] == int(serial)]
    if not found:
        raise FileNotFoundError("no spectra of %s%s under %s" % (day, " of SN%s" % serial if serial else "", folder))
    if len(found) > 1:
        raise ValueError("%s holds spectra of several instruments on %s (SN%s): choose one with serial="
                         % (folder, day, ", SN".join(str(f[1]) for f in found)))
    return found[0]


def _dataset(seconds, zones, values, attrs, serial, kind):
    """The Dataset of rows in time order (the arrays of values are changed in place)."""
    order = np.argsort(seconds, kind="stable")
    in_order = bool((order == np.arange(order.size)).all())
    times = (np.round(np.asarray(seconds)[order] * 1e6).astype(np.int64) * 1000).astype("datetime64[ns]")
    zones = np.asarray(zones, dtype=float)[order]
    local = times + (zones * 3600e9).round().astype("timedelta64[ns]")
    ds = xr.Dataset(coords={"time": ("time", times, {"long_name": "time of the measurement (UTC)"}),
                            "wavelength": ("wavelength", WAVELENGTHS,
                                           {"units": "nm", "standard_name": "radiation_wavelength",
                                            "long_name": "wavelength"}),
                            "local_time": ("time", local, {"long_name": "station clock time (time + time_zone)"})})
    ds["time_zone"] = ("time", zones, {"units": "h", "long_name": "offset of the station clock from UTC"})
    for name, rows in values.items():
        if not in_order:
            rows = rows[order]
        np.putmask(rows, rows == -1, np.float32(np.nan))  # quillon's -1: not available
        ds[name] = (("time", "wavelength"), rows, attrs[name])
    ds.attrs.update(instrument_serial_number=str(serial), instrument_kind=kind.lower(),
                    spectrum_variables=" ".join(values))
    return ds


def read_spectra(folder_or_file, day=None, serial=None):
    """One station-day's spectra as a Dataset over (time, wavelength).

    folder_or_file  a station folder (quillon's, with "Processed Data"), or
                    one daily spectra file (<date>_VMET_Spectra_SN<serial>.nc).
    day             the station clock date ("2021-06-15", a date or
                    datetime64); needed with a folder, optional with a file.
    serial          the instrument, where the folder holds several.

    A row comes from the daily spectra file where it holds the row's clock
    time stamp, else from the row's spectrum CSV. The variables are named
    as in the daily file (the column catalogue's NetCDF names: direct:
    direct_normal_spectral_irradiance (W m-2 nm-1), aod_spectrum,
    ozone_transmittance, water_vapour_transmittance (1); global:
    global_horizontal_spectral_irradiance), float32 as written, NaN where
    quillon writes -1. Coordinates: time (UTC), local_time (station clock),
    wavelength (nm); time_zone (h) per row.
    """
    path = os.fspath(folder_or_file)
    if not os.path.isdir(path):
        with opened_regular(path):
            pass  # a clear error for a link, a FIFO, a missing file
        match = _DAILY_NAME.match(os.path.basename(path))
        seconds, zones, values, attrs = read_daily_file(path)
        stamps = _stamps(seconds, zones)
        if day is not None:
            keep = [i for i, s in enumerate(stamps) if s.startswith(_day_text(day))]
            seconds, zones, stamps = seconds[keep], zones[keep], [stamps[i] for i in keep]
            values = {k: v[keep] for k, v in values.items()}
        kind = "Direct" if "direct_normal_spectral_irradiance" in values else "Global"
        return _dataset(seconds, zones, values, attrs, match.group(2) if match else "", kind)

    if day is None:
        raise ValueError("read_spectra(%s): a station folder needs day=" % path)
    day = _day_text(day)
    kind, serial, daily, csvs = _sources(path, day, serial)
    names, stamps, seconds, zones, rows, attrs = None, [], [], [], {}, {}
    if daily is not None:
        d_seconds, d_zones, d_values, attrs = read_daily_file(daily)
        names = list(d_values)
        rows = {n: [d_values[n]] for n in names}
        stamps, seconds, zones = _stamps(d_seconds, d_zones), list(d_seconds), list(d_zones)
    missing = sorted(set(csvs) - set(stamps))
    if missing:
        summary = _summary_zones(path, day, serial, kind)
        fallback = zones[0] if zones else None
        extra = []
        for stamp in missing:
            zone = summary.get(stamp, fallback)
            if zone is None:
                raise ValueError("%s: no time zone for this row: not in the day's daily summary" % csvs[stamp])
            columns, values = read_spectrum_csv(csvs[stamp], kind)
            if names is None:
                names = [c["variable"] for c in columns]
                rows = {n: [] for n in names}
                attrs = {c["variable"]: _attributes(c) for c in columns}
            if [c["variable"] for c in columns] != names:
                raise ValueError("%s: its columns %s are not the day's %s" % (
                    csvs[stamp], " ".join(c["variable"] for c in columns), " ".join(names)))
            local = datetime.datetime.strptime(stamp, _STAMP).replace(tzinfo=datetime.timezone.utc).timestamp()
            stamps.append(stamp)
            seconds.append(local - 3600 * zone)
            zones.append(zone)
            extra.append(values)
        block = np.stack(extra)  # rows x columns x 3721
        for k, n in enumerate(names):
            rows[n].append(block[:, k, :])
    if len(set(stamps)) != len(stamps):
        raise ValueError("%s: holds a clock time stamp twice" % daily)
    values = {n: np.concatenate(rows[n]) for n in names}
    return _dataset(np.asarray(seconds, dtype=float), zones, values, attrs, serial, kind)
