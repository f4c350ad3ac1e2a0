// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/helptexts.h"

#include <cstring>

#include "link/version.h"
#include "ui/panels.h"
#include "ui/ui.h"

namespace {

// Texts are shown character for character: runs of blanks align the columns of
// the longer ones.
// clang-format off
const HelpEntry kHelp[] = {
    {"CBF_ButtonSend", "INFO!", " All the parameters of the PC-User-Interface are transferred to the sensor or to a selectable file. \n The target of the parameter transfer is determined by the select button (RAM, EEPROM, FILE). \n Shortcut Key: F9. "},
    {"CBF_ButtonGet", "INFO!", " Sensor or file parameters are transferred to the PC-User-Interface. \n The source of the parameter transfer is determined by the select button (RAM, EEPROM, FILE). \n Shortcut Key: F10. "},
    {"CBF_ButtonGo", "INFO!", " Starts data transfer (CH_REF, CH_DIR, CH_DIF, NORM, INT, V-No:) from sensor to PC. \n The data are shown in the displays, bars and in the graph.\n Shortcut Key: F11. "},
    {"CBF_ButtonStop", "INFO!", " Stops data transfer from sensor to PC.\n Shortcut Key: F12. "},
    {"CBF_SelectRAM", "INFO!", " Select the source respectively the target for the parameter transfer."},
    {"CBF_SelectEEPROM", "INFO!", " Select the source respectively the target for the parameter transfer."},
    {"CBF_SelectFILE", "INFO!", " Select the source respectively the target for the parameter transfer."},
    {"CBF_EditBias", "INFO!", "Bias for gloss factor. \nSensor is calibrated with factory settings furthermore the sensor \ncan be calibrated to another system by the operator (See Manual). \n\nOFF: GF = GF without bias. \nOCAL: GF = GF value with bias to an other system. \nFCAL: GF = GF value with bias to factory settings."},
    {"CBF_EditStTrsh", "INFO!", " The sensor will be triggered internally, when CH_DIR \n goes higher than self trigger treshold (ST TRSH) \n and TRIGGER=SELF is selected."},
    {"CBF_ProfileBegEnd", "INFO!", " Select the profile range in [%], when \n TRIGGER=SELF or TRIGGER=EXT3. \n Push PROFILE to show the result."},
    {"CBF_ButtonResetTable", "INFO!", " Reset the TEACH TABLE. \n All cells are set to 1."},
    {"CBF_EditMaxNo", "INFO!", " Select the number of vectors in the TEACH TABLE to be checked (beginning from row 0). \n Aktive rows are labelled green, inaktive are labelled red. \n If OUTMODE = BINARY the maximum number of vectors to be checked is 31. \n If OUTMODE = DIRECT HI or DIRECT LO the maximum number of vectors is 5."},
    {"CBF_EditDigitalOutmode", "INFO!", " Select how to control the 5 digital outputs. \n\n BINARY   : If a vector (row 0-30 in the TEACH TABLE) is detected, \n            this vector is displayed in V-No: and is set binary to the digital outputs (OUT0-OUT4). \n\n DIRECT LO: The maximum number of vectors to be taught is 5. \n            If a vector (row 0-4 in the TEACH TABLE) is detected, \n            the special digital output is set to LO, all others are HI. \n\n DIRECT HI: The maximum number of vectors to be taught is 5. \n            If a vector (row 0-4 in the TEACH TABLE) is detected, \n            the special digital output is set to HI, all others are LO. \n\n If no vector is detected, V-No: is 255."},
    {"CBF_AnaOutBegEnd", "INFO!", " Select how to control the analog outputs. \n Current output goes from 4mA to 20mA in the selected range. \n Voltage output goes from 0V to 10V in the selected range."},
    {"CBF_EditPmode", "INFO!", " Select the operating mode of automatic power correction at the transmitter unit. \n\n STAT: Transmitter power is constantly kept at the POWER-SLIDER value. \n\n DYN : Transmitter power is dynamically tuned in accordance with the amount of radiation that \n       is diffusely reflected from the target. Sensor should not exceed the dynamic range."},
    {"CBF_EditTrigger", "INFO!", " Select the trigger mode for the sensor. \n\n CONT: Continuous evaluation (no trigger event required). \n\n SELF: Self Trigger, when CH_DIR goes higher than ST TRSH -->internal trigger. \n       Average will be calculated dynamically, dependent on the high time of internal trigger. \n       Evaluation will be done when internal trigger goes low. \n       The detected row (vector) will be hold at the output. \n\n EXT1: Evaluation will be done during external trigger (IN0) is high. \n       When external trigger goes low, the last detected row (vector) will be hold at the output. \n\n EXT2: Evaluation will be done during external trigger (IN0) is high. \n       When exernal trigger goes low, fail condition is output. \n\n EXT3: Average will be calculated dynamically, dependent on the high time of the external trigger (IN0). \n       Evaluation will be done when external trigger (IN0) goes low. \n       The detected row (vector) will be hold at the output. \n\n EXT4: Transmitter is aktiv when trigger (IN0) is high. \n\n 2 REF: Work with REF1 when IN0=LO. Work with REF2 when IN0=HI. \n\n LED TRIG is green when the sensor is triggered."},
    {"CBF_EditIntlim", "INFO!", " Select an intensity limit. \n Evaluation is stopped, if the current intensity INT falls below this limit. \n ERROR STATE is output (V-No: = 255)."},
    {"CBF_DispNorm", "INFO!", " Displays the calculated norm value. \n Formula for calculation: NORM = (CH_DIR*1000)/(CH_DIR+CH_DIF)."},
    {"CBF_DispINT", "INFO!", " Displays the intensity arriving at the receivers. \n Formula for calculation: INT = (CH_DIR+CH_DIF)/2."},
    {"CBF_DispVec", "INFO!", " Displays the currently detected vector number \n in accordance with the row in the TEACH TABLE. \n\n If no vector is detected, V-No: is 255."},
    {"CBF_DispGF", "Info", " Displays the current gloss factor. \n Double click opens a big display. \n Close the big display with a right mouse click."},
    {"CBF_GraphGF", "INFO!", " Displays the GLOSSY FACTOR. \n Left mouse double click on the Y-AXIS starts an auto zoom. \n Left mouse click scales the Y-AXIS fix."},
    {"CBF_GraphProfile", "INFO!", " Displays the current profile of the last piece.\n Left mouse double click starts an auto zoom of X and Y Axis. \n Left mouse click scales the AXIS fix."},
    {"CBF_SlidePower", "INFO!", " Select the intensity of the transmitter LED. \n 0 = no intensity,  1000 = full intensity."},
    {"CBF_SlideRefPower", "INFO!", " Select the intensity of the transmitter LED. \n 0 = no intensity,  1000 = full intensity."},
    {"CBF_ButtonCalibToOtherSystem", "INFO!", " When calibration was OK, \n a calibration to an other system can be done. \n ATTENTION! BIAS only works within GF=0 and GF=2000."},
    {"CBF_ButtonAssignCal2", "INFO!", " Assigne GF RAW value to selected cell in column KORVEX. \n Select cell to be assigned with left mouse click."},
    {"CBF_ButtonReadTableFrom", "INFO!", " Get calibration table from source."},
    {"CBF_ButtonWriteTableTo", "INFO!", " Save calibration table to source."},
    {"CBF_ButtonResetCalibTable", "INFO!", " Set all Cells to -1 (not selected) "},
    {"CBF_GridMeasuredValues", "INFO!", " Insert measured values. \n ATTENTION!!! Fill not used cells with -1."},
    {"CBF_EditInterval", "INFO!", " Choose a even interval for recording. \n Minimum interval is 1 second. "},
    {"CBF_ButtonChangeBaudrate", "INFO!", "Save selected Baudrate to sensor. \n\nConfirm new baudrate with EEPROM and SEND."},
    {"CBF_EditSelectBaudrate", "INFO!", "Select the Baudrate for data transfer. \n\nAttention! Sensor and user surface \nmust work with the same Baudrate. "},
    {"CBF_ButtonMonitor", "INFO!", " Open a panel to monitor data, \n when TRIGGER = SELF, EXT1, EXT2 or EXT3."},
    {"CBF_DispGfTrend", "INFO!", " Displays the mean gloss factor of the values, \n which are shown in the graph."},
    {"CBF_DispStdDev", "INFO!", " Displays the standard deviation from the mean value GF TREND, \n which are shown in the graph."},
    {"CBF_DispBad", "INFO!", " Displays in percent, how much parts within the graph, were bad."},
    {"CBF_ButtonPara", "INFO!", " Shows the PARAMETER panel of the sensor."},
    {"CBF_ButtonTeachTable", "INFO!", " Shows the TEACH TABLE with the reference vectors (rows 0-30)."},
    {"CBF_ButtonProfile", "INFO!", " Reads the profile of the last piece from the sensor and shows it with its PP value."},
    {"CBF_SelectSource", "INFO!", " Selects the signal shown in the graph: NORM, INT, GF or RAW (CH_REF, CH_DIR, CH_DIF)."},
    {"CBF_Evalmode", "INFO!", " Selects the evaluation mode: NORM/INT or GF (gloss factor)."},
    {"CBF_ExternTeach", "INFO!", " Switches EXTERN TEACH on or off. With EXTERN TEACH on only TRIGGER=CONT or SELF can be used."},
    {"CBF_ButtonTeachDataTo", "INFO!", " Takes the current values with default tolerances into the row selected in No.:."},
    {"CBF_EditAverage", "INFO!", " Select the number of values over which the raw signal is averaged."},
    {"CBF_EditHold", "INFO!", " Select the minimum pulse length when a digital output changes."},
    {"CBF_EditNo", "INFO!", " Selects the row (vector) of the TEACH TABLE that TEACH DATA TO writes."},
    {"CBF_RadioInc", "INFO!", " When switched on, No.: advances by one row after every TEACH DATA TO."},
    {"CBF_DispChRef", "INFO!", " Displays the raw intensity of the REF channel (CH_REF)."},
    {"CBF_DispChDir", "INFO!", " Displays the raw intensity of the DIR channel (CH_DIR)."},
    {"CBF_DispChDif", "INFO!", " Displays the raw intensity of the DIF channel (CH_DIF)."},
    {"CBF_DispPP", "INFO!", " Displays the peak-to-peak value (PP) of the current profile."},
    {"CBF_BarChRef", "INFO!", " Shows the raw intensity of the REF channel (CH_REF) as a bar."},
    {"CBF_BarChDir", "INFO!", " Shows the raw intensity of the DIR channel (CH_DIR) as a bar."},
    {"CBF_BarChDif", "INFO!", " Shows the raw intensity of the DIF channel (CH_DIF) as a bar."},
    {"CBF_DispStatus", "INFO!", " Displays the state of the connection to the sensor (TRY, TIMEOUT or the sensor identification)."},
    {"CBF_GraphRaw1", "INFO!", " Displays CH_REF, CH_DIR and CH_DIF. \n Left mouse double click starts an auto zoom. \n Left mouse click scales the Y-AXIS fix."},
    {"CBF_GraphNormInt", "INFO!", " Displays NORM or INT with the band of the selected teach row. \n Left mouse double click starts an auto zoom. \n Left mouse click scales the Y-AXIS fix."},
    {"CBF_ButtonCalibrate", "INFO!", " Shows the CALIBRATION panel (power calibration on REF1 and REF2)."},
    {"CBF_ButtonStartCalibRef1", "INFO!", " Starts the power calibration on reference 1 (REF1)."},
    {"CBF_ButtonStartCalibRef2", "INFO!", " Starts the power calibration on reference 2 (REF2)."},
    {"CBF_ButtonCalcCalibData", "INFO!", " Checks the calibration table and calculates the line of best fit."},
    {"CBF_ButtonSendRef1CalibData", "INFO!", " Saves the calibration curve of REF1 to the EEPROM of the sensor."},
    {"CBF_GraphCalibBuf", "INFO!", " Displays the calibration curve (blue) and the identity line (green). \n Left mouse double click opens the axis scaling."},
    {"CBF_ButtonRecorder", "INFO!", " Shows the DATA RECORDER panel."},
    {"CBF_ButtonSelRecFile", "INFO!", " Select the file into which the values are recorded."},
    {"CBF_EditRecFormat", "INFO!", " Select the format of the record file: \n TSV: tab-separated lines as before. \n CSV: for spreadsheets, ISO 8601 times with the offset from UTC."},
    {"CBF_DispRecFile", "INFO!", " Displays the file into which the values are recorded."},
    {"CBF_ButtonStartRecord", "INFO!", " Starts recording at the selected interval."},
    {"CBF_ButtonStartTrigRec", "INFO!", " Starts recording of every part the sensor evaluates (triggered record)."},
    {"CBF_ButtonStopRecord", "INFO!", " Stops the record."},
    {"CBF_ButtonStopTrigRec", "INFO!", " Stops the triggered record."},
    {"CBF_ButtonManualRecord", "INFO!", " Records the current values as one line."},
    {"CBF_EditSelectDataRec", "INFO!", " Select the record mode: counted values, continuous, manual or triggered."},
    {"CBF_EditRecVal", "INFO!", " Select the number of values to be recorded."},
    {"CBF_DispRecordTime", "INFO!", " Displays the duration of the record (days, hours, minutes, seconds)."},
    {"CBF_DispRecordedValues", "INFO!", " Displays the number of recorded values."},
    {"CBF_DispRemaining", "INFO!", " Displays the number of values still to be recorded."},
    {"CBF_ButtonShowGraph", "INFO!", " Shows the GRAPH panel with the recorded values."},
    {"CBF_ButtonGpClose", "INFO!", " Closes the GRAPH panel and shows the data panel again."},
    {"CBF_EditSignal", "INFO!", " Selects the signal shown in the graph of the record."},
    {"CBF_PanelGraphGraph", "INFO!", " Displays the recorded values of the selected signal. \n Left mouse double click switches the Y-AXIS between following the values and fixed."},
    {"CBF_ButtonConnect", "INFO!", " Shows the INTERFACE panel with the connection settings."},
    {"CBF_ButtonTryToConnect", "INFO!", " Tries to connect to the sensor with the selected settings."},
    {"CBF_ButtonAccept", "INFO!", " Saves the connection settings and shows the PARAMETER panel."},
    {"CBF_EditCommunicationProtocol", "INFO!", " Select the interface: RS232 or TCP/IP."},
    {"CBF_EditSelectComPort", "INFO!", " Select the COM port of the RS232 interface."},
    {"CBF_StringIpAdress", "INFO!", " Enter the server name or IP address of the sensor."},
    {"CBF_StringPortNumber", "INFO!", " Enter the TCP port number of the sensor."},
    {"CBF_EditID", "INFO!", " Enter an identification text for the sensor."},
    {"CBF_SwitchReconnect", "INFO!",
     " On: when the sensor is lost during GO, a record or the monitor, the program \n"
     " tries the same port or host again every second, later every 10 s, and goes on \n"
     " once the same sensor answers. Off: a lost sensor ends the run."},
    {"CBF_GraphMonitor", "INFO!", " Displays the gloss factor of the last scans."},
    {"CBF_ButtonStartMonitor", "INFO!", " Starts monitoring of the gloss factor."},
    {"CBF_ButtonStopMonitor", "INFO!", " Stops monitoring."},
    {"CBF_ButtonMonitorReset", "INFO!", " Clears the gloss factor trend and the displays."},
    {"CBF_ButtonMonitorGfBig", "INFO!", " Opens the big display of the gloss factor."},
    {"CBF_ButtonMonitorVecBig", "INFO!", " Opens the big display of the vector number."},
    {"CBF_EditTrendValues", "INFO!", " Select the number of scans used for the graph and the statistics (1-1000)."},
    {"CBF_GraphMovingRange", "INFO!", " The moving ranges of the parts: the difference of each part's GF to the part before, \n with MR BAR and its upper limit once the limits are in force."},
    {"CBF_EditLimitParts", "INFO!", " Select from how many parts after START or RESET LIMITS the control limits are learnt (20-1000). \n They are then frozen. Kept in MonitorQuality.cfg."},
    {"CBF_EditControlLimit", "INFO!", " The control limits in force: UCL = CL + 2.66 MR BAR, LCL = CL - 2.66 MR BAR. \n Type other limits and press SET TYPED to use them."},
    {"CBF_DispMrBar", "INFO!", " Displays MR BAR: the mean moving range of the parts the limits were learnt from."},
    {"CBF_ButtonFreezeLimits", "INFO!", " Freezes the control limits from the parts learnt so far (at least 2)."},
    {"CBF_ButtonResetLimits", "INFO!", " Drops the control limits: they are learnt anew from the next parts (phase 1)."},
    {"CBF_ButtonSetLimits", "INFO!", " Puts the typed UCL, CL and LCL in force (phase 2)."},
    {"CBF_SwitchRunRule", "INFO!", " Switches a run rule on or off; a rule that fires raises an alarm. \n Kept in MonitorQuality.cfg."},
    {"CBF_ButtonAcknowledgeAlarms", "INFO!", " Acknowledges the open alarms (key F8); each acknowledgement goes into the event log."},
    {"CBF_TextAlarms", "INFO!", " The open alarms: when, at which part, and which rule fired. \n They stay until acknowledged."},
    {"CBF_ButtonSendRef2CalibData", "INFO!", " Saves the calibration curve of REF2 to the EEPROM of the sensor."},
    {"CBF_EditScaleAxis", "INFO!", " Enter the lowest and highest value of the X-AXIS and the Y-AXIS of the graph."},
    {"CBF_ButtonScaleReset", "INFO!", " Sets the X-AXIS and the Y-AXIS of the graph back to their default range."},
    {"CBF_ButtonCloseScaleAxis", "INFO!", " Closes the axis scaling."},
    {"CBF_ButtonPlantLink", "INFO!",
     " Opens the plant link: every frame shown published on an MQTT broker, \n"
     " and a Modbus TCP server of the last frame for a PLC."},
    {"CBF_SwitchPublish", "INFO!",
     " On: every frame that GO, a record or the monitor shows is published on the broker \n"
     " (PREFIX/data, retained PREFIX/status and PREFIX/identity, PREFIX/alarm while an alarm \n"
     " is open). While the broker is away the frames wait in a queue of 10000."},
    {"CBF_SwitchModbus", "INFO!",
     " On: Modbus TCP clients read the last frame on PORT: input registers 0-13 and, \n"
     " from 100, the values as floats; discrete inputs 0-3. Read-only (README)."},
    {"CBF_ButtonPlantApply", "INFO!", " Keeps the settings and starts again what is switched on."},
    {"CBF_ButtonClosePlantLink", "INFO!", " Closes the plant link panel; what is on stays on."},
    // controls without a callback of their own: named by their control
    {"PLANTP_BROKER", "INFO!", " The MQTT broker, HOST:PORT (1883 plain, 8883 with TLS)."},
    {"PLANTP_TOPIC", "INFO!", " The topics' common start, e.g. plant/line1/korvex: no + or #."},
    {"PLANTP_QOS", "INFO!", " 1: the broker acknowledges every frame; 0: sent once, never again."},
    {"PLANTP_CLIENTID", "INFO!", " The client's name at the broker; empty: one the library makes."},
    {"PLANTP_USER", "INFO!", " The user at the broker; empty: none."},
    {"PLANTP_PASSWORDFILE", "INFO!",
     " The file whose first line is the broker's password, readable by its owner alone \n"
     " (chmod 600). Only its path is kept, never the password."},
    {"PLANTP_CAFILE", "INFO!", " The CA file the broker's certificate is checked against: TLS. Empty: no TLS."},
    {"PLANTP_MODBUSPORT", "INFO!", " The TCP port of the Modbus server (502 is the standard; below 1024 needs root)."},
    {"PLANTP_STATE", "INFO!", " Connected or not, frames queued and dropped; the Modbus clients connected."},
    {"MAINP_BANNER", "INFO!",
     " The maker of the sensor with its phone number and web address. \n \n"
     " Korvex2RefV48 " KORVEX_VERSION ", free software under the GNU General Public License, \n"
     " version 3 or later (GPL-3.0-or-later), WITHOUT ANY WARRANTY. \n"
     " The licence text: LICENSE in the source, /usr/share/common-licenses/GPL-3 on Debian."},
    {"MAINP_LOGO", "INFO!", " The logo of the maker of the sensor."},
    {"MAINP_STATUSLINE", "INFO!", " Shows what the last parameter transfer, record or connection did, \n with the time of day when it ended."},
    {"CBF_TeachTable", "INFO!", " The TEACH TABLE: the reference vectors of rows 0-30. \n Rows are written by TEACH DATA TO or typed in; SEND transfers them to the sensor. \n A cell changed and not sent is marked, as the parameter fields are. \n The columns follow EVALMODE: NORM and INT, or GF with its tolerances."},
    {"DATAP_TEMP", "INFO!", " Displays the temperature inside the sensor."},
    {"DATAP_TRIGLED", "INFO!", " LED TRIG is green when the sensor is triggered."},
    {"DATAP_COMPORT", "INFO!", " Displays the COM port of the connection to the sensor."},
    {"DATAP_SERVER", "INFO!", " Displays the server (name or IP address) of the connection to the sensor."},
    {"INTERFACEP_STATUS", "INFO!", " Displays the state of the link: TRY while a connection is tried, \n the sensor identification when the sensor answered, TIMEOUT when it did not, \n LOST, RECONNECTING n or NOT CONNECTED when the link is gone."},
    {"INTERFACEP_EVENTS", "INFO!", " The last events of the link, transfers and records, with their times. \n All of them are kept in the day's file Events-YYYY-MM-DD.log in the program's data folder."},
    {"RECP_TIMEFRAME", "INFO!", " The TIME FRAME of the record: its interval and its duration."},
    {"RECP_COUNT", "INFO!", " Displays the number of lines written to the record file."},
    {"RECP_ID", "INFO!", " Displays the sensor ID entered on the INTERFACE panel."},
    {"GFPANEL_ID", "INFO!", " Displays the sensor ID entered on the INTERFACE panel."},
    {"VECPANEL_ID", "INFO!", " Displays the sensor ID entered on the INTERFACE panel."},
    {"MONITORP_ID", "INFO!", " Displays the sensor ID entered on the INTERFACE panel."},
    {"GRAPHP_CHREF", "INFO!", " Displays the last recorded CH_REF."},
    {"GRAPHP_CHDIR", "INFO!", " Displays the last recorded CH_DIR."},
    {"GRAPHP_CHDIF", "INFO!", " Displays the last recorded CH_DIF."},
    {"GRAPHP_NORM", "INFO!", " Displays the last recorded NORM."},
    {"GRAPHP_INT", "INFO!", " Displays the last recorded INT."},
    {"GRAPHP_GF", "INFO!", " Displays the last recorded gloss factor (GF)."},
    {"GRAPHP_TEMP", "INFO!", " Displays the last recorded temperature (TEMP)."},
    {"CALIBP1_PASS", "INFO!", " Displays the step of the running power calibration."},
    {"CALIBP1_TIMELEFT", "INFO!", " Displays the seconds left until the power calibration ends."},
    {"CALIBP2_GFRAW", "INFO!", " Displays the current GF RAW: the gloss factor before calibration. \n ASSIGN CAL2 takes it into the selected cell in column KORVEX."},
    {"CALIBP2_SOURCE", "INFO!", " Select the source or the target of the calibration table: \n a file, or calibration table 1 or 2 of the sensor."},
    {"MONITORP_GF", "INFO!", " Displays the gloss factor of the last part."},
    {"MONITORP_PP", "INFO!", " Displays the peak-to-peak value (PP) of the last part's profile."},
    {"MONITORP_PHASE", "INFO!", " Phase 1: the control limits are being learnt from the parts. \n Phase 2: the limits are frozen (learnt or typed) and the run rules judge each part."},
    {"MONITORP_CAP_CP", "INFO!", " Cp of the parts of the window against GF0 \u00B1 GF TOL of teach row 1: \n the band's width over 6 sigma, sigma = MR BAR / 1.128 of the window."},
    {"MONITORP_CAP_CPK", "INFO!", " Cpk of the parts of the window against GF0 \u00B1 GF TOL of teach row 1: \n the mean's distance to the nearer band limit over 3 sigma, sigma = MR BAR / 1.128."},
    {"MONITORP_CAP_PP", "INFO!", " Pp of the parts of the window against GF0 \u00B1 GF TOL of teach row 1: \n the band's width over 6 STD DEV."},
    {"MONITORP_CAP_PPK", "INFO!", " Ppk of the parts of the window against GF0 \u00B1 GF TOL of teach row 1: \n the mean's distance to the nearer band limit over 3 STD DEV."},
    {"MONITORP_CAP_N", "INFO!", " The parts the capability is worked out from, or why there are too few."},
    {"MONITORP_ALARMCOUNT", "INFO!", " Displays how many alarms are open (not yet acknowledged)."},
};
// clang-format on

struct ShownOnly {
    const int* panel;
    int ctrl;
    const char* name; // its help entry
};

// Controls that only show something and have no callback of their own.
const ShownOnly kShownOnly[] = {
    {&hMAINP, MAINP_BANNER, "MAINP_BANNER"},
    {&hMAINP, MAINP_LOGO, "MAINP_LOGO"},
    {&hMAINP, MAINP_STATUSLINE, "MAINP_STATUSLINE"},
    {&hDATAP, DATAP_TEMP, "DATAP_TEMP"},
    {&hDATAP, DATAP_TRIGLED, "DATAP_TRIGLED"},
    {&hDATAP, DATAP_COMPORT, "DATAP_COMPORT"},
    {&hDATAP, DATAP_SERVER, "DATAP_SERVER"},
    {&hINTERFACEP, INTERFACEP_STATUS, "INTERFACEP_STATUS"},
    {&hINTERFACEP, INTERFACEP_EVENTS, "INTERFACEP_EVENTS"},
    {&hRECP, RECP_TIMEFRAME, "RECP_TIMEFRAME"},
    {&hRECP, RECP_COUNT, "RECP_COUNT"},
    {&hRECP, RECP_ID, "RECP_ID"},
    {&hGFPANEL, GFPANEL_ID, "GFPANEL_ID"},
    {&hVECPANEL, VECPANEL_ID, "VECPANEL_ID"},
    {&hMONITORP, MONITORP_ID, "MONITORP_ID"},
    {&hGRAPHP, GRAPHP_CHREF, "GRAPHP_CHREF"},
    {&hGRAPHP, GRAPHP_CHDIR, "GRAPHP_CHDIR"},
    {&hGRAPHP, GRAPHP_CHDIF, "GRAPHP_CHDIF"},
    {&hGRAPHP, GRAPHP_NORM, "GRAPHP_NORM"},
    {&hGRAPHP, GRAPHP_INT, "GRAPHP_INT"},
    {&hGRAPHP, GRAPHP_GF, "GRAPHP_GF"},
    {&hGRAPHP, GRAPHP_TEMP, "GRAPHP_TEMP"},
    {&hCALIBP1, CALIBP1_PASS, "CALIBP1_PASS"},
    {&hCALIBP1, CALIBP1_TIMELEFT, "CALIBP1_TIMELEFT"},
    {&hCALIBP2, CALIBP2_GFRAW, "CALIBP2_GFRAW"},
    {&hCALIBP2, CALIBP2_SOURCE, "CALIBP2_SOURCE"},
    {&hMONITORP, MONITORP_GF, "MONITORP_GF"},
    {&hMONITORP, MONITORP_PP, "MONITORP_PP"},
    {&hMONITORP, MONITORP_PHASE, "MONITORP_PHASE"},
    {&hMONITORP, MONITORP_CAP_CP, "MONITORP_CAP_CP"},
    {&hMONITORP, MONITORP_CAP_CPK, "MONITORP_CAP_CPK"},
    {&hMONITORP, MONITORP_CAP_PP, "MONITORP_CAP_PP"},
    {&hMONITORP, MONITORP_CAP_PPK, "MONITORP_CAP_PPK"},
    {&hMONITORP, MONITORP_CAP_N, "MONITORP_CAP_N"},
    {&hMONITORP, MONITORP_ALARMCOUNT, "MONITORP_ALARMCOUNT"},
    {&hPLANTP, PLANTP_BROKER, "PLANTP_BROKER"},
    {&hPLANTP, PLANTP_TOPIC, "PLANTP_TOPIC"},
    {&hPLANTP, PLANTP_QOS, "PLANTP_QOS"},
    {&hPLANTP, PLANTP_CLIENTID, "PLANTP_CLIENTID"},
    {&hPLANTP, PLANTP_USER, "PLANTP_USER"},
    {&hPLANTP, PLANTP_PASSWORDFILE, "PLANTP_PASSWORDFILE"},
    {&hPLANTP, PLANTP_CAFILE, "PLANTP_CAFILE"},
    {&hPLANTP, PLANTP_MODBUSPORT, "PLANTP_MODBUSPORT"},
    {&hPLANTP, PLANTP_STATE, "PLANTP_STATE"},
};

} // namespace

// Their one event is the right click that asks for help: the help rule finds
// their entries under their own names.
void InstallShownOnlyHelp() {
    for (const ShownOnly& s : kShownOnly)
        InstallCtrlHelp(*s.panel, s.ctrl, s.name);
}

const HelpEntry* FindHelpEntry(const char* callbackName) {
    if (callbackName == nullptr) return nullptr;
    for (const HelpEntry& e : kHelp)
        if (std::strcmp(e.callback, callbackName) == 0) return &e;
    return nullptr;
}

int ShowHelpText(const char* callbackName) {
    const HelpEntry* e = FindHelpEntry(callbackName);
    if (e == nullptr) return 0;
    // The longer texts align their columns with blanks.
    TextPopup(e->title, e->text);
    return 1;
}
