/*
 * Wraps the netCDF-C calls that create, define, fill and close one file. Each public method takes
 * the library's lock for its whole body and hands the status to check, which stores the first
 * failure in error_. The definition and write methods test error_ before they call the library, so
 * a caller can run through its whole sequence and learn the outcome from Close. Dimensions,
 * variables and attributes come before EndDefine, data after it.
 */
#include "netcdf/netcdf_file.h"

#include <atomic>
#include <mutex>

#include "reading/netcdf_library.h"

namespace netcdf {

namespace {

// A function-local static is initialised once even when threads race to it. The flag is set by
// Close and stays set for the rest of the process.
std::atomic<bool>& closeFailed() {
    static std::atomic<bool> failed{false};
    return failed;
}

// Deflate level 1: compressing the spectra was a third of the tool's time
// at level 4, for files a few per cent smaller (the floats nearest to
// four-digit decimals carry noise in their low bits that no level removes).
constexpr int kDeflateLevel = 1;
}  // namespace

bool NetcdfCloseFailed() { return closeFailed(); }

NcFile::NcFile(const std::filesystem::path& createAt, std::string name)
    : path_(name.empty() ? createAt.string() : std::move(name)) {
    const auto lock = reading::LockNetcdfLibrary();
    check(nc_create(createAt.c_str(), NC_NETCDF4 | NC_CLOBBER, &id_), "create");
}

NcFile::~NcFile() {
    // Close sets id_ to -1, so this closes only a file that Close was not called for, for example
    // when an exception unwinds the writer.
    const auto lock = reading::LockNetcdfLibrary();
    if (id_ >= 0) nc_close(id_);
}

// The caller holds the library's lock. Only the first failure is stored, because later ones tend
// to follow from it; the message reads path, call, library text.
void NcFile::check(int status, std::string_view what) {
    if (status != NC_NOERR && !error_)
        error_ = records::Error{path_ + ": " + std::string(what) + ": " + nc_strerror(status)};
}

int NcFile::Dim(std::string_view name, std::size_t length) {
    const auto lock = reading::LockNetcdfLibrary();
    int dim = -1;
    // The C functions need a terminated name, which a string_view does not promise, hence the copy
    // into a std::string.
    if (!error_) check(nc_def_dim(id_, std::string(name).c_str(), length, &dim), "dimension " + std::string(name));
    return dim;
}

int NcFile::Var(std::string_view name, nc_type type, std::vector<int> dims, std::vector<std::size_t> chunk) {
    const auto lock = reading::LockNetcdfLibrary();
    int var = -1;
    if (error_) return var;
    const std::string what = "variable " + std::string(name);
    // With empty dims this defines a scalar variable.
    check(nc_def_var(id_, std::string(name).c_str(), type, static_cast<int>(dims.size()), dims.data(), &var), what);
    // Tested again because nc_def_var may just have failed and left no valid id. Chunking and
    // deflate can be set only between the variable's definition and the end of define mode.
    if (!error_ && !chunk.empty()) {
        check(nc_def_var_chunking(id_, var, NC_CHUNKED, chunk.data()), what);
        check(nc_def_var_deflate(id_, var, 1, 1, kDeflateLevel), what);
    }
    return var;
}

void NcFile::Text(int var, std::string_view name, std::string_view value) {
    const auto lock = reading::LockNetcdfLibrary();
    if (!error_)
        check(nc_put_att_text(id_, var, std::string(name).c_str(), value.size(), value.data()),
              "attribute " + std::string(name));
}

void NcFile::Double(int var, std::string_view name, double value) {
    const auto lock = reading::LockNetcdfLibrary();
    if (!error_)
        check(nc_put_att_double(id_, var, std::string(name).c_str(), NC_DOUBLE, 1, &value),
              "attribute " + std::string(name));
}

void NcFile::Float(int var, std::string_view name, float value) {
    const auto lock = reading::LockNetcdfLibrary();
    if (!error_)
        check(nc_put_att_float(id_, var, std::string(name).c_str(), NC_FLOAT, 1, &value),
              "attribute " + std::string(name));
}

void NcFile::Ints(int var, std::string_view name, std::span<const int> values) {
    const auto lock = reading::LockNetcdfLibrary();
    if (!error_)
        check(nc_put_att_int(id_, var, std::string(name).c_str(), NC_INT, values.size(), values.data()),
              "attribute " + std::string(name));
}

void NcFile::EndDefine() {
    const auto lock = reading::LockNetcdfLibrary();
    if (!error_) check(nc_enddef(id_), "end of definitions");
}

void NcFile::Put(int var, std::span<const double> values) {
    const auto lock = reading::LockNetcdfLibrary();
    // The library receives no length here: values must hold as many elements as the variable has,
    // or the call reads past the span.
    if (!error_ && !values.empty()) check(nc_put_var_double(id_, var, values.data()), "write");
}

void NcFile::Put(int var, std::span<const int> values) {
    const auto lock = reading::LockNetcdfLibrary();
    if (!error_ && !values.empty()) check(nc_put_var_int(id_, var, values.data()), "write");
}

void NcFile::PutText(int var, std::string_view value) {
    const auto lock = reading::LockNetcdfLibrary();
    if (!error_ && !value.empty()) check(nc_put_var_text(id_, var, value.data()), "write");
}

void NcFile::PutRows(int var, std::size_t first, std::size_t width, std::span<const float> values) {
    const auto lock = reading::LockNetcdfLibrary();
    // width must not be zero. With width 3721, a span of 223260 values gives a count of 60 rows,
    // written from row first.
    const std::size_t start[2] = {first, 0};
    const std::size_t count[2] = {values.size() / width, width};
    if (!error_) check(nc_put_vara_float(id_, var, start, count, values.data()), "write");
}

records::MaybeError NcFile::Close() {
    const auto lock = reading::LockNetcdfLibrary();
    if (id_ >= 0) {
        const int status = nc_close(id_);
        check(status, "close");
        // Tests status and not error_, which may hold an earlier failure although the close itself
        // succeeded.
        if (status != NC_NOERR) closeFailed() = true;
        // Cleared after a failed close too, so that the destructor does not close the same id
        // again.
        id_ = -1;
    }
    return error_;
}

}  // namespace netcdf
