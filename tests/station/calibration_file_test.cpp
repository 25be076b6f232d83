// Reading the calibration file: keys, types, dates, file names, channel lists.
#include <gtest/gtest.h>

#include "station/calibration_file.h"

namespace {

using station::CheckCalibrationChannels;
using station::ParseCalibration;
using station::SerialFromFileName;

// Checks the calibration reader in stages: JSON text becomes a records::Calibration or a failure
// text, and the channel lists are then measured against the instrument that the serial number
// describes. The serial number in a file name is tested on its own. parsed() hands over the record
// and failure() the message, both reading under the name cal.json, with which the full messages
// begin. The text below is a complete file of a direct instrument; the field test compares it
// value by value and the channel test alters copies of its record, so a change here affects both.
// Its Comment key has no field and must not fail the file.
const char* kDirect = R"({
  "SerialNumber": 107,
  "Date": "2021-03-15T00:00:00Z",
  "AdcSlope": 0.25,
  "AdcIntercept": -0.001,
  "It1CalibrationFactor": 1.02,
  "ReferenceTemperature": 25,
  "TempCoefficients": [0.1, 0.2, 0.3, 0.4, 0.5, 0.6],
  "CalibrationFactors": [1, 2, 3, 4, 5, 6],
  "Comment": "ignored"
})";

// ADD_FAILURE marks the test as failed without stopping it, so a refused text yields an empty
// record and the caller's comparisons still run.
records::Calibration parsed(const std::string& json) {
    auto result = ParseCalibration(json, "cal.json");
    if (auto* e = std::get_if<records::Error>(&result)) {
        ADD_FAILURE() << e->text;
        return {};
    }
    return std::get<records::Calibration>(result);
}

// An accepted text gives "(accepted)", which no expected message contains, so a case that wrongly
// succeeds fails its search; the factor test compares with this word to require success.
std::string failure(const std::string& json) {
    auto result = ParseCalibration(json, "cal.json");
    auto* e = std::get_if<records::Error>(&result);
    return e ? e->text : "(accepted)";
}

TEST(CalibrationFile, FieldsFromKeysExactOrRegardlessOfCase) {
    const auto c = parsed(kDirect);
    EXPECT_EQ(c.SerialNumber, 107);
    EXPECT_EQ(c.Date, records::DateTime::FromFields(2021, 3, 15, 0, 0, 0));
    EXPECT_EQ(c.AdcSlope, 0.25);
    EXPECT_EQ(c.AdcIntercept, -0.001);
    EXPECT_EQ(c.It1CalibrationFactor, 1.02);
    EXPECT_EQ(c.ReferenceTemperature, 25);
    EXPECT_EQ(c.TempCoefficients, (std::vector<double>{0.1, 0.2, 0.3, 0.4, 0.5, 0.6}));
    EXPECT_EQ(c.CalibrationFactors, (std::vector<double>{1, 2, 3, 4, 5, 6}));

    // Keys match in any case, and the date is normalised to UTC: 10:30:00.5 at +02:00 becomes
    // 08:30:00 and 500,000,000 nanoseconds. An empty list parses, because list lengths are left to
    // CheckCalibrationChannels, and null leaves the number at 0.
    const auto lower = parsed(R"({"serialnumber": 1021, "ADCSLOPE": 2, "date": "2021-03-15T10:30:00.5+02:00",
                                  "calibrationfactors": [], "referenceTemperature": null})");
    EXPECT_EQ(lower.SerialNumber, 1021);
    EXPECT_EQ(lower.AdcSlope, 2);
    EXPECT_EQ(lower.Date, records::DateTime::FromFields(2021, 3, 15, 8, 30, 0, 500'000'000));
    EXPECT_TRUE(lower.CalibrationFactors.empty());
    EXPECT_EQ(lower.ReferenceTemperature, 0);

    // Absent keys are no failure at this stage: they leave a zero date and empty lists.
    const auto missing = parsed(R"({"SerialNumber": 107})");
    EXPECT_TRUE(missing.Date.IsZero());
    EXPECT_TRUE(missing.TempCoefficients.empty());
}

