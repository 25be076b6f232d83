"""Daily and monthly aggregates of the screened rows of a station.

AOD at the wavelengths other networks publish comes from each row's
retrieved AOD (the aod_<nm> variables: 368, 412, 500, 675, 862 and 1024 nm),
interpolated linearly in ln AOD against ln wavelength between the two
retrieved wavelengths around it (the Angstrom law between them). None of
440, 500, 675, 870 and 1020 nm lies outside 368-1024 nm, so this step never
extrapolates; but the retrieved values at 368, 412 and 1024 nm are the
retrieval's own extrapolation beyond the aerosol channels (420-880 nm), so
AOD(440) (between 412 and 500 nm) and AOD(1020) (between 862 and 1024 nm)
lean on it. A row whose AOD is not positive at either neighbour has no
interpolated value (NaN).
"""
import re

import numpy as np
import pandas as pd
import xarray as xr

from .columns import attributes, column

# nm: the wavelengths of the aggregates (AERONET's and GAW-PFR's common set).
AGGREGATE_WAVELENGTHS = (440, 500, 675, 870, 1020)
# nm: the Angstrom exponent's pair.
ANGSTROM_PAIR = (440, 870)

_AOD_VARIABLE = re.compile(r"^aod_(\d+)$")
_STATISTICS = ("mean", "median", "std", "count")


def _retrieved_aod(ds):
    """(wavelengths in nm, rows x wavelengths array) of the aod_<nm> variables."""
    found = sorted((int(m.group(1)), name) for name in ds.data_vars
                   if (m := _AOD_VARIABLE.match(name)) and ds[name].dims == ("time",))
    if len(found) < 2:
        return np.array([]), np.empty((ds.sizes["time"], 0))
    return (np.array([w for w, _ in found], dtype=float),
            np.column_stack([ds[name].values.astype(float) for _, name in found]))


def aod_at(ds, wavelength):
    """AOD (1) of every row at wavelength (nm), log-log between the retrieved
    wavelengths around it; at a retrieved wavelength, its value. Beyond the
    retrieved range the two outermost values are extrapolated (the retrieved
    range 368-1024 nm holds every wavelength of AGGREGATE_WAVELENGTHS)."""
    wavelengths, aod = _retrieved_aod(ds)
    if len(wavelengths) == 0:
        raise KeyError("the dataset holds no spectral AOD (aod_<nm> variables): not a direct instrument's products")
    exact = np.flatnonzero(wavelengths == wavelength)
    if len(exact):
        return aod[:, exact[0]].copy()
    upper = int(np.clip(np.searchsorted(wavelengths, wavelength), 1, len(wavelengths) - 1))
    w1, w2 = wavelengths[upper - 1], wavelengths[upper]
    t1, t2 = aod[:, upper - 1], aod[:, upper]
    with np.errstate(divide="ignore", invalid="ignore"):
        ok = (t1 > 0) & (t2 > 0)
        slope = np.log(t2 / t1) / np.log(w2 / w1)
        value = t1 * np.exp(slope * np.log(wavelength / w1))
    return np.where(ok, value, np.nan)


def angstrom_exponent(ds, pair=ANGSTROM_PAIR):
    """The Angstrom exponent (1) of every row between the pair of wavelengths
    (nm, 440-870 by default): -ln(AOD1 / AOD2) / ln(w1 / w2)."""
    w1, w2 = pair
    t1, t2 = aod_at(ds, w1), aod_at(ds, w2)
    with np.errstate(divide="ignore", invalid="ignore"):
        alpha = -np.log(t1 / t2) / np.log(w1 / w2)
    return np.where((t1 > 0) & (t2 > 0), alpha, np.nan)


def _row_quantities(ds):
    """name -> (values per row, attributes) of the aggregated quantities present."""
    out = {}
    if len(_retrieved_aod(ds)[0]):
        aod = column("aod_500")
        for w in AGGREGATE_WAVELENGTHS:
            out["aod_%d" % w] = (aod_at(ds, w), {
                "units": aod["unit"], "long_name": "aerosol optical depth at %d nm" % w,
                "standard_name": aod["standard_name"],
                "radiation_wavelength": float(w), "radiation_wavelength_units": "nm"})
        out["angstrom_exponent_440_870"] = (angstrom_exponent(ds), {
            "units": "1", "long_name": "Angstrom exponent between 440 and 870 nm",
            "standard_name": "angstrom_exponent_of_ambient_aerosol_in_air"})
    for name in ("water_vapour", "ozone"):
        if name in ds:
            expected = column(name)["unit"]
            units = ds[name].attrs.get("units", expected)
            if units != expected:
                raise ValueError("%s in %r: expected %s" % (name, units, expected))
            out[name] = (ds[name].values.astype(float), attributes(name))
    return out


