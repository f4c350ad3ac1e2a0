// SPDX-License-Identifier: GPL-3.0-or-later
// The connection panel against the simulated sensor in-process: the connect
// procedure over TCP and a pseudo-terminal, ACCEPT, the baud-rate change, the
// server history and the start-up sequence.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QObject>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "app_fixture.h"
#include "link/com232.h"
#include "link/connect.h"
#include "live/acquisition.h"
#include "shell/connectpanel.h"
#include "shell/navigation.h"
#include "sim_sensor.h"
#include "ui/panels.h"
#include "ui/rs232.h"
#include "ui/tcp.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSimComPort = 3;   // the pseudo-terminal stands behind COM3
constexpr int kDeadComPort = 16; // a port number with a device that does not exist
constexpr int kBaud19200 = 1;
constexpr int kBaud57600 = 3;
const char kSimId[] = "KORVEX-2DEV SIM V4.8";

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string Text(int panel, int ctrl) {
    char buf[300] = {0};
    GetCtrlVal(panel, ctrl, buf);
    return buf;
}

int Attr(int panel, int ctrl, int attr) {
    int v = -1;
    GetCtrlAttribute(panel, ctrl, attr, &v);
    return v;
}

int Ring(int ctrl) {
    int v = -1;
    GetCtrlVal(hINTERFACEP, ctrl, &v);
    return v;
}

std::vector<std::string> ComboItems() {
    std::vector<std::string> items;
    int n = 0;
    Combo_GetComboAttribute(hINTERFACEP, INTERFACEP_SERVER, ATTR_COMBO_NUM_ITEMS, &n);
    for (int i = 0; i < n; ++i) {
        char buf[200];
        Combo_GetValueFromIndex(hINTERFACEP, INTERFACEP_SERVER, i, buf, sizeof buf);
        items.push_back(buf);
    }
    return items;
}

// What the two status displays showed, one entry per change, seen at every pass
// of the event loop (the program processes events at each of its waits).
class StatusRecorder {
  public:
    StatusRecorder() {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this]() { Sample(); });
        timer_.start();
    }
    void Sample() {
        Add(iface, Text(hINTERFACEP, INTERFACEP_STATUS));
        Add(data, Text(hDATAP, DATAP_STATUS));
    }
    std::vector<std::string> iface, data;

  private:
    static void Add(std::vector<std::string>& v, const std::string& s) {
        if (v.empty() || v.back() != s) v.push_back(s);
    }
    QTimer timer_;
};

