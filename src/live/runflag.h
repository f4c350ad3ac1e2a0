// The run flag of every long loop: a loop goes on while it is 1.
#pragma once

#include <cstdint>

extern uint16_t RunFlag;
