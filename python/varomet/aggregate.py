"""Daily and monthly aggregates of the screened rows of a station, AOD at
440, 500, 675, 870 and 1020 nm among them (aerosol.aod_at).
"""
import numpy as np
import pandas as pd
import xarray as xr

from .aerosol import AGGREGATE_WAVELENGTHS, _retrieved_aod, aod_at, aod_attributes, angstrom_exponent
from .columns import attributes, column

_STATISTICS = ("mean", "median", "std", "count")


def _row_quantities(ds):
    """name -> (values per row, attributes) of the aggregated quantities present."""
    out = {}
    if len(_retrieved_aod(ds)[0]):
        for w in AGGREGATE_WAVELENGTHS:
            out["aod_%d" % w] = (aod_at(ds, w), aod_attributes(w))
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
    with a value), and per period `rows` (all rows) and `screened_rows`;
    periods with rows but none screened have count 0 and NaN statistics.

    Its `time` is UTC, as CF readers take it: the start of each period, with
    the period's start and end in `time_bnds` (UTC). A local day runs from
    the site's midnight to the next, so its bounds are, at UTC-7 h, 07:00
    UTC to 07:00 UTC the next day; `period` holds the period's own name in
    the chosen clock ("2021-06-15", or "2021-06" for a month). The global
    attributes carry the day products' metadata (station_metadata.ini's
    institution, creator, license ...) and describe the aggregate.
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

    zone = _zone(ds) if day == "local" else 0.0
    out = _time_axis(periods, period, zone, day)
    out["rows"] = ("time", pd.Series(1, index=start).groupby(level=0).sum().reindex(periods).values)
    out["screened_rows"] = ("time", pd.Series(good.astype(int), index=start).groupby(level=0).sum()
                            .reindex(periods).values)
    out["rows"].attrs.update(units="1", long_name="rows in the period", coverage_content_type="auxiliaryInformation")
    out["screened_rows"].attrs.update(units="1", long_name="screened rows (quality_flags 0) in the period",
                                      coverage_content_type="auxiliaryInformation")
    for name, (_, attrs) in quantities.items():
        for statistic in _STATISTICS:
            values = getattr(grouped[name], statistic)().reindex(periods)
            if statistic == "count":
                values = values.fillna(0).astype(int)
            variable = "%s_%s" % (name, statistic)
            out[variable] = ("time", values.values)
            if statistic == "count":
                out[variable].attrs.update(units="1", long_name="screened rows with a value of " + attrs["long_name"],
                                           coverage_content_type="auxiliaryInformation")
                continue
            cf = {"mean": "mean", "median": "median", "std": "standard_deviation"}[statistic]
            out[variable].attrs.update(attrs)
            out[variable].attrs.update(
                long_name="%s of the screened rows' %s" % (cf.replace("_", " "), attrs["long_name"]),
                cell_methods="time: %s (comment: screened rows only, quality_flags 0)" % cf,
                coverage_content_type="physicalMeasurement", ancillary_variables="%s_count" % name)
    out = _with_station(out, ds)
    out.attrs.update(_global_attributes(ds, out, period, day, zone))
    return out


def _time_axis(periods, period, zone, day):
    """The dataset's time (UTC start of each period), time_bnds (UTC start
    and end) and period (the name in the chosen clock); the periods are
    their starts in that clock, zone its offset from UTC (h)."""
    step = pd.DateOffset(days=1) if period == "daily" else pd.DateOffset(months=1)
    offset = pd.Timedelta(hours=zone)
    starts = periods - offset
    ends = pd.DatetimeIndex([p + step for p in periods]) - offset
    clock = _clock_name(zone, day)
    out = xr.Dataset(coords={"time": ("time", starts.values), "nv": ("nv", [0, 1])})
    noun = "day" if period == "daily" else "month"
    out["time"].attrs.update(standard_name="time", long_name="start of the %s (%s), UTC" % (noun, clock), axis="T",
                             bounds="time_bnds", coverage_content_type="coordinate")
    units = {"units": "seconds since 1970-01-01 00:00:00", "calendar": "standard", "dtype": "int64"}
    out["time"].encoding.update(units)
    out["time_bnds"] = (("time", "nv"), np.stack([starts.values, ends.values], axis=1))
    out["time_bnds"].attrs.update(long_name="start and end of the %s (%s), UTC" % (noun, clock),
                                  coverage_content_type="coordinate")
    out["time_bnds"].encoding.update(units)
    names = [p.strftime("%Y-%m-%d" if period == "daily" else "%Y-%m") for p in periods]
    out = out.assign_coords(period=("time", np.array(names, dtype=object)))
    out["period"].attrs.update(long_name="the %s in %s" % (noun, clock), coverage_content_type="coordinate")
    return out.drop_vars("nv")


def _clock_name(zone, day):
    return "site standard time, UTC%+g h" % zone if day == "local" else "UTC"