def aggregate(ds, period="daily", day="local"):
    """Daily or monthly statistics of the screened rows (quality_flags 0).

    ds      a dataset of day products (open_station).
    period  "daily" or "monthly".
    day     "local": days cut at the site's midnight (local_time, the days of
            the product files; a month is then a local month); "utc": at
            0 UTC.

    For AOD at 440, 500, 675, 870 and 1020 nm (1; see aod_at), the 440-870
    nm Angstrom exponent (1), precipitable water (mm) and total ozone (DU)
    the result holds <name>_mean, <name>_median, <name>_std (sample standard
    deviation, ddof 1: NaN for a single row) and <name>_count (screened rows
    with a value), and per period `rows` (all rows) and `screened_rows`.
    Its `time` is the start of each period in the chosen day's clock
    (local standard time or UTC); periods with rows but none screened have
    count 0 and NaN statistics.
    """
    if period not in ("daily", "monthly"):
        raise ValueError("period must be 'daily' or 'monthly', not %r" % (period,))
    if day not in ("local", "utc"):
        raise ValueError("day must be 'local' or 'utc', not %r" % (day,))
    if day == "local":
        if "local_time" not in ds.coords:
            raise ValueError("the dataset has no local_time (no time_zone variable): use day='utc'")
        clock = pd.DatetimeIndex(ds["local_time"].values)
    else:
        clock = pd.DatetimeIndex(ds["time"].values)
    start = clock.floor("D") if period == "daily" else clock.to_period("M").to_timestamp()

    good = ds["quality_flags"].values == 0
    quantities = _row_quantities(ds)
    table = pd.DataFrame({name: values for name, (values, _) in quantities.items()}, index=start)
    periods = pd.DatetimeIndex(sorted(set(start)), name="time")
    grouped = table[good].groupby(level=0)

    out = xr.Dataset(coords={"time": periods})
    out["rows"] = ("time", pd.Series(1, index=start).groupby(level=0).sum().reindex(periods).values)
    out["screened_rows"] = ("time", pd.Series(good.astype(int), index=start).groupby(level=0).sum()
                            .reindex(periods).values)
    out["rows"].attrs.update(units="1", long_name="rows in the period")
    out["screened_rows"].attrs.update(units="1", long_name="screened rows (quality_flags 0) in the period")
    interval = "1 day" if period == "daily" else "1 month"
    for name, (_, attrs) in quantities.items():
        for statistic in _STATISTICS:
            values = getattr(grouped[name], statistic)().reindex(periods)
            if statistic == "count":
                values = values.fillna(0).astype(int)
            variable = "%s_%s" % (name, statistic)
            out[variable] = ("time", values.values)
            if statistic == "count":
                out[variable].attrs.update(units="1", long_name="screened rows with a value of " + attrs["long_name"])
                continue
            cf = {"mean": "mean", "median": "median", "std": "standard_deviation"}[statistic]
            out[variable].attrs.update(attrs)
            out[variable].attrs.update(
                long_name="%s of the screened rows' %s" % (cf.replace("_", " "), attrs["long_name"]),
                cell_methods="time: %s (interval: %s comment: screened rows only)" % (cf, interval))
    clock_name = "site standard time, UTC%+g h" % _zone(ds) if day == "local" else "UTC"
    out["time"].attrs.update(long_name="start of the %s, %s" % ("day" if period == "daily" else "month", clock_name))
    out.attrs.update({k: v for k, v in ds.attrs.items() if k in _CARRIED})
    out.attrs.update(aggregation_period=period, day_boundary=clock_name,
                     screening="rows with quality_flags 0 only")
    return out


# Global attributes of the day products that hold for their aggregate too.
_CARRIED = ("Conventions", "instrument", "instrument_kind", "instrument_serial_number", "station_latitude",
            "station_longitude", "station_altitude", "processing_level", "time_coverage_start", "time_coverage_end",
            "source")


def _zone(ds):
    zones = np.unique(ds["time_zone"].values) if "time_zone" in ds else np.array([0.0])
    return float(zones[0]) if len(zones) else 0.0
