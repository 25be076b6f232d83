// The working record of one row's inversion, in three parts by who writes
// them: the instrument set-up (records/instrument_setup.h), the row's
// measured and site inputs (records/row_inputs.h) and what the model steps
// compute (records/row_results.h).
//
// The row driver creates one zeroed record per row; the instrument set-up
// completes it. A model step takes the parts it reads as const references
// and the results as its one mutable argument. The record owns all its
// sequences.
#pragma once

#include "records/instrument_setup.h"
#include "records/row_inputs.h"
#include "records/row_results.h"

namespace records {

struct Vmet {
    InstrumentSetup setup;
    RowInputs inputs;
    RowResults results;
};

}  // namespace records
