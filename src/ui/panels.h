// SPDX-License-Identifier: GPL-3.0-or-later
// Panels of the resource file Korvex2RefV48.uir and the controls the program
// addresses. Each control constant names the object of its widget in the
// panel's .ui. Written by tools/gen_panels.py together with the .ui files.
// Control ids are unique in the whole program: panel constant x 100 + n.
#pragma once

#include "ui/ui.h"

// Panel resource constants
constexpr int MAINP = 1;
constexpr int PARAP = 2;
constexpr int TTP = 3;
constexpr int DATAP = 4;
constexpr int INTERFACEP = 5;
constexpr int RECP = 6;
constexpr int GRAPHP = 7;
constexpr int CALIBP1 = 8;
constexpr int CALIBP2 = 9;
constexpr int CALIBP3 = 10;
constexpr int GFPANEL = 11;
constexpr int VECPANEL = 12;
constexpr int SCALEAXISP = 13;
constexpr int MONITORP = 14;
constexpr int PLANTP = 15;

// MAINP (KORVEX-2DEV-Rerer V4.8)
constexpr int MAINP_BANNER = 101; // decoration
constexpr int MAINP_LOGO = 102; // picture
constexpr int MAINP_CONNECT = 103; // command_button
constexpr int MAINP_PARA = 104; // command_button
constexpr int MAINP_TEACHTABLE = 105; // command_button
constexpr int MAINP_CALIBRATE = 106; // command_button
constexpr int MAINP_RECORDER = 107; // command_button
constexpr int MAINP_MONITOR = 108; // command_button
constexpr int MAINP_SEND = 109; // command_button
constexpr int MAINP_GET = 110; // command_button
constexpr int MAINP_RAM = 111; // toggle_button
constexpr int MAINP_EEPROM = 112; // toggle_button
constexpr int MAINP_FILE = 113; // toggle_button
constexpr int MAINP_GO = 114; // command_button
constexpr int MAINP_STOP = 115; // command_button
constexpr int MAINP_STATUSLINE = 116; // text_msg

// PARAP (PARAMETERS)
constexpr int PARAP_POWER = 201; // slide
constexpr int PARAP_PMODE = 202; // ring
constexpr int PARAP_AVERAGE = 203; // ring
constexpr int PARAP_EVALMODE = 204; // ring
constexpr int PARAP_HOLD = 205; // numeric
constexpr int PARAP_INTLIM = 206; // numeric
constexpr int PARAP_MAXVEC = 207; // numeric
constexpr int PARAP_OUTMODE = 208; // ring
constexpr int PARAP_BIAS = 209; // ring
constexpr int PARAP_TRIGGER = 210; // ring
constexpr int PARAP_EXTERNTEACH = 211; // ring
constexpr int PARAP_STTRSH = 212; // numeric
constexpr int PARAP_PROFILEBEGIN = 213; // numeric
constexpr int PARAP_PROFILEEND = 214; // numeric
constexpr int PARAP_ANALOGBEGIN = 215; // numeric
constexpr int PARAP_ANALOGEND = 216; // numeric

// TTP (TEACH TABLE)
constexpr int TTP_TABLE = 301; // table
constexpr int TTP_NO = 302; // numeric
constexpr int TTP_AUTOINC = 303; // binary_switch
constexpr int TTP_TEACH = 304; // command_button
constexpr int TTP_RESET = 305; // command_button

// DATAP (DATA)
constexpr int DATAP_CHREF = 401; // numeric
constexpr int DATAP_BAR_CHREF = 402; // bar
constexpr int DATAP_CHDIR = 403; // numeric
constexpr int DATAP_BAR_CHDIR = 404; // bar
constexpr int DATAP_CHDIF = 405; // numeric
constexpr int DATAP_BAR_CHDIF = 406; // bar
constexpr int DATAP_NORM = 407; // numeric
constexpr int DATAP_GF = 408; // numeric
constexpr int DATAP_VEC = 409; // numeric
constexpr int DATAP_TEMP = 410; // numeric
constexpr int DATAP_INT = 411; // numeric
constexpr int DATAP_PP = 412; // numeric
constexpr int DATAP_TRIGLED = 413; // led
constexpr int DATAP_STATUS = 414; // string
constexpr int DATAP_COMPORT = 415; // numeric
constexpr int DATAP_SERVER = 416; // string
constexpr int DATAP_SOURCE = 417; // ring
constexpr int DATAP_PROFILE = 418; // command_button
constexpr int DATAP_CHART_NORM = 419; // strip_chart
constexpr int DATAP_CHART_INT = 420; // strip_chart
constexpr int DATAP_CHART_GF = 421; // strip_chart
constexpr int DATAP_CHART_RAW = 422; // strip_chart
constexpr int DATAP_CHART_PROFILE = 423; // strip_chart