def _with_station(out, ds):
    """The station's identifier (CF timeSeries station variable) and
    position as scalar coordinates, where the day products give them."""
    coords = {}
    if "station_id" in ds.variables:
        coords["station_id"] = ((), str(_text(ds["station_id"].values)),
                                {"cf_role": "timeseries_id", "long_name": "station identifier",
                                 "coverage_content_type": "referenceInformation"})
    for name in ("latitude", "longitude", "altitude"):
        if name in ds.variables and ds[name].ndim == 0:
            attrs = {k: v for k, v in ds[name].attrs.items() if k != "coordinates"}
            attrs.setdefault("coverage_content_type", "coordinate")
            coords[name] = ((), ds[name].values, attrs)
    return out.assign_coords(coords)


def _text(value):
    if isinstance(value, np.ndarray) and value.dtype.kind == "S":
        return value.tobytes().decode("utf-8", "replace").rstrip("\0")
    if isinstance(value, np.ndarray) and value.ndim == 0:
        value = value.item()
    return value.decode("utf-8", "replace") if isinstance(value, bytes) else value


def _iso(t):
    return str(np.datetime_as_string(np.datetime64(t, "s"), unit="s")) + "Z"


def _global_attributes(ds, out, period, day, zone):
    """The day products' attributes that hold for the whole station (who
    made the data, its license, the place), and those that describe the
    aggregate: title, summary, keywords, id, history, time coverage."""
    carried = {k: v for k, v in ds.attrs.items() if k not in _PER_FILE}
    noun = "Daily" if period == "daily" else "Monthly"
    serial = str(ds.attrs.get("instrument_serial_number", ""))
    station = str(ds.attrs.get("station_name", "SN" + serial))
    station_id = str(out["station_id"].values) if "station_id" in out.coords else "varomet_sn" + serial
    created = _iso(np.datetime64("now"))
    bounds = out["time_bnds"].values
    first, last = (bounds[0, 0], bounds[-1, 1]) if len(bounds) else (None, None)
    days = "local days of the site (%s)" % _clock_name(zone, day) if day == "local" else "UTC days"
    carried.update({
        "Conventions": "CF-1.8, ACDD-1.3",
        "featureType": "timeSeries",
        "title": "%s aggregates of the Varomet direct-beam retrievals at %s (SN%s)" % (noun, station, serial),
        "summary": "%s mean, median, standard deviation and count of the cloud-screened one-minute retrievals "
                   "(rows with quality_flags 0) of a ground station: aerosol optical depth at 440, 500, 675, 870 "
                   "and 1020 nm, the 440-870 nm Angstrom exponent, precipitable water and total ozone. Periods are "
                   "%s; time and time_bnds are UTC." % (noun, days),
        "keywords": "aerosol optical depth, Angstrom exponent, total column ozone, precipitable water vapour, "
                    "daily mean, monthly mean",
        "id": "%s_%s%s" % (station_id, period, "_utc" if day == "utc" else ""),
        "date_created": created,
        "date_modified": created,
        "date_issued": created,
        "date_metadata_modified": created,
        "history": "%s varomet aggregate (%s, %s days) of %s day products" % (
            created, period, day, ds.attrs.get("product_files", "the")),
        "cdm_data_type": "Station",
        "time_coverage_resolution": "P1D" if period == "daily" else "P1M",
        "aggregation_period": period,
        "day_boundary": _clock_name(zone, day),
        "screening": "rows with quality_flags 0 only",
        "comment": "Times are UTC: time is the start of each period, time_bnds its start and end; period names "
                   "the %s in %s. Periods with rows but none screened have count 0 and no statistics."
                   % ("day" if period == "daily" else "month", _clock_name(zone, day)),
    })
    if first is not None:
        # ISO 8601 as the day products write it: hours, minutes, seconds.
        seconds = int((last - first) / np.timedelta64(1, "s"))
        hours, rest = divmod(seconds, 3600)
        duration = "PT" + ("%dH" % hours if hours else "") + ("%dM" % (rest // 60) if rest // 60 else "") + (
            "%dS" % (rest % 60) if rest % 60 or not seconds else "")
        carried.update(time_coverage_start=_iso(first), time_coverage_end=_iso(last),
                       time_coverage_duration=duration)
    return carried


# Global attributes of the day products that describe one file, not the
# station's data: the aggregate gives its own.
_PER_FILE = ("title", "summary", "keywords", "id", "date_created", "date_modified", "date_issued",
             "date_metadata_modified", "history", "time_coverage_start", "time_coverage_end",
             "time_coverage_duration", "time_coverage_resolution", "product_files", "calibration_of_day",
             "calibration_file", "calibration_date", "comment")


def _zone(ds):
    zones = np.unique(ds["time_zone"].values) if "time_zone" in ds else np.array([0.0])
    return float(zones[0]) if len(zones) else 0.0
