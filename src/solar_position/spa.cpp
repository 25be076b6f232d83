// Solar Position Algorithm, step by step as published (Reda and Andreas,
// NREL/TP-560-34302), in the report's order and with its names.
#include "solar_position/spa.h"

#include <cmath>

#include "solar_position/spa_terms.h"

namespace solar_position {
namespace {

constexpr double PI = 3.1415926535897932384626433832795028841971;
constexpr double SUN_RADIUS = 0.26667;  // degrees

// Array indexes. The loop over the three days raises Jd by one per step, so JD_MINUS, JD_ZERO and
// JD_PLUS must stay 0, 1, 2 in that order.
enum { JD_MINUS, JD_ZERO, JD_PLUS, JD_COUNT };
enum { SUN_TRANSIT, SUN_RISE, SUN_SET, SUN_COUNT };

double rad2deg(double radians) { return (180.0 / PI) * radians; }

double deg2rad(double degrees) { return (PI / 180.0) * degrees; }

// Truncation toward zero, the report's INT.
double integer(double value) { return std::trunc(value); }

// Wraps into one turn from 0 to 360 by keeping the fraction of a turn. floor rounds down, so
// negative angles work too: -30 is -0.083 turns, floor -1, fraction 0.917, giving 330.
double limit_degrees(double degrees) {
    const double turns = degrees / 360.0;
    double limited = 360.0 * (turns - std::floor(turns));
    if (limited < 0) limited += 360.0;
    return limited;
}

// The floor first brings the angle to 0 up to 360, then the upper half is shifted down, so 270
// becomes -90. Used for hour angles, where a small value on either side of zero must stay small.
double limit_degrees180pm(double degrees) {
    const double turns = degrees / 360.0;
    double limited = 360.0 * (turns - std::floor(turns));
    if (limited < -180.0) {
        limited += 360.0;
    } else if (limited > 180.0) {
        limited -= 360.0;
    }
    return limited;
}

double limit_degrees180(double degrees) {
    const double halves = degrees / 180.0;
    double limited = 180.0 * (halves - std::floor(halves));
    if (limited < 0) limited += 180.0;
    return limited;
}

double limit_zero2one(double value) {
    double limited = value - std::floor(value);
    if (limited < 0) limited += 1.0;
    return limited;
}

// Adds or takes off one full day of 1440 minutes, once. That is enough for eot, whose two main
// angles each lie within one turn.
double limit_minutes(double minutes) {
    double limited = minutes;
    if (limited < -20.0) {
        limited += 1440.0;
    } else if (limited > 20.0) {
        limited -= 1440.0;
    }
    return limited;
}

// The wrap drops the date: UT fraction 0.9 in time zone +5 is 0.9 + 0.2083 = 1.1083, which gives
// 0.1083 x 24 = 2.6 hours without telling that it is the next day.
double dayfrac_to_local_hr(double dayfrac, double timezone) {
    return 24.0 * limit_zero2one(dayfrac + timezone / 24.0);
}

double third_order_polynomial(double a, double b, double c, double d, double x) {
    return ((a * x + b) * x + c) * x + d;
}

// Returns 0 or the code of the first check that fails, in the order written and not in the order
// of the code numbers. spa is const, so a rejected input is left as it was.
std::int64_t validate_inputs(const Spa_data& spa) {
    if (spa.Year < -2000 || spa.Year > 6000) return 1;
    if (spa.Month < 1 || spa.Month > 12) return 2;
    if (spa.Day < 1 || spa.Day > 31) return 3;
    if (spa.Hour < 0 || spa.Hour > 24) return 4;
    if (spa.Minute < 0 || spa.Minute > 59) return 5;
    if (spa.Second < 0 || spa.Second >= 60) return 6;
    if (spa.Pressure < 0 || spa.Pressure > 5000) return 12;
    if (spa.Temperature <= -273 || spa.Temperature > 6000) return 13;
    if (spa.Delta_ut1 <= -1 || spa.Delta_ut1 >= 1) return 17;
    if (spa.Hour == 24 && spa.Minute > 0) return 5;
    if (spa.Hour == 24 && spa.Second > 0) return 6;

    if (std::fabs(spa.Delta_t) > 8000) return 7;
    if (std::fabs(spa.Timezone) > 18) return 8;
    if (std::fabs(spa.Longitude) > 180) return 9;
    if (std::fabs(spa.Latitude) > 90) return 10;
    if (std::fabs(spa.Atmos_refract) > 5) return 16;
    if (spa.Elevation < -6500000) return 11;

    if (spa.Function == SPA_ZA_INC || spa.Function == SPA_ALL) {
        if (std::fabs(spa.Slope) > 360) return 14;
        if (std::fabs(spa.Azm_rotation) > 360) return 15;
    }
    return 0;
}

// January and February count as months 13 and 14 of the year before;
// the Gregorian correction applies from 15 October 1582.
double julian_day(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour,
                  std::int64_t minute, double second, double dut1, double tz) {
    // The time zone is subtracted to get from local time to UT. This may push day_decimal below 1
    // or past the month's end, which does no harm because the day is simply added to the count
    // below.
    const double day_decimal =
        static_cast<double>(day) +
        (static_cast<double>(hour) - tz + (static_cast<double>(minute) + (second + dut1) / 60.0) / 60.0) / 24.0;

    if (month < 3) {
        month += 12;
        year--;
    }

    // Noon UT on 1 January 2000 has become month 13 of 1999: 2452653 + 428 + 1.5 - 1524.5 =
    // 2451558 here, and the century step below, with a = 19, adds 2 - 19 + 4 = -13 to reach
    // 2451545.
    double jd = integer(365.25 * (static_cast<double>(year) + 4716.0)) +
                integer(30.6001 * static_cast<double>(month + 1)) + day_decimal - 1524.5;

    if (jd > 2299160.0) {
        const std::int64_t a = year / 100;  // integer division truncates toward zero
        jd += static_cast<double>(2 - a + a / 4);
    }
    return jd;
}

// Counts centuries of 36525 days from 2451545, noon on 1 January 2000. This one takes the UT-based
// day and serves the sidereal time; julian_ephemeris_century does the same sum on the day shifted
// by Delta_t, for the series of the Earth's position and the nutation.
double julian_century(double jd) { return (jd - 2451545.0) / 36525.0; }
double julian_ephemeris_day(double jd, double delta_t) { return jd + delta_t / 86400.0; }
double julian_ephemeris_century(double jde) { return (jde - 2451545.0) / 36525.0; }
double julian_ephemeris_millennium(double jce) { return jce / 10.0; }

// One sub-table's sum of A * cos(B + C * jme).
double earth_periodic_term_summation(const double terms[][3], int count, double jme) {
    double sum = 0;
    for (int i = 0; i < count; i++) {
        sum += terms[i][0] * std::cos(terms[i][1] + terms[i][2] * jme);
    }
    return sum;
}

// The sub-table sums as a polynomial in jme, divided by 10^8.
double earth_values(const double term_sum[], int count, double jme) {
    // std::pow(jme, 0) is 1 even when jme is 0, so at the epoch the first sum alone remains.
    double sum = 0;
    for (int i = 0; i < count; i++) {
        sum += term_sum[i] * std::pow(jme, i);
    }
    return sum / 1.0e8;
}

double earth_heliocentric_longitude(double jme) {  // degrees
    double sum[L_COUNT];
    for (int i = 0; i < L_COUNT; i++) {
        sum[i] = earth_periodic_term_summation(L_TERMS[i], l_subcount[i], jme);
    }
    return limit_degrees(rad2deg(earth_values(sum, L_COUNT, jme)));
}

// Left unwrapped, unlike the longitude: it is a small angle around zero, and limit_degrees would
// turn a slightly negative one into almost 360.
double earth_heliocentric_latitude(double jme) {  // degrees
    double sum[B_COUNT];
    for (int i = 0; i < B_COUNT; i++) {
        sum[i] = earth_periodic_term_summation(B_TERMS[i], b_subcount[i], jme);
    }
    return rad2deg(earth_values(sum, B_COUNT, jme));
}

double earth_radius_vector(double jme) {  // AU
    double sum[R_COUNT];
    for (int i = 0; i < R_COUNT; i++) {
        sum[i] = earth_periodic_term_summation(R_TERMS[i], r_subcount[i], jme);
    }
    return earth_values(sum, R_COUNT, jme);
}

// Looks from the Earth to the Sun instead of the reverse, hence half a turn. l lies within one
// turn already, so one subtraction is enough: 200 gives 380, then 20.
double geocentric_longitude(double l) {
    double theta = l + 180.0;
    if (theta >= 360.0) theta -= 360.0;
    return theta;
}

double geocentric_latitude(double b) { return -b; }

// x0 to x4, degrees.
double mean_elongation_moon_sun(double jce) {
    return third_order_polynomial(1.0 / 189474.0, -0.0019142, 445267.11148, 297.85036, jce);
}
double mean_anomaly_sun(double jce) {
    return third_order_polynomial(-1.0 / 300000.0, -0.0001603, 35999.05034, 357.52772, jce);
}
double mean_anomaly_moon(double jce) {
    return third_order_polynomial(1.0 / 56250.0, 0.0086972, 477198.867398, 134.96298, jce);
}
double argument_latitude_moon(double jce) {
    return third_order_polynomial(1.0 / 327270.0, -0.0036825, 483202.017538, 93.27191, jce);
}
double ascending_longitude_moon(double jce) {
    return third_order_polynomial(1.0 / 450000.0, 0.0020708, -1934.136261, 125.04452, jce);
}

// The row of Y_TERMS gives the multiple of each of the five angles. They can grow far beyond 360
// and are not wrapped, as the sum only goes into a sine and a cosine.
double xy_term_summation(int i, const double x[5]) {
    double sum = 0;
    for (int j = 0; j < 5; j++) {
        sum += x[j] * Y_TERMS[i][j];
    }
    return sum;
}

// Nutation in longitude and obliquity, degrees.
void nutation_longitude_and_obliquity(double jce, const double x[5], double& del_psi, double& del_epsilon) {
    double sum_psi = 0;
    double sum_epsilon = 0;
    for (int i = 0; i < Y_COUNT; i++) {
        const double xy_term_sum = deg2rad(xy_term_summation(i, x));
        sum_psi += (PE_TERMS[i][0] + jce * PE_TERMS[i][1]) * std::sin(xy_term_sum);
        sum_epsilon += (PE_TERMS[i][2] + jce * PE_TERMS[i][3]) * std::cos(xy_term_sum);
    }
    // 36000000 is 3600 x 10000: the coefficients count in 0.0001 arc seconds, and the result is in
    // degrees.
    del_psi = sum_psi / 36000000.0;
    del_epsilon = sum_epsilon / 36000000.0;
}

double ecliptic_mean_obliquity(double jme) {  // arc seconds
    const double u = jme / 10.0;
    return 84381.448 +
           u * (-4680.93 +
                u * (-1.55 +
                     u * (1999.25 +
                          u * (-51.38 + u * (-249.67 + u * (-39.05 + u * (7.12 + u * (27.87 + u * (5.79 + u * 2.45)))))))));
}

double ecliptic_true_obliquity(double delta_epsilon, double epsilon0) {
    return delta_epsilon + epsilon0 / 3600.0;
}

// Arc seconds turned into degrees and scaled by distance: at r = 1 the shift is -0.00569 degrees,
// a little larger when the Earth is closer to the Sun.
double aberration_correction(double r) { return -20.4898 / (3600.0 * r); }

double apparent_sun_longitude(double theta, double delta_psi, double delta_tau) {
    return theta + delta_psi + delta_tau;
}

// The daily rate is above 360 because the Earth turns slightly more than once against the stars in
// a solar day. jd has to be the UT day here, as this angle follows the actual rotation.
double greenwich_mean_sidereal_time(double jd, double jc) {
    return limit_degrees(280.46061837 + 360.98564736629 * (jd - 2451545.0) + jc * jc * (0.000387933 - jc / 38710000.0));
}

double greenwich_sidereal_time(double nu0, double delta_psi, double epsilon) {
    return nu0 + delta_psi * std::cos(deg2rad(epsilon));
}

double geocentric_right_ascension(double lamda, double epsilon, double beta) {
    const double lamda_rad = deg2rad(lamda);
    const double epsilon_rad = deg2rad(epsilon);
    // atan2 keeps the quadrant, which a plain arctangent of the quotient would lose, and gives
    // -180 to 180; the wrap makes that 0 to 360.
    return limit_degrees(rad2deg(std::atan2(
        std::sin(lamda_rad) * std::cos(epsilon_rad) - std::tan(deg2rad(beta)) * std::sin(epsilon_rad),
        std::cos(lamda_rad))));
}

double geocentric_declination(double beta, double epsilon, double lamda) {
    const double beta_rad = deg2rad(beta);
    const double epsilon_rad = deg2rad(epsilon);
    return rad2deg(std::asin(std::sin(beta_rad) * std::cos(epsilon_rad) +
                             std::cos(beta_rad) * std::sin(epsilon_rad) * std::sin(deg2rad(lamda))));
}

double observer_hour_angle(double nu, double longitude, double alpha_deg) {
    return limit_degrees(nu + longitude - alpha_deg);
}

double sun_equatorial_horizontal_parallax(double r) { return 8.794 / (3600.0 * r); }

// Parallax in right ascension and topocentric declination, with
// the Earth's flattening 0.99664719 and equatorial radius 6378140 m.
void right_ascension_parallax_and_topocentric_dec(double latitude, double elevation, double xi, double h,
                                                  double delta, double& delta_alpha, double& delta_prime) {
    const double lat_rad = deg2rad(latitude);
    const double xi_rad = deg2rad(xi);
    const double h_rad = deg2rad(h);
    const double delta_rad = deg2rad(delta);
    // u and the pair x, y place the observer on the flattened Earth, in units of the equatorial
    // radius. At sea level on the equator u = 0, so x = 1 and y = 0.
    const double u = std::atan(0.99664719 * std::tan(lat_rad));
    const double y = 0.99664719 * std::sin(u) + elevation * std::sin(lat_rad) / 6378140.0;
    const double x = std::cos(u) + elevation * std::cos(lat_rad) / 6378140.0;

    const double delta_alpha_rad =
        std::atan2(-x * std::sin(xi_rad) * std::sin(h_rad), std::cos(delta_rad) - x * std::sin(xi_rad) * std::cos(h_rad));

    delta_prime = rad2deg(std::atan2((std::sin(delta_rad) - y * std::sin(xi_rad)) * std::cos(delta_alpha_rad),
                                     std::cos(delta_rad) - x * std::sin(xi_rad) * std::cos(h_rad)));
    delta_alpha = rad2deg(delta_alpha_rad);
}

double topocentric_right_ascension(double alpha_deg, double delta_alpha) { return alpha_deg + delta_alpha; }

double topocentric_local_hour_angle(double h, double delta_alpha) { return h - delta_alpha; }

double topocentric_elevation_angle(double latitude, double delta_prime, double h_prime) {
    const double lat_rad = deg2rad(latitude);
    const double delta_prime_rad = deg2rad(delta_prime);
    return rad2deg(std::asin(std::sin(lat_rad) * std::sin(delta_prime_rad) +
                             std::cos(lat_rad) * std::cos(delta_prime_rad) * std::cos(deg2rad(h_prime))));
}

double topocentric_elevation_angle_corrected(double e0, double delta_e) { return e0 + delta_e; }

double topocentric_zenith_angle(double e) { return 90.0 - e; }

// Measured from south towards west: a sun due south at h_prime 0 gives 0, and
// topocentric_azimuth_angle adds 180 to count from north through east.
double topocentric_azimuth_angle_astro(double h_prime, double latitude, double delta_prime) {
    const double h_prime_rad = deg2rad(h_prime);
    const double lat_rad = deg2rad(latitude);
    return limit_degrees(rad2deg(std::atan2(
        std::sin(h_prime_rad), std::cos(h_prime_rad) * std::sin(lat_rad) - std::tan(deg2rad(delta_prime)) * std::cos(lat_rad))));
}

double topocentric_azimuth_angle(double azimuth_astro) { return limit_degrees(azimuth_astro + 180.0); }

// azm_rotation is compared with the azimuth from south, not with spa.Azimuth. With slope 0 the
// second term vanishes and the incidence angle equals the zenith angle.
double surface_incidence_angle(double zenith, double azimuth_astro, double azm_rotation, double slope) {
    const double zenith_rad = deg2rad(zenith);
    const double slope_rad = deg2rad(slope);
    return rad2deg(std::acos(std::cos(zenith_rad) * std::cos(slope_rad) +
                             std::sin(slope_rad) * std::sin(zenith_rad) * std::cos(deg2rad(azimuth_astro - azm_rotation))));
}

double sun_mean_longitude(double jme) {  // Appendix A.1
    return limit_degrees(
        280.4664567 +
        jme * (360007.6982779 + jme * (0.03032028 + jme * (1 / 49931.0 + jme * (-1 / 15300.0 + jme * (-1 / 2000000.0))))));
}

// One degree of rotation takes 4 minutes. m and alpha are both wrapped, so they may lie on either
// side of the 360 mark: 359.5 and 0.5 give about 1436, which limit_minutes brings to -4.
double eot(double m, double alpha, double del_psi, double epsilon) {  // Appendix A.1, minutes
    return limit_minutes(4.0 * (m - 0.0057183 - alpha + del_psi * std::cos(deg2rad(epsilon))));
}

// Fraction of the day, possibly outside 0 to 1: 280 - 10 - 100 = 170 gives 0.472.
// approx_sun_rise_and_set does the wrapping.
double approx_sun_transit_time(double alpha_zero, double longitude, double nu) {  // Appendix A.2
    return (alpha_zero - longitude - nu) / 360.0;
}

// Local hour angle at sunrise and sunset, -99999 when the sun
// stays above or below h0_prime all day.
double sun_hour_angle_at_rise_set(double latitude, double delta_zero, double h0_prime) {
    double h0 = -99999;
    const double latitude_rad = deg2rad(latitude);
    const double delta_zero_rad = deg2rad(delta_zero);
    // Cosine of the hour angle at which the sun stands at h0_prime. At the equator with
    // declination 0 and h0_prime -0.83 it is -0.0145, so h0 is 90.83; beyond 1 in size there is no
    // crossing.
    const double argument = (std::sin(deg2rad(h0_prime)) - std::sin(latitude_rad) * std::sin(delta_zero_rad)) /
                            (std::cos(latitude_rad) * std::cos(delta_zero_rad));
    if (std::fabs(argument) <= 1) h0 = limit_degrees180(rad2deg(std::acos(argument)));
    return h0;
}

void approx_sun_rise_and_set(double m_rts[SUN_COUNT], double h0) {  // Appendix A.2
    const double h0_dfrac = h0 / 360.0;
    m_rts[SUN_RISE] = limit_zero2one(m_rts[SUN_TRANSIT] - h0_dfrac);
    m_rts[SUN_SET] = limit_zero2one(m_rts[SUN_TRANSIT] + h0_dfrac);
    m_rts[SUN_TRANSIT] = limit_zero2one(m_rts[SUN_TRANSIT]);
}

// Interpolation over the day before, the day and the day after.
double rts_alpha_delta_prime(const double ad[JD_COUNT], double n) {
    double a = ad[JD_ZERO] - ad[JD_MINUS];
    double b = ad[JD_PLUS] - ad[JD_ZERO];
    if (std::fabs(a) >= 2.0) a = limit_zero2one(a);
    if (std::fabs(b) >= 2.0) b = limit_zero2one(b);
    // Parabola through the three daily values: with a and b as plain differences, n = 0 returns
    // ad[JD_ZERO], n = 1 returns ad[JD_PLUS] and n = -1 returns ad[JD_MINUS].
    return ad[JD_ZERO] + n * (a + b + (b - a) * n) / 2.0;
}

double rts_sun_altitude(double latitude, double delta_prime, double h_prime) {  // Appendix A.2
    const double latitude_rad = deg2rad(latitude);
    const double delta_prime_rad = deg2rad(delta_prime);
    return rad2deg(std::asin(std::sin(latitude_rad) * std::sin(delta_prime_rad) +
                             std::cos(latitude_rad) * std::cos(delta_prime_rad) * std::cos(deg2rad(h_prime))));
}

// One correction step: the altitude missed at the first guess, divided by the rate at which
// altitude changes. At transit the sine of the hour angle is near 0, so this is called for
// SUN_RISE and SUN_SET, and transit is corrected by its hour angle instead.
double sun_rise_and_set(const double m_rts[SUN_COUNT], const double h_rts[SUN_COUNT], const double delta_prime[SUN_COUNT],
                        double latitude, const double h_prime[SUN_COUNT], double h0_prime, int sun) {  // Appendix A.2
    return m_rts[sun] + (h_rts[sun] - h0_prime) / (360.0 * std::cos(deg2rad(delta_prime[sun])) *
                                                   std::cos(deg2rad(latitude)) * std::sin(deg2rad(h_prime[sun])));
}

// From the Julian day already in spa to the geocentric right ascension and
// declination (Earth position, nutation, obliquity, aberration, sidereal time).
void calculate_geocentric_sun_right_ascension_and_declination(Spa_data& spa) {
    // Only Jd and Delta_t are read from the inputs, so a caller can move to another day by
    // changing Jd alone. jc stays on UT for the sidereal time, while the series below follow jde.
    spa.jc = julian_century(spa.Jd);
    spa.jde = julian_ephemeris_day(spa.Jd, spa.Delta_t);
    spa.jce = julian_ephemeris_century(spa.jde);
    spa.jme = julian_ephemeris_millennium(spa.jce);

    spa.L = earth_heliocentric_longitude(spa.jme);
    spa.B = earth_heliocentric_latitude(spa.jme);
    spa.R = earth_radius_vector(spa.jme);

    spa.theta = geocentric_longitude(spa.L);
    spa.beta = geocentric_latitude(spa.B);

    double x[5];
    x[0] = spa.x0 = mean_elongation_moon_sun(spa.jce);
    x[1] = spa.x1 = mean_anomaly_sun(spa.jce);
    x[2] = spa.x2 = mean_anomaly_moon(spa.jce);
    x[3] = spa.x3 = argument_latitude_moon(spa.jce);
    x[4] = spa.x4 = ascending_longitude_moon(spa.jce);

    nutation_longitude_and_obliquity(spa.jce, x, spa.Del_psi, spa.Del_epsilon);

    spa.epsilon0 = ecliptic_mean_obliquity(spa.jme);
    spa.Epsilon = ecliptic_true_obliquity(spa.Del_epsilon, spa.epsilon0);

    spa.del_tau = aberration_correction(spa.R);
    spa.lamda = apparent_sun_longitude(spa.theta, spa.Del_psi, spa.del_tau);
    spa.nu0 = greenwich_mean_sidereal_time(spa.Jd, spa.jc);
    spa.nu = greenwich_sidereal_time(spa.nu0, spa.Del_psi, spa.Epsilon);

    spa.alpha = geocentric_right_ascension(spa.lamda, spa.Epsilon, spa.beta);
    spa.delta = geocentric_declination(spa.beta, spa.Epsilon, spa.lamda);
}

// Appendix A.1 and A.2: equation of time; sunrise, transit and sunset from
// the sun's positions at 0 UT of the day before, the day and the day after.
void calculate_eot_and_sun_rise_transit_set(Spa_data& spa) {
    // Altitude of the sun's centre when its upper edge touches the horizon: with Atmos_refract
    // 0.5667 it is -(0.26667 + 0.5667) = -0.83337 degrees.
    const double h0_prime = -1 * (SUN_RADIUS + spa.Atmos_refract);

    const double m = sun_mean_longitude(spa.jme);
    spa.eot = eot(m, spa.alpha, spa.Del_psi, spa.Epsilon);

    // Works on a copy because the geocentric routine overwrites the intermediate fields, which in
    // spa must keep describing the requested moment.
    Spa_data sun_rts = spa;
    sun_rts.Hour = 0;
    sun_rts.Minute = 0;
    sun_rts.Second = 0;
    sun_rts.Delta_ut1 = 0;
    sun_rts.Timezone = 0;
    sun_rts.Jd = julian_day(sun_rts.Year, sun_rts.Month, sun_rts.Day, sun_rts.Hour, sun_rts.Minute, sun_rts.Second,
                            sun_rts.Delta_ut1, sun_rts.Timezone);

    calculate_geocentric_sun_right_ascension_and_declination(sun_rts);
    // Saved before the loop, which overwrites sun_rts.nu with the values of other days.
    const double nu = sun_rts.nu;

    double alpha[JD_COUNT];
    double delta[JD_COUNT];
    // With Delta_t at zero the daily positions are taken at 0 h of ephemeris time; Delta_t returns
    // in n below, when they are interpolated.
    sun_rts.Delta_t = 0;
    sun_rts.Jd--;
    for (int i = 0; i < JD_COUNT; i++) {
        calculate_geocentric_sun_right_ascension_and_declination(sun_rts);
        alpha[i] = sun_rts.alpha;
        delta[i] = sun_rts.delta;
        sun_rts.Jd++;
    }

    double m_rts[SUN_COUNT];
    m_rts[SUN_TRANSIT] = approx_sun_transit_time(alpha[JD_ZERO], spa.Longitude, nu);
    const double h0 = sun_hour_angle_at_rise_set(spa.Latitude, delta[JD_ZERO], h0_prime);

    // A negative h0 is the -99999 that means no crossing of h0_prime on that day; a real hour
    // angle is not negative, so the sign tells the cases apart.
    if (h0 >= 0) {
        approx_sun_rise_and_set(m_rts, h0);

        double nu_rts[SUN_COUNT];
        double h_rts[SUN_COUNT];
        double alpha_prime[SUN_COUNT];
        double delta_prime[SUN_COUNT];
        double h_prime[SUN_COUNT];
        for (int i = 0; i < SUN_COUNT; i++) {
            nu_rts[i] = nu + 360.985647 * m_rts[i];
            const double n = m_rts[i] + spa.Delta_t / 86400.0;
            alpha_prime[i] = rts_alpha_delta_prime(alpha, n);
            delta_prime[i] = rts_alpha_delta_prime(delta, n);
            // Signed wrap, so that the hour angle at the guessed transit comes out as a small
            // number around 0 and not as one close to 360.
            h_prime[i] = limit_degrees180pm(nu_rts[i] + spa.Longitude - alpha_prime[i]);
            h_rts[i] = rts_sun_altitude(spa.Latitude, delta_prime[i], h_prime[i]);
        }

        spa.srha = h_prime[SUN_RISE];
        spa.ssha = h_prime[SUN_SET];
        spa.sta = h_rts[SUN_TRANSIT];

        // An hour angle of 0.36 degrees at the guessed transit means the sun passed the meridian
        // 0.001 day, or 86.4 seconds, earlier.
        spa.suntransit = dayfrac_to_local_hr(m_rts[SUN_TRANSIT] - h_prime[SUN_TRANSIT] / 360.0, spa.Timezone);
        spa.Sunrise = dayfrac_to_local_hr(
            sun_rise_and_set(m_rts, h_rts, delta_prime, spa.Latitude, h_prime, h0_prime, SUN_RISE), spa.Timezone);
        spa.Sunset = dayfrac_to_local_hr(
            sun_rise_and_set(m_rts, h_rts, delta_prime, spa.Latitude, h_prime, h0_prime, SUN_SET), spa.Timezone);
    } else {
        spa.srha = spa.ssha = spa.sta = spa.suntransit = spa.Sunrise = spa.Sunset = -99999;
    }
}

}  // namespace

// Replaces the published correction by a two-piece fit: a rational
// function of e0 near the horizon and the cotangent law from 15 degrees on,
// both scaled by pressure (hPa) over absolute temperature (K). Below -2.5
// degrees the sun is too far under the horizon for either; there, and at the
// zenith, no correction.
double atmospheric_refraction_correction(double pressure, double temperature, double e0) {
    // Spa_calculate lets only temperatures above -273 through, which keeps the divisor positive.
    // 1010 hPa and 10 degC give 3.567, and at e0 = 0 a correction of 0.1594 x 3.567 = 0.569
    // degrees.
    const double pt = pressure / (273.15 + temperature);
    if (e0 > -2.5 && e0 < 15) {
        const double numerator = (0.1594 + 0.0196 * e0) + 0.00002 * (e0 * e0);
        // Has no real zero, since 0.505 squared is less than 4 x 0.0845, so the quotient stays
        // finite over the whole interval.
        const double denominator = (1 + 0.505 * e0) + 0.0845 * (e0 * e0);
        return (numerator * pt) / denominator;
    }
    if (e0 >= 15 && e0 < 90) {
        return (0.00452 * pt) / std::tan(e0 * 0.017453292519943295);
    }
    return 0;
}

// Runs the chain from date to azimuth, with later steps reading fields of spa that earlier ones
// wrote, so the order is fixed. A nonzero return leaves spa untouched, with the results of a
// former call still in it.
std::int64_t Spa_calculate(Spa_data& spa) {
    const std::int64_t result = validate_inputs(spa);
    if (result != 0) return result;

    spa.Jd = julian_day(spa.Year, spa.Month, spa.Day, spa.Hour, spa.Minute, spa.Second, spa.Delta_ut1, spa.Timezone);

    calculate_geocentric_sun_right_ascension_and_declination(spa);

    spa.H = observer_hour_angle(spa.nu, spa.Longitude, spa.alpha);
    spa.xi = sun_equatorial_horizontal_parallax(spa.R);

    right_ascension_parallax_and_topocentric_dec(spa.Latitude, spa.Elevation, spa.xi, spa.H, spa.delta, spa.del_alpha,
                                                 spa.delta_prime);

    spa.alpha_prime = topocentric_right_ascension(spa.alpha, spa.del_alpha);
    spa.h_prime = topocentric_local_hour_angle(spa.H, spa.del_alpha);

    spa.e0 = topocentric_elevation_angle(spa.Latitude, spa.delta_prime, spa.h_prime);
    spa.del_e = atmospheric_refraction_correction(spa.Pressure, spa.Temperature, spa.e0);
    spa.e = topocentric_elevation_angle_corrected(spa.e0, spa.del_e);

    spa.Zenith = topocentric_zenith_angle(spa.e);
    spa.azimuth_astro = topocentric_azimuth_angle_astro(spa.h_prime, spa.Latitude, spa.delta_prime);
    spa.Azimuth = topocentric_azimuth_angle(spa.azimuth_astro);

    if (spa.Function == SPA_ZA_INC || spa.Function == SPA_ALL) {
        spa.Incidence = surface_incidence_angle(spa.Zenith, spa.azimuth_astro, spa.Azm_rotation, spa.Slope);
    }
    if (spa.Function == SPA_ZA_RTS || spa.Function == SPA_ALL) {
        // Must follow the geocentric step for the requested moment, whose jme, alpha, Del_psi and
        // Epsilon it reads.
        calculate_eot_and_sun_rise_transit_set(spa);
    }
    return 0;
}

}  // namespace solar_position
