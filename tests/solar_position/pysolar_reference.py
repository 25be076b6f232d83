"""Reference sun positions from pysolar for the solar position tests.

Prints one line per instant:
  latitude longitude elevation year month day hour minute second delta_t e0 azimuth
where year..second is the instant in UT1 (UTC shifted by pysolar's own
UT1 - UTC), delta_t is pysolar's TT - UT1 in seconds, e0 the topocentric
elevation without refraction and azimuth the topocentric azimuth eastward
from north, both in degrees. Feeding the same UT1 instant and delta_t to the
solar position algorithm with time zone 0 compares like with like.

pysolar 0.10 takes the cosine of the true obliquity in degrees as if it were
radians in the apparent sidereal time (nutation in right ascension), which
moves its hour angle by up to about 0.005 degrees. The published form is
patched in below so that the comparison tests the positions, not that slip.
Its topocentric declination uses the axial instead of the radial distance in
one term, a difference of about 0.001 degrees that stays within tolerance.

Instants: every hour of every twelfth day of 2021 (all seasons) at five sites.
"""
import datetime
import math
import sys
import warnings

from pysolar import solar
from pysolar import solartime

SITES = [
    (39.742476, -105.1786, 1830.14),  # Golden, Colorado
    (-33.87, 151.21, 50.0),           # Sydney
    (69.65, 18.96, 100.0),            # Tromso, polar day and night
    (-0.18, -78.47, 2850.0),          # Quito, sun near the zenith
    (39.92, 116.38, 50.0),            # Beijing
]


def apparent_sidereal_time(jd, jme, nutation):
    """Greenwich apparent sidereal time as published: nu0 + dpsi * cos(epsilon)."""
    epsilon = solar.get_true_ecliptic_obliquity(jme, nutation)
    return solar.get_mean_sidereal_time(jd) + nutation['longitude'] * math.cos(math.radians(epsilon))


def main():
    solar.get_apparent_sidereal_time = apparent_sidereal_time
    warnings.simplefilter("ignore")
    out = sys.stdout
    start = datetime.datetime(2021, 1, 1, tzinfo=datetime.timezone.utc)
    for lat, lon, elev in SITES:
        for day in range(0, 365, 12):
            for hour in range(24):
                when = start + datetime.timedelta(days=day, hours=hour)
                delta_t = solartime.get_delta_t(when)
                ut1_minus_utc = solartime.get_leap_seconds(when) + solartime.tt_offset - delta_t
                ut1 = when + datetime.timedelta(seconds=ut1_minus_utc)
                decl, hour_angle = solar.get_topocentric_position(lat, lon, when, elev)
                e0 = solar.get_topocentric_elevation_angle(lat, decl, hour_angle)
                azimuth = solar.get_topocentric_azimuth_angle(hour_angle, lat, decl)
                second = ut1.second + ut1.microsecond / 1e6
                out.write("%.6f %.6f %.3f %d %d %d %d %d %.6f %.6f %.10f %.10f\n" % (
                    lat, lon, elev, ut1.year, ut1.month, ut1.day, ut1.hour, ut1.minute, second,
                    delta_t, e0, azimuth))


if __name__ == "__main__":
    main()
