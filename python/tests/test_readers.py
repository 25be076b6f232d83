"""The NetCDF readers on hostile and stale folders made by code: links,
FIFOs, files declaring absurd sizes, malformed day products, days left at
an earlier level, and the daily spectra file beside the per-row CSVs."""
import os
import subprocess
import sys

import netCDF4
import numpy as np
import pytest

import varomet
from netcdf_fixtures import DIRECT_SPECTRA, daily_spectra, product, spectrum_csv

HERE = os.path.dirname(os.path.abspath(__file__))
DAY = ["2021-06-15 10:00:00", "2021-06-15 10:01:00"]


def run_python(code, timeout=60):
    """code in a fresh interpreter (a hang ends as a timeout, not a stuck
    test run); its stdout."""
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=timeout,
                          env={**os.environ, "PYTHONPATH": os.pathsep.join([HERE, os.environ.get("PYTHONPATH", "")])})
    assert done.returncode == 0, done.stderr
    return done.stdout


def test_fifos_links_and_declared_sizes_neither_hang_nor_allocate(tmp_path):
    folder = tmp_path / "products"
    product(str(folder / "a" / "day.nc"), DAY)
    os.mkfifo(folder / "a" / "x.nc")
    os.mkfifo(folder / "x.nc")
    for name in ("l1", "l2", "l3"):
        os.symlink(".", folder / "a" / name)
    outside = product(str(tmp_path / "elsewhere" / "other.nc"), ["2021-06-16 10:00:00"])
    os.symlink(outside, folder / "linked.nc")
    huge = product(str(tmp_path / "huge" / "big.nc"), DAY, rows=300_000_000)
    assert os.path.getsize(huge) < 64 * 1024
    out = run_python("""
import resource, varomet
ds = varomet.open_station(%r)
print(ds.attrs["product_files"], ds.sizes["time"])
try:
    varomet.open_station(%r)
except ValueError as e:
    print(e)
print(resource.getrusage(resource.RUSAGE_SELF).ru_maxrss // 1024)
""" % (str(folder), os.path.dirname(huge)))
    files, message, megabytes = out.splitlines()
    assert files == "1 2"
    assert "big.nc: dimension time declares 300000000, more than the 86400" in message
    assert int(megabytes) < 500

    # varomet-aggregate on the same folder, and with a FIFO where its lock goes.
    bin_dir = os.environ.get("VAROMET_BIN")
    if bin_dir:
        output = tmp_path / "out"
        os.makedirs(output)
        os.mkfifo(output / ".varomet-aggregate.lock")
        program = os.path.join(bin_dir, "varomet-aggregate")
        done = subprocess.run([program, folder, output], capture_output=True, text=True, timeout=60)
        assert done.returncode == 1 and "not a regular file" in done.stderr, done
        os.remove(output / ".varomet-aggregate.lock")
        done = subprocess.run([program, folder, output], capture_output=True, text=True, timeout=60)
        assert done.returncode == 0, done.stderr


def edit(path, change):
    with netCDF4.Dataset(path, "a") as nc:
        change(nc)


def test_a_malformed_day_product_is_refused_naming_the_file_and_the_fault(tmp_path):
    cases = [
        (lambda nc: nc["time"].delncattr("units"), "time has no units"),
        (lambda nc: nc["time"].setncattr("units", "fortnights since 2021-01-01"), "time units"),
        (lambda nc: nc["time"].setncattr("units", "seconds since 2021-13-45"), "name no valid date"),
        (lambda nc: nc["time"].__setitem__(1, 1e300), "time of row 1"),
        (lambda nc: nc["time"].__setitem__(0, np.nan), "time of row 0"),
        (lambda nc: nc["time_zone"].__setitem__(1, np.nan), "time_zone of row 1"),
        (lambda nc: nc["time"].setncattr("calendar", "360_day"), "standard calendar"),
        ("t", "variable time has dimensions ('t',)"),
        (lambda nc: (nc.createDimension("wavelength", 5000)), "dimension wavelength declares 5000"),
        (lambda nc: (nc.createDimension("a", 2), nc.createDimension("b", 2),
                     nc.createVariable("cube", "f8", ("time", "a", "b"))), "variable cube has 3 dimensions"),
    ]
    for k, (change, fault) in enumerate(cases):
        folder = tmp_path / str(k)
        if isinstance(change, str):
            path = product(str(folder / "day.nc"), DAY, time_dimension=change)
        else:
            path = product(str(folder / "day.nc"), DAY)
            edit(path, change)
        with pytest.raises(ValueError) as raised:
            varomet.open_station(folder)
        assert path in str(raised.value) and fault in str(raised.value), (fault, raised.value)


def test_each_day_is_read_once_from_its_newest_product(tmp_path):
    """June 15 remade at level 2.0 after level 1.5 (the 1.5 file left
    behind), June 16 at 2.0 alone, June 17 made at 1.5 after 2.0."""
    def day(date, level, created, aod):
        return product(str(tmp_path / ("%s_L%s.nc" % (date, level))), [date + " 10:00:00", date + " 11:00:00"],
                       level=level, created=created, aod=aod)

    day("2021-06-15", "1.5", "2021-07-01T00:00:00Z", 0.15)
    day("2021-06-15", "2.0", "2021-08-01T00:00:00Z", 0.2)
    day("2021-06-16", "2.0", "2021-08-01T00:00:00Z", 0.2)
    ds = varomet.open_station(tmp_path)
    assert ds.attrs["product_files"] == 2 and ds.attrs["processing_level"] == "2.0"
    assert list(ds["aod_500"].values) == [0.2] * 4
    with pytest.raises(FileNotFoundError, match="no level 1.5 products of SN120.*levels of its days: 2.0"):
        varomet.open_station(tmp_path, level="1.5")

    day("2021-06-17", "2.0", "2021-07-01T00:00:00Z", 0.2)
    day("2021-06-17", "1.5", "2021-09-01T00:00:00Z", 0.15)
    with pytest.raises(ValueError, match="days at levels 1.5, 2.0 of SN120: choose one"):
        varomet.open_station(tmp_path)
    assert varomet.open_station(tmp_path, level="2.0").attrs["product_files"] == 2
    one = varomet.open_station(tmp_path, level=1.5)
    assert one.attrs["product_files"] == 1 and list(one["aod_500"].values) == [0.15, 0.15]

    # Two products of one day made at one time: copies, not a remade day.
    day("2021-06-16", "1.5", "2021-08-01T00:00:00Z", 0.15)
    with pytest.raises(ValueError, match="hold the same day \\(2021-06-16, made 2021-08-01T00:00:00Z\\)"):
        varomet.open_station(tmp_path, level="2.0")


