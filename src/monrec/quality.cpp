// SPDX-License-Identifier: GPL-3.0-or-later
#include "monrec/quality.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>

#include "live/chartbuffers.h"
#include "monrec/monrec_program.h"
#include "ui/panels.h"
#include "ui/ui.h"

namespace {
constexpr int kPhaseLearning = 1;
constexpr int kPhaseFrozen = 2;
constexpr int kMaxMarks = kMonitorMaxScans; // marked parts kept: as many as a window shows
constexpr double kRangeAxisHeadroom = 1.15; // the MR chart's axis above its highest range or limit
constexpr double kRangeAxisLeast = 1.0;     // GF units: the MR chart's axis when all ranges are 0
constexpr int kAlarmColour = 0xFF6060;      // the open-alarm count while an alarm is open
constexpr int kNoAlarmColour = 0xF7F8FA;    // the displays' own background
constexpr int kSettingsLineMax = 64;
constexpr int kTextBytes = 128;
constexpr int kListBytes = kRuleCount * (kAlarmTextBytes + 2);
constexpr int kRuleCtrls[kRuleCount] = {MONITORP_RULE1, MONITORP_RULE2, MONITORP_RULE3, MONITORP_RULE4,
                                        MONITORP_RULE5};
constexpr const char* kRuleKeys[kRuleCount] = {"RULE1", "RULE2", "RULE3", "RULE4", "RULE5"};
constexpr const char* kLimitPartsKey = "LIMITPARTS";
constexpr const char* kNoValue = "\u2013"; // where too few parts give no number
const double kNoPoint = std::numeric_limits<double>::quiet_NaN();

const char* const kRuleTexts[kRuleCount] = {
    "1 PART BEYOND 3 SIGMA (OUTSIDE UCL / LCL)", "2 OF 3 PARTS BEYOND 2 SIGMA ON ONE SIDE",
    "4 OF 5 PARTS BEYOND 1 SIGMA ON ONE SIDE", "8 PARTS IN A ROW ON ONE SIDE OF CL",
    "PART OUTSIDE GF0 \u00B1 TOL"};

double LearnValues[kLimitPartsMax]; // the parts of phase 1, oldest first
double RuleParts[kRuleMemory];      // the last parts of phase 2, oldest first
int32_t RulePartCount = 0;
int LimitsTyped = 0;
uint32_t AppendedAtReset = 0; // GfHistoryAppended at the last RESET
uint32_t MarkAt[kMaxMarks];   // GfHistoryAppended of each marked part, oldest first
double MarkGf[kMaxMarks];
int MarkCount = 0;
double RangeWindow[kMonitorMaxScans];
double MarkX[kMaxMarks], MarkY[kMaxMarks];

void ShowLimitFields() {
    const bool in = MonitorPhase == kPhaseFrozen;
    SetCtrlVal(hMONITORP, MONITORP_UCL, in ? MonitorLimits.upper : 0.0);
    SetCtrlVal(hMONITORP, MONITORP_CL, in ? MonitorLimits.centre : 0.0);
    SetCtrlVal(hMONITORP, MONITORP_LCL, in ? MonitorLimits.lower : 0.0);
    SetCtrlVal(hMONITORP, MONITORP_MRBAR, in ? MonitorLimits.meanRange : 0.0);
}

void ShowPhase() {
    char text[kTextBytes];
    if (MonitorPhase == kPhaseLearning)
        Fmt(text, sizeof text, "PHASE 1: LEARNING %d OF %d PARTS", static_cast<int>(LearntParts),
            static_cast<int>(LimitParts));
    else if (LimitsTyped)
        Fmt(text, sizeof text, "PHASE 2: TYPED LIMITS IN FORCE");
    else
        Fmt(text, sizeof text, "PHASE 2: FROZEN, FROM %d PARTS", static_cast<int>(MonitorLimits.n));
    SetCtrlVal(hMONITORP, MONITORP_PHASE, text);
}

void ShowLimitLines() {
    const bool in = MonitorPhase == kPhaseFrozen;
    const ControlLimits& l = MonitorLimits;
    SetChartLimits(hMONITORP, MONITORP_CHART, in, l.centre, l.lower, l.upper, "CL",
                   "UCL / LCL (CL \u00B1 2.66 MR)");
    SetChartLimits(hMONITORP, MONITORP_MRCHART, in, l.meanRange, kNoPoint, l.rangeUpper, "MR BAR",
                   "UCL (3.267 MR)");
}

void LogLimits(const char* how) {
    char text[kTextBytes * 2];
    Fmt(text, sizeof text, "Monitor limits %s: CL %.3f, UCL %.3f, LCL %.3f, MR BAR %.3f", how,
        MonitorLimits.centre, MonitorLimits.upper, MonitorLimits.lower, MonitorLimits.meanRange);
    MonrecLogEvent(text);
}

void EnterPhase2(int typed, const char* how) {
    MonitorPhase = kPhaseFrozen;
    LimitsTyped = typed;
    RulePartCount = 0; // the rules judge the parts that come under these limits
    ShowLimitFields();
    ShowPhase();
    ShowLimitLines();
    LogLimits(how);
}

void ShowAlarms() {
    char count[kTextBytes];
    Fmt(count, sizeof count, "OPEN ALARMS: %d", OpenAlarmCount);
    SetCtrlVal(hMONITORP, MONITORP_ALARMCOUNT, count);
    SetCtrlAttribute(hMONITORP, MONITORP_ALARMCOUNT, ATTR_TEXT_BGCOLOR,
                     OpenAlarmCount > 0 ? kAlarmColour : kNoAlarmColour);
    char list[kListBytes] = "";
    int used = 0;
    for (int i = 0; i < OpenAlarmCount && used < static_cast<int>(sizeof list); ++i) {
        const MonitorAlarm& a = OpenAlarms[i];
        used += std::snprintf(list + used, sizeof list - used, "%sALARM %s part %d (GF %.1f): %s",
                              i ? "\n" : "", a.time, static_cast<int>(a.part), a.gf, RunRuleText(a.rule));
        if (a.parts > 1 && used < static_cast<int>(sizeof list))
            used += std::snprintf(list + used, sizeof list - used, "; %d parts, the last part %d at %s",
                                  static_cast<int>(a.parts), static_cast<int>(a.lastPart), a.lastTime);
    }
    ResetTextBox(hMONITORP, MONITORP_ALARMS, OpenAlarmCount > 0 ? list : "No open alarm.");
}

void RaiseAlarm(int rule, double gf) {
    const char* now = TimeStr();
    for (int i = 0; i < OpenAlarmCount; ++i) {
        MonitorAlarm& a = OpenAlarms[i];
        if (a.rule != rule) continue;
        ++a.parts;
        a.lastPart = MonitorPartNo;
        std::snprintf(a.lastTime, sizeof a.lastTime, "%s", now);
        return;
    }
    MonitorAlarm& a = OpenAlarms[OpenAlarmCount++];
    a.rule = rule;
    a.part = MonitorPartNo;
    a.gf = gf;
    a.parts = 1;
    a.lastPart = MonitorPartNo;
    std::snprintf(a.time, sizeof a.time, "%s", now);
    std::snprintf(a.lastTime, sizeof a.lastTime, "%s", now);
    char text[kAlarmTextBytes];
    Fmt(text, sizeof text, "Monitor alarm: %s at part %d, GF %.1f", RunRuleText(rule),
        static_cast<int>(a.part), gf);
    MonrecShowStatusLine(text); // the main window says it too, and the event log keeps it
}

void MarkPart(double gf) {
    if (MarkCount == kMaxMarks) {
        std::memmove(MarkAt, MarkAt + 1, sizeof MarkAt[0] * (kMaxMarks - 1));
        std::memmove(MarkGf, MarkGf + 1, sizeof MarkGf[0] * (kMaxMarks - 1));
        --MarkCount;
    }
    MarkAt[MarkCount] = GfHistoryAppended;
    MarkGf[MarkCount++] = gf;
}

void ShowCapability(const double* window, const MonitorStats& s, double gf0, double tol) {
    const uint32_t since = GfHistoryAppended - AppendedAtReset;
    char n[kTextBytes];
    const char* texts[4] = {kNoValue, kNoValue, kNoValue, kNoValue};
    char values[4][16];
    if (s.n < kCapabilityMinParts) {
        Fmt(n, sizeof n, "TOO FEW PARTS: A WINDOW OF %d, %d NEEDED", static_cast<int>(s.n),
            static_cast<int>(kCapabilityMinParts));
    } else if (since < static_cast<uint32_t>(s.n)) {
        Fmt(n, sizeof n, "TOO FEW PARTS: %u OF THE %d OF THE WINDOW", static_cast<unsigned>(since),
            static_cast<int>(s.n));
    } else {
        Capability c;
        ComputeCapability(s.n, s.mean, s.stdDev, MeanMovingRange(window, s.n), gf0 - tol, gf0 + tol, &c);
        if (!c.valid) {
            Fmt(n, sizeof n, tol > 0.0 ? "NO SPREAD IN THE %d PARTS" : "NO BAND: GF TOL IS 0 (%d PARTS)",
                static_cast<int>(s.n));
        } else {
            Fmt(n, sizeof n, "n = %d PARTS, BAND %.2f \u2013 %.2f", static_cast<int>(s.n), gf0 - tol,
                gf0 + tol);
            const double v[4] = {c.cp, c.cpk, c.pp, c.ppk};
            for (int i = 0; i < 4; ++i) {
                Fmt(values[i], sizeof values[i], "%.2f", v[i]);
                texts[i] = values[i];
            }
        }
    }
    SetCtrlVal(hMONITORP, MONITORP_CAP_CP, texts[0]);
    SetCtrlVal(hMONITORP, MONITORP_CAP_CPK, texts[1]);
    SetCtrlVal(hMONITORP, MONITORP_CAP_PP, texts[2]);
    SetCtrlVal(hMONITORP, MONITORP_CAP_PPK, texts[3]);
    SetCtrlVal(hMONITORP, MONITORP_CAP_N, n);
}

// The moving ranges of the window where both parts came since the last RESET.
void ShowRanges(const MonitorStats& s) {
    const uint32_t since = GfHistoryAppended - AppendedAtReset;
    const int32_t first = kMonitorMaxScans - s.n;
    double highest = MonitorPhase == kPhaseFrozen ? MonitorLimits.rangeUpper : 0.0;
    for (int32_t i = 0; i < s.n; ++i) {
        const int32_t at = first + i;
        const uint32_t age = static_cast<uint32_t>(kMonitorMaxScans - at); // 1 for the newest
        const bool measured = at >= 1 && age + 1 <= since;
        RangeWindow[i] = measured ? std::fabs(GfHistory[at] - GfHistory[at - 1]) : kNoPoint;
        if (measured && RangeWindow[i] > highest) highest = RangeWindow[i];
    }
    const double top = highest > 0.0 ? highest * kRangeAxisHeadroom : kRangeAxisLeast;
    SetAxisScalingMode(hMONITORP, MONITORP_MRCHART, VAL_LEFT_YAXIS, VAL_MANUAL, 0.0, top);
    SetCtrlAttribute(hMONITORP, MONITORP_MRCHART, ATTR_POINTS_PER_SCREEN, static_cast<int>(s.n));
    ClearStripChart(hMONITORP, MONITORP_MRCHART);
    PlotStripChart(hMONITORP, MONITORP_MRCHART, RangeWindow, s.n, 0, 0, VAL_DOUBLE);
}

void ShowMarks(const MonitorStats& s) {
    int count = 0;
    for (int i = 0; i < MarkCount; ++i) {
        const uint32_t age = GfHistoryAppended - MarkAt[i]; // 0 for the newest part
        if (age >= static_cast<uint32_t>(s.n)) continue;
        MarkX[count] = static_cast<double>(s.n - 1 - static_cast<int32_t>(age));
        MarkY[count++] = MarkGf[i];
    }
    SetChartMarks(hMONITORP, MONITORP_CHART, MarkX, MarkY, count, "ALARM");
}

bool ParseSetting(const char* line, const char* key, int* value) {
    const size_t n = std::strlen(key);
    if (std::strncmp(line, key, n) != 0 || line[n] != ' ') return false;
    char* end = nullptr;
    const long v = std::strtol(line + n + 1, &end, 10);
    if (end == line + n + 1 || *end != '\0') return false;
    *value = static_cast<int>(v);
    return true;
}

void ShowSettings() {
    SetCtrlVal(hMONITORP, MONITORP_LIMITPARTS, static_cast<double>(LimitParts));
    for (int r = 0; r < kRuleCount; ++r)
        SetCtrlVal(hMONITORP, kRuleCtrls[r], RuleEnabled[r]);
}
} // namespace

