"""open_station and aggregate on the products of the simulated station,
checked against the screened CSV files varomet-products writes beside them."""
import csv
import glob
import os
import shutil
import subprocess

import netCDF4
import numpy as np
import pytest

import varomet


def screened_csv_rows(products):
    out = []
    for path in sorted(glob.glob(os.path.join(products, "*_screened.csv"))):
        with open(path, newline="") as f:
            out.extend(csv.DictReader(f))
    return out


def test_open_station_reads_every_day_in_time_order(station):
    _, products = station
    ds = varomet.open_station(products)
    table = screened_csv_rows(products)
    assert ds.sizes["time"] == len(table) == 96 and ds.attrs["product_files"] == 3
    assert (np.diff(ds["time"].values) > np.timedelta64(0)).all()
    utc = np.array([r["Time (UTC)"].rstrip("Z") for r in table], dtype="datetime64[ns]")
    local = np.array([r["Local time"] for r in table], dtype="datetime64[ns]")
    order = np.argsort(utc)
    assert (ds["time"].values == utc[order]).all() and (ds["local_time"].values == local[order]).all()
    assert "wavelength" not in ds.dims
    assert ds.attrs["instrument_serial_number"] == "120"


def test_aggregates_equal_the_screened_csv(station):
    """Daily means and counts of AOD(500) of the screened rows, on local and on
    UTC days, against the CSV's own columns."""
    _, products = station
    ds = varomet.open_station(products)
    table = [r for r in screened_csv_rows(products) if r["Quality flags"] == "0"]
    assert 0 < len(table) < 96  # the cloud's rows are flagged
    for day, column, cut in (("local", "Local time", 10), ("utc", "Time (UTC)", 10)):
        agg = varomet.aggregate(ds, "daily", day=day)
        by_day = {}
        for r in table:
            by_day.setdefault(r[column][:cut], []).append(float(r["AOD 500 nm"]))
        days = list(agg["time"].values.astype("datetime64[D]").astype(str))
        assert sorted(by_day) == [d for d, n in zip(days, agg["screened_rows"].values) if n > 0]
        for i, d in enumerate(days):
            values = by_day.get(d, [])
            assert agg["aod_500_count"].values[i] == len(values)
            if values:  # the CSV holds 4 significant digits
                np.testing.assert_allclose(agg["aod_500_mean"].values[i], np.mean(values), rtol=2e-4)
    monthly = varomet.aggregate(ds, "monthly", day="utc")
    assert list(monthly["time"].values.astype("datetime64[M]").astype(str)) == ["2021-06", "2021-07"]


def copy_with_level(source, target, level, created="2021-07-01T00:00:00Z"):
    shutil.copy(source, target)
    with netCDF4.Dataset(target, "a") as nc:
        nc.setncattr("processing_level", level)
        nc.setncattr("date_created", created)


def test_levels_and_instruments_are_chosen_by_attributes(station, tmp_path):
    _, products = station
    days = sorted(glob.glob(os.path.join(products, "*.nc")))
    # Names that say nothing: the files are known by their attributes.
    os.makedirs(tmp_path / "a")
    os.makedirs(tmp_path / "b")
    copy_with_level(days[0], tmp_path / "a" / "x.nc", "Level 1.0: every retrieval, as varomet-products says it")
    copy_with_level(days[1], tmp_path / "a" / "y.nc", "1.0")
    copy_with_level(days[2], tmp_path / "b" / "z.nc", "1.5")
    (tmp_path / "b" / "notes.nc").write_text("not a NetCDF file")
    with pytest.raises(ValueError, match="levels 1.0, 1.5"):
        varomet.open_station(tmp_path)
    assert varomet.open_station(tmp_path, level="1.0").attrs["product_files"] == 2
    assert varomet.open_station(tmp_path, level=1.5).attrs["processing_level"] == "1.5"
    with pytest.raises(FileNotFoundError, match="no level 2.0"):
        varomet.open_station(tmp_path, level="L2.0")

    # An aggregate written into the folder is not read as a day.
    agg = varomet.aggregate(varomet.open_station(tmp_path, level="1.0"), "daily")
    varomet.write_aggregate(agg, str(tmp_path / "a" / "daily"))
    assert varomet.open_station(tmp_path, level="1.0").attrs["product_files"] == 2

    # The same day twice, made at one time: copies.
    copy_with_level(days[1], tmp_path / "b" / "y2.nc", "1.0")
    with pytest.raises(ValueError, match="hold the same day"):
        varomet.open_station(tmp_path, level="1.0")

    os.remove(tmp_path / "b" / "y2.nc")
    other = tmp_path / "b" / "other.nc"
    shutil.copy(days[2], other)
    with netCDF4.Dataset(other, "a") as nc:
        nc.setncattr("instrument_serial_number", "121")
    with pytest.raises(ValueError, match="SN120, SN121"):
        varomet.open_station(tmp_path / "b")
    assert varomet.open_station(tmp_path / "b", serial=121).attrs["product_files"] == 1
    with pytest.raises(FileNotFoundError):
        varomet.open_station(tmp_path / "nowhere")


