"""The data of the report pages: a station's calendar, time series,
calibration history and last day's spectra, and a network's site list, as
JSON-ready dictionaries that site/report.js draws."""
import datetime
import glob
import re
import os
import stat

import netCDF4
import numpy as np

import varomet
from varomet import station as inputs
from varomet.station import StationError as ReportError, number_or_none

import aggregates
import calibration_monitor
import global_dips
import screened_spectra
import station_metadata

# Levels in the order the calendar lists them and, for the time series, the
# order in which a level is chosen when none is asked: the lowest first,
# because it holds every row with its flags (1.5 and 2.0 hold only the
# screened rows).
CALENDAR_ORDER = (inputs.SUMMARY_LEVEL, inputs.UNLEVELLED) + inputs.LEVELS
SERIES_ORDER = ("1.0", inputs.UNLEVELLED, "1.5", "2.0", inputs.SUMMARY_LEVEL)

# Days of time series when no period is asked: the last month of data (own
# choice: a month of one-minute rows keeps a station's page near 5 MB).
DEFAULT_DAYS = 31


def _day_number(date):
    return datetime.date.fromisoformat(date).toordinal()


def _choose_period(dates, first, last):
    """The dates of the series: those in first..last (ISO dates, None: open);
    without either end the last DEFAULT_DAYS days up to the last date."""
    dates = sorted(dates)
    if not dates:
        return []
    if first is None and last is None:
        end = _day_number(dates[-1])
        return [d for d in dates if end - _day_number(d) < DEFAULT_DAYS]
    return [d for d in dates if (first is None or d >= first) and (last is None or d <= last)]


def _append_day(series, day):
    """Appends a day's rows to the period's series, with a row of nulls
    between days so that no line joins one day's last row to the next day's
    first across the night."""
    names = set(series["columns"]) | set(day["columns"])
    if series["time"]:
        gap = series["time"][-1] + 1
        series["time"].append(gap)
        series["flags"].append(None)
        for name in names:
            series["columns"].setdefault(name, [None] * (len(series["time"]) - 1)).append(None)
    before = len(series["time"])
    series["time"] += day["time"]
    series["flags"] += day["flags"] if day["flags"] is not None else [None] * len(day["time"])
    for name in names:
        column = series["columns"].setdefault(name, [None] * before)
        column += day["columns"].get(name, [None] * len(day["time"]))


def _screened_mean(day, name):
    """Mean of a day's screened (flags 0) values of a column; None without any."""
    if day["flags"] is None or name not in day["columns"]:
        return None
    good = [v for v, f in zip(day["columns"][name], day["flags"]) if v is not None and f == 0]
    return round(sum(good) / len(good), 4) if good else None


def _products(folder, serial):
    """The day products by level and date; where two files give the same
    level and date (products/ and the reprocessed tree), the later folder's.
    varomet-aggregate's files, which carry a day file's attributes, are not days."""
    products = {}
    for path in inputs.find_netcdf_files(inputs.products_folders(folder)):
        if aggregates.is_aggregate_name(path):
            continue
        product = inputs.open_product(path, serial)
        if product is not None:
            products.setdefault(product["level"], {})[product["date"]] = product
    return products


def _calendar(summaries, products):
    calendar = {}
    for date, summary in summaries.items():
        calendar.setdefault(date, {})[inputs.SUMMARY_LEVEL] = {"rows": summary["rows"], "good": summary["spectra"]}
    for lvl, days in products.items():
        for date, product in days.items():
            calendar.setdefault(date, {})[lvl] = {"rows": product["rows"], "good": product["screened"]}
    return calendar


def _latest_level(calendar):
    """(date, level) of the last day with data: the highest level it reached."""
    if not calendar:
        return None
    date = max(calendar)
    order = (inputs.SUMMARY_LEVEL, inputs.UNLEVELLED) + inputs.LEVELS
    return {"date": date, "level": max(calendar[date], key=order.index)}


