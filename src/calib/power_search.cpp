// SPDX-License-Identifier: GPL-3.0-or-later
// Power search: ten passes of write power, settle, measure; then one
// long-averaged measurement whose channel values become the calibration factors.
#include "calib/power_search.h"

#include "calib/bestfit.h"
#include "calib/calib_exchange.h"
#include "calib/calib_state.h"
#include "calib/calib_waits.h"
#include "calib/search_steps.h"
#include "link/com232.h"
#include "link/frame.h"
#include "live/acquisition.h"
#include "live/dataframe.h"
#include "params/params.h"
#include "params/transfer.h"
#include "ui/childpanels.h"
#include "ui/panels.h"
#include "ui/ui.h"

#include <cstdio>

SavedParams SavedCalibParams = {};
uint16_t CalibrationSucceeded = 0;
uint16_t OtherSystemMode = 0;
uint16_t CalibParamsHeld = 0;

namespace {

constexpr uint16_t kSearchAverage = 4096; // scans averaged during the search
constexpr uint16_t kFinalAverage = 32768; // scans averaged for the calibration factors
constexpr uint16_t kOtherSystemAverage = 4096;

constexpr double kSettleS = 0.5;      // before every measurement of the search
constexpr double kFirstSettleS = 3.0; // before the first one
constexpr double kFinalSettleS = 3.0; // before the final measurement

constexpr int kButtonRunning = VAL_RED;
constexpr int kButtonIdle = VAL_LT_GRAY;

constexpr double kProgressStepS = 0.1; // the time left counts down in these steps
constexpr int kProgressTextSize = 24;

// Command 1 with the sixteen words, then its echo; the caller tests LinkOk.
void WriteParameters() {
    SendParameterWords();
    AwaitAcknowledge(kAckWholeRequest);
}

// One data request; 1 when the answer is complete and decoded.
int MeasureOnce() {
    BuildRequest(kCmdReadData, 0, 0, 0);
    DataTransaction();
    if (BytesOutstanding != 0) {
        LinkTimeout();
        return 0;
    }
    UnpackAnswerWords();
    DecodeDataAnswer();
    return 1;
}

// The pass (or the final measurement) and the seconds of settling still ahead, on CALIBP1.
void ShowSearchProgress(const char* step, double secondsLeft) {
    SetCtrlVal(hCALIBP1, CALIBP1_PASS, step);
    SetCtrlVal(hCALIBP1, CALIBP1_TIMELEFT, secondsLeft);
}

// Settling after the pass of index `pass` (0 to 9): the later passes and the final measurement.
double SettlingAfterPass(int32_t pass) {
    return (kSearchPasses - 1 - pass) * kSettleS + kFinalSettleS;
}

// Waits, processing events, until `seconds` have passed, counting the time
// left down on CALIBP1; `after` is the settling that follows this wait.
void SettleShowingProgress(const char* step, double seconds, double after) {
    const double start = Timer();
    for (;;) {
        const double left = seconds - (Timer() - start);
        if (left <= 0.0 || EndFlag) break; // the program ends: no more waiting
        ShowSearchProgress(step, left + after);
        CalibWaitProcessingEvents(left < kProgressStepS ? left : kProgressStepS);
    }
}

void RestoreSavedWords() {
    ParameterSet[PW_PMODE] = SavedCalibParams.pmode;
    ParameterSet[PW_AVERAGE] = SavedCalibParams.average;
    ParameterSet[PW_EVALMODE] = SavedCalibParams.evalMode;
    ParameterSet[PW_TRIGGER] = SavedCalibParams.trigger;
}

void ShowPower() {
    SetCtrlVal(hCALIBP1, CALIBP1_POWER, static_cast<int>(ParameterSet[PW_POWER]));
    SetCtrlVal(hPARAP, PARAP_POWER, static_cast<int>(ParameterSet[PW_POWER]));
}

void StartCalibration(int control, uint16_t reference) {
    CalibSetBusy(1);
    SetCtrlAttribute(hCALIBP1, control, ATTR_CMD_BUTTON_COLOR, kButtonRunning);
    RunPowerSearch();
    // However the search ended: no wait cursor, no progress left standing.
    SetWaitCursor(0);
    ShowSearchProgress("", 0.0);
    if (LinkOk == 1 && CalibrationSucceeded == 1) {
        SendCalibrationFactors(reference);
        if (LinkOk == 1) CalibShowStatusLine("Calibration factors were sent to the EEPROM");
        if (LinkOk == 1)
            MessagePopup("ATTENTION!",
                         " Calibration successful! \n Calibration factors were sent to the EEPROM of "
                         "the sensor. \n Press CALIBRATE TO OTHER SYSTEM to calibrate sensor to an "
                         "other system.");
    }
    SetCtrlAttribute(hCALIBP1, control, ATTR_CMD_BUTTON_COLOR, kButtonIdle);
    CalibSetBusy(0);
}

} // namespace

