/*
 * Turns the regressions of the half-days into PNG plots. The script is built as one string: a page
 * of channel panels for a half-day, then a plot of factors against date per channel, with the data
 * written inline so that gnuplot reads no other input. Each PNG name is recorded beside the
 * commands that draw it, and that list later decides which files leave the private folder. Drawing
 * has a fixed order: clear stale folders, make a new one, write the script, run gnuplot, rename
 * the results. The private folder is removed when its owner goes out of scope, on success and on
 * failure alike.
 */
#include "langley_plots.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <fmt/format.h>

#include "file_safety/replace_file.h"

namespace langley {

namespace {

// The private folders of the runs: "<plot folder>/.plots.XXXXXX".
constexpr const char* kPrivatePrefix = ".plots.";
constexpr const char* kScriptName = "plots.gp";
// What of gnuplot's words a failure quotes.
constexpr std::size_t kMaxGnuplotOutput = 2000;

// C linkage makes this the process's own environment although it is declared inside a namespace;
// gnuplot inherits it unchanged.
extern "C" char** environ;

// A folder of this run's own, removed with everything in it.
class PrivateFolder {
public:
    // mkdtemp overwrites the six X's in place, so the template has to be a writable string and
    // holds the real folder name afterwards.
    static std::variant<PrivateFolder, records::Error> Make(const std::filesystem::path& parent) {
        std::string name = (parent / (std::string(kPrivatePrefix) + "XXXXXX")).string();
        if (::mkdtemp(name.data()) == nullptr) return records::OsError("create", parent / kPrivatePrefix, errno);
        return PrivateFolder(name);
    }
    // The source is emptied explicitly because its destructor still runs: a path left there would
    // delete the folder the new owner is using. Make depends on this when its result moves into
    // the variant.
    PrivateFolder(PrivateFolder&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
    PrivateFolder& operator=(PrivateFolder&&) = delete;
    // A failed removal is ignored, since a destructor has nobody to report to; the next run's
    // clean-up tries again.
    ~PrivateFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    explicit PrivateFolder(std::filesystem::path path) : path_(std::move(path)) {}
    std::filesystem::path path_;
};

// Removes the private folders of earlier runs that were killed (remove_all
// removes a link planted there, never what it names).
void removeStalePrivateFolders(const std::filesystem::path& folder) {
    // Clean-up is best effort: a folder that cannot be read ends the walk silently and the run
    // goes on.
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Only names of mkdtemp's shape match: the 7 characters of the prefix plus 6 more, 13 in
        // all. ".plots.old" has 10 and stays.
        if (name.rfind(kPrivatePrefix, 0) == 0 && name.size() == std::string(kPrivatePrefix).size() + 6) {
            // A separate error code, so that one folder that cannot be removed does not end the
            // loop, which tests ec.
            std::error_code removed;
            std::filesystem::remove_all(it->path(), removed);
        }
    }
}

// Runs "gnuplot plots.gp" in folder, without a shell; its output is quoted
// in a failure.
records::MaybeError runGnuplot(const std::filesystem::path& folder) {
    int out[2];
    // Close-on-exec keeps both pipe ends out of gnuplot. The copies that dup2 makes on 1 and 2 do
    // not carry the flag, so output and errors still reach the pipe.
    if (::pipe2(out, O_CLOEXEC) != 0) return records::OsError("pipe", "gnuplot", errno);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    // Only the child changes its directory; the script's bare file names resolve there and this
    // process stays where it was.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    char program[] = "gnuplot";
    char script[] = "plots.gp";
    char* argv[] = {program, script, nullptr};
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
    // The write end is closed here before reading starts: while this process held it open, read
    // would never report the end of the output.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // posix_spawnp returns the error number itself instead of setting errno, hence
    // strerror(spawned).
    if (spawned != 0) {
        ::close(out[0]);
        return records::Error{std::string("cannot run gnuplot (is gnuplot installed? scripts/install-deps): ") +
                              std::strerror(spawned)};
    }
    std::string output;
    char buffer[4096];
    // Reads to the end even when enough text is kept: a full pipe would block gnuplot, and waitpid
    // below would then wait forever.
    for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Whole chunks are appended, so the text can pass the limit (1999 bytes plus up to 4096);
        // it is cut to length before it is quoted.
        if (output.size() < kMaxGnuplotOutput) output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(out[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return std::nullopt;
    if (output.size() > kMaxGnuplotOutput) output.resize(kMaxGnuplotOutput);
    // 127 is the status a spawned child exits with when the program could not be executed after
    // the spawn itself had succeeded.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
        return records::Error{"cannot run gnuplot (is gnuplot installed? scripts/install-deps)"};
    return records::Error{"gnuplot failed: " + output};
}

std::string dateText(const HalfDay& d) { return fmt::format("{:04}-{:02}-{:02}", d.year, d.month, d.day); }

std::string halfDayName(const HalfDay& d) {
    return fmt::format("langley_{}_{}.png", dateText(d), d.morning ? "morning" : "afternoon");
}

std::string channelName(double wavelength) { return fmt::format("factor_{:.0f}nm.png", wavelength); }

// Text of this program (a refusal reason, an axis name) inside a gnuplot
// double-quoted string: quotes, backslashes, backquotes (command
// substitution) and control characters are replaced, so the text can never
// end the string or run anything.
std::string plain(const std::string& text) {
    std::string out;
    // Replacement is one character for one: a "b\c" becomes a 'b/c'. The cast to unsigned char
    // keeps UTF-8 bytes, negative where char is signed, from counting as control characters.
    for (char c : text) {
        if (c == '"' || c == '`') out += '\'';
        else if (c == '\\') out += '/';
        else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) out += ' ';
        else out += c;
    }
    return out;
}

bool finitePoint(double x, double y) { return std::isfinite(x) && std::isfinite(y); }

// A channel with no point to draw: gnuplot refuses a plot whose points are
// all undefined, and the half-day is drawn without it.
bool hasPoints(const ChannelLangley& c) {
    for (std::size_t i = 0; i < c.x.size() && i < c.y.size(); ++i)
        if (finitePoint(c.x[i], c.y[i])) return true;
    return false;
}

bool anyAccepted(const HalfDay& d) {
    for (const auto& c : d.channels) {
        if (c.accepted) return true;
    }
    return false;
}

void halfDayPlot(std::string& s, const HalfDay& d) {
    s += fmt::format("set output \"{}\"\n", halfDayName(d));
    s += fmt::format("set multiplot layout 2,3 title \"Langley {} {}\"\n", dateText(d),
                     d.morning ? "morning" : "afternoon");
    for (const auto& c : d.channels) {
        // Channels refused before their regression, such as ozone with a refused neighbour, carry
        // no points and are skipped here, so their reason appears on no panel.
        if (!hasPoints(c)) continue;
        std::string kept, rejected;
        // Without a flag for each point, all points count as kept.
        for (std::size_t i = 0; i < c.x.size() && i < c.y.size(); ++i) {
            if (!finitePoint(c.x[i], c.y[i])) continue;
            (c.kept.size() != c.x.size() || c.kept[i] ? kept : rejected) += fmt::format("{} {}\n", c.x[i], c.y[i]);
        }
        // An empty data block would leave its plot clause without data; one undefined point keeps
        // the clause valid and draws nothing.
        if (kept.empty()) kept = "NaN NaN\n";
        if (rejected.empty()) rejected = "NaN NaN\n";
        // The block names are reused by every channel. That works because gnuplot runs the script
        // in order and has drawn a panel before the next one redefines them.
        s += fmt::format("$kept << EOD\n{}EOD\n$rejected << EOD\n{}EOD\n", kept, rejected);
        const std::string title =
            c.accepted ? fmt::format("{:.0f} nm: F = {:.5f} +- {:.5f}", c.wavelength, c.factor, c.uncertainty)
                       : fmt::format("{:.0f} nm: {}", c.wavelength, plain(c.reason));
        s += fmt::format("set title \"{}\" noenhanced\nset xlabel \"{}\" noenhanced\nset ylabel \"ln(I / I_model)\" noenhanced\n",
                         title, c.abscissa.empty() ? "air mass" : plain(c.abscissa));
        // The axis starts at 0 so that the fitted line is seen reaching its intercept, the value
        // the factor is computed from.
        s += "set xrange [0:*]\n";
        // A negative slope needs no special case: "0.2 + -0.1 * x" is a valid expression. A fit
        // that is not finite is replaced by NaN, which draws no line.
        const std::string line = std::isfinite(c.intercept) && std::isfinite(c.slope)
                                     ? fmt::format("{} + {} * x", c.intercept, c.slope)
                                     : "NaN";
        s += fmt::format(
            "plot $kept using 1:2 with points pt 7 ps 0.5 lc rgb \"#1f77b4\" title \"kept\", "
            "$rejected using 1:2 with points pt 6 ps 0.7 lc rgb \"#d62728\" title \"rejected\", "
            "{} with lines lc rgb \"black\" title \"fit\"\n",
            line);
    }
    // Gives the range back to autoscaling; the date plots that follow would otherwise keep the
    // start at 0.
    s += "unset multiplot\nset xrange [*:*]\n";
}

void factorPlots(PlotScriptText& out, const std::vector<HalfDay>& days) {
    if (days.empty()) return;
    std::string& s = out.script;
    const std::size_t n = days[0].channels.size();
    s += "set xdata time\nset timefmt \"%Y-%m-%d\"\nset format x \"%Y-%m-%d\"\nset xtics rotate by 30 right\n";
    for (std::size_t k = 0; k < n; ++k) {
        std::string morning, afternoon;
        for (const auto& d : days) {
            if (k >= d.channels.size() || !d.channels[k].accepted) continue;
            const auto& c = d.channels[k];
            if (!std::isfinite(c.factor) || !std::isfinite(c.uncertainty)) continue;
            (d.morning ? morning : afternoon) += fmt::format("{} {} {}\n", dateText(d), c.factor, c.uncertainty);
        }
        // Skipping before the name is recorded matters: DrawPlots renames every listed PNG and
        // fails on one that was never drawn.
        if (morning.empty() && afternoon.empty()) continue;  // nothing to draw: no plot
        if (morning.empty()) morning = "2000-01-01 NaN NaN\n";
        if (afternoon.empty()) afternoon = "2000-01-01 NaN NaN\n";
        const double wavelength = days[0].channels[k].wavelength;
        s += fmt::format("$am << EOD\n{}EOD\n$pm << EOD\n{}EOD\n", morning, afternoon);
        out.pngs.push_back(channelName(wavelength));
        s += fmt::format("set output \"{}\"\n", out.pngs.back());
        s += fmt::format("set title \"{:.0f} nm: calibration factor of accepted half-days\"\n", wavelength);
        s += "set xlabel \"date\"\nset ylabel \"calibration factor\"\n";
        s += "plot $am using 1:2:3 with yerrorbars pt 7 ps 0.6 lc rgb \"#1f77b4\" title \"morning\", "
             "$pm using 1:2:3 with yerrorbars pt 5 ps 0.6 lc rgb \"#ff7f0e\" title \"afternoon\"\n";
    }
    s += "set xdata\n";
}

}  // namespace

PlotScriptText PlotScript(const std::vector<HalfDay>& days) {
    PlotScriptText out;
    out.script = "set terminal pngcairo size 1500,900 font \",10\"\nset grid\nset key bottom left\n";
    for (const auto& d : days) {
        // The same test guards both the commands and the name, so script and list stay in step.
        if (!anyAccepted(d)) continue;
        halfDayPlot(out.script, d);
        out.pngs.push_back(halfDayName(d));
    }
    out.script += "set terminal pngcairo size 1000,600 font \",10\"\n";
    factorPlots(out, days);
    out.script += "unset output\n";
    return out;
}

std::variant<std::vector<std::filesystem::path>, records::Error> DrawPlots(const std::vector<HalfDay>& days,
                                                                             const std::filesystem::path& folder) {
    // Has to come before Make, because the name test would match this run's own folder too. It
    // would equally match that of another run in progress, hence the caller's lock.
    removeStalePrivateFolders(folder);
    const auto plot = PlotScript(days);
    auto made = PrivateFolder::Make(folder);
    if (auto* e = std::get_if<records::Error>(&made)) return *e;
    // A reference into made, which lives until the function returns; the folder therefore outlasts
    // the renames below.
    const auto& work = std::get<PrivateFolder>(made);
    if (auto fault = file_safety::ReplaceFile(work.path() / kScriptName, plot.script)) return *fault;
    if (auto fault = runGnuplot(work.path())) return *fault;

    std::vector<std::filesystem::path> drawn;
    for (const auto& name : plot.pngs) {
        const auto target = folder / name;
        // The private folder lies inside the target folder, so this is a rename within one file
        // system and replaces an old PNG in one step. On a failure the PNGs already moved stay in
        // place.
        if (std::rename((work.path() / name).c_str(), target.c_str()) != 0)
            return records::OsError("rename", target, errno);
        drawn.push_back(target);
    }
    return drawn;
}

}  // namespace langley
