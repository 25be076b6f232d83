#!/usr/bin/env python3
"""Reads every file varomet-products writes back with xarray (netCDF4 backend)
and checks it against the CSV files it came from.

    read_back.py BIN_DIR

On a small simulated station of each kind (direct SN120, global SN1012:
minutes of the demonstration day around its thick cloud and from the evening
into the night, so that rows with low sun and without spectrum are in it) it
checks that times, wavelengths, fill values and values equal quillon's daily
summary, its spectrum files and the screened CSV, and that `ncdump -h` reads
the file; then that a second run leaves the station folder untouched and
that bad usage fails with a message; that a run remakes only changed days
and one run at a time writes into a folder; and that links planted at the
products' names, bad spectrum files (damaged, FIFO, /dev/zero, too large), a
FIFO at atmParam.data and time zones out of range are refused without a hang,
a bad spectrum file costing its row only. Exits 1 on the first difference.
"""
import csv
import fcntl
import datetime
import glob
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

import numpy as np
import xarray as xr

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "varomet-products"))
import simulated_station  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import daily_spectra_fixture  # noqa: E402

# Minutes of the demonstration day: 16:38-16:46 (its thick cloud), 18:20-18:34
# (low sun: air mass above 5, then retrievals the clearness screen rejects)
# and 19:26-19:32 (sunset near 19:30 on the site's standard time: rows
# without spectrum).
MINUTES = [m for first, last in ((16 * 60 + 38, 16 * 60 + 46), (18 * 60 + 20, 18 * 60 + 34), (19 * 60 + 26, 19 * 60 + 32))
           for m in range(first, last)]
# Clear minutes before the cirrus (12:30-13:00): rows that pass the screening.
CLEAR_MINUTES = list(range(12 * 60 + 30, 13 * 60))


def check(condition, text):
    if not condition:
        raise AssertionError(text)


def read_csv(path):
    with open(path, newline="") as f:
        return list(csv.DictReader(f))


def same(a, b, what, rtol=1e-12):
    a = np.asarray(a, dtype=float)
    b = np.asarray(b, dtype=float)
    check(a.shape == b.shape, "%s: shapes %s and %s" % (what, a.shape, b.shape))
    check(np.array_equal(np.isnan(a), np.isnan(b)), "%s: fill values differ:\n%s\n%s" % (what, a, b))
    ok = ~np.isnan(a)
    check(np.allclose(a[ok], b[ok], rtol=rtol, atol=0), "%s: values differ:\n%s\n%s" % (what, a[ok], b[ok]))


def build_station(bin_dir, work, serial, name=None, minutes=MINUTES):
    name = name or "SN%d" % serial
    return simulated_station.make_station(bin_dir, os.path.join(work, name), serial,
                                          simulated_station.truth_text("demonstration", minutes=minutes),
                                          os.path.join(work, "products-" + name), daylight=False)


