"""Opening the NetCDF files the package reads, safely: found without
following links, opened without blocking, and checked against stated bounds
before any data is read.

A FIFO or a device named like a NetCDF file would block the HDF5 library's
open, a link could lead anywhere (three links to "." make a recursive walk
endless), and a file of a few kB may declare a dimension of 300 million rows
that xarray then allocates whole. So a file is opened here by descriptor
(O_NONBLOCK | O_NOFOLLOW, then fstat says it is a regular file) and handed
to the library as /proc/self/fd/<n>, which is that very file. A damaged
HDF5 file can make the library crash or loop on its header, so a child
process reads the header first. The dimensions are compared with the
bounds below before a value is read. Every failure is a ValueError (or
OSError) whose text names the file.
"""
import contextlib
import os
import re
import resource
import select
import shutil
import signal
import stat
import subprocess

import netCDF4
import numpy as np

# One day's file at most one row a second: quillon's time stamps are whole
# seconds of the station clock, and a day file holds one clock day.
MAX_DAY_ROWS = 86400
# The spectral grid, 280-4000 nm at 1 nm, is the longest other dimension of
# the day products and the daily spectra files.
GRID_LENGTH = 3721
MAX_OTHER_DIMENSION = GRID_LENGTH
# (time, wavelength) is the most a variable of these files spans.
MAX_VARIABLE_DIMENSIONS = 2
# Time stamps as far as numpy's datetime64[ns] and the instrument's era
# allow: 1900-01-01 to 2200-01-01 UTC, in seconds since 1970.
EARLIEST_TIME_S = -2208988800.0
LATEST_TIME_S = 7258118400.0

# CF time units: "<unit> since <date>[ <time>][ <zone>]", UTC only.
_TIME_UNITS = re.compile(r"^\s*(seconds?|minutes?|hours?|days?)\s+since\s+(\d{4}-\d{1,2}-\d{1,2})"
                         r"(?:[ T](\d{1,2}:\d{2}(?::\d{2}(?:\.\d*)?)?))?\s*(?:Z|UTC|[+-]0{1,2}:?0{0,2})?\s*$")
_UNIT_SECONDS = {"second": 1.0, "minute": 60.0, "hour": 3600.0, "day": 86400.0}


def regular_files(top, suffix):
    """Every regular file whose name ends with suffix in top and its
    subfolders, sorted; no link is followed (to a file or a folder) and
    FIFOs, sockets and devices are passed over. top itself may be a link."""
    found = []
    pending = [os.fspath(top)]
    while pending:
        folder = pending.pop()
        try:
            with os.scandir(folder) as entries:
                for entry in entries:
                    if entry.is_dir(follow_symlinks=False):
                        pending.append(entry.path)
                    elif entry.name.endswith(suffix) and entry.is_file(follow_symlinks=False):
                        found.append(entry.path)
        except OSError:
            continue  # a folder that vanished or may not be read holds nothing to read
    return sorted(found)


@contextlib.contextmanager
def opened_regular(path):
    """A read-only descriptor of path, opened without blocking and without
    following a link at its last component, and checked to be a regular file."""
    try:
        fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK | os.O_NOFOLLOW | os.O_CLOEXEC)
    except OSError as e:
        if e.errno == 40:  # ELOOP: the name is a link
            raise ValueError("%s: a symbolic link, not followed" % path) from None
        raise OSError(e.errno, "%s: cannot open: %s" % (path, e.strerror)) from None
    try:
        if not stat.S_ISREG(os.fstat(fd).st_mode):
            raise ValueError("%s: not a regular file" % path)
        yield fd
    finally:
        os.close(fd)


class NotNetcdf(ValueError):
    """The file is no NetCDF file the library can open."""


# Seconds the library may take to read a file's header in the trial below.
HEADER_SECONDS = 5
# Bytes of memory the trial may take.
HEADER_MEMORY = 1 << 30
_TRIAL_NOT_NETCDF = 3


def _trial_header(fd):
    """In a forked child: open the file, read its header and its small
    variables; exit 0 when that works, _TRIAL_NOT_NETCDF when the library
    refuses the file. Never returns."""
    status = _TRIAL_NOT_NETCDF
    try:
        if not carries_address_sanitizer():
            _limit_memory()
        with netCDF4.Dataset("/proc/self/fd/%d" % fd, "r") as nc:
            nc.set_auto_mask(False)
            [nc.getncattr(a) for a in nc.ncattrs()]
            for variable in nc.variables.values():
                [variable.getncattr(a) for a in variable.ncattrs()]
                if len(variable.dimensions) <= 1 and variable.size <= MAX_DAY_ROWS:
                    variable[:]
        status = 0
    except BaseException:
        pass
    os._exit(status)


