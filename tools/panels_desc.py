# SPDX-License-Identifier: GPL-3.0-or-later
"""The description of every panel of Korvex2RefV48.uir: its controls, captions,
ranges and defaults, what grows with the window, and the accessible names that
no caption gives. tools/gen_panels.py writes the panel files from it."""

from panel_widgets import *  # noqa: F401,F403 (the builder's constructors and look)


# --- the panels -------------------------------------------------------------------
def row_y(k, first=22, pitch=28):
    return first + k * pitch


MAIN_W, MAIN_H = 1280, 680   # the whole main window; it scrolls only on a screen lower than this
# The left column holds the navigation keys above the left-hand place, the right
# column the brand strip, the transfer and measuring keys, the right-hand place
# and the status line, one below the other (the places: src/shell/panelset.cpp).
BANNER_H = 58


def panel_mainp():
    nav = group("PANELS", (8, 4, 272, 106), [
        cmd("MAINP_CONNECT", "CONNECTION", (8, 20, 124, 26), "CBF_ButtonConnect"),
        cmd("MAINP_PARA", "PARA", (140, 20, 124, 26), "CBF_ButtonPara"),
        cmd("MAINP_TEACHTABLE", "TEACH TABLE", (8, 48, 124, 26), "CBF_ButtonTeachTable"),
        cmd("MAINP_CALIBRATE", "CALIBRATE", (140, 48, 124, 26), "CBF_ButtonCalibrate"),
        cmd("MAINP_RECORDER", "RECORDER", (8, 76, 124, 26), "CBF_ButtonRecorder"),
        cmd("MAINP_MONITOR", "MONITOR", (140, 76, 124, 26), "CBF_ButtonMonitor", hidden=True),
    ])
    transfer = group("PARAMETER TRANSFER", (288, BANNER_H + 4, 560, 60), [
        cmd("MAINP_SEND", "SEND   [F9]", (10, 20, 124, 34), "CBF_ButtonSend", shortcut="F9", size=10),
        cmd("MAINP_GET", "GET   [F10]", (142, 20, 124, 34), "CBF_ButtonGet", shortcut="F10", size=10),
        toggle("MAINP_RAM", "RAM", (280, 20, 86, 34), "CBF_SelectRAM", checked=True, size=10),
        toggle("MAINP_EEPROM", "EEPROM", (372, 20, 86, 34), "CBF_SelectEEPROM", size=10),
        toggle("MAINP_FILE", "FILE", (464, 20, 86, 34), "CBF_SelectFILE", size=10),
    ])
    measure = grows(group("MEASUREMENT", (856, BANNER_H + 4, 412, 60), [
        cmd("MAINP_GO", "GO   [F11]", (10, 20, 192, 34), "CBF_ButtonGo", shortcut="F11", size=12),
        cmd("MAINP_STOP", "STOP   [F12]", (210, 20, 192, 34), "CBF_ButtonStop", shortcut="F12", size=12),
    ]), "x")
    # what the last transfer, record or connect did, and when: below the right-hand place
    status = grows(display_label("MAINP_STATUSLINE", (288, MAIN_H - 30, RIGHT_W, 26), "", size=10, bold=False,
                                 align=ALIGN_LEFT), "yw")
    # a status bar to assistive technology: its name is what it shows (src/ui/ui_layout.cpp)
    status.prop("statusBar", x_bool(True), stdset=False)
    # The child panels go into the area's content (property childArea); the program places them.
    # So do the brand lines the program adds: they scroll with the banner they lie on.
    content = W("QWidget", "main_area_content", (0, 0, MAIN_W, MAIN_H))
    content.prop("childArea", x_bool(True), stdset=False)
    content.prop("autoFillBackground", x_bool(True))
    content.children = [
        grows(deco("MAINP_BANNER", (280, 0, MAIN_W - 280, BANNER_H), BANNER_BG), "w"),
        grows(picture("MAINP_LOGO", (1140, 3, 132, BANNER_H - 6)), "x"),  # at the right end of the strip
        nav, transfer, measure, status,
    ]
    area = grows(W("QScrollArea", "main_area", (0, 0, MAIN_W, MAIN_H)), "wh")
    area.prop("frameShape", x_enum("QFrame::NoFrame"))
    area.prop("widgetResizable", x_bool(True))
    area.children = [content]
    return Panel(1, "MAINP", "KORVEX-2DEV-Rerer V4.8", (MAIN_W, MAIN_H), "CBF_MAINP", [area],
                 child_panel=False)


