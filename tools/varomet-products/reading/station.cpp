/*
 * Gathers the site, instrument, metadata and file digests of a station folder into one Station
 * value. The first failure ends the read, so a caller gets a complete Station or an error. The
 * order of the steps matters: the calibration supplies the serial that the metadata defaults need,
 * and the metadata tells whether its own file is there to be hashed. DailySummaryFiles later
 * builds its search from the folder, instrument and serial found here.
 */
#include "reading/station.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <utility>

#include <fmt/format.h>

#include "file_safety/folder_search.h"
#include "file_safety/input_file.h"
#include "outputs/spectrum_file.h"
#include "reference_data/reference_data.h"
#include "station/calibration_file.h"

namespace reading {

namespace {
// user_settings.ini, the calibration file and station_metadata.ini are a few
// lines each; their readers refuse far smaller sizes than this.
constexpr std::uintmax_t kMaxSmallFileBytes = 1u << 20;
}  // namespace

std::variant<std::string, records::Error> FileSha256(const std::filesystem::path& path, std::uintmax_t maxBytes) {
    auto opened = file_safety::OpenRegularFile(path);
    if (auto* e = std::get_if<records::Error>(&opened)) return *e;
    const auto& file = std::get<file_safety::FilePtr>(opened);
    // The deleter frees the context on every return path below, the error returns included.
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return records::Error{"SHA-256 is not available"};
    // Reading in pieces of 64 KiB keeps memory use the same for any file size.
    std::vector<unsigned char> buffer(1 << 16);
    std::size_t n;
    std::uintmax_t total = 0;
    // Cleared so that a value left by an earlier call is not reported as the cause of a read
    // error.
    errno = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), file.get())) > 0) {
        total += n;
        // Counts the bytes really read, so a file that grows meanwhile is stopped too. Exactly
        // maxBytes still passes.
        if (total > maxBytes)
            return records::Error{fmt::format("read {}: the file holds more than {} bytes, more than it can hold",
                                              path.string(), maxBytes)};
        EVP_DigestUpdate(context.get(), buffer.data(), n);
    }
    // fread returns 0 both at the end and on an error. Without this test a partly read file would
    // yield a digest that looks valid.
    if (std::ferror(file.get())) return records::OsError("read", path, errno);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest, &length);
    std::string hex;
    // Two digits a byte, zero-padded: 10 becomes "0a", and the 32 bytes of SHA-256 give 64
    // characters.
    for (unsigned int i = 0; i < length; ++i) hex += fmt::format("{:02x}", digest[i]);
    return hex;
}

std::variant<Station, records::Error> ReadStation(const std::filesystem::path& folder) {
    Station station;
    station.folder = folder;
    auto settings = station::ReadSettingsFile(folder / "user_settings.ini");
    if (auto* e = std::get_if<records::Error>(&settings)) return *e;
    station.site = std::get<station::UserSettings>(settings);

    auto names = file_safety::FindFiles(folder, "VMET_Calibration_SN*.json");
    if (auto* e = std::get_if<records::Error>(&names)) return *e;
    const auto& found = std::get<std::vector<std::string>>(names);
    // The file decides the instrument, so with several matches there is no basis for choosing one.
    if (found.size() != 1)
        return records::Error{
            fmt::format("{}: expected exactly one VMET_Calibration_SN*.json, found {}", folder.string(), found.size())};
    auto calibration = station::ReadCalibrationFile(folder / found[0]);
    if (auto* e = std::get_if<records::Error>(&calibration)) return *e;
    const auto& c = std::get<records::Calibration>(calibration);
    station.instrument = instrument::DescribeInstrument(c.SerialNumber);
    // Taken from the described instrument rather than from the calibration, so the two serials in
    // Station agree.
    station.serial = station.instrument.serial;
    station.direct = station.instrument.kind == records::InstrumentKind::Direct;
    station.calibrationFile = found[0];
    station.calibration = c;
    station.calibrationDate = fmt::format("{:04d}-{:02d}-{:02d}T{:02d}:{:02d}:{:02d}Z", c.Date.Year(), c.Date.Month(),
                                          c.Date.Day(), c.Date.Hour(), c.Date.Minute(), c.Date.Second());

    // Only the digest of this file is kept, under a limit of its own instead of the small-file
    // one.
    auto sha = FileSha256(folder / "atmParam.data", reference_data::kMaxAtmParamBytes);
    if (auto* e = std::get_if<records::Error>(&sha)) return *e;
    station.atmParamSha256 = std::get<std::string>(sha);

    auto metadata = ReadStationMetadata(folder, station.serial);
    if (auto* e = std::get_if<records::Error>(&metadata)) return *e;
    station.metadata = std::move(std::get<StationMetadata>(metadata));

    // The bytes of the files just read, for the products' up-to-date state:
    // an edited latitude, licence or factor remakes every day.
    const std::pair<std::filesystem::path, std::string*> hashed[] = {
        {folder / "user_settings.ini", &station.settingsSha256},
        {folder / found[0], &station.calibrationSha256},
        {folder / kStationMetadataFileName, &station.metadataSha256},
    };
    for (const auto& [path, sha256] : hashed) {
        // The address identifies the metadata entry. Its file is optional, and hashing a missing
        // one would fail the whole station. "absent" cannot equal a hex digest, so adding or
        // removing the file changes the recorded value.
        if (sha256 == &station.metadataSha256 && !station.metadata.fromFile) {
            *sha256 = "absent";
            continue;
        }
        auto sum = FileSha256(path, kMaxSmallFileBytes);
        if (auto* e = std::get_if<records::Error>(&sum)) return *e;
        *sha256 = std::get<std::string>(sum);
    }
    return station;
}

std::vector<std::filesystem::path> DailySummaryFiles(const Station& station) {
    const auto dir =
        station.folder / "Processed Data" / std::string(station.instrument.folderWord) / "daily summary files";
    auto names = file_safety::FindFiles(dir, fmt::format("*_VMET_Data_SN{}.csv", station.serial));
    std::vector<std::filesystem::path> files;
    // A failed search gives the same empty list as a folder without matches, since the return type
    // carries no error.
    if (auto* found = std::get_if<std::vector<std::string>>(&names))
        for (const auto& n : *found) files.push_back(dir / n);
    return files;
}

}  // namespace reading
