"""AOD in the package's datasets: one variable per wavelength, aod_<nm> (1),
in open_station's and solve_rows' datasets alike, and the wavelengths other
networks publish.

AOD at the wavelengths other networks publish comes from each row's
retrieved AOD (the aod_<nm> variables: 368, 412, 500, 675, 862 and 1024 nm),
interpolated linearly in ln AOD against ln wavelength between the two
retrieved wavelengths around it (the Angstrom law between them). None of
440, 500, 675, 870 and 1020 nm lies outside 368-1024 nm, so this step never
extrapolates; but the retrieved values at 368, 412 and 1024 nm are the
retrieval's own extrapolation beyond the aerosol channels (420-880 nm), so
AOD(440) (between 412 and 500 nm) and AOD(1020) (between 862 and 1024 nm)
lean on it. A row whose AOD is not positive at either neighbour has no
interpolated value (NaN).
"""
import re

import numpy as np
import xarray as xr

from .columns import column

# nm: the wavelengths of the aggregates (AERONET's and GAW-PFR's common set).
AGGREGATE_WAVELENGTHS = (440, 500, 675, 870, 1020)
# nm: AERONET's standard AOD wavelengths, given as aod_<nm> variables in
# the datasets (interpolated where not retrieved).
AERONET_WAVELENGTHS = (440, 675, 870, 1020)
# nm: the Angstrom exponent's pair.
ANGSTROM_PAIR = (440, 870)

_AOD_VARIABLE = re.compile(r"^aod_(\d+)$")
# The attribute that marks an aod_<nm> variable interpolated here, not retrieved.
INTERPOLATED = "interpolated_from"


def _retrieved_aod(ds):
    """(wavelengths in nm, rows x wavelengths array) of the aod_<nm> variables."""
    found = sorted((int(m.group(1)), name) for name in ds.data_vars
                   if (m := _AOD_VARIABLE.match(name)) and ds[name].dims == ("time",)
                   and INTERPOLATED not in ds[name].attrs)
    if len(found) < 2:
        return np.array([]), np.empty((ds.sizes["time"], 0))
    return (np.array([w for w, _ in found], dtype=float),
            np.column_stack([ds[name].values.astype(float) for _, name in found]))


def aod_at(ds, wavelength):
    """AOD (1) of every row at wavelength (nm), log-log between the retrieved
    wavelengths around it; at a retrieved wavelength, its value. Beyond the
    retrieved range the two outermost values are extrapolated (the retrieved
    range 368-1024 nm holds every wavelength of AGGREGATE_WAVELENGTHS)."""
    wavelengths, aod = _retrieved_aod(ds)
    if len(wavelengths) == 0:
        raise KeyError("the dataset holds no spectral AOD (aod_<nm> variables): not a direct instrument's products")
    exact = np.flatnonzero(wavelengths == wavelength)
    if len(exact):
        return aod[:, exact[0]].copy()
    upper = int(np.clip(np.searchsorted(wavelengths, wavelength), 1, len(wavelengths) - 1))
    w1, w2 = wavelengths[upper - 1], wavelengths[upper]
    t1, t2 = aod[:, upper - 1], aod[:, upper]
    with np.errstate(divide="ignore", invalid="ignore"):
        ok = (t1 > 0) & (t2 > 0)
        slope = np.log(t2 / t1) / np.log(w2 / w1)
        value = t1 * np.exp(slope * np.log(wavelength / w1))
    return np.where(ok, value, np.nan)


def angstrom_exponent(ds, pair=ANGSTROM_PAIR):
    """The Angstrom exponent (1) of every row between the pair of wavelengths
    (nm, 440-870 by default): -ln(AOD1 / AOD2) / ln(w1 / w2)."""
    w1, w2 = pair
    t1, t2 = aod_at(ds, w1), aod_at(ds, w2)
    with np.errstate(divide="ignore", invalid="ignore"):
        alpha = -np.log(t1 / t2) / np.log(w1 / w2)
    return np.where((t1 > 0) & (t2 > 0), alpha, np.nan)


def aod_attributes(wavelength):
    """units, long_name, standard_name and wavelength of an aod_<nm> variable."""
    aod = column("aod_500")
    return {"units": aod["unit"], "long_name": "aerosol optical depth at %g nm" % wavelength,
            "standard_name": aod["standard_name"], "radiation_wavelength": float(wavelength),
            "radiation_wavelength_units": "nm"}


def with_aeronet_aod(ds):
    """ds with aod_440, aod_870 and aod_1020 (1) where the retrieval gives no
    such variable: aod_at's log-log interpolation between the retrieved
    neighbours, marked by an interpolated_from attribute naming them. A
    dataset without spectral AOD (a global instrument's) comes back as it is."""
    wavelengths, _ = _retrieved_aod(ds)
    if len(wavelengths) == 0:
        return ds
    ds = ds.copy()
    for w in AERONET_WAVELENGTHS:
        name = "aod_%d" % w
        if name in ds:
            continue
        upper = int(np.clip(np.searchsorted(wavelengths, w), 1, len(wavelengths) - 1))
        attrs = aod_attributes(w)
        attrs[INTERPOLATED] = "aod_%d aod_%d" % (wavelengths[upper - 1], wavelengths[upper])
        attrs["comment"] = "interpolated linearly in ln AOD against ln wavelength (the Angstrom law) between the " \
                           "retrieved AOD at %d and %d nm" % (wavelengths[upper - 1], wavelengths[upper])
        ds[name] = ("time", aod_at(ds, w), attrs)
    return ds


def aod_by_wavelength(ds):
    """The retrieved AOD (1) as one DataArray over (time, aod_wavelength in
    nm): the layout of solve_rows' former `aod` variable, built from the
    aod_<nm> variables (the interpolated ones left out)."""
    wavelengths, values = _retrieved_aod(ds)
    if len(wavelengths) == 0:
        raise KeyError("the dataset holds no spectral AOD (aod_<nm> variables): not a direct instrument's data")
    return xr.DataArray(values, dims=("time", "aod_wavelength"),
                        coords={"time": ds["time"], "aod_wavelength": ("aod_wavelength", wavelengths,
                                                                       {"units": "nm"})},
                        attrs={"units": column("aod_500")["unit"], "long_name": "aerosol optical depth"},
                        name="aod")
