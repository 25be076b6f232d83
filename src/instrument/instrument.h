// The instrument: everything the processing needs to know about one Varomet,
// described once from its calibration's serial number at start-up and passed
// down, so that nothing below the start-up asks the serial number again.
//
// Two kinds exist. The direct instrument (serials below 1000) measures direct
// normal irradiance with six channels on a silicon photodiode; the global
// instrument (1000 and above) global horizontal irradiance with seven channels
// or, from serial 1008, nine (the last two on an InGaAs photodiode). Within a
// kind the channel set, the amplifier gains and a few corrections depend on
// the serial number as built. A further kind would be one more entry of the
// kind table and one more row driver.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "records/atm_data.h"
#include "records/instrument_kind.h"
#include "records/records.h"

namespace instrument {

// One filter curve of the reference tables (row 0 wavelengths, row 1 transmittance).
using FilterCurve = const numeric::Table* records::Filter::*;
// One detector responsivity table of the reference tables.
using DetectorTable = numeric::Table records::Responses::*;

// Where a raw data row puts its values.
struct RawFileLayout {
    std::size_t voltages;         // channel voltage fields, the row's last
    std::size_t humiditySensors;  // 1: one humidity field (inside); 2: ambient and internal
    // degC the inside of the housing runs above ambient, taken for an inside
    // temperature that reads exactly 0 (a sensor that gave no value).
    double insideTemperatureExcess;
};

// How the detector temperature (relative to the calibration's reference, degC) is found.
enum class DetectorTemperatureLaw {
    // Internal_Temperature x It1CalibrationFactor - ReferenceTemperature.
    Calibrated,
    // The same, but below 2 degC ambient the detector is taken as ambient + 2 degC
    // with no reference subtracted (serials 123 to 133 read their detector badly
    // in the cold).
    CalibratedColdAmbient,
    // Internal_Temperature - ReferenceTemperature.
    Internal,
};

// How a channel voltage (mV) becomes a photocurrent.
enum class CurrentConversion {
    Adc,   // (V / 75) x AdcSlope + AdcIntercept, uA
    Gain,  // V / gain of the channel, nA
};

struct Instrument {
    std::int64_t serial = 0;
    records::InstrumentKind kind = records::InstrumentKind::Direct;

    // Channels: nominal centre wavelengths (nm) and filter curves, channel
    // order. Channels from position firstInfraredChannel on sit on the InGaAs
    // photodiode and read the infrared wavelength axis.
    std::vector<double> channels;
    std::vector<FilterCurve> filters;
    std::size_t firstInfraredChannel = 0;
    std::int64_t aerosolChannels = 0;  // slots of the aerosol fit

    double currentThreshold = 0;   // smallest usable channel current
    std::int64_t halfBand = 0;     // nm, half width of a channel's band window
    double photodiodeArea = 0;     // silicon photodiode
    double irPhotodiodeArea = 0;   // InGaAs photodiode (0: none)
    double gVmetFactor = 0;        // scale of the global solve (0: none)
    DetectorTable siliconDetector = nullptr;

    CurrentConversion currents = CurrentConversion::Adc;
    std::span<const double> gains;  // per channel, CurrentConversion::Gain only
    DetectorTemperatureLaw temperatureLaw = DetectorTemperatureLaw::Calibrated;

    RawFileLayout rawFile{};
    // Digits of the serial number in file names: raw data files right-aligned
    // in this width ("%3d", "%4d"), spectrum files zero-filled ("%03d", "%04d"),
    // at most this many read back from a calibration file name.
    int serialDigits = 0;
    std::string_view folderWord;  // "Direct" or "Global": the output folders

    // Outputs.
    std::size_t summaryCurrents = 0;      // current columns of a summary row
    bool airmassSummaryColumn = false;    // serial 145: "Air mass" after the azimuth
    bool rayleighSpectrumColumn = false;  // serial 145: Rayleigh transmittance in spectrum files
    bool ozoneCorrection = false;         // serial 119: empirical air-mass correction of the summary ozone

    std::size_t channelCount() const { return channels.size(); }
};

// The instrument with this serial number.
Instrument DescribeInstrument(std::int64_t serial);

// The raw file layout of a kind (the readers of each kind's files).
const RawFileLayout& RawFileLayoutOf(records::InstrumentKind kind);

}  // namespace instrument