def carries_address_sanitizer():
    """True in a process that AddressSanitizer was preloaded into (the
    sanitizer build's tests): it reserves terabytes of address space for its
    shadow memory, so an address-space limit would end it, not bound it."""
    return "libasan" in os.environ.get("LD_PRELOAD", "")


def _limit_memory():
    resource.setrlimit(resource.RLIMIT_AS, (HEADER_MEMORY, HEADER_MEMORY))


def _environment_of_ncdump():
    """This process's environment without a preloaded library: ncdump is
    not ours, and a sanitizer preloaded for this process would end it under
    the memory limit."""
    return {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}


def _trial_status(fd):
    """How a trial of the file's header ended: ("exit", status),
    ("signal", number) or ("timeout", None). The trial is ncdump -h (Debian's
    netcdf-bin, the same library; about 30 ms) where it is installed, else a
    forked child of this process (_trial_header; the copy of a large process
    costs more)."""
    ncdump = shutil.which("ncdump")
    if ncdump:
        try:
            done = subprocess.run([ncdump, "-h", "/proc/self/fd/%d" % fd], pass_fds=(fd,), stdin=subprocess.DEVNULL,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=HEADER_SECONDS,
                                  preexec_fn=_limit_memory, env=_environment_of_ncdump())
        except subprocess.TimeoutExpired:
            return "timeout", None
        return ("signal", -done.returncode) if done.returncode < 0 else ("exit", done.returncode)
    pid = os.fork()
    if pid == 0:
        _trial_header(fd)
    waiter = os.pidfd_open(pid)
    try:
        ready, _, _ = select.select([waiter], [], [], HEADER_SECONDS)
        if not ready:
            os.kill(pid, signal.SIGKILL)
        _, status = os.waitpid(pid, 0)
    finally:
        os.close(waiter)
    if not ready:
        return "timeout", None
    if os.WIFSIGNALED(status):
        return "signal", os.WTERMSIG(status)
    return "exit", os.WEXITSTATUS(status)


def check_library_reads_header(fd, path):
    """Tries the file's header in a child process first: a damaged HDF5 file
    can make the library crash or loop (both seen on files with a few bytes
    changed), which must end the child, not this process. NotNetcdf when
    the library refuses the file; ValueError when it crashed or overran
    HEADER_SECONDS."""
    how, value = _trial_status(fd)
    if how == "timeout":
        raise ValueError("%s: the NetCDF library did not finish its header in %d s: a damaged file"
                         % (path, HEADER_SECONDS))
    if how == "signal":
        raise ValueError("%s: the NetCDF library failed on it (signal %d): a damaged file" % (path, value))
    if value != 0:
        raise NotNetcdf("%s: not a readable NetCDF file" % path)


@contextlib.contextmanager
def open_netcdf(path, tried=None, trial=True):
    """A netCDF4.Dataset of the regular file at path (see opened_regular),
    auto-masking off, after its header was tried in a child process
    (check_library_reads_header); NotNetcdf when the library cannot read it.
    tried: a set of the identities (device, inode, size, modification time)
    of files tried already, which are not tried again (the set is the
    caller's, for one pass over a folder). trial=False skips the trial, for
    a file the caller had tried moments ago."""
    with opened_regular(path) as fd:
        info = os.fstat(fd)
        identity = (info.st_dev, info.st_ino, info.st_size, info.st_mtime_ns)
        if trial and (tried is None or identity not in tried):
            check_library_reads_header(fd, path)
            if tried is not None:
                tried.add(identity)
        try:
            nc = netCDF4.Dataset("/proc/self/fd/%d" % fd, "r")
        except (OSError, RuntimeError, ValueError, UnicodeError) as e:
            raise NotNetcdf("%s: not a readable NetCDF file: %s" % (path, e)) from None
        try:
            nc.set_auto_mask(False)
            yield nc
        finally:
            if nc.isopen():  # xarray closes a store it was given
                nc.close()


def check_bounds(nc, path, max_rows=MAX_DAY_ROWS):
    """Refuses a file whose declared sizes pass the bounds: time (rows) over
    max_rows, any other dimension over the spectral grid's length, a
    variable over two dimensions. Reads no data."""
    for name, dim in nc.dimensions.items():
        size = len(dim)
        bound = max_rows if name == "time" else MAX_OTHER_DIMENSION
        if size > bound:
            raise ValueError("%s: dimension %s declares %d, more than the %d a day file may hold"
                             % (path, name, size, bound))
    for name, variable in nc.variables.items():
        if len(variable.dimensions) > MAX_VARIABLE_DIMENSIONS:
            raise ValueError("%s: variable %s has %d dimensions %s; these files hold at most %d"
                             % (path, name, len(variable.dimensions), variable.dimensions, MAX_VARIABLE_DIMENSIONS))


