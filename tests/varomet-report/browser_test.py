"""The report's pages in headless Chromium, opened from the file system:
they load with no console error and no request beyond the site's own files,
every chart holds the points the products of the period and level give
(the default and a period and level asked), and the network page lists
its sites, with their status, as text (markup in a station's name or in an
error stays text).

    browser_test.py BIN_DIR OUTPUT_DIR

OUTPUT_DIR keeps the simulated network, the site and a screenshot per page.
"""
import csv
import glob
import os
import subprocess
import sys
import unittest

import netCDF4
import numpy

import chromium
import report_network

BIN, OUT = sys.argv[1], sys.argv[2]
NETWORK = os.path.join(OUT, "network")
SITE = os.path.join(OUT, "site")


def setUpModule():
    global STATIONS
    STATIONS = report_network.build(BIN, NETWORK)
    done = subprocess.run([os.path.join(BIN, "varomet-report"), NETWORK, SITE,
                           "--langley", os.path.dirname(report_network.langley_folder(NETWORK, "golden"))], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True, env=report_network.report_environment())
    if done.returncode != 0:
        raise RuntimeError("varomet-report failed (%d): %s" % (done.returncode, done.stderr))


def expected_series(files):
    """Points per series of the time-series charts, counted from the NetCDF
    files: a value in the screened series where the row's flags are 0, in
    the grey one otherwise."""
    charts = {"aod": {}, "angstrom": {}, "water": {}, "ozone": {}, "irradiance": {}}
    labels = {"angstrom_exponent": ("angstrom", "Angstrom exponent"), "water_vapour": ("water", "Water (mm)"),
              "ozone": ("ozone", "Ozone (DU)"), "dni": ("irradiance", "DNI (W/m2)"),
              "ghi": ("irradiance", "GHI (W/m2)")}
    for path in files:
        with netCDF4.Dataset(path) as day:
            day.set_auto_mask(False)
            flags = day["quality_flags"][:]
            for name, variable in day.variables.items():
                if variable.dimensions != ("time",):
                    continue
                if name.startswith("aod_") and name[4:].isdigit():
                    chart, label = "aod", "AOD %s nm" % name[4:]
                elif name in labels:
                    chart, label = labels[name]
                else:
                    continue
                finite = numpy.isfinite(variable[:])
                series = charts[chart]
                series[label] = series.get(label, 0) + int(numpy.count_nonzero(finite & (flags == 0)))
                series[label + " flagged"] = series.get(label + " flagged", 0) + int(
                    numpy.count_nonzero(finite & (flags != 0)))
    # A chart draws the screened series of every quantity that has values,
    # and a grey series only where there are flagged values.
    return {chart: {label: n for label, n in series.items() if n or not label.endswith(" flagged")}
            for chart, series in charts.items() if any(series.values())}


def expected_summary_series(path):
    """Points per series drawn from a daily summary: every value but quillon's
    -1 mark, all as screened (a summary holds no flags nor Angstrom exponent)."""
    columns = {"DNI (W/m2)": ("irradiance", "DNI (W/m2)"), "O3 (DU)": ("ozone", "Ozone (DU)"),
               "H2O (mm)": ("water", "Water (mm)")}
    charts = {}
    with open(path, newline="") as f:
        for row in csv.DictReader(f):
            for column, text in row.items():
                if column.startswith("AOD "):
                    chart, label = "aod", column
                elif column in columns:
                    chart, label = columns[column]
                else:
                    continue
                series = charts.setdefault(chart, {})
                series[label] = series.get(label, 0) + (float(text) != -1)
    return charts


def products_level(path):
    """The calendar's name of the level of varomet-products' file: what its
    processing_level attribute says ("Level 1.0: ..."), "products" when it
    names no level."""
    with netCDF4.Dataset(path) as f:
        text = f.processing_level
    return "level " + text.split()[1].rstrip(":") if text.startswith("Level ") else "products"


def expected_langley(station):
    """Accepted and rejected factors per channel of varomet-langley's history."""
    counts = {}
    history = os.path.join(report_network.langley_folder(NETWORK, "golden"), "calibration_history_SN120.csv")
    with open(history, newline="") as f:
        for line in csv.DictReader(f):
            if line["Factor"]:
                label = line["Channel (nm)"] + " nm" + ("" if line["Status"] == "accepted" else " rejected")
                counts[label] = counts.get(label, 0) + 1
    return counts