int MonitorPhase = kPhaseLearning;
ControlLimits MonitorLimits = {};
int32_t LimitParts = kLimitPartsDefault;
int32_t LearntParts = 0;
int RuleEnabled[kRuleCount] = {1, 1, 1, 1, 1};
int32_t MonitorPartNo = 0;
MonitorAlarm OpenAlarms[kRuleCount];
int OpenAlarmCount = 0;
char MonitorSettingsPath[kPathBufferBytes];
void (*MonitorAlarmsReaction)() = nullptr;

const char* RunRuleText(int rule) {
    return rule >= 0 && rule < kRuleCount ? kRuleTexts[rule] : "";
}

int LoadMonitorSettings() {
    LimitParts = kLimitPartsDefault;
    for (int& on : RuleEnabled)
        on = 1;
    int result = 0;
    const int file =
        MonitorSettingsPath[0] ? OpenFile(MonitorSettingsPath, VAL_READ_ONLY, VAL_OPEN_AS_IS, VAL_ASCII) : -1;
    if (file >= 0) {
        int32_t parts = kLimitPartsDefault;
        int rules[kRuleCount] = {1, 1, 1, 1, 1};
        bool good = true;
        int seen = 0;
        char line[kSettingsLineMax + 1];
        int got = 0;
        while ((got = ReadLine(file, line, kSettingsLineMax)) >= 0) {
            if (got == 0) continue;
            int v = 0;
            bool known = false;
            if (ParseSetting(line, kLimitPartsKey, &v)) {
                known = v >= kLimitPartsMin && v <= kLimitPartsMax;
                parts = v;
            }
            for (int r = 0; r < kRuleCount && !known; ++r)
                if (ParseSetting(line, kRuleKeys[r], &v) && (v == 0 || v == 1)) {
                    rules[r] = v;
                    known = true;
                }
            good = good && known;
            ++seen;
        }
        CloseFile(file);
        if (good && got == -1 && seen > 0) {
            LimitParts = parts;
            for (int r = 0; r < kRuleCount; ++r)
                RuleEnabled[r] = rules[r];
            result = 1;
        } else {
            result = -1;
            char said[kTextBytes * 5];
            Fmt(said, sizeof said,
                "Monitor settings could not be read from MonitorQuality.cfg! \n%s \n"
                "The file is empty or damaged. \n"
                "All run rules are on and limits are learnt from %d parts; \n"
                "the file is kept until a rule or that number is changed.",
                MonitorSettingsPath, static_cast<int>(kLimitPartsDefault));
            MessagePopup("ATTENTION!", said);
        }
    }
    ShowSettings();
    ShowPhase();
    return result;
}