def panel_parap():
    CX, CW, LX, LW = 120, 130, 10, 108   # control and caption columns inside a group

    def row(k, text, ctrl):
        return labelled(text, (LX, row_y(k), LW, 24), ctrl)

    power = slide("PARAP_POWER", (LX, 46, 240, 26), "CBF_SlidePower", 0, 1000, 500)
    transmitter = group("TRANSMITTER", (6, 4, 260, 134), flat([
        caption("POWER", (LX, 22, 100, 22), name="PARAP_POWER_LABEL"),
        slide_value(power, (180, 20, 70, 24), 500),
        power,
        labelled("PMODE", (LX, 76, LW, 24),
                 ring("PARAP_PMODE", (CX, 76, CW, 24), "CBF_EditPmode", ["STAT", "DYN"], idx=0)),
        labelled("AVERAGE", (LX, 104, LW, 24),
                 ring("PARAP_AVERAGE", (CX, 104, CW, 24), "CBF_EditAverage",
                      [str(1 << i) for i in range(16)], values=[1 << i for i in range(16)], idx=6)),
    ]))
    evaluation = group("EVALUATION", (6, 142, 260, 194), flat([
        row(0, "EVALMODE", ring("PARAP_EVALMODE", (CX, row_y(0), CW, 24), "CBF_Evalmode",
                                ["NORM/INT", "GF"], idx=1)),
        row(1, "HOLD [ms]", num("PARAP_HOLD", (CX, row_y(1), CW, 24), "CBF_EditHold", 0, 0, 10000, 10)),
        row(2, "INTLIM", num("PARAP_INTLIM", (CX, row_y(2), CW, 24), "CBF_EditIntlim", 0, 0, 4095, 20,
                             dimmed=True)),
        row(3, "MAXVEC-No.", num("PARAP_MAXVEC", (CX, row_y(3), CW, 24), "CBF_EditMaxNo", 0, 0, 31, 1)),
        row(4, "OUTMODE", ring("PARAP_OUTMODE", (CX, row_y(4), CW, 24), "CBF_EditDigitalOutmode",
                               ["BINARY", "DIRECT LO", "DIRECT HI"], values=[1, 0, 2], idx=0)),
        row(5, "BIAS", ring("PARAP_BIAS", (CX, row_y(5), CW, 24), "CBF_EditBias",
                            ["OFF", "OCAL", "FCAL"], idx=2)),
    ]))
    trigger = group("TRIGGER", (6, 340, 260, 138), flat([
        row(0, "TRIGGER", ring("PARAP_TRIGGER", (CX, row_y(0), CW, 24), "CBF_EditTrigger",
                               # EXTERN TEACH starts off, so the external entries are there
                               ["CONT", "SELF", "EXT1", "EXT2", "EXT3", "EXT4", "2 REF"], idx=0)),
        row(1, "EXTERN TEACH", ring("PARAP_EXTERNTEACH", (CX, row_y(1), CW, 24), "CBF_ExternTeach",
                                    ["OFF", "ON"], idx=0)),
        row(2, "ST TRSH", num("PARAP_STTRSH", (CX, row_y(2), CW, 24), "CBF_EditStTrsh", 0, 0, 4095, 200,
                              dimmed=True)),
        labelled("PROFILE [%]", (LX, row_y(3), LW, 24),
                 num("PARAP_PROFILEBEGIN", (CX, row_y(3), 60, 24), "CBF_ProfileBegEnd", 0, 0, 100, 10,
                     dimmed=True)),
        caption("-", (181, row_y(3), 8, 24), align=ALIGN_CENTER, dimmed=True,
                name="PARAP_PROFILEEND_LABEL"),
        num("PARAP_PROFILEEND", (190, row_y(3), 60, 24), "CBF_ProfileBegEnd", 0, 0, 100, 90, dimmed=True),
    ]))
    analog = group("ANALOG OUTPUT", (6, 482, 260, 56), flat([
        labelled("RANGE", (LX, row_y(0), LW, 24),
                 num("PARAP_ANALOGBEGIN", (CX, row_y(0), 60, 24), "CBF_AnaOutBegEnd", 0, 0, 65535, 0)),
        caption("-", (181, row_y(0), 8, 24), align=ALIGN_CENTER, name="PARAP_ANALOGEND_LABEL"),
        num("PARAP_ANALOGEND", (190, row_y(0), 60, 24), "CBF_AnaOutBegEnd", 0, 0, 65535, 1000),
    ]))
    return Panel(2, "PARAP", "PARAMETERS", (LEFT_W, LEFT_H), "CBF_PARAP",
                 [transmitter, evaluation, trigger, analog])


def panel_ttp():
    tt = table("TTP_TABLE", (8, 22, 244, 406), "CBF_TeachTable", 31, 4, ["GF", "GF TOL", "", ""],
               [str(r) for r in range(31)], lambda r, c: "0.0", 49)
    teach = group("TEACH", (6, 444, 260, 100), flat([
        labelled("No.:", (10, 22, 36, 26),
                 num("TTP_NO", (48, 22, 64, 26), "CBF_EditNo", 0, 0, 30, 0, bold=True)),
        switch("TTP_AUTOINC", "AUTO INCREMENT", (122, 22, 130, 26), "CBF_RadioInc", checked=True),
        cmd("TTP_TEACH", "TEACH DATA TO", (10, 56, 118, 36), "CBF_ButtonTeachDataTo"),
        cmd("TTP_RESET", "RESET TABLE", (134, 56, 118, 36), "CBF_ButtonResetTable"),
    ]))
    return Panel(3, "TTP", "TEACH TABLE", (LEFT_W, LEFT_H), "CBF_TTP", [
        group("TEACH TABLE", (6, 4, 260, 436), [tt]), teach])


