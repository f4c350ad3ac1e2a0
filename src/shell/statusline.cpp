#include "shell/statusline.h"

#include <cstdint>

#include "params/paramrange.h"
#include "params/params.h"
#include "shell/eventlog.h"
#include "shell/paramview.h"
#include "ui/panels.h"
#include "ui/ui.h"

namespace {

constexpr int kMarkBackground = 0xFFE27A; // an edited field that was not sent
constexpr int kMarkText = 0x0030B0;
constexpr int kShownTextBytes = 64;

uint16_t gTransferred[ParamWords]; // the words as last sent or read
int gHaveTransferred = 0;
int gMarked[ParamWords];
int gPlainBackground[ParamWords];
int gPlainText[ParamWords];
int gHavePlain = 0;

uint16_t ShownWord(int w) {
    uint16_t word = 0;
    char text[kShownTextBytes];
    ShownParameterWord(w, &word, text, sizeof text);
    return word;
}

void Mark(int w, int on) {
    if (!gHavePlain) {
        for (int i = 0; i < ParamWords; ++i) {
            GetCtrlAttribute(hPARAP, ParameterCtrl(i), ATTR_TEXT_BGCOLOR, &gPlainBackground[i]);
            GetCtrlAttribute(hPARAP, ParameterCtrl(i), ATTR_TEXT_COLOR, &gPlainText[i]);
        }
        gHavePlain = 1;
    }
    if (gMarked[w] == on) return;
    gMarked[w] = on;
    SetCtrlAttribute(hPARAP, ParameterCtrl(w), ATTR_TEXT_BGCOLOR, on ? kMarkBackground : gPlainBackground[w]);
    SetCtrlAttribute(hPARAP, ParameterCtrl(w), ATTR_TEXT_COLOR, on ? kMarkText : gPlainText[w]);
}

} // namespace

void ShowStatusLineUnlogged(const char* text) {
    char line[kStatusLineBytes + kEventLineBytes];
    const char* warning = EventLogWarning(); // kept until the log is written again
    Fmt(line, sizeof line, "%s %s%s%s", text, TimeStr(), warning[0] ? " | " : "", warning);
    SetCtrlVal(hMAINP, MAINP_STATUSLINE, line);
}

void ShowStatusLine(const char* text) {
    LogEvent(text); // what the status line says is what happened
    ShowStatusLineUnlogged(text);
}

void NoteParametersTransferred() {
    for (int w = 0; w < ParamWords; ++w) {
        gTransferred[w] = ShownWord(w);
        Mark(w, 0);
    }
    gHaveTransferred = 1;
}

void MarkEditedParameters() {
    if (!gHaveTransferred) NoteParametersTransferred(); // nothing sent or read yet: the start values
    for (int w = 0; w < ParamWords; ++w)
        Mark(w, ShownWord(w) != gTransferred[w] ? 1 : 0);
}

int ParameterFieldMarked(int w) {
    return w >= 0 && w < ParamWords ? gMarked[w] : 0;
}

int EditedFieldNames(char* out, size_t size) {
    if (size == 0) return 0;
    out[0] = '\0';
    int count = 0;
    size_t used = 0;
    for (int w = 0; w < ParamWords; ++w) {
        if (!gMarked[w]) continue;
        if (used < size)
            used += Fmt(out + used, size - used, count == 0 ? "%s" : ", %s", ParamRanges[w].name);
        ++count;
    }
    return count;
}
