"""solve_rows and simulate_rows against what quillon and varomet-sim wrote for
the simulated station."""
import csv
import glob
import os

import numpy as np
import pytest

import varomet

SUMMARY_AOD = ["AOD 368 nm", "AOD 412 nm", "AOD 500 nm", "AOD 675 nm", "AOD 862 nm", "AOD 1024 nm"]


@pytest.fixture(scope="module")
def instrument(station):
    folder, _ = station
    return varomet.open_instrument(folder)


@pytest.fixture(scope="module")
def raw_day(station, instrument):
    """The raw rows of June 16 (from quillon's archive) and quillon's summary of that day."""
    folder, _ = station
    rows = varomet.read_raw_file(os.path.join(folder, "archive", "2021-06-16_VMET_Raw_Data_SN120.csv"), instrument[0])
    summary_path, = glob.glob(os.path.join(folder, "Processed Data", "Direct", "daily summary files", "2021-06-16*"))
    with open(summary_path, newline="") as f:
        summary = list(csv.DictReader(f))
    return rows, summary


def test_solved_rows_equal_quillons_outputs(station, instrument, raw_day):
    folder, _ = station
    rows, summary = raw_day
    solved = varomet.solve_rows(rows, *instrument, threads=2)
    assert solved.sizes["time"] == len(summary) == 32 and solved["available"].all()
    # quillon's texts of the same numbers: fixed decimals, AOD "%.3E".
    for column, values, text in (("DNI (W/m2)", solved["irradiance"], "%.2f"),
                                 ("O3 (DU)", solved["ozone"], "%.0f"), ("H2O (mm)", solved["water_vapour"], "%.2f"),
                                 ("Elevation (deg)", solved["elevation"], "%.3f")):
        assert [text % v for v in values.values] == [r[column] for r in summary], column
    for k, column in enumerate(SUMMARY_AOD):
        assert ["%.3E" % v for v in varomet.aod_by_wavelength(solved).values[:, k]] == [r[column] for r in summary], \
            column
    local = [str(t)[:19].replace("T", " ") for t in solved["local_time"].values]
    assert local == [r["Time stamp"] for r in summary]

    # A spectrum file, every column of every line.
    i = 20
    stamp = summary[i]["Time stamp"]
    path, = glob.glob(os.path.join(folder, "Processed Data", "Direct", "spectra", "20210616",
                                   stamp.replace(" ", "_").replace(":", "-") + "_VMET_Spectrum_SN120.csv"))
    with open(path) as f:
        lines = f.read().split("\n")[1:-1]
    columns = [solved[v].values[i] for v in ("spectrum", "aod_spectrum", "ozone_transmittance",
                                             "water_vapour_transmittance")]
    assert ["%.3E,%.3E,%.3E,%.3E" % values for values in zip(*columns)] == lines


def test_threads_give_the_same_rows(instrument, raw_day):
    rows, _ = raw_day
    one = varomet.solve_rows(rows, *instrument, threads=1, spectra=False)
    four = varomet.solve_rows(rows, *instrument, threads=4, spectra=False)
    assert one.identical(four)
    assert "spectrum" not in one


def test_a_night_row_and_an_implausible_row_have_no_values(instrument, raw_day):
    rows, _ = raw_day
    night = rows.isel(time=[0, 1]).copy(deep=True)
    night["local_time"].values[0] = np.datetime64("2021-06-16T02:00:00")
    night["ambient_temperature"].values[1] = 80  # degC: quillon's check takes the row as implausible
    solved = varomet.solve_rows(night, *instrument)
    assert not solved["available"].values.any()
    assert np.isnan(solved["irradiance"].values).all() and np.isnan(solved["spectrum"].values).all()
    assert solved["elevation"].values[0] < 0


def truth_columns(lines):
    """simulate_rows' truth from truth-file lines (water there in cm)."""
    fields = [line.split(",") for line in lines]
    v = np.array([[float(x) for x in f[1:]] for f in fields])
    return {"local_time": [f[0] for f in fields], "timezone": v[:, 0], "pressure": v[:, 1], "temperature": v[:, 2],
            "aod_500": v[:, 3], "angstrom_exponent": v[:, 4], "ozone": v[:, 5], "water_vapour": v[:, 6] * 10,
            "cloud_transmittance": v[:, 7]}