def panel_datap():
    def chan(k, text, disp, bar_name, cb_disp, cb_bar, hidden):
        y = 22 + k * 32
        d = num(disp, (76, y, 84, 28), cb_disp, 0, 0, 65535, 0, ind=True, size=11, hidden=hidden)
        return labelled(text, (10, y, 64, 28), d) + [bar(bar_name, (168, y + 4, 162, 20), cb_bar,
                                                         hidden=hidden)]

    channels = group("CHANNELS", (6, 4, 340, 124), flat([
        chan(0, "CH_REF", "DATAP_CHREF", "DATAP_BAR_CHREF", "CBF_DispChRef", "CBF_BarChRef", False),
        chan(1, "CH_DIR", "DATAP_CHDIR", "DATAP_BAR_CHDIR", "CBF_DispChDir", "CBF_BarChDir", False),
        chan(2, "CH_DIF", "DATAP_CHDIF", "DATAP_BAR_CHDIF", "CBF_DispChDif", "CBF_BarChDif", True),
    ]))

    def ev(k, text, ctrl):
        return labelled(text, (10, 22 + k * 36, 90, 32), ctrl)

    def evnum(name, k, cb, dec=0, hi=65535, hidden=False):
        return num(name, (104, 22 + k * 36, 150, 32), cb, dec, 0, hi, 0, ind=True, size=15, hidden=hidden)

    evaluation = group("EVALUATION", (6, 132, 340, 240), flat([
        ev(0, "NORM", evnum("DATAP_NORM", 0, "CBF_DispNorm", hidden=True)),
        ev(0, "GF", evnum("DATAP_GF", 0, "CBF_DispGF", 1, 6553.5)),
        ev(1, "V-No:", evnum("DATAP_VEC", 1, "CBF_DispVec")),
        ev(2, "TEMP", evnum("DATAP_TEMP", 2, None)),
        ev(3, "INT", evnum("DATAP_INT", 3, "CBF_DispINT", hidden=True)),
        ev(4, "PP", evnum("DATAP_PP", 4, "CBF_DispPP", 1, 6553.5, hidden=True)),
        labelled("TRIG", (10, 22 + 5 * 36, 90, 32), led("DATAP_TRIGLED", (104, 22 + 5 * 36 + 5, 22, 22),
                                                        hidden=True)),
    ]))
    link = group("LINK", (6, 376, 340, 140), flat([
        labelled("STATUS", (10, 20, 200, 18),
                 string("DATAP_STATUS", (10, 40, 320, 30), "CBF_DispStatus", "", ro=True, size=11,
                        bold=True)),
        labelled("COM PORT", (10, 76, 90, 26),
                 num("DATAP_COMPORT", (104, 76, 80, 26), None, 0, 0, 255, 1, ind=True, size=10)),
        labelled("SERVER", (10, 106, 90, 26),
                 string("DATAP_SERVER", (104, 106, 226, 26), None, "", ro=True, size=10, hidden=True)),
    ]))
    area = (8, 56, 606, RIGHT_H - 72)
    charts = group("CHARTS", (352, 4, 622, RIGHT_H - 8), flat([
        labelled("SOURCE", (10, 22, 64, 28),
                 ring("DATAP_SOURCE", (76, 22, 120, 28), "CBF_SelectSource", ["NORM", "INT", "GF", "RAW"],
                      idx=2, size=10)),
        cmd("DATAP_PROFILE", "PROFILE", (488, 20, 124, 30), "CBF_ButtonProfile", hidden=True),
        strip("DATAP_CHART_NORM", area, "CBF_GraphNormInt", 3, 101, 0, 1000, "NORM", hidden=True,
              names=["NORM", "UPPER LIMIT", "LOWER LIMIT"]),
        strip("DATAP_CHART_INT", area, "CBF_GraphNormInt", 3, 101, 0, 4096, "INT", hidden=True,
              names=["INT", "UPPER LIMIT", "LOWER LIMIT"]),
        strip("DATAP_CHART_GF", area, "CBF_GraphGF", 3, 101, 0, 200, "GF",
              names=["GF", "UPPER LIMIT", "LOWER LIMIT"]),
        strip("DATAP_CHART_RAW", area, "CBF_GraphRaw1", 3, 101, 0, 4096, "RAW",
              hidden=True, names=["CH_REF", "CH_DIR", "CH_DIF"]),
        strip("DATAP_CHART_PROFILE", area, "CBF_GraphProfile", 1, 151, 0, 200, "PROFILE", hidden=True),
    ]))
    return Panel(4, "DATAP", "DATA", (RIGHT_W, RIGHT_H), "CBF_DATAP", [channels, evaluation, link, charts])


def panel_interfacep():
    CX, CW = 110, 140
    conn = group("CONNECTION", (6, 4, 260, 164), flat([
        labelled("INTERFACE", (10, 26, 96, 26),
                 ring("INTERFACEP_PROTOCOL", (CX, 26, CW, 26), "CBF_EditCommunicationProtocol",
                      ["RS232", "TCP/IP"], idx=0)),
        labelled("COM PORT", (10, 60, 96, 26),
                 ring("INTERFACEP_COMPORT", (CX, 60, CW, 26), "CBF_EditSelectComPort",
                      ["COM%d" % i for i in range(1, 17)], values=list(range(1, 17)), idx=0)),
        labelled("SERVER", (10, 60, 96, 26),
                 string("INTERFACEP_SERVER", (CX, 60, CW, 26), "CBF_StringIpAdress", "127.0.0.1",
                        maxlen=99, hidden=True)),
        labelled("BAUD RATE", (10, 94, 96, 26),
                 ring("INTERFACEP_BAUDRATE", (CX, 94, CW, 26), "CBF_EditSelectBaudrate",
                      ["9600", "19200", "38400", "57600", "115200"], idx=1)),
        labelled("PORT", (10, 94, 96, 26),
                 string("INTERFACEP_PORT", (CX, 94, CW, 26), "CBF_StringPortNumber", "10001", maxlen=31,
                        hidden=True)),
        cmd("INTERFACEP_CHANGEBAUD", "CHANGE BAUD RATE", (10, 128, 240, 28), "CBF_ButtonChangeBaudrate",
            dimmed=True),
    ]))
    sensor = group("SENSOR", (6, 172, 260, 64), flat([
        labelled("ID", (10, 28, 40, 26),
                 string("INTERFACEP_ID", (52, 28, 198, 26), "CBF_EditID", "", maxlen=111)),
    ]))
    status = group("STATUS", (6, 338, 260, 66), [
        string("INTERFACEP_STATUS", (10, 26, 240, 30), None, "", ro=True, size=10, bold=True),
    ])
    hint = caption("Choose the interface and its settings, then press TRY TO CONNECT. "
                   "ACCEPT stores the settings once the sensor has answered.",
                   (12, 406, 248, 44), wrap=True, size=8, color="#3c4650")
    reconnect = switch("INTERFACEP_RECONNECT", "RECONNECT AUTOMATICALLY", (12, 450, 250, 24),
                       "CBF_SwitchReconnect")
    plant = cmd("INTERFACEP_PLANTLINK", "PLANT LINK (MQTT, MODBUS)", (6, 476, 260, 26), "CBF_ButtonPlantLink")
    return Panel(5, "INTERFACEP", "INTERFACE", (LEFT_W, LEFT_H), "CBF_INTERFACEP", [
        conn, sensor,
        cmd("INTERFACEP_TRYCONNECT", "TRY TO CONNECT", (6, 244, 260, 40), "CBF_ButtonTryToConnect", size=10),
        cmd("INTERFACEP_ACCEPT", "ACCEPT", (6, 290, 260, 40), "CBF_ButtonAccept", size=10, dimmed=True),
        status, hint, reconnect, plant,
        textbox("INTERFACEP_EVENTS", (6, 506, 260, 52), None, "", size=7)])


