// The spectra of a station folder, as quillon leaves them: per instrument
// kind, Processed Data/<Direct|Global>/spectra/ holds a folder per clock date
// (YYYYMMDD) of per-row CSVs, <YYYY-MM-DD_hh-mm-ss>_VMET_Spectrum_SN<serial>.csv,
// and daily spectra files, <YYYY-MM-DD>_VMET_Spectra_SN<serial>.nc. Only
// names of exactly these forms count; anything else is left alone.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "instrument/instrument.h"
#include "records/error.h"

namespace varomet_spectra {

inline constexpr const char* kProgram = "varomet-spectra";

// One instrument's day: its clock date and serial.
struct DayKey {
    std::int64_t year = 0, month = 0, day = 0;
    std::int64_t serial = 0;
    friend auto operator<=>(const DayKey&, const DayKey&) = default;
};

// The spectra folders of the station's instrument kinds that have one.
std::vector<std::filesystem::path> SpectraFolders(const std::filesystem::path& station);

// The spectrum CSVs below spectraFolder, by day: each its clock time's file.
using DayCsvs = std::map<DayKey, std::vector<std::filesystem::path>>;
std::variant<DayCsvs, records::Error> FindSpectrumCsvs(const std::filesystem::path& spectraFolder);

// The daily spectra files in spectraFolder, by day.
std::variant<std::map<DayKey, std::filesystem::path>, records::Error> FindDailyFiles(
    const std::filesystem::path& spectraFolder);

// The instrument of a day's serial, when its files belong in the kind's
// folder (kindWord "Direct" or "Global") under its zero-filled name;
// otherwise the reason.
std::variant<instrument::Instrument, records::Error> InstrumentOf(const DayKey& day, std::string_view kindWord);

// "2021-06-15 SN120"
std::string DayName(const DayKey& day);

}  // namespace varomet_spectra
