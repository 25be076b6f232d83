// The demonstration tables' sources load and their bands sit where the
// published data put them.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numeric>
#include <sstream>

#include "extraterrestrial_spectrum.h"
#include "gas_tables.h"

namespace {

double at(const numeric::Table& table, int firstNm, int nm) { return table[1][static_cast<std::size_t>(nm - firstNm)]; }

// ASTM E-490 (2000) from python3-pyspectral, the extraterrestrial spectrum's
// source: 1 nm bins from 280 to 4000 nm holding the energy of E-490's solar
// constant, 1366.1 W/m2, less the parts below 280 nm and above 4000 nm (about
// 0.6 % and 1.3 % of it).
TEST(DemonstrationTables, ExtraterrestrialSpectrumLoadsFromE490) {
    std::ifstream file("/usr/lib/python3/dist-packages/pyspectral/data/e490_00a.dat");
    ASSERT_TRUE(file) << "python3-pyspectral's e490_00a.dat";
    std::stringstream text;
    text << file.rdbuf();
    const auto am0 = atmparam::ExtraterrestrialSpectrum(text.str());
    ASSERT_TRUE(am0);
    ASSERT_EQ((*am0)[1].size(), 3721u);
    EXPECT_EQ((*am0)[0].front(), 280);
    EXPECT_EQ((*am0)[0].back(), 4000);
    const double total = std::accumulate((*am0)[1].begin(), (*am0)[1].end(), 0.0);
    EXPECT_GT(total, 1366.1 * 0.97);
    EXPECT_LT(total, 1366.1 * 0.995);
    // Green light near the spectrum's maximum, about 1.9 W/m2/nm.
    EXPECT_NEAR(at(*am0, 280, 500), 1.9, 0.1);

    EXPECT_FALSE(atmparam::ExtraterrestrialSpectrum("0.3 1.0\n4.0 1.0\n"));  // short of 279.5 ... 4000.5 nm
}

// O2's B band begins at its head, 686.7 nm (Fraunhofer's B line), and the
// A band at 759.4 nm (Fraunhofer's A line): nothing in the 1 nm cells below
// them, so the 676 and 750 nm windows stay clear; both end within 12 nm.
TEST(DemonstrationTables, OxygenBandsBeginAtTheirHeads) {
    records::Data d;
    atmparam::AddMixedGases(d);
    struct Case { int nm; bool absorbs; };
    const Case cases[] = {{670, false}, {676, false}, {686, false}, {687, true}, {694, true}, {695, false},
                          {750, false}, {759, false}, {760, true},  {770, true}, {771, false}, {780, false}};
    for (const auto& c : cases) EXPECT_EQ(at(d.O2, 627, c.nm) > 0, c.absorbs) << c.nm;
    // The A band absorbs more than the B band: its equivalent width at air
    // mass 1 (the sum of 1 - exp(-tau) over its cells) is the larger.
    const auto width = [&](int from, int to) {
        double w = 0;
        for (int nm = from; nm <= to; ++nm) w += 1 - std::exp(-at(d.O2, 627, nm) * 1.67766e5);
        return w;
    };
    EXPECT_GT(width(760, 770), width(687, 694));
}

// Water's 0.94 um band begins between SPECTRL2's nodes at 880 nm (almost no
// absorption) and 905 nm, halfway at 892.5 nm, not at 881 nm: the 880 nm
// channel (875-885 nm) sees almost none of it; from there the band rises to
// its node at 905 nm and its core near 940 nm.
TEST(DemonstrationTables, WaterBandBeginsBetweenItsNodes) {
    records::Data d;
    atmparam::AddWaterVapour(d);
    const auto c1 = [&](int nm) { return at(d.H2O, 440, nm); };
    for (int nm = 870; nm <= 892; ++nm) EXPECT_LT(c1(nm), 1e-3) << nm;
    EXPECT_GT(c1(893), 10 * c1(892));
    EXPECT_GT(c1(899), c1(893));
    EXPECT_GT(c1(905), c1(899));
    EXPECT_GT(c1(940), c1(905));  // the band's core
}

}  // namespace
