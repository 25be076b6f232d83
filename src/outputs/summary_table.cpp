/*
 * Turns a processed record into the texts of one summary row, and the instrument into the header
 * above it. SummaryRow writes four common fields and then branches: a global instrument's values
 * are formatted straight from the record, while a direct instrument's first pass through
 * DeriveDirectSummaryValues for units and corrections. The header takes its order from the
 * catalogue and the row from the order of the pushes, so a column must be changed in both places.
 */
#include "outputs/summary_table.h"

#include <cmath>

#include "numeric/math.h"
#include "outputs/column_catalogue.h"
#include "outputs/number_format.h"
#include "records/constants.h"

namespace outputs {

namespace {

// Evaluated at compile time. Grid start plus index must equal the catalogue's wavelength, as in
// 280 + 88 = 368; the size comparison catches a catalogue with more wavelengths than indices.
constexpr bool aodIndicesAtCatalogueWavelengths() {
    for (std::size_t k = 0; k < kSummaryAodIndices.size(); ++k)
        if (records::kGridFirstWavelength + static_cast<double>(kSummaryAodIndices[k]) != kSummaryAodWavelengthsNm[k])
            return false;
    return kSummaryAodIndices.size() == kSummaryAodWavelengthsNm.size();
}
static_assert(aodIndicesAtCatalogueWavelengths(), "the AOD columns read the spectrum at their catalogue wavelengths");

}  // namespace

double ElementOrMinusOne(const std::vector<double>& values, std::size_t i) {
    return i < values.size() ? values[i] : -1;
}

std::array<double, 6> SummaryAod(const records::ProcessedData& row, bool spectrumAvailable) {
    std::array<double, 6> aod;
    for (std::size_t k = 0; k < aod.size(); ++k) {
        aod[k] = spectrumAvailable ? ElementOrMinusOne(row.Aod_spectrum, kSummaryAodIndices[k]) : -1;
    }
    return aod;
}

// The marker is recognised after scaling: -1 becomes exactly -1000 and is turned back into -1,
// while 0.25 gives 250.
double OzoneDU(double o3) {
    const double du = 1000 * o3;
    return du == -1000 ? -1 : du;
}

// Works as OzoneDU does with a factor of 10: 1.5 gives 15, and -1 passes through -10 back to -1.
double WaterMm(double h2o) {
    const double mm = 10 * h2o;
    return mm == -10 ? -1 : mm;
}

// An elevation of 30 degrees gives about 2. The value grows without bound towards the horizon and
// is negative below it, as the sine is.
double SummaryAirmass(double elevation) {
    // Multiply, then divide: (elevation x pi) / 180.
    const double radians = (elevation * numeric::Pi) / 180;
    return 1 / std::sin(radians);
}

// The ozone correction follows OzoneDU and skips -1; otherwise a factor of 1.1 would turn "no
// value" into -1.1, which readers of the column could not recognise.
DirectSummaryValues DeriveDirectSummaryValues(const records::ProcessedData& row, bool spectrumAvailable,
                                              const instrument::Instrument& instrument) {
    DirectSummaryValues v;
    v.dni = row.Irr_4000;
    v.aod = SummaryAod(row, spectrumAvailable);
    v.o3 = OzoneDU(row.O3);
    v.h2o = WaterMm(row.H2o);
    v.airmass = SummaryAirmass(row.Elevation);
    // The instrument's ozone correction, its factor found for the row by the
    // retrieval (retrieval/ozone_correction.h; 1 below 12 degrees).
    if (instrument.ozoneCorrection && v.o3 != -1) v.o3 = row.Ozone_correction * v.o3;
    return v;
}

std::string SummaryTimestamp(const records::DateTime& t) {
    return std::to_string(t.Year()) + "-" + FormatZeroFilled(t.Month(), 2) + "-" + FormatZeroFilled(t.Day(), 2) + " " +
           FormatZeroFilled(t.Hour(), 2) + ":" + FormatZeroFilled(t.Minute(), 2) + ":" + FormatZeroFilled(t.Second(), 2);
}

CsvRow SummaryHeader(const instrument::Instrument& instrument) {
    CsvRow header;
    for (Column c : SummaryColumns(instrument)) header.emplace_back(Entry(c).header);
    return header;
}

CsvRow SummaryRow(const records::ProcessedData& row, bool spectrumAvailable, const instrument::Instrument& instrument) {
    CsvRow fields{SummaryTimestamp(row.Timestamp), FormatFixed(row.Timezone, 1), FormatFixed(row.Elevation, 3),
                  FormatFixed(row.Azimuth, 3)};
    if (instrument.kind == records::InstrumentKind::Global) {
        for (const auto& [value, decimals] :
             {std::pair{row.External_Temperature, 2}, {row.Pressure, 2}, {row.External_Humidity, 1},
              {row.Internal_Temperature, 2}, {row.Internal_Humidity, 1}, {row.Irr_4000, 2}}) {
            fields.push_back(FormatFixed(value, decimals));
        }
        // The instrument's count sets the number of columns, not the length of Channel_Current, so
        // a short vector cannot shift or shorten the row.
        for (std::size_t i = 0; i < instrument.summaryCurrents; ++i) {
            fields.push_back(FormatFixed(ElementOrMinusOne(row.Channel_Current, i), 6));
        }
        return fields;
    }
    const auto v = DeriveDirectSummaryValues(row, spectrumAvailable, instrument);
    if (instrument.airmassSummaryColumn) fields.push_back(FormatFixed(v.airmass, 3));
    // Internal temperature stands before external humidity here, the reverse of the global row, so
    // the two lists cannot simply be shared. Ozone is written without decimals.
    for (const auto& [value, decimals] :
         {std::pair{row.External_Temperature, 2}, {row.Pressure, 2}, {row.Internal_Temperature, 2},
          {row.External_Humidity, 1}, {v.dni, 2}, {v.o3, 0}, {v.h2o, 2}}) {
        fields.push_back(FormatFixed(value, decimals));
    }
    for (double aod : v.aod) fields.push_back(FormatE3(aod));
    // Three decimals here against six in the global row, since the two kinds record currents in
    // different units.
    for (std::size_t i = 0; i < instrument.summaryCurrents; ++i) {
        fields.push_back(FormatFixed(ElementOrMinusOne(row.Channel_Current, i), 3));
    }
    return fields;
}

}  // namespace outputs
