"""The aggregates on small hand-made datasets, where every expected number is
known: AOD of a power law, flagged rows, days cut at local or UTC midnight."""
import numpy as np
import pytest
import xarray as xr

import varomet

RETRIEVED = (368, 412, 500, 675, 862, 1024)


def rows(local_times, aod500, alpha, flags, zone=-7.0):
    """Rows whose AOD follows tau = aod500 (lambda / 500)^-alpha, at site clock times."""
    local = np.array(local_times, dtype="datetime64[ns]")
    utc = local - np.timedelta64(int(zone * 3600), "s")
    n = len(local)
    ds = xr.Dataset(coords={"time": utc})
    ds["time_zone"] = ("time", np.full(n, zone))
    aod500, alpha = np.broadcast_to(aod500, n), np.broadcast_to(alpha, n)
    for w in RETRIEVED:
        ds["aod_%d" % w] = ("time", aod500 * (w / 500.0) ** -alpha)
    ds["ozone"] = ("time", np.linspace(300, 310, n), {"units": "DU"})
    ds["water_vapour"] = ("time", np.linspace(10, 12, n), {"units": "mm"})
    ds["quality_flags"] = ("time", np.array(flags, dtype=np.uint32))
    return ds.assign_coords(local_time=("time", local))


def test_aod_and_angstrom_exponent_of_a_power_law_are_exact():
    ds = rows(["2021-06-15T10:00", "2021-06-15T10:01"], np.array([0.1, 0.3]), np.array([1.4, 0.2]), [0, 0])
    for w in varomet.AGGREGATE_WAVELENGTHS:
        np.testing.assert_allclose(varomet.aod_at(ds, w), [0.1 * (w / 500) ** -1.4, 0.3 * (w / 500) ** -0.2],
                                   rtol=1e-12)
    np.testing.assert_allclose(varomet.angstrom_exponent(ds), [1.4, 0.2], rtol=1e-12)


def test_a_row_without_positive_aod_around_a_wavelength_has_none():
    ds = rows(["2021-06-15T10:00", "2021-06-15T10:01"], 0.1, 1.0, [0, 0])
    ds["aod_412"].values[0] = -0.01   # 440 lies between 412 and 500 nm
    ds["aod_862"].values[1] = np.nan  # 870 between 862 and 1024 nm
    assert np.isnan(varomet.aod_at(ds, 440)[0]) and np.isfinite(varomet.aod_at(ds, 440)[1])
    assert np.isfinite(varomet.aod_at(ds, 870)[0]) and np.isnan(varomet.aod_at(ds, 870)[1])
    assert np.isnan(varomet.angstrom_exponent(ds)).all()


def test_statistics_count_only_screened_rows():
    # Day 1: AOD(500) 0.1, 0.2, 0.6 screened and 5.0 flagged; day 2: one row, flagged.
    ds = rows(["2021-06-15T09:00", "2021-06-15T10:00", "2021-06-15T11:00", "2021-06-15T12:00",
               "2021-06-16T09:00"], np.array([0.1, 0.2, 0.6, 5.0, 0.3]), 1.0, [0, 0, 0, 2, 64])
    daily = varomet.aggregate(ds, "daily")
    assert list(daily["time"].values.astype("datetime64[D]").astype(str)) == ["2021-06-15", "2021-06-16"]
    assert list(daily["rows"].values) == [4, 1] and list(daily["screened_rows"].values) == [3, 0]
    np.testing.assert_allclose(daily["aod_500_mean"].values[0], 0.3)
    np.testing.assert_allclose(daily["aod_500_median"].values[0], 0.2)
    np.testing.assert_allclose(daily["aod_500_std"].values[0], np.std([0.1, 0.2, 0.6], ddof=1))
    assert list(daily["aod_500_count"].values) == [3, 0]
    for statistic in ("mean", "median", "std"):
        assert np.isnan(daily["ozone_%s" % statistic].values[1])
    assert daily["water_vapour_mean"].attrs["units"] == "mm" and daily["ozone_mean"].attrs["units"] == "DU"
    assert daily["aod_1020_mean"].attrs["units"] == "1"


