"""Small NetCDF files made by code for the readers' tests: day products as
varomet-products writes them (the variables the readers use) and daily
spectra files as the format gives them."""
import datetime
import os

import netCDF4
import numpy as np

EPOCH_UNITS = "seconds since 1970-01-01 00:00:00"
GRID = np.arange(280.0, 4001.0)
DIRECT_SPECTRA = (("direct_normal_spectral_irradiance", "W m-2 nm-1", "Spectral irradiance from 280-4000nm (W/m2/nm)"),
                  ("aod_spectrum", "1", "Aerosol optical depth"), ("ozone_transmittance", "1", "Ozone transmission"),
                  ("water_vapour_transmittance", "1", "Water vapour transmission"))


def utc_seconds(stamp, zone):
    """UTC seconds of a station clock stamp "YYYY-MM-DD hh:mm:ss" at zone hours."""
    local = datetime.datetime.fromisoformat(stamp).replace(tzinfo=datetime.timezone.utc)
    return local.timestamp() - 3600 * zone


def product(path, local_stamps, level="Level 1.0: every retrieval", created="2021-07-01T00:00:00Z", serial="120",
            zone=-7.0, aod=0.1, rows=None, time_dimension="time"):
    """A day product of a few rows at station clock stamps; rows= declares
    a longer time dimension than the values written, time_dimension= puts
    the time variable on another dimension."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with netCDF4.Dataset(path, "w", format="NETCDF4") as nc:
        n = len(local_stamps) if rows is None else rows
        nc.createDimension("time", n)
        if time_dimension != "time":
            nc.createDimension(time_dimension, n)
        nc.set_fill_off()
        # Chunked: a declared length beyond the rows written takes no room.
        chunks = (min(max(n, 1), 1024),)
        time = nc.createVariable("time", "f8", (time_dimension,), chunksizes=chunks)
        time.units = EPOCH_UNITS
        time.calendar = "standard"
        zones = nc.createVariable("time_zone", "f8", ("time",), fill_value=np.nan, chunksizes=chunks)
        zones.units = "h"
        flags = nc.createVariable("quality_flags", "i4", ("time",), chunksizes=chunks)
        value = nc.createVariable("aod_500", "f8", ("time",), fill_value=np.nan, chunksizes=chunks)
        value.units = "1"
        seconds = [utc_seconds(s, zone) for s in local_stamps]
        time[:len(seconds)] = seconds
        zones[:len(seconds)] = zone
        flags[:len(seconds)] = 0
        value[:len(seconds)] = aod
        nc.setncatts({"instrument_serial_number": serial, "time_coverage_start": "x", "date_created": created})
        if level is not None:
            nc.processing_level = level
    return path


def daily_spectra(path, local_stamps, values, zone=-7.0, serial=120, spectra=DIRECT_SPECTRA):
    """A daily spectra file: values[k] the rows x 3721 doubles of the k-th
    spectrum variable, stored as the float32 nearest them; those whose float
    does not print back to the same %.3E listed as exceptions."""
    with netCDF4.Dataset(path, "w", format="NETCDF4") as nc:
        nc.Conventions = "CF-1.8"
        nc.title = "Varomet spectra"
        nc.instrument_serial_number = str(serial)
        nc.spectrum_variables = " ".join(s[0] for s in spectra)
        nc.createDimension("time", None)
        nc.createDimension("wavelength", len(GRID))
        nc.createDimension("exception", None)
        w = nc.createVariable("wavelength", "f8", ("wavelength",))
        w.setncatts({"units": "nm", "standard_name": "radiation_wavelength", "long_name": "wavelength"})
        w[:] = GRID
        t = nc.createVariable("time", "f8", ("time",))
        t.setncatts({"units": EPOCH_UNITS, "standard_name": "time", "calendar": "standard",
                     "long_name": "time of the measurement (UTC)"})
        z = nc.createVariable("time_zone", "f8", ("time",))
        z.setncatts({"units": "hours", "long_name": "offset of the station clock from UTC"})
        t[:] = [utc_seconds(s, zone) for s in local_stamps]
        z[:] = np.full(len(local_stamps), zone)
        exceptions = []
        for k, (name, units, header) in enumerate(spectra):
            v = nc.createVariable(name, "f4", ("time", "wavelength"), chunksizes=(60, len(GRID)), shuffle=True,
                                  zlib=True, complevel=4)
            v.setncatts({"units": units, "long_name": name.replace("_", " "), "csv_header": header})
            with np.errstate(over="ignore"):
                stored = np.asarray(values[k], dtype=np.float32)
            v[:] = stored
            original = np.asarray(values[k], dtype=float)
            differs = np.char.mod("%.3E", stored.astype(float)) != np.char.mod("%.3E", original)
            exceptions += [(i, j, k, original[i, j]) for i, j in zip(*np.nonzero(differs))]
        for name, kind in (("exception_time_index", "i4"), ("exception_wavelength_index", "i2"),
                           ("exception_variable", "i1"), ("exception_value", "f8")):
            nc.createVariable(name, kind, ("exception",))
        for e, (i, j, k, value) in enumerate(exceptions):
            nc["exception_time_index"][e] = i
            nc["exception_wavelength_index"][e] = j
            nc["exception_variable"][e] = k
            nc["exception_value"][e] = value
    return path


def spectrum_csv(path, columns, header=None):
    """A spectrum CSV as quillon prints it: %.3E, the catalogue's headers."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    header = header or [s[2] for s in DIRECT_SPECTRA[:len(columns)]]
    with open(path, "w") as f:
        f.write(",".join(header) + "\n")
        for values in zip(*columns):
            f.write(",".join("%.3E" % v for v in values) + "\n")
    return path
