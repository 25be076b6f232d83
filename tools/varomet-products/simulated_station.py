"""Simulated station folders for the products' validation and read-back tests.

A station is the folder quillon runs in: the demonstration atmParam.data
(atmparam-build), user_settings.ini, one calibration file and the raw data that
varomet-sim writes from a truth time series; quillon then processes it in
batch mode and varomet-products makes the daily products.
"""
import math
import os
import random
import shutil
import subprocess

SETTINGS = "Altitude <1650> m\nLongitude <-105.18> degrees\nLatitude <39.74> degrees\nAutoMode <1>\n"

CALIBRATIONS = {
    120: ('{"SerialNumber": 120, "Date": "2021-03-15T00:00:00Z", "AdcSlope": 1.0, "AdcIntercept": 0.0,'
          ' "It1CalibrationFactor": 1.0, "ReferenceTemperature": 25.0,'
          ' "TempCoefficients": [0.02, 0.01, 0.01, 0.01, 0.02, 0.05],'
          ' "CalibrationFactors": [1.05, 0.97, 1.0, 1.02, 0.95, 1.1]}'),
    1012: ('{"SerialNumber": 1012, "Date": "2021-03-15T00:00:00Z", "AdcSlope": 0, "AdcIntercept": 0,'
           ' "It1CalibrationFactor": 0, "ReferenceTemperature": 25.0,'
           ' "TempCoefficients": [0.0005, 0.0003, 0.0002, 0.0002, 0.0002, 0.0003, 0.0005, 0.0008, 0.001],'
           ' "CalibrationFactors": [40, 12, 7, 6.5, 8.5, 7.5, 10, 11, 9]}'),
}

TRUTH_HEADER = ("Timestamp,Time zone (hr),Pressure (kPa),Temperature (C),AOD 500 nm,Angstrom exponent,"
                "Ozone (DU),Water (cm),Cloud transmittance")


def _row(date, minute, aod, alpha, cloud, cloud_exponent=0.0):
    h = minute / 60
    t = 14 + 10 * math.sin(math.pi * (h - 9) / 12)
    p = 83.2 - 0.15 * math.sin(math.pi * (h - 6) / 12)
    oz = 316 + 6 * h / 24
    w = 1.1 + 0.5 * h / 24
    text = "%s %02d:%02d:00,-7,%.3f,%.2f,%.4f,%.3f,%.1f,%.3f,%.4f" % (
        date, int(h), minute % 60, p, t, aod, alpha, oz, w, cloud)
    return text + (",%.3f" % cloud_exponent if cloud_exponent else "")


def demonstration_day(h):
    """scripts/demo's day: afternoon haze 0.06 -> 0.11, thin cirrus near 13:30,
    a short thicker cloud near 16:40."""
    aod = 0.06 + 0.05 * math.exp(-((h - 15) / 2.5) ** 2)
    cloud = 1 - 0.25 * math.exp(-((h - 13.5) / 0.3) ** 2) - 0.5 * math.exp(-((h - 16.7) / 0.08) ** 2)
    return aod, 1.35, cloud


def aerosol_change_day(h):
    """Clear all day; a smoke plume arrives around noon: AOD(500) 0.05 -> 0.45
    while the Angstrom exponent rises from 1.2 to 1.7 (fine smoke)."""
    s = 1 / (1 + math.exp(-(h - 12) / 0.8))
    return 0.05 + 0.40 * s, 1.2 + 0.5 * s, 1.0


def _broken_clouds(seed=7):
    """Cumulus passing from 10:00 to 15:00: clouds of 2-12 minutes (soft
    edges) between clear gaps of 3-25 minutes; a third of them thin wisps
    (transmittance 0.97-0.995), the others 0.2-0.95."""
    rng = random.Random(seed)
    cloud = {}
    m = 10 * 60
    while m < 15 * 60:
        m += rng.randint(3, 25)
        length = rng.randint(2, 12)
        depth = rng.uniform(0.005, 0.03) if rng.random() < 1 / 3 else rng.uniform(0.05, 0.8)
        for k in range(length):
            edge = min(k + 1, length - k)  # thinner at the edges
            cloud[m + k] = 1 - depth * min(1.0, edge / 2)
        m += length
    return cloud