def panel_plantp():
    LX, LW, CX, CW = 10, 110, 124, 192

    def row(k, text, ctrl):
        return labelled(text, (LX, 52 + k * 30, LW, 26), ctrl)

    mqtt = group("MQTT PUBLISH", (6, 4, 328, 268), flat([
        switch("PLANTP_PUBLISH", "PUBLISH EVERY FRAME SHOWN", (10, 22, 300, 24), "CBF_SwitchPublish"),
        row(0, "BROKER", string("PLANTP_BROKER", (CX, 52, CW, 26), None, "127.0.0.1:1883", maxlen=255)),
        row(1, "TOPIC PREFIX", string("PLANTP_TOPIC", (CX, 82, CW, 26), None, "korvex", maxlen=199)),
        row(2, "QOS", ring("PLANTP_QOS", (CX, 112, CW, 26), None, ["0", "1"], values=[0, 1], idx=1)),
        row(3, "CLIENT ID", string("PLANTP_CLIENTID", (CX, 142, CW, 26), None, "", maxlen=199)),
        row(4, "USER", string("PLANTP_USER", (CX, 172, CW, 26), None, "", maxlen=199)),
        row(5, "PASSWORD FILE", string("PLANTP_PASSWORDFILE", (CX, 202, CW, 26), None, "", maxlen=1000)),
        row(6, "CA FILE", string("PLANTP_CAFILE", (CX, 232, CW, 26), None, "", maxlen=1000)),
    ]))
    modbus = group("MODBUS TCP SERVER", (6, 278, 328, 64), flat([
        switch("PLANTP_MODBUS", "SERVE", (10, 26, 100, 24), "CBF_SwitchModbus"),
        labelled("PORT", (124, 26, 60, 26), num("PLANTP_MODBUSPORT", (190, 26, 126, 26), None, 0, 1, 65535, 1502)),
    ]))
    state = group("STATE", (6, 346, 328, 62), [
        string("PLANTP_STATE", (10, 24, 308, 28), None, "", ro=True, size=9),
    ])
    return Panel(15, "PLANTP", "PLANT LINK", (340, 458), "CBF_PLANTP", [
        mqtt, modbus, state,
        cmd("PLANTP_APPLY", "APPLY", (6, 414, 160, 38), "CBF_ButtonPlantApply"),
        cmd("PLANTP_CLOSE", "CLOSE", (174, 414, 160, 38), "CBF_ButtonClosePlantLink"),
    ], child_panel=False)


