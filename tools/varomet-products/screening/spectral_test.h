// The spectral test of the direct instrument's cloud screening: thin
// smooth cloud as a wavelength-independent optical depth on the clear
// aerosol (cloud_screening.h describes it and its limits), grown over the
// slow edges of its episodes, and the flat increment of a grey layer against
// the clear sky hours away.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "screening/cloud_screening.h"

namespace screening {

// The spectral test over every row with aerosol. The anchors of the clear
// baseline start as the rows that passed the triplet test; the rows a pass
// finds flat leave them for the next, so that a long episode of thin cloud
// loses its anchors from its edges inward and its baseline comes from the
// clear sky around it, until a pass changes nothing (at most
// kBaselinePasses).
// Returns the anchors of the last pass without the rows it found flat or
// inside an episode: the day's clear sky.
std::vector<std::size_t> SpectralTest(const std::vector<ScreeningRow>& rows,
                                      const std::vector<std::size_t>& withAerosol,
                                      const std::vector<std::size_t>& clear, std::vector<std::uint32_t>& flags,
                                      ScreeningLimits& limits);

}  // namespace screening
