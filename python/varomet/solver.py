"""quillon's row solver and the instrument simulator on arrays.

The solver takes raw rows as the instrument logs them and returns, for each,
what a batch run of quillon computes for it (the same row drivers, the same
checks, the same numbers), as an xarray Dataset. The simulator turns a true
atmosphere into the raw rows the instrument would log; its output is itself
a set of raw rows for solve_rows.
"""
import glob
import os

import numpy as np
import xarray as xr

from . import _core
from ._core import Calibration, ReferenceTables, Site  # noqa: F401 (re-exported by the package)
from .aerosol import aod_attributes, with_aeronet_aod
from .columns import COLUMNS, SUMMARY_AOD_WAVELENGTHS, attributes, column
# nm: the spectral grid.
WAVELENGTHS = np.arange(280, 4001)

_RAW_UNITS = {
    "timezone": ("h", "offset of the site clock from UTC (local = UTC + offset)"),
    "pressure": ("kPa", "ambient air pressure"),
    "ambient_temperature": ("degC", "ambient air temperature"),
    "internal_temperature": ("degC", "temperature inside the instrument"),
    "ambient_humidity": ("%", "ambient relative humidity"),
    "internal_humidity": ("%", "relative humidity inside the instrument (global instrument)"),
    "voltages": ("mV", "channel voltages"),
}


def read_calibration(path):
    """The calibration file VMET_Calibration_SN<serial>.json, checked as quillon checks it."""
    return _core.read_calibration(os.fspath(path))


def read_site(path):
    """The site (latitude and longitude in degrees north and east, altitude in m) of a user_settings.ini."""
    return _core.read_site(os.fspath(path))


def load_tables(path, site, calibration):
    """atmParam.data loaded for the site and the calibration's kind of instrument (about 6 MB; load once)."""
    return _core.load_tables(os.fspath(path), site, calibration)


def open_instrument(station_folder):
    """(calibration, site, tables) of a station folder as quillon reads it: its one
    VMET_Calibration_SN*.json, user_settings.ini and atmParam.data."""
    found = glob.glob(os.path.join(glob.escape(os.fspath(station_folder)), "VMET_Calibration_SN*.json"))
    if len(found) != 1:
        raise FileNotFoundError("expected exactly one VMET_Calibration_SN*.json in %s, found %d"
                                % (station_folder, len(found)))
    calibration = read_calibration(found[0])
    site = read_site(os.path.join(station_folder, "user_settings.ini"))
    return calibration, site, load_tables(os.path.join(station_folder, "atmParam.data"), site, calibration)


def _times(local_ns, timezone):
    local = np.asarray(local_ns, dtype=np.int64).view("datetime64[ns]")
    utc = local - (np.asarray(timezone, dtype=float) * 3600e9).round().astype("timedelta64[ns]")
    return {"time": ("time", utc), "local_time": ("time", local)}


def _raw_dataset(raw, calibration):
    ds = xr.Dataset(coords=_times(raw["time"], raw["timezone"]))
    ds = ds.assign_coords(channel=np.arange(1, raw["voltages"].shape[1] + 1))
    for name, (units, long_name) in _RAW_UNITS.items():
        ds[name] = (("time", "channel") if name == "voltages" else ("time",), raw[name],
                    {"units": units, "long_name": long_name})
    ds.attrs["instrument_serial_number"] = str(calibration.serial_number)
    return ds


def read_raw_file(path, calibration):
    """A raw data file (<date>_VMET_Raw_Data_SN<serial>.csv) as a Dataset of raw
    rows, each after quillon's plausibility check (an implausible row holds -1
    in its pressure, temperatures and voltages). Dimensions time (UTC, with
    local_time the site clock) and channel (voltages, mV)."""
    return _raw_dataset(_core.read_raw_file(os.fspath(path), calibration), calibration)


def _local_ns(rows):
    local = rows["local_time"]
    local = np.asarray(getattr(local, "values", local))
    if np.issubdtype(local.dtype, np.datetime64):
        return local.astype("datetime64[ns]").view(np.int64)
    return np.array([np.datetime64(str(t), "ns") for t in local]).view(np.int64)