void RunPowerSearch() {
    CalibrationSucceeded = 0;
    if (!ConfirmPopup("START CALIBRATION!",
                      " Make sure that the sensor shines \n on the target with the right "
                      "reference! "))
        return;
    SetWaitCursor(1); // ended by the caller, whichever way the search ends

    ParameterSet[PW_PMODE] = PmodeStat;
    ParameterSet[PW_AVERAGE] = kSearchAverage;
    ParameterSet[PW_EVALMODE] = EvalGf;
    ParameterSet[PW_TRIGGER] = TriggerCont;
    PowerSearchState search;
    PowerSearchBegin(&search);
    ParameterSet[PW_POWER] = search.power;
    CalibShowParameterPanels();

    uint16_t level = 0;
    char step[kProgressTextSize];
    for (int32_t pass = 0; pass < kSearchPasses; ++pass) {
        const double settle = pass == 0 ? kFirstSettleS : kSettleS;
        std::snprintf(step, sizeof step, "%d OF %d", static_cast<int>(pass + 1),
                      static_cast<int>(kSearchPasses));
        ShowSearchProgress(step, settle + SettlingAfterPass(pass));
        WriteParameters();
        if (LinkOk == 0) return; // the time-out reaction has run; the search words stay
        SettleShowingProgress(step, settle, SettlingAfterPass(pass));
        if (!MeasureOnce()) return;

        SetCtrlVal(hDATAP, DATAP_CHDIR, static_cast<unsigned>(MeasuredValues.chDir));
        SetCtrlVal(hDATAP, DATAP_BAR_CHDIR, static_cast<unsigned>(MeasuredValues.chDir));
        SetCtrlVal(hDATAP, DATAP_CHREF, static_cast<unsigned>(MeasuredValues.chRef));
        SetCtrlVal(hDATAP, DATAP_BAR_CHREF, static_cast<unsigned>(MeasuredValues.chRef));
        ProcessSystemEvents();

        level = SearchLevel(MeasuredValues.chRef, MeasuredValues.chDir);
        PowerSearchAdvance(&search, level);
        ParameterSet[PW_POWER] = search.power;
        ShowPower();
    }

    if (SearchLevelAccepted(level)) {
        MeasureCalibrationFactors();
    } else {
        SetWaitCursor(0); // the operator reads the message with the normal cursor
        MessagePopup("ATTENTION!",
                     " Calibration can not be done. \n No proper power value can be find. \n Make "
                     "sure that sensor shines on the right reference \n Make sure that the optical "
                     "glasses are clean.");
        CalibrationSucceeded = 0;
    }

    // POWER keeps the value of the last pass.
    RestoreSavedWords();
    CalibShowParameterPanels();
    WriteParameters();
}

void MeasureCalibrationFactors() {
    const char step[] = "FINAL MEASUREMENT";
    ShowSearchProgress(step, kFinalSettleS);
    ParameterSet[PW_AVERAGE] = kFinalAverage;
    CalibShowParameterPanels();
    WriteParameters();
    if (LinkOk == 0) return;
    SettleShowingProgress(step, kFinalSettleS, 0.0);
    ShowSearchProgress(step, 0.0);
    if (!MeasureOnce()) return;
    SetCtrlVal(hDATAP, DATAP_CHDIR, static_cast<unsigned>(MeasuredValues.chDir));
    SetCtrlVal(hDATAP, DATAP_CHREF, static_cast<unsigned>(MeasuredValues.chRef));
    CalibrationSucceeded = 1;
}

void RestoreSavedCalibParams() {
    RestoreSavedWords();
    CalibShowParameterPanels();
    WriteParameters();
    DisplayPanel(hMAINP);
    HidePanel(hCALIBP3);
    HidePanel(hSCALEAXISP);
}

int CBF_ButtonCalibrate(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) {
        CalibrationSucceeded = 0;
        // Pressed again inside the calibration, the panels show the search's or
        // the other system's words, not the operator's: those saved stay.
        if (!CalibParamsHeld) {
            CalibReadParameterPanels();
            SavedCalibParams.pmode = ParameterSet[PW_PMODE];
            SavedCalibParams.average = ParameterSet[PW_AVERAGE];
            SavedCalibParams.evalMode = ParameterSet[PW_EVALMODE];
            SavedCalibParams.trigger = ParameterSet[PW_TRIGGER];
        }
        CalibShowChildPanel(CHILD_CALIBP1, CHILD_NO_RESTORE);
        CalibParamsHeld = 1;
    }
    return 0;
}

int CBF_ButtonStartCalibRef1(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) StartCalibration(CALIBP1_REF1, 1);
    return 0;
}

int CBF_ButtonStartCalibRef2(int, int, int event, int, int) {
    if (event == EVENT_COMMIT) StartCalibration(CALIBP1_REF2, 2);
    return 0;
}

int CBF_ButtonCalibToOtherSystem(int, int, int event, int, int) {
    if (event != EVENT_COMMIT) return 0;
    if (!ConfirmPopup("CONFIRM!", "Was CALIBRATION OK?")) return 0;
    DisplayPanel(hCALIBP2);
    DisplayPanel(hCALIBP3);
    HidePanel(hCALIBP1);
    OtherSystemMode = 1;

    ParameterSet[PW_PMODE] = PmodeDyn;
    ParameterSet[PW_AVERAGE] = kOtherSystemAverage;
    ParameterSet[PW_EVALMODE] = EvalGf;
    uint16_t trigger = 0;
    GetCtrlVal(hPARAP, PARAP_TRIGGER, &trigger);
    ParameterSet[PW_TRIGGER] = trigger == TriggerTwoRef ? TriggerTwoRef : TriggerCont;
    CalibShowParameterPanels();
    WriteParameters();
    // A new calculation is needed before calibration data can be sent.
    if (LinkOk == 1) CalibDataValid = 0;
    return 0;
}

int CBF_SlideRefPower(int, int, int, int, int) {
    return 0;
}

int CBF_CALIBP1(int, int, int, int, int) {
    return 0;
}
int CBF_CALIBP2(int, int, int, int, int) {
    return 0;
}
int CBF_CALIBP3(int, int, int, int, int) {
    return 0;
}
