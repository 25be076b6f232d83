"""varomet: the Varomet solar spectral irradiance meter's data in Python.

Reading and aggregating the NetCDF day products of varomet-products:

    open_station(folder, level=None)       one xarray Dataset over many days
    read_spectra(station, day)             a day's spectra (daily file or CSVs)
    aggregate(ds, "daily"|"monthly", day="local"|"utc")
                                           mean, median, std and count of the
                                           screened rows per day or month
    write_aggregate(agg, stem)             the aggregate as NetCDF and CSV
    aod_at(ds, nm), aod_by_wavelength(ds)  AOD at any wavelength; the aod_<nm>
                                           variables along aod_wavelength

quillon's row solver and the instrument simulator on numpy arrays:

    open_instrument(station_folder)        calibration, site, reference tables
    read_raw_file(path, calibration)       a raw data file as a Dataset
    solve_rows(rows, calibration, site, tables)
    simulate_rows(truth, calibration, site, tables)

Units throughout: AOD and Angstrom exponent 1, ozone DU, precipitable water
mm, irradiance W m-2, spectral irradiance W m-2 nm-1, wavelength nm, pressure
kPa, temperature degC, humidity %, angles degrees. `time` is UTC,
`local_time` the site's standard (clock) time, time + timezone hours.
"""
from ._core import version as __version__
from .aerosol import (AERONET_WAVELENGTHS, AGGREGATE_WAVELENGTHS, aod_at, aod_by_wavelength, angstrom_exponent,
                      with_aeronet_aod)
from .aggregate import aggregate
from .exchange import write_aggregate
from .solver import (Calibration, ReferenceTables, Site, load_tables, open_instrument, read_calibration,
                     read_raw_file, read_site, simulate_rows, solve_rows)
from .day_products import open_station, screened
from .spectra import read_spectra

__all__ = [
    "AERONET_WAVELENGTHS", "AGGREGATE_WAVELENGTHS", "Calibration", "ReferenceTables", "Site", "aggregate",
    "angstrom_exponent", "aod_at", "aod_by_wavelength", "with_aeronet_aod",
    "load_tables", "open_instrument", "open_station", "read_calibration", "read_raw_file", "read_site", "read_spectra",
    "screened", "simulate_rows", "solve_rows", "write_aggregate", "__version__",
]
