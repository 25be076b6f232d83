// atmparam-build check ATMPARAM CALIBRATION REFERENCE.csv [options]: the
// forward model on the tables ATMPARAM and the instrument of CALIBRATION
// against a published reference spectrum (reference_check.h), printed on
// standard output.
#pragma once

namespace atmparam {

// argv[0] is "check"; the exit status.
int RunCheck(int argc, const char* const* argv);

}  // namespace atmparam