def test_simulated_rows_are_varomet_sims(instrument, raw_day):
    """simulate_rows with varomet-sim's noise and seed logs the voltages
    varomet-sim wrote for the same truth, and quillon retrieves that truth
    from noiseless rows."""
    import conftest
    rows, _ = raw_day
    lines = conftest.truth_text().splitlines()[1:]
    # The noise of June 16 follows that of June 15 in the generator's sequence.
    simulated = varomet.simulate_rows(truth_columns(lines), *instrument, noise=0.001, seed=1)
    day = simulated.isel(time=np.flatnonzero(simulated["local_time"].values.astype("datetime64[D]")
                                             == np.datetime64("2021-06-16")))
    assert (day["local_time"].values == rows["local_time"].values).all()
    np.testing.assert_allclose(day["voltages"].values, rows["voltages"].values, rtol=1e-14, atol=0)

    truth = truth_columns([line for line in lines if line.startswith("2021-06-16")])
    clear = varomet.simulate_rows(truth, *instrument)
    solved = varomet.solve_rows(clear, *instrument, spectra=False)
    np.testing.assert_allclose(solved["aod_500"].values, truth["aod_500"], atol=0.005)
    np.testing.assert_allclose(solved["irradiance"].values, clear["true_dni"].values, rtol=0.01)


def test_bad_inputs_are_refused(station, instrument, raw_day):
    folder, _ = station
    rows, _ = raw_day
    calibration, site, tables = instrument
    with pytest.raises(ValueError, match="channels"):
        varomet.solve_rows({**{k: rows[k] for k in rows.variables}, "voltages": rows["voltages"].values[:, :5]},
                           calibration, site, tables)
    with pytest.raises(ValueError, match="another site"):
        varomet.solve_rows(rows, calibration, varomet.Site(latitude=10, longitude=20, altitude=0), tables)
    with pytest.raises(RuntimeError, match="nowhere"):
        varomet.read_calibration(os.path.join(folder, "nowhere.json"))
    with pytest.raises(RuntimeError, match="user_settings.ini"):
        varomet.read_raw_file(os.path.join(folder, "user_settings.ini"), calibration)


def test_rows_no_instrument_can_log_are_refused_naming_row_and_field(instrument, raw_day):
    """NaN, infinite, zero or huge inputs give no all-NaN rows but an error;
    quillon's own implausible rows (a temperature of 80 degC above, the -1
    marks of read_raw_file) still solve to rows without values."""
    rows, _ = raw_day
    cases = [("pressure", np.nan, "row 1: pressure nan kPa"), ("pressure", 0.0, "row 1: pressure 0"),
             ("pressure", 1e308, "row 1: pressure 1e+308"), ("pressure", 1013.0, "pressure 1013"), ("pressure", 30.0, "pressure 30 kPa"),
             ("timezone", np.nan, "row 1: timezone nan h"), ("timezone", 20.0, "timezone 20"),
             ("ambient_temperature", np.inf, "row 1: ambient_temperature inf"),
             ("voltages", 1e308, "row 1, channel 3: voltages 1e+308 mV"),
             ("voltages", -np.inf, "row 1, channel 3: voltages -inf mV")]
    for field, value, message in cases:
        bad = rows.isel(time=[0, 1, 2]).copy(deep=True)
        if field == "voltages":
            bad["voltages"].values[1, 2] = value
        else:
            bad[field].values[1] = value
        with pytest.raises(ValueError, match=message.replace("+", "\\+")):
            varomet.solve_rows(bad, *instrument, spectra=False)
    missing = {k: rows[k].values[:2] for k in rows.variables if k not in ("time", "channel")}
    missing["local_time"] = np.array(["2021-06-16T10:00", "NaT"], dtype="datetime64[ns]")
    with pytest.raises(ValueError, match="row 1: local_time is missing"):
        varomet.solve_rows(missing, *instrument, spectra=False)
    marked = rows.isel(time=[0]).copy(deep=True)
    for field in ("pressure", "ambient_temperature", "internal_temperature", "voltages"):
        marked[field].values[...] = -1
    assert np.isnan(varomet.solve_rows(marked, *instrument, spectra=False)["irradiance"].values).all()
