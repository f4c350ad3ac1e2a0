// Stand-in until the calibration module provides its state; delete with it.
#include "calib/calib_state.h"

uint16_t OtherSystemMode = 0;

void RestoreSavedCalibParams() {}
