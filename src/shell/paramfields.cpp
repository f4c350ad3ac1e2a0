// Callbacks of the PARAP fields: each applies its rule on commit and explains
// itself on a right click.
#include "shell/helptexts.h"
#include "shell/panelrules.h"
#include "shell/statusline.h"
#include "ui/panels.h"
#include "ui/ui.h"

namespace {

constexpr uint16_t kMinProfileRangePercent = 25;
constexpr uint16_t kMinAnalogRangeUnits = 10;

constexpr const char* kProfileRangeNotice = " Notice:  \n The Profile range must be at least 25%.";
constexpr const char* kAnalogRangeNotice = "Notice:  \n Analog output range must be higher than 10 units.";

uint16_t FieldWord(int ctrl) {
    uint16_t value = 0;
    GetCtrlVal(hPARAP, ctrl, &value);
    return value;
}

// A range is too small when it is empty, reversed or narrower than minWidth.
bool RangeTooSmall(uint16_t begin, uint16_t end, uint16_t minWidth) {
    return begin >= end || end - begin < minWidth;
}

// What every parameter field does last: its help on a right click, and on a
// commit the marks of the fields that differ from what was last sent or read.
int FinishFieldEvent(int event, const char* callbackName) {
    if (event == EVENT_RIGHT_CLICK) ShowHelpText(callbackName);
    if (event == EVENT_COMMIT) MarkEditedParameters();
    return 0;
}

} // namespace

int CBF_EditPmode(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) {
        int pmode = 0;
        GetCtrlVal(hPARAP, PARAP_PMODE, &pmode);
        SetCtrlAttribute(hPARAP, PARAP_POWER, ATTR_DIMMED, pmode == 0 ? 0 : 1);
    }
    return FinishFieldEvent(event, "CBF_EditPmode");
}

int CBF_ProfileBegEnd(int, int, int event, int, int) {
    if (event == EVENT_COMMIT &&
        RangeTooSmall(FieldWord(PARAP_PROFILEBEGIN), FieldWord(PARAP_PROFILEEND), kMinProfileRangePercent))
        MessagePopup("INFO!", kProfileRangeNotice);
    return FinishFieldEvent(event, "CBF_ProfileBegEnd");
}

int CBF_AnaOutBegEnd(int, int, int event, int, int) {
    if (event == EVENT_COMMIT &&
        RangeTooSmall(FieldWord(PARAP_ANALOGBEGIN), FieldWord(PARAP_ANALOGEND), kMinAnalogRangeUnits))
        MessagePopup("INFO!", kAnalogRangeNotice);
    return FinishFieldEvent(event, "CBF_AnaOutBegEnd");
}

int CBF_EditMaxNo(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) {
        CheckMaxVec();
        ColourTeachRows();
    }
    return FinishFieldEvent(event, "CBF_EditMaxNo");
}

int CBF_EditDigitalOutmode(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) CheckMaxVec(); // the rows keep their colours
    return FinishFieldEvent(event, "CBF_EditDigitalOutmode");
}

int CBF_EditTrigger(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) ApplyTriggerView();
    return FinishFieldEvent(event, "CBF_EditTrigger");
}

int CBF_Evalmode(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) ApplyEvalModeView();
    return FinishFieldEvent(event, "CBF_Evalmode");
}

int CBF_ExternTeach(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) ApplyExternTeachView();
    return FinishFieldEvent(event, "CBF_ExternTeach");
}

// Fields whose values are only read with the parameter set.
int CBF_SlidePower(int, int, int event, int, int) {
    return FinishFieldEvent(event, "CBF_SlidePower");
}
int CBF_EditAverage(int, int, int event, int, int) {
    return FinishFieldEvent(event, "CBF_EditAverage");
}
int CBF_EditHold(int, int, int event, int, int) {
    return FinishFieldEvent(event, "CBF_EditHold");
}
int CBF_EditIntlim(int, int, int event, int, int) {
    return FinishFieldEvent(event, "CBF_EditIntlim");
}
int CBF_EditBias(int, int, int event, int, int) {
    return FinishFieldEvent(event, "CBF_EditBias");
}
int CBF_EditStTrsh(int, int, int event, int, int) {
    return FinishFieldEvent(event, "CBF_EditStTrsh");
}
