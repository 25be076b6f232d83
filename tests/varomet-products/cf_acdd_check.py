#!/usr/bin/env python3
"""Checks the CF-1.8 and ACDD-1.3 metadata of the daily NetCDF products.

    cf_acdd_check.py BIN_DIR

On two small simulated stations (direct SN120 with a station_metadata.ini,
global SN1012 without one, so with the defaults) it checks in every product:
each standard_name is an entry of the CF standard-name table (the excerpt
cf_standard_names_v83.csv beside this script) and its units convert to the
entry's canonical units with UDUNITS-2 (`udunits2`, Debian udunits-bin);
every units attribute is one UDUNITS-2 knows; every ACDD-1.3 highly
recommended and recommended global attribute is there, or its absence is one
that docs/outputs.md explains; every variable has a coverage_content_type;
the time series has its featureType and one cf_role station variable; the
ancillary_variables name variables of the file; the flags' masks and
meanings agree; the keywords name only what the file holds; the station
metadata comes from the file or its defaults. Then the same checks on the
daily and monthly aggregates varomet-aggregate makes of the products (the
flags' checks aside: an aggregate holds screened rows only), with their
time in UTC and bounded. Exits 1 on the first fault.
"""
import csv
import os
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

import numpy as np
import xarray as xr

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
sys.path.insert(0, os.path.join(ROOT, "tools", "varomet-products"))
import simulated_station  # noqa: E402

# Six minutes around noon and three after sunset: rows with and without spectra.
MINUTES = list(range(12 * 60, 12 * 60 + 6)) + list(range(19 * 60 + 40, 19 * 60 + 43))

# ACDD-1.3 (wiki.esipfed.org, Attribute_Convention_for_Data_Discovery_1-3).
ACDD_HIGHLY_RECOMMENDED = ["title", "summary", "keywords", "Conventions"]
ACDD_RECOMMENDED = [
    "id", "naming_authority", "history", "source", "processing_level", "comment", "acknowledgement", "license",
    "standard_name_vocabulary", "date_created", "creator_name", "creator_email", "creator_url", "institution",
    "project", "publisher_name", "publisher_email", "publisher_url", "geospatial_bounds", "geospatial_bounds_crs",
    "geospatial_bounds_vertical_crs", "geospatial_lat_min", "geospatial_lat_max", "geospatial_lon_min",
    "geospatial_lon_max", "geospatial_vertical_min", "geospatial_vertical_max", "geospatial_vertical_positive",
    "time_coverage_start", "time_coverage_end", "time_coverage_duration", "time_coverage_resolution",
]
COVERAGE_CONTENT_TYPES = {"image", "thematicClassification", "physicalMeasurement", "auxiliaryInformation",
                          "qualityInformation", "referenceInformation", "modelResult", "coordinate"}

# Contacts only station_metadata.ini can give: left out without it.
MAY_BE_ABSENT = {"creator_email", "creator_url", "publisher_email", "publisher_url"}

METADATA = """\ufeff# station_metadata.ini of the test station, as an editor that writes a byte-order mark saves it
institution = Solar Radiation Laboratory, Example University
creator_name = Jane Doe
creator_email = jane.doe@example.org
license = CC-BY-4.0
project = Test network
station_id = golden_sn120
station_name = Golden, Colorado
"""

# keyword words and the variable that must be in a file whose keywords name them
KEYWORD_VARIABLES = {"aerosol": "aod_500", "angstrom": "angstrom_exponent", "ozone": "ozone", "water": "water_vapour",
                     "direct normal": "dni", "global horizontal": "ghi"}


def check(condition, text):
    if not condition:
        raise AssertionError(text)


def cf_table():
    with open(os.path.join(HERE, "cf_standard_names_v83.csv"), newline="") as f:
        rows = csv.DictReader(line for line in f if not line.startswith("#"))
        return {r["id"]: r["canonical_units"] for r in rows}


def udunits(have, want):
    """None when have converts to want, else udunits2's complaint."""
    done = subprocess.run(["udunits2", "-H", have, "-W", want], capture_output=True, text=True)
    text = done.stdout + done.stderr
    if done.returncode != 0 or "not convertible" in text or "Don't recognize" in text:
        return text.strip()
    return None


