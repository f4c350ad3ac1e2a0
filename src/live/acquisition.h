// The GO loop and what other modules use of the live measurement: the run flag
// of every long loop, the last data frame, the chart buffers and the displays.
#pragma once

#include <cstdint>

#include "live/chartbuffers.h"
#include "live/dataframe.h"
#include "live/livedisplay.h"

// A long loop (GO, records, monitor) goes on while this is 1. 0 at start;
// STOP, the link's time-out reaction and every other transfer clear it.
extern uint16_t RunFlag;

// 1 once the operator has closed the main window: every wait ends at once and
// nothing more is sent, so the program ends without finishing what ran.
extern uint16_t EndFlag;

// Requests, decodes, shows and charts one data frame per cycle until RunFlag
// is no longer 1. The cycle in progress always completes, pause included.
void RunAcquisition();
