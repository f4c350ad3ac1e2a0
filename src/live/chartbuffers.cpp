#include "live/chartbuffers.h"

#include "live/dataframe.h"
#include "live/teachband.h"
#include "ui/ui.h"

namespace {
constexpr int kNewestTriple = kChartBufferLen - kChartTraces; // 297
} // namespace

double RawChartBuffer[kChartBufferLen] = {};
double NormChartBuffer[kChartBufferLen] = {};
double IntChartBuffer[kChartBufferLen] = {};
double GfChartBuffer[kChartBufferLen] = {};
double GfHistory[kGfHistoryLen] = {};

void AppendTriple(double* buffer, double first, double second, double third) {
    Shift(buffer, kChartBufferLen, -kChartTraces, buffer);
    buffer[kNewestTriple] = first;
    buffer[kNewestTriple + 1] = second;
    buffer[kNewestTriple + 2] = third;
}

void AppendGfHistory(double gf) {
    Shift(GfHistory, kGfHistoryLen, -1, GfHistory);
    GfHistory[kGfHistoryLen - 1] = gf;
}

void AppendChartFrame() {
    const MeasuredFrame& m = MeasuredValues;
    const TeachBandLimits& b = TeachBand;
    AppendTriple(RawChartBuffer, m.chRef, m.chDir, m.chDif);
    AppendTriple(NormChartBuffer, m.norm, b.normUpper, b.normLower);
    AppendTriple(IntChartBuffer, m.intensity, b.intUpper, b.intLower);
    AppendTriple(GfChartBuffer, m.gf, b.gfUpper, b.gfLower);
    AppendGfHistory(m.gf);
}
