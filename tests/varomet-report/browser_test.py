"""The report's pages in headless Chromium at 1400 px, opened from the file
system: they load with no console error and no request beyond the site's
own files, every chart holds the points the products of the period and
level give (the default and a period and level asked), the means are the
aggregates' values, every download link leads to a copy of its file, and
the network page lists its stations with the status and reason
network-run wrote (markup in a station's name or in a reason stays text),
on its map and on the failed station's own page.

    browser_test.py BIN_DIR OUTPUT_DIR

OUTPUT_DIR keeps the simulated network, the site and a screenshot per page
(network.png, golden.png, hostile.png, mauna-loa.png, golden-1.5.png,
golden-summary.png).
"""
import csv
import filecmp
import glob
import os
import shutil
import subprocess
import sys
import unittest
import urllib.parse

import netCDF4
import numpy
import xarray

import chromium
import report_network

BIN, OUT = sys.argv[1], sys.argv[2]
NETWORK = os.path.join(OUT, "front-range")
SITE = os.path.join(OUT, "site")


WIDTH = 1400


def report(network, site, *options):
    done = subprocess.run([os.path.join(BIN, "varomet-report"), network, site,
                           "--langley", os.path.dirname(report_network.langley_folder(network, "golden")), *options],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                          env=report_network.report_environment())
    if done.returncode != 0:
        raise RuntimeError("varomet-report failed (%d): %s" % (done.returncode, done.stderr))


def setUpModule():
    global STATIONS, RUN
    STATIONS = report_network.build(BIN, NETWORK)
    report(NETWORK, SITE)
    # What network-run wrote, by station.
    with open(os.path.join(NETWORK, "network-report", "network_report.csv"), newline="") as f:
        RUN = {line["Station"]: line for line in csv.DictReader(f)}


def shown_reason(text):
    """A reason as the pages show it: without the network folder's path."""
    for folder in (os.path.realpath(NETWORK), os.path.abspath(NETWORK)):
        text = text.replace(os.path.join(folder, ""), "")
    return text


def day_files(station):
    return sorted(glob.glob(os.path.join(report_network.products_folder(station), "*_VMET_SN*.nc")))


def expected_series(files):
    """Points per series of the time-series charts, counted from the NetCDF
    files: a value in the screened series where the row's flags are 0, in
    the grey one otherwise."""
    charts = {"aod": {}, "angstrom": {}, "water": {}, "ozone": {}, "irradiance": {}}
    labels = {"angstrom_exponent": ("angstrom", "Angstrom exponent"), "water_vapour": ("water", "Water (cm)"),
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
                if name == "water_vapour":
                    label = "Water (cm)"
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
               "H2O (mm)": ("water", "Water (cm)")}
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


def screened_times(path):
    """The UTC times (HH:MM) of a day file's screened rows that hold a spectrum."""
    with netCDF4.Dataset(path) as day:
        day.set_auto_mask(False)
        flags = day["quality_flags"][:]
        times = day["time"][:]
        name = next(n for n, v in day.variables.items() if v.dimensions == ("time", "wavelength")
                    and getattr(v, "units", "") == "W m-2 nm-1")
        spectrum = numpy.isfinite(day[name][:]).any(axis=1)
    return [numpy.datetime_as_string(numpy.datetime64(int(t), "s"))[11:16] for t in times[(flags == 0) & spectrum]]


