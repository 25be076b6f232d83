"""varomet-report's command line: --help and --version, the exit status of
usage errors (2) and failures (1) with a message naming the file, the lock
on OUTPUT, and a network whose one broken station still leaves the others'
pages. The stations here hold settings and a calibration only: no browser
and no quillon run is needed to check what the program decides.

    command_line_test.py BIN_DIR
"""
import fcntl
import os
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
                                 "assets/uPlot.iife.min.js", "assets/uPlot.min.css", "data.js", "index.html"])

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
