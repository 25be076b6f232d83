"""The spectra a station page shows of a day: rows whose quality flags are 0
(screened), spread over the day, from a day's NetCDF product; the spectral
AOD only within the aerosol channels the retrieval fits (beyond them the
product's AOD spectrum is the fitted law extended, not a measurement).
"""
import re

import numpy as np

from varomet.netcdf_input import NotNetcdf, check_bounds, open_netcdf
from varomet.station import StationError, number_or_none

IRRADIANCE_UNITS = "W m-2 nm-1"
# The aerosol channels as the products state them in the comments of their
# wavelength_<nm> variables ("... the aerosol channels (420-880 nm) ...").
CHANNEL_RANGE = re.compile(r"aerosol channels \((\d+(?:\.\d+)?)-(\d+(?:\.\d+)?) nm\)")
# Rows drawn: enough to see the day's air masses, few enough to tell apart.
ROWS_SHOWN = 6


def _retrieved_range(variables):
    """(first, last) wavelength in nm of the aerosol channels, from the
    products' own comments; None where none says."""
    for name, variable in variables.items():
        if name.startswith("wavelength_"):
            match = CHANNEL_RANGE.search(str(getattr(variable, "comment", "")))
            if match:
                return float(match.group(1)), float(match.group(2))
    return None


def _spread(indices, count):
    if len(indices) <= count:
        return list(indices)
    return [indices[round(k * (len(indices) - 1) / (count - 1))] for k in range(count)]


def _rows(variable, picks, keep=slice(None)):
    return [[number_or_none(v, 4) for v in np.asarray(variable[i, keep], dtype=float)] for i in picks]


def screened_spectra(path, count=ROWS_SHOWN):
    """{"variable", "wavelength", "time", "irradiance", "flags", "screened"}
    and, where the product holds spectral AOD, "aod_wavelength", "aod" and
    "aod_range"; None when the file holds no spectra. Without a screened row
    the rows with a spectrum are shown, marked by "screened": False."""
    try:
        with open_netcdf(path, trial=False) as nc:
            check_bounds(nc, path)
            variables = nc.variables
            if "wavelength" not in variables or "time" not in variables:
                return None
            irradiance = next(((n, v) for n, v in variables.items()
                               if v.dimensions == ("time", "wavelength")
                               and getattr(v, "units", "") == IRRADIANCE_UNITS), None)
            if irradiance is None:
                return None
            times = np.asarray(variables["time"][:], dtype=float)
            flags = (np.asarray(variables["quality_flags"][:], dtype=np.int64) if "quality_flags" in variables
                     else np.zeros(times.size, dtype=np.int64))
            # One row's values at a time: the memory of one spectrum.
            with_spectrum = [i for i in range(times.size)
                             if np.isfinite(np.asarray(irradiance[1][i, :], dtype=float)).any()]
            screened = [i for i in with_spectrum if flags[i] == 0]
            picks = _spread(screened or with_spectrum, count)
            if not picks:
                return None
            wavelength = np.asarray(variables["wavelength"][:], dtype=float)
            result = {
                "variable": irradiance[0],
                "wavelength": [number_or_none(w) for w in wavelength],
                "time": [number_or_none(times[i], 12) for i in picks],
                "flags": [int(flags[i]) for i in picks],
                "screened": bool(screened),
                "irradiance": _rows(irradiance[1], picks),
            }
            aod = variables.get("aod_spectrum")
            span = _retrieved_range(variables)
            if aod is not None and aod.dimensions == ("time", "wavelength") and span is not None:
                inside = np.flatnonzero((wavelength >= span[0]) & (wavelength <= span[1]))
                keep = slice(int(inside[0]), int(inside[-1]) + 1) if inside.size else slice(0, 0)
                result["aod_range"] = list(span)
                result["aod_wavelength"] = [number_or_none(w) for w in wavelength[keep]]
                # Quillon's -1 (no value) and anything not positive have no
                # place on a logarithmic axis.
                result["aod"] = [[v if v is not None and v > 0 else None for v in row]
                                 for row in _rows(aod, picks, keep)]
            return result
    except (NotNetcdf, OSError, ValueError, KeyError, IndexError, RuntimeError) as e:
        raise StationError(str(e) if str(e).startswith(str(path)) else "%s: %s" % (path, e)) from None
