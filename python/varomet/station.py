"""A station's NetCDF day products as one xarray Dataset."""
import glob
import os
import re

import netCDF4
import numpy as np
import xarray as xr

# processing_level as varomet-products writes it ("Level 1.5: the
# cloud-screened rows ...") or a bare level number ("1.5").
_LEVEL = re.compile(r"^(?:Level )?(\d+\.\d+)(?::|$)")


def _level_text(level):
    """"1.5", 1.5 and "L1.5" all name level 1.5."""
    text = str(level).strip().upper().lstrip("L")
    try:
        return "%.1f" % float(text)
    except ValueError:
        raise ValueError("level %r is not a data level such as 1.0, 1.5 or 2.0" % (level,)) from None


def _day_product(path):
    """(serial, level or None) of a varomet-products day file, None for any other file.

    A day product is known by its global attributes, not its name: an
    instrument serial number, a time coverage and no aggregation period (the
    aggregates that varomet-aggregate writes carry one)."""
    try:
        with netCDF4.Dataset(path) as nc:
            attrs = set(nc.ncattrs())
            if "instrument_serial_number" not in attrs or "time_coverage_start" not in attrs:
                return None
            if "aggregation_period" in attrs or "time" not in nc.dimensions:
                return None
            serial = str(nc.getncattr("instrument_serial_number"))
            level = str(nc.getncattr("processing_level")) if "processing_level" in attrs else ""
    except OSError:
        return None  # not a NetCDF file
    match = _LEVEL.match(level)
    return serial, (match.group(1) if match else None)


def open_station(folder, level=None, serial=None, spectra=False):
    """One xarray Dataset over all the day products of a station.

    folder  a folder searched recursively for the NetCDF files that
            varomet-products writes (found by their global attributes, so
            the file names do not matter).
    level   the data level to read ("1.0", "1.5", "2.0"; 1.5 and "L1.5"
            work too) when the files carry a processing_level. Without it,
            a folder holding several levels is refused: choose one.
    serial  the instrument serial number, when the folder holds several.
    spectra False (the default) leaves the (time, wavelength) spectra out:
            about 23 MB a day of a direct instrument, all read into memory
            when True.

    The rows of all days are in time order along `time` (UTC). The variables
    keep the files' names and units (aod_500: 1, ozone: DU, water_vapour:
    mm, dni / ghi: W m-2, quality_flags: bits, 0 for a screened row). A
    `local_time` coordinate holds the site's clock time, time + time_zone
    hours, the time the files' days are cut in.
    """
    found = {}
    for path in sorted(glob.glob(os.path.join(glob.escape(str(folder)), "**", "*.nc"), recursive=True)):
        product = _day_product(path)
        if product is not None:
            found[path] = product
    if not found:
        raise FileNotFoundError("no varomet day products (NetCDF) under %s" % folder)

    serials = sorted({s for s, _ in found.values()})
    if serial is not None:
        serials = [str(serial)] if str(serial) in serials else []
        if not serials:
            raise FileNotFoundError("no day products of SN%s under %s" % (serial, folder))
    elif len(serials) > 1:
        raise ValueError("%s holds products of several instruments (SN%s): choose one with serial="
                         % (folder, ", SN".join(serials)))
    found = {p: lv for p, (s, lv) in found.items() if s == serials[0]}

    levels = sorted({lv for lv in found.values() if lv is not None})
    if level is not None:
        wanted = _level_text(level)
        paths = [p for p, lv in found.items() if lv == wanted]
        if not paths:
            raise FileNotFoundError("no level %s products of SN%s under %s (levels there: %s)"
                                    % (wanted, serials[0], folder, ", ".join(levels) or "none given"))
    else:
        if len(levels) > 1:
            raise ValueError("%s holds levels %s of SN%s: choose one with level=" % (folder, ", ".join(levels),
                                                                                      serials[0]))
        paths = list(found)

    days = []
    for path in paths:
        with xr.open_dataset(path, engine="netcdf4") as ds:
            keep = [v for v in ds.data_vars if spectra or "wavelength" not in ds[v].dims]
            day = ds[keep]
            if not spectra:
                day = day.drop_dims("wavelength", errors="ignore")
            days.append(day.load())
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
    ds.attrs["product_files"] = len(paths)
    for name in ("title", "date_created", "history", "time_coverage_start", "time_coverage_end"):
        ds.attrs.pop(name, None)
    if len(times):
        ds.attrs["time_coverage_start"] = str(np.datetime_as_string(times[0].to_datetime64(), unit="s")) + "Z"
        ds.attrs["time_coverage_end"] = str(np.datetime_as_string(times[-1].to_datetime64(), unit="s")) + "Z"
    return ds


def screened(ds):
    """The screened rows: those whose quality_flags are 0 (no test rejected them)."""
    return ds.isel(time=np.flatnonzero(ds["quality_flags"].values == 0))
