// SPDX-License-Identifier: GPL-3.0-or-later
// Quality control in the monitor window: control limits learnt from the first
// parts of a run and then frozen (phase 1 / phase 2), the individuals and
// moving-range chart, the capability of the window against teach row 1, the
// run rules and the alarms they raise, which stay until acknowledged.
#pragma once

#include <cstdint>

#include "link/connect.h" // kPathBufferBytes
#include "monrec/monitorstats.h"
#include "monrec/spc.h"

constexpr int32_t kLimitPartsMin = 20; // parts the limits are learnt from
constexpr int32_t kLimitPartsMax = 1000;
constexpr int32_t kLimitPartsDefault = 25;
constexpr int32_t kCapabilityMinParts = 20; // fewer say so instead of a number
constexpr int kAlarmTextBytes = 160;

// 1: the limits are being learnt from the parts as they come; 2: limits in force.
extern int MonitorPhase;
extern ControlLimits MonitorLimits; // valid in phase 2
extern int32_t LimitParts;          // N: parts to learn from, 20..1000
extern int32_t LearntParts;         // parts taken so far in phase 1
extern int RuleEnabled[kRuleCount]; // the run rules the operator switched on
extern int32_t MonitorPartNo;       // parts the monitor took since its last RESET

struct MonitorAlarm {
    int rule;
    int32_t part;     // the part that raised it
    double gf;        // its GF
    char time[16];    // HH:MM:SS when raised
    int32_t parts;    // parts that fired the rule while it was open, the first included
    int32_t lastPart; // the last of them
    char lastTime[16];
};
// One open alarm per rule: a rule that fires again while its alarm is open
// counts on that alarm, so a drifting line does not bury the list.
extern MonitorAlarm OpenAlarms[kRuleCount];
extern int OpenAlarmCount;

// The settings file of the rules and N in the data folder (MonitorQuality.cfg).
extern char MonitorSettingsPath[kPathBufferBytes];
// Reads it into LimitParts and RuleEnabled and shows them. 1 read, 0 no file
// (the defaults), -1 a file that could not be read (the defaults; it stays as it is).
int LoadMonitorSettings();
// Writes it whole; says so when that fails. 1 written, 0 not.
int SaveMonitorSettings();

// The words of a rule as the alarm list and the event log say it.
const char* RunRuleText(int rule);

// At START: in phase 1 the limits are learnt from the first N parts of this run.
void BeginQualityRun();
// The phase, the limit lines and the open alarms as they are now.
void ShowQualityState();
// One new part (its GF already appended to GfHistory): learn, or judge it by
// the rules and raise the alarms they fire.
void TakeQualityPart(double gf);
// The limits, MR chart, capability and marks over the window the trend shows.
void ShowQuality(const double* window, const MonitorStats& stats, double gf0, double tol);
// The monitor's RESET: marks, MR chart and part numbers start anew; limits and
// open alarms stay.
void ResetQualityChart();

// RESET LIMITS: back to phase 1, learning from the next N parts.
void ResetControlLimits();
// FREEZE: the limits from the parts learnt so far. 1, or 0 when fewer than two (said).
int FreezeControlLimits();
// SET TYPED: the limits typed into UCL, CL and LCL. 1, or 0 when they do not
// lie LCL < CL < UCL (said).
int SetTypedControlLimits();
// ACKNOWLEDGE: every open alarm is closed, each with its line in the event log.
void AcknowledgeAlarms();

// The alarms' one way out to the plant: called after every change of the
// open alarms (raised, repeated, acknowledged). The plant link, once the
// program has one, installs the reaction and publishes from OpenAlarms and
// OpenAlarmCount: MQTT PREFIX/alarm, retained while an alarm is open and
// cleared when none is, and a Modbus discrete input that is 1 while
// OpenAlarmCount > 0. Without it (null) nothing leaves the program.
extern void (*MonitorAlarmsReaction)();
void MonitorAlarmsChanged();
