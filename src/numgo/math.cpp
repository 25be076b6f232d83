/*
 * Degrees to radians, multiplying by Pi before the division by 180.
 */
#include "numgo/math.h"

namespace numgo {

double Deg2Rad(double num) {
    const double product = Pi * num;
    return product / 180;
}

}  // namespace numgo