_BROKEN = _broken_clouds()


def broken_cloud_day(h):
    """AOD(500) 0.08 and broken cumulus from 10:00 to 15:00."""
    return 0.08 + 0.01 * h / 24, 1.4, _BROKEN.get(int(round(h * 60)), 1.0)


def _ramp(h, start, end, ramp):
    """0 before start, rising smoothly (a half cosine over `ramp` hours) to 1,
    1 until end, falling the same way to 0 after it."""
    def rise(x):
        return 0.0 if x <= 0 else 1.0 if x >= 1 else 0.5 - 0.5 * math.cos(math.pi * x)
    return rise((h - start) / ramp) * rise((end - h) / ramp) if ramp > 0 else float(start <= h <= end)


def _veil(transmittance, start, end, ramp, exponent=0.0):
    """A cirrus veil of the given transmittance (at 500 nm) from start to end
    (hours), reached and left over `ramp` hours, on a steady clear aerosol."""
    def day(h):
        return 0.08 + 0.01 * h / 24, 1.4, 1 - (1 - transmittance) * _ramp(h, start, end, ramp), exponent
    day.__doc__ = "AOD(500) 0.08, Angstrom exponent 1.4; a veil of T %.3f%s from %g h to %g h (%g min ramps)." % (
        transmittance, " (cloud exponent %+.2f)" % exponent if exponent else "", start, end, ramp * 60)
    return day


def _drifting_haze(h, start, clears):
    """A grey haze layer from `start` (hours): T 1 ramping to 0.99 within
    15 minutes, drifting to 0.96 by start + 3 h; then clearing within half an
    hour when `clears`, else staying at 0.96."""
    if h < start or (clears and h > start + 3.5):
        return 1.0
    if h < start + 0.25:
        return 1 - 0.01 * _ramp(h, start, start + 1, 0.25)
    if h <= start + 3:
        return 0.99 - 0.03 * (0.5 - 0.5 * math.cos(math.pi * (h - (start + 0.25)) / 2.75))
    if clears:
        return 1 - 0.04 * (0.5 + 0.5 * math.cos(math.pi * (h - (start + 3)) / 0.5))
    return 0.96


def haze_bracketed_day(h):
    """A grey haze layer from 10:00: T 0.99 drifting to 0.96 by 13:00, then
    clearing by 13:30; AOD(500) 0.10, Angstrom exponent 1.4."""
    return 0.10, 1.4, _drifting_haze(h, 10, clears=True)


def haze_until_sunset_day(h):
    """A clear morning; from 12:00 a grey haze layer: T 0.99 drifting to 0.96
    by 15:00 and staying until sunset; AOD(500) 0.10, Angstrom exponent 1.4."""
    return 0.10, 1.4, _drifting_haze(h, 12, clears=False)


def grey_all_day(h):
    """A grey layer of T 0.96 from sunrise to sunset with no clear sky to
    compare: indistinguishable from coarse aerosol with direct sun alone."""
    return 0.08, 1.4, 0.96


def _bump(h, centre, width):
    return math.exp(-((h - centre) / width) ** 2)


def dust_day(h):
    """Cloud free; a coarse dust event: AOD(500) 0.1 -> 0.6 at 13:00 while the
    Angstrom exponent falls from 1.2 to 0.2."""
    g = _bump(h, 13, 2.5)
    return 0.1 + 0.5 * g, 1.2 - 1.0 * g, 1.0


def smoke_day(h):
    """Cloud free; a fine smoke event: AOD(500) 0.05 -> 0.35 at 13:00 while the
    Angstrom exponent rises from 1.2 to 1.9."""
    g = _bump(h, 13, 2.5)
    return 0.05 + 0.30 * g, 1.2 + 0.7 * g, 1.0