def check_station(bin_dir, work, serial, products):
    station = os.path.join(work, "SN%d" % serial)
    kind = "Direct" if serial < 1000 else "Global"
    summaries = glob.glob(os.path.join(station, "Processed Data", kind, "daily summary files", "*.csv"))
    check(len(summaries) == 1, "one daily summary expected: %s" % summaries)
    summary = read_csv(summaries[0])
    nc_path = os.path.join(products, "2021-06-15_VMET_SN%d.nc" % serial)
    screened = read_csv(os.path.join(products, "2021-06-15_VMET_SN%d_screened.csv" % serial))
    version = subprocess.run([os.path.join(bin_dir, "quillon"), "--version"], capture_output=True, text=True).stdout

    header = subprocess.run(["ncdump", "-h", nc_path], capture_output=True, text=True, check=True).stdout
    check("time = %d ;" % len(summary) in header and "wavelength = 3721 ;" in header, "ncdump -h:\n" + header)

    with xr.open_dataset(nc_path, engine="netcdf4") as ds:
        n = len(summary)
        check(ds.sizes["time"] == n == len(screened), "rows: %d, %d, %d" % (ds.sizes["time"], n, len(screened)))
        # Times: UTC = site clock - zone, the same as the screened CSV's ISO text.
        for i, row in enumerate(summary):
            local = datetime.datetime.strptime(row["Time stamp"], "%Y-%m-%d %H:%M:%S")
            utc = local - datetime.timedelta(hours=float(row["Time zone (hr)"]))
            got = ds["time"].values[i].astype("datetime64[s]").astype(datetime.datetime)
            check(got == utc, "time of row %d: %s, expected %s" % (i, got, utc))
            check(screened[i]["Time (UTC)"] == utc.strftime("%Y-%m-%dT%H:%M:%SZ"), "screened time of row %d" % i)
            check(screened[i]["Local time"] == row["Time stamp"], "local time of row %d" % i)
        same(ds["wavelength"].values, np.arange(280, 4001), "wavelength")

        # Every summary column, -1 as NaN where it means "missing".
        columns = {ds[v].attrs["source"]: v for v in ds.data_vars if "source" in ds[v].attrs}
        for column in list(summary[0])[1:]:
            name = columns['daily summary column "%s"' % column]
            values = np.array([float(r[column]) for r in summary])
            fillable = any(w in column for w in ("AOD", "DNI", "Global", "O3", "H2O", "(uA)", "(nA)", "pressure",
                                                  "humidity", "Air mass"))
            expected = np.where((values == -1) & fillable, np.nan, values)
            same(ds[name].values, expected, column)
            check(ds[name].attrs.get("units") or column == "Air mass", "%s has no units" % column)

        # The screened CSV: empty cells are the NaN of the file.
        def cells(name):
            return np.array([float(r[name]) if r[name] else np.nan for r in screened])
        flags = ds["quality_flags"].values
        screened_flags = [int(f) for f in flags]
        same(flags, cells("Quality flags"), "quality flags")
        check(len(ds["quality_flags"].attrs["flag_masks"]) == len(ds["quality_flags"].attrs["flag_meanings"].split()),
              "flag_masks and flag_meanings")
        irradiance = "dni" if serial < 1000 else "ghi"
        same(ds[irradiance].values, cells("DNI (W/m2)" if serial < 1000 else "GHI (W/m2)"), irradiance)
        if serial < 1000:
            same(ds["aod_500"].values, cells("AOD 500 nm"), "AOD 500 nm")
            same(np.round(ds["angstrom_exponent"].values, 4), cells("Angstrom exponent"), "Angstrom exponent")
        # Standard uncertainties: linked from their value, named with the CF
        # standard_error modifier, equal to the screened CSV's SE columns (to
        # its rounding), present exactly where the value is.
        linked = [("aod_500", "SE AOD 500 nm"), ("water_vapour", "SE H2O (mm)"), ("dni", "SE DNI (W/m2)"),
                  ("angstrom_exponent", "SE Angstrom exponent")] if serial < 1000 else [("ghi", "SE GHI (W/m2)")]
        for value, column in linked:
            se = value + "_standard_error"
            check(ds[value].attrs.get("ancillary_variables", "").split() == ["quality_flags", se],
                  "%s: ancillary_variables" % value)
            standard = ds[value].attrs.get("standard_name")
            check(ds[se].attrs.get("standard_name") == (standard + " standard_error" if standard else None),
                  "%s: standard_name" % se)
            same(ds[se].values, cells(column), se, rtol=5e-3)
            check(np.array_equal(np.isnan(ds[se].values), np.isnan(ds[value].values)), "%s where %s is" % (se, value))
            check((ds[se].values[~np.isnan(ds[se].values)] > 0).all(), "%s positive" % se)
        check(np.isnan(ds[irradiance].values).any(), "the night rows have no irradiance")
        check((flags & 1).any() and not (flags[~np.isnan(ds[irradiance].values)] & 1).any(),
              "no_spectrum exactly on the rows without irradiance")

        # Spectra: every row's spectrum file, float32 of the value written; fill without one.
        spectral = [v for v in ds.data_vars if ds[v].dims == ("time", "wavelength")]
        for i, row in enumerate(summary):
            stamp = datetime.datetime.strptime(row["Time stamp"], "%Y-%m-%d %H:%M:%S")
            path = os.path.join(station, "Processed Data", kind, "spectra", stamp.strftime("%Y%m%d"),
                                stamp.strftime("%Y-%m-%d_%H-%M-%S") + "_VMET_Spectrum_SN%d.csv" % serial)
            if not os.path.exists(path):
                for v in spectral:
                    check(np.isnan(ds[v].values[i]).all(), "%s of row %d without spectrum file" % (v, i))
                continue
            with open(path) as f:
                names = f.readline().strip().split(",")
                table = np.loadtxt(f, delimiter=",", ndmin=2)
            for c, name in enumerate(names):
                v = columns['spectrum file column "%s"' % name]
                expected = table[:, c].astype(np.float32)
                expected[expected == -1] = np.nan
                same(ds[v].values[i], expected, "%s of row %d" % (v, i), rtol=0)
            check(ds[spectral[0]].encoding.get("zlib") and ds[spectral[0]].encoding.get("shuffle"),
                  "spectra deflated and shuffled")
            check(tuple(ds[spectral[0]].encoding.get("chunksizes")) == (min(60, len(summary)), 3721),
                  "chunked by tens of time steps")

        a = ds.attrs
        check(a["Conventions"].startswith("CF-1.8"), "Conventions")
        check(a["instrument_serial_number"] == str(serial), "serial")
        check(a["calibration_file"] == "VMET_Calibration_SN%d.json" % serial, "calibration file")
        check(a["calibration_date"] == "2021-03-15T00:00:00Z", "calibration date")
        check(version == "quillon %s\n" % a["program_version"], "version %r vs %r" % (version, a["program_version"]))
        check(len(a["atmparam_sha256"]) == 64, "SHA-256")
        check(float(a["station_latitude"]) == 39.74 and float(ds["lon"]) == -105.18, "site")
    print("SN%d: %d rows, %d spectrum files, flags %s" % (serial, len(summary), len(glob.glob(os.path.join(
        station, "Processed Data", kind, "spectra", "*", "*.csv"))), sorted(set(screened_flags))))