def _series(series_level, summaries, products, first, last, kind):
    """The period's dates and series, the last day's mean AOD(500) of the
    screened rows, and the site clock's offset from UTC (hours)."""
    series = {"time": [], "flags": [], "columns": {}}
    source = summaries if series_level == inputs.SUMMARY_LEVEL else products[series_level]
    period = _choose_period(source.keys(), first, last)
    day = None
    for date in period:
        if series_level == inputs.SUMMARY_LEVEL:
            day = inputs.read_summary_series(source[date]["path"])
        else:
            day = inputs.read_product_series(source[date]["path"])
            if kind == "global":
                day["columns"]["cloud_dip"] = global_dips.cloud_dips(source[date]["path"])
        _append_day(series, day)
    zone = None
    if period:
        last_date = period[-1]
        if series_level == inputs.SUMMARY_LEVEL:
            zone = next(iter(_summary_zones(summaries[last_date]).values()), None)
        else:
            zone = global_dips.time_zone(source[last_date]["path"])
    return period, series, (_screened_mean(day, "aod_500") if day else None), zone


def _day_spectra(folder, date, summaries, products, serial):
    """The spectra of a day: its screened rows from the first level's file
    that holds spectra (an AOD-only file holds none); without one, quillon's
    own spectra of that day, which carry no flags."""
    for lvl in SERIES_ORDER:
        product = products.get(lvl, {}).get(date)
        if product is not None:
            spectra = screened_spectra.screened_spectra(product["path"])
            if spectra is not None:
                spectra.update(date=date, level=lvl)
                return spectra
    spectra = quillon_spectra(folder, date, summaries.get(date), serial)
    if spectra is not None:
        spectra["screened"] = None
    return spectra


def _downloads(products):
    """Per level and date the files of a day a user downloads: the NetCDF
    product and the CSV files of the same stem beside it (absolute paths,
    which the program copies into the site)."""
    days = []
    for lvl in CALENDAR_ORDER:
        for date, product in sorted(products.get(lvl, {}).items()):
            stem = product["path"][:-len(".nc")]
            files = [product["path"]] + [stem + suffix for suffix in (".csv", "_screened.csv")
                                         if _regular(stem + suffix)]
            days.append({"date": date, "level": lvl, "files": files})
    return days


def _channels(folder, calibration):
    """The channel wavelengths (nm) of the station's instrument, from the
    package's one description of it; None where it cannot say."""
    if calibration is None:
        return None
    try:
        return [number_or_none(c) for c in varomet.read_calibration(os.path.join(folder, calibration["file"])).channels]
    except (RuntimeError, ValueError, OSError):
        return None


def station_data(folder, name, first=None, last=None, level=None, history_folders=()):
    """Everything the station page shows; the files to offer for download
    are under "sources" (absolute paths, not for the page)."""
    site = inputs.read_settings(folder)
    metadata, metadata_fault = station_metadata.read_station_metadata(folder)
    calibration = inputs.read_calibration(folder)
    serial = calibration["serial"] if calibration else None
    summaries = inputs.read_summaries(folder, serial)
    products = _products(folder, serial)

    if serial is not None:
        kind = "direct" if serial < 1000 else "global"
    else:
        kind = next((p["kind"] for days in products.values() for p in days.values() if p["kind"]),
                    next((s["kind"] for s in summaries.values()), ""))

    calendar = _calendar(summaries, products)
    levels = [lvl for lvl in CALENDAR_ORDER
              if (lvl == inputs.SUMMARY_LEVEL and summaries) or lvl in products]
    if level is not None and level not in levels:
        raise ReportError("%s: no products of level %s (found: %s)" % (folder, level, ", ".join(levels) or "none"))
    series_level = level or next((lvl for lvl in SERIES_ORDER if lvl in levels), None)
    period, series, last_aod, zone = ([], {"time": [], "flags": [], "columns": {}}, None, None)
    if series_level is not None:
        period, series, last_aod, zone = _series(series_level, summaries, products, first, last, kind)
    spectra = _day_spectra(folder, period[-1], summaries, products, serial) if period else None

    histories = []
    if serial is not None:
        for path in inputs.find_calibration_histories(folder, serial, history_folders):
            # A history outside the station (a --langley folder) by its
            # folder's name: the page names no path of this machine.
            inside = path.startswith(os.path.join(folder, ""))
            histories.append({"file": os.path.relpath(path, folder) if inside
                              else os.path.join(os.path.basename(os.path.dirname(path)), os.path.basename(path)),
                              "lines": inputs.read_calibration_history(path)})
    aggregate_files = aggregates.find_aggregates(folder, serial)
    means, sources = {}, {}
    for period_name, path in aggregate_files.items():
        if path is None:
            continue
        # An aggregate the reader refuses is named in its section; the rest
        # of the page stands.
        try:
            means[period_name] = aggregates.read_aggregate(path)
            sources[period_name] = path
        except ReportError as e:
            means[period_name] = {"period": period_name, "error": str(e)}
    monitor = calibration_monitor.find_monitor(folder, serial) if serial is not None else None

    return {
        "page": "station",
        "name": metadata.get("station_name") or name,
        "folder": name,
        "metadata": metadata,
        "metadata_fault": metadata_fault,
        "serial": serial,
        "kind": kind,
        "site": site,
        "time_zone": zone,
        "levels": levels,
        "calendar": calendar,
        "latest": _latest_level(calendar),
        "series_level": series_level,
        "period": {"first": period[0], "last": period[-1]} if period else None,
        "series": series,
        "spectra": spectra,
        "last_day_aod_500": last_aod,
        "means": {p: {k: v for k, v in m.items() if k != "file"} for p, m in means.items()},
        "calibration": {
            "channels": _channels(folder, calibration),
            "current": ({"file": calibration["file"],
                         "date": str(calibration["content"].get("Date", "")),
                         "factors": calibration["content"].get("CalibrationFactors", []),
                         "temperature_coefficients": calibration["content"].get("TempCoefficients", [])}
                        if calibration else None),
            "histories": histories,
            "dated": inputs.read_dated_calibrations(folder, serial) if serial is not None else [],
            "monitor": calibration_monitor.read_monitor(monitor) if monitor else None,
        },
        "sources": {"days": _downloads(products), "aggregates": sources},
    }