int SaveMonitorSettings() {
    if (MonitorSettingsPath[0] == '\0') return 0;
    char text[kTextBytes * 2];
    int used = std::snprintf(text, sizeof text, "%s %d\r\n", kLimitPartsKey, static_cast<int>(LimitParts));
    for (int r = 0; r < kRuleCount; ++r)
        used += std::snprintf(text + used, sizeof text - used, "%s %d\r\n", kRuleKeys[r], RuleEnabled[r]);
    if (WriteWholeFile(MonitorSettingsPath, text, used) == 0) return 1;
    char said[kTextBytes * 3];
    Fmt(said, sizeof said,
        " The monitor settings cannot be written to \n %s. \n They hold until the program ends.",
        MonitorSettingsPath);
    MessagePopup("ATTENTION!", said);
    return 0;
}

void BeginQualityRun() {
    if (MonitorPhase == kPhaseLearning) LearntParts = 0;
    ShowQualityState();
}

void ShowQualityState() {
    ShowPhase();
    ShowLimitLines();
    ShowAlarms();
}

void TakeQualityPart(double gf) {
    ++MonitorPartNo;
    double gf0 = 0.0, tol = 0.0;
    GetTableCellVal(hTTP, TTP_TABLE, MakePoint(1, 1), &gf0);
    GetTableCellVal(hTTP, TTP_TABLE, MakePoint(2, 1), &tol);
    uint32_t fired = 0;
    if (MonitorPhase == kPhaseLearning) {
        fired = FiringRules(&gf, 1, nullptr, gf0, tol, RuleEnabled);
        if (LearntParts < kLimitPartsMax) LearnValues[LearntParts++] = gf;
        if (LearntParts >= LimitParts && LearnControlLimits(LearnValues, LearntParts, &MonitorLimits)) {
            char how[kTextBytes];
            Fmt(how, sizeof how, "learnt from %d parts", static_cast<int>(LearntParts));
            EnterPhase2(0, how);
        } else {
            ShowPhase();
        }
    } else {
        if (RulePartCount == kRuleMemory) {
            std::memmove(RuleParts, RuleParts + 1, sizeof RuleParts[0] * (kRuleMemory - 1));
            --RulePartCount;
        }
        RuleParts[RulePartCount++] = gf;
        fired = FiringRules(RuleParts, RulePartCount, &MonitorLimits, gf0, tol, RuleEnabled);
    }
    if (fired == 0) return;
    for (int r = 0; r < kRuleCount; ++r)
        if (fired & (1u << r)) RaiseAlarm(r, gf);
    MarkPart(gf);
    ShowAlarms();
    MonitorAlarmsChanged();
}

