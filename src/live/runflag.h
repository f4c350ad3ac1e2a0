// The run flag of every long loop; it lives with the GO loop (live/acquisition.h).
#pragma once

#include "live/acquisition.h"
