// varomet._core: the C++ side of the Python package. Plain arrays in and out;
// the package's Python modules (varomet/solver.py) turn them into xarray
// datasets with names and units.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include "host/usable_cpus.h"
#include "raw_rows.h"
#include "records/version.h"
#include "simulate_rows.h"
#include "solve_rows.h"
#include "station_inputs.h"

namespace py = pybind11;
using namespace varometpy;

namespace {

using Doubles = py::array_t<double, py::array::c_style | py::array::forcecast>;
using Int64s = py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>;

template <typename T, typename Array>
std::vector<T> vectorOf(const Array& a, std::size_t n, const char* name) {
    if (static_cast<std::size_t>(a.size()) != n)
        throw py::value_error(std::string(name) + " holds " + std::to_string(a.size()) + " values, not " +
                              std::to_string(n));
    return std::vector<T>(a.data(), a.data() + n);
}

template <typename T>
py::array_t<T> arrayOf(const std::vector<T>& v) {
    return py::array_t<T>(static_cast<py::ssize_t>(v.size()), v.data());
}

py::array_t<double> matrixOf(const std::vector<double>& v, std::size_t rows) {
    const std::size_t columns = rows == 0 ? 0 : v.size() / rows;
    return py::array_t<double>({static_cast<py::ssize_t>(rows), static_cast<py::ssize_t>(columns)}, v.data());
}

py::array_t<bool> flagsOf(const std::vector<unsigned char>& v) {
    py::array_t<bool> a(static_cast<py::ssize_t>(v.size()));
    auto out = a.mutable_unchecked<1>();
    for (std::size_t i = 0; i < v.size(); ++i) out(static_cast<py::ssize_t>(i)) = v[i] != 0;
    return a;
}

py::dict rawDict(const RawColumns& raw) {
    py::dict d;
    d["time"] = arrayOf(raw.time);
    d["timezone"] = arrayOf(raw.timezone);
    d["pressure"] = arrayOf(raw.pressure);
    d["ambient_temperature"] = arrayOf(raw.ambientTemperature);
    d["internal_temperature"] = arrayOf(raw.internalTemperature);
    d["ambient_humidity"] = arrayOf(raw.ambientHumidity);
    d["internal_humidity"] = arrayOf(raw.internalHumidity);
    py::array_t<double> voltages({static_cast<py::ssize_t>(raw.rows()), static_cast<py::ssize_t>(raw.channels)},
                                 raw.voltages.data());
    d["voltages"] = voltages;
    return d;
}

// 0: the CPUs this process may use (its affinity mask and cgroup CPU quota).
std::size_t threadCount(std::size_t threads) {
    if (threads > 0) return threads;
    return host::UsableCpusOfThisProcess();
}

py::dict solveRows(const Int64s& time, const Doubles& timezone, const Doubles& pressure,
                   const Doubles& ambientTemperature, const Doubles& internalTemperature,
                   const Doubles& ambientHumidity, const Doubles& internalHumidity, const Doubles& voltages,
                   const InstrumentCalibration& calibration, const Site& site, const Tables& tables,
                   std::size_t threads, bool spectra) {
    RawColumns rows;
    const std::size_t n = static_cast<std::size_t>(time.size());
    rows.time = vectorOf<std::int64_t>(time, n, "time");
    rows.timezone = vectorOf<double>(timezone, n, "timezone");
    rows.pressure = vectorOf<double>(pressure, n, "pressure");
    rows.ambientTemperature = vectorOf<double>(ambientTemperature, n, "ambient_temperature");
    rows.internalTemperature = vectorOf<double>(internalTemperature, n, "internal_temperature");
    rows.ambientHumidity = vectorOf<double>(ambientHumidity, n, "ambient_humidity");
    rows.internalHumidity = vectorOf<double>(internalHumidity, n, "internal_humidity");
    if (voltages.ndim() != 2 || static_cast<std::size_t>(voltages.shape(0)) != n)
        throw py::value_error("voltages must be rows x channels");
    rows.channels = static_cast<std::size_t>(voltages.shape(1));
    rows.voltages = vectorOf<double>(voltages, n * rows.channels, "voltages");

    SolvedRows solved;
    {
        // The rows only read their inputs and the shared read-only tables.
        py::gil_scoped_release release;
        solved = SolveRawRows(rows, calibration, site, tables, threads == 1 ? 0 : threadCount(threads), spectra);
    }
    py::dict d;
    d["available"] = flagsOf(solved.available);
    d["elevation"] = arrayOf(solved.elevation);
    d["azimuth"] = arrayOf(solved.azimuth);
    d["irradiance"] = arrayOf(solved.irradiance);
    d["irradiance_1200"] = arrayOf(solved.irradiance1200);
    d["ozone"] = arrayOf(solved.ozone);
    d["water"] = arrayOf(solved.water);
    d["aod"] = matrixOf(solved.aod, n);
    d["currents"] = matrixOf(solved.currents, n);
    if (spectra) {
        d["spectrum"] = matrixOf(solved.spectrum, n);
        if (!solved.aodSpectrum.empty()) {
            d["aod_spectrum"] = matrixOf(solved.aodSpectrum, n);
            d["ozone_transmittance"] = matrixOf(solved.ozoneTransmittance, n);
            d["water_vapour_transmittance"] = matrixOf(solved.waterTransmittance, n);
        }
    }
    return d;
}

py::dict simulateRows(const Int64s& time, const Doubles& timezone, const Doubles& pressure,
                      const Doubles& temperature, const Doubles& aod500, const Doubles& angstrom,
                      const Doubles& ozone, const Doubles& water, const Doubles& cloud,
                      const InstrumentCalibration& calibration, const Site& site, const Tables& tables, double noise,
                      std::uint64_t seed, bool spectra) {
    TruthColumns truth;
    const std::size_t n = static_cast<std::size_t>(time.size());
    truth.time = vectorOf<std::int64_t>(time, n, "time");
    truth.timezone = vectorOf<double>(timezone, n, "timezone");
    truth.pressure = vectorOf<double>(pressure, n, "pressure");
    truth.temperature = vectorOf<double>(temperature, n, "temperature");
    truth.aod500 = vectorOf<double>(aod500, n, "aod_500");
    truth.angstrom = vectorOf<double>(angstrom, n, "angstrom_exponent");
    truth.ozone = vectorOf<double>(ozone, n, "ozone");
    truth.water = vectorOf<double>(water, n, "water");
    truth.cloud = vectorOf<double>(cloud, n, "cloud_transmittance");
    SimulatedRows simulated;
    {
        py::gil_scoped_release release;
        simulated = SimulateRows(truth, calibration, site, tables, noise, seed, spectra);
    }
    py::dict d;
    d["raw"] = rawDict(simulated.raw);
    d["elevation"] = arrayOf(simulated.elevation);
    d["sunlit"] = flagsOf(simulated.sunlit);
    d["currents"] = matrixOf(simulated.currents, n);
    d["dni"] = arrayOf(simulated.dni);
    d["ghi"] = arrayOf(simulated.ghi);
    if (spectra) {
        d["dni_spectrum"] = matrixOf(simulated.dniSpectrum, n);
        if (!simulated.ghiSpectrum.empty()) d["ghi_spectrum"] = matrixOf(simulated.ghiSpectrum, n);
    }
    return d;
}

}  // namespace

