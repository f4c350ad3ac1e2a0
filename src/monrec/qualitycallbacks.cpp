// SPDX-License-Identifier: GPL-3.0-or-later
// Callbacks of the monitor window's control limits, run rules and alarms.
#include "monrec/monrec_callbacks.h"
#include "monrec/quality.h"
#include "ui/panels.h"
#include "ui/ui.h"

namespace {
constexpr int kRuleCtrls[kRuleCount] = {MONITORP_RULE1, MONITORP_RULE2, MONITORP_RULE3, MONITORP_RULE4,
                                        MONITORP_RULE5};
} // namespace

int CBF_EditLimitParts(int, int, int event, int, int) {
    if (event == EVENT_COMMIT || event == EVENT_VAL_CHANGED) {
        int n = kLimitPartsDefault;
        GetCtrlVal(hMONITORP, MONITORP_LIMITPARTS, &n);
        if (n == LimitParts) return 0;
        LimitParts = n < kLimitPartsMin ? kLimitPartsMin : n > kLimitPartsMax ? kLimitPartsMax : n;
        SaveMonitorSettings();
        ShowQualityState(); // the parts learnt so far still count
    }
    return 0;
}

int CBF_SwitchRunRule(int, int control, int event, int, int) {
    if (event == EVENT_COMMIT || event == EVENT_VAL_CHANGED) {
        for (int r = 0; r < kRuleCount; ++r) {
            if (kRuleCtrls[r] != control) continue;
            int on = 1;
            GetCtrlVal(hMONITORP, control, &on);
            if ((on != 0) == (RuleEnabled[r] != 0)) return 0;
            RuleEnabled[r] = on != 0;
            SaveMonitorSettings();
        }
    }
    return 0;
}

int CBF_ButtonFreezeLimits(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) FreezeControlLimits();
    return 0;
}

int CBF_ButtonResetLimits(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) ResetControlLimits();
    return 0;
}

int CBF_ButtonSetLimits(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) SetTypedControlLimits();
    return 0;
}

int CBF_ButtonAcknowledgeAlarms(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) AcknowledgeAlarms();
    return 0;
}

// The typed limits take effect with SET TYPED; the other callbacks only show help.
int CBF_EditControlLimit(int, int, int, int, int) {
    return 0;
}
int CBF_GraphMovingRange(int, int, int, int, int) {
    return 0;
}
int CBF_DispMrBar(int, int, int, int, int) {
    return 0;
}
int CBF_TextAlarms(int, int, int, int, int) {
    return 0;
}