def station_overview(data):
    """The line of a station in the network's site list."""
    days = sorted(data["calendar"])
    return {
        "name": data["name"],
        "latest": data["latest"],
        "serial": data["serial"],
        "kind": data["kind"],
        "site": data["site"],
        "days": len(days),
        "first": days[0] if days else None,
        "last": days[-1] if days else None,
        "levels": data["levels"],
        "last_aod_500": data["last_day_aod_500"],
    }


def read_network_report(path):
    """network-run's network_report.csv: per station name its columns by
    header name; None when there is no such file."""
    if not inputs.is_regular(path):
        return None
    header, rows = inputs.read_csv_rows(path)
    if "Station" not in header or "Status" not in header:
        raise ReportError("%s: no Station or Status column" % path)
    report = {}
    for row in rows:
        entry = {h: (row[i] if i < len(row) else "") for i, h in enumerate(header)}
        # network-run writes why a station is not complete as Reason; reports
        # written before it did carry the same text as First error.
        entry["Reason"] = entry.get("Reason") or entry.get("First error", "")
        report[entry["Station"]] = entry
    return report


def network_stations(folder):
    """The stations of a network folder: the folders directly inside it that
    hold a user_settings.ini, by name."""
    try:
        names = sorted(os.listdir(folder))
    except OSError as e:
        raise ReportError("%s: cannot list: %s" % (folder, e.strerror))
    return [n for n in names if os.path.isdir(os.path.join(folder, n)) and inputs.is_station(os.path.join(folder, n))]


# quillon's own spectra of a day: the daily spectra file
# (Processed Data/<kind>/spectra/<date>_VMET_Spectra_SN<serial>.nc) where it
# holds a row, the row's spectrum CSV (spectra/<YYYYMMDD>/<date>_<hh-mm-ss>_
# VMET_Spectrum_SN<serial>.csv) otherwise; a row is keyed by its station
# clock time stamp, as the CSV's name gives it.
SPECTRUM_CSV = re.compile(r"^(\d{4}-\d{2}-\d{2}_\d{2}-\d{2}-\d{2})_VMET_Spectrum_SN\d+\.csv$")
IRRADIANCE_UNITS = "W m-2 nm-1"
GRID_START_NM, GRID_SIZE = 280, 3721
# More rows than a day holds at one a second: not a daily spectra file.
MAX_DAILY_ROWS = 86400


