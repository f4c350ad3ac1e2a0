// Temporary stand-in for the frame codec until the link lands on main.
#pragma once

#include <cstdint>

extern uint16_t ParameterBlock[140];
uint16_t WordFromDouble(double value);
