"""A station's daily and monthly means, from varomet-aggregate's NetCDF files
(VMET_SN<serial>[_L<level>]_<daily|monthly>[_utc].nc, global attribute
aggregation_period) in STATION/aggregates or the products folders.

Time is read by CF decoding (xarray), so that both kinds of file read alike:
those whose time is the start of a local day written as "days since ..."
without a zone, and those whose time is UTC with time_bnds. A period is
dated by the middle of its bounds where the file gives bounds (a local day
cut at the site's midnight has its middle at local noon, which falls on the
local date in UTC for any zone within 12 hours), else by its time.
"""
import os
import re

import numpy as np
import xarray as xr

from varomet.netcdf_input import NotNetcdf, open_netcdf
from varomet.station import StationError, find_netcdf_files, number_or_none

AGGREGATE_NAME = re.compile(r"^VMET_SN(\d+)(?:_L(\d\.\d))?_(daily|monthly)(_utc)?\.nc$")
# The quantities of the page's table and charts: variable stem, label, unit.
QUANTITIES = (
    ("aod_440", "AOD 440 nm", "1"),
    ("aod_500", "AOD 500 nm", "1"),
    ("aod_675", "AOD 675 nm", "1"),
    ("aod_870", "AOD 870 nm", "1"),
    ("aod_1020", "AOD 1020 nm", "1"),
    ("angstrom_exponent_440_870", "Angstrom exponent 440-870 nm", "1"),
    ("water_vapour", "Precipitable water", "mm"),
    ("ozone", "Total ozone", "DU"),
)
# Aggregates hold one line per day or month: a century of days is far more
# than a station keeps.
MAX_PERIODS = 40000


def aggregate_folders(station):
    return [os.path.join(station, "aggregates"), os.path.join(station, "products"),
            os.path.join(station, "Processed Data", "Products")]


def is_aggregate_name(path):
    return AGGREGATE_NAME.match(os.path.basename(path)) is not None


def find_aggregates(station, serial):
    """The station's aggregate files by period: for each of daily and
    monthly the one to show (local days before UTC days, the highest level
    first, products without level last), or None."""
    found = {"daily": [], "monthly": []}
    for path in find_netcdf_files(aggregate_folders(station)):
        match = AGGREGATE_NAME.match(os.path.basename(path))
        if not match or (serial is not None and int(match.group(1)) != serial):
            continue
        level = match.group(2) or ""
        found[match.group(3)].append(((match.group(4) is None), level, path))
    return {period: (max(files)[2] if files else None) for period, files in found.items()}


def _dates(ds, period):
    """The ISO date (daily) or month (monthly) of each period."""
    times = ds["time"]
    bounds = times.attrs.get("bounds")
    if bounds and bounds in ds.variables and ds[bounds].shape == (ds.sizes["time"], 2):
        edges = ds[bounds].values
        if np.issubdtype(edges.dtype, np.datetime64):
            middle = edges[:, 0] + (edges[:, 1] - edges[:, 0]) / 2
        else:
            middle = times.values
    else:
        middle = times.values
    if not np.issubdtype(np.asarray(middle).dtype, np.datetime64):
        raise ValueError("time is not a CF time (units 'days since ...')")
    text = np.datetime_as_string(np.asarray(middle, dtype="datetime64[s]"), unit="D")
    return [t if period == "daily" else t[:7] for t in text]


def read_aggregate(path):
    """A file's periods: {"period", "file", "boundary", "dates", "columns":
    {stem: {"mean", "std", "count"}}}, numbers or None."""
    period = AGGREGATE_NAME.match(os.path.basename(path)).group(3)
    try:
        with open_netcdf(path) as nc:
            if "time" not in nc.dimensions or len(nc.dimensions["time"]) > MAX_PERIODS:
                raise ValueError("no time dimension of at most %d periods" % MAX_PERIODS)
            if any(len(v.dimensions) > 2 for v in nc.variables.values()):
                raise ValueError("a variable of more than two dimensions")
            with xr.open_dataset(xr.backends.NetCDF4DataStore(nc), decode_times=True) as ds:
                dates = _dates(ds, period)
                columns = {}
                for stem, _, _ in QUANTITIES:
                    if stem + "_mean" not in ds:
                        continue
                    columns[stem] = {
                        statistic: [number_or_none(v, 5) for v in np.asarray(ds[stem + "_" + statistic].values,
                                                                              dtype=float)]
                        for statistic in ("mean", "std", "count") if stem + "_" + statistic in ds}
                boundary = str(ds.attrs.get("day_boundary", ""))
    except (NotNetcdf, OSError, ValueError, KeyError, TypeError, RuntimeError) as e:
        raise StationError(str(e) if str(e).startswith(str(path)) else "%s: %s" % (path, e)) from None
    return {"period": period, "file": path, "boundary": boundary, "dates": dates, "columns": columns}
