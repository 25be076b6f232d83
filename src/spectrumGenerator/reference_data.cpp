#include "spectrumGenerator/reference_data.h"

namespace spectrumGenerator {

variables::MaybeError LoadData(const std::vector<double>&, const std::vector<double>&) {
    return variables::Error{"reference data loading is not built yet"};
}

}  // namespace spectrumGenerator