def tree(folder):
    """Every file below folder with its size and modification time."""
    listing = {}
    for root, _, files in os.walk(folder):
        for name in files:
            st = os.stat(os.path.join(root, name))
            listing[os.path.relpath(os.path.join(root, name), folder)] = (st.st_size, st.st_mtime_ns)
    return listing


def check_failures(bin_dir, work):
    """Bad usage, a missing station and a damaged spectrum file: a message, a
    non-zero exit, the station folder untouched and no half-written product."""
    program = os.path.join(bin_dir, "varomet-products")
    usage = subprocess.run([program], capture_output=True, text=True)
    check(usage.returncode == 2 and "usage: varomet-products" in usage.stderr, "usage: %r" % (usage,))
    missing = subprocess.run([program, os.path.join(work, "nowhere"), os.path.join(work, "out")],
                             capture_output=True, text=True)
    check(missing.returncode == 1 and "nowhere" in missing.stderr, "missing station: %r" % (missing,))

    station = os.path.join(work, "SN120")
    before = tree(station)
    again = os.path.join(work, "again")
    done = subprocess.run([program, station, again], capture_output=True, text=True)
    check(done.returncode == 0, "second run: %r" % (done,))
    check(tree(station) == before, "the station folder changed")

    check_incremental(program, station, again)
    check_station_edits(program, station, again)
    check_levels(program, os.path.join(work, "clear-SN120"), work)
    check_daily_spectra(program, os.path.join(work, "clear-SN120"), work)
    check_daily_spectra(program, os.path.join(work, "SN1012"), work)
    check_hostile_inputs(program, station, work)
    check_full_disk(program, station, work)