def documented_absences():
    """The global attributes docs/outputs.md says may be left out."""
    with open(os.path.join(ROOT, "docs", "outputs.md")) as f:
        text = f.read()
    section = text[text.index("### CF and ACDD metadata"):]
    return {a for a in MAY_BE_ABSENT if "`%s`" % a in section}


def check_standard_names_and_units(ds, table, what):
    for name, v in list(ds.variables.items()):
        attrs = v.attrs
        units = attrs.get("units")
        if units is not None:
            check(udunits(units, units) is None or " since " in units, "%s %s: UDUNITS-2 does not know %r"
                  % (what, name, units))
        standard = attrs.get("standard_name")
        if standard is None:
            continue
        # CF-1.8 3.3: a standard name may carry one modifier; standard_error
        # keeps the units of the quantity it qualifies.
        base, _, modifier = standard.partition(" ")
        check(modifier in ("", "standard_error"), "%s %s: standard name modifier %r" % (what, name, modifier))
        check(base in table, "%s %s: standard_name %s is no entry of the CF table" % (what, name, base))
        canonical = table[base]
        if name == "quality_flags":
            continue  # a flag variable carries no units
        check(units is not None, "%s %s: no units for %s" % (what, name, standard))
        want = "s since 1970-01-01" if canonical == "s" and " since " in units else canonical
        problem = udunits(units, want)
        check(problem is None, "%s %s: %r does not convert to %r: %s" % (what, name, units, want, problem))


