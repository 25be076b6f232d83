// What a column of quillon's outputs becomes in the NetCDF day: the
// catalogue's entry of the instrument's kind, or a name from the header's
// text for a header the catalogue does not know.
#include "netcdf/variable_metadata.h"

#include <gtest/gtest.h>

namespace {

using records::InstrumentKind;

TEST(VariableMetadata, CatalogueColumnsAndUnknownHeaders) {
    struct Case {
        const char* header;
        InstrumentKind kind;
        bool spectrum;
        const char* name;
        const char* units;
        bool missing;
        const char* coverage;
    };
    const Case cases[] = {
        {"AOD 500 nm", InstrumentKind::Direct, false, "aod_500", "1", true, "physicalMeasurement"},
        {"Elevation (deg)", InstrumentKind::Global, false, "solar_elevation", "degree", false, "auxiliaryInformation"},
        {"I9 (nA)", InstrumentKind::Global, false, "current_9", "nA", true, "physicalMeasurement"},
        // Not a column of a global instrument's summary, nor of any.
        {"DNI (W/m2)", InstrumentKind::Global, false, "dni_w_m2", "", false, "physicalMeasurement"},
        {"Wind speed (m/s)", InstrumentKind::Direct, false, "wind_speed_m_s", "", false, "physicalMeasurement"},
        {"Ozone transmission", InstrumentKind::Direct, true, "ozone_transmittance", "1", true, "modelResult"},
        {"Spectral irradiance from 280-4000nm (W/m2/nm)", InstrumentKind::Global, true,
         "global_horizontal_spectral_irradiance", "W m-2 nm-1", true, "physicalMeasurement"},
        {"Spectral irradiance from 280-4000nm (W/m2/nm)", InstrumentKind::Direct, true,
         "direct_normal_spectral_irradiance", "W m-2 nm-1", true, "physicalMeasurement"},
        {"Cloud transmission", InstrumentKind::Direct, true, "cloud_transmission_spectrum", "", true,
         "physicalMeasurement"},
    };
    for (const auto& c : cases) {
        const auto m =
            c.spectrum ? netcdf::SpectrumVariable(c.header, c.kind) : netcdf::SummaryVariable(c.header, c.kind);
        EXPECT_EQ(m.name, c.name) << c.header;
        EXPECT_EQ(m.units, c.units) << c.header;
        EXPECT_EQ(m.minusOneIsMissing, c.missing) << c.header;
        EXPECT_EQ(m.coverageContentType, c.coverage) << c.header;
        if (std::string_view(c.units).empty()) {
            EXPECT_EQ(m.longName, c.header);
        }
    }
}

}  // namespace
