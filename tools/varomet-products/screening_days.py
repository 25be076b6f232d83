"""Days for the cloud screening's validation at realistic noise and on
aerosol mixtures, beside simulated_station.DAYS.

A day is a function of the site clock hour giving (AOD 500 nm, Angstrom
exponent, cloud transmittance[, cloud exponent]) as in simulated_station;
the coarse aerosol layers below ride in the cloud columns: a layer of
vertical optical depth tau at 500 nm and exponent a has the slant
transmittance exp(-tau m) at 500 nm, the cloud exponent a carrying it to the
other wavelengths (varomet-sim's CloudTransmittance). The air mass m comes
from the sun's position at the simulated site (NOAA's general solar position
formulas, Spencer 1971 series; Kasten and Young 1989 air mass), close enough
for a layer whose vertical optical depth only has to be smooth in time.

COARSE_DAYS names the days whose cloud columns hold aerosol, not cloud: their
rows count as clear sky.
"""
import math

import simulated_station

LATITUDE_DEG = 39.74
LONGITUDE_DEG = -105.18
TIME_ZONE_H = -7
DAY_OF_YEAR = 166  # 2021-06-15, simulated_station's date


def air_mass(h):
    """Relative optical air mass at the site clock hour h (Kasten and Young
    1989), the sun's position from the NOAA general solar position formulas;
    inf with the sun below the horizon."""
    g = 2 * math.pi / 365 * (DAY_OF_YEAR - 1 + (h - 12) / 24)
    eqtime = 229.18 * (0.000075 + 0.001868 * math.cos(g) - 0.032077 * math.sin(g) - 0.014615 * math.cos(2 * g)
                       - 0.040849 * math.sin(2 * g))
    decl = (0.006918 - 0.399912 * math.cos(g) + 0.070257 * math.sin(g) - 0.006758 * math.cos(2 * g)
            + 0.000907 * math.sin(2 * g) - 0.002697 * math.cos(3 * g) + 0.00148 * math.sin(3 * g))
    true_solar_minutes = h * 60 + eqtime + 4 * LONGITUDE_DEG - 60 * TIME_ZONE_H
    hour_angle = math.radians(true_solar_minutes / 4 - 180)
    lat = math.radians(LATITUDE_DEG)
    sin_elevation = math.sin(lat) * math.sin(decl) + math.cos(lat) * math.cos(decl) * math.cos(hour_angle)
    elevation = math.degrees(math.asin(max(-1.0, min(1.0, sin_elevation))))
    if elevation <= 0:
        return math.inf
    return 1 / (math.sin(math.radians(elevation)) + 0.50572 * (elevation + 6.07995) ** -1.6364)


def _rise(h, start, hours):
    """0 before start, a half cosine to 1 over `hours`, 1 after."""
    x = (h - start) / hours
    return 0.0 if x <= 0 else 1.0 if x >= 1 else 0.5 - 0.5 * math.cos(math.pi * x)


def _layer_transmittance(h, tau):
    """The slant transmittance at 500 nm of a layer of vertical optical depth tau."""
    m = air_mass(h)
    return 1.0 if tau <= 0 or math.isinf(m) else math.exp(-tau * m)


def _coarse_arrival(exponent, peak):
    """A fine background (AOD(500) 0.06, exponent 1.5) on which a coarse layer
    of the given exponent arrives between 10:00 and 13:00, its AOD(500)
    rising smoothly from 0 to `peak`, and stays."""
    def day(h):
        return 0.06, 1.5, _layer_transmittance(h, peak * _rise(h, 10, 3)), exponent
    day.__doc__ = ("Fine aerosol AOD(500) 0.06, exponent 1.5; a coarse layer (exponent %.2f) arriving 10-13 h, "
                   "AOD(500) 0 -> %.2f, staying." % (exponent, peak))
    return day


def haze_over_mix_day(h):
    """A fine-coarse mix (AOD(500) 0.14, exponent 0.8) all day; from 12:00 a
    grey haze grows through the afternoon, T 1 -> 0.95 by 17:00, staying."""
    return 0.14, 0.8, 1 - 0.05 * _rise(h, 12, 5)


DAYS = {
    "veil-0.985-3h": simulated_station._veil(0.985, 11, 14, 1 / 3),
    "veil-0.99-3h": simulated_station._veil(0.99, 11, 14, 1 / 3),
    "haze-over-mix": haze_over_mix_day,
    "coarse-arrival-0.2": _coarse_arrival(0.2, 0.12),
    "coarse-arrival-0.1": _coarse_arrival(0.1, 0.12),
}
COARSE_DAYS = {"coarse-arrival-0.2", "coarse-arrival-0.1"}


def truth_text(day, minutes, date="2021-06-15"):
    """The truth rows of one of DAYS at the given minutes of the day."""
    lines = [simulated_station.TRUTH_HEADER]
    for minute in minutes:
        aod, alpha, cloud, *exponent = DAYS[day](minute / 60)
        lines.append(simulated_station._row(date, minute, aod, alpha, cloud, exponent[0] if exponent else 0.0))
    return "\n".join(lines) + "\n"