DAYS = {
    "demonstration": demonstration_day,
    "aerosol-change": aerosol_change_day,
    "broken-cloud": broken_cloud_day,
    "veil-0.97-2h": _veil(0.97, 11, 13, 1 / 3),
    "veil-0.975-4h": _veil(0.975, 10, 14, 0.5),
    "veil-0.95-3h": _veil(0.95, 11.5, 14.5, 1 / 3),
    "veil-0.90-1h": _veil(0.90, 12, 13, 0.25),
    "haze-bracketed": haze_bracketed_day,
    "haze-until-sunset": haze_until_sunset_day,
    "near-grey+0.3": _veil(0.96, 11, 13, 1 / 3, 0.3),
    "near-grey-0.3": _veil(0.96, 11, 13, 1 / 3, -0.3),
    "near-grey+0.1": _veil(0.97, 11, 13, 1 / 3, 0.1),
    "near-grey-0.1": _veil(0.97, 11, 13, 1 / 3, -0.1),
    "dust": dust_day,
    "smoke": smoke_day,
    "grey-all-day": grey_all_day,
}

# The validation set: every day at both noise levels and both seeds.
VALIDATION_DAYS = sorted(DAYS)
VALIDATION_NOISE = (0.001, 0.003)
VALIDATION_SEEDS = (1, 2)


def truth_text(day, first_minute=0, last_minute=1440, date="2021-06-15", minutes=None):
    """The truth rows of a day, one a minute from first_minute to before
    last_minute, or at the given minutes of the day."""
    lines = [TRUTH_HEADER]
    for minute in minutes if minutes is not None else range(first_minute, last_minute):
        aod, alpha, cloud, *exponent = DAYS[day](minute / 60)
        lines.append(_row(date, minute, aod, alpha, cloud, exponent[0] if exponent else 0.0))
    return "\n".join(lines) + "\n"


def run(cmd, cwd=None):
    done = subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if done.returncode != 0:
        raise RuntimeError("%s failed (%d):\n%s" % (" ".join(map(str, cmd)), done.returncode, done.stdout))
    return done.stdout


def make_station(bin_dir, folder, serial, truth, products_folder, daylight=True, noise=0.001, seed=1,
                 reuse=False):
    """Builds and processes a station; returns the products folder. With
    daylight False the night rows stay in the raw data. With reuse, a station
    that quillon already processed from the same truth, noise and seed is kept
    and only the products are made again."""
    stamp = os.path.join(folder, "simulated-with.txt")
    what = "noise %r seed %d daylight %r\n%s" % (noise, seed, daylight, truth)
    if reuse and os.path.exists(stamp):
        with open(stamp) as f:
            if f.read() == what:
                shutil.rmtree(products_folder, ignore_errors=True)
                run([os.path.join(bin_dir, "varomet-products"), folder, products_folder])
                return products_folder
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    run([os.path.join(bin_dir, "atmparam-build"), os.path.join(folder, "atmParam.data")])
    with open(os.path.join(folder, "user_settings.ini"), "w") as f:
        f.write(SETTINGS)
    with open(os.path.join(folder, "VMET_Calibration_SN%d.json" % serial), "w") as f:
        f.write(CALIBRATIONS[serial] + "\n")
    truth_path = os.path.join(folder, "truth.csv")
    with open(truth_path, "w") as f:
        f.write(truth)
    run([os.path.join(bin_dir, "varomet-sim"), folder, truth_path, "--noise", str(noise), "--seed", str(seed)]
        + (["--daylight"] if daylight else []))
    shutil.copy(os.path.join(bin_dir, "quillon"), folder)
    log = run([os.path.join(folder, "quillon")], cwd=folder)
    if "ERROR: " in log:
        raise RuntimeError("quillon failed in %s:\n%s" % (folder, log))
    run([os.path.join(bin_dir, "varomet-products"), folder, products_folder])
    with open(stamp, "w") as f:
        f.write(what)
    return products_folder
