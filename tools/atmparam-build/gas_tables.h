// The gases' absorption tables of the demonstration atmParam.data. Each
// table's row 0 holds the band's wavelengths (1 nm steps), row 1 the values,
// further rows (temperature coefficients) zero.
//
// O2, CO2      SPECTRL2 mixed-gas coefficients au at relative air mass 1,
//              tau = 1.41 au / (1 + 118.3 au)^0.45, divided by the model's
//              abundance at standard pressure and 0 C (O2 1.67766e5, CO2 at
//              400 ppm 321.07). The bands above 1330 nm go to CO2 (SPECTRL2's
//              nodes linearly interpolated to 1 nm). The bands up to 1330 nm
//              are O2's B, A and 1.27 um bands; each is placed where its lines
//              are (B 687-694 nm from its head at 686.7 nm, A 760-770 nm from
//              759.4 nm, a1Delta_g 1259-1285 nm; Babcock and Herzberg 1948) with
//              the equivalent width SPECTRL2 gives it over its nodes' span at
//              air mass 1, as one uniform optical depth per band: SPECTRL2's
//              node at 690 nm, interpolated linearly, spread the B band over
//              668-710 nm and into the 676 nm channel. Zero elsewhere.
// CH4, CO, N2, N2O, O4 and all trace gases (HNO3, HNO2, NO, NO2, NO3, SO2U,
//              SO2I, CH2O, NH3, ClNO, BrO): parametric Gaussian bands at the
//              gases' real band positions (centre, width, strength). Mixed
//              gases and the per-atm-cm trace gases (NO, SO2I, NH3) are given
//              by their vertical optical depth at standard pressure, divided by
//              the model's abundance there; the other trace gases by
//              absorption cross-sections in cm2 of the published order of
//              magnitude. Temperature coefficients are 0.
// O3U          Ozone: the SPECTRL2 coefficients ao (Bird and Riordan 1986, in
//              spectrl2.h, 1/atm-cm) interpolated linearly to 1 nm and divided
//              by the Loschmidt constant 2.6867775e19 /cm3 to give the cross-
//              section in cm2 the model multiplies by L. Below 300 nm, where
//              SPECTRL2 stops, the coefficient continues log-linearly with 0.8
//              of its 300-305 nm slope, which reaches about 105 /atm-cm at
//              280 nm as the Hartley band does. Temperature rows 2, 3 are 0.
// O3I          Zero: SPECTRL2 lists no ozone absorption beyond 780 nm.
// O3T          Altitudes 0 ... 101 km; offset c1 = 5 K, factor c2 = 0.2, so the
//              effective ozone temperature (1 - c2) * T - c1 is about 225 K at
//              288 K; limits 200 and 250 K.
// H2O          Water-vapour band model, 17 rows from 440 to 4000 nm. The form
//              selectors make the water-amount, air-mass and pressure factors
//              exactly 1 (c2 = 1, c3 = 0 with c4 = c5 = 0, c7 = -1), so the
//              optical depth is c1 * (m * w)^0.9426. c1 matches the SPECTRL2
//              water transmittance exp(-0.2385 aw x / (1 + 20.07 aw x)^0.45)
//              at x = m * w = 1.5 cm, with aw interpolated linearly to 1 nm
//              except at a band's edge beside a window (a neighbouring node
//              with less than 1 % of the coefficient): there the window's
//              value holds to halfway between the nodes and the band rises
//              over the second half of the gap, so the 0.94 um band starts
//              at 892.5 nm, not at 881 nm inside the 880 nm channel, and the
//              0.70 um band at 678.8 nm, not at 668 nm.
#pragma once

#include "records/atm_data.h"

namespace atmparam {

void AddMixedGases(records::Data& d);   // O2, CO2, CH4, CO, N2, N2O, O4
void AddTraceGases(records::Data& d);   // HNO3, HNO2, NO, NO2, NO3, SO2U, SO2I, CH2O, NH3, ClNO, BrO
void AddOzone(records::Data& d);        // O3U, O3I, O3T
void AddWaterVapour(records::Data& d);  // H2O

}  // namespace atmparam
