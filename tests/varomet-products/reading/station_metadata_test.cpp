/*
 * Checks how a station's metadata is put together: defaults are built from the station folder and
 * a serial number, then the text of an ini file is laid over them, key by key. The parser takes
 * the text, the path and the defaults as arguments, so the tests need no file on disk. It returns
 * either the merged metadata or an error that names the path and line.
 */
#include "reading/station_metadata.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace reading {
namespace {

const std::filesystem::path kPath = "/stations/golden/station_metadata.ini";

std::variant<StationMetadata, records::Error> parse(const std::string& text) {
    return ParseStationMetadata(text, kPath, DefaultStationMetadata("/stations/golden", 120));
}

// The folder ends in a slash here, which leaves std::filesystem's filename() empty; the station
// name must still come out as "golden".
TEST(StationMetadata, DefaultsNameTheStationAndLeaveContactsOut) {
    const auto m = DefaultStationMetadata("/stations/golden/", 120);
    EXPECT_EQ(m.Get("station_id"), "varomet_sn120");
    EXPECT_EQ(m.Get("station_name"), "golden");
    EXPECT_EQ(m.Get("naming_authority"), "local");
    EXPECT_EQ(m.Get("creator_email"), "");
    EXPECT_EQ(m.Publisher("name"), m.Get("creator_name"));
    EXPECT_EQ(m.Publisher("institution"), m.Get("institution"));
    EXPECT_FALSE(m.fromFile);
}

// A byte-order mark left in place would hide the "#", and the first line would then be refused as
// not "key = value". Values are split off at the first "=" and trimmed at both ends, so "comment =
// a = b" gives "a = b".
TEST(StationMetadata, FileValuesReplaceDefaults) {
    // A byte-order mark, CR LF endings, comments, blanks and an "=" inside the value.
    const auto read = parse(
        "\xEF\xBB\xBF# golden\r\n\r\ninstitution =  Example University \r\nlicense=CC-BY-4.0\r\n"
        "comment = a = b\r\ncreator_institution = Physics Department\r\n");
    ASSERT_TRUE(std::holds_alternative<StationMetadata>(read)) << std::get<records::Error>(read).text;
    const auto& m = std::get<StationMetadata>(read);
    EXPECT_TRUE(m.fromFile);
    EXPECT_EQ(m.Get("institution"), "Example University");
    EXPECT_EQ(m.Get("license"), "CC-BY-4.0");
    EXPECT_EQ(m.Get("comment"), "a = b");
    EXPECT_EQ(m.Get("station_id"), "varomet_sn120");  // not in the file: default
    // The creator's institution goes before the general one, which is "Example University" here.
    EXPECT_EQ(m.Publisher("institution"), "Physics Department");
}

TEST(StationMetadata, FaultsNameFileAndLine) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"institution = A\nlicence = CC0\n", "line 2: unknown key \"licence\""},
        {"project = A\n# x\nproject = B\n", "line 3: \"project\" given twice"},
        {"institution A\n", "line 1: expected \"key = value\""},
        {"license =\n", "line 1: \"license\" is empty"},
    };
    for (const auto& c : cases) {
        const auto read = parse(c.text);
        ASSERT_TRUE(std::holds_alternative<records::Error>(read)) << c.text;
        const auto& text = std::get<records::Error>(read).text;
        // Path, one space and the line number must follow each other directly, so changing the
        // message's layout fails this test.
        EXPECT_NE(text.find(kPath.string() + " " + c.expected), std::string::npos) << text;
    }
    // A key whose default is empty may be given empty.
    EXPECT_TRUE(std::holds_alternative<StationMetadata>(parse("creator_email =\n")));
}

}  // namespace
}  // namespace reading