class ConnectPanel : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(EnsurePanelsLoaded());
        char tmpl[] = "/tmp/korvex-connect-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        std::snprintf(ComSettingsPath, sizeof ComSettingsPath, "%s", (dir / "ComSettings.cfg").c_str());
        std::snprintf(ServerHistoryPath, sizeof ServerHistoryPath, "%s", (dir / "IPComboBox.cfg").c_str());

        Combo_NewComboBox(hINTERFACEP, INTERFACEP_SERVER);
        Combo_DeleteComboItem(hINTERFACEP, INTERFACEP_SERVER, 0, -1);
        ServerHistoryCount = 0;
        SetComPortDevice(kDeadComPort, "/dev/korvex-no-such-port");

        DisplayPanel(hMAINP);
        // every test starts on RS-232, whatever interface the one before chose
        LinkKind = 0;
        SetCtrlVal(hINTERFACEP, INTERFACEP_PROTOCOL, 0);
        ApplyLinkKindView();
        ShowChildPanel(1, 0);
        SetCtrlVal(hINTERFACEP, INTERFACEP_PROTOCOL, 0); // RS-232 view, whatever a test before chose
        ApplyLinkKindView();
        SetCtrlVal(hINTERFACEP, INTERFACEP_SERVER, "127.0.0.1");
        SetCtrlVal(hINTERFACEP, INTERFACEP_PORT, "10001");
        SetCtrlVal(hINTERFACEP, INTERFACEP_STATUS, "");
        SetCtrlVal(hDATAP, DATAP_STATUS, "");
        UiTest_ClearPopups();
    }

    void TearDown() override {
        if (TcpConnected == 1) DisconnectFromTCPServer(TcpHandle);
        TcpConnected = 0;
        CloseCom(ComPort);
        sim.reset();
        PumpEvents(0.02);
        SetComPortDevice(kSimComPort, nullptr);
        fs::remove_all(dir);
    }

    void StartSim() { sim = std::make_unique<sim::SimSensor>(); }

    // The operator's choice of interface and fields, as picked on the panel.
    void ChooseTcp(int port) {
        UiTest_UserSetValue(hINTERFACEP, INTERFACEP_PROTOCOL, 1);
        SetCtrlVal(hINTERFACEP, INTERFACEP_PORT, std::to_string(port).c_str());
    }
    void ChooseSerial(int comPort, int baudCode) {
        UiTest_UserSetValue(hINTERFACEP, INTERFACEP_PROTOCOL, 0);
        UiTest_UserSetValue(hINTERFACEP, INTERFACEP_COMPORT, comPort);
        UiTest_UserSetValue(hINTERFACEP, INTERFACEP_BAUDRATE, baudCode);
    }
    void ConnectSimOverPty() {
        StartSim();
        const char* pty = sim->OpenPty();
        ASSERT_NE(pty, nullptr);
        SetComPortDevice(kSimComPort, pty);
        ChooseSerial(kSimComPort, kBaud19200);
    }
    void PressTryToConnect() { ASSERT_EQ(UiTest_Commit(hINTERFACEP, INTERFACEP_TRYCONNECT), 1); }

    void ExpectIdentified(const StatusRecorder& rec) {
        ASSERT_FALSE(rec.iface.empty());
        EXPECT_EQ(rec.iface.front(), "TRY");
        EXPECT_EQ(rec.iface.back(), kSimId);
        ASSERT_FALSE(rec.data.empty());
        EXPECT_EQ(rec.data.front(), "TRY");
        EXPECT_EQ(rec.data.back(), kSimId);
        EXPECT_EQ(Attr(hINTERFACEP, INTERFACEP_ACCEPT, ATTR_DIMMED), 0);
        EXPECT_EQ(Attr(hINTERFACEP, INTERFACEP_CHANGEBAUD, ATTR_DIMMED), 0);
        EXPECT_EQ(Attr(hINTERFACEP, INTERFACEP_TRYCONNECT, ATTR_DIMMED), 0); // busy state over
        // the stream is switched off before the identification request
        std::vector<uint16_t> cmds = sim->RequestCommands();
        ASSERT_GE(cmds.size(), 2u);
        EXPECT_EQ(cmds[0], 50);
        EXPECT_EQ(cmds[1], 7);
        EXPECT_EQ(UiTest_Popups().size(), 0u);
    }

    fs::path dir;
    std::unique_ptr<sim::SimSensor> sim;
};

TEST_F(ConnectPanel, TcpAttemptShowsTryThenIdentification) {
    StartSim();
    int port = sim->ListenTcp(0);
    ASSERT_GT(port, 0);
    ChooseTcp(port);
    StatusRecorder rec;
    PressTryToConnect();
    rec.Sample();

    ExpectIdentified(rec);
    EXPECT_EQ(TcpConnected, 1);
    EXPECT_EQ(TcpPort, port);
    const std::string line = Text(hMAINP, MAINP_STATUSLINE);
    const std::string said = std::string("Connected: ") + kSimId + ", parameters read from RAM ";
    EXPECT_EQ(line.substr(0, said.size()), said) << line;
    EXPECT_STREQ(ServerName, "127.0.0.1");
    EXPECT_EQ(Text(hDATAP, DATAP_SERVER), "127.0.0.1");
    EXPECT_EQ(Attr(hDATAP, DATAP_SERVER, ATTR_VISIBLE), 1);
    EXPECT_EQ(Attr(hDATAP, DATAP_COMPORT, ATTR_VISIBLE), 0);

    // committing the server or the port number asks for a new attempt before ACCEPT
    for (int ctrl : {INTERFACEP_PORT, INTERFACEP_SERVER}) {
        PressTryToConnect();
        ASSERT_EQ(Attr(hINTERFACEP, INTERFACEP_ACCEPT, ATTR_DIMMED), 0)
            << Text(hINTERFACEP, INTERFACEP_STATUS);
        ASSERT_EQ(UiTest_UserSetText(hINTERFACEP, ctrl, Text(hINTERFACEP, ctrl).c_str()), 1);
        EXPECT_EQ(Attr(hINTERFACEP, INTERFACEP_ACCEPT, ATTR_DIMMED), 1) << ctrl;
    }
}

TEST_F(ConnectPanel, SerialAttemptOverPtyShowsTryThenIdentification) {
    ConnectSimOverPty();
    StatusRecorder rec;
    PressTryToConnect();
    rec.Sample();

    ExpectIdentified(rec);
    EXPECT_EQ(LinkKind, 0);
    EXPECT_EQ(ComPort, kSimComPort);
    EXPECT_EQ(BaudCode, kBaud19200);
    double shownPort = 0;
    GetCtrlVal(hDATAP, DATAP_COMPORT, &shownPort);
    EXPECT_EQ(shownPort, kSimComPort);
    EXPECT_EQ(Attr(hDATAP, DATAP_COMPORT, ATTR_VISIBLE), 1);
    EXPECT_EQ(Attr(hDATAP, DATAP_SERVER, ATTR_VISIBLE), 0);
}

