// What the outputs show of a row: its own fields by its path, the rest as the
// row before left them.
#include "outputs/shown_row.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using records::InstrumentKind;

// Every field of the record set to v.
records::ProcessedData filled(double v) {
    records::ProcessedData p;
    // The value doubles as the hour, so v has to be a valid hour from 0 to 23. A field added to
    // the record needs a place both here and in carried, or the tests do not notice which row it
    // comes from.
    p.Timestamp = records::DateTime::FromFields(2021, 6, 15, static_cast<int>(v), 0, 0);
    p.Timezone = p.Airmass = p.Elevation = p.Azimuth = p.Internal_Temperature = p.External_Temperature = v;
    p.External_Humidity = p.Internal_Humidity = p.Pressure = p.Irr_4000 = p.Irr_1200 = p.O3 = p.H2o = v;
    p.Ratio_1550nm = v;
    p.Irr_spectrum = p.Aod = p.Aod_spectrum = p.O3_spectrum = p.H2o_spectrum = {v};
    p.Channel_Current = p.Rayleigh_transmission = {v};
    return p;
}

// The fields that show the earlier row's value (1) rather than the row's own (2).
std::vector<std::string> carried(const records::ProcessedData& p) {
    std::vector<std::string> names;
    // Exact comparison works because the marks 1 and 2 are stored exactly.
    auto check = [&](const char* name, double value) {
        if (value == 1) names.emplace_back(name);
    };
    // The two filled rows differ only in the hour, so the hour tells whose time stamp is shown.
    check("Timestamp", p.Timestamp.Hour());
    // Only the first element spells out std::pair: the list's type is deduced from it and the
    // other braces are converted to that type.
    for (const auto& [name, value] :
         {std::pair{"Timezone", p.Timezone}, {"Airmass", p.Airmass}, {"Elevation", p.Elevation},
          {"Azimuth", p.Azimuth}, {"Internal_Temperature", p.Internal_Temperature},
          {"External_Temperature", p.External_Temperature}, {"External_Humidity", p.External_Humidity},
          {"Internal_Humidity", p.Internal_Humidity}, {"Pressure", p.Pressure}, {"Irr_4000", p.Irr_4000},
          {"Irr_1200", p.Irr_1200}, {"O3", p.O3}, {"H2o", p.H2o}, {"Ratio_1550nm", p.Ratio_1550nm}}) {
        check(name, value);
    }
    // Pointers spare a copy of each vector.
    for (const auto& [name, values] :
         {std::pair{"Irr_spectrum", &p.Irr_spectrum}, {"Aod", &p.Aod}, {"Aod_spectrum", &p.Aod_spectrum},
          {"O3_spectrum", &p.O3_spectrum}, {"H2o_spectrum", &p.H2o_spectrum},
          {"Channel_Current", &p.Channel_Current}, {"Rayleigh_transmission", &p.Rayleigh_transmission}}) {
        // One element was filled in, and at throws on an empty vector, so a field that lost its
        // values fails the test.
        check(name, values->at(0));
    }
    return names;
}

using Names = std::vector<std::string>;

TEST(ShownRow, TakesTheRowsFieldsByItsPathAndTheRestFromTheRowBefore) {
    struct Case {
        InstrumentKind kind;
        bool available, positioned;
        Names fromBefore;
    };
    const Names directSpectra{"Irr_spectrum", "Aod_spectrum", "O3_spectrum", "H2o_spectrum", "Rayleigh_transmission"};
    // A Direct row leaves only Ratio_1550nm to the row before; when it is not available, its four
    // spectra and the Rayleigh transmission are carried too. A Global row leaves O3, H2o, Aod,
    // their spectra and the Rayleigh transmission to the row before in every case, and when not
    // available also Ratio_1550nm and Irr_spectrum. For both kinds, a row that is not positioned
    // adds Airmass and nothing else.
    const Case cases[] = {
        {InstrumentKind::Direct, true, true, {"Ratio_1550nm"}},
        {InstrumentKind::Direct, false, true, {"Ratio_1550nm", "Irr_spectrum", "Aod_spectrum", "O3_spectrum",
                                               "H2o_spectrum", "Rayleigh_transmission"}},
        {InstrumentKind::Direct, false, false, {"Airmass", "Ratio_1550nm", "Irr_spectrum", "Aod_spectrum",
                                                "O3_spectrum", "H2o_spectrum", "Rayleigh_transmission"}},
        {InstrumentKind::Global, true, true, {"O3", "H2o", "Aod", "Aod_spectrum", "O3_spectrum", "H2o_spectrum",
                                              "Rayleigh_transmission"}},
        {InstrumentKind::Global, false, true, {"O3", "H2o", "Ratio_1550nm", "Irr_spectrum", "Aod", "Aod_spectrum",
                                               "O3_spectrum", "H2o_spectrum", "Rayleigh_transmission"}},
        {InstrumentKind::Global, false, false, {"Airmass", "O3", "H2o", "Ratio_1550nm", "Irr_spectrum", "Aod",
                                                "Aod_spectrum", "O3_spectrum", "H2o_spectrum",
                                                "Rayleigh_transmission"}},
    };
    for (const auto& c : cases) {
        // The earlier row comes first and carries 1, the row itself comes second and carries 2;
        // swapping them would turn every expectation around.
        const auto shown = outputs::ShownRow(filled(1), filled(2), c.kind, {c.available, c.positioned});
        auto expected = c.fromBefore;
        auto got = carried(shown);
        // Both lists are sorted because carried names the fields in its own order, so the cases
        // above may list them in another.
        std::sort(expected.begin(), expected.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, expected) << records::KindName(c.kind) << " available " << c.available << " positioned "
                                 << c.positioned;
    }
}

}  // namespace