TEST(CalibrationFile, WrongTypesAndBadTextFailTheWholeFile) {
    struct Case {
        std::string json;
        std::string expected;
    };
    // Integers are judged by how they are written, so 107.0 and 1e3 fail although their values are
    // whole, and 18446744073709551615 fails because it exceeds a signed 64-bit integer. A date
    // needs the T, a real calendar day, an hour below 24 and an offset with two-digit hours. Each
    // expected text is a part of the message, searched for anywhere in it.
    const Case cases[] = {
        {R"({"SerialNumber": "107"})", "cal.json: \"SerialNumber\" holds string \"107\", expected an integer"},
        {R"({"SerialNumber": 107.0})", "expected an integer"},
        {R"({"SerialNumber": 107.5})", "expected an integer"},
        {R"({"serialNumber": 1e3})", "expected an integer"},
        {R"({"SerialNumber": 18446744073709551615})", "expected an integer"},
        {R"({"AdcSlope": "0.25"})", "\"AdcSlope\" holds string"},
        {R"({"AdcSlope": true})", "expected a number"},
        {R"({"TempCoefficients": 0.1})", "expected an array of numbers"},
        {R"({"CalibrationFactors": [1, "2"]})", "expected numbers in the array"},
        {R"({"CalibrationFactors": [1, null]})", "expected numbers in the array"},
        {R"({"Date": 20210315})", "expected an RFC 3339 date-time text"},
        {R"({"Date": "2021-03-15"})", "expected an RFC 3339 date-time"},
        {R"({"Date": "2021-03-15 00:00:00Z"})", "expected an RFC 3339 date-time"},
        {R"({"Date": "2021-02-30T00:00:00Z"})", "expected an RFC 3339 date-time"},
        {R"({"Date": "2021-03-15T24:00:00Z"})", "expected an RFC 3339 date-time"},
        {R"({"Date": "2021-03-15T00:00:00"})", "expected an RFC 3339 date-time"},
        {R"({"Date": "2021-03-15T00:00:00+2:00"})", "expected an RFC 3339 date-time"},
        {R"({"AdcSlope": 1e999})", "cal.json: number overflow"},
        {R"([1, 2])", "cal.json: holds array, expected an object"},
        {"null", "cal.json: holds null, expected an object"},
        {"", "cal.json: parse error"},
        {R"({"SerialNumber": 107} x)", "cal.json: parse error"},
        {"{\"SerialNumber\": 107,}", "cal.json: parse error"},
        {"{\"Date\": \"\xff\"}", "cal.json: parse error"},
    };
    for (const auto& c : cases) {
        const auto text = failure(c.json);
        EXPECT_NE(text.find(c.expected), std::string::npos) << c.json << " -> " << text;
    }
}

// Nesting is counted before the JSON library sees the text (its copy and dump
// recurse once per level): brackets inside texts do not count.
TEST(CalibrationFile, NestingDeeperThan64LevelsIsRefusedBeforeParsing) {
    // The enclosing object is the first level, so depth - 1 brackets reach the wanted depth; depth
    // must be at least 1, or the unsigned subtraction wraps.
    const auto nested = [](std::size_t depth) {
        return "{\"SerialNumber\": 107, \"Notes\": " + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
    };
    EXPECT_EQ(parsed(nested(64)).SerialNumber, 107);
    // The text before the brackets is 31 bytes long and the 64th bracket opens level 65, so the
    // refusal points at byte 31 + 64 = 95, counted from 1.
    EXPECT_EQ(failure(nested(65)), "cal.json: arrays and objects nested deeper than 64 levels at byte 95");
    EXPECT_NE(failure(nested(100000)).find("nested deeper than 64 levels"), std::string::npos);
    const std::string brackets(100, '[');
    // The escaped quote between the two runs does not end the text. A count that took it for the
    // end would see the second hundred brackets as nesting and refuse the file.
    EXPECT_EQ(parsed("{\"SerialNumber\": 107, \"Notes\": \"" + brackets + "\\\"" + brackets + "\"}").SerialNumber, 107);
}

// The JSON library quotes the token it failed on whole: a megabyte of digits
// or an unterminated megabyte text (quotes inside it too) must not become a
// megabyte logger line; the message keeps what went wrong and where.
TEST(CalibrationFile, LongTokensAreCutShortInTheMessage) {
    // As a number, 1,048,576 sevens exceed the range of a double, which gives the overflow
    // message; after an opening quote the same digits make a text that never ends.
    const std::string megabyte(1 << 20, '7');
    const std::string quotes = "[\"X'53, " + std::string(3000, '5') + "'";
    for (const std::string& json : {"{\"AdcSlope\": " + megabyte + "}", "{\"Note\": \"" + megabyte, quotes}) {
        const auto text = failure(json);
        EXPECT_LT(text.size(), 300u) << text.substr(0, 300);
        EXPECT_NE(text.find("..."), std::string::npos) << text;
        EXPECT_TRUE(text.find("number overflow") != std::string::npos || text.find("parse error at line 1") != std::string::npos)
            << text;
    }
}

