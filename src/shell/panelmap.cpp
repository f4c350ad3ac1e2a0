// SPDX-License-Identifier: GPL-3.0-or-later
// Which PARAP control feeds which parameter word, and the TTP table cells.
#include <cstring>

#include "params/paramrange.h"
#include "params/params.h"
#include "shell/paramview.h"
#include "ui/panels.h"
#include "ui/ui.h"

namespace {

// The PARAP control whose widget has this object name; 0 when PARAP has none.
int ParapCtrlNamed(const char* objectName) {
    for (int i = 0; i < kCtrlDefCount; ++i)
        if (kCtrlDefs[i].panelRes == PARAP && std::strcmp(kCtrlDefs[i].objectName, objectName) == 0)
            return kCtrlDefs[i].id;
    return 0;
}

struct ParamCtrlList {
    int ctrl[ParamWords];
};

// The controls the parameter table names, in the order of the parameter words;
// looked up once.
const ParamCtrlList& ParamCtrls() {
    static const ParamCtrlList list = [] {
        ParamCtrlList l{};
        for (int w = 0; w < ParamWords; ++w)
            l.ctrl[w] = ParapCtrlNamed(ParamRanges[w].control);
        return l;
    }();
    return list;
}

// Row r of the teach table is table row r+1, column c is table column c+1.
Point TeachCell(int row, int column) {
    return MakePoint(column + 1, row + 1);
}

} // namespace

void ReadParameterPanels() {
    for (int w = 0; w < ParamWords; ++w)
        GetCtrlVal(hPARAP, ParameterCtrl(w), &ParameterSet[w]);
    for (int r = 0; r < TeachRows; ++r)
        for (int c = 0; c < TeachColumns; ++c)
            GetTableCellVal(hTTP, TTP_TABLE, TeachCell(r, c), &TeachTable[r][c]);
}

int ParameterCtrl(int w) {
    return w >= 0 && w < ParamWords ? ParamCtrls().ctrl[w] : 0;
}

void ShownParameterWord(int w, uint16_t* word, char* text, size_t size) {
    *word = 0;
    GetCtrlVal(hPARAP, ParameterCtrl(w), word);
    if (GetCtrlVal(hPARAP, ParameterCtrl(w), text, size) < 0)
        Fmt(text, size, "%u", static_cast<unsigned>(*word));
}

void ShowParameterPanels() {
    for (int w = 0; w < ParamWords; ++w)
        SetCtrlVal(hPARAP, ParameterCtrl(w), static_cast<int>(ParameterSet[w]));
    for (int r = 0; r < TeachRows; ++r)
        for (int c = 0; c < TeachColumns; ++c)
            SetTableCellVal(hTTP, TTP_TABLE, TeachCell(r, c), TeachTable[r][c]);
}

void ApplyParameterRanges() {
    for (int w = 0; w < ParamWords; ++w) {
        if (ParamRanges[w].codes != nullptr) continue; // a list: its items are its codes
        SetCtrlAttribute(hPARAP, ParameterCtrl(w), ATTR_MIN_VALUE, static_cast<double>(ParamRanges[w].min));
        SetCtrlAttribute(hPARAP, ParameterCtrl(w), ATTR_MAX_VALUE, static_cast<double>(ParamRanges[w].max));
    }
}
