// <regex> without GCC 12's false -Wmaybe-uninitialized warnings from inside
// its own headers (GCC bug 105562: the optimiser cannot see that
// _Executor's match state is set before use; it shows at -O2 with the
// sanitizers). The pragma covers only the header's lines, so the tests'
// own code keeps the warning.
#pragma once

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
