#include "atmosphere/cloud_transmission.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "numeric/array.h"
#include "records/vmet.h"

namespace {

constexpr std::size_t kN = 3721, k1250nm = 970, k1550nm = 1270;

// Cloud tables of `rows` rows and 901 columns. Row r holds base(r) at 1550 nm
// (column 600) and a straight line of slope slope(r) per 1000 columns around
// it, so a band shape tells which row was used.
double iceBase(std::size_t r) { return 0.2 + 0.015 * r; }
double iceSlope(std::size_t r) { return 0.1 + 0.01 * r; }
double waterBase(std::size_t r) { return 0.21 + 0.015 * r; }
double waterSlope(std::size_t r) { return -0.2 - 0.01 * r; }

numeric::Table cloudTable(std::size_t rows, double (*base)(std::size_t), double (*slope)(std::size_t)) {
    numeric::Table t(rows, numeric::Vector(901));
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < 901; ++c)
            t[r][c] = base(r) * (1 + slope(r) * (static_cast<double>(c) - 600) / 1000);
    return t;
}

records::AtmosphericData cloudTables(std::size_t rows = 51) {
    records::AtmosphericData d;
    d.IC = cloudTable(rows, iceBase, iceSlope);
    d.WC = cloudTable(rows, waterBase, waterSlope);
    return d;
}

// Band 3 shape of a row at column 500 (1450 nm) relative to column 600.
double band3Start(double slope) { return 1 - slope * 0.1; }

// A flat spectrum of 1 whose ratios at 1250 and 1550 nm to the comparison
// spectrum are exactly r1250 and r1550: the spectrum and the fitted aerosol
// transmittance hold the ratio there, the 7-channel transmittance 1.
struct Row {
    records::Vmet vmet;
    numeric::Vector s;
};
Row cloudRow(double r1250, double r1550) {
    Row row;
    row.vmet.setup.N = kN;
    row.vmet.results.Aerosols_transmission = numeric::ArrayOf(1, kN);
    row.vmet.results.Aerosols_transmission_7ch = numeric::ArrayOf(1, kN);
    row.s = numeric::ArrayOf(1, kN);
    row.s[k1250nm] = row.vmet.results.Aerosols_transmission[k1250nm] = r1250;
    row.s[k1550nm] = row.vmet.results.Aerosols_transmission[k1550nm] = r1550;
    return row;
}

TEST(CloudTransmission, RatioOf1Point0001LeavesTheSpectrumUnchanged) {
    auto row = cloudRow(0.7, 1.0001);
    row.vmet.results.Aerosols_transmission[2000] = 0.5;  // comparison spectrum differs above 880 nm
    const numeric::Vector input = row.s;
    atmosphere::CloudTransmission(row.vmet.setup, cloudTables(), row.s, 20, row.vmet.results);
    EXPECT_EQ(row.s, input);
    EXPECT_EQ(row.vmet.results.Ratio_1550nm, 1.0001);
    EXPECT_EQ(row.vmet.results.Ratio_1250nm, 0.7);
    EXPECT_FALSE(row.vmet.results.Cloudy);
    ASSERT_EQ(row.vmet.results.Vmet_spectrum_7ch.size(), kN);
    EXPECT_EQ(row.vmet.results.Vmet_spectrum_7ch[600], input[600]);
    EXPECT_EQ(row.vmet.results.Vmet_spectrum_7ch[2000], 2);
}

TEST(CloudTransmission, ClassifiesByThe1250nmRatioAndTheCloudTemperature) {
    struct Case {
        double r1250, ambient;  // cloud temperature = ambient - 13
        const char* type;
        bool bump;
    };
    const Case cases[] = {
        {0.96, 20, "ice", false}, {0.95, 20, "ice", false}, {0.92, 20, "ice", true},
        {0.9, 20, "mix", true},   {0.85, 20, "mix", true},  {0.8, 20, "water", true},
        {0.5, 20, "water", true}, {0.85, 13, "ice", true},  {0.5, 13, "ice", true},
        {0.96, 13, "ice", false}, {0.85, 0, "ice", true},   {0.85, 14, "mix", true},
    };
    // The class shows in the band-3 shape: at 1550 nm ratio iceBase(20) the
    // ice shape comes from IC row 22, the water shape from WC row 21, the
    // mixed one is their mean.
    const double r1550 = iceBase(20);
    const double ice = band3Start(iceSlope(22)), water = band3Start(waterSlope(21));
    for (const auto& c : cases) {
        auto row = cloudRow(c.r1250, r1550);
        atmosphere::CloudTransmission(row.vmet.setup, cloudTables(), row.s, c.ambient, row.vmet.results);
        EXPECT_TRUE(row.vmet.results.Cloudy);
        const std::string type = c.type;
        const double shape = type == "ice" ? ice : type == "water" ? water : 0.5 * (ice + water);
        EXPECT_NEAR(row.s[1170], shape * r1550, 1e-12) << c.r1250 << " " << c.ambient << " " << type;
        // The bump peaks at 754 nm (index 474) with 1 + h.
        const double tc = c.ambient - 13;
        const double water_line = 1.224265 - 0.200798 * c.r1250;
        const double ice_line = 1.149419 - 0.135371 * c.r1250;
        double peak = tc > 0 ? water_line : ice_line;
        if (-5 < tc && tc < 5) peak = (ice_line + water_line) * 0.5;
        const double expected = c.bump ? 1 + std::min(0.2, peak - 1) : 1;
        EXPECT_NEAR(row.s[474], expected, 1e-15) << c.r1250 << " " << c.ambient;
        EXPECT_EQ(row.s[419], 1);
        EXPECT_EQ(row.s[601], 1);
    }
}

