// SPDX-License-Identifier: GPL-3.0-or-later
// The view rules of PARAP and TTP. The view has no memory of its own: each
// operation recomputes it from the field values.
#include "shell/panelrules.h"

#include "live/livedisplay.h"
#include "params/params.h"
#include "ui/panels.h"
#include "ui/ui.h"

namespace {

constexpr int kDimmed = 1;
constexpr int kEnabled = 0;
constexpr int kShown = 1;
constexpr int kHidden = 0;

// Codes of the SOURCE selector of DATAP that the evaluation mode picks.
constexpr int kSourceSelectNorm = 0;
constexpr int kSourceSelectGf = 2;

constexpr int kActiveRowColour = VAL_DK_GREEN;
constexpr int kInactiveRowColour = VAL_RED;
constexpr int kDecimalsNormInt = 0;
constexpr int kDecimalsGf = 1; // GF teach values are tenths

constexpr int kTriggerFixedItems = 2; // CONT and SELF always exist

// The channel displays and bars that NORM/INT evaluation shows.
const int kChannelCtrls[] = {DATAP_CHREF,     DATAP_BAR_CHREF, DATAP_CHDIR,
                             DATAP_BAR_CHDIR, DATAP_CHDIF,     DATAP_BAR_CHDIF};

struct ListEntry {
    const char* label;
    int value;
};
// The external trigger entries, present while EXTERN TEACH is off.
const ListEntry kExternalTriggers[] = {
    {"EXT1", TRIGGER_EXT1}, {"EXT2", TRIGGER_EXT2},  {"EXT3", TRIGGER_EXT3},
    {"EXT4", TRIGGER_EXT4}, {"2 REF", TRIGGER_2REF},
};

// What each TRIGGER does to the other controls.
enum ExternTeachView { EXT_ENABLED, EXT_OFF_DIMMED };
enum MonitorView { MONITOR_HIDDEN, MONITOR_BY_EVALMODE };
struct TriggerView {
    ExternTeachView externTeach;
    int averageDimmed;
    int stTrshDimmed;
    int profileRangeDimmed;
    int profileShown; // PROFILE button and PP display of DATAP
    MonitorView monitor;
    int trigLedShown;
    int ref2Shown; // REF2 start of CALIBP1 and REF2 send of CALIBP3
};
const TriggerView kTriggerViews[] = {
    /* CONT  */ {EXT_ENABLED, kEnabled, kDimmed, kDimmed, kHidden, MONITOR_HIDDEN, kHidden, kHidden},
    /* SELF  */ {EXT_ENABLED, kDimmed, kEnabled, kEnabled, kShown, MONITOR_BY_EVALMODE, kShown, kHidden},
    /* EXT1  */ {EXT_OFF_DIMMED, kEnabled, kDimmed, kDimmed, kHidden, MONITOR_BY_EVALMODE, kShown, kHidden},
    /* EXT2  */ {EXT_OFF_DIMMED, kEnabled, kDimmed, kDimmed, kHidden, MONITOR_BY_EVALMODE, kShown, kHidden},
    /* EXT3  */ {EXT_OFF_DIMMED, kDimmed, kDimmed, kEnabled, kShown, MONITOR_BY_EVALMODE, kShown, kHidden},
    /* EXT4  */ {EXT_OFF_DIMMED, kEnabled, kDimmed, kDimmed, kHidden, MONITOR_BY_EVALMODE, kShown, kHidden},
    /* 2 REF */ {EXT_OFF_DIMMED, kEnabled, kDimmed, kDimmed, kHidden, MONITOR_HIDDEN, kShown, kShown},
};
constexpr int kTriggerViewCount = sizeof kTriggerViews / sizeof kTriggerViews[0];

// Column headers of the teach table.
const char* const kHeadersNormInt[TeachColumns] = {"NORM", "N TOL", "INT", "I TOL"};
const char* const kHeadersGfProfile[TeachColumns] = {"GF", "GF TOL", "PP TOL", ""};
const char* const kHeadersGf[TeachColumns] = {"GF", "GF TOL", "", ""};

constexpr const char* kMaxVecNotice =
    " ATTENTION! \n \n MAXVEC-No. IS TOO HIGH \n DECREASE MAXVEC-No. OR SWITCH TO OUTMODE=BINARY";

uint16_t FieldWord(int panel, int ctrl) {
    uint16_t value = 0;
    GetCtrlVal(panel, ctrl, &value);
    return value;
}

int FieldInt(int panel, int ctrl) {
    int value = 0;
    GetCtrlVal(panel, ctrl, &value);
    return value;
}

void SetDimmed(int panel, int ctrl, int dimmed) {
    SetCtrlAttribute(panel, ctrl, ATTR_DIMMED, dimmed);
}
void SetShown(int panel, int ctrl, int shown) {
    SetCtrlAttribute(panel, ctrl, ATTR_VISIBLE, shown);
}

void SetTeachDecimals(int decimals) {
    SetTableCellRangeAttribute(hTTP, TTP_TABLE, MakeRect(1, 1, TeachRows, TeachColumns), ATTR_PRECISION,
                               decimals);
}

// The POWER slider only sets the power in the static power mode.
void ApplyPowerModeView() {
    const int pmode = FieldInt(hPARAP, PARAP_PMODE);
    SetDimmed(hPARAP, PARAP_POWER, pmode == PmodeStat ? kEnabled : kDimmed);
}

} // namespace

int gViewedEvalMode = -1; // the EVALMODE the panels were last arranged for

int ViewedEvalMode() {
    return gViewedEvalMode >= 0 ? gViewedEvalMode : FieldInt(hPARAP, PARAP_EVALMODE);
}

