// The two ways a run of quillon ends. The exit status is 0 on every way out:
// callers tell failure from success by the "ERROR: " lines on standard output.
#pragma once

namespace console {

// Flushes standard output, sleeps exactly 5 seconds, ends the process with status 0.
[[noreturn]] void ExitWithPause();

// Flushes standard output and ends the process with status 0 at once.
[[noreturn]] void ExitNow();

}  // namespace console
