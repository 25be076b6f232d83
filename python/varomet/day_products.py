"""A station's day products (the NetCDF files of varomet-products) as one
xarray Dataset: open_station.

The files are found by their global attributes below a folder, walked
without following links; each is opened without blocking and checked
against stated bounds before its data is read (netcdf_input). A day is read
once: when a folder holds several files of one day (a day remade at another
level leaves the old level's file behind until varomet-products removes it,
and copies happen), the day's current product is the one varomet-products
made last, by its own record, the date_created attribute; the others are
stale and left out.
"""
import datetime
import os
from dataclasses import dataclass
from typing import Optional

import numpy as np
import xarray as xr

from .netcdf_input import (NotNetcdf, ROW_BYTES, SPECTRA_ROW_BYTES, check_bounds, check_read_size, open_netcdf,
                           regular_files, row_variable, text_attribute, utc_seconds)
from .aerosol import with_aeronet_aod
from .spectra import read_spectra
from .station import attribute_level, is_station

# Time zones of the station clocks, hours: every zone on Earth lies within.
MAX_ZONE_HOURS = 14.0


@dataclass
class DayProduct:
    path: str
    serial: str
    level: Optional[str]   # "1.0", "1.5", "2.0", or None for a file without a level number
    day: Optional[str]     # the station clock date of its rows (None for a file without rows)
    created: str           # date_created, ISO 8601 UTC ("" when absent)


def _level_text(level):
    """"1.5", 1.5 and "L1.5" all name level 1.5."""
    text = str(level).strip().upper().lstrip("L")
    try:
        return "%.1f" % float(text)
    except ValueError:
        raise ValueError("level %r is not a data level such as 1.0, 1.5 or 2.0" % (level,)) from None


def _zones(nc, path):
    """time_zone (h) of the rows, checked; None when the file has none."""
    zones = row_variable(nc, path, "time_zone", required=False)
    if zones is not None:
        bad = np.flatnonzero(~(np.abs(zones) <= MAX_ZONE_HOURS))
        if bad.size:
            raise ValueError("%s: time_zone of row %d is %r h, not an offset within +-%g h"
                             % (path, bad[0], zones[bad[0]], MAX_ZONE_HOURS))
    return zones


def _scan(path, tried):
    """The DayProduct of a varomet-products day file; None for any other file.

    A day product is known by its global attributes, not its name: an
    instrument serial number, a time coverage and no aggregation period
    (varomet-aggregate's files carry one) nor spectrum list (the daily
    spectra files do). A day product that breaks the bounds or lacks a
    readable time raises ValueError naming it."""
    try:
        with open_netcdf(path, tried) as nc:
            attrs = set(nc.ncattrs())
            if "instrument_serial_number" not in attrs or "time_coverage_start" not in attrs:
                return None
            if "aggregation_period" in attrs or "spectrum_variables" in attrs or "time" not in nc.dimensions:
                return None
            check_bounds(nc, path)
            seconds = utc_seconds(nc, path)
            zones = _zones(nc, path)
            day = None
            if seconds.size:
                first = int(np.argmin(seconds))
                local = seconds[first] + (zones[first] * 3600 if zones is not None else 0.0)
                day = datetime.datetime.fromtimestamp(local, datetime.timezone.utc).strftime("%Y-%m-%d")
            return DayProduct(path, text_attribute(nc, "instrument_serial_number").strip(),
                              attribute_level(text_attribute(nc, "processing_level")), day,
                              text_attribute(nc, "date_created").strip())
    except NotNetcdf:
        return None


def _current(products):
    """The products to read: per day the newest (date_created); two newest
    alike are copies of one day's products and refused."""
    by_day = {}
    for p in products:
        by_day.setdefault(p.day or p.path, []).append(p)
    current = []
    for day, files in sorted(by_day.items()):
        newest = max(f.created for f in files)
        top = [f for f in files if f.created == newest]
        if len(top) > 1:
            raise ValueError("%s and %s hold the same day (%s, made %s): several copies of a day's products"
                             % (top[0].path, top[1].path, day, newest or "at an unrecorded time"))
        current.append(top[0])
    return current


