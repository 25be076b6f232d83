// Each channel's band as quillon's retrieval weighs the spectrum in the
// channel's current: the wavelengths of its band window and, over them, the
// filter curve the instrument's description names for the channel times the
// detector's responsivity, from the station's own atmParam.data.
#pragma once

#include <filesystem>
#include <variant>
#include <vector>

#include "instrument/instrument.h"
#include "records/error.h"
#include "records/records.h"
#include "station/user_settings.h"
#include "uncertainty/uncertainty_budget.h"

namespace uncertainty {

// The bands of every channel, channel order, built by the forward model's
// instrument set-up (forward_model::SetUpInstrumentRow) at calibration
// factor 1 and the detector's reference temperature: a band's scale and
// temperature correction are one factor across it, which the budget's
// weighted means do not see. The tables are read for the site as
// quillon reads them. A file that cannot be read or decoded, or a channel
// without a filter curve, is returned as an error naming the file.
std::variant<std::vector<ChannelBand>, records::Error> ReadChannelBands(const std::filesystem::path& atmParam,
                                                                         const station::UserSettings& site,
                                                                         const instrument::Instrument& instrument,
                                                                         const records::Calibration& calibration);

}  // namespace uncertainty
