/*
 * Turns degrees into radians; 90 gives about 1.5708, and the sign is kept.
 */
#include "numeric/math.h"

namespace numeric {

double Deg2Rad(double num) {
    const double product = Pi * num;
    return product / 180;
}

}  // namespace numeric