@pytest.mark.parametrize("period, day, names, bounds, counts", [
    # 18:00 on June 30 at UTC-7 is 01:00 on July 1 UTC; a local day at
    # UTC-7 runs from 07:00 UTC to 07:00 UTC the next day.
    ("daily", "local", ["2021-06-29", "2021-06-30"],
     [("2021-06-29T07", "2021-06-30T07"), ("2021-06-30T07", "2021-07-01T07")], [1, 2]),
    ("daily", "utc", ["2021-06-29", "2021-06-30", "2021-07-01"],
     [("2021-06-29T00", "2021-06-30T00"), ("2021-06-30T00", "2021-07-01T00"), ("2021-07-01T00", "2021-07-02T00")],
     [1, 1, 1]),
    ("monthly", "local", ["2021-06"], [("2021-06-01T07", "2021-07-01T07")], [3]),
    ("monthly", "utc", ["2021-06", "2021-07"], [("2021-06-01T00", "2021-07-01T00"), ("2021-07-01T00", "2021-08-01T00")],
     [2, 1]),
])
def test_periods_are_cut_at_local_or_utc_midnight_and_timed_in_utc(period, day, names, bounds, counts):
    ds = rows(["2021-06-29T12:00", "2021-06-30T12:00", "2021-06-30T18:00"], 0.1, 1.0, [0, 0, 0])
    agg = varomet.aggregate(ds, period, day=day)
    assert list(agg["period"].values) == names
    expected = np.array(bounds, dtype="datetime64[h]").astype("datetime64[ns]")
    assert (agg["time_bnds"].values == expected).all() and (agg["time"].values == expected[:, 0]).all()
    assert agg["time"].attrs["bounds"] == "time_bnds" and agg.attrs["time_coverage_start"] == bounds[0][0] + ":00:00Z"
    assert all(agg[v].attrs["cell_methods"].startswith("time: ") for v in agg.data_vars if v.endswith("_mean"))
    assert list(agg["aod_500_count"].values) == counts
    assert agg.attrs["day_boundary"] == ("UTC" if day == "utc" else "site standard time, UTC-7 h")


def test_the_aeronet_wavelengths_are_interpolated_and_the_layouts_convert():
    ds = rows(["2021-06-15T10:00", "2021-06-15T10:01"], np.array([0.1, 0.3]), np.array([1.4, 0.2]), [0, 0])
    given = varomet.with_aeronet_aod(ds)
    for w in varomet.AERONET_WAVELENGTHS:
        np.testing.assert_allclose(given["aod_%d" % w].values, varomet.aod_at(ds, w), rtol=1e-15)
    assert given["aod_440"].attrs["interpolated_from"] == "aod_412 aod_500" and given["aod_440"].attrs["units"] == "1"
    assert "interpolated_from" not in given["aod_675"].attrs  # retrieved
    stacked = varomet.aod_by_wavelength(given)  # the interpolated ones left out
    assert list(stacked["aod_wavelength"].values) == [368, 412, 500, 675, 862, 1024]
    np.testing.assert_array_equal(stacked.sel(aod_wavelength=500).values, ds["aod_500"].values)


def test_bad_arguments_and_inputs_are_refused():
    ds = rows(["2021-06-15T10:00"], 0.1, 1.0, [0])
    with pytest.raises(ValueError, match="period"):
        varomet.aggregate(ds, "weekly")
    with pytest.raises(ValueError, match="day"):
        varomet.aggregate(ds, "daily", day="solar")
    with pytest.raises(ValueError, match="local_time"):
        varomet.aggregate(ds.drop_vars("local_time"), "daily")
    ds["water_vapour"].attrs["units"] = "cm"
    with pytest.raises(ValueError, match="mm"):
        varomet.aggregate(ds, "daily", day="utc")


def test_the_column_names_come_from_quillons_catalogue():
    from varomet.columns import COLUMNS, SUMMARY_AOD_WAVELENGTHS, column
    assert SUMMARY_AOD_WAVELENGTHS == (368, 412, 500, 675, 862, 1024)
    assert [column("aod_%d" % w)["header"] for w in SUMMARY_AOD_WAVELENGTHS][2] == "AOD 500 nm"
    assert (column("ozone")["unit"], column("water_vapour")["standard_name"]) == (
        "DU", "lwe_thickness_of_atmosphere_mass_content_of_water_vapor")
    spectra = [c for c in COLUMNS if c["header"] == "Spectral irradiance from 280-4000nm (W/m2/nm)"]
    assert [(c["instruments"], c["variable"]) for c in spectra] == [
        ("direct", "direct_normal_spectral_irradiance"), ("global", "global_horizontal_spectral_irradiance")]
    with pytest.raises(KeyError):
        column("dni_spectrum")
