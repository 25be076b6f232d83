// A row solved on a fresh record by the driver of the instrument's kind.
#include "retrieval/row_processing.h"

namespace retrieval {

RowResult SolveRow(const raw_input::CheckedRow& row, const forward_model::RowContext& context) {
    RowResult result;
    switch (context.instrument.kind) {
        case records::InstrumentKind::Direct:
            result.outcome = ProcessDirectRawData(row, context, result.fields);
            break;
        case records::InstrumentKind::Global:
            result.outcome = ProcessGlobalRawData(row, context, result.fields);
            break;
    }
    return result;
}

}  // namespace retrieval
