// SPDX-License-Identifier: GPL-3.0-or-later
// The REF1 and REF2 send buttons of CALIBP3: recalculate, then store the curve.
#include "calib/bestfit.h"
#include "calib/calib_exchange.h"
#include "calib/calib_state.h"
#include "link/com232.h"
#include "ui/panels.h"
#include "ui/ui.h"

namespace {

constexpr int kButtonRunning = VAL_RED;
constexpr int kButtonIdle = VAL_LT_GRAY;

// question: the confirmation asked first; incomplete: what a failed upload left in the sensor.
void SendCalibData(int control, int32_t area, const char* question, const char* incomplete) {
    if (!ConfirmPopup("CONFIRM!", question)) {
        MessagePopup("ATTENTION!", "Calibration data were not saved to EEPROM.");
        return;
    }
    SetCtrlAttribute(hCALIBP3, control, ATTR_CMD_BUTTON_COLOR, kButtonRunning);
    CalibSetBusy(1);
    CalculateBestFit();
    if (CalibDataValid == 1) {
        SendBestFitCurve(area);
        ShowFmt(CalibShowStatusLine,
                LinkOk == 1
                    ? "REF%d calibration data sent to EEPROM"
                    : "REF%d calibration data to EEPROM: failed, the sensor holds an incomplete curve",
                area);
        if (LinkOk == 1)
            MessagePopup("INFO!", "Calibration data were saved to EEPROM.");
        else {
            MessagePopup("ATTENTION!", "Calibration failed.");
            // The blocks before the failed one are already in the EEPROM area.
            MessagePopup("ATTENTION!", incomplete);
        }
    } else {
        // The calculation has already said why.
        ShowFmt(CalibShowStatusLine, "REF%d calibration data not sent: the table gives no curve", area);
        MessagePopup("ATTENTION!", "Data can not be saved. \nCheck grid and repeat calculation.");
    }
    SetCtrlAttribute(hCALIBP3, control, ATTR_CMD_BUTTON_COLOR, kButtonIdle);
    CalibSetBusy(0);
}

} // namespace

int CBF_ButtonSendRef1CalibData(int, int, int event, int, int) {
    if (event == EVENT_COMMIT)
        SendCalibData(CALIBP3_SENDREF1, 1, "Do you want to save  \nREF1 CALIBRATION DATA to EEPROM?",
                      "The sensor now holds an incomplete REF1 calibration curve! \nRepeat SEND REF1 "
                      "CALIBRATION DATA.");
    return 0;
}

int CBF_ButtonSendRef2CalibData(int, int, int event, int, int) {
    if (event == EVENT_COMMIT)
        SendCalibData(CALIBP3_SENDREF2, 2, "Do you want to save  \nREF2 CALIBRATION DATA to EEPROM?",
                      "The sensor now holds an incomplete REF2 calibration curve! \nRepeat SEND REF2 "
                      "CALIBRATION DATA.");
    return 0;
}