def check_full_disk(program, station, work):
    """Writes that fail as on a full disk (a file-size limit, SIGXFSZ
    ignored): the day is named as failed, exit 1, no crash in the NetCDF
    library's exit handler, no temporary file left."""
    def small_files():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (500_000, 500_000))
    out = os.path.join(work, "full")
    full = subprocess.run([program, station, out], capture_output=True, text=True, timeout=120,
                          preexec_fn=small_files)
    check(full.returncode == 1 and "the day is skipped" in full.stderr, "full disk: exit %d" % full.returncode)
    check(sorted(os.listdir(out)) == [".varomet-products.lock"], "full disk left %r" % sorted(os.listdir(out)))

    # Days in processes (--jobs 2) whose writes are killed (SIGXFSZ left
    # at its default): each killed process is named with its day, exit 1,
    # and its temporary files are removed.
    def killed_on_write():
        resource.setrlimit(resource.RLIMIT_FSIZE, (500_000, 500_000))
    summary = glob.glob(os.path.join(station, "Processed Data", "Direct", "daily summary files", "*.csv"))[0]
    second = os.path.join(os.path.dirname(summary), "2021-06-16_VMET_Data_SN120.csv")
    shutil.copyfile(summary, second)
    try:
        out = os.path.join(work, "killed")
        killed = subprocess.run([program, station, out, "--jobs", "2"], capture_output=True, text=True, timeout=120,
                                preexec_fn=killed_on_write)
    finally:
        os.remove(second)
    check(killed.returncode == 1 and killed.stderr.count("ended before it reported (signal %d)" % signal.SIGXFSZ) == 2
          and "2021-06-15_VMET_Data_SN120.csv" in killed.stderr and "2021-06-16_VMET_Data_SN120.csv" in killed.stderr,
          "killed day processes: %r" % (killed,))
    check(sorted(os.listdir(out)) == [".varomet-products.lock"], "killed processes left %r" % sorted(os.listdir(out)))


def run(program, station, out, *options):
    # A hang is a failure too: every input below must be refused at once.
    return subprocess.run([program, station, out, *options], capture_output=True, text=True, timeout=120)


def check_incremental(program, station, out):
    """A run remakes only the days whose inputs changed; --force remakes all;
    a second run into the same folder at the same time stops in one line."""
    nc = os.path.join(out, "2021-06-15_VMET_SN120.nc")
    made = os.stat(nc).st_mtime_ns
    same_inputs = run(program, station, out)
    check(same_inputs.returncode == 0 and "unchanged" in same_inputs.stdout and os.stat(nc).st_mtime_ns == made,
          "unchanged inputs: %r" % (same_inputs,))
    spectrum = sorted(glob.glob(os.path.join(station, "Processed Data", "Direct", "spectra", "*", "*.csv")))[0]
    os.utime(spectrum)  # a spectrum file rewritten with the same bytes
    touched = run(program, station, out)
    check(touched.returncode == 0 and "unchanged" not in touched.stdout and os.stat(nc).st_mtime_ns != made,
          "touched spectrum file: %r" % (touched,))
    remade = os.stat(nc).st_mtime_ns
    forced = run(program, station, out, "--force", "--jobs", "2")
    check(forced.returncode == 0 and os.stat(nc).st_mtime_ns != remade, "--force: %r" % (forced,))

    with open(os.path.join(out, ".varomet-products.lock"), "a") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
        second = run(program, station, out, "--force")
    check(second.returncode == 1 and second.stderr.count("\n") == 1 and "Another varomet-products run" in second.stderr,
          "second run into one folder: %r" % (second,))


def check_station_edits(program, station, out):
    """An edit of the station's settings or metadata remakes every day with
    the new value (the day's summary and spectra unchanged)."""
    nc = os.path.join(out, "2021-06-15_VMET_SN120.nc")
    settings = os.path.join(station, "user_settings.ini")
    metadata = os.path.join(station, "station_metadata.ini")
    with open(settings) as f:
        original = f.read()
    edits = [
        ("latitude", settings, original.replace("Latitude <39.74>", "Latitude <39.75>"), "station_latitude", 39.75),
        ("altitude", settings, original.replace("Altitude <1650>", "Altitude <1651>"), "station_altitude", 1651),
        ("station_id", metadata, "station_id = edited_id\n", "platform", "ground station edited_id"),
        ("license", metadata, "license = CC-BY-4.0\n", "license", "CC-BY-4.0"),
    ]
    try:
        for what, path, text, attribute, expected in edits:
            check(text != original, "%s: the edit changes the file" % what)
            with open(path, "w") as f:
                f.write(text)
            edited = run(program, station, out)
            with xr.open_dataset(nc, engine="netcdf4") as ds:
                got = ds.attrs[attribute]
            check(edited.returncode == 0 and "unchanged" not in edited.stdout and
                  (expected in got if isinstance(expected, str) else got == expected),
                  "%s edited: %r, %s = %r" % (what, edited, attribute, got))
            if path == metadata:
                os.remove(metadata)
            else:
                with open(settings, "w") as f:
                    f.write(original)
    finally:
        with open(settings, "w") as f:
            f.write(original)
        if os.path.exists(metadata):
            os.remove(metadata)
    restored = run(program, station, out)
    check(restored.returncode == 0 and "unchanged" not in restored.stdout, "restored: %r" % (restored,))


