#include "langley_plots.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include <fmt/format.h>

#include "file_safety/replace_file.h"

namespace langley {

namespace {

std::string dateText(const HalfDay& d) { return fmt::format("{:04}-{:02}-{:02}", d.year, d.month, d.day); }

std::string halfDayName(const HalfDay& d) {
    return fmt::format("langley_{}_{}.png", dateText(d), d.morning ? "morning" : "afternoon");
}

std::string channelName(double wavelength) { return fmt::format("factor_{:.0f}nm.png", wavelength); }

// A path as a gnuplot double-quoted string.
std::string quoted(const std::filesystem::path& p) {
    std::string out = "\"";
    for (char c : p.string()) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

bool anyAccepted(const HalfDay& d) {
    for (const auto& c : d.channels) {
        if (c.accepted) return true;
    }
    return false;
}

void halfDayPlot(std::string& s, const HalfDay& d, const std::filesystem::path& folder) {
    s += fmt::format("set output {}\n", quoted(folder / halfDayName(d)));
    s += fmt::format("set multiplot layout 2,3 title \"Langley {} {}\"\n", dateText(d),
                     d.morning ? "morning" : "afternoon");
    for (const auto& c : d.channels) {
        std::string kept, rejected;
        for (std::size_t i = 0; i < c.x.size(); ++i) {
            (c.kept.empty() || c.kept[i] ? kept : rejected) += fmt::format("{} {}\n", c.x[i], c.y[i]);
        }
        if (kept.empty()) kept = "NaN NaN\n";
        if (rejected.empty()) rejected = "NaN NaN\n";
        s += fmt::format("$kept << EOD\n{}EOD\n$rejected << EOD\n{}EOD\n", kept, rejected);
        const std::string title =
            c.accepted ? fmt::format("{:.0f} nm: F = {:.5f} +- {:.5f}", c.wavelength, c.factor, c.uncertainty)
                       : fmt::format("{:.0f} nm: {}", c.wavelength, c.reason);
        s += fmt::format("set title \"{}\" noenhanced\nset xlabel \"{}\" noenhanced\nset ylabel \"ln(I / I_model)\" noenhanced\n",
                         title, c.abscissa.empty() ? "air mass" : c.abscissa);
        s += "set xrange [0:*]\n";
        const std::string line = c.x.empty() ? "NaN" : fmt::format("{} + {} * x", c.intercept, c.slope);
        s += fmt::format(
            "plot $kept using 1:2 with points pt 7 ps 0.5 lc rgb \"#1f77b4\" title \"kept\", "
            "$rejected using 1:2 with points pt 6 ps 0.7 lc rgb \"#d62728\" title \"rejected\", "
            "{} with lines lc rgb \"black\" title \"fit\"\n",
            line);
    }
    s += "unset multiplot\nset xrange [*:*]\n";
}

void factorPlots(std::string& s, const std::vector<HalfDay>& days, const std::filesystem::path& folder) {
    if (days.empty()) return;
    const std::size_t n = days[0].channels.size();
    s += "set xdata time\nset timefmt \"%Y-%m-%d\"\nset format x \"%Y-%m-%d\"\nset xtics rotate by 30 right\n";
    for (std::size_t k = 0; k < n; ++k) {
        std::string morning, afternoon;
        for (const auto& d : days) {
            if (k >= d.channels.size() || !d.channels[k].accepted) continue;
            const auto& c = d.channels[k];
            (d.morning ? morning : afternoon) += fmt::format("{} {} {}\n", dateText(d), c.factor, c.uncertainty);
        }
        if (morning.empty()) morning = "2000-01-01 NaN NaN\n";
        if (afternoon.empty()) afternoon = "2000-01-01 NaN NaN\n";
        const double wavelength = days[0].channels[k].wavelength;
        s += fmt::format("$am << EOD\n{}EOD\n$pm << EOD\n{}EOD\n", morning, afternoon);
        s += fmt::format("set output {}\n", quoted(folder / channelName(wavelength)));
        s += fmt::format("set title \"{:.0f} nm: calibration factor of accepted half-days\"\n", wavelength);
        s += "set xlabel \"date\"\nset ylabel \"calibration factor\"\n";
        s += "plot $am using 1:2:3 with yerrorbars pt 7 ps 0.6 lc rgb \"#1f77b4\" title \"morning\", "
             "$pm using 1:2:3 with yerrorbars pt 5 ps 0.6 lc rgb \"#ff7f0e\" title \"afternoon\"\n";
    }
    s += "set xdata\n";
}

}  // namespace

std::string PlotScript(const std::vector<HalfDay>& days, const std::filesystem::path& folder) {
    std::string s = "set terminal pngcairo size 1500,900 font \",10\"\nset grid\nset key bottom left\n";
    for (const auto& d : days) {
        if (anyAccepted(d)) halfDayPlot(s, d, folder);
    }
    s += "set terminal pngcairo size 1000,600 font \",10\"\n";
    factorPlots(s, days, folder);
    s += "unset output\n";
    return s;
}

std::variant<std::vector<std::filesystem::path>, records::Error> DrawPlots(const std::vector<HalfDay>& days,
                                                                             const std::filesystem::path& folder) {
    const auto script = folder / "langley-plots.gp";
    if (auto fault = file_safety::ReplaceFile(script, PlotScript(days, folder))) return *fault;
    std::string command = "gnuplot '";
    for (char ch : script.string()) command += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    command += "' 2>&1";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return records::Error{"cannot start gnuplot"};
    std::string output;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    const int status = ::pclose(pipe);
    std::error_code ec;
    std::filesystem::remove(script, ec);
    if (status != 0) return records::Error{"gnuplot failed (is gnuplot installed? scripts/install-deps): " + output};

    std::vector<std::filesystem::path> drawn;
    for (const auto& d : days) {
        if (anyAccepted(d)) drawn.push_back(folder / halfDayName(d));
    }
    if (!days.empty()) {
        for (const auto& c : days[0].channels) drawn.push_back(folder / channelName(c.wavelength));
    }
    return drawn;
}

}  // namespace langley