void ShowQuality(const double* window, const MonitorStats& stats, double gf0, double tol) {
    ShowLimitLines();
    ShowRanges(stats);
    ShowCapability(window, stats, gf0, tol);
    ShowMarks(stats);
}

void ResetQualityChart() {
    AppendedAtReset = GfHistoryAppended;
    MonitorPartNo = 0;
    RulePartCount = 0; // the rules look back no further than the trend shows
    MarkCount = 0;
    SetChartMarks(hMONITORP, MONITORP_CHART, MarkX, MarkY, 0, "ALARM");
    ClearStripChart(hMONITORP, MONITORP_MRCHART);
    for (int ctrl : {MONITORP_CAP_CP, MONITORP_CAP_CPK, MONITORP_CAP_PP, MONITORP_CAP_PPK})
        SetCtrlVal(hMONITORP, ctrl, kNoValue);
    SetCtrlVal(hMONITORP, MONITORP_CAP_N, "TOO FEW PARTS: NONE SINCE RESET");
}

void ResetControlLimits() {
    MonitorPhase = kPhaseLearning;
    LimitsTyped = 0;
    LearntParts = 0;
    RulePartCount = 0;
    ShowLimitFields();
    ShowPhase();
    ShowLimitLines();
    char text[kTextBytes];
    Fmt(text, sizeof text, "Monitor limits reset: learnt anew from the next %d parts",
        static_cast<int>(LimitParts));
    MonrecLogEvent(text);
}

