// A thin layer over the netCDF-C library for writing one NetCDF-4 file: the
// first failing call is kept (with the library's text and the file name) and
// every later call does nothing, so a writer checks once at the end.
//
// Every call into the library holds its lock (reading/netcdf_library.h).
#pragma once

#include <netcdf.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/error.h"

namespace netcdf {

// Whether a file's close failed in this process (a full disk): the HDF5
// library then keeps the file in its tables and, closing it again in its
// exit handler, crashes (HDF5 1.10 under netCDF 4.9). The program ends
// without the exit handlers then, having reported the failure.
bool NetcdfCloseFailed();

class NcFile {
public:
    // Creates (replacing) a NetCDF-4 file in define mode at createAt (e.g.
    // "/proc/self/fd/<n>" of a temporary file already made); failures name
    // name, or createAt when name is empty.
    explicit NcFile(const std::filesystem::path& createAt, std::string name = {});
    ~NcFile();
    NcFile(const NcFile&) = delete;
    NcFile& operator=(const NcFile&) = delete;

    int Dim(std::string_view name, std::size_t length);
    // A variable over dims; chunk (one length per dim) with shuffle and
    // deflate when given.
    int Var(std::string_view name, nc_type type, std::vector<int> dims, std::vector<std::size_t> chunk = {});
    void Text(int var, std::string_view name, std::string_view value);  // var NC_GLOBAL for the file
    void Double(int var, std::string_view name, double value);
    void Float(int var, std::string_view name, float value);
    void Ints(int var, std::string_view name, std::span<const int> values);
    void EndDefine();

    void Put(int var, std::span<const double> values);
    void Put(int var, std::span<const int> values);
    // The whole of an NC_CHAR variable whose one dimension is value's length.
    void PutText(int var, std::string_view value);
    // Rows first.. of a (time, wavelength) variable: values holds
    // values.size() / width rows of width values each.
    void PutRows(int var, std::size_t first, std::size_t width, std::span<const float> values);

    // Closes the file; the first failure of any call, if one happened.
    records::MaybeError Close();

private:
    void check(int status, std::string_view what);
    std::string path_;
    int id_ = -1;
    records::MaybeError error_;
};

}  // namespace netcdf
