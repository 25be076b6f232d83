// The built varomet-reprocess on a small simulated station whose factors
// drift 2 % a year, the way a user runs it: two days in the archive (one
// with an older version of its raw file holding a repeated and a
// conflicting row), a calibration history of two accepted calibrations a
// year apart. The reprocessed tree gets the interpolated calibration where
// the two bracket the day, the station stays byte for byte as it was, a
// second run writes the same bytes, and varomet-products names the levels.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "file_safety/station_lock.h"
#include "support/demo_reference_data.h"
#include "support/run_program.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

const fs::path kBin = BIN_FOLDER;
const char* kSettings = "Altitude <3400> m\nLongitude <-155.58> degrees\nLatitude <19.54> degrees\nAutoMode <1>\n";

std::string calibration(double scale, const char* date) {
    std::ostringstream factors;
    const double base[] = {0.85, 0.93, 1.0, 1.07, 1.15, 0.9};
    for (std::size_t k = 0; k < 6; ++k) factors << (k ? ", " : "") << base[k] * scale;
    return std::string("{\"SerialNumber\": 120, \"Date\": \"") + date +
           "T00:00:00Z\", \"AdcSlope\": 1.02, \"AdcIntercept\": 0.001, \"It1CalibrationFactor\": 1, "
           "\"ReferenceTemperature\": 25, \"TempCoefficients\": [0.02, 0.01, 0.01, 0.01, 0.02, 0.05], "
           "\"CalibrationFactors\": [" + factors.str() + "]}\n";
}

std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        if (e.is_directory()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        files[fs::relative(e.path(), folder).string()] =
            std::to_string(static_cast<int>(e.symlink_status().permissions())) + ":" +
            std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

// The column of a CSV text's rows under header.
std::vector<std::string> column(const std::string& text, const std::string& header) {
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    std::size_t index = 0;
    {
        std::istringstream fields(line);
        std::string f;
        while (std::getline(fields, f, ',') && f != header) ++index;
    }
    std::vector<std::string> out;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string f;
        for (std::size_t i = 0; i <= index && std::getline(fields, f, ','); ++i) {}
        out.push_back(f);
    }
    return out;
}

