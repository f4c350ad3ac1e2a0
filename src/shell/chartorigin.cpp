#include "shell/chartorigin.h"

#include "link/com232.h"
#include "live/chartbuffers.h"
#include "live/graphpanel.h"
#include "live/profile.h"
#include "shell/connectpanel.h"
#include "ui/panels.h"

#include <cstdio>
#include <cstring>

namespace {
constexpr char kUnprintable = '?'; // a byte of the identification that is no text

// The identification as text: a byte that is not printable shows as '?'.
void PrintableIdent(char* out, size_t size) {
    size_t n = 0;
    for (size_t i = 0; i < sizeof IdentText && IdentText[i] != '\0' && n + 1 < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(IdentText[i]);
        out[n++] = c >= 0x20 && c < 0x7F ? static_cast<char>(c) : kUnprintable;
    }
    out[n] = '\0';
}
} // namespace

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
    char ident[kIdentTextBytes];
    PrintableIdent(ident, sizeof ident);
    origin->source[0] = '\0';
    if (ident[0] != '\0' && SensorId[0] != '\0')
        std::snprintf(origin->source, sizeof origin->source, "sensor %s, SENSOR ID %s", ident, SensorId);
    else if (ident[0] != '\0')
        std::snprintf(origin->source, sizeof origin->source, "sensor %s", ident);
    else if (SensorId[0] != '\0')
        std::snprintf(origin->source, sizeof origin->source, "SENSOR ID %s", SensorId);
}
