#!/usr/bin/env python3
"""Packs a station's spectrum CSVs into daily spectra files, as quillon
writes them when user_settings.ini says "DailySpectraFile <1>" (one
NetCDF-4 file per station-day beside the per-row date folders; see the
products' reading/daily_spectra.h): a fixture for the products' reader and
for measuring it.

    daily_spectra_fixture.py STATION [--remove-csv]

Written with the netCDF4 module, independently of the C++ reader: rows in
clock-time order along an unlimited time dimension (UTC seconds and the
time zone of the day's summary), float32 of each printed value, chunks of
60 rows with shuffle and deflate, the exception variables for values whose
float does not print back the same.
"""
import csv
import datetime
import glob
import os
import sys

import netCDF4
import numpy as np

# The spectrum columns by their CSV header: NetCDF name, units, long name,
# CF standard name (the column catalogue's entries).
COLUMNS = {
    "direct": [
        ("direct_normal_spectral_irradiance", "W m-2 nm-1", "direct normal spectral irradiance", ""),
        ("aod_spectrum", "1", "spectral aerosol optical depth",
         "atmosphere_optical_thickness_due_to_ambient_aerosol_particles"),
        ("ozone_transmittance", "1", "direct-beam transmittance of ozone", ""),
        ("water_vapour_transmittance", "1", "direct-beam transmittance of water vapour", ""),
        ("rayleigh_transmittance", "1", "direct-beam transmittance of Rayleigh scattering", ""),
    ],
    "global": [
        ("global_horizontal_spectral_irradiance", "W m-2 nm-1", "global horizontal spectral irradiance",
         "surface_downwelling_radiative_flux_per_unit_wavelength_in_air"),
    ],
}
GRID = 3721


def time_zones(station, kind, serial):
    """Clock time stamp -> time zone (hours) from the daily summaries."""
    zones = {}
    pattern = os.path.join(station, "Processed Data", kind, "daily summary files", "*_VMET_Data_SN%d.csv" % serial)
    for path in glob.glob(pattern):
        with open(path, newline="") as f:
            for row in csv.DictReader(f):
                zones[row["Time stamp"]] = float(row["Time zone (hr)"])
    return zones


def serial_of(station):
    name = os.path.basename(glob.glob(os.path.join(station, "VMET_Calibration_SN*.json"))[0])
    return int(name[len("VMET_Calibration_SN"):-len(".json")])


def write_day(path, kind, serial, rows):
    """rows: [(utc seconds, zone hours, header, values (GRID x columns))] in time order."""
    header = rows[0][2]
    columns = COLUMNS[kind][:len(header)]
    with netCDF4.Dataset(path, "w", format="NETCDF4") as nc:
        nc.Conventions = "CF-1.8"
        nc.title = "spectra of one station-day"
        nc.instrument_serial_number = str(serial)
        nc.spectrum_variables = " ".join(c[0] for c in columns)
        nc.createDimension("time", None)
        nc.createDimension("wavelength", GRID)
        nc.createDimension("exception", None)
        w = nc.createVariable("wavelength", "f8", ("wavelength",))
        w.units, w.standard_name, w.long_name = "nm", "radiation_wavelength", "wavelength"
        w[:] = np.arange(280, 4001, dtype=float)
        t = nc.createVariable("time", "f8", ("time",))
        t.units, t.standard_name, t.calendar = "seconds since 1970-01-01 00:00:00", "time", "standard"
        t.long_name = "time of the measurement (UTC)"
        z = nc.createVariable("time_zone", "f8", ("time",))
        z.units, z.long_name = "hours", "offset of the station clock from UTC"
        data = []
        for c, (name, units, long_name, standard) in enumerate(columns):
            v = nc.createVariable(name, "f4", ("time", "wavelength"), chunksizes=(60, GRID), shuffle=True, zlib=True)
            v.units, v.long_name = units, long_name
            if standard:
                v.standard_name = standard
            v.csv_header = header[c]
            data.append(v)
        ex = [nc.createVariable("exception_time_index", "i4", ("exception",)),
              nc.createVariable("exception_wavelength_index", "i2", ("exception",)),
              nc.createVariable("exception_variable", "i1", ("exception",)),
              nc.createVariable("exception_value", "f8", ("exception",))]
        t[:] = np.array([r[0] for r in rows])
        z[:] = np.array([r[1] for r in rows])
        exceptions = []
        tiny = np.finfo(np.float32).tiny
        for c, v in enumerate(data):
            doubles = np.array([r[3][:, c] for r in rows])
            values = doubles.astype(np.float32)
            # Values whose float does not print back the same: beyond float's
            # range (NaN, infinities, below its normal numbers).
            odd = ~np.isfinite(values) | ((np.abs(doubles) < tiny) & (doubles != 0))
            for i, j in zip(*np.nonzero(odd)):
                exceptions.append((i, j, c, doubles[i, j]))
            v[:] = values
        if exceptions:
            for k, column in enumerate(zip(*exceptions)):
                ex[k][:] = np.array(column)


def pack(station, remove_csv=False, leave_out=()):
    """Writes the daily spectra files of every day's CSVs (but those named in
    leave_out, which stay CSVs); returns their paths."""
    serial = serial_of(station)
    kind = "Direct" if serial < 1000 else "Global"
    zones = time_zones(station, kind, serial)
    spectra = os.path.join(station, "Processed Data", kind, "spectra")
    days = {}
    for path in sorted(glob.glob(os.path.join(spectra, "*", "*_VMET_Spectrum_SN*.csv"))):
        if os.path.basename(path) in leave_out:
            continue
        stamp = datetime.datetime.strptime(os.path.basename(path)[:19], "%Y-%m-%d_%H-%M-%S")
        clock = stamp.strftime("%Y-%m-%d %H:%M:%S")
        zone = zones[clock]
        utc = (stamp - datetime.datetime(1970, 1, 1)).total_seconds() - 3600 * zone
        with open(path) as f:
            header = f.readline().strip().split(",")
            values = np.array(f.read().replace("\n", ",").strip(",").split(","), dtype=float)
        days.setdefault(stamp.strftime("%Y-%m-%d"), []).append(
            (utc, zone, header, values.reshape(GRID, len(header)), path))
    written = []
    for date, rows in sorted(days.items()):
        rows.sort(key=lambda r: r[0])
        serial_text = ("%03d" if kind == "Direct" else "%04d") % serial
        out = os.path.join(spectra, "%s_VMET_Spectra_SN%s.nc" % (date, serial_text))
        write_day(out, kind.lower(), serial, [r[:4] for r in rows])
        written.append(out)
        if remove_csv:
            for r in rows:
                os.remove(r[4])
    return written


if __name__ == "__main__":
    for p in pack(sys.argv[1], "--remove-csv" in sys.argv[2:]):
        print(p)