// The data lines of a CSV text (after its header).
std::vector<std::string> dataLines(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    std::vector<std::string> out;
    for (std::getline(in, line); std::getline(in, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}

std::size_t filesIn(const fs::path& folder) {
    std::error_code ec;
    std::size_t n = 0;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) ++n;
    return n;
}

const char* kDayA = "2021-07-02_VMET_Raw_Data_SN120.csv";  // bracketed by the two calibrations
const char* kDayB = "2022-01-10_VMET_Raw_Data_SN120.csv";  // after the last one

class ReprocessProgram : public ::testing::Test {
protected:
    testsupport::ScratchFolder scratch;
    fs::path station = scratch.path() / "station";

    void SetUp() override {
        fs::create_directories(station / "calibrations");
        fs::copy_file(testsupport::DemoReferenceData(), station / "atmParam.data");
        scratch.Write("station/user_settings.ini", kSettings);
        scratch.Write("station/VMET_Calibration_SN120.json", calibration(1, "2021-01-01"));
        // The first truth row anchors the drift at the first calibration's day.
        std::string truth =
            "Timestamp,Time zone (hr),Pressure (kPa),Temperature (C),AOD 500 nm,Angstrom exponent,Ozone (DU),Water (cm)\n"
            "2021-01-01 00:00:00,-10,67.0,8,0.03,1.3,270,0.3\n";
        for (const char* day : {"2021-07-02", "2022-01-10"})
            for (int minute = 0; minute < 14; ++minute)
                truth += std::string(day) + " 11:" + (minute < 10 ? "0" : "") + std::to_string(minute) +
                         ":00,-10,67.0,8,0.03,1.3,270,0.3\n";
        const auto truthFile = scratch.Write("truth.csv", truth);
        auto sim = testsupport::RunProgram(kBin / "varomet-sim", {station.string(), truthFile.string(), "--daylight",
                                                                  "--factor-drift", "0.02"}, scratch.path());
        ASSERT_EQ(sim.exit_status, 0) << sim.output;
        fs::remove(station / "simulated_truth_SN120.csv");
        // As quillon leaves them: in the archive. An older version of day A
        // repeats its first three rows and writes 11:05 otherwise.
        fs::create_directories(station / "archive");
        for (const char* name : {kDayA, kDayB}) fs::rename(station / name, station / "archive" / name);
        std::istringstream latest(scratch.Read(std::string("station/archive/") + kDayA));
        std::string older, line;
        for (int i = 0; i < 4 && std::getline(latest, line); ++i) older += line + "\n";
        while (std::getline(latest, line))
            if (line.rfind("2021-07-02 11:05:00", 0) == 0) older += line + "0\n";
        scratch.Write("station/archive/2021-07-02_VMET_Raw_Data_SN120.1.csv", older);

        scratch.Write("station/calibrations/a.json", calibration(1, "2021-01-01"));
        scratch.Write("station/calibrations/b.json", calibration(1.02, "2022-01-01"));
        scratch.Write("station/calibrations/calibrations_SN120.csv",
                      "Date,File,Status,Uncertainty (%)\n2021-01-01,a.json,accepted,0.5\n2022-01-01,b.json,accepted,0.3\n");
    }

    testsupport::ProgramRun reprocess(const std::vector<std::string>& args) {
        return testsupport::RunProgram(kBin / "varomet-reprocess", args, scratch.path());
    }

    // The archive without the older version of day A that disagrees at 11:05.
    void dropConflictingVersion() { fs::remove(station / "archive" / "2021-07-02_VMET_Raw_Data_SN120.1.csv"); }

    std::string summaryOf(const std::string& out, const char* date) {
        return scratch.Read(out + "/Processed Data/Direct/daily summary files/" + date + "_VMET_Data_SN120.csv");
    }
};

const char* kSpectraA = "out/Processed Data/Direct/spectra/20210702";

TEST_F(ReprocessProgram, InterpolatesBracketedDaysLeavesTheStationAndRepeatsItsBytes) {
    const auto before = snapshot(station);
    const fs::path out = scratch.path() / "out";
    // The conflicting row is left out, named, and the run says so with 1.
    auto first = reprocess({station.string(), out.string(), "--jobs", "2"});
    ASSERT_EQ(first.exit_status, 1) << first.output;
    EXPECT_NE(first.output.find("the rows of 2021-07-02 11:05:00 differ between "
                                "2021-07-02_VMET_Raw_Data_SN120.1.csv, 2021-07-02_VMET_Raw_Data_SN120.csv: left out"),
              std::string::npos)
        << first.output;
    EXPECT_EQ(snapshot(station), before);

    const auto record = scratch.Read("out/daily_calibration_SN120.csv");
    EXPECT_EQ(column(record, "Raw file"), (std::vector<std::string>{kDayA, kDayB}));
    EXPECT_EQ(column(record, "Rows"), (std::vector<std::string>{"13", "14"}));
    EXPECT_EQ(column(record, "Repeated rows"), (std::vector<std::string>{"3", "0"}));
    EXPECT_EQ(column(record, "Conflicting rows"), (std::vector<std::string>{"1", "0"}));
    EXPECT_EQ(column(record, "Basis"), (std::vector<std::string>{"interpolated", "in force"}));
    EXPECT_EQ(column(record, "Level 2.0"), (std::vector<std::string>{"yes", "no"}));

    // The factors of 2 July, interpolated, are those of the instrument that
    // day: AOD(500) comes back as simulated (0.03); with the January factors
    // it would be some 0.01 / air mass too high.
    const auto summary = scratch.Read("out/Processed Data/Direct/daily summary files/2021-07-02_VMET_Data_SN120.csv");
    const auto aod = column(summary, "AOD 500 nm");
    ASSERT_EQ(aod.size(), 13u);
    for (const auto& v : aod) EXPECT_NEAR(std::stod(v), 0.03, 0.001);

    const auto written = snapshot(out);
    auto second = reprocess({station.string(), out.string(), "--jobs", "2"});
    ASSERT_EQ(second.exit_status, 1) << second.output;
    EXPECT_EQ(snapshot(out), written);

    // Levels: 2 July reaches 2.0, 10 January (after the last accepted
    // calibration) stays at 1.5; both hold only screened rows.
    auto products = testsupport::RunProgram(kBin / "varomet-products", {out.string(), "products", "--level", "2.0"},
                                            scratch.path());
    ASSERT_EQ(products.exit_status, 0) << products.output;
    for (const char* name : {"2021-07-02_VMET_SN120_L2.0.nc", "2022-01-10_VMET_SN120_L1.5.nc"})
        EXPECT_TRUE(fs::exists(scratch.path() / "products" / name)) << name << "\n" << products.output;
    const auto flags = column(scratch.Read("products/2021-07-02_VMET_SN120_L2.0.csv"), "Quality flags");
    EXPECT_GE(flags.size(), 10u);
    for (const auto& f : flags) EXPECT_EQ(f, "0");

    // The NetCDF names the calibrations the day was processed with, not the
    // station's current file that the output folder holds a copy of.
    const auto header = testsupport::RunProgram("/usr/bin/ncdump", {"-h", "products/2021-07-02_VMET_SN120_L2.0.nc"},
                                                scratch.path());
    ASSERT_EQ(header.exit_status, 0) << header.output;
    EXPECT_NE(header.output.find(":calibration_file = \"a.json, b.json\""), std::string::npos) << header.output;
    EXPECT_EQ(header.output.find(":calibration_date"), std::string::npos) << header.output;
    EXPECT_NE(header.output.find(":calibration_of_day = \"2021-07-02_VMET_Raw_Data_SN120.csv: interpolated between "
                                 "a.json and b.json"),
              std::string::npos)
        << header.output;
}

// A day is reported made only when it was made in full: a file whose
// every row disagrees with its other version, a line that is not a row, a
// day without a calibration in force are each named with exit status 1,
// and the other days are reprocessed all the same.
TEST_F(ReprocessProgram, ADayNotMadeInFullIsNamedWithStatus1AndTheOthersGoOn) {
    dropConflictingVersion();
    const fs::path archive = station / "archive";
    const std::string dayB = scratch.Read(std::string("station/archive/") + kDayB);
    std::string olderB;  // every row of day B with another last voltage
    for (const auto& line : dataLines(dayB)) olderB += line + "1\n";
    const std::string headerB = dayB.substr(0, dayB.find('\n') + 1);
    const struct {
        const char* what;
        std::function<void()> arrange;
        std::string message;
        std::vector<std::string> reprocessed;  // the record's raw files
    } cases[] = {
        {"every row of day B conflicts",
         [&] { scratch.Write("station/archive/2022-01-10_VMET_Raw_Data_SN120.1.csv", headerB + olderB); },
         "2022-01-10: every row of 2022-01-10_VMET_Raw_Data_SN120.csv conflicts between its archived versions: the day "
         "is not reprocessed",
         {kDayA}},
        {"a line of day B is not a row",
         [&] { scratch.Write(std::string("station/archive/") + kDayB, dayB + "noon,1,2\\n"); },
         "2022-01-10: 2022-01-10_VMET_Raw_Data_SN120.csv: line 16: ",
         {kDayA}},
        {"a row of day B that quillon refuses",
         [&] {
             fs::remove(archive / "2022-01-10_VMET_Raw_Data_SN120.1.csv");
             // The first row's humidity not a number; its timestamp still dates it.
             std::string bad = headerB;
             for (auto line : dataLines(dayB)) {
                 if (bad == headerB) line.insert(line.find(",", line.find("30,")) - 2, "x");
                 bad += line + "\n";
             }
             scratch.Write(std::string("station/archive/") + kDayB, bad);
         },
         "2022-01-10: its merged rows fail quillon's check: ",
         {kDayA}},
        {"no calibration in force before the first one",
         [&] {
             scratch.Write(std::string("station/archive/") + kDayB, dayB);
             fs::remove(archive / "2022-01-10_VMET_Raw_Data_SN120.1.csv");
             std::string early = headerB;
             for (auto line : dataLines(dayB)) early += line.replace(0, 10, "2020-12-30") + "\n";
             scratch.Write("station/archive/2020-12-30_VMET_Raw_Data_SN120.csv", early);
         },
         "2020-12-30_VMET_Raw_Data_SN120.csv (2020-12-30): no calibration in force on that day: not reprocessed",
         {kDayA, kDayB}},
    };
    for (const auto& c : cases) {
        c.arrange();
        fs::remove_all(scratch.path() / "out");
        auto run = reprocess({station.string(), "out"});
        EXPECT_EQ(run.exit_status, 1) << c.what << "\n" << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.what << "\n" << run.output;
        EXPECT_NE(run.output.find("not every selected day was reprocessed in full: 1 days not reprocessed"),
                  std::string::npos)
            << c.what << "\n" << run.output;
        EXPECT_EQ(dataLines(summaryOf("out", "2021-07-02")).size(), 14u) << c.what;
        EXPECT_EQ(column(scratch.Read("out/daily_calibration_SN120.csv"), "Raw file"), c.reprocessed) << c.what;
    }
    // Day B alone, every row in conflict: named, not "no archived data".
    fs::remove(archive / kDayA);
    fs::remove(archive / "2020-12-30_VMET_Raw_Data_SN120.csv");
    scratch.Write(std::string("station/archive/") + kDayB, dayB);
    scratch.Write("station/archive/2022-01-10_VMET_Raw_Data_SN120.1.csv", headerB + olderB);
    auto only = reprocess({station.string(), "out2"});
    EXPECT_EQ(only.exit_status, 1) << only.output;
    EXPECT_NE(only.output.find("every row of 2022-01-10_VMET_Raw_Data_SN120.csv conflicts"), std::string::npos)
        << only.output;
}

// quillon puts a raw file that changed after its move back as
// unread-<k>-<name> when a new file took the name; both are archived. The
// day is one summary of all its rows, its spectra are those of its rows,
// and a remade day that holds fewer rows leaves no spectrum of the others.
TEST_F(ReprocessProgram, OneDayIsOneSummaryAndARemadeDayKeepsOnlyItsRowsSpectra) {
    dropConflictingVersion();
    const auto rows = dataLines(scratch.Read(std::string("station/archive/") + kDayA));
    const std::string text = scratch.Read(std::string("station/archive/") + kDayA);
    const std::string header = text.substr(0, text.find('\n') + 1);
    std::string first = header, second = header;
    for (std::size_t i = 0; i < rows.size(); ++i) (i < 7 ? first : second) += rows[i] + "\n";
    scratch.Write(std::string("station/archive/unread-1-") + kDayA, first);
    scratch.Write(std::string("station/archive/") + kDayA, second);

    auto run = reprocess({station.string(), "out"});
    ASSERT_EQ(run.exit_status, 0) << run.output;
    EXPECT_EQ(dataLines(summaryOf("out", "2021-07-02")).size(), 14u);
    EXPECT_EQ(filesIn(scratch.path() / kSpectraA), 14u);
    const auto record = scratch.Read("out/daily_calibration_SN120.csv");
    EXPECT_EQ(column(record, "Raw file"), (std::vector<std::string>{kDayA, kDayB}));
    EXPECT_EQ(column(record, "Rows"), (std::vector<std::string>{"14", "14"}));

    // An older version that disagrees at 11:05: the row leaves the summary
    // and its spectrum the output.
    std::string older = header;
    for (const auto& row : rows)
        if (row.rfind("2021-07-02 11:05:00", 0) == 0) older += row + "0\n";
    scratch.Write("station/archive/2021-07-02_VMET_Raw_Data_SN120.1.csv", older);
    auto again = reprocess({station.string(), "out"});
    EXPECT_EQ(again.exit_status, 1) << again.output;
    EXPECT_EQ(dataLines(summaryOf("out", "2021-07-02")).size(), 13u);
    EXPECT_EQ(filesIn(scratch.path() / kSpectraA), 13u);
    EXPECT_FALSE(fs::exists(scratch.path() / kSpectraA / "2021-07-02_11-05-00_VMET_Spectrum_SN120.csv"));
    EXPECT_EQ(column(scratch.Read("out/daily_calibration_SN120.csv"), "Rows"), (std::vector<std::string>{"13", "14"}));
}

// A station that keeps a daily spectra file: the reprocessed day's file
// reaches the output (no spectrum CSVs); remade with the setting off, the
// CSVs come and the earlier daily file goes.
TEST_F(ReprocessProgram, TheDailySpectraFileIsKeptAndGoesWithTheSetting) {
    dropConflictingVersion();
    const fs::path dailyA = "out/Processed Data/Direct/spectra/2021-07-02_VMET_Spectra_SN120.nc";
    scratch.Write("station/user_settings.ini", std::string(kSettings) + "DailySpectraFile <1>\n");
    auto run = reprocess({station.string(), "out"});
    ASSERT_EQ(run.exit_status, 0) << run.output;
    EXPECT_TRUE(fs::is_regular_file(scratch.path() / dailyA));
    EXPECT_GT(fs::file_size(scratch.path() / dailyA), 14u * 1000);
    EXPECT_FALSE(fs::exists(scratch.path() / kSpectraA));
    EXPECT_EQ(dataLines(summaryOf("out", "2021-07-02")).size(), 14u);

    scratch.Write("station/user_settings.ini", kSettings);
    auto again = reprocess({station.string(), "out"});
    ASSERT_EQ(again.exit_status, 0) << again.output;
    EXPECT_FALSE(fs::exists(scratch.path() / dailyA));
    EXPECT_EQ(filesIn(scratch.path() / kSpectraA), 14u);
}

// A quillon that loses rows (its summary holds a day's first row only):
// the day is not taken into OUTPUT, and the run names both counts.
TEST_F(ReprocessProgram, ASummaryShortOfRowsIsNotTakenAndNamed) {
    dropConflictingVersion();
    const auto lossy = scratch.Write("lossy-quillon",
                                     "#!/bin/sh\n"
                                     "mkdir -p archive 'Processed Data/Direct/daily summary files'\n"
                                     "for f in *_VMET_Raw_Data_SN120.csv; do\n"
                                     "  head -n 2 \"$f\" >\"Processed Data/Direct/daily summary files/$(echo \"$f\" | cut -c1-10)"
                                     "_VMET_Data_SN120.csv\"\n"
                                     "  mv \"$f\" archive/\n"
                                     "done\n"
                                     "echo 'All data has been processed, the application will close now.'\n");
    fs::permissions(lossy, fs::perms::owner_all);
    auto run = reprocess({station.string(), "out", "--quillon", lossy.string()});
    EXPECT_EQ(run.exit_status, 1) << run.output;
    EXPECT_NE(run.output.find("2021-07-02: quillon's summary holds 1 of the 14 rows given: the day is not reprocessed"),
              std::string::npos)
        << run.output;
    EXPECT_FALSE(fs::exists(scratch.path() / "out/Processed Data/Direct/daily summary files"));
    EXPECT_TRUE(column(scratch.Read("out/daily_calibration_SN120.csv"), "Raw file").empty());
}

// A link below OUTPUT is never written through: "Processed Data/Direct"
// made a link to the station, or to any other folder, is refused by name,
// and the folder it names stays as it was.
TEST_F(ReprocessProgram, ALinkInsideTheOutputIsRefusedAndNothingWrittenThrough) {
    dropConflictingVersion();
    const fs::path elsewhere = scratch.path() / "elsewhere";
    fs::create_directories(elsewhere);
    for (const fs::path& target : {station, elsewhere}) {
        const fs::path out = scratch.path() / "out";
        fs::remove_all(out);
        fs::create_directories(out / "Processed Data");
        fs::create_directory_symlink(target, out / "Processed Data" / "Direct");
        const auto before = snapshot(target);
        auto run = reprocess({station.string(), out.string()});
        EXPECT_EQ(run.exit_status, 1) << target << "\n" << run.output;
        EXPECT_NE(run.output.find((out / "Processed Data" / "Direct").string() + " is a symbolic link: refused"),
                  std::string::npos)
            << run.output;
        EXPECT_TRUE(snapshot(target) == before) << target << " was written through the link";
        EXPECT_TRUE(fs::is_symlink(out / "Processed Data" / "Direct"));
    }
}

// The pids of a process's children (Linux: /proc/<pid>/task/<pid>/children).
std::vector<pid_t> childrenOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    std::vector<pid_t> out;
    for (pid_t child; in >> child;) out.push_back(child);
    return out;
}

