/*
 * Fills the filter and detector tables by sampling closed-form curves on one shared 1 nm grid.
 */
#include "instrument_curves.h"

#include <cmath>

namespace atmparam {

namespace {

using numeric::Table;

// Rises from 0 to 1, with 0.5 at x0 and about 0.73 at x0 + w.
double logistic(double x, double x0, double w) { return 1 / (1 + std::exp(-(x - x0) / w)); }

// Curves on the filter and detector grid 300 ... 1800 nm (index k is 300 + k nm).
template <typename F>
Table curve(F value) {
    Table t(2);
    for (int nm = 300; nm <= 1800; ++nm) {
        t[0].push_back(nm);
        t[1].push_back(value(double(nm)));
    }
    return t;
}

// Half a bandwidth from the centre the power term is 1, so the exponential is 0.5. For 880 and 10
// that gives about 0.25 at 885 nm; at 890 nm the term is 16 and the 1e-5 floor already exceeds the
// Gaussian part.
Table filterCurve(double centre, double fwhm) {
    return curve([=](double nm) { return 1e-5 + 0.5 * std::exp(-std::log(2.0) * std::pow(2 * (nm - centre) / fwhm, 4)); });
}

// The second logistic is subtracted from 1 to make the falling edge, so at cutoff the quantum
// efficiency is about half of qe.
Table detector(double qe, double rise, double rise_width, double cutoff, double cutoff_width) {
    return curve([=](double nm) {
        return qe * logistic(nm, rise, rise_width) * (1 - logistic(nm, cutoff, cutoff_width)) * nm / 1239.84;
    });
}

}  // namespace

void AddFilters(records::Data& d) {
    d.T365nm_10nm = filterCurve(365, 10);
    d.T420nm_10nm = filterCurve(420, 10);
    d.T425nm_25nm = filterCurve(425, 25);
    d.T492nm_10nm = filterCurve(492, 10);
    d.T610nm_10nm = filterCurve(610, 10);
    d.T676nm_10nm = filterCurve(676, 10);
    d.T780nm_10nm = filterCurve(780, 10);
    d.T880nm_10nm = filterCurve(880, 10);
    d.T940nm_10nm = filterCurve(940, 10);
    d.T950nm_10nm = filterCurve(950, 10);
    d.T1250nm_25nm = filterCurve(1250, 25);
    d.T1550nm_25nm = filterCurve(1550, 25);
}

void AddDetectors(records::Data& d) {
    d.Si_responsivity_BPW20RF = detector(0.9, 380, 25, 1030, 35);
    d.Si_photodiode_responsivity = detector(0.9, 380, 25, 1030, 35);
    d.Si_responsivity_s2386_44k = detector(0.9, 330, 20, 1050, 35);
    d.Ingaas_responsivity_g12180 = detector(0.85, 930, 20, 1680, 15);
}

}  // namespace atmparam