void ApplyEvalModeView() {
    const int evalMode = FieldInt(hPARAP, PARAP_EVALMODE);
    gViewedEvalMode = evalMode;
    if (evalMode == EvalNormInt) {
        SetCtrlVal(hDATAP, DATAP_SOURCE, kSourceSelectNorm);
        SetDimmed(hPARAP, PARAP_INTLIM, kEnabled);
        SetDimmed(hPARAP, PARAP_BIAS, kDimmed);
        SetShown(hMAINP, MAINP_CALIBRATE, kHidden);
        for (int ctrl : kChannelCtrls)
            SetShown(hDATAP, ctrl, kShown);
        SetTeachDecimals(kDecimalsNormInt);
    } else if (evalMode == EvalGf) {
        SetCtrlVal(hDATAP, DATAP_SOURCE, kSourceSelectGf);
        SetDimmed(hPARAP, PARAP_INTLIM, kDimmed);
        SetDimmed(hPARAP, PARAP_BIAS, kEnabled);
        SetShown(hMAINP, MAINP_CALIBRATE, kShown);
        SetTeachDecimals(kDecimalsGf);
    }
    ApplyPowerModeView();
    ApplyExternTeachView();
    ApplyTriggerView();
    UpdateSourceView(); // the final say on the DATAP displays for the SOURCE just set
}

void ApplyExternTeachView() {
    const int externTeach = FieldInt(hPARAP, PARAP_EXTERNTEACH);
    int items = 0;
    if (externTeach == 0) {
        GetNumListItems(hPARAP, PARAP_TRIGGER, &items);
        if (items > kTriggerFixedItems) return;
        int index = kTriggerFixedItems;
        for (const ListEntry& e : kExternalTriggers)
            InsertListItem(hPARAP, PARAP_TRIGGER, index++, e.label, e.value);
    } else if (externTeach == 1) {
        // External teach uses the trigger input: only CONT and SELF remain.
        if (FieldInt(hPARAP, PARAP_TRIGGER) >= TRIGGER_EXT1) SetCtrlVal(hPARAP, PARAP_TRIGGER, TRIGGER_CONT);
        GetNumListItems(hPARAP, PARAP_TRIGGER, &items);
        if (items > kTriggerFixedItems) DeleteListItem(hPARAP, PARAP_TRIGGER, kTriggerFixedItems, -1);
    }
}

void ApplyTriggerView() {
    const int evalMode = FieldInt(hPARAP, PARAP_EVALMODE);
    const int trigger = FieldInt(hPARAP, PARAP_TRIGGER);
    if (trigger >= 0 && trigger < kTriggerViewCount) {
        const TriggerView& v = kTriggerViews[trigger];
        if (v.externTeach == EXT_OFF_DIMMED) {
            SetCtrlVal(hPARAP, PARAP_EXTERNTEACH, 0);
            SetDimmed(hPARAP, PARAP_EXTERNTEACH, kDimmed);
        } else {
            SetDimmed(hPARAP, PARAP_EXTERNTEACH, kEnabled);
        }
        SetDimmed(hPARAP, PARAP_AVERAGE, v.averageDimmed);
        SetDimmed(hPARAP, PARAP_STTRSH, v.stTrshDimmed);
        SetDimmed(hPARAP, PARAP_PROFILEBEGIN, v.profileRangeDimmed);
        SetDimmed(hPARAP, PARAP_PROFILEEND, v.profileRangeDimmed);
        SetShown(hDATAP, DATAP_PROFILE, v.profileShown);
        SetShown(hDATAP, DATAP_PP, v.profileShown);
        SetShown(hMAINP, MAINP_MONITOR, v.monitor == MONITOR_BY_EVALMODE && evalMode != EvalNormInt);
        SetShown(hDATAP, DATAP_TRIGLED, v.trigLedShown);
        SetShown(hCALIBP1, CALIBP1_REF2, v.ref2Shown);
        SetShown(hCALIBP3, CALIBP3_SENDREF2, v.ref2Shown);
    }
    ApplyTeachTableView();
}

void ApplyTeachTableView() {
    const int trigger = FieldInt(hPARAP, PARAP_TRIGGER);
    const int evalMode = FieldInt(hPARAP, PARAP_EVALMODE);
    const char* const* headers = nullptr;
    if (evalMode == EvalNormInt)
        headers = kHeadersNormInt;
    else if (evalMode == EvalGf)
        headers = (trigger == TRIGGER_SELF || trigger == TRIGGER_EXT3) ? kHeadersGfProfile : kHeadersGf;
    if (headers)
        for (int c = 0; c < TeachColumns; ++c)
            SetTableColumnAttribute(hTTP, TTP_TABLE, c + 1, ATTR_LABEL_TEXT, headers[c]);
    CheckMaxVec();
    ColourTeachRows();
}

void CheckMaxVec() {
    // Both fields are read afresh, so the notice always matches what the panel shows.
    const uint16_t maxVec = FieldWord(hPARAP, PARAP_MAXVEC);
    const int outmode = FieldInt(hPARAP, PARAP_OUTMODE);
    if (maxVec > MaxVectorsDirect && outmode != kOutmodeBinary) MessagePopup("INFO!", kMaxVecNotice);
}

void ColourTeachRows() {
    const uint16_t maxVec = FieldWord(hPARAP, PARAP_MAXVEC);
    for (int row = 1; row <= TeachRows; ++row)
        SetTableRowAttribute(hTTP, TTP_TABLE, row, ATTR_LABEL_COLOR,
                             row <= maxVec ? kActiveRowColour : kInactiveRowColour);
}