def daily_calibration_text(level2):
    header = ["Date", "Raw file", "Rows", "Repeated rows", "Conflicting rows", "Calibration", "Calibration after",
              "Weight", "Basis", "Level 2.0"] + ["Factor %d" % k for k in range(1, 7)] + \
             ["Uncertainty %d (%%)" % k for k in range(1, 7)]
    after, weight = ("b.json", "0.500000") if level2 else ("", "")
    row = ["2021-06-15", "raw.csv", "10", "0", "0", "a.json", after, weight, "test", "yes" if level2 else "no"] + \
          ["1"] * 6 + ["1.0000"] * 6
    return ",".join(header) + "\n" + ",".join(row) + "\n"


def check_levels(program, station, work):
    """A day made at a level removes its products at the other levels (a
    day whose calibration lost its bracket keeps no _L2.0 file, one that
    gained it no _L1.5 file), regular files only: a link at such a name and
    the file it points to stay."""
    out = os.path.join(work, "levels")
    os.makedirs(out)
    victim = os.path.join(work, "levels-victim")
    with open(victim, "w") as f:
        f.write("keep\n")
    planted = os.path.join(out, "2021-06-15_VMET_SN120_L1.0.nc")
    os.symlink(victim, planted)
    record = os.path.join(station, "daily_calibration_SN120.csv")
    day = os.path.join(out, "2021-06-15_VMET_SN120_L")
    try:
        for level2, made, gone in ((True, "2.0", "1.5"), (False, "1.5", "2.0"), (True, "2.0", "1.5")):
            with open(record, "w") as f:
                f.write(daily_calibration_text(level2))
            done = run(program, station, out, "--level", "2.0")
            names = sorted(os.listdir(out))
            check(done.returncode == 0 and os.path.isfile(day + made + ".nc") and os.path.isfile(day + made + ".csv"),
                  "level %s: %r %s" % (made, done, names))
            check(not [n for n in names if "_L" + gone in n], "level %s left %s" % (made, names))
            with xr.open_dataset(day + made + ".nc", engine="netcdf4") as ds:
                check(("interpolated between" in ds.attrs.get("calibration_of_day", "")) == level2,
                      "calibration_of_day at %s" % made)
        check(os.path.islink(planted) and open(victim).read() == "keep\n", "the planted link and its target")
    finally:
        os.remove(record)


def netcdf_text(path):
    """ncdump of a products file without the times it was made."""
    dump = subprocess.run(["ncdump", path], capture_output=True, text=True, check=True).stdout
    return [line for line in dump.splitlines()
            if not any(w in line for w in ("date_created", "date_issued", "date_metadata_modified", "date_modified",
                                           "history"))]


