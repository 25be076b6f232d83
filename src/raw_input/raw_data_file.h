// The instrument's raw data files: a header record, then one measurement per
// record. Direct files: timestamp, time zone (h), ambient temperature (degC),
// pressure (kPa), inside temperature (degC), humidity (%), V1..V6 (mV).
// Global files: timestamp, time zone, ambient temperature, pressure, ambient
// humidity, internal temperature, internal humidity, channels 1..9.
// Fields after the layout's last one are ignored.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "file_safety/file_identity.h"
#include "raw_input/raw_validation.h"
#include "records/error.h"
#include "records/instrument_kind.h"
#include "records/records.h"

namespace raw_input {

struct RawRows {
    // One record per data row in file order. After a failure the rows before
    // the failing one are filled and the rest are empty.
    std::vector<records::RawData> rows;
    records::MaybeError error;
    // The file as it was opened for reading: archiving compares it with the
    // file as it is then, so that rows added later are never archived unread.
    file_safety::FileIdentity identity;
};

// Reads a direct-instrument raw data file (6 channels). Every record passes
// the plausibility test as it is read and keeps what the test changed.
RawRows ReadCSVfile(const std::string& filename);

// Reads a global-instrument raw data file (9 channels).
RawRows ReadCSVGfile(const std::string& filename);

// One raw data file read without holding its rows: Check() reads the whole
// file once and returns its row count or the failure ReadCSVfile /
// ReadCSVGfile would return; after a successful check, Next() reads the rows
// again one at a time, in file order, each with its plausibility check
// (CheckRawRow). The layout is that of the instrument's kind.
// The file is opened once, by the constructor, and stays open until the
// reader is destroyed.
class RawDataReader {
public:
    RawDataReader(const std::string& filename, records::InstrumentKind kind);
    ~RawDataReader();

    // The file as it was opened: archiving compares it with the file as it
    // is then, so that rows added later are never archived unread.
    const file_safety::FileIdentity& identity() const { return identity_; }

    // The open file's descriptor (read-only), -1 when it could not be opened:
    // archiving checks and moves the file through it.
    int descriptor() const { return file_ ? ::fileno(file_.get()) : -1; }

    std::variant<std::size_t, records::Error> Check();

    // The next row after the one read last; a file that ends early or no
    // longer reads as it did during Check() gives a failure.
    records::MaybeError Next(CheckedRow& row);

private:
    std::string filename_;
    records::InstrumentKind kind_;
    int openErrno_ = 0;
    std::string openError_;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
    file_safety::FileIdentity identity_;
    bool identified_ = false;
    struct Pass;
    std::unique_ptr<Pass> pass_;  // the reading after Check()
};

}  // namespace raw_input
