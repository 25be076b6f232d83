"""Days for the cloud screening's validation at realistic noise and on
aerosol mixtures, beside simulated_station.DAYS.

A day is a function of the site clock hour giving (AOD 500 nm, Angstrom
exponent, cloud transmittance[, cloud exponent[, fine AOD 500 nm, fine
exponent, coarse AOD 500 nm, coarse exponent]]), the fields of varomet-sim's
truth rows: two aerosol modes add in optical depth to the single law, which
a day of two modes alone leaves at AOD 0.

COARSE_DAYS names the days on which a coarse mode arrives without cloud: the
rows it is in (coarse AOD(500) of at least 0.005) are the ones counted.
"""
import math

import simulated_station

def _rise(h, start, hours):
    """0 before start, a half cosine to 1 over `hours`, 1 after."""
    x = (h - start) / hours
    return 0.0 if x <= 0 else 1.0 if x >= 1 else 0.5 - 0.5 * math.cos(math.pi * x)


def _coarse_arrival(exponent, peak):
    """A fine background (AOD(500) 0.06, exponent 1.5) on which a coarse mode
    of the given exponent arrives between 10:00 and 13:00, its AOD(500)
    rising smoothly from 0 to `peak`, and stays."""
    def day(h):
        return 0.0, 0.0, 1.0, 0.0, 0.06, 1.5, peak * _rise(h, 10, 3), exponent
    day.__doc__ = ("Fine mode AOD(500) 0.06, exponent 1.5; a coarse mode (exponent %.2f) arriving 10-13 h, "
                   "AOD(500) 0 -> %.2f, staying." % (exponent, peak))
    return day


def haze_over_mix_day(h):
    """A fine-coarse mix all day (fine AOD(500) 0.08, exponent 1.5; coarse
    0.06, exponent 0.2); from 12:00 a grey haze grows through the afternoon,
    T 1 -> 0.95 by 17:00, staying."""
    return 0.0, 0.0, 1 - 0.05 * _rise(h, 12, 5), 0.0, 0.08, 1.5, 0.06, 0.2


DAYS = {
    "veil-0.985-3h": simulated_station._veil(0.985, 11, 14, 1 / 3),
    "veil-0.99-3h": simulated_station._veil(0.99, 11, 14, 1 / 3),
    "haze-over-mix": haze_over_mix_day,
    "coarse-arrival-0.2": _coarse_arrival(0.2, 0.12),
    "coarse-arrival-0.1": _coarse_arrival(0.1, 0.12),
}
COARSE_DAYS = {"coarse-arrival-0.2", "coarse-arrival-0.1"}


TRUTH_HEADER = simulated_station.TRUTH_HEADER + (",Cloud exponent,Fine AOD 500 nm,Fine Angstrom exponent,"
                                                 "Coarse AOD 500 nm,Coarse Angstrom exponent")


def truth_text(day, minutes, date="2021-06-15"):
    """The truth rows of one of DAYS at the given minutes of the day."""
    lines = [TRUTH_HEADER]
    for minute in minutes:
        aod, alpha, cloud, *rest = DAYS[day](minute / 60)
        if len(rest) == 5:
            lines.append(simulated_station._row(date, minute, aod, alpha, cloud) +
                         ",%.3f,%.4f,%.3f,%.4f,%.3f" % tuple(rest))
        else:
            lines.append(simulated_station._row(date, minute, aod, alpha, cloud, rest[0] if rest else 0.0))
    return "\n".join(lines) + "\n"