def _column(rows, name, n, default=None):
    if name not in rows:
        if default is None:
            raise KeyError("the rows have no %r" % name)
        return np.full(n, default, dtype=float)
    return np.asarray(getattr(rows[name], "values", rows[name]), dtype=float)


# Bounds of the raw fields beyond which a row cannot be a reading (a unit
# mistake, a broken sensor's code, NaN): refused before solving, where
# quillon would give the row no result and no word why. They are the bounds
# quillon's batch::SolveRawRows refuses a row by, checked here first so that
# the error names the row and the field. -1, the mark of an implausible row
# that read_raw_file hands on, stays accepted, and within the bounds
# quillon's own plausibility test decides as in a batch run (temperatures
# -49 to 65 degC, voltages neither negative nor above the logger's range).
# kPa, exclusive: the plausibility test's range; a pressure in hPa (830-1085)
# or Pa falls outside.
MIN_PRESSURE_KPA, MAX_PRESSURE_KPA = 30.0, 110.0
# h: every time zone on Earth lies within UTC-12 and UTC+14.
MIN_ZONE_H, MAX_ZONE_H = -12.0, 14.0
# mV: ten times the logger's 10 V range; a value beyond is no voltage at all.
MAX_VOLTAGE_MV = 1.0e5
# degC and %: far outside any sensor's range.
MAX_ABS_TEMPERATURE_C = 1000.0
MAX_ABS_HUMIDITY = 1000.0


def _check_field(name, values, low, high, unit, marker=None):
    """ValueError naming the first row whose value of name is not finite or
    lies outside [low, high] (marker, quillon's -1, excepted)."""
    values = np.asarray(values, dtype=float)
    ok = np.isfinite(values) & (values >= low) & (values <= high)
    if marker is not None:
        ok |= values == marker
    bad = np.argwhere(~ok)
    if bad.size:
        where = tuple(int(i) for i in bad[0])
        row = "row %d" % where[0] + (", channel %d" % (where[1] + 1) if len(where) > 1 else "")
        raise ValueError("%s: %s %g %s is not a value the instrument can log (%g to %g %s%s)"
                         % (row, name, float(values[where]), unit, low, high, unit,
                            "; -1 marks an implausible row" if marker is not None else ""))


def check_raw_rows(local_ns, fields, voltages):
    """Refuses rows no instrument can log, naming the row and the field:
    a missing time (NaT), a value that is not finite, a pressure outside
    30-110 kPa, a time zone beyond UTC-12..+14, a voltage beyond
    MAX_VOLTAGE_MV (-1 marks an implausible row and passes)."""
    missing = np.flatnonzero(np.asarray(local_ns) == np.iinfo(np.int64).min)
    if missing.size:
        raise ValueError("row %d: local_time is missing (NaT)" % missing[0])
    _check_field("timezone", fields["timezone"], MIN_ZONE_H, MAX_ZONE_H, "h")
    pressure = np.asarray(fields["pressure"], dtype=float)
    _check_field("pressure", pressure, np.nextafter(MIN_PRESSURE_KPA, 111.0), np.nextafter(MAX_PRESSURE_KPA, 0.0),
                 "kPa", marker=-1.0)
    for name in ("ambient_temperature", "internal_temperature"):
        _check_field(name, fields[name], -MAX_ABS_TEMPERATURE_C, MAX_ABS_TEMPERATURE_C, "degC")
    for name in ("ambient_humidity", "internal_humidity"):
        _check_field(name, fields[name], -MAX_ABS_HUMIDITY, MAX_ABS_HUMIDITY, "%")
    _check_field("voltages", voltages, -MAX_VOLTAGE_MV, MAX_VOLTAGE_MV, "mV")