class ReportPages(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.browser = chromium.Chromium()

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()

    def load(self, page, screenshot, site=SITE):
        """Opens a page of the site; checks that it loaded cleanly from the
        file system alone; keeps its screenshot."""
        problems = self.browser.open("file://" + os.path.abspath(page))
        self.assertEqual(problems, [], page)
        outside = [u for u in self.browser.requests() if not u.startswith("file://" + os.path.abspath(site) + "/")]
        self.assertEqual(outside, [], "requests beyond the site's files")
        self.browser.screenshot(os.path.join(OUT, screenshot))
        return self.browser.evaluate("window.varometReport.charts")

    def station_page(self, name):
        href = self.browser.evaluate(
            "[...document.querySelectorAll('#site-list a')].find(a => a.textContent === %r).getAttribute('href')" % name)
        return os.path.join(SITE, href)

    def test_network_page_lists_the_sites_and_their_status_as_text(self):
        self.load(os.path.join(SITE, "index.html"), "network.png")
        rows = self.browser.evaluate(
            "[...document.querySelectorAll('#site-list tbody tr')].map(r => [...r.cells].map(c => c.textContent))")
        self.assertEqual([r[0] for r in rows], ["golden", report_network.HOSTILE])
        self.assertEqual(rows[0][-1], "complete")
        self.assertEqual(rows[1][-1], "failed: " + report_network.FAILED_ERROR)
        self.assertEqual(rows[0][1], "direct SN120")
        self.assertEqual(rows[1][1], "global SN1012")
        self.assertEqual(self.browser.evaluate("document.querySelectorAll('#report img, #report script').length"), 0)

    def test_station_pages_hold_every_point_of_the_products(self):
        for name, station, shot in (("golden", STATIONS["golden"], "golden.png"),
                                    (report_network.HOSTILE, STATIONS["hostile"], "hostile.png")):
            with self.subTest(station=name):
                self.load(os.path.join(SITE, "index.html"), "network.png")
                charts = self.load(self.station_page(name), shot)
                drawn = {c: charts[c]["series"] for c in ("aod", "angstrom", "water", "ozone", "irradiance")
                         if c in charts}
                self.assertEqual(drawn, expected_series(sorted(glob.glob(os.path.join(station, "products", "*.nc")))))
                # The calendar: days with data per level.
                files = glob.glob(os.path.join(station, "products", "*.nc"))
                levels = {"quillon": len(files), products_level(files[0]): len(files)}
                if name == "golden":
                    levels.update({"level 1.5": 1, "level 2.0": 1})
                self.assertEqual(self.browser.evaluate(
                    "Object.fromEntries([...document.querySelectorAll('table.calendar tr')].slice(1).map("
                    "r => [r.cells[0].textContent, r.querySelectorAll('td.has-data').length]))"), levels)
                # The last day's spectra: six rows spread over the day, each the whole grid.
                self.assertEqual(list(charts["spectra"]["series"].values()), [3721] * 6)
                self.assertEqual(self.browser.evaluate("document.querySelector('h1').textContent"), "Station " + name)

    def test_a_station_site_draws_the_period_and_level_asked(self):
        golden = STATIONS["golden"]
        summary = os.path.join(golden, "Processed Data", "Direct", "daily summary files", "2021-06-15_VMET_Data_SN120.csv")
        cases = [
            ("1.5", expected_series([os.path.join(golden, "reprocessed", "2021-06-15_VMET_SN120_L1.5.nc")]),
             "from the level 1.5 products"),
            ("summary", expected_summary_series(summary), "from quillon's daily summaries"),
        ]
        for level, expected, note in cases:
            with self.subTest(level=level):
                site = os.path.join(OUT, "site-golden-" + level)
                subprocess.run([os.path.join(BIN, "varomet-report"), golden, site, "--from", "2021-06-15",
                                "--to", "2021-06-15", "--level", level], check=True, stdout=subprocess.DEVNULL,
                               env=report_network.report_environment())
                charts = self.load(os.path.join(site, "index.html"), "golden-%s.png" % level, site)
                drawn = {c: charts[c]["series"] for c in ("aod", "angstrom", "water", "ozone", "irradiance")
                         if c in charts}
                self.assertEqual(drawn, expected)
                self.assertIn("2021-06-15 to 2021-06-15 (local days), " + note,
                              self.browser.evaluate("document.querySelector('#series p').textContent"))

    def test_calibration_history_shows_langley_factors_and_dated_calibrations(self):
        self.load(os.path.join(SITE, "index.html"), "network.png")
        charts = self.load(self.station_page("golden"), "golden.png")
        self.assertEqual(charts["calibration-history-0"]["series"],
                         {**{k: 0 for k in ("420 nm", "492 nm", "610 nm", "676 nm", "880 nm", "940 nm")},
                          **expected_langley(STATIONS["golden"])})
        dated = self.browser.evaluate(
            "[...document.querySelectorAll('#calibration table')[1].querySelectorAll('tbody tr')]"
            ".map(r => [r.cells[1].textContent, r.cells[2].textContent, r.cells[4].textContent, r.cells[5].textContent])")
        self.assertEqual(dated[0], ["lab-2021-03-15.json", "accepted", "1.05 0.97 1 1.02 0.95 1.1", ""])
        self.assertEqual(dated[1][:3], ["lost.json", "provisional", ""])
        self.assertIn("lost.json: cannot open", dated[1][3])


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    unittest.main(argv=sys.argv[:1], verbosity=2)