class ReportPages(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.browser = chromium.Chromium(width=WIDTH)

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

    # Texts as a reader reads them: the pages' no-break spaces as spaces.
    def text(self, selector):
        return self.browser.evaluate("document.querySelector(%r).textContent" % selector).replace("\xa0", " ")

    def table(self, selector):
        return [[c.replace("\xa0", " ") for c in row] for row in self.browser.evaluate(
            "[...document.querySelectorAll(%r)].map(r => [...r.cells].map(c => c.textContent))" % (selector + " tbody tr"))]

    def station_page(self, name):
        self.load(os.path.join(SITE, "index.html"), "network.png")
        href = self.browser.evaluate(
            "[...document.querySelectorAll('#site-list a')].find(a => a.textContent === %r).getAttribute('href')" % name)
        return os.path.join(SITE, href)

    def test_network_page_lists_the_stations_with_the_status_and_reason_network_run_wrote(self):
        failed = RUN["mauna-loa"]
        self.assertEqual(failed["Status"], "failed")
        self.assertNotEqual(failed["Reason"], "")
        # A stored report of before the column was named Reason says First error.
        old_report = os.path.join(OUT, "network_report_first_error.csv")
        with open(os.path.join(NETWORK, "network-report", "network_report.csv"), newline="") as f:
            text = f.read()
        with open(old_report, "w", newline="") as f:
            f.write(text.replace(",Reason,", ",First error,", 1))
        old_site = os.path.join(OUT, "site-first-error")
        report(NETWORK, old_site, "--network-report", old_report)
        for site, shot in ((SITE, "network.png"), (old_site, "network-first-error.png")):
            with self.subTest(site=site):
                self.load(os.path.join(site, "index.html"), shot, site)
                rows = self.table("#site-list")
                self.assertEqual([r[0] for r in rows], [report_network.GOLDEN_NAME, "mauna-loa", report_network.HOSTILE])
                self.assertEqual([r[6:] for r in rows], [["complete", ""], ["failed", shown_reason(failed["Reason"])],
                                                         ["complete", ""]])
                self.assertEqual([r[1] for r in rows], ["direct SN120", "direct SN121", "global SN1012"])
                self.assertEqual(rows[1][2], "19.536° N, 155.576° W, 3397 m")
                self.assertEqual(self.browser.evaluate("document.querySelectorAll('#report img, #report script').length"), 0)
                # The map: a mark per station, each a link to its page.
                marks = self.browser.evaluate(
                    "[...document.querySelectorAll('figure.map g.station')].map(g => [g.querySelector('title').textContent,"
                    " g.parentNode.getAttribute('href')])")
                self.assertEqual([m[0] for m in marks], [report_network.GOLDEN_NAME + ": complete", "mauna-loa: failed",
                                                         report_network.HOSTILE + ": complete"])
                for _, href in marks:
                    self.assertTrue(os.path.isfile(os.path.join(site, urllib.parse.unquote(href))), href)

    def test_the_failed_station_page_says_why(self):
        self.load(self.station_page("mauna-loa"), "mauna-loa.png")
        reason = shown_reason(RUN["mauna-loa"]["Reason"])
        self.assertTrue(reason.startswith("mauna-loa/VMET_Calibration_SN121.json: "), reason)
        self.assertEqual(self.text("#run-status"), "Last network run: failed — " + reason)

    def test_station_pages_hold_every_point_of_the_products(self):
        for name, station, shot in ((report_network.GOLDEN_NAME, STATIONS["golden"], "golden.png"),
                                    (report_network.HOSTILE, STATIONS["hostile"], "hostile.png")):
            with self.subTest(station=name):
                charts = self.load(self.station_page(name), shot)
                drawn = {c: dict(charts[c]["series"]) for c in ("aod", "angstrom", "water", "ozone", "irradiance")
                         if c in charts}
                dips = drawn.get("irradiance", {}).pop("GHI under a cloud", None)
                files = day_files(station)
                self.assertEqual(drawn, expected_series(files))
                if station == STATIONS["hostile"]:
                    # Broken clouds: some rows, not all, drawn apart as under a cloud.
                    self.assertGreater(dips, 0)
                    self.assertLess(dips, drawn["irradiance"]["GHI (W/m2)"])
                # The calendar: days with data per level.
                levels = {"quillon": len(files), products_level(files[0]): len(files)}
                if station == STATIONS["golden"]:
                    levels.update({"level 1.5": 1, "level 2.0": 1})
                self.assertEqual(self.browser.evaluate(
                    "Object.fromEntries([...document.querySelectorAll('table.calendar tr')].slice(1).map("
                    "r => [r.cells[0].textContent, r.querySelectorAll('td.has-data').length]))"), levels)
                # The last day's spectra: screened rows only, spread over the day, each the whole grid.
                screened = screened_times(files[-1])
                shown = list(charts["spectra"]["series"])
                self.assertEqual(len(shown), min(6, len(screened)))
                self.assertTrue(set(t[:5] for t in shown) <= set(screened), (shown, screened))
                self.assertEqual(list(charts["spectra"]["series"].values()), [3721] * len(shown))
                self.assertEqual(self.text("h1"), name)
                if station == STATIONS["golden"]:
                    # AOD spectra within the aerosol channels, on logarithmic axes.
                    self.assertEqual(charts["aod-spectra"]["x"], [420, 880])
                    self.assertEqual(charts["aod-spectra"]["log"], [True, True])

    def test_station_header_means_downloads_and_calibration(self):
        golden = STATIONS["golden"]
        self.load(self.station_page(report_network.GOLDEN_NAME), "golden.png")
        facts = dict(zip(*[[e.replace("\xa0", " ") for e in self.browser.evaluate(
            "[...document.querySelectorAll('dl.facts %s')].map(e => e.textContent)" % t)] for t in ("dt", "dd")]))
        self.assertEqual(facts["Position"], "39.740° N, 105.180° W, 1650 m")
        self.assertEqual(facts["Instrument"], "Direct instrument SN120 (channels 420, 492, 610, 676, 880, 940 nm)")
        self.assertEqual(facts["Data"], "2021-06-14 to 2021-06-15 (2 days)")
        self.assertEqual(facts["Latest level"], "level 2.0 on 2021-06-15")
        self.assertEqual(facts["Licence"], "CC-BY-4.0")
        # Means: the aggregates' values, water in cm with the mm beside it.
        for period in ("daily", "monthly"):
            with self.subTest(period=period), xarray.open_dataset(
                    os.path.join(golden, "aggregates", "VMET_SN120_%s.nc" % period)) as agg:
                rows = self.table("#means-" + period)
                self.assertEqual(len(rows), agg.sizes["time"])
                for row, i in zip(rows, range(agg.sizes["time"])):
                    self.assertEqual(row[2], "%.3f" % float(agg["aod_500_mean"][i]))
                    self.assertEqual(row[5], "%.3f" % float(agg["aod_1020_mean"][i]))
                    water = float(agg["water_vapour_mean"][i])
                    self.assertEqual(row[7], "%.2f cm (%.1f mm)" % (water / 10, water))
        # Downloads: every day file and aggregate, each link to a copy of it.
        links = self.browser.evaluate("[...document.querySelectorAll('#downloads a')].map(a => a.getAttribute('href'))")
        page_folder = os.path.dirname(self.browser.evaluate("location.pathname"))
        copies = {os.path.basename(h): os.path.join(page_folder, urllib.parse.unquote(h)) for h in links}
        sources = day_files(golden) + glob.glob(os.path.join(report_network.products_folder(golden), "*.csv")) + \
            glob.glob(os.path.join(golden, "aggregates", "VMET_SN120_*"))
        for source in sources:
            with self.subTest(download=source):
                self.assertTrue(filecmp.cmp(source, copies[os.path.basename(source)], shallow=False))
        self.assertEqual(len(links), len(sources) + 2)  # and the level 1.5 and 2.0 days
        # The calibration in use by wavelength.
        self.assertEqual([r[0] for r in self.table("#calibration-current")],
                         ["420 nm", "492 nm", "610 nm", "676 nm", "880 nm", "940 nm"])

    def test_time_axes_switch_between_utc_and_the_site_clock(self):
        self.load(self.station_page(report_network.GOLDEN_NAME), "golden.png")
        first = "window.varometReport.ticks['chart-aod'].join(' ')"
        utc = self.browser.evaluate(first)
        self.browser.evaluate("document.getElementById('clock-local').click()")
        local = self.browser.evaluate(first)
        self.assertRegex(utc, r"^\d\d:\d\d")
        self.assertNotIn("am", utc + local)
        self.assertNotIn("pm", utc + local)
        self.assertNotEqual(utc, local)
        self.assertIn("site standard time, UTC−07:00", self.text("#series p"))

    def test_a_station_site_draws_the_period_and_level_asked(self):
        golden = STATIONS["golden"]
        summary = os.path.join(golden, "Processed Data", "Direct", "daily summary files", "2021-06-15_VMET_Data_SN120.csv")
        cases = [
            ("1.5", expected_series([os.path.join(golden, "reprocessed", "2021-06-15_VMET_SN120_L1.5.nc")]),
             "from the level 1.5 products", []),
            ("summary", expected_summary_series(summary), "from quillon's daily summaries", ["--no-downloads"]),
        ]
        for level, expected, note, options in cases:
            with self.subTest(level=level):
                site = os.path.join(OUT, "site-golden-" + level)
                shutil.rmtree(site, ignore_errors=True)
                subprocess.run([os.path.join(BIN, "varomet-report"), golden, site, "--from", "2021-06-15",
                                "--to", "2021-06-15", "--level", level, *options], check=True,
                               stdout=subprocess.DEVNULL, env=report_network.report_environment())
                self.assertEqual(os.path.isdir(os.path.join(site, "data")), not options)
                charts = self.load(os.path.join(site, "index.html"), "golden-%s.png" % level, site)
                drawn = {c: charts[c]["series"] for c in ("aod", "angstrom", "water", "ozone", "irradiance")
                         if c in charts}
                self.assertEqual(drawn, expected)
                self.assertIn("2021-06-15 to 2021-06-15 (local days), " + note, self.text("#series p"))
                if options:
                    self.assertIn("no downloads", self.text("#downloads p"))

    def test_calibration_history_shows_langley_factors_and_dated_calibrations(self):
        charts = self.load(self.station_page(report_network.GOLDEN_NAME), "golden.png")
        self.assertEqual(charts["calibration-history-0"]["series"],
                         {**{k: 0 for k in ("420 nm", "492 nm", "610 nm", "676 nm", "880 nm", "940 nm")},
                          **expected_langley(STATIONS["golden"])})
        # The monitor's curves: a point per day with an estimate, uncertainties aside.
        self.assertEqual(charts["calibration-monitor"]["series"], {"412 nm": 2, "500 nm": 1, "862 nm": 2})
        dated = self.browser.evaluate(
            "[...document.querySelectorAll('#calibration table')[1].querySelectorAll('tbody tr')]"
            ".map(r => [r.cells[1].textContent, r.cells[2].textContent, r.cells[4].textContent, r.cells[5].textContent])")
        self.assertEqual(dated[0], ["lab-2021-03-15.json", "accepted", "1.05 0.97 1 1.02 0.95 1.1", ""])
        self.assertEqual(dated[1][:3], ["lost.json", "provisional", ""])
        self.assertIn("lost.json: cannot open", dated[1][3])


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    unittest.main(argv=sys.argv[:1], verbosity=2)
