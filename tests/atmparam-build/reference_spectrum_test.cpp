// The reference spectrum reader: the published layouts read as they are,
// each fault named with its file and line; and the spectrum on the grid.
#include <gtest/gtest.h>

#include <cmath>

#include "reference_check.h"
#include "reference_spectrum.h"

namespace {

using atmparam::ReadReferenceSpectrum;
using atmparam::ReferenceSpectrum;

TEST(ReferenceSpectrum, ReadsThePublishedLayouts) {
    struct Case { const char* text; double secondNm, secondDirect; };
    const Case cases[] = {
        // ASTM G173-03 as NREL and pvlib publish it: a title, then the header.
        {"ASTM G173-03 Reference Spectra Derived from SMARTS v. 2.9.2,,,\n"
         "wavelength,extraterrestrial,global,direct\n280,0.082,4.7309E-23,2.5361E-26\n280.5,0.099,1.2e-21,1.0917E-24\n",
         280.5, 1.0917e-24},
        // The simulator's spectrum file: named columns, CRLF, the direct column first.
        {"Direct normal (W m-2 nm-1),Wavelength (nm)\r\n1.5,400\r\n1.25,401\r\n", 401, 1.25},
    };
    for (const auto& c : cases) {
        auto read = ReadReferenceSpectrum(c.text, "ref.csv");
        ASSERT_TRUE(std::holds_alternative<ReferenceSpectrum>(read)) << std::get<records::Error>(read).text;
        const auto& s = std::get<ReferenceSpectrum>(read);
        ASSERT_EQ(s.wavelengthNm.size(), 2u);
        EXPECT_EQ(s.wavelengthNm[1], c.secondNm);
        EXPECT_EQ(s.directNormal[1], c.secondDirect);
    }
}

TEST(ReferenceSpectrum, NamesTheFileAndLineOfAFault) {
    struct Case { const char* text; const char* error; };
    const Case cases[] = {
        {"nm,global\n300,1\n301,1\n", "ref.csv: no header line naming a wavelength and a direct normal column"},
        {"wavelength,direct\n300,1\n299,1\n", "ref.csv line 3: wavelengths must ascend"},
        {"wavelength,direct\n300,1\n301,x\n", "ref.csv line 3: the wavelength or the direct normal value is not a number"},
        {"wavelength,global,direct\n300,1\n", "ref.csv line 2: fewer fields than the header names"},
        {"wavelength,direct\n300,nan\n301,1\n", "ref.csv line 2: the wavelength or the direct normal value is not a number"},
        {"wavelength,direct\n300,1\n", "ref.csv: fewer than two rows of data"},
    };
    for (const auto& c : cases) {
        auto read = ReadReferenceSpectrum(c.text, "ref.csv");
        ASSERT_TRUE(std::holds_alternative<records::Error>(read)) << c.text;
        EXPECT_EQ(std::get<records::Error>(read).text, c.error);
    }
}

// On the grid every 1 nm bin holds the mean of the piecewise-linear curve: a
// straight line gives its value at the bin's centre, on G173's 280-4000 nm
// (held flat over the last half nanometre at either end); a spectrum that
// stops short of the grid is refused.
TEST(ReferenceSpectrum, OnTheGridKeepsEachBinsMean) {
    const ReferenceSpectrum line{{280, 2000, 4000}, {1, 1 + 0.5 * 1720, 1 + 0.5 * 3720}};
    auto grid = atmparam::ReferenceOnGrid(line, "ref.csv");
    ASSERT_TRUE(std::holds_alternative<numeric::Vector>(grid));
    const auto& g = std::get<numeric::Vector>(grid);
    ASSERT_EQ(g.size(), 3721u);
    EXPECT_NEAR(g[1000], 1 + 0.5 * 1000, 1e-9);
    EXPECT_NEAR(g[0], (0.5 * 1 + 0.5 * 1.125) / 1, 1e-12);  // half flat at 1, half rising to 1.25

    const ReferenceSpectrum shortOne{{300, 4000}, {1, 1}};
    auto refused = atmparam::ReferenceOnGrid(shortOne, "ref.csv");
    ASSERT_TRUE(std::holds_alternative<records::Error>(refused));
    EXPECT_EQ(std::get<records::Error>(refused).text, "ref.csv: the reference spectrum does not cover 280 to 4000 nm");
}

}  // namespace
