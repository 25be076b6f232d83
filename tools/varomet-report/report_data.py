"""The data of the report pages: a station's calendar, time series,
calibration history and last day's spectra, and a network's site list, as
JSON-ready dictionaries that site/report.js draws."""
import datetime
import os

from varomet import station as inputs
from varomet.station import StationError as ReportError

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


def station_data(folder, name, first=None, last=None, level=None, history_folders=()):
    """Everything the station page shows."""
    site = inputs.read_settings(folder)
    calibration = inputs.read_calibration(folder)
    serial = calibration["serial"] if calibration else None
    summaries = inputs.read_summaries(folder, serial)

    # Products by level and date; where two files give the same level and
    # date (products/ and the reprocessed tree), the later folder's.
    products = {}
    for path in inputs.find_netcdf_files(inputs.products_folders(folder)):
        product = inputs.open_product(path, serial)
        if product is not None:
            products.setdefault(product["level"], {})[product["date"]] = product

    kind = None
    if serial is not None:
        kind = "direct" if serial < 1000 else "global"
    else:
        kind = next((p["kind"] for days in products.values() for p in days.values() if p["kind"]),
                    next((s["kind"] for s in summaries.values()), ""))

    calendar = {}
    for date, summary in summaries.items():
        calendar.setdefault(date, {})[inputs.SUMMARY_LEVEL] = {"rows": summary["rows"], "good": summary["spectra"]}
    for lvl, days in products.items():
        for date, product in days.items():
            calendar.setdefault(date, {})[lvl] = {"rows": product["rows"], "good": product["screened"]}
    levels = [lvl for lvl in CALENDAR_ORDER
              if (lvl == inputs.SUMMARY_LEVEL and summaries) or lvl in products]

    if level is not None and level not in levels:
        raise ReportError("%s: no products of level %s (found: %s)" % (folder, level, ", ".join(levels) or "none"))
    series_level = level or next((lvl for lvl in SERIES_ORDER if lvl in levels), None)
    series = {"time": [], "flags": [], "columns": {}}
    period = []
    last_aod = None
    if series_level is not None:
        source = summaries if series_level == inputs.SUMMARY_LEVEL else products[series_level]
        period = _choose_period(source.keys(), first, last)
        for date in period:
            if series_level == inputs.SUMMARY_LEVEL:
                day = inputs.read_summary_series(source[date]["path"])
            else:
                day = inputs.read_product_series(source[date]["path"])
            _append_day(series, day)
        last_aod = _screened_mean(day, "aod_500")

    # The last day's spectra: the last date of the period, from any level's
    # file of that date that holds spectra (an AOD-only file holds none).
    spectra = None
    if period:
        for lvl in SERIES_ORDER:
            product = products.get(lvl, {}).get(period[-1])
            if product is not None:
                spectra = inputs.read_last_spectra(product["path"])
                if spectra is not None:
                    spectra["date"] = period[-1]
                    spectra["level"] = lvl
                    break

    histories = []
    if serial is not None:
        for path in inputs.find_calibration_histories(folder, serial, history_folders):
            histories.append({"file": os.path.relpath(path, folder) if path.startswith(folder) else path,
                              "lines": inputs.read_calibration_history(path)})

    return {
        "page": "station",
        "name": name,
        "serial": serial,
        "kind": kind,
        "site": site,
        "levels": levels,
        "calendar": calendar,
        "series_level": series_level,
        "period": {"first": period[0], "last": period[-1]} if period else None,
        "series": series,
        "spectra": spectra,
        "last_day_aod_500": last_aod,
        "calibration": {
            "current": ({"file": calibration["file"],
                         "date": str(calibration["content"].get("Date", "")),
                         "factors": calibration["content"].get("CalibrationFactors", []),
                         "temperature_coefficients": calibration["content"].get("TempCoefficients", [])}
                        if calibration else None),
            "histories": histories,
            "dated": inputs.read_dated_calibrations(folder, serial) if serial is not None else [],
        },
    }


def station_overview(data):
    """The line of a station in the network's site list."""
    days = sorted(data["calendar"])
    return {
        "name": data["name"],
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
