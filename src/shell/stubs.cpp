// Placeholders of the callbacks not written yet: each does nothing and returns 0.
// The module that writes a callback deletes its line here.
#include "shell/callbacks.h"

// clang-format off
int CBF_ButtonGpClose(int, int, int, int, int) { return 0; }
int CBF_ButtonManualRecord(int, int, int, int, int) { return 0; }
int CBF_ButtonMonitorGfBig(int, int, int, int, int) { return 0; }
int CBF_ButtonMonitorReset(int, int, int, int, int) { return 0; }
int CBF_ButtonMonitorVecBig(int, int, int, int, int) { return 0; }
int CBF_ButtonProfile(int, int, int, int, int) { return 0; }
int CBF_ButtonRecorder(int, int, int, int, int) { return 0; }
int CBF_ButtonResetTable(int, int, int, int, int) { return 0; }
int CBF_ButtonSelRecFile(int, int, int, int, int) { return 0; }
int CBF_ButtonShowGraph(int, int, int, int, int) { return 0; }
int CBF_ButtonStartMonitor(int, int, int, int, int) { return 0; }
int CBF_ButtonStartRecord(int, int, int, int, int) { return 0; }
int CBF_ButtonStartTrigRec(int, int, int, int, int) { return 0; }
int CBF_ButtonStopMonitor(int, int, int, int, int) { return 0; }
int CBF_ButtonStopRecord(int, int, int, int, int) { return 0; }
int CBF_ButtonStopTrigRec(int, int, int, int, int) { return 0; }
int CBF_ButtonTeachDataTo(int, int, int, int, int) { return 0; }
int CBF_DispBad(int, int, int, int, int) { return 0; }
int CBF_DispGfTrend(int, int, int, int, int) { return 0; }
int CBF_DispRecFile(int, int, int, int, int) { return 0; }
int CBF_DispRecordTime(int, int, int, int, int) { return 0; }
int CBF_DispRecordedValues(int, int, int, int, int) { return 0; }
int CBF_DispRemaining(int, int, int, int, int) { return 0; }
int CBF_DispStdDev(int, int, int, int, int) { return 0; }
int CBF_EditInterval(int, int, int, int, int) { return 0; }
int CBF_EditNo(int, int, int, int, int) { return 0; }
int CBF_EditRecVal(int, int, int, int, int) { return 0; }
int CBF_EditSelectDataRec(int, int, int, int, int) { return 0; }
int CBF_EditSignal(int, int, int, int, int) { return 0; }
int CBF_EditTrendValues(int, int, int, int, int) { return 0; }
int CBF_GRAPHP(int, int, int, int, int) { return 0; }
int CBF_GraphMonitor(int, int, int, int, int) { return 0; }
int CBF_GraphProfile(int, int, int, int, int) { return 0; }
int CBF_MONITORP(int, int, int, int, int) { return 0; }
int CBF_PanelGraphGraph(int, int, int, int, int) { return 0; }
int CBF_RadioInc(int, int, int, int, int) { return 0; }
// clang-format on