def check_daily_spectra(program, station, work):
    """Products made from a daily spectra file equal those made from the
    spectrum CSVs (a row the daily file lacks read from its CSV); a daily
    file that cannot be read is named (exit 1), without a hang."""
    name = os.path.basename(station)
    serial = daily_spectra_fixture.serial_of(station)
    kind = "Direct" if serial < 1000 else "Global"
    spectra = os.path.join(station, "Processed Data", kind, "spectra")
    from_csv = os.path.join(work, name + "-from-csv")
    check(run(program, station, from_csv).returncode == 0, "products from the CSVs")
    aside = os.path.join(work, name + "-csv-aside")
    shutil.copytree(spectra, aside)
    csvs = sorted(glob.glob(os.path.join(spectra, "*", "*.csv")))
    try:
        daily = daily_spectra_fixture.pack(station, remove_csv=True, leave_out={os.path.basename(csvs[5])})
        check(len(daily) == 1 and sorted(glob.glob(os.path.join(spectra, "*", "*.csv"))) == [csvs[5]],
              "packed: %s" % daily)
        from_daily = os.path.join(work, name + "-from-daily")
        done = run(program, station, from_daily)
        check(done.returncode == 0 and not done.stderr, "products from the daily file: %r" % (done,))
        for product in sorted(os.listdir(from_csv)):
            if product.endswith(".nc"):
                check(netcdf_text(os.path.join(from_csv, product)) == netcdf_text(os.path.join(from_daily, product)),
                      "%s from the daily file differs" % product)
            elif product.endswith(".csv"):
                with open(os.path.join(from_csv, product), "rb") as a, open(os.path.join(from_daily, product), "rb") as b:
                    check(a.read() == b.read(), "%s from the daily file differs" % product)
        kept = daily[0] + ".kept"
        os.rename(daily[0], kept)
        with open(kept, "rb") as f:
            head = f.read(4000)

        def damaged():
            with open(daily[0], "wb") as f:
                f.write(head)
        for what, make in (("FIFO", lambda: os.mkfifo(daily[0])), ("damaged", damaged)):
            make()
            bad = run(program, station, os.path.join(work, name + "-daily-" + what))
            os.remove(daily[0])
            check(bad.returncode == 1 and daily[0] in bad.stderr, "%s daily file: %r" % (what, bad))
        os.rename(kept, daily[0])
    finally:
        shutil.rmtree(spectra)
        shutil.copytree(aside, spectra)
        shutil.rmtree(aside)


