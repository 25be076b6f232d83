/*
 * Turns an instrument's set-up into plain wavelength and weight pairs per channel. The reference
 * tables are loaded for the site, one instrument row is set up from them with a neutral
 * calibration, and its channel wavelengths and responsivities are copied out. A fault at any of
 * these steps ends the work and goes through inFile, so the error names the file once.
 */
#include "uncertainty/channel_bands.h"

#include <fmt/format.h>

#include "forward_model/clear_sky.h"
#include "records/vmet.h"
#include "reference_data/reference_data.h"

namespace uncertainty {

namespace {

// The fault with the file's path in front (once: the reader's own faults
// may name the file already, by path or by name).
records::Error inFile(const std::filesystem::path& file, std::string text) {
    if (text.find(file.string()) != std::string::npos) return records::Error{text};
    const std::string name = file.filename().string() + ": ";
    // With a file /d/a.data, "a.data: bad" loses its prefix here and comes out as "/d/a.data:
    // bad".
    if (text.starts_with(name)) text.erase(0, name.size());
    return records::Error{fmt::format("{}: {}", file.string(), text)};
}

}  // namespace

std::variant<std::vector<ChannelBand>, records::Error> ReadChannelBands(const std::filesystem::path& atmParam,
                                                                         const station::UserSettings& site,
                                                                         const instrument::Instrument& instrument,
                                                                         const records::Calibration& calibration) {
    auto loaded = reference_data::LoadDataFrom(atmParam, {site.Latitude}, {site.Longitude}, instrument.kind);
    if (auto* e = std::get_if<records::Error>(&loaded)) return inFile(atmParam, e->text);
    const auto& tables = std::get<reference_data::ReferenceTables>(loaded);
    if (instrument.siliconDetector == nullptr) {
        return inFile(atmParam, fmt::format("serial {} has no silicon detector table", instrument.serial));
    }

    // The instrument's set-up at factor 1, the detector at the calibration's
    // reference temperature.
    records::Calibration unit = calibration;
    // Only the copy is changed; its other fields reach the set-up as the caller gave them.
    for (double& f : unit.CalibrationFactors) f = 1;
    const records::GeoLocation location = station::GeoLocationOf(site);
    auto setUp = forward_model::SetUpInstrumentRow({instrument, tables, unit, location}, 0);
    if (auto* fault = std::get_if<records::Error>(&setUp)) return inFile(atmParam, fault->text);
    // This refers into setUp, so the values must be copied out before the function returns.
    const records::Vmet& vmet = std::get<forward_model::InstrumentRow>(setUp).vmet;

    std::vector<ChannelBand> bands(vmet.setup.Channel_wavelength.size());
    // A channel without wavelengths keeps an empty band, so positions still match the channels;
    // DirectPropagation replaces an empty water band with a triangle.
    for (std::size_t k = 0; k < bands.size(); ++k) {
        const auto& nm = vmet.setup.Channel_wavelength[k];
        const auto& weight = vmet.setup.Channel_responsivity[k];
        // The shorter list sets the length: five wavelengths with four weights give four pairs.
        for (std::size_t j = 0; j < nm.size() && j < weight.size(); ++j) bands[k].push_back({nm[j], weight[j]});
    }
    return bands;
}

}  // namespace uncertainty
