#include "panel_helpers.h"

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
    ApplyEvalModeView();
    UiTest_ClearPopups();
    return true;
}
