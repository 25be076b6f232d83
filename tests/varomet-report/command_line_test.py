"""varomet-report's command line: --help and --version, the exit status of
usage errors (2) and failures (1) with a message naming the file, the lock
on OUTPUT, and a network whose one broken station still leaves the others'
pages. The stations here hold settings and a calibration only: no browser
and no quillon run is needed to check what the program decides.

    command_line_test.py BIN_DIR
"""
import fcntl
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

BIN = sys.argv[1]
PROGRAM = os.path.join(BIN, "varomet-report")
SETTINGS = "Altitude <1650> m\nLongitude <-105.18> degrees\nLatitude <39.74> degrees\nAutoMode <1>\n"
CALIBRATION = '{"SerialNumber": 120, "Date": "2021-03-15T00:00:00Z", "CalibrationFactors": [1, 1, 1, 1, 1, 1]}\n'


def run(*args):
    # In the sanitizer build the varomet package's extension needs the
    # sanitizers' runtimes loaded first.
    environment = dict(os.environ)
    if os.environ.get("QUILLON_PYTHON_PRELOAD"):
        environment.update(LD_PRELOAD=os.environ["QUILLON_PYTHON_PRELOAD"], ASAN_OPTIONS="detect_leaks=0")
    return subprocess.run([PROGRAM, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=60,
                          env=environment)


def daily_spectra_file(path, rows, first_day):
    """A daily spectra file of a direct instrument as quillon writes it:
    rows (UTC seconds after first_day, irradiance at every wavelength; the
    spectral AOD a tenth of it) at station time UTC-7."""
    import netCDF4
    import numpy as np
    names = [("direct_normal_spectral_irradiance", "W m-2 nm-1", "Spectral irradiance from 280-4000nm (W/m2/nm)"),
             ("aod_spectrum", "1", "Aerosol optical depth"), ("ozone_transmittance", "1", "Ozone transmission"),
             ("water_vapour_transmittance", "1", "Water vapour transmission")]
    with netCDF4.Dataset(path, "w", format="NETCDF4") as ds:
        ds.Conventions = "CF-1.8"
        ds.title = "test spectra"
        ds.instrument_serial_number = "120"
        ds.spectrum_variables = " ".join(n for n, _, _ in names)
        ds.createDimension("time", None)
        ds.createDimension("wavelength", 3721)
        ds.createDimension("exception", None)
        w = ds.createVariable("wavelength", "f8", ("wavelength",))
        w.units, w.standard_name, w.long_name = "nm", "radiation_wavelength", "wavelength"
        w[:] = np.arange(280, 4001, dtype=float)
        t = ds.createVariable("time", "f8", ("time",))
        t.units, t.standard_name, t.calendar = "seconds since 1970-01-01 00:00:00", "time", "standard"
        t.long_name = "time of the measurement (UTC)"
        z = ds.createVariable("time_zone", "f8", ("time",))
        z.units, z.long_name = "hours", "offset of the station clock from UTC"
        t[:] = [first_day + seconds for seconds, _ in rows]
        z[:] = [-7.0] * len(rows)
        for k, (name, unit, header) in enumerate(names):
            v = ds.createVariable(name, "f4", ("time", "wavelength"), chunksizes=(60, 3721), shuffle=True, zlib=True)
            v.units, v.long_name, v.csv_header = unit, header, header
            v[:] = np.array([[value * (0.1 if k == 1 else 1.0)] * 3721 for _, value in rows], dtype=np.float32)
        for name, kind in (("exception_time_index", "i4"), ("exception_wavelength_index", "i2"),
                           ("exception_variable", "i1"), ("exception_value", "f8")):
            ds.createVariable(name, kind, ("exception",))


def station(folder, calibration=CALIBRATION):
    os.makedirs(folder)
    with open(os.path.join(folder, "user_settings.ini"), "w") as f:
        f.write(SETTINGS)
    with open(os.path.join(folder, "VMET_Calibration_SN120.json"), "w") as f:
        f.write(calibration)
    return folder


class CommandLine(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory(prefix="varomet-report-test-")
        self.dir = self.work.name
        self.station = station(os.path.join(self.dir, "golden"))
        self.out = os.path.join(self.dir, "site")

    def tearDown(self):
        self.work.cleanup()

    def test_help_and_version_answer_on_standard_output(self):
        for option, start in (("--help", "usage: varomet-report STATION_OR_NETWORK OUTPUT"),
                              ("--version", "varomet-report ")):
            with self.subTest(option=option):
                done = run(option)
                self.assertEqual((done.returncode, done.stderr), (0, ""))
                self.assertTrue(done.stdout.startswith(start), done.stdout)

    def test_usage_errors_exit_2_and_write_nothing(self):
        cases = [
            [],
            [self.station],
            [self.station, self.out, "--from", "2021-13-01"],
            [self.station, self.out, "--from", "2021-06-15", "--to", "2021-06-14"],
            [self.station, self.out, "--level", "3.0"],
            [self.station, self.out, "--unknown"],
            [self.station, self.station],
        ]
        for args in cases:
            with self.subTest(args=args):
                done = run(*args)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertIn("usage:", done.stderr)
                self.assertFalse(os.path.exists(self.out))

    def test_failures_exit_1_naming_the_cause(self):
        empty = os.path.join(self.dir, "empty")
        os.makedirs(empty)
        a_file = os.path.join(self.dir, "a-file")
        open(a_file, "w").close()
        broken = station(os.path.join(self.dir, "broken"), calibration="{not json")
        cases = [
            ([os.path.join(self.dir, "missing"), self.out], "is not a folder"),
            ([empty, self.out], "neither a station"),
            ([self.station, self.out, "--level", "1.5"], "no products of level 1.5"),
            ([self.station, a_file], "a-file"),
            ([broken, self.out], "VMET_Calibration_SN120.json:1: not JSON"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                done = run(*args)
                self.assertEqual(done.returncode, 1, done.stderr)
                self.assertIn(message, done.stderr)

    def test_a_second_run_on_the_same_output_stops_at_the_lock(self):
        os.makedirs(self.out)
        with open(os.path.join(self.out, ".varomet-report.lock"), "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            done = run(self.station, self.out)
        self.assertEqual(done.returncode, 1)
        self.assertIn("another varomet-report run is writing this folder", done.stderr)
        self.assertEqual(os.listdir(self.out), [".varomet-report.lock"])
        # Released, the same command writes the site and leaves no temporary file.
        done = run(self.station, self.out)
        self.assertEqual(done.returncode, 0, done.stderr)
        files = sorted(os.path.relpath(os.path.join(d, n), self.out) for d, _, names in os.walk(self.out) for n in names)
        self.assertEqual(files, [".varomet-report.lock", "assets/report.css", "assets/report.js", "assets/uPlot.LICENSE",
                                 "assets/uPlot.iife.min.js", "assets/uPlot.min.css", "assets/world-atlas.LICENSE", "data.js",
                                 "index.html"])

    def test_links_inside_output_are_refused_and_nothing_is_written_through_them(self):
        network = os.path.join(self.dir, "network")
        os.makedirs(network)
        os.rename(self.station, os.path.join(network, "golden"))
        elsewhere = os.path.join(self.dir, "elsewhere")
        os.makedirs(elsewhere)
        for link in ("assets", "stations"):
            with self.subTest(link=link):
                shutil.rmtree(self.out, ignore_errors=True)
                os.makedirs(self.out)
                os.symlink(elsewhere, os.path.join(self.out, link))
                done = run(network, self.out)
                self.assertEqual(done.returncode, 1, done.stderr)
                self.assertIn("%s: a link" % os.path.join(self.out, link), done.stderr)
                self.assertEqual(os.listdir(elsewhere), [])
        # A link to a folder one level further down (the station's page folder).
        shutil.rmtree(self.out)
        os.makedirs(os.path.join(self.out, "stations"))
        os.symlink(elsewhere, os.path.join(self.out, "stations", "golden"))
        done = run(network, self.out)
        self.assertEqual(done.returncode, 1, done.stderr)
        self.assertIn("stations/golden: a link", done.stderr)
        self.assertEqual(os.listdir(elsewhere), [])
        # A link in a file's place is replaced by the file, its target untouched.
        shutil.rmtree(self.out)
        os.makedirs(self.out)
        target = os.path.join(elsewhere, "kept.html")
        with open(target, "w") as f:
            f.write("kept")
        os.symlink(target, os.path.join(self.out, "index.html"))
        done = run(network, self.out)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertFalse(os.path.islink(os.path.join(self.out, "index.html")))
        with open(target) as f:
            self.assertEqual(f.read(), "kept")

    def test_the_last_days_spectra_come_from_the_daily_file_where_it_holds_the_row_else_the_csv(self):
        # No products: the page draws quillon's own spectra. Rows at 12:00,
        # 12:01 and 12:02 station time (UTC-7); CSVs of 12:00 and 12:01, the
        # daily file of 12:01 and 12:02 (its values tell it apart).
        direct = os.path.join(self.station, "Processed Data", "Direct")
        os.makedirs(os.path.join(direct, "daily summary files"))
        with open(os.path.join(direct, "daily summary files", "2021-06-15_VMET_Data_SN120.csv"), "w") as f:
            f.write("Time stamp,Time zone (hr),DNI (W/m2)\n")
            for minute in range(3):
                f.write("2021-06-15 12:%02d:00,-7,800\n" % minute)
        os.makedirs(os.path.join(direct, "spectra", "20210615"))
        for minute in range(2):
            with open(os.path.join(direct, "spectra", "20210615", "2021-06-15_12-%02d-00_VMET_Spectrum_SN120.csv"
                                   % minute), "w") as f:
                f.write("Spectral irradiance from 280-4000nm (W/m2/nm),Aerosol optical depth,Ozone transmission,"
                        "Water vapour transmission\n")
                f.write("1.000E+00,1.000E-01,9.000E-01,8.000E-01\n" * 3720 + "1.000E+00,-1.000E+00,9.000E-01,8.000E-01\n")
        daily_spectra_file(os.path.join(direct, "spectra", "2021-06-15_VMET_Spectra_SN120.nc"),
                           [(12 * 3600 + 60 + 7 * 3600, 2.0), (12 * 3600 + 120 + 7 * 3600, 3.0)], first_day=1623715200)
        done = run(self.station, self.out)
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(os.path.join(self.out, "data.js")) as f:
            text = f.read()
        spectra = json.loads(text[text.index("=") + 1:].rstrip().rstrip(";"))["spectra"]
        noon_utc = 1623715200 + 19 * 3600
        self.assertEqual(spectra["time"], [noon_utc, noon_utc + 60, noon_utc + 120])
        self.assertEqual([row[0] for row in spectra["irradiance"]], [1.0, 2.0, 3.0])
        self.assertEqual(len(spectra["wavelength"]), 3721)
        self.assertEqual((spectra["aod"][0][0], spectra["aod"][0][-1], spectra["aod"][1][0]), (0.1, None, 0.2))
        self.assertEqual(spectra["variable"], "direct_normal_spectral_irradiance")

    def test_a_broken_station_of_a_network_fails_the_run_but_not_the_others(self):
        network = os.path.join(self.dir, "network")
        os.makedirs(network)
        os.rename(self.station, os.path.join(network, "golden"))
        station(os.path.join(network, "broken"), calibration="[1, 2]")
        done = run(network, self.out)
        self.assertEqual(done.returncode, 1)
        self.assertIn("broken/VMET_Calibration_SN120.json: not a JSON object", done.stderr)
        for page in ("index.html", "network-data.js", "stations/golden/index.html", "stations/golden/data.js"):
            self.assertTrue(os.path.isfile(os.path.join(self.out, page)), page)
        self.assertFalse(os.path.exists(os.path.join(self.out, "stations", "broken")))
        with open(os.path.join(self.out, "network-data.js")) as f:
            self.assertIn("not a JSON object", f.read())


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