def check_hostile_inputs(program, station, work):
    """Links planted at the products' names, and inputs the program did not
    write: a bad spectrum file costs its row (named, exit 1), the rest of the
    day is made; a FIFO at atmParam.data or a time zone out of range is
    refused in one line naming the file; an atmParam.data that does not
    decode leaves the water's uncertainty with the triangle band, in one
    line naming it; nothing hangs."""
    planted = os.path.join(work, "planted")
    os.makedirs(planted)
    victim = os.path.join(work, "victim")
    with open(victim, "w") as f:
        f.write("keep\n")
    for name in ("2021-06-15_VMET_SN120.nc.part", "2021-06-15_VMET_SN120_screened.csv.part",
                 "2021-06-15_VMET_SN120.nc"):
        os.symlink(victim, os.path.join(planted, name))
    stale = os.path.join(planted, "2021-06-15_VMET_SN120.nc.Ab3dEf7h.tmp")
    open(stale, "w").close()
    os.mkfifo(os.path.join(planted, ".2021-06-15_VMET_SN120.inputs"))  # replaced, never waited on
    done = run(program, station, planted)
    check(done.returncode == 0 and open(victim).read() == "keep\n", "planted links: %r" % (done,))
    nc = os.path.join(planted, "2021-06-15_VMET_SN120.nc")
    check(not os.path.islink(nc) and os.path.isfile(nc) and not os.path.exists(stale) and
          os.path.isfile(os.path.join(planted, ".2021-06-15_VMET_SN120.inputs")), os.listdir(planted))

    spectra = sorted(glob.glob(os.path.join(station, "Processed Data", "Direct", "spectra", "*", "*.csv")))
    bad = spectra[3]
    stamp = os.path.basename(bad)[:19]
    stamp = stamp[:10] + " " + stamp[11:].replace("-", ":")
    kept = bad + ".kept"
    os.rename(bad, kept)
    with open(kept) as f:
        damaged_text = f.read() + "1.000E+00,x,1.000E+00,1.000E+00\n"

    def damaged():
        with open(bad, "w") as f:
            f.write(damaged_text)

    cases = [
        ("damaged", damaged, "line 3723"),
        ("FIFO", lambda: os.mkfifo(bad), "a FIFO"),
        ("link to /dev/zero", lambda: os.symlink("/dev/zero", bad), "character device"),
        ("too large", lambda: os.truncate(open(bad, "w").name, 64 << 20), "more than"),
    ]
    try:
        for what, make, expected in cases:
            make()
            out = os.path.join(work, "bad-spectrum-" + what.replace(" ", "-").replace("/", ""))
            failed = run(program, station, out)
            os.remove(bad)
            check(failed.returncode == 1 and bad in failed.stderr and expected in failed.stderr,
                  "%s spectrum file: %r" % (what, failed))
            rows = read_csv(os.path.join(out, "2021-06-15_VMET_SN120_screened.csv"))
            flags = {r["Local time"]: int(r["Quality flags"]) for r in rows}
            check(flags[stamp] & 1 and sum(f & 1 == 0 for f in flags.values()) > 0,
                  "%s: the row is flagged no_spectrum, the others made: %s" % (what, flags))
            check(not [n for n in os.listdir(out) if n.endswith(".tmp")], "left behind: %s" % os.listdir(out))
    finally:
        if os.path.lexists(bad):
            os.remove(bad)
        os.rename(kept, bad)

    atm = os.path.join(station, "atmParam.data")
    os.rename(atm, atm + ".kept")
    try:
        os.mkfifo(atm)
        fifo = run(program, station, os.path.join(work, "fifo"))
    finally:
        os.remove(atm)
        os.rename(atm + ".kept", atm)
    check(fifo.returncode == 1 and fifo.stderr.count("\n") == 1 and atm in fifo.stderr and "FIFO" in fifo.stderr,
          "FIFO at atmParam.data: %r" % (fifo,))

    # An atmParam.data that reads but does not decode: the water channel's
    # band cannot be built, so the water's uncertainty takes the triangle,
    # said in one line naming the file; the day is made all the same, its
    # water uncertainties other than with the station's own band.
    os.rename(atm, atm + ".kept")
    try:
        with open(atm + ".kept", "rb") as f, open(atm, "wb") as g:
            g.write(f.read(1000))
        out = os.path.join(work, "undecodable")
        cut = run(program, station, out)
    finally:
        os.remove(atm)
        os.rename(atm + ".kept", atm)
    check(cut.returncode == 0 and cut.stderr.count("\n") == 1 and atm in cut.stderr and "triangle" in cut.stderr,
          "undecodable atmParam.data: %r" % (cut,))
    name = "2021-06-15_VMET_SN120_screened.csv"
    triangle = [r["SE H2O (mm)"] for r in read_csv(os.path.join(out, name))]
    own = [r["SE H2O (mm)"] for r in read_csv(os.path.join(work, "again", name))]
    check(len(triangle) == len(own) and triangle != own, "the water's uncertainty with and without the station's band")

    # A second day whose summary holds a time zone no clock keeps: that day
    # is named and skipped, the good day is made, the run ends with 1.
    summary = glob.glob(os.path.join(station, "Processed Data", "Direct", "daily summary files", "*.csv"))[0]
    bad_day = os.path.join(os.path.dirname(summary), "2021-06-16_VMET_Data_SN120.csv")
    with open(summary) as f:
        lines = f.readlines()
    try:
        for zone in ("1e308", "nan", "-9e18", "14.5"):
            fields = lines[2].split(",")
            fields[1] = zone
            with open(bad_day, "w") as f:
                f.writelines(lines[:2] + [",".join(fields)] + lines[3:])
            out = os.path.join(work, "zone")
            zoned = run(program, station, out, "--jobs", "2", "--force")
            check(zoned.returncode == 1 and bad_day + ": line 3: time zone" in zoned.stderr and
                  os.path.exists(os.path.join(out, "2021-06-15_VMET_SN120.nc")) and
                  not os.path.exists(os.path.join(out, "2021-06-16_VMET_SN120.nc")),
                  "time zone %s: %r" % (zone, zoned))
    finally:
        os.remove(bad_day)


def main():
    bin_dir = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory(prefix="products-read-back-") as work:
        # Side by side: each batch run of quillon ends with its 5 s pause.
        serials = (120, 1012)
        with ThreadPoolExecutor(len(serials) + 1) as pool:
            clear = pool.submit(build_station, bin_dir, work, 120, "clear-SN120", CLEAR_MINUTES)
            products = list(pool.map(lambda s: build_station(bin_dir, work, s), serials))
            clear.result()
        for serial, folder in zip(serials, products):
            check_station(bin_dir, work, serial, folder)
        check_failures(bin_dir, work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