def direct_rows(n, scale):
    """n rows of the four direct spectra (rows x 3721 each), with quillon's
    -1 in the UV and a value below float's range."""
    base = np.linspace(1e-3, 2.0, 3721)
    columns = [np.outer(scale + np.arange(n), base) for _ in DIRECT_SPECTRA]
    for c in columns[1:]:
        c[:, :20] = -1
    columns[0][:, 0] = 1.544e-153
    return columns


def test_spectra_come_from_the_daily_file_where_it_holds_the_row_else_from_the_csv(tmp_path):
    station = tmp_path / "SN120"
    spectra = station / "Processed Data" / "Direct" / "spectra"
    summaries = station / "Processed Data" / "Direct" / "daily summary files"
    os.makedirs(spectra)
    os.makedirs(summaries)
    stamps = ["2021-06-15 10:00:00", "2021-06-15 10:01:00"]
    daily_spectra(str(spectra / "2021-06-15_VMET_Spectra_SN120.nc"), stamps, direct_rows(2, 1.0))
    # 10:01 also as a CSV (different values: the daily file's row counts), 10:02 only as a CSV.
    for stamp, scale in (("2021-06-15_10-01-00", 5.0), ("2021-06-15_10-02-00", 3.0)):
        columns = [c[0] for c in direct_rows(1, scale)]
        spectrum_csv(str(spectra / "20210615" / (stamp + "_VMET_Spectrum_SN120.csv")), columns)
    with open(summaries / "2021-06-15_VMET_Data_SN120.csv", "w") as f:
        f.write("Time stamp,Time zone (hr)\n2021-06-15 10:02:00,-6\n")
    os.mkfifo(spectra / "20210615" / "2021-06-15_10-03-00_VMET_Spectrum_SN120.csv")

    ds = varomet.read_spectra(station, "2021-06-15")
    # In UTC order: the CSV row's zone is its summary's, UTC-6.
    assert [str(t) for t in ds["local_time"].values.astype("datetime64[s]")] == [
        "2021-06-15T10:02:00", "2021-06-15T10:00:00", "2021-06-15T10:01:00"]
    assert [str(t) for t in ds["time"].values.astype("datetime64[s]")] == [
        "2021-06-15T16:02:00", "2021-06-15T17:00:00", "2021-06-15T17:01:00"]
    assert list(ds.data_vars) == ["time_zone"] + [s[0] for s in DIRECT_SPECTRA]
    irradiance = ds["direct_normal_spectral_irradiance"]
    assert irradiance.dtype == np.float32 and irradiance.attrs["units"] == "W m-2 nm-1"
    expected = np.float32(float("%.3E" % (2.0 * 3.0)))  # the CSV's last wavelength, as the float nearest its text
    assert irradiance.values[0, -1] == expected and irradiance.values[2, -1] == np.float32(4.0)
    assert irradiance.values[1, 0] == 0  # 1.544E-153 as float32
    assert np.isnan(ds["aod_spectrum"].values[:, :20]).all() and not np.isnan(ds["aod_spectrum"].values[:, 20:]).any()

    alone = varomet.read_spectra(spectra / "2021-06-15_VMET_Spectra_SN120.nc")
    assert alone.sizes["time"] == 2
    np.testing.assert_array_equal(alone["aod_spectrum"].values, ds["aod_spectrum"].values[1:])

    for args, error, text in (((station,), ValueError, "needs day="),
                              ((station, "2021-06-16"), FileNotFoundError, "no spectra of 2021-06-16"),
                              ((station, "15 June"), ValueError, "not a date")):
        with pytest.raises(error, match=text):
            varomet.read_spectra(*args)
    bad = spectrum_csv(str(spectra / "20210615" / "2021-06-15_10-04-00_VMET_Spectrum_SN120.csv"),
                       [[1.0] * 3720] * 4)
    with pytest.raises(ValueError, match="3720 wavelength lines, expected 3721"):
        varomet.read_spectra(station, "2021-06-15")
    os.remove(bad)
    os.remove(summaries / "2021-06-15_VMET_Data_SN120.csv")
    os.remove(spectra / "2021-06-15_VMET_Spectra_SN120.nc")
    with pytest.raises(ValueError, match="10-01-00_VMET_Spectrum_SN120.csv: no time zone"):
        varomet.read_spectra(station, "2021-06-15")


def test_mutated_files_are_read_or_refused_quickly():
    """A short run of the property test (netcdf_fuzz.py runs it for ten minutes)."""
    import netcdf_fuzz
    inputs, read, refused, findings, kept = netcdf_fuzz.run(20, seed=7)
    assert findings == 0, "findings under %s" % kept
    assert inputs > 0 and read + refused == inputs
