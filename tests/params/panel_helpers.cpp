// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel_helpers.h"

#include <cstdio>
#include <cstdlib>

#include "app_fixture.h"
#include "shell/panelrules.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

int Field(int panel, int ctrl) {
    int v = -1;
    GetCtrlVal(panel, ctrl, &v);
    return v;
}

int Visible(int panel, int ctrl) {
    int v = -1;
    GetCtrlAttribute(panel, ctrl, ATTR_VISIBLE, &v);
    return v;
}

int Dimmed(int panel, int ctrl) {
    int v = -1;
    GetCtrlAttribute(panel, ctrl, ATTR_DIMMED, &v);
    return v;
}

int TriggerItems() {
    int n = -1;
    GetNumListItems(hPARAP, PARAP_TRIGGER, &n);
    return n;
}

std::string ColumnHeader(int column) {
    char text[64] = "";
    GetTableColumnAttribute(hTTP, TTP_TABLE, column, ATTR_LABEL_TEXT, text, sizeof text);
    return text;
}

int RowLabelColour(int row) {
    int colour = -1;
    GetTableRowAttribute(hTTP, TTP_TABLE, row, ATTR_LABEL_COLOR, &colour);
    return colour;
}

int MessagesShown(const char* title, const char* text) {
    int n = 0;
    for (const PopupRecord& p : UiTest_Popups())
        if (p.kind == "message" && p.title == title && p.text == text) ++n;
    return n;
}

int MessagesShown(const char* title) {
    int n = 0;
    for (const PopupRecord& p : UiTest_Popups())
        if (p.kind == "message" && p.title == title) ++n;
    return n;
}

bool ResetParameterPanels() {
    if (!EnsurePanelsLoaded()) return false;
    SetCtrlVal(hPARAP, PARAP_EXTERNTEACH, 0);
    ApplyExternTeachView();
    SetCtrlVal(hPARAP, PARAP_EVALMODE, 0);
    SetCtrlVal(hPARAP, PARAP_TRIGGER, 0);
    SetCtrlVal(hPARAP, PARAP_OUTMODE, kOutmodeBinary);
    SetCtrlVal(hPARAP, PARAP_MAXVEC, 3);
    SetCtrlVal(hPARAP, PARAP_PMODE, 0);
    // the start ranges: a commit of either field raises no range notice
    SetCtrlVal(hPARAP, PARAP_PROFILEBEGIN, 10);
    SetCtrlVal(hPARAP, PARAP_PROFILEEND, 90);
    SetCtrlVal(hPARAP, PARAP_ANALOGBEGIN, 0);
    SetCtrlVal(hPARAP, PARAP_ANALOGEND, 1000);
    ApplyEvalModeView();
    UiTest_ClearPopups();
    return true;
}

namespace {
const int kFieldCtrls[16] = {
    PARAP_POWER,  PARAP_PMODE,   PARAP_AVERAGE,      PARAP_EVALMODE,    PARAP_HOLD,        PARAP_INTLIM,
    PARAP_MAXVEC, PARAP_OUTMODE, PARAP_TRIGGER,      PARAP_EXTERNTEACH, PARAP_ANALOGBEGIN, PARAP_ANALOGEND,
    PARAP_BIAS,   PARAP_STTRSH,  PARAP_PROFILEBEGIN, PARAP_PROFILEEND,
};
} // namespace

PanelSnapshot TakePanelSnapshot() {
    PanelSnapshot s = {};
    for (int w = 0; w < 16; ++w)
        GetCtrlVal(hPARAP, kFieldCtrls[w], &s.fields[w]);
    for (int r = 0; r < 31; ++r)
        for (int c = 0; c < 4; ++c)
            GetTableCellVal(hTTP, TTP_TABLE, MakePoint(c + 1, r + 1), &s.cells[r][c]);
    s.triggerItems = TriggerItems();
    return s;
}

bool SameSnapshot(const PanelSnapshot& a, const PanelSnapshot& b) {
    for (int w = 0; w < 16; ++w)
        if (a.fields[w] != b.fields[w]) return false;
    for (int r = 0; r < 31; ++r)
        for (int c = 0; c < 4; ++c)
            if (a.cells[r][c] != b.cells[r][c]) return false;
    return a.triggerItems == b.triggerItems;
}

std::string ScratchDir() {
    static std::string dir;
    if (dir.empty()) {
        char tmpl[] = "/tmp/korvex-params-XXXXXX";
        const char* made = mkdtemp(tmpl);
        dir = made ? made : "/tmp";
    }
    return dir;
}

std::string ScratchFile(const char* name) {
    return ScratchDir() + "/" + name;
}

void WriteText(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

std::string ReadText(const std::string& path) {
    std::string text;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    std::fclose(f);
    return text;
}
