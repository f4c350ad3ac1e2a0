// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/acquisition.h"
#include "live/live_callbacks.h"

#include "ui/ui.h"

int CBF_ButtonStop(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) RunFlag = 0;
    return 0;
}