// INTERFACEP (INTERFACE)
constexpr int INTERFACEP_PROTOCOL = 501; // ring
constexpr int INTERFACEP_COMPORT = 502; // ring
constexpr int INTERFACEP_SERVER = 503; // string
constexpr int INTERFACEP_BAUDRATE = 504; // ring
constexpr int INTERFACEP_PORT = 505; // string
constexpr int INTERFACEP_CHANGEBAUD = 506; // command_button
constexpr int INTERFACEP_ID = 507; // string
constexpr int INTERFACEP_TRYCONNECT = 508; // command_button
constexpr int INTERFACEP_ACCEPT = 509; // command_button
constexpr int INTERFACEP_STATUS = 510; // string
constexpr int INTERFACEP_RECONNECT = 511; // binary_switch
constexpr int INTERFACEP_PLANTLINK = 512; // command_button
constexpr int INTERFACEP_EVENTS = 513; // text_box

// RECP (RECORDER)
constexpr int RECP_SELFILE = 601; // command_button
constexpr int RECP_FORMAT = 602; // ring
constexpr int RECP_RECFILE = 603; // text_box
constexpr int RECP_MODE = 604; // ring
constexpr int RECP_INTERVAL = 605; // numeric
constexpr int RECP_VALUES = 606; // numeric
constexpr int RECP_TIMEFRAME = 607; // decoration
constexpr int RECP_DAYS = 608; // numeric
constexpr int RECP_HOURS = 609; // numeric
constexpr int RECP_MINUTES = 610; // numeric
constexpr int RECP_SECONDS = 611; // numeric
constexpr int RECP_RECORDED = 612; // numeric
constexpr int RECP_COUNT = 613; // numeric
constexpr int RECP_REMAINING = 614; // numeric
constexpr int RECP_START = 615; // command_button
constexpr int RECP_STOP = 616; // command_button
constexpr int RECP_STARTTRIG = 617; // command_button
constexpr int RECP_STOPTRIG = 618; // command_button
constexpr int RECP_MANUAL = 619; // command_button
constexpr int RECP_SHOWGRAPH = 620; // command_button
constexpr int RECP_ID = 621; // text_msg

// GRAPHP (GRAPH)
constexpr int GRAPHP_SIGNAL = 701; // ring
constexpr int GRAPHP_GRAPH_CHREF = 702; // graph
constexpr int GRAPHP_GRAPH_CHDIR = 703; // graph
constexpr int GRAPHP_GRAPH_CHDIF = 704; // graph
constexpr int GRAPHP_GRAPH_NORM = 705; // graph
constexpr int GRAPHP_GRAPH_INT = 706; // graph
constexpr int GRAPHP_GRAPH_GF = 707; // graph
constexpr int GRAPHP_GRAPH_TEMP = 708; // graph
constexpr int GRAPHP_CHREF = 709; // numeric
constexpr int GRAPHP_CHDIR = 710; // numeric
constexpr int GRAPHP_CHDIF = 711; // numeric
constexpr int GRAPHP_NORM = 712; // numeric
constexpr int GRAPHP_INT = 713; // numeric
constexpr int GRAPHP_GF = 714; // numeric
constexpr int GRAPHP_TEMP = 715; // numeric
constexpr int GRAPHP_CLOSE = 716; // command_button

// CALIBP1 (CALIBRATION)
constexpr int CALIBP1_REF1 = 801; // command_button
constexpr int CALIBP1_REF2 = 802; // command_button
constexpr int CALIBP1_POWER = 803; // slide
constexpr int CALIBP1_OTHERSYSTEM = 804; // command_button
constexpr int CALIBP1_PASS = 805; // text_msg
constexpr int CALIBP1_TIMELEFT = 806; // numeric

// CALIBP2 (CALIBRATION TABLE)
constexpr int CALIBP2_TABLE = 901; // table
constexpr int CALIBP2_GFRAW = 902; // numeric
constexpr int CALIBP2_ASSIGN = 903; // command_button
constexpr int CALIBP2_SOURCE = 904; // ring
constexpr int CALIBP2_READ = 905; // command_button
constexpr int CALIBP2_WRITE = 906; // command_button
constexpr int CALIBP2_RESET = 907; // command_button
constexpr int CALIBP2_CALC = 908; // command_button

// CALIBP3 (BEST FIT)
constexpr int CALIBP3_GRAPH = 1001; // graph
constexpr int CALIBP3_SENDREF1 = 1002; // command_button
constexpr int CALIBP3_SENDREF2 = 1003; // command_button