def test_spectra_on_request(station):
    _, products = station
    ds = varomet.open_station(products, spectra=True)
    assert ds["aod_spectrum"].dims == ("time", "wavelength") and ds.sizes["wavelength"] == 3721
    # The spectral AOD at 500 nm is the summary's AOD(500) (float32 in the file).
    np.testing.assert_allclose(ds["aod_spectrum"].sel(wavelength=500).values, ds["aod_500"].values, rtol=1e-6)


def spectrum_csvs(folder, day):
    """(clock stamps, per column the rows x 3721 doubles) of a day's spectrum CSVs."""
    paths = sorted(glob.glob(os.path.join(folder, "Processed Data", "Direct", "spectra", day.replace("-", ""), "*.csv")))
    tables = [np.loadtxt(p, delimiter=",", skiprows=1) for p in paths]
    names = [os.path.basename(p) for p in paths]
    stamps = [n[:10] + " " + n[11:19].replace("-", ":") for n in names]
    return stamps, [np.array([t[:, k] for t in tables]) for k in range(4)]


def test_spectra_from_the_csvs_the_daily_file_and_the_products_agree(station, bin_dir, tmp_path):
    """A day's spectra read from quillon's CSVs, from a daily spectra file
    holding the same values, and from the products: the same float32 values."""
    from netcdf_fixtures import daily_spectra
    folder, products = station
    copy = tmp_path / "SN120"
    shutil.copytree(folder, copy, symlinks=True)
    from_csv = varomet.read_spectra(copy, "2021-06-15")
    assert from_csv.sizes["time"] > 20 and list(from_csv.data_vars)[1:] == [
        "direct_normal_spectral_irradiance", "aod_spectrum", "ozone_transmittance", "water_vapour_transmittance"]
    full = varomet.open_station(products, spectra=True)
    for name in ("direct_normal_spectral_irradiance", "aod_spectrum"):
        np.testing.assert_array_equal(from_csv[name].values, full[name].sel(time=from_csv["time"].values).values)

    stamps, columns = spectrum_csvs(copy, "2021-06-15")
    spectra = copy / "Processed Data" / "Direct" / "spectra"
    daily_spectra(str(spectra / "2021-06-15_VMET_Spectra_SN120.nc"), stamps, columns)
    shutil.rmtree(spectra / "20210615")
    from_file = varomet.read_spectra(copy, "2021-06-15")
    assert from_file.equals(from_csv)

    # Products made without spectra take them from the station.
    done = subprocess.run([os.path.join(bin_dir, "varomet-products"), copy, copy / "products", "--no-spectra"],
                          capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    joined = varomet.open_station(copy / "products", spectra=True)
    assert (joined["time"].values == full["time"].values).all()
    for name in ("direct_normal_spectral_irradiance", "aod_spectrum"):
        np.testing.assert_array_equal(joined[name].values, full[name].values)
