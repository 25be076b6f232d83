// The atmParam.data codec against Go's encoding/gob in both directions:
// Go-written streams decode to the same bits, and our streams decode in Go
// to the same bits and re-encode there to the very same bytes.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "reference_data/atm_param_reader.h"
#include "reference_data/atm_param_writer.h"
#include "reference_data/data_fields.h"
#include "support/scratch_folder.h"

namespace {

using reference_data::DataFields;

// Runs interop.go with the given arguments; true on exit status 0.
bool RunGo(const std::string& arguments) {
    const std::string work = GO_WORK_FOLDER;
    const std::string command = "env -u GOFLAGS GO111MODULE=off GOTOOLCHAIN=local GOCACHE='" + work +
                                "/cache' GOPATH='" + work + "/path' '" GO_EXECUTABLE "' run '" GO_PROGRAM "' " +
                                arguments;
    return std::system(command.c_str()) == 0;
}

// The dump format of interop.go: every table with its row count, each row as
// its value count and the 64 bits of every value in hexadecimal.
std::string Dump(const records::Data& data) {
    std::string out;
    char bits[24];
    for (const auto& field : DataFields) {
        const numeric::Table& table = data.*(field.table);
        out += std::string(field.name) + " " + std::to_string(table.size()) + "\n";
        for (const auto& row : table) {
            out += std::to_string(row.size());
            for (const double value : row) {
                std::uint64_t u;
                std::memcpy(&u, &value, sizeof u);
                std::snprintf(bits, sizeof bits, " %016" PRIx64, u);
                out += bits;
            }
            out += "\n";
        }
    }
    return out;
}

TEST(GobInterop, GoWrittenStreamsDecodeToTheSameBits) {
    testsupport::ScratchFolder folder;
    ASSERT_TRUE(RunGo("samples '" + folder.path().string() + "'"));

    // full: every special double, empty rows, IC and N2O omitted.
    // reordered: the same stream with its definitions in reverse order.
    // plus: tables in another field order among unknown fields of several
    // kinds (text, map of records, array, float), an unused type definition.
    const struct {
        const char* stream;
        const char* dump;
    } cases[] = {{"full.gob", "full.dump"}, {"reordered.gob", "full.dump"}, {"plus.gob", "plus.dump"}};
    for (const auto& c : cases) {
        const auto decoded = reference_data::DecodeAtmParam(folder.Read(c.stream), c.stream);
        ASSERT_FALSE(decoded.error) << c.stream << ": " << decoded.error->text;
        EXPECT_EQ(Dump(decoded.data), folder.Read(c.dump)) << c.stream;
    }
    const auto full = reference_data::DecodeAtmParam(folder.Read("full.gob"), "full.gob");
    EXPECT_TRUE(full.data.IC.empty());
    EXPECT_TRUE(full.data.N2O.empty());
}

TEST(GobInterop, OurStreamDecodesInGoToTheSameBitsAndBytes) {
    const double specials[] = {0.0, -0.0, 17.0, 1e-310, -1.5e300, std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN(), 3.141592653589793, 1366.25, 5e-324};
    records::Data data;
    for (std::size_t f = 0; f < DataFields.size(); ++f) {
        if (f % 9 == 4) continue;  // a few fields stay empty and are not sent
        numeric::Table& table = data.*(DataFields[f].table);
        for (std::size_t r = 0; r < 1 + f % 4; ++r) {
            numeric::Vector row;
            if (r != 1) {  // row 1 stays empty
                for (std::size_t k = 0; k < 3 + (f * 5 + r) % 200; ++k) row.push_back(specials[(f + r + k) % 10] * double(k + 1));
            }
            table.push_back(std::move(row));
        }
    }
    testsupport::ScratchFolder folder;
    const std::string ours = reference_data::EncodeAtmParam(data);
    folder.Write("ours.data", ours);
    const std::string in = (folder.path() / "ours.data").string();
    ASSERT_TRUE(RunGo("decode '" + in + "' '" + (folder.path() / "go.dump").string() + "' '" +
                      (folder.path() / "go.data").string() + "'"));
    EXPECT_EQ(folder.Read("go.dump"), Dump(data));
    EXPECT_TRUE(folder.Read("go.data") == ours) << "Go's encoder writes other bytes for the same record";
}

}  // namespace