def text_attribute(holder, name, default=""):
    """An attribute as str (a bytes value decoded as UTF-8, a number as its text)."""
    try:
        value = holder.getncattr(name)
    except (AttributeError, KeyError):
        return default
    if isinstance(value, bytes):
        return value.decode("utf-8", "replace")
    if isinstance(value, np.ndarray) and value.size == 1:
        value = value.item()
    return str(value)


def row_variable(nc, path, name, required=True):
    """The values of a numeric variable on the time dimension alone, as
    float64 (None when absent and not required)."""
    if name not in nc.variables:
        if required:
            raise ValueError("%s: no variable %s" % (path, name))
        return None
    variable = nc.variables[name]
    if variable.dimensions != ("time",):
        raise ValueError("%s: variable %s has dimensions %s, expected (time,)" % (path, name, variable.dimensions))
    if variable.dtype.kind not in "iuf":
        raise ValueError("%s: variable %s is %s, not a number" % (path, name, variable.dtype))
    return np.asarray(variable[:], dtype=float)


def utc_seconds(nc, path):
    """The time variable as seconds since 1970-01-01 UTC, checked: on the
    time dimension, CF units of UTC, every value finite and between 1900 and
    2200, no two rows alike."""
    values = row_variable(nc, path, "time")
    units = text_attribute(nc.variables["time"], "units", None)
    if units is None:
        raise ValueError("%s: time has no units (expected e.g. \"seconds since 1970-01-01 00:00:00\")" % path)
    match = _TIME_UNITS.match(units)
    if not match:
        raise ValueError("%s: time units %r are not \"<seconds|minutes|hours|days> since <UTC date>\"" % (path, units))
    clock = match.group(3) or "00:00:00"
    try:
        epoch = np.datetime64("%sT%s" % (_padded_date(match.group(2)), _padded_clock(clock)), "ns")
    except ValueError:
        raise ValueError("%s: time units %r name no valid date" % (path, units)) from None
    calendar = text_attribute(nc.variables["time"], "calendar", "standard").strip().lower()
    if calendar not in ("standard", "gregorian", "proleptic_gregorian"):
        raise ValueError("%s: time calendar %r: only the standard calendar is read" % (path, calendar))
    seconds = values * _UNIT_SECONDS[match.group(1).rstrip("s")] + epoch.astype("int64") / 1e9
    bad = np.flatnonzero(~(np.isfinite(seconds) & (seconds >= EARLIEST_TIME_S) & (seconds <= LATEST_TIME_S)))
    if bad.size:
        raise ValueError("%s: time of row %d is %r %s: not a time between 1900 and 2200"
                         % (path, bad[0], values[bad[0]], units))
    return seconds


def _padded_date(text):
    y, m, d = text.split("-")
    return "%s-%02d-%02d" % (y, int(m), int(d))


def _padded_clock(text):
    parts = text.split(":")
    hours = "%02d" % int(parts[0])
    return ":".join([hours] + parts[1:] + ["00"] * (3 - len(parts)))


# What one file may make the reader allocate, besides its rows: coordinates
# and constants (the wavelength grid is 30 kB).
FIXED_BYTES = 1 << 20
# Per row of the day products without spectra: about fifty numbers.
ROW_BYTES = 4096
# Per row with spectra: up to eight float32 spectra on the grid (or four double).
SPECTRA_ROW_BYTES = 8 * GRID_LENGTH * 4


def check_read_size(nc, path, names, per_row_bytes):
    """Refuses reading the variables names of a file when they would take
    more than FIXED_BYTES + rows * per_row_bytes (rows: the time dimension's
    length, itself bounded by check_bounds)."""
    rows = len(nc.dimensions["time"]) if "time" in nc.dimensions else 0
    total = 0
    for name in names:
        variable = nc.variables[name]
        elements = 1
        for dim in variable.dimensions:
            elements *= len(nc.dimensions[dim])
        # Numbers at their size; text (vlen strings) as one reference each.
        dtype = variable.dtype
        total += elements * (dtype.itemsize if isinstance(dtype, np.dtype) and dtype.kind in "iufb" else 8)
    allowed = FIXED_BYTES + rows * per_row_bytes
    if total > allowed:
        raise ValueError("%s: its variables would take %d bytes to read, more than the %d its %d rows may"
                         % (path, total, allowed, rows))
