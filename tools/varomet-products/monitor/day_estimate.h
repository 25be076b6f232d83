// The calibration monitor's estimate from one day: how far the factors the
// day was processed with are from the ones its own clear rows imply.
//
// A relative error e of a channel's factor moves ln V0 by ln(1 + e), so the
// Beer-Lambert optical depth of every row takes ln(1 + e) / m: the day's AOD
// against 1/m has the slope ln(1 + e) (the air-mass signature of a
// calibration error; the Langley method's intercept seen from the retrieved
// optical depths, Shaw 1983, Appl. Opt. 22, 1431; Harrison and Michalsky
// 1994, Appl. Opt. 33, 5126). A steady aerosol adds no slope, so the slope
// of a clear, steady day estimates e. The retrieval fits an aerosol law to
// all channels, so the estimate at each summary wavelength is the error of
// the factors as the retrieval sees it there: for a change common to the
// channels (a window cleaning, a grey loss) it is that change at every
// wavelength. An aerosol course that follows the sun (a noon peak) leaves a
// slope too: a single day cannot tell it, which is why the series
// (monitor_series.h) asks several clear days.
//
// Pure functions: nothing is read or written here.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "reading/daily_summary.h"

namespace monitor {

inline constexpr std::size_t kWavelengths = 6;  // outputs::kSummaryAodWavelengthsNm
inline constexpr std::size_t kMonitor500 = 2;

// What the estimate needs of a row: its air mass and AODs (NaN: missing).
struct MonitorRow {
    double utcSeconds = 0;
    double airMass = 0;
    std::array<double, kWavelengths> aod{};
};

// Rows the estimate uses: air mass 1 to kMaxAirMass (the screening's limit,
// Smirnov et al. 2000) with an AOD at 500 nm.
inline constexpr double kMaxAirMass = 5;
// A day needs this many rows left after the clipping, over a span of 1/m of
// at least kMinInverseAirMassSpan (own choices: an hour of one-minute rows;
// air mass 1.5 to 3 spans 0.33).
inline constexpr std::size_t kMinRows = 60;
inline constexpr double kMinInverseAirMassSpan = 0.25;
// Rows whose AOD(500) departs from the day's line by more than
// kClipSigmas robust standard deviations (1.4826 MAD, at least
// kMinClipAod) are left out, again until none is (clouds add optical
// depth, so they stand out above the line); a day whose remaining scatter
// exceeds kMaxSteadyScatter is not steady enough to tell a calibration
// (own choices; 0.01 is the AOD uncertainty of field sun photometers).
inline constexpr double kClipSigmas = 3;
inline constexpr double kMinClipAod = 0.002;
inline constexpr double kMaxSteadyScatter = 0.01;
// The residuals of neighbouring rows share the aerosol's slow changes: the
// slope's standard error counts one independent residual per
// kBlockSeconds of rows (own choice), and is at least
// kMinEstimateUncertainty (own choice: below it, the diurnal courses of
// ordinary aerosol dominate).
inline constexpr double kBlockSeconds = 1200;
inline constexpr double kMinEstimateUncertainty = 0.001;

struct DayEstimate {
    std::size_t rows = 0;                      // the clear rows the fit kept
    std::array<double, kWavelengths> change{};  // e at each wavelength (relative; NaN: no AOD there)
    std::array<double, kWavelengths> uncertainty{};  // its standard uncertainty (relative)
};

// The day's rows from its summary (direct instrument: the AOD columns and the
// Air mass column, else the air mass of the Elevation column).
std::vector<MonitorRow> MonitorRows(const reading::DailySummary& summary);

// The estimate of a clear, steady day; nullopt when the day is not one.
std::optional<DayEstimate> EstimateDay(const std::vector<MonitorRow>& rows);

}  // namespace monitor
