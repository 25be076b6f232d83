// The two ways a run of quillon ends. The exit status is 0 on every way out:
// callers tell failure from success by the "ERROR: " lines on standard output.
#pragma once

namespace console {

// Whether the exit handlers of the libraries run as the process ends. They
// are skipped only when one would crash: the HDF5 library's, after a NetCDF
// file's close failed (a full disk), keeps that file and closes it again.
enum class ExitHandlers { Run, Skip };

// Flushes standard output, sleeps exactly 5 seconds, ends the process with status 0.
[[noreturn]] void ExitWithPause(ExitHandlers handlers = ExitHandlers::Run);

// Flushes standard output and ends the process with status 0 at once.
[[noreturn]] void ExitNow();

}  // namespace console
