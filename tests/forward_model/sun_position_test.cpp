#include "forward_model/sun_position.h"

#include <gtest/gtest.h>

#include <cmath>

#include "numeric/math.h"
#include "records/vmet.h"
#include "solar_position/spa.h"

namespace {

using records::DateTime;

// Golden, Colorado, the site of the published example of the solar position
// algorithm.
records::GeoLocation Golden() {
    records::GeoLocation loc;
    loc.Latitude = 39.742476;
    loc.Longitude = -105.1786;
    loc.Altitude = 1830.14;
    return loc;
}

records::ProcessedData Row(const DateTime& timestamp, double timezone) {
    records::ProcessedData data;
    data.Timestamp = timestamp;
    data.Timezone = timezone;
    data.Pressure = 82.0;  // kPa
    data.External_Temperature = 11;
    return data;
}

TEST(GetSolarPosition, FillsElevationAzimuthAirmassAndDistance) {
    records::Vmet vmet;
    auto data = Row(DateTime::FromFields(2003, 10, 17, 12, 30, 30), -7);
    forward_model::getSolarPosition(Golden(), vmet.inputs, data);

    // The same instant straight through the algorithm: hPa, no delta T.
    solar_position::Spa_data spa;
    spa.Year = 2003;
    spa.Month = 10;
    spa.Day = 17;
    spa.Hour = 12;
    spa.Minute = 30;
    spa.Second = 30;
    spa.Timezone = -7;
    spa.Longitude = -105.1786;
    spa.Latitude = 39.742476;
    spa.Elevation = 1830.14;
    spa.Pressure = 820;
    spa.Temperature = 11;
    spa.Atmos_refract = 0.5667;
    spa.Function = solar_position::SPA_ALL;
    ASSERT_EQ(solar_position::Spa_calculate(spa), 0);

    EXPECT_EQ(data.Elevation, 90 - spa.Incidence);
    EXPECT_NEAR(data.Elevation, spa.e, 1e-9);  // horizontal surface: incidence = zenith
    EXPECT_NEAR(data.Elevation, 39.89, 0.01);  // published example, delta T 67 s there
    EXPECT_EQ(data.Azimuth, spa.Azimuth);
    EXPECT_NEAR(data.Azimuth, 194.34, 0.01);
    EXPECT_EQ(vmet.inputs.R, spa.R);
    EXPECT_NEAR(vmet.inputs.R, 0.99654, 1e-5);
    EXPECT_EQ(data.Airmass, 1 / std::cos(numeric::Deg2Rad(90 - data.Elevation)));
    EXPECT_NEAR(data.Airmass, 1.5594, 1e-3);  // 1 / cos(50.11 deg)
}

TEST(GetSolarPosition, RejectedInputMarksNoSunAndKeepsTheRest) {
    records::Vmet vmet;
    vmet.inputs.R = 0.5;
    auto data = Row(DateTime::FromFields(2003, 10, 17, 12, 30, 30), 20);  // |time zone| > 18 h
    data.Airmass = 3.25;  // from an earlier row
    forward_model::getSolarPosition(Golden(), vmet.inputs, data);
    EXPECT_EQ(data.Elevation, -1);
    EXPECT_EQ(data.Azimuth, -1);
    EXPECT_EQ(data.Airmass, 3.25);
    EXPECT_EQ(vmet.inputs.R, 0.5);
}

TEST(GetSolarPosition, UsesWholeSecondsOfTheRowTime) {
    records::Vmet vmet;
    auto fractional = Row(DateTime::FromFields(2003, 10, 17, 12, 30, 59, 700'000'000), -7);
    auto whole = Row(DateTime::FromFields(2003, 10, 17, 12, 30, 59), -7);
    auto next = Row(DateTime::FromFields(2003, 10, 17, 12, 31, 0), -7);
    forward_model::getSolarPosition(Golden(), vmet.inputs, fractional);
    forward_model::getSolarPosition(Golden(), vmet.inputs, whole);
    forward_model::getSolarPosition(Golden(), vmet.inputs, next);
    EXPECT_EQ(fractional.Elevation, whole.Elevation);
    EXPECT_EQ(fractional.Azimuth, whole.Azimuth);
    EXPECT_NE(fractional.Azimuth, next.Azimuth);
}

TEST(GetSolarPosition, SunBelowTheHorizonIsReportedNotRejected) {
    records::Vmet vmet;
    auto night = Row(DateTime::FromFields(2003, 10, 17, 1, 0, 0), -7);
    forward_model::getSolarPosition(Golden(), vmet.inputs, night);
    EXPECT_LT(night.Elevation, -30);
    EXPECT_GT(night.Azimuth, 0);
    EXPECT_LT(night.Airmass, 0);  // 1 / cos of a zenith angle beyond 90 degrees
}

}  // namespace
