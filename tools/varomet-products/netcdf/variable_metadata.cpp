/*
 * Turns a column header into a NetCDF name and attributes. Both lookups ask the catalogue first
 * and copy its entry through MetadataOf; a header it does not list gets a name from nameFromText.
 */
#include "netcdf/variable_metadata.h"

#include <cctype>

namespace netcdf {

namespace {

std::string nameFromText(std::string_view text) {
    std::string name;
    for (char c : text) {
        // The cast matters: isalnum and tolower are undefined for negative char values, which
        // bytes beyond ASCII can be.
        if (std::isalnum(static_cast<unsigned char>(c))) {
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (!name.empty() && name.back() != '_') {
            name += '_';
        }
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name;
}

}  // namespace

VariableMetadata MetadataOf(const outputs::ColumnEntry& entry) {
    return {std::string(entry.variable),     std::string(entry.unit),
            std::string(entry.longName),     std::string(entry.standardName),
            entry.minusOne == outputs::MinusOne::NotAvailable, std::string(outputs::CoverageName(entry.coverage))};
}

VariableMetadata SummaryVariable(std::string_view header, records::InstrumentKind kind) {
    if (const auto* entry = outputs::FindColumn(outputs::ColumnFile::Summary, kind, header)) return MetadataOf(*entry);
    return {nameFromText(header), "", std::string(header), "", false};
}

VariableMetadata SpectrumVariable(std::string_view header, records::InstrumentKind kind) {
    if (const auto* entry = outputs::FindColumn(outputs::ColumnFile::Spectrum, kind, header)) return MetadataOf(*entry);
    // The suffix keeps the name apart from that of a summary column with the same header. Unlike
    // there, -1 counts as missing.
    return {nameFromText(header) + "_spectrum", "", std::string(header), "", true};
}

}  // namespace netcdf
