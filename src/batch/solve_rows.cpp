/*
 * Screens in-memory rows and solves the ones that pass in parallel, returning one result per row
 * in the order given. CheckRowInputs tests finiteness before the ranges, so its range comparisons
 * never meet a NaN. SolveRawRows runs that check on the calling thread and submits only passing
 * rows, then waits for them. The tasks share the results vector without a lock, because each
 * writes only the element of its own row.
 */
#include "batch/solve_rows.h"

#include <cmath>
#include <cstdio>
#include <future>
#include <string>

#include "batch/work_queue.h"
#include "raw_input/raw_validation.h"

namespace batch {

namespace {

// Seventeen significant digits let the printed text read back as the same double; 0.1 comes out as
// 0.10000000000000001.
std::string shortest(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

records::MaybeError notFinite(const char* what, double value) {
    if (std::isfinite(value)) return std::nullopt;
    return records::Error{std::string(what) + " is " + shortest(value) + ", not a number a raw data file can hold"};
}

}  // namespace

records::MaybeError CheckRowInputs(const records::RawData& row) {
    for (const auto& [what, value] : {std::pair{"the time zone", row.Timezone}, {"the pressure", row.Pressure},
                                      {"the ambient temperature", row.External_Temperature},
                                      {"the internal temperature", row.Internal_Temperature},
                                      {"the ambient humidity", row.External_Humidity},
                                      {"the internal humidity", row.Internal_Humidity}}) {
        if (auto error = notFinite(what, value)) return error;
    }
    for (std::size_t k = 0; k < row.Channel_Voltage.size(); ++k) {
        const std::string what = "the voltage of channel " + std::to_string(k + 1);
        if (auto error = notFinite(what.c_str(), row.Channel_Voltage[k])) return error;
    }
    if (!raw_input::TimezoneInRange(row.Timezone)) {
        return records::Error{"the time zone " + shortest(row.Timezone) + " h lies outside " +
                                raw_input::kTimezoneRangeText};
    }
    // Both bounds are exclusive, and exactly -1 passes. A reading of 1013.25, as a pressure in hPa
    // would give, is refused.
    if (row.Pressure != -1 &&
        !(row.Pressure > raw_input::kMinPlausiblePressure && row.Pressure < raw_input::kMaxPlausiblePressure)) {
        return records::Error{"the pressure " + shortest(row.Pressure) + " kPa is neither a plausible reading (" +
                                shortest(raw_input::kMinPlausiblePressure) + " to " +
                                shortest(raw_input::kMaxPlausiblePressure) + " kPa) nor -1 (not available)"};
    }
    return std::nullopt;
}

std::vector<retrieval::RowResult> SolveRawRows(std::span<const records::RawData> rows,
                                               const forward_model::RowContext& context, std::size_t threads) {
    // Sized before the first task starts and never resized, so element addresses stay valid.
    // Declared before the queue, it is also destroyed after the queue has joined its workers.
    std::vector<retrieval::RowResult> results(rows.size());
    WorkQueue workers(threads);
    std::vector<std::future<void>> solved;
    solved.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (auto error = CheckRowInputs(rows[i])) {
            results[i].outcome.error = error;
            continue;
        }
        // The index is captured by value because the loop moves on while the task waits.
        solved.push_back(workers.Submit([&, i] {
            const auto checked = raw_input::CheckRawRow(rows[i], context.instrument.kind);
            results[i] = retrieval::SolveRow(checked, context);
        }));
    }
    // Waiting here keeps the referenced arguments alive for the tasks; get() also rethrows an
    // exception a task ended with.
    for (auto& s : solved) s.get();
    return results;
}

}  // namespace batch