def check_acdd(ds, absent_ok, what, resolution="PT1M"):
    for a in ACDD_HIGHLY_RECOMMENDED + ACDD_RECOMMENDED:
        value = str(ds.attrs.get(a, "")).strip()
        check(value or a in absent_ok, "%s: ACDD attribute %s missing without a documented reason" % (what, a))
    for name, v in ds.variables.items():
        check(v.attrs.get("coverage_content_type") in COVERAGE_CONTENT_TYPES,
              "%s %s: coverage_content_type %r" % (what, name, v.attrs.get("coverage_content_type")))
        check(v.attrs.get("long_name"), "%s %s: no long_name" % (what, name))
    start = np.datetime64(ds.attrs["time_coverage_start"].rstrip("Z"))
    end = np.datetime64(ds.attrs["time_coverage_end"].rstrip("Z"))
    seconds = int((end - start) / np.timedelta64(1, "s"))
    hours, rest = divmod(seconds, 3600)
    expected = "PT" + ("%dH" % hours if hours else "") + ("%dM" % (rest // 60) if rest // 60 else "") + (
        "%dS" % (rest % 60) if rest % 60 or not seconds else "")
    check(ds.attrs["time_coverage_duration"] == expected,
          "%s: time_coverage_duration %s, expected %s" % (what, ds.attrs["time_coverage_duration"], expected))
    check(ds.attrs["time_coverage_resolution"] == resolution,
          "%s: resolution %s" % (what, ds.attrs["time_coverage_resolution"]))


def check_time_series(ds, station_id, what, flags=True):
    check(ds.attrs.get("featureType") == "timeSeries", "%s: featureType" % what)
    roles = [n for n, v in ds.variables.items() if v.attrs.get("cf_role") == "timeseries_id"]
    check(roles == ["station_id"], "%s: cf_role timeseries_id on %s" % (what, roles))
    value = ds["station_id"].values
    text = value.tobytes().decode() if value.dtype.kind == "S" and value.ndim else str(value.astype(str))
    check(text == station_id, "%s: station_id %r, expected %r" % (what, text, station_id))
    for name, v in ds.data_vars.items():
        if v.dims and v.dims[0] == "time":
            check("station_id" in v.encoding.get("coordinates", v.attrs.get("coordinates", "")).split()
                  or "station_id" in v.coords, "%s %s: station_id is not among its coordinates" % (what, name))
        for ancillary in v.attrs.get("ancillary_variables", "").split():
            check(ancillary in ds.variables,
                  "%s %s: ancillary variable %s is not in the file" % (what, name, ancillary))
        if flags and v.attrs.get("coverage_content_type") == "physicalMeasurement":
            check("quality_flags" in v.attrs.get("ancillary_variables", "").split(),
                  "%s %s: quality_flags is not among its ancillary_variables" % (what, name))


def check_flags(ds, what):
    flags = ds["quality_flags"]
    masks = np.atleast_1d(flags.attrs["flag_masks"])
    meanings = flags.attrs["flag_meanings"].split()
    check(len(masks) == len(meanings), "%s: %d flag_masks, %d flag_meanings" % (what, len(masks), len(meanings)))
    check(len(set(masks.tolist())) == len(masks) and all(m > 0 and m & (m - 1) == 0 for m in masks.tolist()),
          "%s: flag_masks %s are not distinct single bits" % (what, masks))
    check(masks.dtype == flags.dtype, "%s: flag_masks %s, flags %s" % (what, masks.dtype, flags.dtype))
    check(all(re.fullmatch(r"[A-Za-z0-9_]+", m) for m in meanings), "%s: flag_meanings %s" % (what, meanings))
    check(flags.attrs.get("standard_name") == "status_flag", "%s: flags' standard_name" % what)
    check((flags.values & ~np.bitwise_or.reduce(masks)).max() == 0, "%s: a flag bit outside flag_masks" % what)


def check_content(ds, what):
    keywords = ds.attrs["keywords"].lower()
    for word, variable in KEYWORD_VARIABLES.items():
        check((word in keywords) == (variable in ds.variables),
              "%s: keywords %r and variable %s disagree" % (what, keywords, variable))
    for name in [n for n in ds.variables if re.fullmatch(r"wavelength_\d+", n)]:
        nm = int(name.split("_")[1])
        outside = nm < 420 or nm > 880
        comment = ds[name].attrs.get("comment", "")
        check(("extrapolated" in comment) == outside, "%s %s: comment %r" % (what, name, comment))


def check_file(path, table, absent_ok, metadata):
    what = os.path.basename(path)
    header = subprocess.run(["ncdump", "-h", path], capture_output=True, text=True, check=True).stdout
    check(":featureType" in header, "ncdump -h %s:\n%s" % (what, header))
    with xr.open_dataset(path, engine="netcdf4", decode_times=False) as ds:
        check_standard_names_and_units(ds, table, what)
        check_acdd(ds, absent_ok, what)
        check_time_series(ds, metadata["station_id"], what)
        check_flags(ds, what)
        check_content(ds, what)
        for key in ("institution", "creator_name", "license", "project", "station_name"):
            check(ds.attrs.get(key) == metadata[key], "%s: %s %r, expected %r" % (what, key, ds.attrs.get(key),
                                                                               metadata[key]))
        check(bool(ds.attrs.get("creator_email")) == ("creator_email" in metadata), "%s: creator_email" % what)
        check(ds.attrs["publisher_name"] == metadata["creator_name"], "%s: publisher defaults to creator" % what)
        check(ds.attrs["id"] == metadata["station_id"] + "_" + what[:-3], "%s: id %s" % (what, ds.attrs["id"]))
    print("%s: CF and ACDD metadata complete" % what)


def check_aggregates(bin_dir, products, output, table, absent_ok, metadata):
    """varomet-aggregate's files of the products: the day files' CF and ACDD
    checks, the station metadata carried over, time UTC with bounds (a
    local day of the UTC-7 station from 07:00 to 07:00 UTC)."""
    # varomet-aggregate loads the package's extension: in the sanitizer build
    # the sanitizers' runtimes must come first (QUILLON_PYTHON_PRELOAD).
    environment = dict(os.environ)
    if os.environ.get("QUILLON_PYTHON_PRELOAD"):
        environment.update(LD_PRELOAD=os.environ["QUILLON_PYTHON_PRELOAD"], ASAN_OPTIONS="detect_leaks=0")
    done = subprocess.run([os.path.join(bin_dir, "varomet-aggregate"), products, output, "--format", "netcdf"],
                          env=environment,
                          capture_output=True, text=True)
    check(done.returncode == 0, "varomet-aggregate: %s" % done.stderr)
    for period, resolution, step in (("daily", "P1D", np.timedelta64(1, "D")), ("monthly", "P1M", None)):
        path = os.path.join(output, "VMET_SN120_%s.nc" % period)
        what = os.path.basename(path)
        header = subprocess.run(["ncdump", "-h", path], capture_output=True, text=True, check=True).stdout
        check(":featureType = \"timeSeries\"" in header, "ncdump -h %s:\n%s" % (what, header))
        with xr.open_dataset(path, engine="netcdf4", decode_times=False) as ds:
            check_standard_names_and_units(ds, table, what)
            check_acdd(ds, absent_ok, what, resolution)
            check_time_series(ds, metadata["station_id"], what, flags=False)
            for key in ("institution", "creator_name", "license", "project", "station_name"):
                check(ds.attrs.get(key) == metadata[key], "%s: %s %r" % (what, key, ds.attrs.get(key)))
            time = ds["time"]
            check(time.attrs["units"].startswith("seconds since 1970-01-01") and
                  time.attrs.get("bounds") == "time_bnds" and ds["time_bnds"].dims == ("time", "nv"),
                  "%s: time %s" % (what, time.attrs))
            for name, v in ds.data_vars.items():
                if v.attrs.get("coverage_content_type") == "physicalMeasurement":
                    check(v.attrs.get("cell_methods", "").startswith("time: "), "%s %s: cell_methods" % (what, name))
        with xr.open_dataset(path, engine="netcdf4") as ds:
            bounds = ds["time_bnds"].values
            check(str(bounds[0, 0]).startswith("2021-06-" + ("15" if step else "01") + "T07:00:00"),
                  "%s: the first local period starts at %s UTC, not 07:00" % (what, bounds[0, 0]))
            check(not step or (bounds[:, 1] - bounds[:, 0] == step).all(), "%s: bounds %s" % (what, bounds))
        print("%s: CF and ACDD metadata complete, time UTC with bounds" % what)


def main():
    bin_dir = os.path.abspath(sys.argv[1])
    table = cf_table()
    absent_ok = documented_absences()
    check(absent_ok == MAY_BE_ABSENT, "docs/outputs.md explains the absence of only %s" % sorted(absent_ok))
    truth = simulated_station.truth_text("demonstration", minutes=MINUTES)
    with tempfile.TemporaryDirectory(prefix="products-cf-acdd-") as work:
        def build(serial):
            return simulated_station.make_station(bin_dir, os.path.join(work, "SN%d" % serial), serial, truth,
                                                  os.path.join(work, "products-SN%d" % serial), daylight=False)
        with ThreadPoolExecutor(2) as pool:
            products = dict(zip((120, 1012), pool.map(build, (120, 1012))))

        # SN120 again, with a station_metadata.ini beside user_settings.ini.
        station = os.path.join(work, "SN120")
        with open(os.path.join(station, "station_metadata.ini"), "w", encoding="utf-8") as f:
            f.write(METADATA)
        given = dict(line.split(" = ", 1) for line in METADATA.replace("\ufeff", "").splitlines()
                     if " = " in line and not line.startswith("#"))
        products[120] = os.path.join(work, "products-SN120-metadata")
        subprocess.run([os.path.join(bin_dir, "varomet-products"), station, products[120]], check=True,
                       capture_output=True)
        defaults = {"station_id": "varomet_sn1012", "station_name": "SN1012",
                    "institution": "not stated (station_metadata.ini gives none)",
                    "creator_name": "not stated (station_metadata.ini gives none)",
                    "project": "not stated (station_metadata.ini gives none)",
                    "license": "not stated: ask the creator before reusing these data (station_metadata.ini gives "
                               "no license)"}
        for serial, metadata in ((120, given), (1012, defaults)):
            path = os.path.join(products[serial], "2021-06-15_VMET_SN%d.nc" % serial)
            check_file(path, table, absent_ok, metadata)

        check_aggregates(bin_dir, products[120], os.path.join(work, "aggregates"), table, absent_ok, given)

        # A misspelt key stops the run with the file and line.
        with open(os.path.join(station, "station_metadata.ini"), "a") as f:
            f.write("licence = CC0\n")
        failed = subprocess.run([os.path.join(bin_dir, "varomet-products"), station, os.path.join(work, "bad")],
                                capture_output=True, text=True)
        check(failed.returncode == 1 and "station_metadata.ini line 9: unknown key \"licence\"" in failed.stderr,
              "misspelt key: %r" % (failed,))
    return 0


if __name__ == "__main__":
    sys.exit(main())
