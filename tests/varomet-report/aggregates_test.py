"""The report's reader of varomet-aggregate's files dates each period alike
whether the file's time is the start of a local day written without a zone
("days since ...", as the aggregates were first written) or UTC with
time_bnds (local days cut at the site's midnight, given in UTC), for sites
west and east of Greenwich; and it picks the file to show.

    aggregates_test.py BIN_DIR
"""
import os
import sys
import tempfile
import unittest

import netCDF4
import numpy as np

BIN = sys.argv[1]
sys.path.insert(0, os.path.join(BIN, "..", "share", "varomet-report"))
sys.path.insert(0, os.path.join(BIN, "..", "python"))
import aggregates  # noqa: E402


def aggregate_file(path, period, times, units, bounds=None, zone=None):
    """A daily or monthly aggregate with AOD(500) means 0.1, 0.2, ..."""
    with netCDF4.Dataset(path, "w") as ds:
        ds.createDimension("time", len(times))
        t = ds.createVariable("time", "f8", ("time",))
        t.units, t.calendar = units, "standard"
        t[:] = times
        if bounds is not None:
            ds.createDimension("nv", 2)
            t.bounds = "time_bnds"
            b = ds.createVariable("time_bnds", "f8", ("time", "nv"))
            b.units, b.calendar = units, "standard"
            b[:] = bounds
        for statistic, values in (("mean", [0.1 * (i + 1) for i in range(len(times))]),
                                  ("count", [10] * len(times))):
            ds.createVariable("aod_500_" + statistic, "f8", ("time",))[:] = values
        ds.aggregation_period = period
        ds.day_boundary = "site standard time, UTC%+g h" % zone if zone is not None else "UTC"


class AggregateDates(unittest.TestCase):
    def test_local_days_are_dated_alike_in_both_time_codings(self):
        folder = tempfile.mkdtemp(prefix="varomet-report-aggregates-")
        days = ["2021-06-14", "2021-06-15", "2021-06-16"]
        for zone in (-7.0, 9.0):
            with self.subTest(zone=zone):
                old = os.path.join(folder, "VMET_SN120_daily.nc")
                aggregate_file(old, "daily", [0, 1, 2], "days since 2021-06-14 00:00:00", zone=zone)
                # UTC hours since 2021-06-14 00:00 UTC of each local midnight, and the next.
                starts = np.array([0.0, 24.0, 48.0]) - zone
                new = os.path.join(folder, "VMET_SN121_daily.nc")
                aggregate_file(new, "daily", starts, "hours since 2021-06-14 00:00:00",
                               np.column_stack([starts, starts + 24]), zone)
                for path in (old, new):
                    read = aggregates.read_aggregate(path)
                    self.assertEqual(read["dates"], days, path)
                    self.assertEqual(read["columns"]["aod_500"]["mean"], [0.1, 0.2, 0.3])

    def test_months_and_the_file_shown(self):
        station = tempfile.mkdtemp(prefix="varomet-report-station-")
        folder = os.path.join(station, "aggregates")
        os.makedirs(folder)
        bounds = [[0, 30], [30, 61]]
        monthly = os.path.join(folder, "VMET_SN120_L2.0_monthly.nc")
        aggregate_file(monthly, "monthly", [0, 30], "days since 2021-06-01 00:00:00", bounds)
        self.assertEqual(aggregates.read_aggregate(monthly)["dates"], ["2021-06", "2021-07"])
        for name in ("VMET_SN120_monthly.nc", "VMET_SN120_L2.0_monthly_utc.nc", "VMET_SN120_L1.5_daily.nc",
                     "VMET_SN120_daily_utc.nc", "VMET_SN121_L2.0_daily.nc"):
            aggregate_file(os.path.join(folder, name), "daily", [0], "days since 2021-06-01 00:00:00")
        # Local days before UTC days, the highest level first, this instrument's alone.
        found = aggregates.find_aggregates(station, 120)
        self.assertEqual({p: os.path.basename(f) for p, f in found.items()},
                         {"daily": "VMET_SN120_L1.5_daily.nc", "monthly": "VMET_SN120_L2.0_monthly.nc"})


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
