#include "batch/solve_rows.h"

#include <future>

#include "batch/work_queue.h"
#include "raw_input/raw_validation.h"

namespace batch {

std::vector<retrieval::RowResult> SolveRawRows(std::span<const records::RawData> rows,
                                               const forward_model::RowContext& context, std::size_t threads) {
    std::vector<retrieval::RowResult> results(rows.size());
    WorkQueue workers(threads);
    std::vector<std::future<void>> solved;
    solved.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        solved.push_back(workers.Submit([&, i] {
            const auto checked = raw_input::CheckRawRow(rows[i], context.instrument.kind);
            results[i] = retrieval::SolveRow(checked, context);
        }));
    }
    for (auto& s : solved) s.get();
    return results;
}

}  // namespace batch
