// SPDX-License-Identifier: GPL-3.0-or-later
// The showing step of every data answer: displays, big displays, teach band, buffers.
#include "link/frame.h"
#include "live/chartbuffers.h"
#include "live/dataframe.h"
#include "live/livedisplay.h"
#include "live/source.h"
#include "live/teachband.h"
#include "ui/panels.h"
#include "ui/ui.h"

namespace {
constexpr int kNoVectorColour = VAL_RED; // big GF background while no teach row is recognised
constexpr int kVectorColour = VAL_GREEN;

// The row chosen in No.: of the teach table (rows count from 1: row r holds vector r-1).
void ReadTaughtRow(double* cells) {
    uint16_t vector = 0;
    GetCtrlVal(hTTP, TTP_NO, &vector);
    for (int c = 0; c < TeachColumns; ++c) {
        cells[c] = 0.0; // a row outside the table leaves no band
        GetTableCellVal(hTTP, TTP_TABLE, MakePoint(c + 1, vector + 1), &cells[c]);
    }
}
} // namespace

void ShowDataFrame() {
    const MeasuredFrame& m = MeasuredValues;
    TeachBand = TeachBandLimits{};

    SetCtrlVal(hDATAP, DATAP_BAR_CHREF, static_cast<unsigned>(m.chRef));
    SetCtrlVal(hDATAP, DATAP_CHREF, static_cast<unsigned>(m.chRef));
    SetCtrlVal(hDATAP, DATAP_BAR_CHDIR, static_cast<unsigned>(m.chDir));
    SetCtrlVal(hDATAP, DATAP_CHDIR, static_cast<unsigned>(m.chDir));
    SetCtrlVal(hDATAP, DATAP_BAR_CHDIF, static_cast<unsigned>(m.chDif));
    SetCtrlVal(hDATAP, DATAP_CHDIF, static_cast<unsigned>(m.chDif));
    SetCtrlVal(hDATAP, DATAP_NORM, static_cast<unsigned>(m.norm));
    SetCtrlVal(hDATAP, DATAP_INT, static_cast<unsigned>(m.intensity));
    SetCtrlVal(hDATAP, DATAP_GF, m.gf);
    SetCtrlVal(hGFPANEL, GFPANEL_GF, m.gf);
    SetCtrlVal(hCALIBP2, CALIBP2_GFRAW, m.gfRaw);
    SetCtrlVal(hDATAP, DATAP_VEC, static_cast<unsigned>(m.vectorNo));
    SetCtrlVal(hVECPANEL, VECPANEL_VEC, static_cast<unsigned>(m.vectorNo));
    SetCtrlVal(hDATAP, DATAP_TEMP, static_cast<unsigned>(m.temp));
    SetCtrlVal(hDATAP, DATAP_PP, m.pp);
    SetCtrlVal(hDATAP, DATAP_TRIGLED, m.trigState != 0 ? 1 : 0);

    SetCtrlAttribute(hGFPANEL, GFPANEL_GF, ATTR_TEXT_BGCOLOR,
                     m.vectorNo == kNoVector ? kNoVectorColour : kVectorColour);

    int source = kSourceNorm;
    GetCtrlVal(hDATAP, DATAP_SOURCE, &source);
    if (source == kSourceNorm || source == kSourceInt || source == kSourceGf) {
        double cells[TeachColumns];
        ReadTaughtRow(cells);
        ComputeTeachBand(source, cells, &TeachBand);
    }

    AppendChartFrame();
    NoteLiveFrame(); // the values are new: drawn in their colours again
    HandFrameToConsumers(m);
}
