// SPDX-License-Identifier: GPL-3.0-or-later
// The callbacks of the monitor window and of the data recorder. The panels bind
// them by name (src/shell/callback_table.cpp).
#pragma once

// The monitor window (monitorcallbacks.cpp)
int CBF_MONITORP(int panel, int control, int event, int eventData1, int eventData2);
int CBF_ButtonStartMonitor(int panel, int control, int event, int eventData1, int eventData2);
int CBF_ButtonStopMonitor(int panel, int control, int event, int eventData1, int eventData2);
int CBF_ButtonMonitorReset(int panel, int control, int event, int eventData1, int eventData2);
int CBF_ButtonMonitorGfBig(int panel, int control, int event, int eventData1, int eventData2);
int CBF_ButtonMonitorVecBig(int panel, int control, int event, int eventData1, int eventData2);
int CBF_EditTrendValues(int panel, int control, int event, int eventData1, int eventData2);
int CBF_GraphMonitor(int panel, int control, int event, int eventData1, int eventData2);
int CBF_DispGfTrend(int panel, int control, int event, int eventData1, int eventData2);
int CBF_DispStdDev(int panel, int control, int event, int eventData1, int eventData2);
int CBF_DispBad(int panel, int control, int event, int eventData1, int eventData2);

// Control limits, capability, run rules and alarms of the monitor window (qualitycallbacks.cpp)
int CBF_GraphMovingRange(int panel, int control, int event, int eventData1, int eventData2);
int CBF_EditLimitParts(int panel, int control, int event, int eventData1, int eventData2);
int CBF_EditControlLimit(int panel, int control, int event, int eventData1, int eventData2);
int CBF_DispMrBar(int panel, int control, int event, int eventData1, int eventData2);
int CBF_ButtonFreezeLimits(int panel, int control, int event, int eventData1, int eventData2);
int CBF_ButtonResetLimits(int panel, int control, int event, int eventData1, int eventData2);
int CBF_ButtonSetLimits(int panel, int control, int event, int eventData1, int eventData2);
int CBF_SwitchRunRule(int panel, int control, int event, int eventData1, int eventData2);
int CBF_ButtonAcknowledgeAlarms(int panel, int control, int event, int eventData1, int eventData2);
int CBF_TextAlarms(int panel, int control, int event, int eventData1, int eventData2);

// The recorder panel and the RECORDER button (recordcallbacks.cpp)
int CBF_ButtonRecorder(int panel, int control, int event, int eventData1, int eventData2);
int CBF_EditSelectDataRec(int panel, int control, int event, int eventData1, int eventData2);
int CBF_EditRecFormat(int panel, int control, int event, int eventData1, int eventData2);
int CBF_EditInterval(int panel, int control, int event, int eventData1, int eventData2);
int CBF_EditRecVal(int panel, int control, int event, int eventData1, int eventData2);
int CBF_ButtonSelRecFile(int panel, int control, int event, int eventData1, int eventData2);
int CBF_ButtonStartRecord(int panel, int control, int event, int eventData1, int eventData2);
int CBF_ButtonStopRecord(int panel, int control, int event, int eventData1, int eventData2);
int CBF_ButtonStopTrigRec(int panel, int control, int event, int eventData1, int eventData2);
int CBF_ButtonStartTrigRec(int panel, int control, int event, int eventData1, int eventData2);
int CBF_ButtonManualRecord(int panel, int control, int event, int eventData1, int eventData2);
int CBF_DispRecFile(int panel, int control, int event, int eventData1, int eventData2);
int CBF_DispRecordTime(int panel, int control, int event, int eventData1, int eventData2);
int CBF_DispRecordedValues(int panel, int control, int event, int eventData1, int eventData2);
int CBF_DispRemaining(int panel, int control, int event, int eventData1, int eventData2);