// Whether a process still runs (a zombie no longer does).
bool running(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), {});
    const std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

// kill -9 of varomet-reprocess takes its quillon runs with it, and the
// next run removes the scratch folder the killed one left.
TEST_F(ReprocessProgram, AKilledRunLeavesNoQuillonRunningAndTheNextCleansUp) {
    dropConflictingVersion();
    const fs::path out = scratch.path() / "out";
    const std::string program = (kBin / "varomet-reprocess").string();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        ::execl(program.c_str(), program.c_str(), station.c_str(), out.c_str(), "--jobs", "2", nullptr);
        ::_exit(127);
    }
    std::vector<pid_t> children;
    const auto start = std::chrono::steady_clock::now();
    while (children.empty() && std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
        children = childrenOf(pid);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ASSERT_FALSE(children.empty()) << "no quillon was started";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (pid_t child : children) EXPECT_FALSE(running(child)) << "quillon " << child << " outlived its parent";

    auto rerun = reprocess({station.string(), out.string()});
    EXPECT_EQ(rerun.exit_status, 0) << rerun.output;
    for (const auto& e : fs::directory_iterator(out))
        EXPECT_EQ(e.path().filename().string().find("scratch"), std::string::npos) << e.path();
}

TEST_F(ReprocessProgram, RefusesOutputInTheStationAndWrongArguments) {
    const struct {
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {{station.string(), (station / "out").string()}, 1, "must lie apart"},
        {{station.string(), "out", "--from", "2021-13-01"}, 2, "--from: not a date"},
        {{station.string(), "out", "--jobs", "0"}, 2, "--jobs needs"},
        {{station.string()}, 2, "usage: varomet-reprocess"},
        {{station.string(), "out", "--calibrations", (station / "none").string(), "--from", "2030-01-01"}, 1,
         "no archived raw data files"},
    };
    const auto before = snapshot(station);
    for (const auto& c : cases) {
        auto run = reprocess(c.args);
        EXPECT_EQ(run.exit_status, c.status) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
    EXPECT_EQ(snapshot(station), before);

    // A quillon run holding the station's lock is moving files into the archive.
    auto held = file_safety::LockStationFolder(station);
    ASSERT_TRUE(std::holds_alternative<file_safety::StationLock>(held));
    auto run = reprocess({station.string(), "out"});
    EXPECT_EQ(run.exit_status, 1) << run.output;
    EXPECT_NE(run.output.find("Another quillon run is active in"), std::string::npos) << run.output;
}

// A calibration index naming a file with an escape sequence: refused, and
// the name reaches the terminal escaped, never as the raw bytes.
TEST_F(ReprocessProgram, AnIndexFileNameReachesTheTerminalEscaped) {
    scratch.Write("station/calibrations/calibrations_SN120.csv",
                  "Date,File,Status,Uncertainty (%)\n2021-01-01,\x1b]0;owned\x07" "a.json,accepted,0.5\n");
    auto run = reprocess({station.string(), "out"});
    EXPECT_EQ(run.exit_status, 1) << run.output;
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("calibrations_SN120.csv: line 2: the file name \"\\x1B]0;owned\\x07a.json\""),
              std::string::npos)
        << run.output;
}

}  // namespace
