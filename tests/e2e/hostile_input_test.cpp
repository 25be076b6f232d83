// Inputs a station computer can end up with, by accident or on purpose, run
// the way a user runs quillon: a FIFO, a device or a folder in place of a
// file, a calibration nested 100,000 levels deep or larger than any
// calibration, a settings file with a byte-order mark, command records whose
// numbers are not numbers, a calibration of the other instrument kind, a
// folder that cannot be listed, reference data without cloud tables. Each
// ends in one clear logger line and the orderly end (status 0, the pause
// where the run fails after reading its record), or in a normal run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "e2e/installation.h"
#include "reference_data/atm_param_reader.h"
#include "reference_data/atm_param_writer.h"

namespace {

using e2e::Installation;
using testsupport::LoggerMessages;
using testsupport::ProgramRun;

const std::string kNoon = "2021-06-15 12:00:00";

std::string record(const std::string& numbers, const std::string& calibration) {
    return kNoon + "," + numbers + ",-1," + calibration;
}
const std::string kDirectNumbers = "-8,84.5,20,25,30,600,1200,1700,1800,1800,1200";
const std::string kGlobalNumbers = "-8,20,84.5,40,25,12,100,200,300,300,300,200,100,50,20";

// A calibration whose AdcSlope is an array nested `depth` levels deep.
std::string deeplyNested(int serial, std::size_t depth) {
    return "{\"SerialNumber\": " + std::to_string(serial) + ", \"AdcSlope\": " + std::string(depth, '[') +
           std::string(depth, ']') + "}";
}

void makeFifo(const std::filesystem::path& path) {
    std::filesystem::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path;
}

void linkToDevZero(const std::filesystem::path& path) {
    std::filesystem::remove(path);
    std::filesystem::create_symlink("/dev/zero", path);
}

// The demonstration reference data without the cloud tables IC and WC.
const std::filesystem::path& referenceDataWithoutCloudTables() {
    static const testsupport::ScratchFolder folder;
    static const std::filesystem::path path = [] {
        std::ifstream in(testsupport::DemoReferenceData(), std::ios::binary);
        const std::string stream{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        auto decoded = reference_data::DecodeAtmParam(stream, "atmParam.data");
        if (decoded.error) throw std::runtime_error(decoded.error->text);
        decoded.data.IC.clear();
        decoded.data.WC.clear();
        const auto file = folder.path() / "atmParam.data";
        if (auto error = reference_data::WriteAtmParam(file, decoded.data)) throw std::runtime_error(error->text);
        return file;
    }();
    return path;
}

struct Expect {
    std::string what;
    std::string message;  // a part of the one logger line; empty: a normal run without logger lines
    bool pause;
};

void check(const ProgramRun& run, const Expect& expect) {
    SCOPED_TRACE(expect.what + "\n" + run.output.substr(0, 2000));
    EXPECT_EQ(run.exit_status, 0);
    const auto messages = LoggerMessages(run.output);
    if (expect.message.empty()) {
        EXPECT_TRUE(messages.empty());
    } else {
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find(expect.message), std::string::npos) << messages[0];
    }
    if (expect.pause) {
        EXPECT_GE(run.seconds, testsupport::kPauseSeconds);
    } else {
        EXPECT_LT(run.seconds, testsupport::kPauseSeconds);
    }
}

TEST(HostileInput, BatchStartUpRefusesABadInputInOneClearLine) {
    Installation nested(0, {{e2e::calibrationName(107), deeplyNested(107, 100000)}});
    Installation fifoReference(107);
    makeFifo(fifoReference.folder / "atmParam.data");
    Installation zeroReference(107);
    linkToDevZero(zeroReference.folder / "atmParam.data");
    Installation fifoSettings(107);
    makeFifo(fifoSettings.folder / "user_settings.ini");
    Installation zeroSettings(107);
    linkToDevZero(zeroSettings.folder / "user_settings.ini");
    Installation folderCalibration(0);
    std::filesystem::create_directory(folderCalibration.folder / e2e::calibrationName(107));
    Installation hugeCalibration(0, {{e2e::calibrationName(107), e2e::calibrationJson(107) + std::string(1 << 20, ' ')}});
    Installation globalWithoutClouds(1021);
    std::filesystem::copy_file(referenceDataWithoutCloudTables(), globalWithoutClouds.folder / "atmParam.data",
                               std::filesystem::copy_options::overwrite_existing);

    const auto runs = e2e::runAll({&nested, &fifoReference, &zeroReference, &fifoSettings, &zeroSettings,
                                   &folderCalibration, &hugeCalibration, &globalWithoutClouds});
    const Expect expected[] = {
        {"calibration nested 100,000 deep", "arrays and objects nested deeper than 64 levels", true},
        {"atmParam.data a FIFO", "atmParam.data: not a regular file (a FIFO)", true},
        {"atmParam.data a link to /dev/zero", "atmParam.data: not a regular file (a character device)", true},
        {"user_settings.ini a FIFO", "user_settings.ini: not a regular file (a FIFO)", true},
        {"user_settings.ini a link to /dev/zero", "user_settings.ini: not a regular file (a character device)", true},
        {"calibration a folder",
         "No calibration file. open " + (folderCalibration.folder / e2e::calibrationName(107)).string() +
             ": not a regular file (a folder)",
         true},
        {"calibration above 1 MiB", "the file holds more than 1048576 bytes, more than a calibration file can hold", true},
        {"global instrument, no cloud tables", "atmParam.data: table IC has 0 rows, at least 51 needed", true},
    };
    for (std::size_t i = 0; i < runs.size(); ++i) {
        check(runs[i], expected[i]);
        EXPECT_EQ(runs[i].output.find("is detected"), std::string::npos) << expected[i].what << ": no banner";
    }
}

// Well-formed in what matters: a settings file saved with a UTF-8 byte-order
// mark gives the site it holds, and the direct instrument, whose processing
// never reads the cloud tables, starts with reference data that lack them.
TEST(HostileInput, ByteOrderMarkAndMissingCloudTablesStillRun) {
    const Installation bom(107, {}, "\xEF\xBB\xBF" "Altitude <1650> m\r\nLongitude <-116.5> degrees\r\n"
                                    "Latitude <47.25> degrees\r\nAutoMode <0>\r\n");
    const std::string raw = "2021-06-15_VMET_Raw_Data_SN107.csv";
    Installation directWithoutClouds(107, {{raw, e2e::kDirectHeader + "\n" + kNoon + ", -8, 20, 84.5, 25, 30, " +
                                                     "600, 1200, 1700, 1800, 1800, 1200\n"}});
    std::filesystem::copy_file(referenceDataWithoutCloudTables(), directWithoutClouds.folder / "atmParam.data",
                               std::filesystem::copy_options::overwrite_existing);
    const auto runs = e2e::runAll({&bom, &directWithoutClouds, &directWithoutClouds},
                                  {{{}, "y\n", {}}, {{}, "", {}}, {{"d", record(kDirectNumbers, e2e::calibrationName(107))}, "", {}}});
    check(runs[0], {"settings with a byte-order mark", "", true});
    EXPECT_NE(runs[0].output.find("Altitude: 1650 meters\n"), std::string::npos);
    EXPECT_NE(runs[0].output.find("The Varomet SN107 is detected."), std::string::npos);

    check(runs[1], {"direct batch, no cloud tables", "", true});
    EXPECT_NE(runs[1].output.find("All data has been processed"), std::string::npos);
    EXPECT_TRUE(directWithoutClouds.Exists("archive/" + raw));
    EXPECT_EQ(directWithoutClouds.Files("Processed Data/Direct/spectra").size(), 1u);
    check(runs[2], {"direct command, no cloud tables", "", false});
    const auto result = testsupport::Fields(testsupport::Lines(runs[2].output).at(0));
    ASSERT_GT(result.size(), 2u) << runs[2].output;
    EXPECT_TRUE(e2e::isAvailableNumber(result[1])) << runs[2].output;
}

TEST(HostileInput, CommandModeSaysWhatIsWrong) {
    const Installation q(107, {{e2e::calibrationName(1021), e2e::calibrationJson(1021)},
                               {"nested.json", deeplyNested(107, 100000)}});
    std::filesystem::create_directory(q.folder / "folder.json");
    makeFifo(q.folder / "fifo.json");
    const auto direct = (q.folder / e2e::calibrationName(107)).string();
    const auto global = (q.folder / e2e::calibrationName(1021)).string();

    struct Case {
        Expect expect;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {{"nested 100,000 deep", "nested.json: arrays and objects nested deeper than 64 levels", true},
         {"d", record(kDirectNumbers, (q.folder / "nested.json").string())}},
        {{"calibration /dev/zero", "open /dev/zero: not a regular file (a character device)", true},
         {"d", record(kDirectNumbers, "/dev/zero")}},
        {{"calibration a FIFO", "fifo.json: not a regular file (a FIFO)", true},
         {"d", record(kDirectNumbers, (q.folder / "fifo.json").string())}},
        {{"calibration a folder", "folder.json: not a regular file (a folder)", true},
         {"d", record(kDirectNumbers, (q.folder / "folder.json").string())}},
        {{"time zone nan", "item 7 (time zone) is not a number: \"nan\"", false},
         {"d", record("nan" + kDirectNumbers.substr(2), direct)}},
        {{"pressure inf", "item 8 (pressure) is not a number: \"inf\"", false},
         {"d", record("-8,inf" + kDirectNumbers.substr(7), direct)}},
        {{"global channel 1e309", "item 13 (channel 1) is not a number: \"1e309\"", false},
         {"g", record("-8,20,84.5,40,25,12,1e309" + kGlobalNumbers.substr(23), global)}},
        {{"d with a global calibration", "given as \"d\" (direct instrument) but the calibration is of the global "
                                         "instrument SN1021", true},
         {"d", record(kDirectNumbers, global)}},
        {{"g with a direct calibration", "given as \"g\" (global instrument) but the calibration is of the direct "
                                         "instrument SN107", true},
         {"g", record(kGlobalNumbers, direct)}},
    };
    std::vector<const Installation*> installs;
    std::vector<e2e::Run> runs;
    for (const auto& c : cases) {
        installs.push_back(&q);
        runs.push_back({c.args, "", {}});
    }
    const auto results = e2e::runAll(installs, runs);
    for (std::size_t i = 0; i < results.size(); ++i) {
        check(results[i], cases[i].expect);
        EXPECT_EQ(results[i].output.find("ERROR"), results[i].output.rfind("ERROR")) << "one message";
    }
}

// A station folder the program may enter but not list: the calibration
// search reports the system's reason, not a missing calibration. Root reads
// any folder, so as root the run drops the capabilities that allow that.
TEST(HostileInput, FolderThatCannotBeListedGivesTheSystemsReason) {
    Installation q(107);
    std::filesystem::path program = q.program;
    std::vector<std::string> args;
    if (::geteuid() == 0) {
        program = "/usr/bin/setpriv";
        args = {"--bounding-set", "-dac_override,-dac_read_search"};
        if (testsupport::RunProgram(program, {args[0], args[1], "true"}, "/").exit_status != 0) {
            GTEST_SKIP() << "running as root, and setpriv cannot drop the capabilities that read any folder";
        }
        args.push_back(q.program.string());
    }
    ASSERT_EQ(::chmod(q.folder.c_str(), 0300), 0);
    const auto run = testsupport::RunProgram(program, args, "/");
    ::chmod(q.folder.c_str(), 0755);
    check(run, {"unlistable folder", "open " + q.folder.string() + ": Permission denied", true});
}

}  // namespace

