/*
 * Completes the new row with fields of the previous shown record. Vectors are moved out of shown,
 * so the caller must not read them there afterwards.
 */
#include "outputs/shown_row.h"

#include <utility>

namespace outputs {

records::ProcessedData ShownRow(records::ProcessedData&& shown, records::ProcessedData row,
                                records::InstrumentKind kind, RowPath path) {
    const bool direct = kind == records::InstrumentKind::Direct;
    if (!path.positioned) row.Airmass = shown.Airmass;
    if (!direct) {
        row.O3 = shown.O3;
        row.H2o = shown.H2o;
        row.Aod = std::move(shown.Aod);
    }
    if (!path.available) row.Irr_spectrum = std::move(shown.Irr_spectrum);
    // A global row takes these four from shown even when it produced a spectrum, so only
    // Irr_spectrum is its own.
    if (!direct || !path.available) {
        row.Aod_spectrum = std::move(shown.Aod_spectrum);
        row.O3_spectrum = std::move(shown.O3_spectrum);
        row.H2o_spectrum = std::move(shown.H2o_spectrum);
        row.Rayleigh_transmission = std::move(shown.Rayleigh_transmission);
    }
    if (direct || !path.available) row.Ratio_1550nm = shown.Ratio_1550nm;
    return row;
}

}  // namespace outputs