// GFPANEL (GF)
constexpr int GFPANEL_ID = 1101; // text_msg
constexpr int GFPANEL_GF = 1102; // numeric

// VECPANEL (V-No:)
constexpr int VECPANEL_ID = 1201; // text_msg
constexpr int VECPANEL_VEC = 1202; // numeric

// SCALEAXISP (SCALE AXIS)
constexpr int SCALEAXISP_YMAX = 1301; // numeric
constexpr int SCALEAXISP_YMIN = 1302; // numeric
constexpr int SCALEAXISP_XMAX = 1303; // numeric
constexpr int SCALEAXISP_XMIN = 1304; // numeric
constexpr int SCALEAXISP_RESET = 1305; // command_button
constexpr int SCALEAXISP_CLOSE = 1306; // command_button

// MONITORP (MONITOR)
constexpr int MONITORP_CHART = 1401; // strip_chart
constexpr int MONITORP_MRCHART = 1402; // strip_chart
constexpr int MONITORP_LIMITPARTS = 1403; // numeric
constexpr int MONITORP_PHASE = 1404; // text_msg
constexpr int MONITORP_UCL = 1405; // numeric
constexpr int MONITORP_CL = 1406; // numeric
constexpr int MONITORP_LCL = 1407; // numeric
constexpr int MONITORP_MRBAR = 1408; // numeric
constexpr int MONITORP_FREEZE = 1409; // command_button
constexpr int MONITORP_RELEARN = 1410; // command_button
constexpr int MONITORP_SETLIMITS = 1411; // command_button
constexpr int MONITORP_CAP_CP = 1412; // text_msg
constexpr int MONITORP_CAP_CPK = 1413; // text_msg
constexpr int MONITORP_CAP_PP = 1414; // text_msg
constexpr int MONITORP_CAP_PPK = 1415; // text_msg
constexpr int MONITORP_CAP_N = 1416; // text_msg
constexpr int MONITORP_RULE1 = 1417; // binary_switch
constexpr int MONITORP_RULE2 = 1418; // binary_switch
constexpr int MONITORP_RULE3 = 1419; // binary_switch
constexpr int MONITORP_RULE4 = 1420; // binary_switch
constexpr int MONITORP_RULE5 = 1421; // binary_switch
constexpr int MONITORP_ALARMCOUNT = 1422; // text_msg
constexpr int MONITORP_ACK = 1423; // command_button
constexpr int MONITORP_ALARMS = 1424; // text_box
constexpr int MONITORP_ID = 1425; // text_msg
constexpr int MONITORP_SCANS = 1426; // numeric
constexpr int MONITORP_GF = 1427; // numeric
constexpr int MONITORP_PP = 1428; // numeric
constexpr int MONITORP_GFTREND = 1429; // numeric
constexpr int MONITORP_STDDEV = 1430; // numeric
constexpr int MONITORP_BAD = 1431; // numeric
constexpr int MONITORP_START = 1432; // command_button
constexpr int MONITORP_STOP = 1433; // command_button
constexpr int MONITORP_RESET = 1434; // command_button
constexpr int MONITORP_GFBIG = 1435; // command_button
constexpr int MONITORP_VECBIG = 1436; // command_button

// PLANTP (PLANT LINK)
constexpr int PLANTP_PUBLISH = 1501; // binary_switch
constexpr int PLANTP_BROKER = 1502; // string
constexpr int PLANTP_TOPIC = 1503; // string
constexpr int PLANTP_QOS = 1504; // ring
constexpr int PLANTP_CLIENTID = 1505; // string
constexpr int PLANTP_USER = 1506; // string
constexpr int PLANTP_PASSWORDFILE = 1507; // string
constexpr int PLANTP_CAFILE = 1508; // string
constexpr int PLANTP_MODBUS = 1509; // binary_switch
constexpr int PLANTP_MODBUSPORT = 1510; // numeric
constexpr int PLANTP_STATE = 1511; // string
constexpr int PLANTP_APPLY = 1512; // command_button
constexpr int PLANTP_CLOSE = 1513; // command_button

extern const PanelDef kPanelDefs[];
extern const int kPanelDefCount;
extern const CtrlDef kCtrlDefs[];
extern const int kCtrlDefCount;

// Panel handles, 0 until the panel is loaded.
extern int hMAINP, hPARAP, hTTP, hDATAP, hINTERFACEP, hRECP, hGRAPHP, hCALIBP1, hCALIBP2, hCALIBP3, hGFPANEL, hVECPANEL, hSCALEAXISP, hMONITORP, hPLANTP;
