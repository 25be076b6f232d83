// Angstrom aerosol law tau(lambda) = beta * lambda^(-alpha) (lambda in um)
// fitted to the measured currents of two neighbouring channels.
//
// Model of a channel's current: the band weights w[t] (extraterrestrial
// spectrum x photodiode area x every transmittance except the aerosol one x
// channel responsivity) summed with the aerosol transmittance
// exp(-(beta * m) * lambda^(-alpha)). The objective is the sum of both
// channels' absolute deviations from the target currents, in percent.
#pragma once

#include <cstdint>

#include "records/instrument_setup.h"
#include "records/row_inputs.h"
#include "records/row_results.h"

namespace atmosphere {

// The channels' bands come from setup, their measured currents and Am0 from
// inputs, the transmittances other than the aerosol one from results.
//
// First stage: scans beta on a geometric ladder from 1e-4 and finds the best
// alpha for each beta by golden-section search. Leaves Alpha_approximated and
// Beta_approximated; writes nothing when either target current is not above
// Current_threshold, and only a step fault when the channels' band data are
// missing. am_aer: aerosol air mass.
void approximateAlphaAndBeta(std::int64_t index_ch1, std::int64_t index_ch2, double am_aer,
                             const records::InstrumentSetup& setup, const records::RowInputs& inputs,
                             records::RowResults& results);

// Second stage: refines the approximation with a Nelder-Mead simplex (up to
// two runs of 500 iterations) and files the result as the coefficients of band
// band_index (Alpha_array_um, Beta_array_um) with the objective reached in
// Aerosols_optimization_accuracy. The stopping tolerance is
// max(err_margin_op, err_margin) percent.
void optimizeAlphaAndBeta(std::int64_t band_index, std::int64_t index_ch1, std::int64_t index_ch2, double am_aer,
                          double err_margin, const records::InstrumentSetup& setup, const records::RowInputs& inputs,
                          records::RowResults& results);

}  // namespace atmosphere