TEST_F(ConnectPanel, FailedOpenEndsInTimeout) {
    struct Case {
        const char* what;
        bool tcp;
        const char* line; // the status line names the cause
    } cases[] = {{"serial port without device", false, "Connection failed: no such port "},
                 {"TCP port nobody listens on", true, "Connection failed: connection refused "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShowChildPanel(2, 0);
        if (c.tcp) {
            int port = -1;
            {
                sim::SimSensor probe; // a port that was free a moment ago
                port = probe.ListenTcp(0);
            }
            ASSERT_GT(port, 0);
            ChooseTcp(port);
        } else {
            ChooseSerial(kDeadComPort, kBaud19200);
        }
        RunFlag = 1;
        StatusRecorder rec;
        CBF_ButtonTryToConnect(hINTERFACEP, INTERFACEP_TRYCONNECT, EVENT_COMMIT, 0, 0);
        rec.Sample();

        ASSERT_GE(rec.iface.size(), 2u);
        EXPECT_EQ(rec.iface.front(), "TRY");
        EXPECT_EQ(rec.iface.back(), "TIMEOUT");
        EXPECT_EQ(rec.data.front(), "TRY");
        EXPECT_EQ(rec.data.back(), "TIMEOUT");
        EXPECT_EQ(LinkOk, 0);
        EXPECT_EQ(RunFlag, 0);
        EXPECT_EQ(Text(hMAINP, MAINP_STATUSLINE).rfind(c.line, 0), 0u) << Text(hMAINP, MAINP_STATUSLINE);
        // the connection panel comes up with its connection button marked and ACCEPT dimmed
        int visible = 0;
        GetPanelAttribute(hINTERFACEP, ATTR_VISIBLE, &visible);
        EXPECT_EQ(visible, 1);
        GetPanelAttribute(hPARAP, ATTR_VISIBLE, &visible);
        EXPECT_EQ(visible, 0);
        EXPECT_EQ(Attr(hMAINP, MAINP_CONNECT, ATTR_CMD_BUTTON_COLOR), VAL_GRAY);
        EXPECT_EQ(Attr(hINTERFACEP, INTERFACEP_ACCEPT, ATTR_DIMMED), 1);
        EXPECT_EQ(Attr(hINTERFACEP, INTERFACEP_CHANGEBAUD, ATTR_DIMMED), 1);
        EXPECT_EQ(UiTest_Popups().size(), 0u);
    }
}

TEST_F(ConnectPanel, AcceptWritesTheFiveLinesAndShowsParameters) {
    ConnectSimOverPty();
    SetCtrlVal(hINTERFACEP, INTERFACEP_SERVER, "sensor-7.plant");
    SetCtrlVal(hINTERFACEP, INTERFACEP_PORT, "10001");
    // before a successful attempt ACCEPT cannot be pressed
    EXPECT_EQ(UiTest_Commit(hINTERFACEP, INTERFACEP_ACCEPT), 0);
    EXPECT_FALSE(fs::exists(ComSettingsPath));

    PressTryToConnect();
    ASSERT_EQ(Text(hINTERFACEP, INTERFACEP_STATUS), kSimId);
    ASSERT_EQ(UiTest_Commit(hINTERFACEP, INTERFACEP_ACCEPT), 1);

    EXPECT_EQ(ReadBytes(ComSettingsPath), "0\r\n3\r\n1\r\nsensor-7.plant\r\n10001\r\n");
    int visible = 0;
    GetPanelAttribute(hPARAP, ATTR_VISIBLE, &visible);
    EXPECT_EQ(visible, 1);
    GetPanelAttribute(hINTERFACEP, ATTR_VISIBLE, &visible);
    EXPECT_EQ(visible, 0);
    EXPECT_EQ(Attr(hMAINP, MAINP_PARA, ATTR_CMD_BUTTON_COLOR), VAL_GRAY);
}

TEST_F(ConnectPanel, SettingsThatCannotBeStoredAreReportedAndTheConnectionPanelStays) {
    ConnectSimOverPty();
    PressTryToConnect();
    for (const std::string& path : {(dir / "gone" / "ComSettings.cfg").string(), std::string("/dev/full")}) {
        SCOPED_TRACE(path);
        UiTest_ClearPopups();
        std::snprintf(ComSettingsPath, sizeof ComSettingsPath, "%s", path.c_str());
        ASSERT_EQ(UiTest_Commit(hINTERFACEP, INTERFACEP_ACCEPT), 1);
        ASSERT_EQ(UiTest_Popups().size(), 1u);
        EXPECT_EQ(UiTest_Popups()[0].title, "ATTENTION!");
        EXPECT_EQ(UiTest_Popups()[0].text, "Connection settings could not be saved to ComSettings.cfg! \n"
                                           "They are used only until the program ends.");
        int visible = 0;
        GetPanelAttribute(hINTERFACEP, ATTR_VISIBLE, &visible);
        EXPECT_EQ(visible, 1);
        GetPanelAttribute(hPARAP, ATTR_VISIBLE, &visible);
        EXPECT_EQ(visible, 0);
        EXPECT_EQ(LinkKind, 0);
        EXPECT_EQ(ComPort, kSimComPort);
    }

    UiTest_UserSetValue(hINTERFACEP, INTERFACEP_PROTOCOL, 1);
    for (const std::string& path : {(dir / "gone" / "IPComboBox.cfg").string(), std::string("/dev/full")}) {
        SCOPED_TRACE(path);
        UiTest_ClearPopups();
        std::snprintf(ServerHistoryPath, sizeof ServerHistoryPath, "%s", path.c_str());
        ASSERT_EQ(UiTest_UserSetText(hINTERFACEP, INTERFACEP_SERVER, "plant-b"), 1);
        ASSERT_EQ(UiTest_Popups().size(), 1u);
        EXPECT_EQ(UiTest_Popups()[0].text, "Server list could not be saved to IPComboBox.cfg! \n"
                                           "It is kept only until the program ends.");
        EXPECT_EQ(ComboItems().front(), "plant-b");
    }
}

TEST_F(ConnectPanel, EditingDimsAcceptAndOnlyLinkChangesDimBaudChange) {
    ConnectSimOverPty();
    struct Case {
        const char* what;
        int ctrl;
        int value;      // ring value picked
        int baudDimmed; // change-baud-rate dimmed afterwards
    } cases[] = {
        {"baud rate", INTERFACEP_BAUDRATE, kBaud57600, 0},
        {"COM port", INTERFACEP_COMPORT, 4, 1},
        {"interface", INTERFACEP_PROTOCOL, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UiTest_UserSetValue(hINTERFACEP, INTERFACEP_COMPORT, kSimComPort);
        UiTest_UserSetValue(hINTERFACEP, INTERFACEP_BAUDRATE, kBaud19200);
        PressTryToConnect();
        ASSERT_EQ(Attr(hINTERFACEP, INTERFACEP_ACCEPT, ATTR_DIMMED), 0);
        ASSERT_EQ(UiTest_UserSetValue(hINTERFACEP, c.ctrl, c.value), 1);
        EXPECT_EQ(Attr(hINTERFACEP, INTERFACEP_ACCEPT, ATTR_DIMMED), 1);
        EXPECT_EQ(Attr(hINTERFACEP, INTERFACEP_CHANGEBAUD, ATTR_DIMMED), c.baudDimmed);
    }
}

TEST_F(ConnectPanel, BaudRateChangeAcknowledgedLeavesLinkAtNewRate) {
    ConnectSimOverPty();
    PressTryToConnect();
    ASSERT_EQ(Text(hINTERFACEP, INTERFACEP_STATUS), kSimId);
    sim->ClearTrace();

    ASSERT_EQ(UiTest_UserSetValue(hINTERFACEP, INTERFACEP_BAUDRATE, kBaud57600), 1);
    StatusRecorder rec;
    ASSERT_EQ(UiTest_Commit(hINTERFACEP, INTERFACEP_CHANGEBAUD), 1);
    rec.Sample();

    // the request: 00 55 00 BE 00 03, then a new identification at the new rate
    std::vector<uint16_t> cmds = sim->RequestCommands();
    ASSERT_GE(cmds.size(), 3u);
    EXPECT_EQ(cmds[0], 190);
    const sim::TraceEntry& req = sim->Trace().front();
    ASSERT_GE(req.bytes.size(), 6u);
    EXPECT_EQ(std::vector<uint8_t>(req.bytes.begin(), req.bytes.begin() + 6),
              (std::vector<uint8_t>{0x00, 0x55, 0x00, 0xBE, 0x00, 0x03}));
    // the new identification: stream off, 7, then the parameters and 31 teach rows
    ASSERT_GE(cmds.size(), 35u);
    EXPECT_EQ(cmds[cmds.size() - 34], 50);
    EXPECT_EQ(cmds[cmds.size() - 33], 7);
    EXPECT_EQ(cmds[cmds.size() - 32], 3);
    EXPECT_EQ(cmds.back(), 4);
    EXPECT_EQ(sim->Model().baudCode, kBaud57600);
    EXPECT_EQ(BaudCode, kBaud57600);
    EXPECT_EQ(LinkOk, 1);

    const std::vector<std::string> expected = {"Try to change Baudrate!", "Success!", "TRY", kSimId};
    ASSERT_GE(rec.iface.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(rec.iface.end() - 4, rec.iface.end()), expected);

    // the program's end of the line runs at 57600 baud now
    int fd = ::open(sim->PtyPath(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    termios tio;
    ASSERT_EQ(::tcgetattr(fd, &tio), 0);
    EXPECT_EQ(::cfgetospeed(&tio), static_cast<speed_t>(B57600));
    ::close(fd);

    ASSERT_EQ(UiTest_Popups().size(), 1u);
    EXPECT_EQ(UiTest_Popups()[0].title, "INFO!");
    EXPECT_EQ(UiTest_Popups()[0].text, "Success! \n\nConfirme new Baudrate \nwith EEPROM and SEND.");
    EXPECT_EQ(Attr(hINTERFACEP, INTERFACEP_ACCEPT, ATTR_DIMMED), 0);
}

TEST_F(ConnectPanel, BaudRateChangeWithoutEchoTimesOut) {
    ConnectSimOverPty();
    PressTryToConnect();
    sim->Options().dropCommand = 190;
    UiTest_UserSetValue(hINTERFACEP, INTERFACEP_BAUDRATE, kBaud57600);
    ASSERT_EQ(UiTest_Commit(hINTERFACEP, INTERFACEP_CHANGEBAUD), 1);

    EXPECT_EQ(Text(hINTERFACEP, INTERFACEP_STATUS), "TIMEOUT");
    EXPECT_EQ(Text(hDATAP, DATAP_STATUS), "TIMEOUT");
    EXPECT_EQ(LinkOk, 0);
    EXPECT_EQ(sim->Model().baudCode, kBaud19200);
    EXPECT_EQ(UiTest_Popups().size(), 0u);
    EXPECT_EQ(Attr(hINTERFACEP, INTERFACEP_CHANGEBAUD, ATTR_DIMMED), 1);
    EXPECT_EQ(Attr(hINTERFACEP, INTERFACEP_BAUDRATE, ATTR_DIMMED), 0); // busy state over
    // port and sensor still run at the old rate, and the selector says so
    EXPECT_EQ(Ring(INTERFACEP_BAUDRATE), kBaud19200);
    EXPECT_EQ(BaudCode, kBaud19200);
}

// A port number typed after a working attempt and not confirmed with Enter:
// clicking ACCEPT first commits it, which asks for a new attempt, so nothing
// that was never tried is saved.
TEST_F(ConnectPanel, TypedPortThenAcceptSavesNothingUntried) {
    StartSim();
    const int port = sim->ListenTcp(0);
    ASSERT_GT(port, 0);
    ChooseTcp(port);
    PressTryToConnect();
    ASSERT_EQ(Attr(hINTERFACEP, INTERFACEP_ACCEPT, ATTR_DIMMED), 0);

    QWidget* field = UiTest_Widget(hINTERFACEP, INTERFACEP_PORT);
    auto* edit = qobject_cast<QLineEdit*>(field);
    ASSERT_NE(edit, nullptr);
    QApplication::setActiveWindow(UiTest_PanelWidget(hMAINP));
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "12345");
    QTest::mouseClick(UiTest_Widget(hINTERFACEP, INTERFACEP_ACCEPT), Qt::LeftButton);

    EXPECT_FALSE(fs::exists(ComSettingsPath));
    EXPECT_EQ(Attr(hINTERFACEP, INTERFACEP_ACCEPT, ATTR_DIMMED), 1);
    EXPECT_EQ(PanelVisible(hINTERFACEP), 1);
    EXPECT_EQ(Text(hINTERFACEP, INTERFACEP_PORT), "12345");
}

// ACCEPT, the baud-rate change and TRY TO CONNECT cannot be pressed while a long
// operation runs, and an identification inside it does not bring them back early.
TEST_F(ConnectPanel, BusyStateKeepsTheLinkSettingsDimmed) {
    ConnectSimOverPty();
    PressTryToConnect();
    ASSERT_EQ(Attr(hINTERFACEP, INTERFACEP_CHANGEBAUD, ATTR_DIMMED), 0);
    const int ctrls[] = {INTERFACEP_ACCEPT, INTERFACEP_CHANGEBAUD, INTERFACEP_TRYCONNECT};
    SetBusy(1);
    for (int c : ctrls)
        EXPECT_EQ(Attr(hINTERFACEP, c, ATTR_DIMMED), 1) << c;
    IdentifySensor(); // as a connect inside the operation would
    ASSERT_EQ(LinkOk, 1);
    for (int c : ctrls)
        EXPECT_EQ(Attr(hINTERFACEP, c, ATTR_DIMMED), 1) << c;
    EXPECT_EQ(UiTest_Commit(hINTERFACEP, INTERFACEP_CHANGEBAUD), 0);
    SetBusy(0);
    for (int c : ctrls)
        EXPECT_EQ(Attr(hINTERFACEP, c, ATTR_DIMMED), 0) << c;
    // dimmed before the busy state: dimmed after it
    UiTest_UserSetValue(hINTERFACEP, INTERFACEP_COMPORT, 4);
    SetBusy(1);
    SetBusy(0);
    EXPECT_EQ(Attr(hINTERFACEP, INTERFACEP_ACCEPT, ATTR_DIMMED), 1);
    EXPECT_EQ(Attr(hINTERFACEP, INTERFACEP_CHANGEBAUD, ATTR_DIMMED), 1);
}

TEST_F(ConnectPanel, ServerHistoryFollowsCommitsAndReloads) {
    auto commit = [](const std::string& name) {
        ASSERT_EQ(UiTest_UserSetText(hINTERFACEP, INTERFACEP_SERVER, name.c_str()), 1);
    };
    UiTest_UserSetValue(hINTERFACEP, INTERFACEP_PROTOCOL, 1);
    commit("alpha");
    commit("beta");
    commit("alpha");
    EXPECT_EQ(ComboItems(), (std::vector<std::string>{"alpha", "beta"}));
    EXPECT_EQ(ReadBytes(ServerHistoryPath).size(), 2u * 102u);

    for (int i = 1; i <= 11; ++i)
        commit("10.0.0." + std::to_string(i));
    std::vector<std::string> items = ComboItems();
    ASSERT_EQ(items.size(), 10u);
    EXPECT_EQ(items.front(), "10.0.0.11");
    EXPECT_EQ(items.back(), "10.0.0.2");
    std::string file = ReadBytes(ServerHistoryPath);
    ASSERT_EQ(file.size(), 1020u);
    EXPECT_EQ(file.substr(0, 11), std::string("10.0.0.11\0\0", 11));
    EXPECT_EQ(file.substr(100, 2), "\r\n");

    commit("");
    items = ComboItems();
    EXPECT_EQ(items.front(), "");
    EXPECT_EQ(items[1], "10.0.0.11");
    EXPECT_EQ(ReadBytes(ServerHistoryPath).substr(0, 102), std::string(100, '\0') + "\r\n");

    // picking an item from the drop-down moves it to the top
    ASSERT_EQ(UiTest_ComboPick(hINTERFACEP, INTERFACEP_SERVER, 3), 1);
    EXPECT_EQ(Text(hINTERFACEP, INTERFACEP_SERVER), "10.0.0.9");
    EXPECT_EQ(ComboItems().front(), "10.0.0.9");
    EXPECT_EQ(Attr(hINTERFACEP, INTERFACEP_ACCEPT, ATTR_DIMMED), 1);

    // the next start offers the same list
    std::vector<std::string> before = ComboItems();
    Combo_DeleteComboItem(hINTERFACEP, INTERFACEP_SERVER, 0, -1);
    LoadServerHistory();
    EXPECT_EQ(ComboItems(), before);
}

TEST_F(ConnectPanel, LongServerNameIsCutInTheHistory) {
    UiTest_UserSetValue(hINTERFACEP, INTERFACEP_PROTOCOL, 1);
    ASSERT_EQ(UiTest_UserSetText(hINTERFACEP, INTERFACEP_SERVER, std::string(180, 's').c_str()), 1);
    EXPECT_EQ(ComboItems(), (std::vector<std::string>{std::string(99, 's')}));
    EXPECT_EQ(ReadBytes(ServerHistoryPath), std::string(99, 's') + std::string(1, '\0') + "\r\n");
}

TEST_F(ConnectPanel, LoadComSettingsFillsFieldsAndApplyLinkKindViewFollows) {
    WriteBytes(ComSettingsPath, "1\r\n5\r\n3\r\nplant-server\r\n4711\r\n");
    LoadComSettings();
    ApplyLinkKindView();
    EXPECT_EQ(Ring(INTERFACEP_PROTOCOL), 1);
    EXPECT_EQ(Ring(INTERFACEP_COMPORT), 5);
    EXPECT_EQ(Ring(INTERFACEP_BAUDRATE), 3);
    EXPECT_EQ(Text(hINTERFACEP, INTERFACEP_SERVER), "plant-server");
    EXPECT_EQ(Text(hINTERFACEP, INTERFACEP_PORT), "4711");
    struct Vis {
        int ctrl;
        int tcp; // visible for TCP/IP
    } vis[] = {{INTERFACEP_COMPORT, 0},
               {INTERFACEP_BAUDRATE, 0},
               {INTERFACEP_CHANGEBAUD, 0},
               {INTERFACEP_SERVER, 1},
               {INTERFACEP_PORT, 1}};
    for (const Vis& v : vis)
        EXPECT_EQ(Attr(hINTERFACEP, v.ctrl, ATTR_VISIBLE), v.tcp) << v.ctrl;
    int comboVisible = -1;
    Combo_GetComboAttribute(hINTERFACEP, INTERFACEP_SERVER, ATTR_COMBO_VISIBLE, &comboVisible);
    EXPECT_EQ(comboVisible, 1);

    ASSERT_EQ(UiTest_UserSetValue(hINTERFACEP, INTERFACEP_PROTOCOL, 0), 1);
    EXPECT_EQ(LinkKind, 0);
    for (const Vis& v : vis)
        EXPECT_EQ(Attr(hINTERFACEP, v.ctrl, ATTR_VISIBLE), 1 - v.tcp) << v.ctrl;

    // values the selectors do not offer leave them as they were
    WriteBytes(ComSettingsPath, "7\r\n99\r\n9\r\nx\r\n1\r\n");
    LoadComSettings();
    ApplyLinkKindView();
    EXPECT_EQ(Ring(INTERFACEP_PROTOCOL), 0);
    EXPECT_EQ(Ring(INTERFACEP_COMPORT), 5);
    EXPECT_EQ(Ring(INTERFACEP_BAUDRATE), 3);
    EXPECT_EQ(LinkKind, 0);
    EXPECT_EQ(Attr(hINTERFACEP, INTERFACEP_COMPORT, ATTR_VISIBLE), 1);

    // no file: the fields keep what they show
    fs::remove(ComSettingsPath);
    LoadComSettings();
    EXPECT_EQ(Ring(INTERFACEP_COMPORT), 5);
    EXPECT_EQ(Text(hINTERFACEP, INTERFACEP_SERVER), "x");
    EXPECT_EQ(ComPort, 1);
    EXPECT_EQ(BaudCode, 1);
}

TEST_F(ConnectPanel, StartUpSequenceConnectsWithStoredSettings) {
    StartSim();
    int port = sim->ListenTcp(0);
    ASSERT_GT(port, 0);
    WriteBytes(ComSettingsPath, "1\r\n1\r\n1\r\n127.0.0.1\r\n" + std::to_string(port) + "\r\n");
    AddToServerHistory("127.0.0.1");
    AddToServerHistory("sensor-b");
    ASSERT_EQ(WriteServerHistoryFile(), 0);
    ServerHistoryCount = 0;
    SetCtrlVal(hINTERFACEP, INTERFACEP_PORT, "1");
    ShowChildPanel(2, 0);

    // what the shell does at start-up, after turning the server field into a combo box
    LoadServerHistory();
    LoadComSettings();
    ApplyLinkKindView();
    SetBusy(1);
    TryToConnect();
    SetBusy(0);

    EXPECT_EQ(ComboItems(), (std::vector<std::string>{"sensor-b", "127.0.0.1"}));
    EXPECT_EQ(Text(hINTERFACEP, INTERFACEP_STATUS), kSimId);
    EXPECT_EQ(TcpPort, port);
    int visible = 0;
    GetPanelAttribute(hPARAP, ATTR_VISIBLE, &visible);
    EXPECT_EQ(visible, 1);
}

TEST_F(ConnectPanel, SensorIdGoesToTheFourIdDisplays) {
    const std::string id = "LINE 4 / GLOSS";
    ASSERT_EQ(UiTest_UserSetText(hINTERFACEP, INTERFACEP_ID, id.c_str()), 1);
    EXPECT_EQ(std::string(SensorId), id);
    struct {
        const int* panel;
        int ctrl;
    } displays[] = {
        {&hGFPANEL, GFPANEL_ID}, {&hVECPANEL, VECPANEL_ID}, {&hRECP, RECP_ID}, {&hMONITORP, MONITORP_ID}};
    for (const auto& d : displays)
        EXPECT_EQ(Text(*d.panel, d.ctrl), id);

    ASSERT_EQ(UiTest_UserSetText(hINTERFACEP, INTERFACEP_ID, std::string(150, 'i').c_str()), 1);
    EXPECT_EQ(std::string(SensorId), std::string(111, 'i'));
    for (const auto& d : displays)
        EXPECT_EQ(Text(*d.panel, d.ctrl), std::string(111, 'i'));
}

TEST_F(ConnectPanel, ConnectButtonStopsLoopsAndShowsInterfaceDimmed) {
    ShowChildPanel(2, 0);
    SetCtrlAttribute(hINTERFACEP, INTERFACEP_ACCEPT, ATTR_DIMMED, 0);
    RunFlag = 1;
    ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_CONNECT), 1);
    EXPECT_EQ(RunFlag, 0);
    int visible = 0;
    GetPanelAttribute(hINTERFACEP, ATTR_VISIBLE, &visible);
    EXPECT_EQ(visible, 1);
    EXPECT_EQ(Attr(hINTERFACEP, INTERFACEP_ACCEPT, ATTR_DIMMED), 1);
    EXPECT_EQ(Attr(hMAINP, MAINP_CONNECT, ATTR_CMD_BUTTON_COLOR), VAL_GRAY);
}

TEST_F(ConnectPanel, RightClickShowsHelpAndChangesNothing) {
    ShowChildPanel(1, 0);
    SetCtrlVal(hINTERFACEP, INTERFACEP_PROTOCOL, 0); // the serial fields, whatever a test before left
    ApplyLinkKindView();
    SetCtrlAttribute(hINTERFACEP, INTERFACEP_ACCEPT, ATTR_DIMMED, 0);
    SetCtrlAttribute(hINTERFACEP, INTERFACEP_CHANGEBAUD, ATTR_DIMMED, 0);
    const struct {
        const int* panel;
        int ctrl;
    } ctrls[] = {{&hMAINP, MAINP_CONNECT},
                 {&hINTERFACEP, INTERFACEP_TRYCONNECT},
                 {&hINTERFACEP, INTERFACEP_ACCEPT},
                 {&hINTERFACEP, INTERFACEP_CHANGEBAUD},
                 {&hINTERFACEP, INTERFACEP_PROTOCOL},
                 {&hINTERFACEP, INTERFACEP_COMPORT},
                 {&hINTERFACEP, INTERFACEP_BAUDRATE},
                 {&hINTERFACEP, INTERFACEP_ID}};
    for (const auto& c : ctrls) {
        UiTest_ClearPopups();
        ASSERT_EQ(UiTest_Event(*c.panel, c.ctrl, EVENT_RIGHT_CLICK), 1) << c.ctrl;
        ASSERT_EQ(UiTest_Popups().size(), 1u) << c.ctrl;
        EXPECT_EQ(UiTest_Popups()[0].title, "INFO!");
    }
    EXPECT_EQ(UiTest_Popups()[0].text.find("Enter an identification"), 1u);
    EXPECT_EQ(Attr(hINTERFACEP, INTERFACEP_ACCEPT, ATTR_DIMMED), 0);
    EXPECT_EQ(Attr(hINTERFACEP, INTERFACEP_CHANGEBAUD, ATTR_DIMMED), 0);
    EXPECT_FALSE(fs::exists(ComSettingsPath));
}

TEST_F(ConnectPanel, RendersForBothInterfaces) {
    fs::path shots = fs::path(BinDir()) / ".." / "shots";
    fs::create_directories(shots);
    struct {
        int kind;
        const char* file;
    } views[] = {{0, "INTERFACEP_rs232.png"}, {1, "INTERFACEP_tcpip.png"}};
    SetCtrlVal(hINTERFACEP, INTERFACEP_STATUS, kSimId);
    SetCtrlVal(hINTERFACEP, INTERFACEP_ID, "LINE 4");
    UiTest_UserSetValue(hINTERFACEP, INTERFACEP_COMPORT, kSimComPort);
    for (const auto& v : views) {
        UiTest_UserSetValue(hINTERFACEP, INTERFACEP_PROTOCOL, v.kind);
        fs::path png = shots / v.file;
        ASSERT_EQ(UiTest_SavePanelImage(hINTERFACEP, png.c_str()), 0);
        EXPECT_GT(fs::file_size(png), 0u);
    }
}

} // namespace
