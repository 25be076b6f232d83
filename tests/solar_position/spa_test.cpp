/*
 * Checks the solar position calculation and its refraction correction against published values,
 * hand-computed formulas and deliberately bad input. The SpaCalculate tests start from the
 * complete, valid input PaperExample returns, change fields where needed and call Spa_calculate,
 * which writes its results into the same struct and returns 0 or the code of a failed input check.
 * A rejected input leaves the zenith uncomputed, so the code has to be checked before results are
 * read. The refraction formula is tested on its own, and the full calculation is then required to
 * use the same value.
 */
#include "solar_position/spa.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

namespace {

using solar_position::Spa_calculate;
using solar_position::Spa_data;

constexpr double kPi = 3.141592653589793;

// The worked example of the published algorithm (Reda and Andreas,
// NREL/TP-560-34302, Table A5.1): Golden, Colorado, 17 October 2003.
Spa_data PaperExample() {
    // 12:30:30 at time zone -7 is 19:30:30 UT, which is why the published Julian day ends in
    // .312847, 7 h 30 min 30 s past noon. Delta_t adds 67 s, or 0.000775 day, giving the .313623
    // of jde. SPA_ALL makes one call fill the incidence angle as well as sunrise and sunset.
    Spa_data spa;
    spa.Year = 2003;
    spa.Month = 10;
    spa.Day = 17;
    spa.Hour = 12;
    spa.Minute = 30;
    spa.Second = 30;
    spa.Timezone = -7.0;
    spa.Delta_ut1 = 0;
    spa.Delta_t = 67;
    spa.Longitude = -105.1786;
    spa.Latitude = 39.742476;
    spa.Elevation = 1830.14;
    spa.Pressure = 820;
    spa.Temperature = 11;
    spa.Slope = 30;
    spa.Azm_rotation = -10;
    spa.Atmos_refract = 0.5667;
    spa.Function = solar_position::SPA_ALL;
    return spa;
}

TEST(SpaCalculate, ReproducesThePublishedExample) {
    Spa_data spa = PaperExample();
    ASSERT_EQ(Spa_calculate(spa), 0);

    // Published value and half a unit of its last digit. The report derived
    // jc, jce and jme from the Julian day rounded to six decimals (6e-12 from
    // the unrounded one), and its nu0 is off by a unit in the sixth decimal.
    struct Row { const char* name; double actual, published, tolerance; };
    // Some rows check one another: theta is L plus 180, beta is -B, and Azimuth is azimuth_astro
    // plus 180. If only one of such a pair fails, the step between them is at fault.
    const Row rows[] = {
        {"Jd", spa.Jd, 2452930.312847, 5e-7},
        {"jc", spa.jc, 0.0379277986858, 1e-11},
        {"jde", spa.jde, 2452930.313623, 5e-7},
        {"jce", spa.jce, 0.037927819916852, 1e-11},
        {"jme", spa.jme, 0.003792781991685, 1e-12},
        {"L", spa.L, 24.0182616917, 5e-11},
        {"B", spa.B, -0.0001011219, 5e-11},
        {"R", spa.R, 0.9965422974, 5e-11},
        {"theta", spa.theta, 204.0182616917, 5e-11},
        {"beta", spa.beta, 0.0001011219, 5e-11},
        {"x0", spa.x0, 17185.861179, 5e-7},
        {"x1", spa.x1, 1722.893218, 5e-7},
        {"x2", spa.x2, 18234.075703, 5e-7},
        {"x3", spa.x3, 18420.071012, 5e-7},
        {"x4", spa.x4, 51.686951, 5e-7},
        {"Del_psi", spa.Del_psi, -0.00399840, 5e-9},
        {"Del_epsilon", spa.Del_epsilon, 0.00166657, 5e-9},
        {"epsilon0", spa.epsilon0, 84379.672625, 5e-7},
        {"Epsilon", spa.Epsilon, 23.440465, 5e-7},
        {"del_tau", spa.del_tau, -0.005711, 5e-7},
        {"lamda", spa.lamda, 204.0085519281, 5e-11},
        {"nu0", spa.nu0, 318.515579, 1e-6},
        {"nu", spa.nu, 318.511910, 5e-7},
        {"alpha", spa.alpha, 202.227408, 5e-7},
        {"delta", spa.delta, -9.31434, 5e-6},
        {"H", spa.H, 11.10590, 5e-6},
        {"xi", spa.xi, 0.002451, 5e-7},
        {"del_alpha", spa.del_alpha, -0.000369, 5e-7},
        {"alpha_prime", spa.alpha_prime, 202.22704, 5e-6},
        {"delta_prime", spa.delta_prime, -9.316179, 5e-7},
        {"h_prime", spa.h_prime, 11.10627, 5e-6},
        {"e0", spa.e0, 39.872046, 5e-7},
        {"azimuth_astro", spa.azimuth_astro, 14.340241, 5e-7},
        {"Azimuth", spa.Azimuth, 194.340241, 5e-7},
        // Equation of time and sun transit, rise and set do not depend on
        // the refraction correction.
        {"eot", spa.eot, 14.6415, 5e-5},
        {"suntransit", spa.suntransit, 11.768045, 5e-7},
        {"Sunrise", spa.Sunrise, 6.212067, 5e-7},
        {"Sunset", spa.Sunset, 17.338667, 5e-7},
    };
    for (const auto& r : rows) EXPECT_NEAR(r.actual, r.published, r.tolerance) << r.name;

    // The refraction differs from the published one (0.016332 there), so the
    // zenith and incidence angles are recomputed by hand from the published
    // e0 and astronomers' azimuth.
    const double rad = kPi / 180;
    // The cotangent law applies because e0 lies above 15 degrees: 0.00452 * 820 / 284.15 is
    // 0.01304, and dividing by tan(39.87) = 0.8353 gives about 0.0156 degrees.
    const double del_e = 0.00452 * (820 / (273.15 + 11)) / std::tan(39.872046 * rad);
    const double zenith = 90 - (39.872046 + del_e);
    // Slope 30 and rotation -10 repeat PaperExample and must change with it. The azimuth
    // difference is 14.34 + 10 = 24.34 degrees, and the angle comes out near 25.19 degrees.
    const double incidence =
        std::acos(std::cos(zenith * rad) * std::cos(30 * rad) +
                  std::sin(30 * rad) * std::sin(zenith * rad) * std::cos((14.340241 - -10) * rad)) / rad;
    EXPECT_NEAR(spa.del_e, del_e, 1e-9);
    EXPECT_NEAR(spa.e, 39.872046 + del_e, 1e-6);
    EXPECT_NEAR(spa.Zenith, zenith, 1e-6);
    EXPECT_NEAR(spa.Incidence, incidence, 1e-6);
}

// At latitude 80 the noon sun on 21 December stands at about 90 - 80 - 23.4 = -13.4 degrees and
// never rises. That is no input error, so the return code stays 0 and the outputs carry the mark.
TEST(SpaCalculate, NoSunriseOrSunsetMarksAllSixOutputs) {
    Spa_data spa = PaperExample();
    spa.Latitude = 80;  // polar night
    spa.Month = 12;
    spa.Day = 21;
    ASSERT_EQ(Spa_calculate(spa), 0);
    for (double v : {spa.srha, spa.ssha, spa.sta, spa.suntransit, spa.Sunrise, spa.Sunset}) EXPECT_EQ(v, -99999);
}

TEST(SpaCalculate, FunctionSelectsTheOutputs) {
    struct Case { std::int64_t function; bool incidence, rts; };
    const Case cases[] = {{solar_position::SPA_ZA, false, false},
                          {solar_position::SPA_ZA_INC, true, false},
                          {solar_position::SPA_ZA_RTS, false, true},
                          {solar_position::SPA_ALL, true, true}};
    for (const auto& c : cases) {
        Spa_data spa = PaperExample();
        spa.Function = c.function;
        // 1234 is planted in one output of the incidence step and two of the rise and set step; a
        // function that skips a step must leave it there. The azimuth is expected whatever the
        // function.
        spa.Incidence = spa.eot = spa.Sunrise = 1234;
        ASSERT_EQ(Spa_calculate(spa), 0);
        EXPECT_NEAR(spa.Azimuth, 194.340241, 5e-7) << c.function;
        EXPECT_EQ(spa.Incidence != 1234, c.incidence) << c.function;
        EXPECT_EQ(spa.eot != 1234, c.rts) << c.function;
        EXPECT_EQ(spa.Sunrise != 1234, c.rts) << c.function;
    }
}

TEST(SpaCalculate, InputChecksInPublishedOrder) {
    using Edit = std::function<void(Spa_data&)>;
    struct Case { const char* what; Edit edit; std::int64_t code; };
    // Hour 24 is accepted only as exactly 24:00:00; extra minutes give 5 and extra seconds 6.
    // Slope and Azm_rotation are checked only when the function computes the incidence. Rows that
    // break two rules pin the order: pressure -1 with time zone 99 must return 12, not 8, and
    // minute 5 at hour 24 with Delta_t 9000 must return 5, not 7.
    const Case cases[] = {
        {"year -2001", [](Spa_data& s) { s.Year = -2001; }, 1},
        {"year 6001", [](Spa_data& s) { s.Year = 6001; }, 1},
        {"year -2000", [](Spa_data& s) { s.Year = -2000; }, 0},
        {"month 0", [](Spa_data& s) { s.Month = 0; }, 2},
        {"month 13", [](Spa_data& s) { s.Month = 13; }, 2},
        {"day 32", [](Spa_data& s) { s.Day = 32; }, 3},
        {"hour -1", [](Spa_data& s) { s.Hour = -1; }, 4},
        {"hour 25", [](Spa_data& s) { s.Hour = 25; }, 4},
        {"minute 60", [](Spa_data& s) { s.Minute = 60; }, 5},
        {"second 60", [](Spa_data& s) { s.Second = 60; }, 6},
        {"second 59.999", [](Spa_data& s) { s.Second = 59.999; }, 0},
        {"pressure 5001", [](Spa_data& s) { s.Pressure = 5001; }, 12},
        {"temperature -273", [](Spa_data& s) { s.Temperature = -273; }, 13},
        {"delta_ut1 1", [](Spa_data& s) { s.Delta_ut1 = 1; }, 17},
        {"hour 24 minute 1", [](Spa_data& s) { s.Hour = 24; s.Minute = 1; s.Second = 0; }, 5},
        {"hour 24 second 0.5", [](Spa_data& s) { s.Hour = 24; s.Minute = 0; s.Second = 0.5; }, 6},
        {"hour 24 exactly", [](Spa_data& s) { s.Hour = 24; s.Minute = 0; s.Second = 0; }, 0},
        {"delta_t 8001", [](Spa_data& s) { s.Delta_t = -8001; }, 7},
        {"timezone 18", [](Spa_data& s) { s.Timezone = 18; }, 0},
        {"timezone 20", [](Spa_data& s) { s.Timezone = 20; }, 8},
        {"longitude 180.5", [](Spa_data& s) { s.Longitude = 180.5; }, 9},
        {"latitude -91", [](Spa_data& s) { s.Latitude = -91; }, 10},
        {"atmos_refract 5.1", [](Spa_data& s) { s.Atmos_refract = 5.1; }, 16},
        {"elevation -6500001", [](Spa_data& s) { s.Elevation = -6500001; }, 11},
        {"slope 361", [](Spa_data& s) { s.Slope = 361; }, 14},
        {"azm_rotation -361", [](Spa_data& s) { s.Azm_rotation = -361; }, 15},
        {"slope unused by function 0", [](Spa_data& s) { s.Function = solar_position::SPA_ZA; s.Slope = 361; }, 0},
        {"slope unused by function 2", [](Spa_data& s) { s.Function = solar_position::SPA_ZA_RTS; s.Azm_rotation = 361; }, 0},
        // The first failing check in the published order wins.
        {"pressure before day", [](Spa_data& s) { s.Pressure = -1; s.Timezone = 99; }, 12},
        {"delta_ut1 before hour 24", [](Spa_data& s) { s.Hour = 24; s.Minute = 5; s.Delta_ut1 = -1; }, 17},
        {"hour 24 before delta_t", [](Spa_data& s) { s.Hour = 24; s.Minute = 5; s.Delta_t = 9000; }, 5},
        {"elevation before slope", [](Spa_data& s) { s.Elevation = -1e7; s.Slope = 400; }, 11},
    };
    for (const auto& c : cases) {
        // A fresh example for each case keeps one edit from leaking into the next.
        Spa_data spa = PaperExample();
        c.edit(spa);
        spa.Zenith = 1234;
        EXPECT_EQ(Spa_calculate(spa), c.code) << c.what;
        if (c.code != 0) {
            EXPECT_EQ(spa.Zenith, 1234) << c.what << ": computed despite the failed check";
        }
    }
}

// The end of the 17th and the start of the 18th are the same moment, so the results are compared
// exactly rather than within a tolerance.
TEST(SpaCalculate, HourTwentyFourIsMidnightAtTheEndOfTheDay) {
    Spa_data end_of_day = PaperExample();
    end_of_day.Hour = 24;
    end_of_day.Minute = 0;
    end_of_day.Second = 0;
    Spa_data next_day = PaperExample();
    next_day.Day = 18;
    next_day.Hour = 0;
    next_day.Minute = 0;
    next_day.Second = 0;
    ASSERT_EQ(Spa_calculate(end_of_day), 0);
    ASSERT_EQ(Spa_calculate(next_day), 0);
    EXPECT_EQ(end_of_day.Jd, next_day.Jd);
    EXPECT_EQ(end_of_day.Zenith, next_day.Zenith);
}

TEST(SpaCalculate, JulianDayAcrossCalendars) {
    // Dates of the published examples (Meeus; report Table 4.1), 0 UT.
    struct Case { std::int64_t year, month, day; double hour, jd; };
    // The dates up to year 837 are in the Julian calendar and those from 1600 on in the Gregorian;
    // 29 February -1000 exists in the Julian calendar alone. Hours may carry a fraction, as 7.2 on
    // 10 April 837.
    const Case cases[] = {
        {2000, 1, 1, 12, 2451545.0}, {1999, 1, 1, 0, 2451179.5}, {1987, 1, 27, 0, 2446822.5},
        {1987, 6, 19, 12, 2446966.0}, {1988, 1, 27, 0, 2447187.5}, {1988, 6, 19, 12, 2447332.0},
        {1900, 1, 1, 0, 2415020.5}, {1600, 1, 1, 0, 2305447.5}, {1600, 12, 31, 0, 2305812.5},
        {837, 4, 10, 7.2, 2026871.8}, {-123, 12, 31, 0, 1676496.5}, {-122, 1, 1, 0, 1676497.5},
        {-1000, 7, 12, 12, 1356001.0}, {-1000, 2, 29, 0, 1355866.5}, {-1001, 8, 17, 21.6, 1355671.4},
        {-4712, 1, 1, 12, 0.0},
    };
    for (const auto& c : cases) {
        Spa_data spa = PaperExample();
        spa.Year = c.year;
        spa.Month = c.month;
        spa.Day = c.day;
        spa.Hour = static_cast<std::int64_t>(c.hour);
        // The cast truncates, so adding 0.5 rounds to the nearest minute: 7.2 h becomes hour 7 and
        // 0.2 * 60 + 0.5 = 12.5, hence minute 12.
        spa.Minute = static_cast<std::int64_t>((c.hour - static_cast<double>(spa.Hour)) * 60 + 0.5);
        spa.Second = 0;
        // The table's hours are UT; with the example's -7 left in place, Jd would come out 7/24
        // day too large.
        spa.Timezone = 0;
        const std::int64_t code = Spa_calculate(spa);
        // Year -4712 lies below the accepted range, which starts at -2000, so its rejection is
        // checked in place of its Julian day.
        if (c.year < -2000) {
            EXPECT_EQ(code, 1) << c.year;
            continue;
        }
        ASSERT_EQ(code, 0) << c.year;
        EXPECT_NEAR(spa.Jd, c.jd, 1e-6) << c.year << "-" << c.month << "-" << c.day;
    }
}

// The replaced refraction correction: a rational fit below 15 degrees, the
// cotangent law from 15 degrees to the zenith, nothing at -2.5 and below.
TEST(AtmosphericRefractionCorrection, SwitchesFormulaAt15AndStopsAtMinus2Point5) {
    const double p = 1013.25;
    const double t = 15;
    const double pt = p / (273.15 + t);
    auto lower = [&](double e0) {
        return ((0.1594 + 0.0196 * e0 + 0.00002 * e0 * e0) * pt) / (1 + 0.505 * e0 + 0.0845 * e0 * e0);
    };
    // At 15 degrees this law gives about 0.0593 degrees and the fit about 0.0584, so the jump of
    // some 0.00095 clears the 5e-4 required at the end.
    auto upper = [&](double e0) { return (0.00452 * pt) / std::tan(e0 * 0.017453292519943295); };
    // The doubles next to the two limits, just inside the fitted range, so a limit with the wrong
    // strictness shows up.
    const double below15 = std::nextafter(15.0, 0.0);
    const double above_minus2_5 = std::nextafter(-2.5, 0.0);

    struct Case { double e0, expected; };
    // At 45 degrees the tangent is 1, leaving 0.00452 * pt. At 90 the tangent of the rounded angle
    // is about 1.6e16 rather than infinite, so the result is near 1e-18 and matches 0 within
    // 1e-15.
    const Case cases[] = {
        {-10, 0}, {-2.5, 0}, {above_minus2_5, lower(above_minus2_5)}, {0, 0.1594 * pt}, {10, lower(10)},
        {below15, lower(below15)}, {15, upper(15)}, {45, 0.00452 * pt}, {89.5, upper(89.5)}, {90, 0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(solar_position::atmospheric_refraction_correction(p, t, c.e0), c.expected, 1e-15) << c.e0;
    }
    // The two formulas do not meet at 15 degrees: the switch is visible.
    EXPECT_GT(solar_position::atmospheric_refraction_correction(p, t, 15) -
                  solar_position::atmospheric_refraction_correction(p, t, below15),
              5e-4);
    // Not-a-number elevation falls to the no-correction branch.
    EXPECT_EQ(solar_position::atmospheric_refraction_correction(p, t, std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(SpaCalculate, RefractionEntersTheElevationAndNotTheAzimuth) {
    Spa_data spa = PaperExample();
    spa.Hour = 7;  // low morning sun, below 15 degrees
    spa.Minute = 15;
    spa.Second = 0;
    ASSERT_EQ(Spa_calculate(spa), 0);
    // Sunrise in the example is near 6:13, so at 7:15 the sun is up yet low enough for the
    // rational fit, a branch the published example at 39.87 degrees does not reach.
    ASSERT_GT(spa.e0, -2.5);
    ASSERT_LT(spa.e0, 15);
    EXPECT_EQ(spa.del_e, solar_position::atmospheric_refraction_correction(820, 11, spa.e0));
    EXPECT_EQ(spa.e, spa.e0 + spa.del_e);
    EXPECT_EQ(spa.Zenith, 90 - spa.e);

    // Pressure is a factor of both refraction formulas, so 0 cancels del_e, while the unrefracted
    // elevation and the azimuth must stay exactly the same.
    Spa_data dry = spa;
    dry.Pressure = 0;  // no atmosphere, no refraction
    ASSERT_EQ(Spa_calculate(dry), 0);
    EXPECT_EQ(dry.del_e, 0);
    EXPECT_EQ(dry.e0, spa.e0);
    EXPECT_EQ(dry.Azimuth, spa.Azimuth);
}

}  // namespace
