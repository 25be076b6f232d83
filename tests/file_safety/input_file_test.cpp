// Opening inputs: only regular files are read, and files read whole only
// within their size cap.
#include "file_safety/input_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/scratch_folder.h"

namespace {

using file_safety::ReadRegularFile;

// Folds both outcomes into one string, so that a single comparison checks either. An error gives
// its text; a successful read gives its contents as "(read ...)", which then shows up in the
// message of a failed expectation.
std::string failure(const std::variant<std::string, records::Error>& read) {
    const auto* error = std::get_if<records::Error>(&read);
    return error ? error->text : "(read " + std::get<std::string>(read) + ")";
}

TEST(InputFile, OnlyRegularFilesAreOpenedAndNoneWaitsForAWriter) {
    testsupport::ScratchFolder scratch;
    // Opening a FIFO for reading normally blocks until a writer opens it, and none does here, so a
    // blocking open would hang the test rather than fail it.
    const auto fifo = scratch.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    std::filesystem::create_directory(scratch.path() / "folder");
    // The link is followed before the type is judged: the expected message names the character
    // device behind it, not a link.
    std::filesystem::create_symlink("/dev/zero", scratch.path() / "zero");
    const auto missing = scratch.path() / "missing";

    struct Case {
        std::filesystem::path path;
        std::string expected;
    };
    const Case cases[] = {
        {fifo, "open " + fifo.string() + ": not a regular file (a FIFO)"},
        {scratch.path() / "folder", "open " + (scratch.path() / "folder").string() + ": not a regular file (a folder)"},
        {scratch.path() / "zero", "open " + (scratch.path() / "zero").string() + ": not a regular file (a character device)"},
        {missing, "open " + missing.string() + ": No such file or directory"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(failure(ReadRegularFile(c.path, 100, "a test file")), c.expected);
        // Opening without reading must refuse the same paths with the same text. The assertion
        // comes first because std::get throws on the other alternative.
        const auto opened = file_safety::OpenRegularFile(c.path);
        ASSERT_TRUE(std::holds_alternative<records::Error>(opened));
        EXPECT_EQ(std::get<records::Error>(opened).text, c.expected);
    }
}

// The cap is inclusive: with a cap of 100, a file of 100 bytes is read whole and one of 101 is
// refused, with no shortened read in between.
TEST(InputFile, SizeCapHoldsAtTheLastByte) {
    testsupport::ScratchFolder scratch;
    const auto full = scratch.Write("full", std::string(100, 'x'));
    const auto over = scratch.Write("over", std::string(101, 'x'));
    EXPECT_EQ(failure(ReadRegularFile(full, 100, "a test file")), "(read " + std::string(100, 'x') + ")");
    EXPECT_EQ(failure(ReadRegularFile(over, 100, "a test file")),
              "read " + over.string() + ": the file holds more than 100 bytes, more than a test file can hold");
    std::filesystem::create_symlink(full, scratch.path() / "link");  // a link to a regular file is read
    EXPECT_EQ(std::get<std::string>(ReadRegularFile(scratch.path() / "link", 100, "a test file")).size(), 100u);
}

}  // namespace
