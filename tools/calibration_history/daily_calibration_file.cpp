/*
 * Turns day records into CSV text and back, and answers questions on the parsed list.
 * ReadDailyCalibration loads the file and hands its text to ParseDailyCalibration, which undoes
 * what DailyCalibrationText wrote; the two share a fixed column order, so a change to one needs
 * the same change in the other. Uncertainties are fractions in memory and percentages in the file.
 * MergeDayRecords and CalibrationUncertaintyOfDay work on lists alone, matching days by their date
 * text.
 */
#include "calibration_history/daily_calibration_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <set>

#include <fmt/format.h>

#include "file_safety/input_file.h"
#include "outputs/csv_writer.h"

namespace calibration_history {

namespace {

// A year of days at a few lines each is well below this.
constexpr std::uintmax_t kMaxRecordBytes = 64 << 20;
// Columns ahead of the per-channel ones; must equal the number of names that open the header in
// DailyCalibrationText, and the parser's field indices 0 to 9 depend on it.
constexpr std::size_t kFixedColumns = 10;

// The fields of a CSV line as outputs::AppendCsvLine writes them: a field
// in double quotes may hold commas, and "" stands for one quote.
std::vector<std::string> splitLine(std::string_view line) {
    // Starting with one empty field makes an empty line one field and lets a trailing comma yield
    // an empty last field.
    std::vector<std::string> out(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // Tested before the lone quote below, or a doubled quote would close and reopen the field
        // and be lost. The text "a,""b""" in quotes comes out as a,"b" in one field.
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            out.back() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

// Succeeds only if the whole text is the number: an empty field, a leading blank or "12x" fails,
// and so does "-1" for the unsigned counts.
template <typename T>
bool parse(const std::string& text, T& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// Dates compare as text, which is calendar order for YYYY-MM-DD.
bool before(const DayRecord& a, const DayRecord& b) {
    return a.date != b.date ? a.date < b.date : a.rawFile < b.rawFile;
}

}  // namespace

std::string DailyCalibrationFileName(std::int64_t serial) { return fmt::format("daily_calibration_SN{}.csv", serial); }

std::string DailyCalibrationText(std::vector<DayRecord> records, std::size_t channels) {
    // The records were taken by value, so sorting leaves the caller's list as it was.
    std::sort(records.begin(), records.end(), before);
    std::vector<std::string> header{"Date",        "Raw file",          "Rows",   "Repeated rows", "Conflicting rows",
                                    "Calibration", "Calibration after", "Weight", "Basis",         "Level 2.0"};
    for (std::size_t k = 1; k <= channels; ++k) header.push_back(fmt::format("Factor {}", k));
    for (std::size_t k = 1; k <= channels; ++k) header.push_back(fmt::format("Uncertainty {} (%)", k));
    std::string text;
    outputs::AppendCsvLine(text, header);
    for (const auto& r : records) {
        std::vector<std::string> fields{r.date,
                                        r.rawFile,
                                        std::to_string(r.rows),
                                        std::to_string(r.repeated),
                                        std::to_string(r.conflicting),
                                        r.calibration,
                                        r.after,
                                        r.after.empty() ? "" : fmt::format("{:.6f}", r.weight),
                                        r.basis,
                                        r.level2 ? "yes" : "no"};
        for (std::size_t k = 0; k < channels; ++k) fields.push_back(k < r.factors.size() ? fmt::format("{}", r.factors[k]) : "");
        // Factors keep their exact value, but uncertainties are rounded to four decimals of a
        // percent: 0.012345678 is written as 1.2346 and reads back as 0.012346.
        for (std::size_t k = 0; k < channels; ++k)
            fields.push_back(k < r.uncertainty.size() ? fmt::format("{:.4f}", r.uncertainty[k] * 100) : "");
        outputs::AppendCsvLine(text, fields);
    }
    return text;
}

std::variant<std::vector<DayRecord>, records::Error> ParseDailyCalibration(std::string_view text,
                                                                             std::string_view name) {
    std::vector<DayRecord> out;
    std::size_t lineNumber = 0, columns = 0;
    // Lines are cut before quotes are looked at, so a quoted field cannot run over a line end. The
    // last line may lack its newline.
    for (std::string_view rest = text; !rest.empty();) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const auto failure = [&](const std::string& why) {
            return records::Error{fmt::format("{}: line {}: {}", name, lineNumber, why)};
        };
        const auto fields = splitLine(line);
        if (lineNumber == 1) {
            columns = fields.size();
            // The channel count follows from the width: 16 columns mean (16 - 10) / 2 = 3
            // channels. Of the names only the first is compared.
            if (columns < kFixedColumns || (columns - kFixedColumns) % 2 != 0 || fields[0] != "Date")
                return failure("not a daily calibration record");
            continue;
        }
        // Skipped lines still count, so messages give the line's true position in the file.
        if (line.empty()) continue;
        if (fields.size() != columns) return failure(fmt::format("{} fields, the header has {}", fields.size(), columns));
        DayRecord r;
        r.date = fields[0];
        r.rawFile = fields[1];
        if (!parse(fields[2], r.rows) || !parse(fields[3], r.repeated) || !parse(fields[4], r.conflicting))
            return failure("the row counts must be whole numbers");
        r.calibration = fields[5];
        r.after = fields[6];
        // Without a later calibration the weight field is not looked at and the weight stays 0.
        if (!r.after.empty() && !parse(fields[7], r.weight)) return failure("the weight must be a number");
        r.basis = fields[8];
        if (fields[9] != "yes" && fields[9] != "no") return failure("Level 2.0 must be yes or no");
        r.level2 = fields[9] == "yes";
        const std::size_t channels = (columns - kFixedColumns) / 2;
        // All factors come first, then all uncertainties: with 3 channels fields 10 to 12 are
        // factors and 13 to 15 uncertainties, where 1.5 becomes 0.015.
        for (std::size_t k = 0; k < 2 * channels; ++k) {
            double v = 0;
            // from_chars accepts "nan" and "inf", hence the separate test for finite values.
            if (!parse(fields[kFixedColumns + k], v) || !std::isfinite(v))
                return failure("factors and uncertainties must be numbers");
            if (k < channels) {
                r.factors.push_back(v);
            } else {
                r.uncertainty.push_back(v / 100);
            }
        }
        out.push_back(std::move(r));
    }
    // An empty text never enters the loop; a file with just a header passes and gives an empty
    // list.
    if (lineNumber == 0) return records::Error{std::string(name) + ": line 1: the file is empty"};
    return out;
}

std::variant<std::vector<DayRecord>, records::Error> ReadDailyCalibration(const std::filesystem::path& folder,
                                                                            std::int64_t serial) {
    const auto path = folder / DailyCalibrationFileName(serial);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return std::vector<DayRecord>{};
    auto text = file_safety::ReadRegularFile(path, kMaxRecordBytes, "a daily calibration record");
    if (auto* e = std::get_if<records::Error>(&text)) return *e;
    // The full path serves as the name, so a message also tells the folder.
    return ParseDailyCalibration(std::get<std::string>(text), path.string());
}

// Takes the maximum channel by channel, so the result may mix records: (0.010, 0.012) and (0.011,
// 0.009) give (0.011, 0.012). The first record of the date sets the number of channels.
std::optional<std::vector<double>> CalibrationUncertaintyOfDay(const std::vector<DayRecord>& records,
                                                               const std::string& date) {
    std::optional<std::vector<double>> out;
    for (const auto& r : records) {
        if (r.date != date) continue;
        if (!out) out.emplace(r.uncertainty.size(), 0.0);
        for (std::size_t k = 0; k < r.uncertainty.size() && k < out->size(); ++k)
            (*out)[k] = std::max((*out)[k], r.uncertainty[k]);
    }
    return out;
}

// Replacement goes by date, not by raw file: if a day had records for two files and this run made
// one, both old ones go. Days that this run did not touch are kept.
std::vector<DayRecord> MergeDayRecords(std::vector<DayRecord> earlier, const std::vector<DayRecord>& now) {
    std::set<std::string> remade;
    for (const auto& r : now) remade.insert(r.date);
    std::vector<DayRecord> out;
    for (auto& r : earlier)
        if (remade.count(r.date) == 0) out.push_back(std::move(r));
    out.insert(out.end(), now.begin(), now.end());
    // Kept and new records are simply appended above, so the order that the file uses has to be
    // restored.
    std::sort(out.begin(), out.end(), before);
    return out;
}

}  // namespace calibration_history
