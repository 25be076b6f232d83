// Per-channel band windows and spectral responsivities.
#pragma once

#include "records/atm_data.h"
#include "records/error.h"
#include "records/records.h"
#include "records/instrument_setup.h"

namespace forward_model {

// Replaces setup's Channel_wavelength and Channel_responsivity with one row
// per channel: the 2 * N_half_band + 1 wavelengths (nm) of the channel's band
// window and, over it, filter transmittance x detector responsivity divided
// by the channel's calibration factor and corrected for the detector
// temperature difference temperatureDegC (the detector's temperature minus
// the calibration's reference, degC: a row's RowInputs::Temperature). Reads
// the channels, filters and silicon detector table of setup.
//
// Temperature law by the calibration: exactly six coefficients -> linear,
// percent per degree; otherwise, for the global instrument, exponential
// (coefficient per degree), its channels from position 7 on using the
// infrared axis and filters with the InGaAs detector. A direct calibration
// without six coefficients, a window that leaves a table, or a calibration
// with fewer factors or coefficients than channels is a fault: nothing is
// read outside a table and the fault names the channel.
records::MaybeError channelBandResponsivity(records::InstrumentSetup& setup, double temperatureDegC,
                                            const records::Calibration& cal, const records::Responses& responses);

}  // namespace forward_model
