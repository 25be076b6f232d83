"""Aggregates as exchange files: NetCDF-4 and CSV, each written under a
temporary name in the output folder and renamed when complete."""
import os
import tempfile

import numpy as np


def _replace(path, write):
    """Calls write(temporary path) and renames the result to path; no half-written file is left."""
    folder = os.path.dirname(os.path.abspath(path))
    handle, part = tempfile.mkstemp(prefix="." + os.path.basename(path) + ".", suffix=".part", dir=folder)
    os.close(handle)
    try:
        write(part)
        os.chmod(part, 0o644)
        os.replace(part, path)
    except BaseException:
        if os.path.exists(part):
            os.remove(part)
        raise


def csv_text(agg):
    """The aggregate as CSV text: the period's first date in the aggregate's
    clock, its start and end in UTC (time_bnds, ISO 8601), then one column
    per variable with its unit; empty cells where a value is missing."""
    names = [n for n in agg.data_vars if n != "time_bnds"]
    header = ["Period start (%s)" % agg.attrs.get("day_boundary", "UTC")]
    bounds = "time_bnds" in agg
    if bounds:
        header += ["Start (UTC)", "End (UTC)"]
    header += ["%s (%s)" % (n, agg[n].attrs.get("units", "1")) for n in names]
    lines = [",".join(header)]
    for i, t in enumerate(agg["time"].values):
        if "period" in agg.coords:
            name = str(agg["period"].values[i])
            cells = [name if len(name) == 10 else name + "-01"]
        else:
            cells = [np.datetime_as_string(t, unit="D")]
        if bounds:
            cells += [np.datetime_as_string(b, unit="s") + "Z" for b in agg["time_bnds"].values[i]]
        for n in names:
            v = agg[n].values[i]
            if np.issubdtype(agg[n].dtype, np.integer):
                cells.append("%d" % v)
            else:
                cells.append("" if np.isnan(v) else "%.6g" % v)
        lines.append(",".join(cells))
    return "\n".join(lines) + "\n"


def write_aggregate(agg, stem, formats=("netcdf", "csv")):
    """Writes the aggregate to stem + ".nc" and/or stem + ".csv"; returns the paths written."""
    written = []
    for form in formats:
        if form == "netcdf":
            path = stem + ".nc"
            # Contiguous, uncompressed: a few values per variable, where HDF5's
            # chunk index of a deflated variable would cost some kB each.
            _replace(path, lambda part: agg.to_netcdf(part, engine="netcdf4", format="NETCDF4"))
        elif form == "csv":
            path = stem + ".csv"
            text = csv_text(agg)

            def write(part, text=text):
                with open(part, "w", newline="") as f:
                    f.write(text)
            _replace(path, write)
        else:
            raise ValueError("format %r: netcdf or csv" % (form,))
        written.append(path)
    return written
