// Least-squares fits of an aerosol optical depth spectrum: the Angstrom law
// (Angstrom 1929, tau = beta lambda^-alpha) with and without a
// wavelength-independent offset, as the cloud screening compares them.
#pragma once

#include <vector>

namespace screening {

// Least-squares fit of aod = beta (lambda/1000)^-alpha + c at the given
// wavelengths (nm) for a fixed alpha: the offset c (NaN when the fit is
// singular or a value is missing).
double FlatOffset(const std::vector<double>& wavelengths, const std::vector<double>& aod, double alpha);

// The RMS residual (AOD) of that fit; NaN as FlatOffset.
double FlatOffsetResidual(const std::vector<double>& wavelengths, const std::vector<double>& aod, double alpha);

// The RMS residual (AOD) of one Angstrom law fitted to ln aod against
// ln lambda; NaN when an AOD is missing or not positive.
double PowerLawResidual(const std::vector<double>& wavelengths, const std::vector<double>& aod);

}  // namespace screening