def _regular(path):
    try:
        return stat.S_ISREG(os.lstat(path).st_mode)
    except OSError:
        return False


def _clock_key(utc_seconds, zone_hours):
    clock = (datetime.datetime(1970, 1, 1) + datetime.timedelta(seconds=float(utc_seconds) + 3600.0 * float(zone_hours)))
    return clock.strftime("%Y-%m-%d_%H-%M-%S")


def _daily_file_rows(path):
    """The rows of a daily spectra file by clock time stamp: (UTC seconds,
    irradiance name, row reader). The sizes are checked before anything is read."""
    dataset = netCDF4.Dataset(path, "r")
    try:
        dataset.set_auto_mask(False)
        variables = dataset.variables
        if "time" not in variables or "time_zone" not in variables or "wavelength" not in variables:
            raise ReportError("%s: not a daily spectra file (no time, time_zone or wavelength)" % path)
        if variables["wavelength"].size != GRID_SIZE or variables["time"].size > MAX_DAILY_ROWS:
            raise ReportError("%s: %d wavelengths and %d rows, not a day on the 280-4000 nm grid"
                              % (path, variables["wavelength"].size, variables["time"].size))
        times = np.asarray(variables["time"][:], dtype=float)
        zones = np.asarray(variables["time_zone"][:], dtype=float)
        rows = {}
        for i, (t, z) in enumerate(zip(times, zones)):
            if np.isfinite(t) and np.isfinite(z):
                rows[_clock_key(t, z)] = (float(t), i)
        return dataset, rows
    except BaseException:
        dataset.close()
        raise


def _csv_spectrum(path):
    """A spectrum CSV's irradiance column and, where it has one, its AOD
    column (-1, quillon's 'not available', as None)."""
    header, lines = inputs.read_csv_rows(path)
    if len(lines) != GRID_SIZE:
        raise ReportError("%s: %d lines of values, not %d" % (path, len(lines), GRID_SIZE))
    aod_column = header.index("Aerosol optical depth") if "Aerosol optical depth" in header else None
    irradiance, aod = [], []
    for number, line in enumerate(lines, start=2):
        try:
            irradiance.append(inputs.number_or_none(float(line[0]), 4))
            if aod_column is not None:
                value = float(line[aod_column])
                aod.append(None if value == -1 else inputs.number_or_none(value, 4))
        except (ValueError, IndexError):
            raise ReportError("%s:%d: not a line of numbers" % (path, number))
    return irradiance, (aod if aod_column is not None else None)


def _summary_zones(summary):
    """Time zone (hours) by clock time stamp of a day's summary rows."""
    zones = {}
    if summary is None:
        return zones
    header, rows = inputs.read_csv_rows(summary["path"])
    if "Time stamp" in header and "Time zone (hr)" in header:
        t, z = header.index("Time stamp"), header.index("Time zone (hr)")
        for row in rows:
            try:
                zones[row[t].strip()[:19].replace(" ", "_").replace(":", "-")] = float(row[z])
            except (ValueError, IndexError):
                continue
    return zones


def _spread(keys, count):
    if len(keys) <= count:
        return keys
    return [keys[round(k * (len(keys) - 1) / (count - 1))] for k in range(count)]


