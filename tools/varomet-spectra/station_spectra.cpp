/*
 * Finds the spectra in a station folder by file name alone and groups them under a DayKey of date
 * and serial. SpectraFolders gives the places to look, FindSpectrumCsvs and FindDailyFiles list
 * what is there, and both share dayOfName so that a CSV and a daily file of the same day get equal
 * keys. InstrumentOf then turns the key's serial into an instrument and checks that it fits the
 * folder.
 */
#include "station_spectra.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <system_error>

#include "outputs/number_format.h"

namespace varomet_spectra {

namespace {

// Empty text is refused, so a name with "SN" but no serial does not match.
bool digits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// std::stoll throws on text that is not a number or is too large; dayOfName calls this only with
// one to nine digits.
std::int64_t number(std::string_view text) { return std::stoll(std::string(text)); }

// "<YYYY-MM-DD><rest>SN<digits><suffix>": the date and serial, when name has that form.
std::optional<DayKey> dayOfName(std::string_view name, std::string_view rest, std::string_view suffix) {
    // The minimum length covers date, rest, "SN" and suffix, so the substr calls and the length
    // subtraction for the serial below stay in range.
    if (name.size() < 10 + rest.size() + 2 + suffix.size() || !name.ends_with(suffix)) return std::nullopt;
    const std::string_view date = name.substr(0, 10);
    // Checks the shape only: "2021-13-40" passes here.
    if (!digits(date.substr(0, 4)) || date[4] != '-' || !digits(date.substr(5, 2)) || date[7] != '-' ||
        !digits(date.substr(8, 2)))
        return std::nullopt;
    std::string_view tail = name.substr(10);
    if (!tail.starts_with(rest)) return std::nullopt;
    tail.remove_prefix(rest.size());
    if (!tail.starts_with("SN")) return std::nullopt;
    const std::string_view serial = tail.substr(2, tail.size() - 2 - suffix.size());
    // Nine digits at most keep the serial at or below 999999999.
    if (!digits(serial) || serial.size() > 9) return std::nullopt;
    return DayKey{number(date.substr(0, 4)), number(date.substr(5, 2)), number(date.substr(8, 2)), number(serial)};
}

// "_hh-mm-ss" of a spectrum CSV name.
bool isClockPart(std::string_view text) {
    return text.size() == 9 && text[0] == '_' && digits(text.substr(1, 2)) && text[3] == '-' &&
           digits(text.substr(4, 2)) && text[6] == '-' && digits(text.substr(7, 2));
}

}  // namespace

// Kinds without a spectra folder are skipped silently, so the result may be empty.
std::vector<std::filesystem::path> SpectraFolders(const std::filesystem::path& station) {
    std::vector<std::filesystem::path> folders;
    for (const char* kind : {"Direct", "Global"}) {
        const auto folder = station / "Processed Data" / kind / "spectra";
        std::error_code ec;
        // symlink_status looks at the entry itself, so a link to a folder is not followed.
        if (std::filesystem::is_directory(std::filesystem::symlink_status(folder, ec))) folders.push_back(folder);
    }
    return folders;
}

// Looks exactly one level down, in folders named by eight digits; links to folders are passed
// over.
std::variant<DayCsvs, records::Error> FindSpectrumCsvs(const std::filesystem::path& spectraFolder) {
    DayCsvs days;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(spectraFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string folderName = it->path().filename().string();
        if (folderName.size() != 8 || !digits(folderName) || !it->is_directory(ec) || it->is_symlink(ec)) continue;
        std::error_code inner;
        for (std::filesystem::directory_iterator f(it->path(), inner), fend; !inner && f != fend; f.increment(inner)) {
            const std::string name = f->path().filename().string();
            // The length test comes first, as substr(10, 9) and substr(19) below need the
            // characters to be there.
            if (name.size() < 20 || !isClockPart(std::string_view(name).substr(10, 9))) continue;
            // Cuts out the nine clock characters, so "2021-06-15_09-30-05_VMET_Spectrum_SN120.csv"
            // is matched as "2021-06-15_VMET_Spectrum_SN120.csv", the same form as a daily file's
            // name.
            const auto day = dayOfName(name.substr(0, 10) + name.substr(19), "_VMET_Spectrum_", ".csv");
            if (!day) continue;
            days[*day].push_back(f->path());
        }
        // A date folder that cannot be listed in full fails the whole search instead of passing on
        // part of a day.
        if (inner) return records::OsError("list", it->path(), inner.value());
    }
    if (ec) return records::OsError("list", spectraFolder, ec.value());
    // Directory iteration has no set order; within one date folder, sorting by path means sorting
    // by clock time.
    for (auto& [day, files] : days) std::sort(files.begin(), files.end());
    return days;
}

std::variant<std::map<DayKey, std::filesystem::path>, records::Error> FindDailyFiles(
    const std::filesystem::path& spectraFolder) {
    std::map<DayKey, std::filesystem::path> files;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(spectraFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto day = dayOfName(it->path().filename().string(), "_VMET_Spectra_", ".nc");
        if (day) files[*day] = it->path();
    }
    if (ec) return records::OsError("list", spectraFolder, ec.value());
    return files;
}

// The kind follows from the serial, not from the folder: a serial described as "Global" found
// under "Direct" is an error.
std::variant<instrument::Instrument, records::Error> InstrumentOf(const DayKey& day, std::string_view kindWord) {
    instrument::Instrument described = instrument::DescribeInstrument(day.serial);
    if (described.folderWord != kindWord) {
        return records::Error{"serial " + std::to_string(day.serial) + " is not a " + std::string(kindWord) +
                                " instrument; its spectra do not belong in the " + std::string(kindWord) +
                                " folder"};
    }
    return described;
}

// The serial is printed without leading zeros, so SN007 in a file name is reported as SN7.
std::string DayName(const DayKey& day) {
    using outputs::FormatZeroFilled;
    return FormatZeroFilled(day.year, 4) + "-" + FormatZeroFilled(day.month, 2) + "-" + FormatZeroFilled(day.day, 2) +
           " SN" + std::to_string(day.serial);
}

}  // namespace varomet_spectra
