// The column catalogue: every column the writers write is found back by its
// header, -1 means "missing" only where it cannot be a value, and
// docs/outputs.md's column catalogue says what the catalogue holds.
#include "outputs/column_catalogue.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "outputs/spectrum_file.h"
#include "outputs/summary_table.h"

namespace {

using instrument::DescribeInstrument;
using outputs::Column;
using outputs::ColumnFile;
using records::InstrumentKind;

// The summary check walks two parallel lists: position c of SummaryHeader and of SummaryColumns
// must name the same column, so looking up the text header[c] has to lead back to columns[c]. A
// column added to one list but not the other shifts the pairs and fails here.
TEST(ColumnCatalogue, EveryWrittenHeaderIsFoundBackAsItsColumn) {
    for (std::int64_t serial : {107, 119, 145, 1005, 1021}) {
        const auto instrument = DescribeInstrument(serial);
        const auto header = outputs::SummaryHeader(instrument);
        const auto columns = outputs::SummaryColumns(instrument);
        // Must stop the test on a mismatch, because columns[c] below is indexed by the length of
        // header.
        ASSERT_EQ(header.size(), columns.size()) << serial;
        std::set<std::string> seen;
        for (std::size_t c = 0; c < header.size(); ++c) {
            const auto* entry = outputs::FindColumn(ColumnFile::Summary, instrument.kind, header[c]);
            ASSERT_NE(entry, nullptr) << serial << " " << header[c];
            EXPECT_EQ(entry->column, columns[c]) << serial << " " << header[c];
            // insert reports false for a text already in the set. Two columns of one file under
            // one header could not be told apart by a lookup that has only the text.
            EXPECT_TRUE(seen.insert(header[c]).second) << serial << ": " << header[c] << " twice";
        }
        // The spectrum side makes a round trip: from the column to its catalogue entry, from there
        // to the header text, and from the text back to the same column.
        for (Column c : outputs::SpectrumFileColumns(outputs::BatchSpectrumColumns(instrument))) {
            const auto* entry = outputs::FindColumn(ColumnFile::Spectrum, instrument.kind, outputs::Entry(c).header);
            ASSERT_NE(entry, nullptr) << serial;
            EXPECT_EQ(entry->column, c) << serial;
        }
    }
    // The two kinds' spectra share a header and differ in what they hold.
    const auto* direct = outputs::FindColumn(ColumnFile::Spectrum, InstrumentKind::Direct,
                                             "Spectral irradiance from 280-4000nm (W/m2/nm)");
    const auto* global = outputs::FindColumn(ColumnFile::Spectrum, InstrumentKind::Global,
                                             "Spectral irradiance from 280-4000nm (W/m2/nm)");
    ASSERT_TRUE(direct && global);
    EXPECT_EQ(direct->variable, "direct_normal_spectral_irradiance");
    EXPECT_EQ(global->variable, "global_horizontal_spectral_irradiance");
    // The instrument kind is part of the lookup key: this header is found for Direct in the next
    // test, yet gives null for Global.
    EXPECT_EQ(outputs::FindColumn(ColumnFile::Summary, InstrumentKind::Global, "DNI (W/m2)"), nullptr);
    EXPECT_EQ(outputs::FindColumn(ColumnFile::Summary, InstrumentKind::Direct, "Ozone"), nullptr);
}

// -1 means "missing" where it cannot be a value, and stays a value where it can.
TEST(ColumnCatalogue, MinusOneIsMissingOnlyWhereItCannotBeAValue) {
    // missing stands for MinusOne::NotAvailable alone; false covers both other enumerators, Value
    // and AlsoAValue. An empty standardName expects an entry without a CF name.
    struct Case {
        const char* header;
        bool missing;
        const char* standardName;
    };
    // The false rows are quantities for which -1 is an ordinary reading: one degree below
    // freezing, a zone one hour from UTC, the sun one degree below the horizon.
    const Case cases[] = {
        {"AOD 500 nm", true, "atmosphere_optical_thickness_due_to_ambient_aerosol_particles"},
        {"O3 (DU)", true, "atmosphere_mole_content_of_ozone"},
        {"DNI (W/m2)", true, "surface_direct_along_beam_shortwave_flux_in_air"},
        {"I3 (uA)", true, ""},
        {"Ambient temperature (C)", false, "air_temperature"},
        {"Time zone (hr)", false, ""},
        {"Elevation (deg)", false, "solar_elevation_angle"},
    };
    for (const auto& c : cases) {
        const auto* entry = outputs::FindColumn(ColumnFile::Summary, InstrumentKind::Direct, c.header);
        ASSERT_NE(entry, nullptr) << c.header;
        EXPECT_EQ(entry->minusOne == outputs::MinusOne::NotAvailable, c.missing) << c.header;
        EXPECT_EQ(entry->standardName, c.standardName) << c.header;
    }
    EXPECT_EQ(outputs::Entry(Column::DirectCurrent3).unit, "uA");
    // AodColumn takes a position, not a wavelength: position 5 is the 1024 channel.
    EXPECT_EQ(outputs::Entry(outputs::AodColumn(5)).variable, "aod_1024");
    // Positions count from zero and the current headers from one, so position 8 is I9.
    EXPECT_EQ(outputs::Entry(outputs::CurrentColumn(InstrumentKind::Global, 8)).header, "I9 (nA)");
}

// These texts are compared with the docs table character for character, so a changed word here
// needs the same change there. The switch has no default, which lets a compiler warn when an
// enumerator is added; the return after it serves values outside the enumeration.
std::string minusOneText(outputs::MinusOne m) {
    switch (m) {
        case outputs::MinusOne::Value: return "a value";
        case outputs::MinusOne::NotAvailable: return "not available";
        case outputs::MinusOne::AlsoAValue: return "not available, kept as a value";
    }
    return "";
}

// Empty text gives an empty cell instead of a bare pair of backquotes.
std::string cellOf(std::string_view text) { return text.empty() ? "" : "`" + std::string(text) + "`"; }

// The catalogue as docs/outputs.md shows it, one row per entry.
std::string catalogueTable() {
    // Nine columns; the rows appended below must give their cells in this same order.
    std::string table =
        "| Header | File | Instrument | Unit | -1 | NetCDF variable | Long name | CF standard name | Coverage |\n"
        "|---|---|---|---|---|---|---|---|---|\n";
    // Rows follow the catalogue's own order, so reordering entries changes the expected docs text
    // too.
    for (const auto& e : outputs::ColumnCatalogue()) {
        const char* kinds = e.kinds == outputs::ColumnKinds::Both     ? "both"
                            : e.kinds == outputs::ColumnKinds::Direct ? "direct"
                                                                      : "global";
        table += "| " + cellOf(e.header) + " | " + (e.file == ColumnFile::Summary ? "summary" : "spectrum") + " | " +
                 kinds + " | " + cellOf(e.unit) + " | " + minusOneText(e.minusOne) + " | " + cellOf(e.variable) +
                 " | " + std::string(e.longName) + " | " + cellOf(e.standardName) + " | " +
                 std::string(outputs::CoverageName(e.coverage)) + " |\n";
    }
    return table;
}

TEST(ColumnCatalogue, DocsTableIsTheCatalogue) {
    std::ifstream docs(QUILLON_DOCS_DIR "/outputs.md");
    ASSERT_TRUE(docs) << QUILLON_DOCS_DIR "/outputs.md";
    std::stringstream text;
    text << docs.rdbuf();
    const std::string all = text.str();
    // The begin marker includes its line feed, so the text cut out starts at the table's first
    // character. The end marker has to start a line, since the table itself ends in a line feed.
    const std::string begin = "<!-- column catalogue: begin -->\n", end = "<!-- column catalogue: end -->";
    const auto from = all.find(begin), to = all.find(end);
    // Without this check a marker that is not found would put npos into the arithmetic below.
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos && from < to) << "markers in docs/outputs.md";
    // The length leaves out the begin marker, which is 33 characters long: with from at 100 and to
    // at 1133, the table is the 1000 characters starting at 133.
    EXPECT_EQ(all.substr(from + begin.size(), to - from - begin.size()), catalogueTable())
        << "docs/outputs.md's column catalogue differs from outputs/column_catalogue.cpp; the table above is the "
           "catalogue's";
}

}  // namespace
