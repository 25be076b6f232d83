#include "generalQLNfunction/process_data.h"

#include "generalQLNfunction/logger.h"

namespace generalQLNfunction {

variables::MaybeError ProcessData(const UserSettings&, const variables::Calibration&) {
    variables::Error error{"batch processing is not built yet"};
    Error.Println(error.text);
    return error;
}

}  // namespace generalQLNfunction
