"""The columns of quillon's outputs as the C++ column catalogue holds them
(src/outputs/column_catalogue.h): the writers, varomet-products and this
package name and describe them from the one catalogue.

    COLUMNS                  one dict per column: header, file ("summary" or
                             "spectrum"), instruments ("both", "direct",
                             "global"), unit (UDUNITS-2), minus_one (what
                             quillon's -1 means there), variable (NetCDF),
                             long_name, standard_name (CF, "" for none),
                             coverage_content_type (ACDD)
    SUMMARY_AOD_WAVELENGTHS  nm of the summary's and the products' AOD columns
    column(variable)         the column of a NetCDF variable name
"""
from . import _core

COLUMNS = tuple(_core.columns())
SUMMARY_AOD_WAVELENGTHS = tuple(int(w) for w in _core.summary_aod_wavelengths)


def column(variable):
    """The catalogue's column whose products' NetCDF variable is variable (aod_500, ozone, water_vapour ...)."""
    for c in COLUMNS:
        if c["variable"] == variable:
            return c
    raise KeyError("no column of quillon's outputs is the variable %r" % (variable,))


def attributes(variable, standard_name=True):
    """units, long_name (and standard_name where CF has one) of a variable, as the products write them."""
    c = column(variable)
    attrs = {"units": c["unit"], "long_name": c["long_name"]}
    if standard_name and c["standard_name"]:
        attrs["standard_name"] = c["standard_name"]
    return attrs
