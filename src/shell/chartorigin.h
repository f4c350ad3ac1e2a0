// SPDX-License-Identifier: GPL-3.0-or-later
// What an exported chart says about its values: when they were measured and by
// which sensor.
#pragma once

#include "ui/ui.h"

// The program's reader of a chart's origin, installed with the program's reactions.
void DescribeChartOrigin(int panel, int ctrl, ChartOrigin* origin);