def panel_recp():
    rfile = group("RECORD FILE", (6, 4, 260, 96), [
        cmd("RECP_SELFILE", "SELECT RECORD FILE", (10, 20, 170, 28), "CBF_ButtonSelRecFile"),
        ring("RECP_FORMAT", (186, 20, 64, 28), "CBF_EditRecFormat", ["TSV", "CSV"], idx=0),
        textbox("RECP_RECFILE", (10, 52, 240, 38), "CBF_DispRecFile", ""),
    ])
    mode = group("RECORD MODE", (6, 104, 260, 108), flat([
        labelled("MODE", (10, row_y(0), 60, 26),
                 ring("RECP_MODE", (72, row_y(0), 178, 26), "CBF_EditSelectDataRec",
                      ["COUNTED INTERVAL", "CONTINUOUS INTERVAL", "MANUAL", "TRIGGERED"], idx=0)),
        labelled("INTERVAL [s]", (10, row_y(1) + 2, 130, 24),
                 num("RECP_INTERVAL", (150, row_y(1) + 2, 100, 24), "CBF_EditInterval", 0, 1, 65535, 1)),
        labelled("VALUES", (10, row_y(2) + 2, 130, 24),
                 num("RECP_VALUES", (150, row_y(2) + 2, 100, 24), "CBF_EditRecVal", 0, 1, 65535, 100)),
    ]))

    def tcol(k, text, name):
        x = 10 + k * 60
        return [caption(text, (x, 20, 56, 16), size=8, align=ALIGN_CENTER, name=name + "_LABEL"),
                num(name, (x, 36, 56, 26), "CBF_DispRecordTime", 0, 0, 65535, 0, ind=True, size=10,
                    align=ALIGN_CENTER)]

    rtime = group("RECORD TIME", (6, 216, 260, 68), flat([
        tcol(0, "DAYS", "RECP_DAYS"), tcol(1, "HOURS", "RECP_HOURS"),
        tcol(2, "MIN", "RECP_MINUTES"), tcol(3, "SEC", "RECP_SECONDS"),
    ]), name="RECP_TIMEFRAME", kind="deco")
    progress = group("PROGRESS", (6, 288, 260, 82), flat([
        labelled("RECORDED VALUES", (10, row_y(0), 136, 26),
                 num("RECP_RECORDED", (150, row_y(0), 100, 26), "CBF_DispRecordedValues", 0, 0, 65535, 0,
                     ind=True, size=10)),
        labelled("COUNT", (10, row_y(0), 136, 26),
                 num("RECP_COUNT", (150, row_y(0), 100, 26), None, 0, 0, 1e9, 0, ind=True, size=10,
                     hidden=True)),
        labelled("REMAINING", (10, row_y(1) + 2, 136, 26),
                 num("RECP_REMAINING", (150, row_y(1) + 2, 100, 26), "CBF_DispRemaining", 0, 0, 65535, 100,
                     ind=True, size=10)),
    ]))
    record = group("RECORD", (6, 374, 260, 62), [
        cmd("RECP_START", "START RECORD", (10, 20, 116, 34), "CBF_ButtonStartRecord"),
        cmd("RECP_STOP", "STOP RECORD", (134, 20, 116, 34), "CBF_ButtonStopRecord"),
        cmd("RECP_STARTTRIG", "START TRIG REC", (10, 20, 116, 34), "CBF_ButtonStartTrigRec", hidden=True),
        cmd("RECP_STOPTRIG", "STOP TRIG REC", (134, 20, 116, 34), "CBF_ButtonStopTrigRec", hidden=True),
        cmd("RECP_MANUAL", "MANUAL RECORD", (10, 20, 240, 34), "CBF_ButtonManualRecord", hidden=True),
    ])
    return Panel(6, "RECP", "RECORDER", (LEFT_W, LEFT_H), "CBF_RECP", [
        rfile, mode, rtime, progress, record,
        cmd("RECP_SHOWGRAPH", "SHOW GRAPH", (6, 440, 260, 30), "CBF_ButtonShowGraph"),
        group("SENSOR ID", (6, 474, 260, 54), [display_label("RECP_ID", (10, 22, 240, 26), "", size=9)]),
    ])


GRAPH_SIGNALS = [  # (suffix, caption, y range, decimals)
    ("CHREF", "CH_REF", 4096, 0), ("CHDIR", "CH_DIR", 4096, 0), ("CHDIF", "CH_DIF", 4096, 0),
    ("NORM", "NORM", 1000, 0), ("INT", "INT", 4096, 0), ("GF", "GF", 200, 1), ("TEMP", "TEMP", 100, 0),
]


def panel_graphp():
    area = (8, 56, 728, RIGHT_H - 72)
    graphs = [graph("GRAPHP_GRAPH_" + s, area, "CBF_PanelGraphGraph", 0, 100, 0, top, "SAMPLE", cap,
                    hidden=(k != 0)) for k, (s, cap, top, _) in enumerate(GRAPH_SIGNALS)]
    left = group("RECORDED SIGNALS", (6, 4, 744, RIGHT_H - 8), flat([
        labelled("SIGNAL", (10, 22, 64, 28),
                 ring("GRAPHP_SIGNAL", (76, 22, 140, 28), "CBF_EditSignal",
                      [cap for (_, cap, _, _) in GRAPH_SIGNALS], idx=0, size=10)),
        graphs,
    ]))
    rows = []
    for k, (s, cap, _, dec) in enumerate(GRAPH_SIGNALS):
        y = 22 + k * 42
        rows += labelled(cap, (10, y, 70, 32), num("GRAPHP_" + s, (84, y, 124, 32), None, dec, 0,
                                                    6553.5 if dec else 65535, 0, ind=True, size=13))
    last = group("LAST SAMPLE", (756, 4, 218, 314), rows)
    return Panel(7, "GRAPHP", "GRAPH", (RIGHT_W, RIGHT_H), "CBF_GRAPHP", [
        left, last, cmd("GRAPHP_CLOSE", "CLOSE GRAPH", (756, 324, 218, 40), "CBF_ButtonGpClose", size=10)])


def panel_calibp1():
    power = slide("CALIBP1_POWER", (10, 50, 240, 28), "CBF_SlideRefPower", 0, 1000, 512)
    ref = group("REFERENCE CALIBRATION", (6, 4, 260, 196), [
        caption("Let the sensor shine on the reference target, then start the power search for that "
                "reference.", (10, 22, 240, 56), wrap=True, size=8, color="#3c4650"),
        cmd("CALIBP1_REF1", "START CALIBRATION REF1", (10, 84, 240, 44), "CBF_ButtonStartCalibRef1"),
        cmd("CALIBP1_REF2", "START CALIBRATION REF2", (10, 138, 240, 44), "CBF_ButtonStartCalibRef2",
            hidden=True),
    ])
    pw = group("TRANSMITTER POWER", (6, 204, 260, 92), [
        caption("POWER", (10, 24, 100, 22), name="CALIBP1_POWER_LABEL"),
        slide_value(power, (180, 22, 70, 24), 512),
        power,
    ])
    # While a search runs: the pass (1 to 10, then the final measurement) and the settling time ahead.
    progress = group("SEARCH PROGRESS", (6, 300, 260, 92), [
        caption("PASS", (10, 26, 44, 22), name="CALIBP1_PASS_LABEL"),
        display_label("CALIBP1_PASS", (56, 22, 194, 28), "", size=10),
        caption("TIME LEFT (s)", (10, 58, 120, 22), name="CALIBP1_TIMELEFT_LABEL"),
        num("CALIBP1_TIMELEFT", (150, 56, 100, 28), None, 1, 0, 99.9, 0, ind=True, size=10),
    ])
    other = group("OTHER SYSTEM", (6, 396, 260, 128), [
        caption("After a successful calibration the gloss factor can be matched to another "
                "gloss-measuring system.", (10, 22, 240, 46), wrap=True, size=8, color="#3c4650"),
        cmd("CALIBP1_OTHERSYSTEM", "CALIBRATE TO OTHER SYSTEM", (10, 72, 240, 44),
            "CBF_ButtonCalibToOtherSystem"),
    ])
    return Panel(8, "CALIBP1", "CALIBRATION", (LEFT_W, LEFT_H), "CBF_CALIBP1", [ref, pw, other, progress])


