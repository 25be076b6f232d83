/*
 * Turns processed rows into the compact rows of a daily spectra file and back into spectrum CSV
 * text, and merges and names a day's data. SpectraRowOf narrows the spectrum columns to floats and
 * sets inexact values aside as exceptions; SpectrumCsvText widens the floats and lays the
 * exceptions over them before formatting. Both must be given the same column set for a row, since
 * the row does not record it. The second from ClockSeconds is the key by which MergeRows sorts and
 * replaces.
 */
#include "spectra_file/day_spectra.h"

#include <algorithm>
#include <chrono>
#include <map>

#include "outputs/number_format.h"
#include "spectra_file/spectrum_float.h"

namespace spectra_file {

// Counts the clock as it reads, with no time zone applied: 1970-01-02 00:01:05 gives 1 * 86400 +
// 65 = 86465.
std::int64_t ClockSeconds(const records::DateTime& time) {
    using namespace std::chrono;
    const year_month_day date{year{static_cast<int>(time.Year())}, month{static_cast<unsigned>(time.Month())},
                              day{static_cast<unsigned>(time.Day())}};
    const std::int64_t days = sys_days(date).time_since_epoch().count();
    return days * 86400 + time.Hour() * 3600 + time.Minute() * 60 + time.Second();
}

records::DateTime ClockTime(std::int64_t clockSeconds) {
    // The calendar carries the seconds over into days, months and years.
    return records::DateTime::FromFields(1970, 1, 1, 0, 0, clockSeconds);
}

std::size_t ColumnCount(outputs::SpectrumColumns columns) { return outputs::SpectrumFileColumns(columns).size(); }

std::variant<SpectraRow, records::Error> SpectraRowOf(const records::ProcessedData& row,
                                                        outputs::SpectrumColumns columns) {
    const std::size_t count = ColumnCount(columns);
    SpectraRow out;
    out.clockSeconds = ClockSeconds(row.Timestamp);
    out.timeZone = row.Timezone;
    out.values.resize(count * kWavelengths);
    for (std::size_t c = 0; c < count; ++c) {
        const std::vector<double>& values = row.*outputs::SpectrumColumnField(c);
        // The copy below reads kWavelengths entries whatever the vector's size, so a short column
        // would be read past its end and a long one cut.
        if (values.size() != kWavelengths) {
            return records::Error{"daily spectra file: the spectrum column " + std::to_string(c + 1) + " of " +
                                    row.Timestamp.Format() + " holds " + std::to_string(values.size()) +
                                    " values, not " + std::to_string(kWavelengths)};
        }
        // Column c starts at c * kWavelengths: wavelength index 2 of column 1 lands at 3721 + 2 =
        // 3723. SpectrumCsvText relies on the same layout.
        float* const to = out.values.data() + c * kWavelengths;
        for (std::size_t j = 0; j < kWavelengths; ++j) {
            const SpectrumFloat f = SpectrumFloatOf(values[j]);
            to[j] = f.value;
            if (!f.exact) {
                // Read back from the text, as a CSV reader does.
                double printed = 0;
                SpectrumFloat again;
                SpectrumFloatOfText(outputs::FormatE3(values[j]), again, printed);
                // Keeps the double read from the printed text, not values[j], so the exception
                // holds what the CSV shows. The largest index, 3720, fits the 16-bit field.
                out.exceptions.push_back({static_cast<std::uint16_t>(j), static_cast<std::uint8_t>(c), printed});
            }
        }
    }
    return out;
}

std::variant<std::string, records::Error> SpectrumCsvText(const SpectraRow& row, outputs::SpectrumColumns columns) {
    const std::size_t count = ColumnCount(columns);
    if (row.values.size() != count * kWavelengths) {
        return records::Error{"daily spectra file: a row holds " + std::to_string(row.values.size()) +
                                " values, not " + std::to_string(count * kWavelengths)};
    }
    // Only the spectrum columns are filled; the other fields keep their defaults.
    records::ProcessedData data;
    for (std::size_t c = 0; c < count; ++c) {
        const float* from = row.values.data() + c * kWavelengths;
        (data.*outputs::SpectrumColumnField(c)).assign(from, from + kWavelengths);
    }
    for (const SpectrumException& e : row.exceptions) {
        // Both indexes are checked before use, because they select the column field and the
        // element written below.
        if (e.variable >= count || e.wavelength >= kWavelengths) {
            return records::Error{"daily spectra file: an exception of " + ClockTime(row.clockSeconds).Format() +
                                    " names column " + std::to_string(e.variable) + ", wavelength index " +
                                    std::to_string(e.wavelength)};
        }
        (data.*outputs::SpectrumColumnField(e.variable))[e.wavelength] = e.value;
    }
    return outputs::SpectrumFileText(data, columns);
}

DaySpectra MergeRows(DaySpectra older, std::vector<SpectraRow> newer) {
    std::map<std::int64_t, SpectraRow> byTime;
    // Older rows go in first, so a newer row with the same second overwrites them; within newer,
    // the last one wins.
    for (auto& row : older.rows) byTime.insert_or_assign(row.clockSeconds, std::move(row));
    for (auto& row : newer) byTime.insert_or_assign(row.clockSeconds, std::move(row));
    DaySpectra merged;
    merged.rows.reserve(byTime.size());
    // The map iterates by ascending key, which gives DaySpectra its order whatever the order of
    // the inputs.
    for (auto& [time, row] : byTime) merged.rows.push_back(std::move(row));
    return merged;
}

std::filesystem::path DaySpectraPath(const std::filesystem::path& base, std::int64_t year, std::int64_t month,
                                     std::int64_t day, const instrument::Instrument& instrument) {
    using outputs::FormatZeroFilled;
    const std::string name = FormatZeroFilled(year, 4) + "-" + FormatZeroFilled(month, 2) + "-" +
                             FormatZeroFilled(day, 2) + "_VMET_Spectra_SN" +
                             FormatZeroFilled(instrument.serial, instrument.serialDigits) + ".nc";
    return base / "Processed Data" / std::string(instrument.folderWord) / "spectra" / name;
}

}  // namespace spectra_file
