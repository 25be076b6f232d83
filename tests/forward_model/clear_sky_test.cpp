// The clear-sky model's entry on the demonstration tables: the light each
// instrument sees, the aerosol given either way, the air-mass laws, the
// constituents left out, and the Rayleigh depth the products take from it.
// The simulator's and the Langley calibration's tests pin its bits.
#include "forward_model/clear_sky.h"

#include <gtest/gtest.h>

#include <cmath>

#include "forward_model/fixed_atmosphere.h"
#include "records/constants.h"
#include "support/demo_instruments.h"
#include "support/demo_reference_tables.h"

namespace {

using namespace forward_model;
using testsupport::DirectCalibration;
using testsupport::GlobalCalibration;
using testsupport::kGolden;

constexpr std::size_t kGrid = static_cast<std::size_t>(records::kGridLength);
constexpr std::size_t k500nm = 220;

AtmosphereState hazyDay() {
    AtmosphereState state;
    state.aerosol = AngstromAerosol{0.12, 1.3};
    state.ozoneAtmCm = 0.31;
    state.waterCm = 1.4;
    state.pressureKpa = 83.2;
    state.temperatureC = 20;
    return state;
}

// The model for the instrument of cal at Golden, its detector at the
// reference temperature.
class ClearSkyOf {
public:
    explicit ClearSkyOf(const records::Calibration& cal) : context_(cal, kGolden) {
        auto setUp = SetUpInstrumentRow(context_.row, 0);
        if (auto* fault = std::get_if<records::Error>(&setUp)) throw std::runtime_error(fault->text);
        row_ = std::get<InstrumentRow>(std::move(setUp));
    }
    const InstrumentRow& row() const { return row_; }
    ClearSky operator()(const AtmosphereState& state, const Geometry& sun,
                        AirMassLaw law = AirMassLaw::InstrumentKind) const {
        auto sky = ClearSkyModel(state, sun, row_, law);
        if (auto* fault = std::get_if<records::Error>(&sky)) throw std::runtime_error(fault->text);
        return std::get<ClearSky>(std::move(sky));
    }

private:
    testsupport::DemoRowContext context_;
    InstrumentRow row_;
};

TEST(ClearSkyModel, AGivenAerosolSpectrumEqualToTheAngstromLawGivesTheSameLight) {
    const Geometry sun{40, 1.0159};
    for (const auto& cal : {DirectCalibration(), GlobalCalibration()}) {
        SCOPED_TRACE(cal.SerialNumber);
        const ClearSkyOf model(cal);
        const AtmosphereState byLaw = hazyDay();
        const auto& law = std::get<AngstromAerosol>(byLaw.aerosol);
        AerosolOpticalDepth spectrum;
        for (std::size_t i = 0; i < kGrid; ++i) {
            const double um = (records::kGridFirstWavelength + static_cast<double>(i)) / 1000;
            spectrum.opticalDepth.push_back(std::pow(um, -law.alpha) * law.Beta());
        }
        AtmosphereState given = byLaw;
        given.aerosol = spectrum;

        const ClearSky a = model(byLaw, sun);
        const ClearSky b = model(given, sun);
        EXPECT_EQ(a.aerosolOpticalDepth, b.aerosolOpticalDepth);
        EXPECT_EQ(a.directNormal, b.directNormal);
        EXPECT_EQ(a.globalHorizontal, b.globalHorizontal);
        EXPECT_EQ(a.currents, b.currents);
        EXPECT_NEAR(a.aerosolOpticalDepth[k500nm], law.aod500, 1e-15);
    }
}

TEST(ClearSkyModel, EachInstrumentSeesItsOwnLight) {
    const Geometry sun{25, 1.0159};
    {
        // The direct instrument: the direct normal spectrum, nothing else.
        const ClearSkyOf model(DirectCalibration());
        const ClearSky sky = model(hazyDay(), sun);
        EXPECT_TRUE(sky.globalHorizontal.empty());
        EXPECT_TRUE(sky.diffuseHorizontal.empty());
        EXPECT_EQ(sky.currents, BandCurrents(model.row(), sky.directNormal));
    }
    // The global instrument: the beam on the horizontal plus the diffuse sky.
    const ClearSkyOf model(GlobalCalibration());
    const ClearSky sky = model(hazyDay(), sun);
    ASSERT_EQ(sky.globalHorizontal.size(), kGrid);
    ASSERT_EQ(sky.diffuseHorizontal.size(), kGrid);
    const double sinElevation = std::sin(25 * 3.141592653589793 / 180);
    for (std::size_t i = 0; i < kGrid; i += 37) {
        EXPECT_NEAR(sky.globalHorizontal[i], sky.directNormal[i] * sinElevation + sky.diffuseHorizontal[i],
                    1e-12 * (sky.globalHorizontal[i] + 1e-300))
            << 280 + i << " nm";
    }
    // Blue sky: at 400 nm the diffuse light is a large part of the global,
    // in the near infrared a small one.
    EXPECT_GT(sky.diffuseHorizontal[120], 0.2 * sky.globalHorizontal[120]);
    EXPECT_LT(sky.diffuseHorizontal[720], 0.2 * sky.globalHorizontal[720]);
    EXPECT_EQ(sky.currents, BandCurrents(model.row(), sky.globalHorizontal));
    EXPECT_EQ(sky.currents.size(), 9u);
}

TEST(ClearSkyModel, ConstituentsLeftOutAreTransparent) {
    // No aerosol, no ozone, no water: exactly 1, so that a band sum without
    // them is the band sum of the gases alone.
    const ClearSkyOf model(DirectCalibration());
    AtmosphereState clean;
    clean.pressureKpa = 83.2;
    clean.temperatureC = 20;
    const ClearSky sky = model(clean, {40, 1});
    for (const auto* t : {&sky.aerosols, &sky.ozone, &sky.waterVapour}) {
        ASSERT_EQ(t->size(), kGrid);
        for (double v : *t) ASSERT_EQ(v, 1);
    }
    // A column of 0 cm is not "no water": the band model evaluates at least
    // 0.001 cm, which absorbs in the 940 nm band.
    clean.waterCm = 0;
    EXPECT_LT(model(clean, {40, 1}).waterVapour[660], 1);
}

TEST(ClearSkyModel, DirectNormalFollowsTheInverseSquareOfTheDistance) {
    const ClearSkyOf model(DirectCalibration());
    const ClearSky atOneAu = model(hazyDay(), {40, 1});
    const ClearSky inJanuary = model(hazyDay(), {40, 0.9833});
    for (std::size_t i : {20u, 220u, 900u}) {
        EXPECT_NEAR(inJanuary.directNormal[i] / atOneAu.directNormal[i], 1 / (0.9833 * 0.9833), 1e-12) << i;
    }
}

TEST(ClearSkyModel, AirMassLawDecidesTheSlantPathOfTheGlobalInstrument) {
    // Below 15 degrees of elevation the global instrument's air masses stop
    // at a zenith angle of 75 degrees (but for ozone and aerosols); the
    // direct slant path goes on. The direct instrument has only the one law.
    const AtmosphereState state = hazyDay();
    const Geometry lowSun{8, 1.0159};
    const ClearSkyOf global(GlobalCalibration());
    const ClearSky own = global(state, lowSun, AirMassLaw::InstrumentKind);
    const ClearSky slant = global(state, lowSun, AirMassLaw::DirectSlantPath);
    EXPECT_LT(own.airMasses.rayleigh, slant.airMasses.rayleigh);
    EXPECT_EQ(own.airMasses.aerosol, slant.airMasses.aerosol);
    EXPECT_EQ(own.airMasses.ozone, slant.airMasses.ozone);
    EXPECT_EQ(slant.airMasses.rayleigh, AirMassesAt(8, records::InstrumentKind::Direct).rayleigh);
    EXPECT_GT(own.rayleigh[k500nm], slant.rayleigh[k500nm]);
    EXPECT_EQ(own.aerosols, slant.aerosols);

    const ClearSkyOf direct(DirectCalibration());
    EXPECT_EQ(direct(state, lowSun, AirMassLaw::InstrumentKind).currents,
              direct(state, lowSun, AirMassLaw::DirectSlantPath).currents);
}

TEST(ClearSkyModel, RefusesAnAerosolSpectrumOffTheGrid) {
    const ClearSkyOf model(DirectCalibration());
    AtmosphereState state = hazyDay();
    state.aerosol = AerosolOpticalDepth{numeric::Vector(100, 0.1)};
    const auto sky = ClearSkyModel(state, {40, 1}, model.row(), AirMassLaw::InstrumentKind);
    ASSERT_TRUE(std::holds_alternative<records::Error>(sky));
    EXPECT_NE(std::get<records::Error>(sky).text.find("holds 100 values"), std::string::npos);
}

TEST(RayleighOpticalDepth, TheModelsOwnNearBodhaine) {
    // Bodhaine et al. (1999), table 3: 0.1442 at 500 nm and 0.0156 at
    // 900 nm for 1013.25 hPa; Gueymard's fit lies within 0.002 of them.
    EXPECT_NEAR(RayleighOpticalDepth(500, 101.325), 0.1442, 0.002);
    EXPECT_NEAR(RayleighOpticalDepth(900, 101.325), 0.0142, 0.0015);
    EXPECT_NEAR(RayleighOpticalDepth(500, 50.6625), 0.0721, 0.001);
    // The depth the model's beam takes at the station pressure.
    const ClearSkyOf model(DirectCalibration());
    EXPECT_EQ(model(hazyDay(), {40, 1}).rayleighOpticalDepth[k500nm], RayleighOpticalDepth(500, 83.2));
}

}  // namespace
