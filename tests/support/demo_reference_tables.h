// The demonstration reference tables loaded for a site, and a row context on
// them for the instrument of a calibration.
#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <utility>
#include <variant>

#include "forward_model/row_context.h"
#include "instrument/instrument.h"
#include "reference_data/reference_data.h"
#include "support/demo_reference_data.h"

namespace testsupport {

// The tables of the demonstration atmParam.data for the site, loaded once per
// site and test process; a load that fails throws (nothing can go on without
// them).
inline const reference_data::ReferenceTables& DemoReferenceTables(double latitude, double longitude) {
    static std::map<std::pair<double, double>, std::unique_ptr<const reference_data::ReferenceTables>> loaded;
    auto& tables = loaded[{latitude, longitude}];
    if (!tables) {
        auto result = reference_data::LoadDataFrom(DemoReferenceData(), {latitude}, {longitude});
        if (auto* error = std::get_if<records::Error>(&result)) throw std::runtime_error(error->text);
        tables = std::make_unique<const reference_data::ReferenceTables>(
            std::get<reference_data::ReferenceTables>(std::move(result)));
    }
    return *tables;
}

// The row context of the calibration's instrument at the site, on the
// demonstration tables. It holds what the context refers to, so it is
// neither copied nor moved.
struct DemoRowContext {
    DemoRowContext(const records::Calibration& cal, const records::GeoLocation& site)
        : instrument(instrument::DescribeInstrument(cal.SerialNumber)),
          calibration(cal),
          location(site),
          row{instrument, DemoReferenceTables(site.Latitude, site.Longitude), calibration, location} {}
    DemoRowContext(const DemoRowContext&) = delete;
    DemoRowContext& operator=(const DemoRowContext&) = delete;

    instrument::Instrument instrument;
    records::Calibration calibration;
    records::GeoLocation location;
    forward_model::RowContext row;
};

}  // namespace testsupport