def quillon_spectra(folder, date, summary, serial=None, count=inputs.SPECTRA_OF_LAST_DAY):
    """Up to count of quillon's spectra of date (a local date, YYYY-MM-DD),
    spread over the day's rows, like read_last_spectra; None without any.
    Read by the package's read_spectra where it has one, else here."""
    reader = getattr(varomet, "read_spectra", None)
    if reader is not None:
        try:
            return _spectra_of_dataset(reader(folder, date, serial=serial), date, count)
        except FileNotFoundError:
            return None
    processed = os.path.join(folder, "Processed Data")
    datasets, rows = [], {}
    try:
        for path in sorted(glob.glob(os.path.join(glob.escape(processed), "*", "spectra",
                                                  glob.escape(date) + "_VMET_Spectra_SN*.nc"))):
            if not _regular(path):
                continue
            dataset, file_rows = _daily_file_rows(path)
            datasets.append(dataset)
            for key, (utc, index) in file_rows.items():
                rows[key] = ("file", dataset, index, utc)
        day_folder = date.replace("-", "")
        zones = None
        for csv_folder in sorted(glob.glob(os.path.join(glob.escape(processed), "*", "spectra", day_folder))):
            for name in sorted(os.listdir(csv_folder)):
                match = SPECTRUM_CSV.match(name)
                path = os.path.join(csv_folder, name)
                if not match or match.group(1) in rows or not _regular(path):
                    continue
                if zones is None:
                    zones = _summary_zones(summary)
                zone = zones.get(match.group(1), next(iter(zones.values()), None))
                if zone is None:
                    continue
                clock = datetime.datetime.strptime(match.group(1), "%Y-%m-%d_%H-%M-%S")
                utc = (clock - datetime.timedelta(hours=zone)).replace(tzinfo=datetime.timezone.utc).timestamp()
                rows[match.group(1)] = ("csv", path, None, utc)
        if not rows:
            return None
        result = {"variable": None, "wavelength": [GRID_START_NM + i for i in range(GRID_SIZE)], "time": [],
                  "irradiance": [], "date": date, "level": inputs.SUMMARY_LEVEL}
        aods = []
        for key in _spread(sorted(rows), count):
            kind, where, index, utc = rows[key]
            if kind == "file":
                irradiance, aod = _daily_file_row(where, index)
                result["variable"] = result["variable"] or irradiance[0]
                values = irradiance[1]
            else:
                values, aod = _csv_spectrum(where)
            result["time"].append(inputs.number_or_none(utc, 12))
            result["irradiance"].append(values)
            aods.append(aod)
        result["variable"] = result["variable"] or ("direct_normal_spectral_irradiance" if any(a is not None for a in aods)
                                                    else "global_horizontal_spectral_irradiance")
        if all(a is not None for a in aods):
            result["aod"] = aods
        return result
    except OSError as e:
        raise ReportError("%s: cannot read: %s" % (getattr(e, "filename", None) or processed, e.strerror or e))
    finally:
        for dataset in datasets:
            dataset.close()


def _daily_file_row(dataset, index):
    """Row index of a daily spectra file: (irradiance name, values) and the
    spectral AOD where the file has one."""
    variables = dataset.variables
    name = next((n for n, v in variables.items()
                 if v.dimensions == ("time", "wavelength") and getattr(v, "units", "") == IRRADIANCE_UNITS), None)
    if name is None:
        raise ReportError("%s: no spectral irradiance variable" % dataset.filepath())
    values = [inputs.number_or_none(v, 4) for v in np.asarray(variables[name][index, :], dtype=float)]
    aod = None
    if "aod_spectrum" in variables:
        aod = [None if v == -1 else inputs.number_or_none(v, 4)
               for v in np.asarray(variables["aod_spectrum"][index, :], dtype=float)]
    return (name, values), aod


def _spectra_of_dataset(dataset, date, count):
    """The package's read_spectra (an xarray Dataset, dims time and
    wavelength) as read_last_spectra's dictionary."""
    if dataset is None or "time" not in dataset.dims or dataset.sizes["time"] == 0:
        return None
    name = next((n for n in dataset.data_vars if dataset[n].attrs.get("units") == IRRADIANCE_UNITS), None)
    if name is None:
        return None
    times = dataset["time"].values
    if np.issubdtype(times.dtype, np.datetime64):
        times = times.astype("datetime64[ns]").astype(np.int64) / 1e9
    picks = _spread(list(range(len(times))), count)
    result = {
        "variable": name,
        "wavelength": [inputs.number_or_none(w) for w in np.asarray(dataset["wavelength"].values, dtype=float)],
        "time": [inputs.number_or_none(float(times[i]), 12) for i in picks],
        "irradiance": [[inputs.number_or_none(v, 4) for v in np.asarray(dataset[name].values[i], dtype=float)]
                       for i in picks],
        "date": date,
        "level": inputs.SUMMARY_LEVEL,
    }
    if "aod_spectrum" in dataset.data_vars:
        result["aod"] = [[None if v == -1 else inputs.number_or_none(v, 4)
                          for v in np.asarray(dataset["aod_spectrum"].values[i], dtype=float)] for i in picks]
    return result
