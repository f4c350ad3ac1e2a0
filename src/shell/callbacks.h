// SPDX-License-Identifier: GPL-3.0-or-later
// Every callback the panels bind by name, and the table that binds them.
// Written by tools/gen_panels.py: each callback is declared in the header of
// the feature that defines it, and those headers are the ones included here.
#pragma once

#include "calib/calib_exchange.h"
#include "calib/calib_table.h"
#include "calib/power_search.h"
#include "live/live_callbacks.h"
#include "monrec/monrec_callbacks.h"
#include "shell/connectpanel.h"
#include "shell/mainwindow.h"
#include "shell/panelrules.h"
#include "shell/paramview.h"
#include "shell/plantlink.h"
#include "ui/ui.h"

extern const CallbackEntry kCallbackTable[];
extern const int kCallbackCount;
