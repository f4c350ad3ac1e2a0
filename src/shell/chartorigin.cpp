// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/chartorigin.h"

#include "link/com232.h"
#include "live/chartbuffers.h"
#include "live/graphpanel.h"
#include "live/profile.h"
#include "shell/connectpanel.h"
#include "ui/panels.h"

#include <cstdio>
#include <cstring>

void DescribeChartOrigin(int panel, int ctrl, ChartOrigin* origin) {
    origin->oldestS = -1.0;
    origin->newestS = -1.0;
    if (panel == hDATAP && ctrl == DATAP_CHART_PROFILE) {
        origin->newestS = ProfileReadTime; // one piece, read at one time
    } else if (panel == hDATAP) {
        ChartFramesSpan(&origin->oldestS, &origin->newestS);
    } else if (panel == hGRAPHP) {
        origin->oldestS = GraphFirstSampleTime;
        origin->newestS = GraphLastSampleTime;
    }
    const char* ident = IdentShown; // escaped as everywhere the identification is shown
    origin->source[0] = '\0';
    if (ident[0] != '\0' && SensorId[0] != '\0')
        std::snprintf(origin->source, sizeof origin->source, "sensor %s, SENSOR ID %s", ident, SensorId);
    else if (ident[0] != '\0')
        std::snprintf(origin->source, sizeof origin->source, "sensor %s", ident);
    else if (SensorId[0] != '\0')
        std::snprintf(origin->source, sizeof origin->source, "SENSOR ID %s", SensorId);
}