namespace {

const std::string kRawName = "2021-06-15_VMET_Raw_Data_SN107.csv";
const std::string kRaw = e2e::kDirectHeader + "\n" + kNoon + ", -8, 20, 84.5, 25, 30, 600, 1200, 1700, 1800, 1800, 1200\n";
const std::string kSummaries = "Processed Data/Direct/daily summary files/";
const std::string kSpectra = "Processed Data/Direct/spectra/20210615/";

// A FIFO that nobody reads at an output name (planted, or left by a tool):
// the run neither waits at it nor replaces it; the raw file stays for the
// next run. A station with the temporary files of a killed run: the next run
// removes those of quillon's naming, never a link of such a name or what it
// points at.
TEST(HostileInput, OutputNamesHoldingAFifoOrStaleTemporaries) {
    const Installation summaryFifo(107, {{kRawName, kRaw}});
    std::filesystem::create_directories(summaryFifo.folder / kSummaries);
    makeFifo(summaryFifo.folder / kSummaries / "2021-06-15_VMET_Data_SN107.csv");
    const Installation spectrumFifo(107, {{kRawName, kRaw}});
    std::filesystem::create_directories(spectrumFifo.folder / kSpectra);
    makeFifo(spectrumFifo.folder / kSpectra / "2021-06-15_12-00-00_VMET_Spectrum_SN107.csv");

    const Installation killed(107, {{kRawName, kRaw},
                                    {kSummaries + ".VMET_Data_SN107.4711-2718281828.tmp", std::string(1 << 20, 'x')},
                                    {kSummaries + "2021-06-14_VMET_Data_SN107.csv.Ab3dE6gH.tmp", "half a summary"},
                                    {kSpectra + "2021-06-15_11-00-00_VMET_Spectrum_SN107.csv.zz9Yx8Wv.tmp", "half"},
                                    {"archive/2021-06-14_VMET_Raw_Data_SN107.csv.q1w2e3r4.tmp", "half a copy"},
                                    {"victim", "keep me"}});
    std::filesystem::create_symlink(killed.folder / "victim",
                                    killed.folder / kSpectra / "2021-06-15_10-00-00_VMET_Spectrum_SN107.csv.aaaaaaaa.tmp");

    const auto runs = e2e::runAll({&summaryFifo, &spectrumFifo, &killed});
    const Expect expected[] = {
        {"a FIFO at the summary name", "a FIFO that no process reads; nothing was written", true},
        {"a FIFO at a spectrum name", "a FIFO that no process reads; nothing was written", true},
        {"temporary files of a killed run", "", true},
    };
    for (std::size_t i = 0; i < runs.size(); ++i) check(runs[i], expected[i]);
    for (const auto* q : {&summaryFifo, &spectrumFifo}) {
        EXPECT_EQ(q->Read(kRawName), kRaw);
        EXPECT_EQ(q->Files("archive"), std::vector<std::string>{});
    }
    EXPECT_TRUE(std::filesystem::is_fifo(summaryFifo.folder / kSummaries / "2021-06-15_VMET_Data_SN107.csv"));
    EXPECT_TRUE(std::filesystem::is_fifo(spectrumFifo.folder / kSpectra / "2021-06-15_12-00-00_VMET_Spectrum_SN107.csv"));

    // Files() lists the link by what it points at.
    EXPECT_EQ(killed.Files("Processed Data"),
              (std::vector<std::string>{"../victim", "Direct/daily summary files/2021-06-15_VMET_Data_SN107.csv",
                                        "Direct/spectra/20210615/2021-06-15_12-00-00_VMET_Spectrum_SN107.csv"}));
    EXPECT_TRUE(std::filesystem::is_symlink(killed.folder / kSpectra /
                                            "2021-06-15_10-00-00_VMET_Spectrum_SN107.csv.aaaaaaaa.tmp"));
    EXPECT_EQ(killed.Files("archive"), std::vector<std::string>{kRawName});
    EXPECT_EQ(killed.Read("victim"), "keep me");
}

}  // namespace
