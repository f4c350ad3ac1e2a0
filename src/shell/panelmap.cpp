// Which PARAP control feeds which parameter word, and the TTP table cells.
#include "params/paramrange.h"
#include "params/params.h"
#include "shell/paramview.h"
#include "ui/panels.h"
#include "ui/ui.h"

namespace {

// PARAP controls in the order of the parameter words.
const int kParamCtrls[ParamWords] = {
    PARAP_POWER,  PARAP_PMODE,   PARAP_AVERAGE,      PARAP_EVALMODE,    PARAP_HOLD,        PARAP_INTLIM,
    PARAP_MAXVEC, PARAP_OUTMODE, PARAP_TRIGGER,      PARAP_EXTERNTEACH, PARAP_ANALOGBEGIN, PARAP_ANALOGEND,
    PARAP_BIAS,   PARAP_STTRSH,  PARAP_PROFILEBEGIN, PARAP_PROFILEEND,
};

// Row r of the teach table is table row r+1, column c is table column c+1.
Point TeachCell(int row, int column) {
    return MakePoint(column + 1, row + 1);
}

} // namespace

void ReadParameterPanels() {
    for (int w = 0; w < ParamWords; ++w)
        GetCtrlVal(hPARAP, kParamCtrls[w], &ParameterSet[w]);
    for (int r = 0; r < TeachRows; ++r)
        for (int c = 0; c < TeachColumns; ++c)
            GetTableCellVal(hTTP, TTP_TABLE, TeachCell(r, c), &TeachTable[r][c]);
}

int ParameterCtrl(int w) {
    return w >= 0 && w < ParamWords ? kParamCtrls[w] : 0;
}

void ShownParameterWord(int w, uint16_t* word, char* text, size_t size) {
    *word = 0;
    GetCtrlVal(hPARAP, kParamCtrls[w], word);
    if (GetCtrlVal(hPARAP, kParamCtrls[w], text, size) < 0)
        Fmt(text, size, "%u", static_cast<unsigned>(*word));
}

void ShowParameterPanels() {
    for (int w = 0; w < ParamWords; ++w)
        SetCtrlVal(hPARAP, kParamCtrls[w], static_cast<int>(ParameterSet[w]));
    for (int r = 0; r < TeachRows; ++r)
        for (int c = 0; c < TeachColumns; ++c)
            SetTableCellVal(hTTP, TTP_TABLE, TeachCell(r, c), TeachTable[r][c]);
}

void ApplyParameterRanges() {
    for (int w = 0; w < ParamWords; ++w) {
        if (ParamRanges[w].codes != nullptr) continue; // a list: its items are its codes
        SetCtrlAttribute(hPARAP, kParamCtrls[w], ATTR_MIN_VALUE, static_cast<double>(ParamRanges[w].min));
        SetCtrlAttribute(hPARAP, kParamCtrls[w], ATTR_MAX_VALUE, static_cast<double>(ParamRanges[w].max));
    }
}
