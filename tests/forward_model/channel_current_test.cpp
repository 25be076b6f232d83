// The band sum of a channel: over the model's own clear-sky spectrum it is
// the modelled current to the last bit.
#include "forward_model/channel_current.h"

#include <gtest/gtest.h>

#include <cmath>

#include "forward_model/band_responsivity.h"
#include "forward_model/clear_sky_spectrum.h"
#include "forward_model/instrument_config.h"
#include "support/demo_instruments.h"
#include "support/demo_reference_tables.h"

namespace {

using testsupport::DirectCalibration;
using testsupport::GlobalCalibration;
using testsupport::kGolden;

TEST(BandCurrent, OfTheModelSpectrumIsTheModelledCurrent) {
    // The direct instrument's currents come from ModelledChannelCurrent, the
    // global one's from BandCurrent over a spectrum. Over the spectrum Am0 x
    // the six transmittances they are the same sum, bit for bit; checked on
    // every channel of both instruments, the infrared ones included.
    const auto& site = kGolden;
    for (const auto& cal : {DirectCalibration(), GlobalCalibration()}) {
        SCOPED_TRACE(cal.SerialNumber);
        const auto& tables = testsupport::DemoReferenceTables(site.Latitude, site.Longitude);
        records::Vmet vmet;
        ASSERT_FALSE(forward_model::configureInstrument(vmet, instrument::DescribeInstrument(cal.SerialNumber),
                                                        tables.filter));
        vmet.inputs.Temperature = 3;
        vmet.setup.Si_responsivity = &tables.Responsivity.Si_responsivity_BPW20RF;
        forward_model::initVMET(vmet, tables.atmosphericData.Am0_ref);
        ASSERT_FALSE(
            forward_model::channelBandResponsivity(vmet.setup, vmet.inputs.Temperature, cal, tables.Responsivity));
        const numeric::Vector& am0 = vmet.inputs.Am0[1];
        records::RowResults& r = vmet.results;
        const std::size_t n = am0.size();
        numeric::Vector* transmittances[] = {&r.Rayleigh_transmission, &r.Mixed_gases_transmission,
                                             &r.Trace_gases_transmission, &r.Aerosols_transmission,
                                             &r.Ozone_transmission, &r.Water_vapour_transmission};
        for (std::size_t t = 0; t < 6; ++t) {
            transmittances[t]->resize(n);
            for (std::size_t i = 0; i < n; ++i) (*transmittances[t])[i] = 0.5 + 0.4 * std::sin(0.01 * i * (t + 1));
        }
        numeric::Vector spectrum(n);
        for (std::size_t i = 0; i < n; ++i) {
            spectrum[i] = am0[i] * r.Rayleigh_transmission[i] * r.Mixed_gases_transmission[i] *
                          r.Trace_gases_transmission[i] * r.Aerosols_transmission[i] * r.Ozone_transmission[i] *
                          r.Water_vapour_transmission[i];
        }
        EXPECT_EQ(forward_model::ClearSkySpectrum(vmet.inputs, vmet.results), spectrum);
        const auto all = forward_model::BandCurrents(vmet.setup, spectrum);
        ASSERT_EQ(all.size(), vmet.setup.Channels.size());
        for (std::size_t k = 0; k < vmet.setup.Channels.size(); ++k) {
            const double modelled = forward_model::ModelledChannelCurrent(vmet, k);
            EXPECT_GT(modelled, 0) << "channel " << k;
            EXPECT_EQ(forward_model::BandCurrent(vmet.setup, k, spectrum), modelled) << "channel " << k;
            EXPECT_EQ(all[k], modelled) << "channel " << k;
        }
    }
}

}  // namespace