def _find(folder, serial, tried):
    """The current products of the folder's instrument (serial, or its only one)."""
    found = [p for p in (_scan(path, tried) for path in regular_files(folder, ".nc")) if p is not None]
    if not found:
        raise FileNotFoundError("no varomet day products (NetCDF) under %s" % folder)
    serials = sorted({p.serial for p in found})
    if serial is not None:
        if str(serial) not in serials:
            raise FileNotFoundError("no day products of SN%s under %s" % (serial, folder))
        serials = [str(serial)]
    elif len(serials) > 1:
        raise ValueError("%s holds products of several instruments (SN%s): choose one with serial="
                         % (folder, ", SN".join(serials)))
    return serials[0], _current([p for p in found if p.serial == serials[0]])


def _read_day(path, spectra, tried):
    """One product file as a loaded Dataset: time decoded from its checked
    seconds, the spectra variables only when asked for."""
    with open_netcdf(path, tried) as nc:
        check_bounds(nc, path)
        seconds = utc_seconds(nc, path)
        _zones(nc, path)
        names = [n for n, v in nc.variables.items() if spectra or "wavelength" not in v.dimensions]
        check_read_size(nc, path, names, ROW_BYTES + (SPECTRA_ROW_BYTES if spectra else 0))
        try:
            with xr.open_dataset(xr.backends.NetCDF4DataStore(nc), decode_times=False) as ds:
                day = ds[[n for n in names if n in ds.data_vars]]
                if not spectra:
                    day = day.drop_dims("wavelength", errors="ignore")
                day = day.load()
        except (ValueError, TypeError, KeyError, IndexError, AttributeError, OverflowError, RuntimeError) as e:
            raise ValueError("%s: cannot be read: %s" % (path, e)) from None
    attrs = {k: v for k, v in day["time"].attrs.items() if k not in ("units", "calendar")}
    times = (np.round(seconds * 1e6).astype(np.int64) * 1000).astype("datetime64[ns]")
    return day.assign_coords(time=("time", times, attrs))


def _station_of(path, folder):
    """The station folder (quillon's, with user_settings.ini) of a product
    file: the folder searched, or one of the file's three nearest parents."""
    candidates = [os.fspath(folder)]
    parent = os.path.dirname(os.path.abspath(path))
    for _ in range(3):
        parent = os.path.dirname(parent)
        candidates.append(parent)
    return next((c for c in candidates if is_station(c)), None)


def _with_station_spectra(day, product, folder):
    """A day product without spectra (made with --no-spectra) given them
    from its station's daily spectra file or CSVs, by row (NaN where the
    station holds no spectrum of a row); unchanged without a station."""
    station = _station_of(product.path, folder)
    if station is None or product.day is None:
        return day
    try:
        spectra = read_spectra(station, product.day, product.serial)
    except FileNotFoundError:
        return day
    names = spectra.attrs["spectrum_variables"].split()
    return day.merge(spectra[names].reindex(time=day["time"].values), join="left")


