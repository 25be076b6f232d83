// The Solar Position Algorithm for solar radiation applications (SPA):
// the sun's topocentric position, the Earth-Sun distance, the equation of
// time and sunrise, transit and sunset for a time and site, years -2000 to
// 6000, uncertainty +/-0.0003 degrees.
//
// Source: I. Reda and A. Andreas, "Solar Position Algorithm for Solar
// Radiation Applications", Solar Energy 76 (2004) 577-589; NREL/TP-560-34302,
// revised January 2008. Names are those of the published algorithm.
//
// One deviation from the publication: the atmospheric refraction correction
// del_e (see atmospheric_refraction_correction in spa.cpp). Atmos_refract
// enters only sunrise and sunset.
#pragma once

#include <cstdint>

namespace solar_position {

// Values of Spa_data::Function: which outputs Spa_calculate computes.
inline constexpr std::int64_t SPA_ZA = 0;      // zenith and azimuth
inline constexpr std::int64_t SPA_ZA_INC = 1;  // also the incidence angle
inline constexpr std::int64_t SPA_ZA_RTS = 2;  // also equation of time, sunrise, transit, sunset
inline constexpr std::int64_t SPA_ALL = 3;     // all of them

struct Spa_data {
    // Inputs.
    std::int64_t Year = 0;    // -2000 to 6000
    std::int64_t Month = 0;   // 1-12
    std::int64_t Day = 0;     // 1-31
    std::int64_t Hour = 0;    // local hour, 0-24
    std::int64_t Minute = 0;  // 0-59
    double Second = 0;        // 0 to <60
    double Delta_ut1 = 0;     // UT1 - UTC, seconds, (-1, 1)
    double Delta_t = 0;       // TT - UT1, seconds
    double Timezone = 0;      // hours, negative west of Greenwich
    double Longitude = 0;     // degrees, east positive
    double Latitude = 0;      // degrees, north positive
    double Elevation = 0;     // observer altitude, m
    double Pressure = 0;      // annual average local pressure, hPa
    double Temperature = 0;   // annual average local temperature, degC
    double Slope = 0;         // surface slope from the horizontal, degrees
    double Azm_rotation = 0;  // surface azimuth rotation from south, degrees
    double Atmos_refract = 0; // refraction at sunrise and sunset, degrees (0.5667 typical)
    std::int64_t Function = 0;  // SPA_ZA ... SPA_ALL

    // Intermediate values.
    double Jd = 0;   // Julian day
    double jc = 0;   // Julian century
    double jde = 0;  // Julian ephemeris day
    double jce = 0;  // Julian ephemeris century
    double jme = 0;  // Julian ephemeris millennium
    double L = 0;    // Earth heliocentric longitude, degrees
    double B = 0;    // Earth heliocentric latitude, degrees
    double R = 0;    // Earth radius vector, AU
    double theta = 0;  // geocentric longitude, degrees
    double beta = 0;   // geocentric latitude, degrees
    double x0 = 0;     // mean elongation of the moon from the sun, degrees
    double x1 = 0;     // mean anomaly of the sun, degrees
    double x2 = 0;     // mean anomaly of the moon, degrees
    double x3 = 0;     // moon's argument of latitude, degrees
    double x4 = 0;     // longitude of the moon's ascending node, degrees
    double Del_psi = 0;      // nutation in longitude, degrees
    double Del_epsilon = 0;  // nutation in obliquity, degrees
    double epsilon0 = 0;     // mean obliquity of the ecliptic, arc seconds
    double Epsilon = 0;      // true obliquity of the ecliptic, degrees
    double del_tau = 0;      // aberration correction, degrees
    double lamda = 0;        // apparent sun longitude, degrees
    double nu0 = 0;          // Greenwich mean sidereal time, degrees
    double nu = 0;           // Greenwich apparent sidereal time, degrees
    double alpha = 0;        // geocentric sun right ascension, degrees
    double delta = 0;        // geocentric sun declination, degrees
    double H = 0;            // observer hour angle, degrees
    double xi = 0;           // sun equatorial horizontal parallax, degrees
    double del_alpha = 0;    // sun right ascension parallax, degrees
    double delta_prime = 0;  // topocentric sun declination, degrees
    double alpha_prime = 0;  // topocentric sun right ascension, degrees
    double h_prime = 0;      // topocentric local hour angle, degrees
    double e0 = 0;           // topocentric elevation angle without refraction, degrees
    double del_e = 0;        // atmospheric refraction correction, degrees
    double e = 0;            // topocentric elevation angle with refraction, degrees

    // Outputs.
    double eot = 0;            // equation of time, minutes
    double srha = 0;           // sunrise hour angle, degrees
    double ssha = 0;           // sunset hour angle, degrees
    double sta = 0;            // sun transit altitude, degrees
    double Zenith = 0;         // topocentric zenith angle, degrees
    double azimuth_astro = 0;  // topocentric azimuth, westward from south, degrees
    double Azimuth = 0;        // topocentric azimuth, eastward from north, 0-360 degrees
    double Incidence = 0;      // incidence angle on the described surface, degrees
    double suntransit = 0;     // local sun transit time (solar noon), fractional hours
    double Sunrise = 0;        // local sunrise time, fractional hours
    double Sunset = 0;         // local sunset time, fractional hours
};

// Fills the intermediate values and outputs of spa from its inputs. Returns 0,
// or the code of the first input out of range (then nothing is computed):
// 1 Year, 2 Month, 3 Day, 4 Hour, 5 Minute, 6 Second, 7 Delta_t,
// 8 Timezone, 9 Longitude, 10 Latitude, 11 Elevation, 12 Pressure,
// 13 Temperature, 14 Slope, 15 Azm_rotation, 16 Atmos_refract, 17 Delta_ut1.
std::int64_t Spa_calculate(Spa_data& spa);

// The refraction correction (degrees) for the elevation e0 (degrees) without
// refraction, pressure in hPa and temperature in degC.
double atmospheric_refraction_correction(double pressure, double temperature, double e0);

}  // namespace solar_position
