// Temporary stand-in for the frame codec until the link lands on main.
#include "link/frame.h"

#include <cmath>

uint16_t ParameterBlock[140];

uint16_t WordFromDouble(double value) {
    if (!std::isfinite(value)) return 0;
    double low = std::fmod(std::trunc(value), 65536.0);
    if (low < 0) low += 65536.0;
    return static_cast<uint16_t>(low);
}