def open_station(folder, level=None, serial=None, spectra=False):
    """One xarray Dataset over all the day products of a station.

    folder  a folder searched recursively for the NetCDF files that
            varomet-products writes (found by their global attributes, so
            the file names do not matter; links inside it are not followed).
    level   the data level to read ("1.0", "1.5", "2.0"; 1.5 and "L1.5"
            work too) when the files carry a processing_level. Without it,
            a folder whose days are at several levels is refused: choose one.
    serial  the instrument serial number, when the folder holds several.
    spectra False (the default) leaves the (time, wavelength) spectra out:
            about 23 MB a day of a direct instrument, all read into memory
            when True. A day product made without spectra takes them from
            its station (the folder, or a parent of the product file, that
            holds user_settings.ini): the daily spectra file, else the
            per-row CSVs (read_spectra).

    Each day is read once, from its current product: where a folder holds
    several files of one day (an earlier level's file left behind, a copy),
    the one varomet-products made last (date_created) counts; level= then
    selects among the days' current products. The rows of all days are in
    time order along `time` (UTC). The variables keep the files' names and
    units (aod_500: 1, ozone: DU, water_vapour: mm, dni / ghi: W m-2,
    quality_flags: bits, 0 for a screened row; each variable's units
    attribute says it); text variables (station_id) are str. AOD is one
    variable per wavelength, aod_<nm>, as in solve_rows' datasets; AERONET's
    440, 870 and 1020 nm, which the retrieval does not give, are added as
    aod_440, aod_870 and aod_1020, interpolated log-log between the retrieved
    neighbours (with_aeronet_aod; their interpolated_from attribute names
    the neighbours). A `local_time` coordinate
    holds the site's clock time, time + time_zone hours, the time the files'
    days are cut in.

    Raises FileNotFoundError without products, ValueError naming the file
    for one that is malformed or larger than a day file may be (more than
    86400 rows, a dimension over the 3721-point grid).
    """
    tried = set()  # the files whose header the library read in a child already
    serial_text, current = _find(folder, serial, tried)
    levels = sorted({p.level for p in current if p.level is not None})
    if level is not None:
        wanted = _level_text(level)
        chosen = [p for p in current if p.level == wanted]
        if not chosen:
            raise FileNotFoundError("no level %s products of SN%s under %s (levels of its days: %s)"
                                    % (wanted, serial_text, folder, ", ".join(levels) or "none given"))
    else:
        if len(levels) > 1:
            raise ValueError("%s holds days at levels %s of SN%s: choose one with level="
                             % (folder, ", ".join(levels), serial_text))
        chosen = current

    days = []
    for p in sorted(chosen, key=lambda p: p.path):
        day = _read_day(p.path, spectra, tried)
        if spectra and not any("wavelength" in day[v].dims for v in day.data_vars):
            day = _with_station_spectra(day, p, folder)
        days.append(day)
    ds = xr.concat(days, dim="time", data_vars="minimal", coords="minimal", compat="override",
                   combine_attrs="drop_conflicts").sortby("time")
    times = ds.indexes["time"]
    if not times.is_unique:
        raise ValueError("%s holds the same rows twice (%s): several copies of a day's products"
                         % (folder, times[times.duplicated()][0]))
    if "time_zone" in ds:
        offset = (ds["time_zone"].values * 3600e9).round().astype("timedelta64[ns]")
        ds = ds.assign_coords(local_time=("time", ds["time"].values + offset))
        ds["local_time"].attrs.update(long_name="site standard time (time + time_zone)")
    ds = with_aeronet_aod(_text_variables(ds))
    ds.attrs["product_files"] = len(chosen)
    for name in ("title", "date_created", "history", "time_coverage_start", "time_coverage_end"):
        ds.attrs.pop(name, None)
    if len(times):
        ds.attrs["time_coverage_start"] = str(np.datetime_as_string(times[0].to_datetime64(), unit="s")) + "Z"
        ds.attrs["time_coverage_end"] = str(np.datetime_as_string(times[-1].to_datetime64(), unit="s")) + "Z"
    return ds


def _text_variables(ds):
    """ds with its character variables (station_id) as str, not bytes."""
    for name, v in list(ds.variables.items()):
        if v.dtype.kind == "S" and v.ndim == 0:
            ds[name] = ((), v.values.item().decode("utf-8", "replace"), v.attrs)
        elif v.dtype.kind == "O" and v.ndim == 0 and isinstance(v.values.item(), bytes):
            ds[name] = ((), v.values.item().decode("utf-8", "replace"), v.attrs)
    return ds


def screened(ds):
    """The screened rows: those whose quality_flags are 0 (no test rejected them)."""
    return ds.isel(time=np.flatnonzero(ds["quality_flags"].values == 0))