int FreezeControlLimits() {
    if (MonitorPhase == kPhaseFrozen) {
        MessagePopup("INFO!", " The limits are frozen already. \n RESET LIMITS learns them anew.");
        return 0;
    }
    if (!LearnControlLimits(LearnValues, LearntParts, &MonitorLimits)) {
        MessagePopup("ATTENTION!",
                     " At least 2 parts are needed to freeze the limits. \n They are learnt from the "
                     "parts after START.");
        return 0;
    }
    char how[kTextBytes];
    Fmt(how, sizeof how, "frozen from %d parts", static_cast<int>(LearntParts));
    EnterPhase2(0, how);
    return 1;
}

int SetTypedControlLimits() {
    double upper = 0.0, centre = 0.0, lower = 0.0;
    GetCtrlVal(hMONITORP, MONITORP_UCL, &upper);
    GetCtrlVal(hMONITORP, MONITORP_CL, &centre);
    GetCtrlVal(hMONITORP, MONITORP_LCL, &lower);
    ControlLimits typed;
    if (!TypedControlLimits(lower, centre, upper, &typed)) {
        MessagePopup("ATTENTION!", " Typed limits must lie LCL < CL < UCL. \n The limits in force stay.");
        ShowLimitFields();
        return 0;
    }
    MonitorLimits = typed;
    EnterPhase2(1, "typed");
    return 1;
}

void AcknowledgeAlarms() {
    for (int i = 0; i < OpenAlarmCount; ++i) {
        const MonitorAlarm& a = OpenAlarms[i];
        char text[kAlarmTextBytes];
        Fmt(text, sizeof text, "Monitor alarm acknowledged: %s, raised %s at part %d, %d parts",
            RunRuleText(a.rule), a.time, static_cast<int>(a.part), static_cast<int>(a.parts));
        MonrecShowStatusLine(text);
    }
    const bool any = OpenAlarmCount > 0;
    OpenAlarmCount = 0;
    ShowAlarms();
    if (any) MonitorAlarmsChanged();
}

void MonitorAlarmsChanged() {
    if (MonitorAlarmsReaction != nullptr) MonitorAlarmsReaction();
}