PYBIND11_MODULE(_core, m) {
    m.doc() = "The C++ row solver and simulator of quillon; use the varomet package's functions.";
    m.attr("version") = std::string(records::VersionText());

    py::class_<InstrumentCalibration>(m, "Calibration")
        .def_property_readonly("serial_number",
                               [](const InstrumentCalibration& c) { return c.calibration.SerialNumber; })
        .def_property_readonly("kind",
                               [](const InstrumentCalibration& c) {
                                   return std::string(records::KindName(c.instrument.kind));
                               })
        .def_property_readonly("channels", [](const InstrumentCalibration& c) { return c.instrument.channels; })
        .def_property_readonly("voltages_per_row",
                               [](const InstrumentCalibration& c) { return c.instrument.rawFile.voltages; })
        .def_property_readonly("date", [](const InstrumentCalibration& c) { return c.calibration.Date.Format(); })
        .def("__repr__", [](const InstrumentCalibration& c) {
            return "<Calibration SN" + std::to_string(c.calibration.SerialNumber) + ", " +
                   std::string(records::KindName(c.instrument.kind)) + ">";
        });

    py::class_<Site>(m, "Site")
        .def(py::init([](double latitude, double longitude, double altitude) {
                 return Site{latitude, longitude, altitude};
             }),
             py::arg("latitude"), py::arg("longitude"), py::arg("altitude"))
        .def_readonly("latitude", &Site::latitude)
        .def_readonly("longitude", &Site::longitude)
        .def_readonly("altitude", &Site::altitude)
        .def("__repr__", [](const Site& s) {
            return "<Site " + std::to_string(s.latitude) + " N, " + std::to_string(s.longitude) + " E, " +
                   std::to_string(s.altitude) + " m>";
        });

    py::class_<Tables, std::shared_ptr<Tables>>(m, "ReferenceTables")
        .def_property_readonly("kind", [](const Tables& t) { return std::string(records::KindName(t.kind)); })
        .def_property_readonly("site", [](const Tables& t) { return t.site; });

    m.def("read_calibration", &ReadCalibration, py::arg("path"));
    m.def("read_site", &ReadSite, py::arg("path"));
    m.def("load_tables", &LoadTables, py::arg("path"), py::arg("site"), py::arg("calibration"));
    m.def(
        "read_raw_file",
        [](const std::string& path, const InstrumentCalibration& calibration) {
            RawColumns raw;
            {
                py::gil_scoped_release release;
                raw = ReadRawFile(path, calibration.instrument.kind);
            }
            return rawDict(raw);
        },
        py::arg("path"), py::arg("calibration"));
    m.def("solve_rows", &solveRows, py::arg("time"), py::arg("timezone"), py::arg("pressure"),
          py::arg("ambient_temperature"), py::arg("internal_temperature"), py::arg("ambient_humidity"),
          py::arg("internal_humidity"), py::arg("voltages"), py::arg("calibration"), py::arg("site"),
          py::arg("tables"), py::arg("threads"), py::arg("spectra"));
    m.def("simulate_rows", &simulateRows, py::arg("time"), py::arg("timezone"), py::arg("pressure"),
          py::arg("temperature"), py::arg("aod_500"), py::arg("angstrom_exponent"), py::arg("ozone"),
          py::arg("water"), py::arg("cloud_transmittance"), py::arg("calibration"), py::arg("site"),
          py::arg("tables"), py::arg("noise"), py::arg("seed"), py::arg("spectra"));
}
