#include "Quillonfunction/command_record.h"

namespace Quillonfunction {

namespace {

variables::Error notBuilt(const char* what) { return variables::Error{std::string(what) + " is not built yet"}; }

}  // namespace

RowResult GetDirectProcessData(const variables::RawData&, const generalQLNfunction::UserSettings&,
                               const variables::Calibration&, variables::ProcessedData&) {
    return {false, notBuilt("direct processing")};
}

RowResult GetGlobalProcessData(const variables::RawData&, const generalQLNfunction::UserSettings&,
                               const variables::Calibration&, variables::ProcessedData&) {
    return {false, notBuilt("global processing")};
}

}  // namespace Quillonfunction
