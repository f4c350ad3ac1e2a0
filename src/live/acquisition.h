// SPDX-License-Identifier: GPL-3.0-or-later
// The GO loop and what other modules use of the live measurement: the last data
// frame, the chart buffers and the displays (the run flag is the link's).
#pragma once

#include <cstdint>

#include "link/com232.h" // RunFlag, the run flag of every long loop
#include "live/chartbuffers.h"
#include "live/dataframe.h"
#include "live/livedisplay.h"

// Requests, decodes, shows and charts one data frame per cycle until RunFlag
// is no longer 1. The cycle in progress always completes, pause included.
void RunAcquisition();
