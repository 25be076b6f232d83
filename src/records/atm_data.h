// The reference tables of atmParam.data and their working copies.
//
// Every field is a table: a sequence of rows, each a sequence of doubles.
// Filter curves and detector responsivities: row 0 wavelengths (nm) on a 1 nm
// grid whose index k is 300 + k nm, row 1 the values. The extraterrestrial
// spectrum: row 0 wavelengths 280 ... 4000 nm, row 1 W/m2/nm at 1 AU.
#pragma once

#include "numeric/array.h"

namespace records {

using numeric::Table;

// The content of atmParam.data, fields in file order (54).
struct Data {
    // Channel filter transmission curves, named by centre wavelength and bandwidth.
    Table T365nm_10nm, T420nm_10nm, T425nm_25nm, T492nm_10nm, T610nm_10nm, T676nm_10nm, T780nm_10nm,
        T880nm_10nm, T940nm_10nm, T950nm_10nm, T1250nm_25nm, T1550nm_25nm;
    // Extraterrestrial solar spectrum at one astronomical unit.
    Table AM0_orvelle;
    // Gas absorption data.
    Table BrO, CH2O, CH4, CO, CO2, ClNO, H2O, HNO2, HNO3, N, N2, N2O, NH3, NO, NO2, NO3, O2, O3I, O3T, O3U, O4,
        SO2I, SO2U;
    // Photodiode responsivities.
    Table Si_photodiode_responsivity, Si_responsivity_BPW20RF, Si_responsivity_s2386_44k, Ingaas_responsivity_g12180;
    // Monthly total-ozone maps (Dobson units): row = latitude from -90 deg in 1 deg,
    // column = longitude from -180 deg in 1.5 deg.
    Table O3_map_01, O3_map_02, O3_map_03, O3_map_04, O3_map_05, O3_map_06, O3_map_07, O3_map_08, O3_map_09,
        O3_map_10, O3_map_11, O3_map_12;
    // Spectral models of ice and water clouds.
    Table IC, WC;
};

// Working absorption tables of the transmission model.
struct AtmosphericData {
    Table Abs_ch4, Abs_co, Abs_co2, Abs_n2, Abs_n2o, Abs_o2, Abs_o4, Abs_hno3, Abs_hno2, Abs_no, Abs_no2, Abs_no3,
        Abs_so2u, Abs_so2i, Abs_ch2o, Abs_nh3, Abs_clno, Abs_bro, Abs_o3u, Abs_o3i;
    Table Tc_o3;    // ozone temperature coefficients
    Table Abs_h2o;  // water vapour band model
    Table Am0_ref;  // extraterrestrial spectrum at 1 AU
    Table Am0;      // a further copy; not read
    Table MonthlyO3;  // per site: twelve monthly ozone values (DU), January first
    Table IC, WC;
};

// Detector responsivities.
struct Responses {
    Table Si_responsivity_BPW20RF;    // direct instrument's silicon photodiode
    Table Si_responsivity_s2386_44k;  // global instrument's silicon photodiode
    Table Ingaas_responsivity_g12180; // global instrument's InGaAs photodiode
};

// The twelve filter curves, read-only views of the tables in Data.
struct Filter {
    const Table* T365nm_10nm = nullptr;
    const Table* T420nm_10nm = nullptr;
    const Table* T425nm_25nm = nullptr;
    const Table* T492nm_10nm = nullptr;
    const Table* T610nm_10nm = nullptr;
    const Table* T676nm_10nm = nullptr;
    const Table* T780nm_10nm = nullptr;
    const Table* T880nm_10nm = nullptr;
    const Table* T940nm_10nm = nullptr;
    const Table* T950nm_10nm = nullptr;
    const Table* T1250nm_25nm = nullptr;
    const Table* T1550nm_25nm = nullptr;
};

}  // namespace records