def panel_calibp2():
    def cell(r, c):
        if r == 0:
            return "0.0"
        if r == 49:
            return "2000.0"
        return "-1.0"

    tbl = table("CALIBP2_TABLE", (8, 22, 244, 318), "CBF_GridMeasuredValues", 50, 2, ["KORVEX", "OTHER"],
                None, cell, 100)
    gfraw = group("GF RAW", (6, 356, 260, 62), [
        num("CALIBP2_GFRAW", (10, 24, 124, 30), None, 1, 0, 6553.5, 0, ind=True, size=12),
        cmd("CALIBP2_ASSIGN", "ASSIGN", (142, 24, 108, 30), "CBF_ButtonAssignCal2"),
    ])
    transfer = group("TABLE TRANSFER", (6, 422, 260, 92), flat([
        labelled("SOURCE", (10, 24, 64, 26),
                 ring("CALIBP2_SOURCE", (76, 24, 174, 26), None,
                      ["FILE", "SENSOR TABLE 1", "SENSOR TABLE 2"], idx=0)),
        cmd("CALIBP2_READ", "READ TABLE", (10, 56, 116, 30), "CBF_ButtonReadTableFrom"),
        cmd("CALIBP2_WRITE", "WRITE TABLE", (134, 56, 116, 30), "CBF_ButtonWriteTableTo"),
    ]))
    return Panel(9, "CALIBP2", "CALIBRATION TABLE", (LEFT_W, LEFT_H), "CBF_CALIBP2", [
        group("CALIBRATION TABLE", (6, 4, 260, 348), [tbl]),
        gfraw, transfer,
        cmd("CALIBP2_RESET", "RESET TABLE", (6, 520, 126, 34), "CBF_ButtonResetCalibTable"),
        cmd("CALIBP2_CALC", "CALCULATE", (140, 520, 126, 34), "CBF_ButtonCalcCalibData"),
    ])


def panel_calibp3():
    g = group("BEST FIT CURVE", (6, 4, 968, RIGHT_H - 92), [
        graph("CALIBP3_GRAPH", (8, 24, 952, RIGHT_H - 124), "CBF_GraphCalibBuf", 0, 2100, 0, 2200, "GF RAW (KORVEX)",
              "GF (OTHER SYSTEM)"),
    ])
    send = group("SEND CALIBRATION DATA TO SENSOR", (6, RIGHT_H - 84, 968, 76), [
        cmd("CALIBP3_SENDREF1", "SEND REF1 CALIBRATION DATA", (10, 22, 240, 44), "CBF_ButtonSendRef1CalibData"),
        cmd("CALIBP3_SENDREF2", "SEND REF2 CALIBRATION DATA", (260, 22, 240, 44),
            "CBF_ButtonSendRef2CalibData", hidden=True),
        caption("Double-click the graph to set its axis limits.",
                (514, 22, 440, 44), wrap=True, size=8, color="#3c4650"),
    ])
    return Panel(10, "CALIBP3", "BEST FIT", (RIGHT_W, RIGHT_H), "CBF_CALIBP3", [g, send])


def big_panel(res, name, title, cb, disp, disp_cb, dec, hi):
    d = num(disp, (8, 44, 464, 208), disp_cb, dec, 0, hi, 0, ind=True, size=80, align=ALIGN_CENTER)
    return Panel(res, name, title, (480, 260), cb, [
        caption(title, (8, 8, 90, 30), size=14, bold=True, color=TITLE_FG),
        display_label(name + "_ID", (100, 8, 372, 30), "", size=11), d], child_panel=False)


def panel_scaleaxisp():
    def row(k, text, name, val):
        y = 26 + k * 34
        return labelled(text, (10, y, 126, 26), num(name, (140, y, 158, 26), "CBF_EditScaleAxis", 1,
                                                     -100000, 100000, val))

    g = group("AXIS LIMITS", (6, 4, 308, 168), flat([
        row(0, "Y AXIS MAX", "SCALEAXISP_YMAX", 2200), row(1, "Y AXIS MIN", "SCALEAXISP_YMIN", 0),
        row(2, "X AXIS MAX", "SCALEAXISP_XMAX", 2100), row(3, "X AXIS MIN", "SCALEAXISP_XMIN", 0),
    ]))
    return Panel(13, "SCALEAXISP", "SCALE AXIS", (320, 226), "CBF_ScaleAxisPanel", [
        g,
        cmd("SCALEAXISP_RESET", "RESET", (6, 180, 150, 38), "CBF_ButtonScaleReset"),
        cmd("SCALEAXISP_CLOSE", "CLOSE", (164, 180, 150, 38), "CBF_ButtonCloseScaleAxis"),
    ], child_panel=False)