def solve_rows(rows, calibration, site, tables, threads=None, spectra=True):
    """Solves raw rows with quillon's row drivers; equal to a batch run of quillon.

    rows         a mapping (read_raw_file's or simulate_rows' Dataset, a dict of
                 arrays) with local_time (the site clock, datetime64 or text
                 "YYYY-MM-DD hh:mm:ss"), timezone (h), pressure (kPa),
                 ambient_temperature and internal_temperature (degC),
                 ambient_humidity and internal_humidity (%, 0 when left out)
                 and voltages (rows x 6 direct / 9 global, mV).
    calibration  read_calibration(...); site: Site or read_site(...);
    tables       load_tables(...) for that site and calibration.
    threads      worker threads (None or 0: one per CPU the process may use,
                 its affinity mask lowered to its cgroup CPU quota; 1: the
                 calling thread). The GIL is released while rows are solved.
    spectra      False leaves out the (time, wavelength) variables.

    Returns a Dataset over time (UTC; local_time the site clock): available
    (the row produced a spectrum), solar elevation and azimuth (degrees),
    irradiance (DNI for the direct instrument, GHI for the global one,
    280-4000 nm) and irradiance_1200 (280-1200 nm), W m-2; direct only:
    ozone (DU), water_vapour (mm), aod_368, aod_412, aod_500, aod_675,
    aod_862, aod_1024 (1, retrieved) and aod_440, aod_870, aod_1020
    (interpolated: with_aeronet_aod), as open_station gives them
    (aod_by_wavelength stacks them along aod_wavelength); currents (time x channel: uA direct, nA global);
    with spectra: spectrum (W m-2 nm-1), and direct aod_spectrum,
    ozone_transmittance, water_vapour_transmittance (1). NaN where quillon
    writes -1: no spectrum, or retrievals its clearness screen rejected.
    A row no instrument can log (NaN or infinite values, a pressure outside
    30-110 kPa other than -1, a time zone beyond UTC-12..+14, voltages
    beyond 1e5 mV; see check_raw_rows) raises ValueError naming the row and
    the field. A row whose driver fails, or that quillon's own checks
    refuse, raises RuntimeError naming the row, as a batch run stops there.
    """
    local = _local_ns(rows)
    n = len(local)
    fields = {name: _column(rows, name, n, default) for name, default in (
        ("timezone", None), ("pressure", None), ("ambient_temperature", None), ("internal_temperature", None),
        ("ambient_humidity", 0.0), ("internal_humidity", 0.0))}
    timezone = fields["timezone"]
    voltages = np.asarray(getattr(rows["voltages"], "values", rows["voltages"]), dtype=float).reshape(n, -1)
    check_raw_rows(local, fields, voltages)
    solved = _core.solve_rows(local, timezone, fields["pressure"], fields["ambient_temperature"],
                              fields["internal_temperature"], fields["ambient_humidity"], fields["internal_humidity"],
                              voltages, calibration, site, tables, int(threads or 0), bool(spectra))
    direct = calibration.kind == "direct"
    ds = xr.Dataset(coords=_times(local, timezone))
    ds = ds.assign_coords(channel=("channel", np.asarray(calibration.channels, dtype=float),
                                   {"units": "nm", "long_name": "channel centre wavelength"}))
    irradiance = "direct normal irradiance" if direct else "global horizontal irradiance"
    ds["available"] = ("time", solved["available"], {"long_name": "the row produced a spectrum"})
    ds["elevation"] = ("time", solved["elevation"], attributes("solar_elevation", standard_name=False))
    ds["azimuth"] = ("time", solved["azimuth"], {"units": column("solar_azimuth")["unit"],
                                                 "long_name": "solar azimuth, clockwise from north"})
    ds["irradiance"] = ("time", solved["irradiance"], {"units": "W m-2", "long_name": irradiance + ", 280-4000 nm"})
    ds["irradiance_1200"] = ("time", solved["irradiance_1200"],
                             {"units": "W m-2", "long_name": irradiance + ", 280-1200 nm"})
    current_unit = next(c["unit"] for c in COLUMNS if c["variable"] == "current_1"
                        and c["instruments"] == calibration.kind)
    ds["currents"] = (("time", "channel"), solved["currents"], {"units": current_unit, "long_name": "photodiode current"})
    if direct:
        ds["ozone"] = ("time", solved["ozone"], attributes("ozone", standard_name=False))
        ds["water_vapour"] = ("time", solved["water"], attributes("water_vapour", standard_name=False))
        # One variable per wavelength, as the day products (open_station) hold AOD.
        for k, w in enumerate(SUMMARY_AOD_WAVELENGTHS):
            ds["aod_%d" % w] = ("time", np.asarray(solved["aod"])[:, k], aod_attributes(w))
        ds = with_aeronet_aod(ds)
    if spectra:
        ds = ds.assign_coords(wavelength=("wavelength", WAVELENGTHS.astype(float), {"units": "nm"}))
        ds["spectrum"] = (("time", "wavelength"), solved["spectrum"],
                          {"units": "W m-2 nm-1", "long_name": "spectral " + irradiance})
        for name, long_name in (("aod_spectrum", "spectral aerosol optical depth"),
                                ("ozone_transmittance", "direct-beam transmittance of ozone"),
                                ("water_vapour_transmittance", "direct-beam transmittance of water vapour")):
            if name in solved:
                ds[name] = (("time", "wavelength"), solved[name], {"units": "1", "long_name": long_name})
    ds.attrs.update(instrument_serial_number=str(calibration.serial_number), program_version=_core.version)
    return ds


