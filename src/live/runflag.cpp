#include "live/runflag.h"

uint16_t RunFlag = 0;