def reads(label):
    """A text display whose text a screen reader reads beside its name."""
    label.prop("readsText", x_bool(True), stdset=False)
    return label


def scrolls(box):
    """A text box that may hold more lines than it shows: a scroll bar when it does."""
    box.props = [p for p in box.props if p[0] != "verticalScrollBarPolicy"]
    box.prop("verticalScrollBarPolicy", x_enum("Qt::ScrollBarAsNeeded"))
    return box


def panel_monitorp():
    chart = group("GF TREND", (6, 4, 700, 672), [
        strip("MONITORP_CHART", (8, 24, 684, 474), "CBF_GraphMonitor", 1, 100, 0, 200, "GF", "PARTS"),
        strip("MONITORP_MRCHART", (8, 504, 684, 160), "CBF_GraphMovingRange", 1, 100, 0, 10, "MR", "PARTS"),
    ])

    def st(k, text, name, cb, dec):
        y = 26 + k * 52
        return labelled(text, (10, y, 120, 38), num(name, (134, y, 162, 38), cb, dec, 0, 1e6, 0, ind=True,
                                                     size=16))

    stats = group("STATISTICS", (712, 136, 306, 284), flat([
        st(0, "GF", "MONITORP_GF", None, 1), st(1, "PP", "MONITORP_PP", None, 1),
        st(2, "GF TREND", "MONITORP_GFTREND", "CBF_DispGfTrend", 2),
        st(3, "STD DEV", "MONITORP_STDDEV", "CBF_DispStdDev", 3),
        st(4, "BAD PARTS [%]", "MONITORP_BAD", "CBF_DispBad", 1),
    ]))
    control = group("MONITOR", (712, 426, 306, 210), [
        cmd("MONITORP_START", "START  [F11]", (10, 24, 138, 48), "CBF_ButtonStartMonitor", shortcut="F11",
            size=12),
        cmd("MONITORP_STOP", "STOP  [F12]", (158, 24, 138, 48), "CBF_ButtonStopMonitor", shortcut="F12",
            size=12),
        cmd("MONITORP_RESET", "RESET", (10, 80, 286, 36), "CBF_ButtonMonitorReset", size=10),
        cmd("MONITORP_GFBIG", "GF BIG", (10, 124, 138, 36), "CBF_ButtonMonitorGfBig"),
        cmd("MONITORP_VECBIG", "V-No: BIG", (158, 124, 138, 36), "CBF_ButtonMonitorVecBig"),
        caption("Close this window to return to the main window.", (10, 166, 286, 36), wrap=True, size=8,
                color="#3c4650"),
    ])
    # Statistical process control: limits, capability, run rules and alarms.
    limits = group("CONTROL LIMITS", (1024, 4, 306, 176), flat([
        labelled("LIMITS FROM PARTS", (10, 26, 150, 26),
                 num("MONITORP_LIMITPARTS", (164, 26, 132, 26), "CBF_EditLimitParts", 0, 20, 1000, 25)),
        reads(display_label("MONITORP_PHASE", (10, 56, 286, 24), "PHASE 1: LEARNING 0 OF 25 PARTS", size=8)),
        labelled("UCL", (10, 86, 36, 26), num("MONITORP_UCL", (46, 86, 96, 26), "CBF_EditControlLimit", 2, 0,
                                              6553.5, 0)),
        labelled("CL", (154, 86, 40, 26), num("MONITORP_CL", (196, 86, 100, 26), "CBF_EditControlLimit", 2, 0,
                                              6553.5, 0)),
        labelled("LCL", (10, 114, 36, 26), num("MONITORP_LCL", (46, 114, 96, 26), "CBF_EditControlLimit", 2, 0,
                                               6553.5, 0)),
        labelled("MR BAR", (154, 114, 48, 26), num("MONITORP_MRBAR", (204, 114, 92, 26), "CBF_DispMrBar", 3, 0,
                                                   1e6, 0, ind=True)),
        cmd("MONITORP_FREEZE", "FREEZE", (10, 144, 88, 26), "CBF_ButtonFreezeLimits"),
        cmd("MONITORP_RELEARN", "RESET LIMITS", (104, 144, 104, 26), "CBF_ButtonResetLimits"),
        cmd("MONITORP_SETLIMITS", "SET TYPED", (214, 144, 82, 26), "CBF_ButtonSetLimits"),
    ]))
    capability = group("CAPABILITY", (1024, 184, 306, 112), flat([
        labelled("Cp", (10, 26, 36, 24), reads(display_label("MONITORP_CAP_CP", (46, 26, 96, 24), "", size=10))),
        labelled("Cpk", (154, 26, 40, 24), reads(display_label("MONITORP_CAP_CPK", (196, 26, 100, 24), "", size=10))),
        labelled("Pp", (10, 54, 36, 24), reads(display_label("MONITORP_CAP_PP", (46, 54, 96, 24), "", size=10))),
        labelled("Ppk", (154, 54, 40, 24), reads(display_label("MONITORP_CAP_PPK", (196, 54, 100, 24), "", size=10))),
        reads(display_label("MONITORP_CAP_N", (10, 82, 286, 24), "", size=8)),
    ]))
    rules = group("RUN RULES", (1024, 300, 306, 148), [
        switch("MONITORP_RULE1", "1 PART BEYOND 3 SIGMA", (10, 22, 286, 24), "CBF_SwitchRunRule", True),
        switch("MONITORP_RULE2", "2 OF 3 BEYOND 2 SIGMA, ONE SIDE", (10, 46, 286, 24), "CBF_SwitchRunRule", True),
        switch("MONITORP_RULE3", "4 OF 5 BEYOND 1 SIGMA, ONE SIDE", (10, 70, 286, 24), "CBF_SwitchRunRule", True),
        switch("MONITORP_RULE4", "8 IN A ROW ON ONE SIDE", (10, 94, 286, 24), "CBF_SwitchRunRule", True),
        switch("MONITORP_RULE5", "PART OUTSIDE GF0 \u00B1 TOL", (10, 118, 286, 24), "CBF_SwitchRunRule", True),
    ])
    alarms = group("ALARMS", (1024, 452, 306, 224), [
        reads(display_label("MONITORP_ALARMCOUNT", (10, 26, 128, 34), "OPEN ALARMS: 0", size=9)),
        cmd("MONITORP_ACK", "ACKNOWLEDGE  [F8]", (144, 26, 152, 34), "CBF_ButtonAcknowledgeAlarms", shortcut="F8"),
        scrolls(textbox("MONITORP_ALARMS", (10, 66, 286, 148), "CBF_TextAlarms", "No open alarm.")),
    ])
    return Panel(14, "MONITORP", "MONITOR", (1336, 680), "CBF_MONITORP", [
        chart, limits, capability, rules, alarms,
        group("SENSOR ID", (712, 4, 306, 62), [display_label("MONITORP_ID", (10, 26, 286, 26), "", size=9)]),
        group("TREND", (712, 70, 306, 62), flat([
            labelled("NUMBER OF SCANS", (10, 26, 150, 26),
                     num("MONITORP_SCANS", (164, 26, 132, 26), "CBF_EditTrendValues", 0, 1, 1000, 100)),
        ])),
        stats, control,
    ], child_panel=False)


