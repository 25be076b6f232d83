// Malformed input of every kind ends in a failure value or a result, never a
// crash or a hang: binary garbage, huge lines, NaN and Inf text, empty files.
#include <gtest/gtest.h>

#include <random>

#include "raw_input/raw_data_file.h"
#include "support/garbage.h"
#include "support/scratch_folder.h"

namespace {

using testsupport::Garbage;

TEST(RawDataRobustness, GarbageHugeLinesAndSpecialTexts) {
    testsupport::ScratchFolder folder;
    std::mt19937 rng(20210315);  // fixed seed: the same inputs on every run
    // The texts of 1 << 20 characters exceed the 64 KiB read block many times over, so a single
    // field, a row of empty fields and an unclosed quote all span several blocks.
    std::vector<std::string> inputs = {
        "",
        "\n",
        "\"",
        std::string(1 << 20, 'x'),
        std::string(1 << 20, ','),
        "\"" + std::string(1 << 20, 'a'),
        "a,b,c,d,e,f,g,h,i,j,k,l\n" + std::string(1 << 20, '\n'),
        "a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p\n2021-03-15 09:05:00,NaN,Inf,-Inf,nan,1e999,,,,,,,,,,\n",
        "a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p\n2021-03-15 09:05:00,,,,,,,,,,,,,,,\n",
        std::string("a,b,c,d,e,f,g,h,i,j,k,l\n2021-03-15 09:05:00,1,2,3,4,5,6,7,8,9,10,\0\n", 58),
    };
    for (int i = 0; i < 40; ++i) inputs.push_back(Garbage(rng, rng() % 4096));
    // Built only from characters of numbers, separators, quotes and line ends, these texts are
    // more likely than arbitrary bytes to form records. Lengths run from 0 to 4095.
    for (int i = 0; i < 40; ++i) inputs.push_back(Garbage(rng, rng() % 4096, "0123456789,.-+e \"\r\n:"));
    for (const auto& content : inputs) {
        const auto path = folder.Write("f.csv", content).string();
        // Each input goes through both layouts, and either outcome is accepted. Only the failure
        // text is checked.
        for (const auto& read : {raw_input::ReadCSVfile(path), raw_input::ReadCSVGfile(path)}) {
            if (read.error) {
                EXPECT_FALSE(read.error->text.empty());
                EXPECT_LT(read.error->text.size(), 1000u) << "a failure text quotes no huge field";
            }
        }
    }
}

TEST(RawDataRobustness, BlankNumberFieldsReadAsMinusOne) {
    testsupport::ScratchFolder folder;
    // The blank fields come as nothing, a space and a tab, and all must read alike.
    const auto path = folder.Write("g.csv", "a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p\n2021-03-15 09:05:00,, ,\t,,,,,,,,,,,,\n");
    const auto read = raw_input::ReadCSVGfile(path.string());
    ASSERT_FALSE(read.error) << read.error->text;
    ASSERT_EQ(read.rows.size(), 1u);
    // The -1 lies within the accepted range of time zones, -12 to +14 h, so a blank zone does not
    // fail the file.
    EXPECT_EQ(read.rows[0].Timezone, -1);
    EXPECT_EQ(read.rows[0].Internal_Humidity, -1);
    EXPECT_EQ(read.rows[0].Channel_Voltage, std::vector<double>(9, -1));
}

}  // namespace
