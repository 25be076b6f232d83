// The records that pass between the subsystems: one raw measurement row, an
// instrument's calibration, the site, and the results of one row.
//
// Units everywhere: temperature degC, pressure kPa, humidity %, angles degrees,
// voltages mV, irradiance W/m2 (W/m2/nm for spectra), time-zone offsets hours.
// -1 marks a value that is not available.
#pragma once

#include <cstdint>
#include <vector>

#include "records/date_time.h"
#include "records/instrument_kind.h"

namespace records {

// One raw instrument row.
struct RawData {
    DateTime Timestamps;  // site wall-clock time, held as UTC with the written values
    double Timezone = 0;
    double Internal_Temperature = 0;
    double External_Temperature = 0;
    double Pressure = 0;
    double Internal_Humidity = 0;  // global instrument only; 0 for the direct one
    double External_Humidity = 0;  // the direct instrument's single humidity
    std::vector<double> Channel_Voltage;  // 6 (direct) or 9 (global) values
};

// One instrument's calibration, read from its calibration file.
struct Calibration {
    std::int64_t SerialNumber = 0;  // below 1000: direct instrument; from 1000: global
    DateTime Date;                  // carried, not used by processing
    double AdcSlope = 0;
    double AdcIntercept = 0;
    double It1CalibrationFactor = 0;
    double ReferenceTemperature = 0;
    std::vector<double> TempCoefficients;
    std::vector<double> CalibrationFactors;
};


// The site as handed to the processing pipeline.
struct GeoLocation {
    double Latitude = 0;   // degrees, positive north
    double Longitude = 0;  // degrees, positive east
    double Altitude = 0;   // metres above sea level
    double Timezone = 0;   // left 0: each row carries its own
};

// The results of one row. A row driver fills a fresh record and sets the
// fields of its path (outputs/summary_table.h: every summary column is a field
// each row of its kind sets); the others keep their initial values.
struct ProcessedData {
    DateTime Timestamp;
    double Timezone = 0;
    double Airmass = 0;    // 1 / cos(zenith)
    double Elevation = 0;  // refraction-corrected, degrees
    double Azimuth = 0;    // eastward from north, degrees
    double Internal_Temperature = 0;
    double External_Temperature = 0;
    double External_Humidity = 0;
    double Internal_Humidity = 0;
    double Pressure = 0;
    double Irr_4000 = 0;  // spectrum integrated 280-4000 nm
    double Irr_1200 = 0;  // spectrum integrated 280-1200 nm
    std::vector<double> Irr_spectrum;  // 3721 values, 280 + i nm
    std::vector<double> Aod;           // direct: AOD at 368, 412, 500, 610, 788, 862, 946, 1024 nm
    std::vector<double> Aod_spectrum;
    double O3 = 0;  // atm-cm
    std::vector<double> O3_spectrum;
    double H2o = 0;  // cm
    std::vector<double> H2o_spectrum;
    std::vector<double> Channel_Current;
    std::vector<double> Rayleigh_transmission;
    double Ratio_1550nm = 0;  // global: solved / clear-sky spectrum at 1550 nm
    double Ozone_correction = 1;  // direct: the factor of the summary's ozone (serial 119; 1 elsewhere)

    friend bool operator==(const ProcessedData&, const ProcessedData&) = default;
};

}  // namespace records
