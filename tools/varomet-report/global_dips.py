"""Rows of a global instrument's day under a cloud, for the page to draw
apart: its products flag only rows without a spectrum and a low sun (the
aerosol screening does not apply to global irradiance), so a cloud's dip
would look like good data.

A row's clear-sky index is its GHI over Haurwitz's clear-sky GHI,
1098 cos z exp(-0.059 / cos z) W m-2 (Haurwitz 1945; the form of Reno,
Hansen and Stein 2012, SAND2012-2389, eq. 6). A row's clear level is the
90th percentile of the index over the rows within an hour of it with the
sun at least 10 degrees high; a row whose index lies more than 3 % below
it is marked (own choices: the index of clear rows moves by well under
1 % within an hour with aerosol and water, while a cumulus dims the global
irradiance by 5 % to most of it; thin wisps below 3 % pass). Rows of a
lower sun are not judged. Shown on the page only: the products are not
changed.
"""
import math

import numpy as np

from varomet.netcdf_input import NotNetcdf, open_netcdf
from varomet.station import StationError

MIN_ELEVATION_DEG = 10.0
CLEAR_PERCENTILE = 90
WINDOW_S = 3600.0
DIP_BELOW_CLEAR = 0.97


def _read(path, names):
    try:
        with open_netcdf(path, trial=False) as nc:
            return [np.asarray(nc.variables[n][:], dtype=float) if n in nc.variables else None for n in names]
    except (NotNetcdf, OSError, ValueError, KeyError, RuntimeError) as e:
        raise StationError(str(e) if str(e).startswith(str(path)) else "%s: %s" % (path, e)) from None


def cloud_dips(path):
    """Per row of the day product: 1 under a cloud, 0 clear, None not judged."""
    ghi, elevation, times = _read(path, ("ghi", "solar_elevation", "time"))
    if ghi is None or elevation is None or times is None:
        return [None] * (0 if ghi is None else ghi.size)
    cos_z = np.sin(np.radians(elevation))
    judged = np.isfinite(ghi) & np.isfinite(cos_z) & (elevation >= MIN_ELEVATION_DEG)
    index = np.full(ghi.shape, np.nan)
    index[judged] = ghi[judged] / (1098.0 * cos_z[judged] * np.exp(-0.059 / cos_z[judged]))
    marks = []
    for i in range(ghi.size):
        if not judged[i]:
            marks.append(None)
            continue
        near = judged & (np.abs(times - times[i]) <= WINDOW_S)
        clear = np.percentile(index[near], CLEAR_PERCENTILE)
        marks.append(1 if index[i] < DIP_BELOW_CLEAR * clear else 0)
    return marks


def time_zone(path):
    """The site clock's offset from UTC (hours) of a day product's first row; None without one."""
    (zones,) = _read(path, ("time_zone",))
    if zones is None:
        return None
    finite = zones[np.isfinite(zones)]
    return float(finite[0]) if finite.size and math.isfinite(finite[0]) else None