PANELS = [
    panel_mainp(), panel_parap(), panel_ttp(), panel_datap(), panel_interfacep(), panel_recp(),
    panel_graphp(), panel_calibp1(), panel_calibp2(), panel_calibp3(),
    big_panel(11, "GFPANEL", "GF", "CBF_GFPANEL", "GFPANEL_GF", "CBF_DispGFBig", 1, 6553.5),
    big_panel(12, "VECPANEL", "V-No:", "CBF_VECPANEL", "VECPANEL_VEC", "CBF_DispVecBig", 0, 65535),
    panel_scaleaxisp(), panel_monitorp(), panel_plantp(),
]


# --- room: what grows when a window is larger than drawn (src/ui/ui_layout.cpp) ---
# Per panel: the panel itself, and named widgets, or the group frame around a
# named widget ("^NAME"), with the letters of "xywh" they follow.
GROWTH = {
    "DATAP": {"": "wh", "^DATAP_CHART_GF": "wh", "DATAP_PROFILE": "x", "DATAP_CHART_NORM": "wh", "DATAP_CHART_INT": "wh",
              "DATAP_CHART_GF": "wh", "DATAP_CHART_RAW": "wh", "DATAP_CHART_PROFILE": "wh"},
    "GRAPHP": dict([("", "wh"), ("^GRAPHP_SIGNAL", "wh"), ("^GRAPHP_GF", "x"), ("GRAPHP_CLOSE", "x")]
                   + [("GRAPHP_GRAPH_" + s, "wh") for (s, _, _, _) in GRAPH_SIGNALS]),
    "CALIBP3": {"": "wh", "^CALIBP3_GRAPH": "wh", "CALIBP3_GRAPH": "wh", "^CALIBP3_SENDREF1": "yw"},
    "MONITORP": {"^MONITORP_CHART": "wh", "MONITORP_CHART": "wh", "MONITORP_MRCHART": "yw", "^MONITORP_ID": "x",
                 "^MONITORP_SCANS": "x", "^MONITORP_GF": "x", "^MONITORP_START": "x", "^MONITORP_LIMITPARTS": "x",
                 "^MONITORP_CAP_CP": "x", "^MONITORP_RULE1": "x", "^MONITORP_ALARMCOUNT": "x"},
}


# --- accessible names: what a screen reader or a test robot reads ----------------
# Every control is named by its caption: the <control>_LABEL beside it (made its
# buddy), else its own text; tables after their group frame, charts after what
# they show. Controls without either are named here. Names are unique per panel.
ACCESSIBLE_NAMES = {
    "DATAP_BAR_CHREF": "CH_REF bar", "DATAP_BAR_CHDIR": "CH_DIR bar", "DATAP_BAR_CHDIF": "CH_DIF bar",
    "MAINP_LOGO": "brand logo", "GFPANEL_ID": "sensor ID", "VECPANEL_ID": "sensor ID",
    "MONITORP_ID": "sensor ID", "RECP_ID": "sensor ID", "CALIBP3_GRAPH": "best fit graph",
    "PARAP_PROFILEBEGIN": "PROFILE [%] begin", "PARAP_PROFILEEND": "PROFILE [%] end",
    "PARAP_ANALOGBEGIN": "ANALOG OUTPUT RANGE begin", "PARAP_ANALOGEND": "ANALOG OUTPUT RANGE end",
    "CALIBP2_GFRAW": "GF RAW", "RECP_RECFILE": "RECORD FILE", "RECP_TIMEFRAME": "TIME FRAME",
    "VECPANEL_VEC": "V-No:", "MAINP_BANNER": "brand area", "MONITORP_CHART": "GF TREND chart",
    "MONITORP_MRCHART": "MOVING RANGE chart", "MONITORP_PHASE": "limits phase",
    "MONITORP_CAP_N": "capability parts", "PLANTP_STATE": "plant link state", "MONITORP_ALARMCOUNT": "OPEN ALARMS", "MONITORP_ALARMS": "open alarms",
}