TEST(CloudTransmission, UsesTheRowTwoAfterTheBestMatchAtMostRow50) {
    struct Case {
        double r1250, ambient;
        std::size_t best;     // row whose 1550 nm value equals the ratio
        std::size_t ice_row;  // row of IC the shapes come from (ice class)
        std::size_t water_row;
    };
    // Ice rows: best + 2; with a 1550 nm ratio below 0.5 three further.
    const Case cases[] = {
        {0.96, 20, 30, 32, 0}, {0.96, 20, 10, 15, 0}, {0.96, 20, 48, 50, 0}, {0.96, 20, 49, 50, 0},
        {0.96, 20, 50, 50, 0}, {0.5, 20, 0, 0, 2},    {0.5, 20, 35, 0, 37},  {0.5, 20, 50, 0, 50},
    };
    for (const auto& c : cases) {
        const bool water = c.r1250 <= 0.8;
        const double ratio = water ? waterBase(c.best) : iceBase(c.best);
        auto row = cloudRow(c.r1250, ratio);
        atmosphere::CloudTransmission(row.vmet.setup, cloudTables(), row.s, c.ambient, row.vmet.results);
        const double slope = water ? waterSlope(c.water_row) : iceSlope(c.ice_row);
        // Band 3: comparison spectrum (1) x shape / (1 / ratio).
        EXPECT_NEAR(row.s[1170], band3Start(slope) * ratio, 1e-12) << c.best;
        EXPECT_NEAR(row.s[k1550nm], ratio, 1e-15) << c.best;
    }
}

TEST(CloudTransmission, MixedCloudTakesTheMeanShapeAndKeepsTheReferenceValues) {
    const double r1550 = iceBase(20);  // ice row 22; water best match: 0.21 + 0.015 r nearest 0.5 at r = 19, row 21
    auto row = cloudRow(0.85, r1550);
    const numeric::Vector input = row.s;
    atmosphere::CloudTransmission(row.vmet.setup, cloudTables(), row.s, 20, row.vmet.results);
    const double mean = 0.5 * (band3Start(iceSlope(22)) + band3Start(waterSlope(21)));
    EXPECT_NEAR(row.s[1170], mean * r1550, 1e-12);
    // Reference wavelengths 995, 1250 and 1550 nm keep their values.
    EXPECT_NEAR(row.s[715], input[715], 1e-15);
    EXPECT_NEAR(row.s[k1250nm], input[k1250nm], 1e-15);
    EXPECT_NEAR(row.s[k1550nm], input[k1550nm], 1e-15);
    // Nothing outside 700-880, 995-1100, 1150-1350 and 1450-1850 nm changes.
    for (std::size_t i = 0; i < kN; ++i) {
        const bool inside = (i >= 420 && i <= 600) || (i >= 715 && i <= 820) || (i >= 870 && i <= 1070) ||
                            (i >= 1170 && i <= 1570);
        if (!inside) {
            ASSERT_EQ(row.s[i], input[i]) << i;
        }
    }
    EXPECT_NE(row.s[820], input[820]);
    EXPECT_NE(row.s[1570], input[1570]);
}

TEST(CloudTransmission, WithoutAMatchingTableRowTheSpectrumStays) {
    // Every table value so far from the ratio that the relative difference
    // exceeds 100, and tables too short for the chosen row.
    auto far = cloudTables();
    for (auto* t : {&far.IC, &far.WC}) {
        for (auto& r : *t) r[600] = 1e-5;
    }
    records::AtmosphericData short_tables = cloudTables(5);  // best row 4 -> row 6, missing
    records::AtmosphericData empty;
    for (const auto* tables : {&far, &short_tables, &empty}) {
        auto row = cloudRow(0.96, iceBase(4));
        const numeric::Vector input = row.s;
        atmosphere::CloudTransmission(row.vmet.setup, *tables, row.s, 20, row.vmet.results);
        EXPECT_TRUE(row.vmet.results.Cloudy);
        EXPECT_EQ(row.s, input);
    }
}

}  // namespace