TEST(CalibrationFile, SerialNumberReadFromTheFileName) {
    struct Case {
        const char* name;
        std::int64_t serial;  // in the file
        // The described instrument sets how many digits are taken: for 107 it is three, so SN0107
        // gives 010, that is 10, and for 1021 it is four, so SN10211 gives 1021. Reading stops at
        // the first character that is no digit, and no digits at all give 0.
        std::int64_t fromName;
    };
    const Case cases[] = {
        {"VMET_Calibration_SN107.json", 107, 107},   {"VMET_Calibration_SN108.json", 107, 108},
        {"VMET_Calibration_SN95.json", 95, 95},      {"VMET_Calibration_SN0107.json", 107, 10},
        {"VMET_Calibration_SN1021.json", 1021, 1021}, {"VMET_Calibration_SN10211.json", 1021, 1021},
        {"VMET_Calibration_SN.json", 107, 0},        {"VMET_Calibration_SN107 (1).json", 107, 107},
        {"VMET_Calibration_SNx.json", 0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(SerialFromFileName(c.name, instrument::DescribeInstrument(c.serial)), c.fromName) << c.name;
}

TEST(CalibrationFile, ChannelListsMustCoverTheInstrumentsChannels) {
    auto direct = parsed(kDirect);
    EXPECT_FALSE(CheckCalibrationChannels(direct, instrument::DescribeInstrument(direct.SerialNumber), "cal.json"));
    auto seven = direct;
    seven.TempCoefficients.push_back(0.7);
    // The returned failure is dereferenced in the next statement, so the test must stop here if
    // there is none.
    ASSERT_TRUE(CheckCalibrationChannels(seven, instrument::DescribeInstrument(seven.SerialNumber), "cal.json"));
    EXPECT_EQ(CheckCalibrationChannels(seven, instrument::DescribeInstrument(seven.SerialNumber), "cal.json")->text,
              "cal.json: the direct instrument SN107 needs exactly 6 TempCoefficients, the file holds 7");
    auto fewFactors = direct;
    fewFactors.CalibrationFactors.pop_back();
    EXPECT_EQ(CheckCalibrationChannels(fewFactors, instrument::DescribeInstrument(fewFactors.SerialNumber), "cal.json")->text,
              "cal.json: the direct instrument SN107 has 6 channels, the file holds 5 CalibrationFactors");

    records::Calibration global;
    global.SerialNumber = 1021;
    global.TempCoefficients.assign(9, 0.001);
    global.CalibrationFactors.assign(9, 1);
    EXPECT_FALSE(CheckCalibrationChannels(global, instrument::DescribeInstrument(global.SerialNumber), "cal.json"));
    global.TempCoefficients.assign(6, 0.001);  // would select the direct instrument's linear law
    EXPECT_EQ(CheckCalibrationChannels(global, instrument::DescribeInstrument(global.SerialNumber), "cal.json")->text,
              "cal.json: the global instrument SN1021 has 9 channels, the file holds 6 TempCoefficients");
    // The channel count depends on the serial number, not just on the kind of instrument: SN1021
    // needs nine entries in each list, while SN1007 is content with seven.
    global.SerialNumber = 1007;
    global.TempCoefficients.assign(7, 0.001);
    global.CalibrationFactors.assign(7, 1);
    EXPECT_FALSE(CheckCalibrationChannels(global, instrument::DescribeInstrument(global.SerialNumber), "cal.json"));
}

// A factor of a channel the instrument reads outside 0.001 to 1000 fails the
// file, naming the key's line, the channel and the value; factors past the
// instrument's channels are not read and not checked.
TEST(CalibrationFile, CalibrationFactorsOutsideTheirRangeFailTheFile) {
    struct Case {
        const char* factors;
        int serial;
        const char* expected;  // nullptr: accepted
    };
    // Both limits belong to the range, as 0.001 and 1000 are accepted and 1000.001 is not. The two
    // lists that begin with 40 show the effect of the serial number: the 0 in eighth place fails
    // SN1012, but SN1007 reads seven channels and never looks at it.
    const Case cases[] = {
        {"[1, 1, 0, 1, 1, 1]", 107, "holds 0 for channel 3;"},
        {"[-1, 1, 1, 1, 1, 1]", 107, "holds -1 for channel 1;"},
        {"[1, 1, 1, 1, 1, 1e308]", 107, "holds 1e+308 for channel 6;"},
        {"[1, 1, 1, 1, 1, 1000.001]", 107, "for channel 6;"},
        {"[0.001, 1000, 1, 1, 1, 1]", 107, nullptr},
        {"[1, 1, 1, 1, 1, 1, 0]", 107, nullptr},
        {"[40, 12, 7, 6.5, 8.5, 7.5, 10, 0, 9]", 1012, "for channel 8;"},
        {"[40, 12, 7, 6.5, 8.5, 7.5, 10, 0, 0]", 1007, nullptr},
    };
    for (const auto& c : cases) {
        const std::string json = "{\"SerialNumber\": " + std::to_string(c.serial) +
                                 ",\n  \"calibrationFactors\": " + c.factors + "}";
        const auto text = failure(json);
        if (c.expected == nullptr) {
            EXPECT_EQ(text, "(accepted)") << c.factors;
        } else {
            EXPECT_EQ(text.rfind("cal.json: line 2: \"calibrationFactors\" holds ", 0), 0u) << text;
            EXPECT_NE(text.find(c.expected), std::string::npos) << text;
            EXPECT_NE(text.find("between 0.001 and 1000"), std::string::npos) << text;
        }
    }
}

}  // namespace