def simulate_rows(truth, calibration, site, tables, noise=0.0, seed=1, spectra=False):
    """The rows the instrument would log under a true atmosphere (varomet-sim's physics).

    truth   a mapping of arrays: local_time (site clock, datetime64 or text),
            timezone (h), pressure (kPa), temperature (ambient, degC),
            aod_500 (1), angstrom_exponent (1: AOD = beta (lambda/1 um)^-alpha),
            ozone (DU), water_vapour (mm), and cloud_transmittance (1, clear
            when left out).
    noise   relative standard deviation of the logged currents (sunlit rows),
            from a generator seeded with seed, as varomet-sim --noise --seed.

    Returns a Dataset of raw rows (the variables read_raw_file gives; pass it
    to solve_rows) with the truth the rows came from: elevation (degrees),
    sunlit, true_currents (uA / nA, without noise), true_dni and true_ghi
    (W m-2, 280-4000 nm; NaN at night, ghi only for the global instrument),
    and with spectra true_dni_spectrum / true_ghi_spectrum (W m-2 nm-1).
    """
    local = _local_ns(truth)
    n = len(local)
    simulated = _core.simulate_rows(local, _column(truth, "timezone", n), _column(truth, "pressure", n),
                                    _column(truth, "temperature", n), _column(truth, "aod_500", n),
                                    _column(truth, "angstrom_exponent", n), _column(truth, "ozone", n),
                                    _column(truth, "water_vapour", n), _column(truth, "cloud_transmittance", n, 1.0),
                                    calibration, site, tables, float(noise), int(seed), bool(spectra))
    ds = _raw_dataset(simulated["raw"], calibration)
    ds["elevation"] = ("time", simulated["elevation"], {"units": "degree", "long_name": "solar elevation angle"})
    ds["sunlit"] = ("time", simulated["sunlit"], {"long_name": "the sun is above the horizon"})
    ds["true_currents"] = (("time", "true_channel"), simulated["currents"],
                           {"units": "uA" if calibration.kind == "direct" else "nA",
                            "long_name": "photodiode currents of the truth, without noise"})
    ds = ds.assign_coords(true_channel=("true_channel", np.asarray(calibration.channels, dtype=float),
                                        {"units": "nm"}))
    ds["true_dni"] = ("time", simulated["dni"], {"units": "W m-2", "long_name": "true direct normal irradiance"})
    ds["true_ghi"] = ("time", simulated["ghi"], {"units": "W m-2", "long_name": "true global horizontal irradiance"})
    if spectra:
        ds = ds.assign_coords(wavelength=("wavelength", WAVELENGTHS.astype(float), {"units": "nm"}))
        ds["true_dni_spectrum"] = (("time", "wavelength"), simulated["dni_spectrum"], {"units": "W m-2 nm-1"})
        if "ghi_spectrum" in simulated:
            ds["true_ghi_spectrum"] = (("time", "wavelength"), simulated["ghi_spectrum"], {"units": "W m-2 nm-1"})
    return ds
