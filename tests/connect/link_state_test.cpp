// SPDX-License-Identifier: GPL-3.0-or-later
// The link's state as the operator sees it: the named cause of a failed
// connection attempt, a sensor lost during GO over TCP and a pseudo-terminal,
// and the memory a failed attempt keeps.
#include <gtest/gtest.h>

#include <QLockFile>
#include <QPixmapCache>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <malloc.h>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app_fixture.h"
#include "local_zone.h"
#include "link/com232.h"
#include "link/connect.h"
#include "link/frame.h"
#include "link/linkstate.h"
#include "link/reconnect.h"
#include "link/trace.h"
#include "live/chartbuffers.h"
#include "monrec/recorder.h"
#include "params/params.h"
#include "shell/connectpanel.h"
#include "shell/eventlog.h"
#include "shell/navigation.h"
#include "shell/paramview.h"
#include "shell/paths.h"
#include "shell/statusline.h"
#include "sim_sensor.h"
#include "trace_frames.h"
#include "ui/childpanels.h"
#include "ui/panels.h"
#include "ui/rs232.h"
#include "ui/tcp.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

namespace {

constexpr int kSimComPort = 5;
constexpr int kOtherComPort = 6; // holds the pseudo-terminal as "another program"
constexpr int kLinkSerial = 0;
constexpr int kLinkTcp = 1;
constexpr double kDeadlineS = 20.0;

std::string Text(int panel, int ctrl) {
    char buf[300] = {0};
    GetCtrlVal(panel, ctrl, buf, sizeof buf);
    return buf;
}

// The events box of the connection panel, whole.
std::string EventsShown() {
    static char buf[8192];
    buf[0] = '\0';
    GetCtrlVal(hINTERFACEP, INTERFACEP_EVENTS, buf, sizeof buf);
    return buf;
}

bool StartsWith(const std::string& s, const std::string& head) {
    return s.rfind(head, 0) == 0;
}

// What the program keeps allocated, in kB: freed memory that the allocator
// holds for reuse does not count, as it does in the resident size.
long HeapKb() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<long>((m.uordblks + m.hblkhd) / 1024);
}

// A device path that this user cannot open for reading and writing: a file
// without rights for an ordinary user; for root, a read-only kernel file.
std::string UnopenablePath(std::string* scratch) {
    if (::geteuid() != 0) {
        char path[] = "/tmp/korvex-denied-XXXXXX";
        const int fd = ::mkstemp(path);
        ::close(fd);
        ::chmod(path, 0);
        *scratch = path;
        return path;
    }
    // Root may open anything but a read-only kernel setting for writing; a
    // sysctl file refuses root by its mode alone (as a device refuses a user
    // outside its group), so asking for access gets the same answer as opening.
    for (const char* readOnly : {"/proc/sys/kernel/osrelease", "/sys/kernel/uevent_seqnum"}) {
        const int fd = ::open(readOnly, O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd >= 0) {
            ::close(fd);
            continue;
        }
        if (errno == EACCES && ::access(readOnly, R_OK | W_OK) != 0 && errno == EACCES) return readOnly;
    }
    return "";
}

class LinkStateView : public ::testing::Test {
  public:
    void SetUp() override {
        ASSERT_TRUE(EnsurePanelsLoaded());
        DisplayPanel(hMAINP);
        ShowChildPanel(2, 0);
        SetCtrlVal(hINTERFACEP, INTERFACEP_SERVER, "127.0.0.1");
        UiTest_ClearPopups();
    }
    void TearDown() override {
        if (TcpConnected == 1) DisconnectFromTCPServer(TcpHandle);
        TcpConnected = 0;
        CloseCom(kSimComPort);
        CloseCom(kOtherComPort);
        sim.reset();
        PumpEvents(0.02);
        SetComPortDevice(kSimComPort, nullptr);
        SetComPortDevice(kOtherComPort, nullptr);
        if (!scratch.empty()) ::unlink(scratch.c_str());
        UiTest_ClearPopups();
    }

    void ChooseTcp(const char* server, int port) {
        UiTest_UserSetValue(hINTERFACEP, INTERFACEP_PROTOCOL, kLinkTcp);
        SetCtrlVal(hINTERFACEP, INTERFACEP_SERVER, server);
        SetCtrlVal(hINTERFACEP, INTERFACEP_PORT, std::to_string(port).c_str());
    }
    void ChooseSerial(const std::string& device) {
        SetComPortDevice(kSimComPort, device.c_str());
        UiTest_UserSetValue(hINTERFACEP, INTERFACEP_PROTOCOL, kLinkSerial);
        UiTest_UserSetValue(hINTERFACEP, INTERFACEP_COMPORT, kSimComPort);
        UiTest_UserSetValue(hINTERFACEP, INTERFACEP_BAUDRATE, 1);
    }
    int FreeTcpPort() {
        sim::SimSensor probe; // a port that was free a moment ago
        return probe.ListenTcp(0);
    }
    void Connect(int link) {
        sim = std::make_unique<sim::SimSensor>();
        if (link == kLinkTcp) {
            ChooseTcp("127.0.0.1", sim->ListenTcp(0));
        } else {
            const char* pty = sim->OpenPty();
            ASSERT_NE(pty, nullptr);
            ChooseSerial(pty);
        }
        ASSERT_EQ(UiTest_Commit(hINTERFACEP, INTERFACEP_TRYCONNECT), 1);
        ASSERT_EQ(LinkState, LINK_CONNECTED) << Text(hMAINP, MAINP_STATUSLINE);
        UiTest_ClearPopups();
    }

    std::unique_ptr<sim::SimSensor> sim;
    std::string scratch;
};

TEST_F(LinkStateView, FailedAttemptNamesItsCauseAndTheStatusDisplaysKeepTimeout) {
    struct Case {
        const char* what;
        const char* cause;
        std::function<void(LinkStateView*)> choose;
    };
    Case cases[] = {
        {"TCP port nobody listens on", "connection refused",
         [](LinkStateView* t) { t->ChooseTcp("127.0.0.1", t->FreeTcpPort()); }},
        {"unknown server name", "host not found",
         [](LinkStateView* t) { t->ChooseTcp("no-such-host.invalid", 10001); }},
        {"serial port without device", "no such port",
         [](LinkStateView* t) { t->ChooseSerial("/dev/korvex-no-such-port"); }},
        {"serial port held by another program", "port in use by another program",
         [](LinkStateView* t) {
             t->sim = std::make_unique<sim::SimSensor>();
             const char* pty = t->sim->OpenPty();
             ASSERT_NE(pty, nullptr);
             SetComPortDevice(kOtherComPort, pty);
             ASSERT_EQ(OpenComConfig(kOtherComPort, "", 19200, 0, 8, 1, 1024, 1024), 0);
             t->ChooseSerial(pty);
         }},
        {"sensor that does not answer", "no answer",
         [](LinkStateView* t) {
             t->sim = std::make_unique<sim::SimSensor>();
             t->sim->Options().silent = true;
             t->ChooseTcp("127.0.0.1", t->sim->ListenTcp(0));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.choose(this);
        UiTest_ClearPopups();
        ASSERT_EQ(UiTest_Commit(hINTERFACEP, INTERFACEP_TRYCONNECT), 1);
        EXPECT_EQ(Text(hMAINP, MAINP_STATUSLINE).rfind(std::string("Connection failed: ") + c.cause + " ", 0),
                  0u)
            << Text(hMAINP, MAINP_STATUSLINE);
        EXPECT_EQ(Text(hINTERFACEP, INTERFACEP_STATUS), "TIMEOUT");
        EXPECT_EQ(Text(hDATAP, DATAP_STATUS), "TIMEOUT");
        EXPECT_NE(LinkState, LINK_CONNECTED);
        EXPECT_EQ(UiTest_Popups().size(), 0u);
        CloseCom(kOtherComPort);
        sim.reset();
    }
}

// A port this user may not open is "no permission" with the hint on the group,
// also when another program holds its lock (as a program of another user,
// running or ended, leaves it): the lock is this test's own, on a name of its
// own that leads to the same device.
TEST_F(LinkStateView, PortWithoutPermissionNamesItAndGivesTheDialoutHint) {
    const std::string path = UnopenablePath(&scratch);
    if (path.empty()) GTEST_SKIP() << "no path this user cannot open";
    char folder[] = "/tmp/korvex-denied-port-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string port = std::string(folder) + "/port";
    ASSERT_EQ(::symlink(path.c_str(), port.c_str()), 0);
    std::string lockName = port; // the lock file QSerialPort takes before it opens a device
    std::replace(lockName.begin(), lockName.end(), '/', '_');
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked by another program" : "not locked");
        QLockFile lock(QString::fromStdString("/var/lock/LCK.." + lockName));
        if (locked) {
            ASSERT_TRUE(lock.tryLock(0));
        }
        ChooseSerial(port);
        UiTest_ClearPopups();
        ASSERT_EQ(UiTest_Commit(hINTERFACEP, INTERFACEP_TRYCONNECT), 1);
        EXPECT_TRUE(StartsWith(Text(hMAINP, MAINP_STATUSLINE), "Connection failed: no permission "))
            << Text(hMAINP, MAINP_STATUSLINE);
        ASSERT_EQ(UiTest_Popups().size(), 1u);
        EXPECT_EQ(UiTest_Popups()[0].title, "ATTENTION!");
        EXPECT_NE(UiTest_Popups()[0].text.find("sudo usermod -aG dialout $USER"), std::string::npos);
        EXPECT_EQ(Text(hINTERFACEP, INTERFACEP_STATUS), "TIMEOUT");
    }
    ::unlink(port.c_str());
    ::rmdir(folder);
}

// Lines of the event log's day files in dir that hold what.
int LoggedLines(const std::string& dir, const std::string& what) {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        for (std::string line; std::getline(in, line);)
            n += line.find(what) != std::string::npos;
    }
    return n;
}

// The sensor goes away while GO runs: the status line says the link is lost
// and why, LINK STATUS no longer shows the sensor's identification; over TCP the
// closed connection is reported as before. The connect and the loss are one
// line each in the event log, however many parts of the link note them.
TEST_F(LinkStateView, SensorLostDuringGoIsNeverShownAsConnected) {
    char tmpl[] = "/tmp/korvex-events-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    for (int link : {kLinkTcp, kLinkSerial}) {
        SCOPED_TRACE(link == kLinkTcp ? "TCP" : "pseudo-terminal");
        const std::string logDir = std::string(tmpl) + (link == kLinkTcp ? "/tcp" : "/serial");
        std::filesystem::create_directory(logDir);
        std::snprintf(EventLogDir, sizeof EventLogDir, "%s", logDir.c_str());
        Connect(link);
        const std::string ident = Text(hDATAP, DATAP_STATUS);
        ASSERT_FALSE(ident.empty());
        EXPECT_TRUE(StartsWith(Text(hMAINP, MAINP_STATUSLINE), "Connected: " + ident))
            << Text(hMAINP, MAINP_STATUSLINE);

        QTimer kill;
        kill.setInterval(5);
        QObject::connect(&kill, &QTimer::timeout, [&] {
            if (sim->FramesSent() >= 5) {
                kill.stop();
                sim->CloseClient();
            }
        });
        kill.start();
        const double start = Timer();
        ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_GO), 1); // ends with the time-out
        EXPECT_LT(Timer() - start, kDeadlineS);

        EXPECT_EQ(LinkState, LINK_LOST);
        EXPECT_TRUE(StartsWith(Text(hMAINP, MAINP_STATUSLINE), "Link lost at "))
            << Text(hMAINP, MAINP_STATUSLINE);
        EXPECT_NE(Text(hMAINP, MAINP_STATUSLINE).find(": the sensor closed the connection "),
                  std::string::npos)
            << Text(hMAINP, MAINP_STATUSLINE);
        EXPECT_NE(Text(hDATAP, DATAP_STATUS), ident);
        EXPECT_NE(Text(hINTERFACEP, INTERFACEP_STATUS), ident);
        if (link == kLinkTcp) {
            ASSERT_GE(UiTest_Popups().size(), 1u);
            EXPECT_EQ(UiTest_Popups()[0].title, "TCP Client");
            EXPECT_EQ(UiTest_Popups()[0].text, "Server has closed connection!");
        }
        EXPECT_EQ(LoggedLines(logDir, " Connected: "), 1);
        EXPECT_EQ(LoggedLines(logDir, " Link lost at "), 1);
        sim.reset();
        if (TcpConnected == 1) DisconnectFromTCPServer(TcpHandle);
        TcpConnected = 0;
        CloseCom(kSimComPort);
    }
    EventLogDir[0] = '\0';
    std::filesystem::remove_all(tmpl);
}

// A failed attempt keeps nothing: many of them, over TCP refused and on a
// serial port without device, keep the program's memory within 64 bytes per
// attempt (64 kB for 1000 or fewer). By default 1000 attempts, a few seconds on
// an idle machine, in which the program keeps about 10 kB; a navigation button
// repainted in a new palette at every time-out kept 0.2 to 0.4 kB per attempt
// over TCP and about 0.8 kB on the serial port (more on a loaded machine).
// KORVEX_FAILED_ATTEMPTS=10000 runs the full count.
int FailedAttempts() {
    const char* n = std::getenv("KORVEX_FAILED_ATTEMPTS");
    return n != nullptr && std::atoi(n) > 0 ? std::atoi(n) : 1000;
}

TEST_F(LinkStateView, ManyFailedAttemptsKeepNoMemory) {
    const int attempts = FailedAttempts();
    constexpr int kWarmUp = 200;
    constexpr long kAllowedBytesPerAttempt = 64;
    constexpr long kAllowedKbAtLeast = 64; // for counts of 1000 and fewer
    const long kAllowedKb = std::max(kAllowedKbAtLeast, kAllowedBytesPerAttempt * attempts / 1024);
    const int port = FreeTcpPort();
    for (int link : {kLinkTcp, kLinkSerial}) {
        SCOPED_TRACE(link == kLinkTcp ? "TCP refused" : "no such port");
        if (link == kLinkTcp)
            ChooseTcp("127.0.0.1", port);
        else
            ChooseSerial("/dev/korvex-no-such-port");
        // What the tests before have drawn leaves the style's caches no room to grow.
        QPixmapCache::clear();
        for (int i = 0; i < kWarmUp; ++i)
            TryToConnect();
        const long before = HeapKb();
        for (int i = 0; i < attempts; ++i)
            TryToConnect();
        const long after = HeapKb();
        ASSERT_NE(LinkState, LINK_CONNECTED);
        EXPECT_LE(after - before, kAllowedKb) << before << " kB -> " << after << " kB";
        std::printf("%s: %d failed attempts, heap in use %ld kB -> %ld kB\n",
                    link == kLinkTcp ? "TCP" : "serial", attempts, before, after);
    }
}

} // namespace

namespace {

// RECONNECT AUTOMATICALLY: the sensor is killed during GO and started again
// after a while on the same port or device; the run goes on by itself.
class Reconnecting : public LinkStateView {
  public:
    void SetUp() override {
        LinkStateView::SetUp();
        char tmpl[] = "/tmp/korvex-reconnect-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        std::snprintf(ReconnectSettingsPath, sizeof ReconnectSettingsPath, "%s/Reconnect.cfg", dir.c_str());
        SetOption(1);
    }
    void TearDown() override {
        Release();
        SetOption(0);
        LinkStateView::TearDown();
        std::filesystem::remove_all(dir);
    }
    void SetOption(int on) { ASSERT_EQ(UiTest_UserSetValue(hINTERFACEP, INTERFACEP_RECONNECT, on), 1); }
    // A new sensor on the port or device the lost one had.
    void Restart(int link, const sim::SimOptions& options) {
        const int port = link == kLinkTcp ? sim->TcpPort() : 0;
        sim = std::make_unique<sim::SimSensor>(options);
        if (link == kLinkTcp) {
            ASSERT_EQ(sim->ListenTcp(port), port);
        } else {
            const char* pty = sim->OpenPty();
            ASSERT_NE(pty, nullptr);
            SetComPortDevice(kSimComPort, pty);
        }
    }
    // The sensor goes. Its terminal's number stays taken until Released: a
    // terminal opened meanwhile, here or by another program, cannot get it, so
    // the path the program tries again leads to no other sensor.
    void Kill() {
        if (sim && sim->PtyPath() != nullptr) held_ = ::open(sim->PtyPath(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        sim.reset();
    }
    void Release() {
        if (held_ >= 0) ::close(held_);
        held_ = -1;
    }
    std::string dir;

  private:
    int held_ = -1;
};

TEST_F(Reconnecting, TheOptionIsStoredInItsOwnFileAndComSettingsKeepsFiveLines) {
    auto file = [] {
        std::ifstream in(ReconnectSettingsPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(file(), "1\r\n");
    SetOption(0);
    EXPECT_EQ(file(), "0\r\n");
    SetCtrlVal(hINTERFACEP, INTERFACEP_RECONNECT, 1);
    LoadReconnectSetting();
    int shown = -1;
    GetCtrlVal(hINTERFACEP, INTERFACEP_RECONNECT, &shown);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(ReconnectEnabled, 0);
}

TEST_F(Reconnecting, GoGoesOnWhenTheSameSensorIsBack) {
    for (int link : {kLinkTcp, kLinkSerial}) {
        SCOPED_TRACE(link == kLinkTcp ? "TCP" : "pseudo-terminal");
        const std::string logDir = dir + (link == kLinkTcp ? "/tcp" : "/serial");
        std::filesystem::create_directory(logDir);
        std::snprintf(EventLogDir, sizeof EventLogDir, "%s", logDir.c_str());
        Connect(link);
        int step = 0;
        double killedAt = 0.0;
        std::string duringOutage, linkStatus;
        QTimer drive;
        drive.setInterval(5);
        QObject::connect(&drive, &QTimer::timeout, [&] {
            if (step == 0 && sim->FramesSent() >= 5) {
                const sim::SimOptions o;
                const int port = sim->TcpPort();
                Kill();
                killedAt = Timer();
                (void)port;
                step = 1;
            } else if (step == 1 && LinkState == LINK_RECONNECTING && ReconnectAttempt >= 2) {
                duringOutage = Text(hMAINP, MAINP_STATUSLINE);
                linkStatus = Text(hDATAP, DATAP_STATUS);
                step = 2;
            } else if (step == 2) {
                step = 3;
            } else if (step == 4 && sim->FramesSent() >= 5) {
                drive.stop();
                UiTest_Commit(hMAINP, MAINP_STOP);
            } else if (Timer() - killedAt > 60.0 && killedAt > 0.0) {
                drive.stop();
                UiTest_Commit(hMAINP, MAINP_STOP);
            }
        });
        drive.start();
        // The restart needs the old sensor's port: kept before it is killed.
        const int tcpPort = link == kLinkTcp ? sim->TcpPort() : 0;
        QTimer restart;
        restart.setInterval(5);
        QObject::connect(&restart, &QTimer::timeout, [&] {
            if (step != 3) return;
            restart.stop();
            sim = std::make_unique<sim::SimSensor>();
            if (link == kLinkTcp) {
                EXPECT_EQ(sim->ListenTcp(tcpPort), tcpPort);
            } else {
                const char* pty = sim->OpenPty();
                ASSERT_NE(pty, nullptr);
                SetComPortDevice(kSimComPort, pty);
            }
            Release();
            step = 4;
        });
        restart.start();
        ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_GO), 1);

        EXPECT_EQ(step, 4);
        EXPECT_GE(sim->FramesSent(), 5) << "frames from the restarted sensor";
        EXPECT_EQ(UiTest_Popups().size(), 0u) << "no box held the run up";
        EXPECT_TRUE(StartsWith(duringOutage, "Link lost at ")) << duringOutage;
        EXPECT_NE(duringOutage.find(", reconnecting (attempt 2)"), std::string::npos) << duringOutage;
        EXPECT_EQ(linkStatus, "RECONNECTING 2");
        EXPECT_EQ(LinkState, LINK_CONNECTED);
        EXPECT_EQ(Text(hDATAP, DATAP_STATUS), "KORVEX-2DEV SIM V4.8");
        // one line for the loss, however many attempts, and one for the sensor found again
        EXPECT_EQ(LoggedLines(logDir, " Link lost at "), 1);
        EXPECT_EQ(LoggedLines(logDir, " Connected: "), 2);
        EventLogDir[0] = '\0';
        sim.reset();
        if (TcpConnected == 1) DisconnectFromTCPServer(TcpHandle);
        TcpConnected = 0;
        CloseCom(kSimComPort);
    }
}

// A sensor that comes back with other parameters in its RAM, or another
// sensor on the same port: the operator is told; neither is taken silently.
TEST_F(Reconnecting, DifferencesAreReportedAndAnotherSensorStopsTheRun) {
    struct Case {
        const char* what;
        bool otherSensor;
    } const cases[] = {{"parameters differ", false}, {"another sensor", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Connect(kLinkTcp);
        const int tcpPort = sim->TcpPort();
        int step = 0;
        QTimer drive;
        drive.setInterval(5);
        QObject::connect(&drive, &QTimer::timeout, [&] {
            if (step == 0 && sim->FramesSent() >= 3) {
                sim::SimOptions o;
                if (c.otherSensor) o.idText = "OTHER SENSOR\x1b[2J\r\nV1\xff"; // named escaped
                sim = std::make_unique<sim::SimSensor>(o); // the old one killed, a new one started
                if (!c.otherSensor) sim->Model().ramParams[PW_HOLD] = 777;
                EXPECT_EQ(sim->ListenTcp(tcpPort), tcpPort);
                step = 1;
            } else if (step == 1 && (sim->FramesSent() >= 3 || RunFlag == 0)) {
                drive.stop();
                UiTest_Commit(hMAINP, MAINP_STOP);
            }
        });
        drive.start();
        ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_GO), 1);
        if (c.otherSensor) {
            ASSERT_EQ(UiTest_Popups().size(), 1u);
            EXPECT_EQ(UiTest_Popups()[0].title, "ATTENTION!");
            EXPECT_NE(UiTest_Popups()[0].text.find(
                          R"(Another sensor answered: OTHER SENSOR\x1B[2J\x0D\x0AV1\xFF )"),
                      std::string::npos)
                << UiTest_Popups()[0].text;
            for (uint16_t cmd : sim->RequestCommands())
                EXPECT_NE(cmd, 5) << "no data asked of it";
            EXPECT_NE(LinkState, LINK_CONNECTED);
        } else {
            EXPECT_EQ(UiTest_Popups().size(), 0u);
            EXPECT_EQ(LinkState, LINK_CONNECTED);
            uint16_t hold = 0;
            char text[64];
            ShownParameterWord(PW_HOLD, &hold, text, sizeof text);
            EXPECT_NE(hold, 777) << "the panels are not overwritten";
            bool said = false;
            for (int i = 0; i < LastEventCount(); ++i)
                said |=
                    std::string(LastEvent(i)).find("differs from the panels in: HOLD") != std::string::npos;
            EXPECT_TRUE(said);
        }
        sim.reset();
        if (TcpConnected == 1) DisconnectFromTCPServer(TcpHandle);
        TcpConnected = 0;
    }
}

} // namespace

namespace {

// Every event a line with its ISO 8601 time and UTC offset, appended to the
// day's file in the data folder and shown on the connection panel; a log that
// cannot be written is said once.
TEST_F(LinkStateView, EventsGoIntoTheDaysFileAndAnUnwritableLogIsSaidOnce) {
    char tmpl[] = "/tmp/korvex-events-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::snprintf(EventLogDir, sizeof EventLogDir, "%s", tmpl);
    ChooseTcp("127.0.0.1", FreeTcpPort());
    ASSERT_EQ(UiTest_Commit(hINTERFACEP, INTERFACEP_TRYCONNECT), 1);
    ASSERT_EQ(UiTest_Commit(hINTERFACEP, INTERFACEP_TRYCONNECT), 1);

    std::string day, text;
    for (const auto& entry : std::filesystem::directory_iterator(tmpl)) {
        day = entry.path().filename().string();
        std::ifstream in(entry.path(), std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_TRUE(std::regex_match(day, std::regex(R"(Events-\d{4}-\d\d-\d\d\.log)"))) << day;
    const std::regex line(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d [^\r\n]*\r\n)");
    int failed = 0;
    for (std::sregex_iterator i(text.begin(), text.end(), line), end; i != end; ++i) {
        EXPECT_EQ(day.substr(7, 10), i->str().substr(0, 10)) << "the file of the event's day";
        failed += i->str().find(" Connection failed: connection refused\r\n") != std::string::npos;
    }
    EXPECT_EQ(std::regex_replace(text, line, ""), "") << "nothing but whole lines:\n" << text;
    EXPECT_EQ(failed, 2);
    EXPECT_NE(EventsShown().find("Connection failed: connection refused"), std::string::npos);

    std::filesystem::remove_all(tmpl);
    std::snprintf(EventLogDir, sizeof EventLogDir, "%s/gone", tmpl);
    UiTest_ClearPopups();
    ASSERT_EQ(UiTest_Commit(hINTERFACEP, INTERFACEP_TRYCONNECT), 1);
    ASSERT_EQ(UiTest_Commit(hINTERFACEP, INTERFACEP_TRYCONNECT), 1);
    const std::string shown = EventsShown();
    const std::string said = "The event log could not be written to " + std::string(EventLogDir);
    const size_t first = shown.find(said);
    EXPECT_NE(first, std::string::npos) << shown;
    EXPECT_EQ(shown.find(said, first + 1), std::string::npos) << "said once:\n" << shown;
    EXPECT_EQ(UiTest_Popups().size(), 0u) << "no box holds a run up";
    EventLogDir[0] = '\0';
}

// Text from the sensor is data: an identification with control bytes, a line
// break and bytes above 0x7F is shown, put in the status line and logged
// escaped, as korvex identify prints it; the log stays one printable line per event.
TEST_F(LinkStateView, TheIdentificationIsShownAndLoggedEscaped) {
    char tmpl[] = "/tmp/korvex-events-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::snprintf(EventLogDir, sizeof EventLogDir, "%s", tmpl);
    sim::SimOptions o;
    o.idText = "A\x07\x1b[2J\r\nB\x7f\\\x80\xe9\xff";
    sim = std::make_unique<sim::SimSensor>(o);
    ChooseTcp("127.0.0.1", sim->ListenTcp(0));
    ASSERT_EQ(UiTest_Commit(hINTERFACEP, INTERFACEP_TRYCONNECT), 1);
    ASSERT_EQ(LinkState, LINK_CONNECTED);
    const std::string shown = R"(A\x07\x1B[2J\x0D\x0AB\x7F\\\x80\xE9\xFF)";
    EXPECT_EQ(Text(hDATAP, DATAP_STATUS), shown);
    EXPECT_EQ(Text(hINTERFACEP, INTERFACEP_STATUS), shown);
    EXPECT_TRUE(StartsWith(Text(hMAINP, MAINP_STATUSLINE), "Connected: " + shown + ", "))
        << Text(hMAINP, MAINP_STATUSLINE);
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(tmpl)) {
        std::ifstream in(entry.path(), std::ios::binary);
        text.append(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_NE(text.find(" Connected: " + shown + ", "), std::string::npos) << text;
    const std::regex printableLines(R"(([\x20-\x7E]+\r\n)+)");
    EXPECT_TRUE(std::regex_match(text, printableLines)) << text;
    EventLogDir[0] = '\0';
    std::filesystem::remove_all(tmpl);
}

// A day's file planted as a link in the data folder: the event log never
// writes through it, and says why it cannot write.
TEST_F(LinkStateView, APlantedLinkIsNeverFollowedAndTheRefusalIsSaid) {
    char tmpl[] = "/tmp/korvex-events-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    char stamp[40], day[16];
    IsoTimeStamp(stamp, sizeof stamp, day, sizeof day);
    const std::string target = std::string(tmpl) + "/target";
    { std::ofstream(target) << "kept\n"; }
    const std::string name = std::string("Events-") + day + ".log";
    ASSERT_EQ(::symlink(target.c_str(), (std::string(tmpl) + "/" + name).c_str()), 0);
    std::snprintf(EventLogDir, sizeof EventLogDir, "%s", tmpl);
    ShowStatusLine("an event");
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept\n");
    const std::string said =
        "The event log could not be written to " + std::string(tmpl) + ": " + name + " is no plain file";
    EXPECT_NE(EventsShown().find(said), std::string::npos) << EventsShown();
    EXPECT_NE(Text(hMAINP, MAINP_STATUSLINE).find(said), std::string::npos);
    EventLogDir[0] = '\0';
    std::filesystem::remove_all(tmpl);
}

// The day's file cannot grow while this lives (a full disk as the program sees
// it: each write fails), by a file-size limit of the test's own process.
class FullDisk {
  public:
    FullDisk() {
        oldSignal_ = std::signal(SIGXFSZ, SIG_IGN); // a failed write, not the end of the test
        getrlimit(RLIMIT_FSIZE, &old_);
        struct rlimit none = old_;
        none.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &none);
    }
    ~FullDisk() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldSignal_);
    }

  private:
    struct rlimit old_;
    void (*oldSignal_)(int);
};

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// A log that cannot be written loses no line without saying it: each spell of
// failures is said when it begins, in the events box and in the status line,
// which keeps it under later texts until the log is written again and the
// operator has opened the events; the log's first line after a spell counts
// the lines lost.
TEST_F(LinkStateView, AFullDiskIsSaidAtEachSpellAndTheLostLinesAreCounted) {
    char tmpl[] = "/tmp/korvex-events-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::snprintf(EventLogDir, sizeof EventLogDir, "%s", tmpl);
    const std::string said = "The event log could not be written to " + std::string(tmpl);
    ShowStatusLine("first");
    {
        FullDisk full;
        ShowStatusLine("second");
        ShowStatusLine("third");
        EXPECT_TRUE(StartsWith(Text(hMAINP, MAINP_STATUSLINE), "third ")) << Text(hMAINP, MAINP_STATUSLINE);
        ShowStatusLineUnlogged("a note");
        EXPECT_NE(Text(hMAINP, MAINP_STATUSLINE).find(said), std::string::npos) << "kept under the next text";
    }
    EXPECT_EQ(Count(EventsShown(), said), 1) << EventsShown();
    // written again, but not yet read: the status line goes on saying what was lost
    ShowStatusLine("fourth");
    EXPECT_TRUE(StartsWith(Text(hMAINP, MAINP_STATUSLINE), "fourth ")) << Text(hMAINP, MAINP_STATUSLINE);
    EXPECT_NE(Text(hMAINP, MAINP_STATUSLINE).find(" | The event log lost 2 lines (written again since "),
              std::string::npos)
        << Text(hMAINP, MAINP_STATUSLINE);
    ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_CONNECT), 1); // the operator opens the events
    EXPECT_EQ(Text(hMAINP, MAINP_STATUSLINE).find(" | "), std::string::npos)
        << Text(hMAINP, MAINP_STATUSLINE);
    {
        FullDisk full;
        ShowStatusLine("fifth");
        ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_CONNECT), 1); // read while the disk is still full
        EXPECT_NE(Text(hMAINP, MAINP_STATUSLINE).find(said), std::string::npos) << "still failing: kept";
    }
    EXPECT_EQ(Count(EventsShown(), said), 2) << "said again at the second spell:\n" << EventsShown();
    ShowStatusLine("sixth"); // written again after it was read: nothing more to say
    EXPECT_EQ(Text(hMAINP, MAINP_STATUSLINE).find(" | "), std::string::npos)
        << Text(hMAINP, MAINP_STATUSLINE);

    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(tmpl)) {
        std::ifstream in(entry.path(), std::ios::binary);
        text.append(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::string> events;
    const std::regex line(R"(\S+ ([^\r\n]*)\r\n)");
    for (std::sregex_iterator i(text.begin(), text.end(), line), end; i != end; ++i)
        events.push_back((*i)[1]);
    // a spell an earlier test left behind is counted before "first"
    events.erase(events.begin(), std::find(events.begin(), events.end(), "first"));
    const std::string back = "The event log is written again: ";
    EXPECT_EQ(events, (std::vector<std::string>{
                          "first", back + "2 lines before this one could not be written", "fourth",
                          back + "1 line before this one could not be written", "sixth"}))
        << text;
    EventLogDir[0] = '\0';
    std::filesystem::remove_all(tmpl);
}

// The events box shows the newest event and only whole lines: with more
// events than fit, its last line is in view and no line is cut at either edge.
TEST_F(LinkStateView, TheEventsBoxShowsTheNewestEventInWholeLines) {
    ShowChildPanel(CHILD_INTERFACEP, CHILD_NO_RESTORE);
    for (int i = 1; i <= kEventsShown; ++i) {
        char text[120];
        std::snprintf(text, sizeof text, "Event %d of the box, long enough to take two lines of the box", i);
        LogEvent(text);
    }
    auto* box = qobject_cast<QPlainTextEdit*>(UiTest_Widget(hINTERFACEP, INTERFACEP_EVENTS));
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isVisible());
    const int height = box->viewport()->height();
    QTextCursor end(box->document());
    end.movePosition(QTextCursor::End);
    const QRect last = box->cursorRect(end);
    EXPECT_GE(last.top(), 0);
    EXPECT_LE(last.bottom(), height) << "the newest line is in view, whole";
    const QRect first = box->cursorRect(box->cursorForPosition(QPoint(2, 1)));
    EXPECT_GE(first.top(), 0) << "the first line shown is whole";
    EXPECT_TRUE(box->cursorForPosition(QPoint(2, height - 2)).block().text().contains("Event 8 "));
}

// An event's time is the local time with its own offset from UTC, whatever the
// zone: the hour the autumn clock change repeats is told apart, and the line
// goes into the file of its local day.
TEST_F(LinkStateView, EventTimesCarryTheirOffsetFromUtc) {
    char tmpl[] = "/tmp/korvex-stamps-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::snprintf(EventLogDir, sizeof EventLogDir, "%s", tmpl);
    const struct {
        const char* zone;
        long long utcEpochS;
        const char* day;
        const char* stamp;
    } cases[] = {
        {"Europe/Berlin", 1768478400, "2026-01-15", "2026-01-15T13:00:00.000+01:00"}, // 12:00 UTC
        {"Europe/Berlin", 1782900000, "2026-07-01", "2026-07-01T12:00:00.000+02:00"}, // 10:00 UTC
        {"Europe/Berlin", 1792888200, "2026-10-25", "2026-10-25T02:30:00.000+02:00"}, // 00:30 UTC
        {"Europe/Berlin", 1792891800, "2026-10-25", "2026-10-25T02:30:00.000+01:00"}, // 01:30 UTC
        {"America/New_York", 1768478400, "2026-01-15", "2026-01-15T07:00:00.000-05:00"},
        {"Asia/Kolkata", 1798760700, "2027-01-01",
         "2027-01-01T05:15:00.000+05:30"}, // 23:45 UTC the day before
        {"UTC", 1768478400, "2026-01-15", "2026-01-15T12:00:00.000+00:00"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stamp);
        const std::string text = "Clock case " + std::to_string(++n);
        {
            LocalZone zone(c.zone);
            UiTest_SetClock(c.utcEpochS, 0);
            LogEvent(text.c_str());
            UiTest_SetClock(0, 0);
        }
        const std::string line = std::string(c.stamp) + " " + text;
        EXPECT_EQ(LastEvent(LastEventCount() - 1), line);
        std::ifstream in(std::string(tmpl) + "/Events-" + c.day + ".log", std::ios::binary);
        const std::string file{std::istreambuf_iterator<char>(in), {}};
        EXPECT_TRUE(file.size() >= line.size() + 2 &&
                    file.compare(file.size() - line.size() - 2, line.size() + 2, line + "\r\n") == 0)
            << file;
    }
    std::filesystem::remove_all(tmpl);
    EventLogDir[0] = '\0';
}

} // namespace

namespace {

int DataAnswers(const sim::SimSensor& s) {
    int n = 0;
    for (const sim::TraceEntry& e : s.Trace())
        n += e.kind == sim::TraceKind::Answer && e.command == 5;
    return n;
}

// A continuous record through an outage: a line for each frame the sensors
// sent, none for the outage, the gap in the line times; the count is the lines.
TEST_F(Reconnecting, ARecordGoesOnWithoutALineForTheOutage) {
    Connect(kLinkTcp);
    const int tcpPort = sim->TcpPort();
    const std::string file = dir + "/record.dat";
    std::snprintf(RecordFilePath, sizeof RecordFilePath, "%s", file.c_str());
    ShowChildPanel(5, 0);
    ASSERT_EQ(UiTest_UserSetValue(hRECP, RECP_MODE, kRecordContinuous), 1);
    SetCtrlVal(hRECP, RECP_INTERVAL, 1.0);
    int step = 0, before = 0;
    double count = 0.0;
    QTimer drive;
    drive.setInterval(5);
    QObject::connect(&drive, &QTimer::timeout, [&] {
        GetCtrlVal(hRECP, RECP_COUNT, &count);
        if (step == 0 && count >= 2.0) {
            before = DataAnswers(*sim);
            sim.reset(); // killed
            step = 1;
        } else if (step == 1 && LinkState == LINK_RECONNECTING && ReconnectAttempt >= 2) {
            sim = std::make_unique<sim::SimSensor>();
            EXPECT_EQ(sim->ListenTcp(tcpPort), tcpPort);
            step = 2;
        } else if (step == 2 && DataAnswers(*sim) >= 2) {
            drive.stop();
            UiTest_Commit(hRECP, RECP_STOP);
        }
    });
    drive.start();
    UiTest_QueueConfirm(1);
    ASSERT_EQ(UiTest_Commit(hRECP, RECP_START), 1);
    PumpEvents(0.1);

    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    ASSERT_FALSE(lines.empty());
    lines.erase(lines.begin()); // the header
    EXPECT_EQ(static_cast<int>(lines.size()), before + (sim ? DataAnswers(*sim) : 0))
        << "a line per frame sent";
    GetCtrlVal(hRECP, RECP_COUNT, &count);
    EXPECT_EQ(count, static_cast<double>(lines.size()));
    int gap = 0; // seconds between two lines at the outage
    for (size_t i = 1; i < lines.size(); ++i) {
        auto secs = [](const std::string& l) {
            const std::string t = l.substr(11, 8);
            return std::stoi(t.substr(0, 2)) * 3600 + std::stoi(t.substr(3, 2)) * 60 +
                   std::stoi(t.substr(6, 2));
        };
        gap = std::max(gap, secs(lines[i]) - secs(lines[i - 1]));
    }
    // a closed connection ends the wait at once: two reconnect attempts a second apart,
    // beside the record's own second, lie between the lines (whole seconds apart: at least 2)
    EXPECT_GE(gap, 2) << "the outage shows in the line times";
    const std::vector<PopupRecord>& popups = UiTest_Popups();
    ASSERT_FALSE(popups.empty());
    EXPECT_EQ(popups.back().text, "File has been saved!");
    EXPECT_EQ(LinkState, LINK_CONNECTED);
}

} // namespace

namespace {

// The operations that find a lost sensor again: the monitor, the triggered
// record, and the interval record, continuous and counted.
enum class Operation { Monitor, Triggered, Continuous, Counted };

constexpr int kCountedValues = 5;
constexpr int kMonitorHistoryUnused = -1; // a GF the sensor never sends
constexpr double kRunLimitS = 60.0;       // after this the run is stopped and the test fails

const char* OperationName(Operation op) {
    switch (op) {
    case Operation::Monitor:
        return "monitor";
    case Operation::Triggered:
        return "triggered record";
    case Operation::Continuous:
        return "continuous record";
    case Operation::Counted:
        return "counted record";
    }
    return "";
}

// The words that tell the frames of a noisy sensor apart: CH_REF, CH_DIR, CH_DIF, NORM, INT.
using FrameKey = std::vector<unsigned>;

FrameKey KeyOfFrame(const TraceFrame& f) {
    FrameKey k;
    for (int w = 2; w <= 6; ++w)
        k.push_back(static_cast<unsigned>(f[2 * w] << 8 | f[2 * w + 1]));
    return k;
}

FrameKey KeyOfRecordLine(const std::string& line) {
    std::istringstream fields(line);
    std::string date, time;
    fields >> date >> time;
    FrameKey k;
    unsigned v = 0;
    for (int i = 0; i < 5 && fields >> v; ++i)
        k.push_back(v);
    return k;
}

std::vector<std::string> RecordFileLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    if (!lines.empty()) lines.erase(lines.begin()); // the header
    return lines;
}

// How many of the keys are the second sensor's frames, when the keys are frames
// of the first sensor in the order it sent them, then frames of the second in
// its order; -1 when a key is neither (an old frame again, or no frame at all).
int FramesOfSecondSensor(const std::vector<FrameKey>& keys, const std::vector<FrameKey>& first,
                         const std::vector<FrameKey>& second) {
    size_t i = 0, a = 0, b = 0;
    for (; i < keys.size(); ++i) {
        while (a < first.size() && first[a] != keys[i])
            ++a;
        if (a == first.size()) break;
        ++a;
    }
    const size_t fromFirst = i;
    for (; i < keys.size(); ++i) {
        while (b < second.size() && second[b] != keys[i])
            ++b;
        if (b == second.size()) return -1;
        ++b;
    }
    return static_cast<int>(keys.size() - fromFirst);
}

std::vector<FrameKey> SentKeys(const sim::SimSensor& s) {
    std::vector<FrameKey> keys;
    for (const TraceFrame& f : SensorFrames(s, 0, kCmdReadData))
        keys.push_back(KeyOfFrame(f));
    return keys;
}

double RecordCount(Operation op) {
    double n = 0.0;
    GetCtrlVal(hRECP, op == Operation::Counted ? RECP_RECORDED : RECP_COUNT, &n);
    return n;
}

// The monitor, the triggered and the interval records, each run through an
// outage of the sensor; over TCP the sensor comes back on the same port, over
// a pseudo-terminal behind the same device path.
class ReconnectingRun : public Reconnecting {
  public:
    void TearDown() override {
        if (PanelVisible(hMONITORP)) UiTest_PanelEvent(hMONITORP, EVENT_CLOSE);
        CloseLinkTrace();
        Reconnecting::TearDown();
    }
    static int PanelVisible(int panel) {
        int v = 0;
        GetPanelAttribute(panel, ATTR_VISIBLE, &v);
        return v;
    }
    static sim::SimOptions Noisy(uint32_t seed, const char* ident = nullptr) {
        sim::SimOptions o;
        o.streamIntervalMs = 50;
        o.target.noise = 20;
        o.target.seed = seed; // the restarted sensor sends other frames than the lost one
        if (ident != nullptr) o.idText = ident;
        return o;
    }
    // A sensor behind the link; over a pseudo-terminal the program opens a path
    // that always points at the current sensor's terminal.
    void StartSensor(int link, const sim::SimOptions& options) {
        sim = std::make_unique<sim::SimSensor>(options);
        if (link == kLinkTcp) {
            const int port = sim->ListenTcp(tcpPort_);
            ASSERT_GT(port, 0);
            if (tcpPort_ == 0) {
                tcpPort_ = port;
                ChooseTcp("127.0.0.1", port);
            }
            ASSERT_EQ(port, tcpPort_) << "the same port again";
            return;
        }
        const char* pty = sim->OpenPty();
        ASSERT_NE(pty, nullptr);
        const std::string device = dir + "/sensor";
        ::unlink(device.c_str());
        ASSERT_EQ(::symlink(pty, device.c_str()), 0);
        if (!serialChosen_) {
            ChooseSerial(device);
            serialChosen_ = true;
        }
    }
    void ConnectFirst(int link) {
        serialChosen_ = false;
        tcpPort_ = 0;
        sim.reset();
        StartSensor(link, Noisy(1));
        ASSERT_EQ(UiTest_Commit(hINTERFACEP, INTERFACEP_TRYCONNECT), 1);
        ASSERT_EQ(LinkState, LINK_CONNECTED) << Text(hMAINP, MAINP_STATUSLINE);
        UiTest_ClearPopups();
    }
    // Shows the operation's panel; the control that starts it and the one that stops it.
    void Prepare(Operation op, int* panel, int* start, int* stop) {
        file = dir + "/record-" + std::to_string(++runs_) + ".dat";
        std::snprintf(RecordFilePath, sizeof RecordFilePath, "%s", file.c_str());
        if (op == Operation::Monitor) {
            for (double& v : GfHistory)
                v = kMonitorHistoryUnused;
            SetTableCellVal(hTTP, TTP_TABLE, MakePoint(1, 1), 85.0);
            SetTableCellVal(hTTP, TTP_TABLE, MakePoint(2, 1), 1.0);
            SetTableCellVal(hTTP, TTP_TABLE, MakePoint(3, 1), 10.0);
            SetCtrlVal(hMONITORP, MONITORP_SCANS, 10.0);
            RunFlag = 0;
            DisplayPanel(hMONITORP);
            HidePanel(hMAINP);
            *panel = hMONITORP, *start = MONITORP_START, *stop = MONITORP_STOP;
            trace = dir + "/link.trace";
            ASSERT_EQ(OpenLinkTrace(trace.c_str()), 0);
            return;
        }
        ShowChildPanel(5, 0);
        const int mode = op == Operation::Triggered    ? kRecordTriggered
                         : op == Operation::Continuous ? kRecordContinuous
                                                       : kRecordCounted;
        ASSERT_EQ(UiTest_UserSetValue(hRECP, RECP_MODE, mode), 1);
        SetCtrlVal(hRECP, RECP_INTERVAL, 1.0);
        SetCtrlVal(hRECP, RECP_VALUES, static_cast<double>(kCountedValues));
        UiTest_QueueConfirm(1);
        *panel = hRECP;
        *start = op == Operation::Triggered ? RECP_STARTTRIG : RECP_START;
        *stop = op == Operation::Triggered ? RECP_STOPTRIG : RECP_STOP;
    }
    // What the operation took: the frames in the trend's history (the monitor,
    // which must be the frames the link took) or the lines of the record.
    std::vector<FrameKey> Taken(Operation op) {
        std::vector<FrameKey> keys;
        if (op != Operation::Monitor) {
            for (const std::string& l : RecordFileLines(file))
                keys.push_back(KeyOfRecordLine(l));
            return keys;
        }
        CloseLinkTrace();
        const std::vector<TraceFrame> taken = TakenFrames(TraceFileLines(trace), kCmdStream);
        const int used = static_cast<int>(std::count_if(std::begin(GfHistory), std::end(GfHistory),
                                                        [](double v) { return v != kMonitorHistoryUnused; }));
        EXPECT_EQ(used, static_cast<int>(taken.size())) << "a trend value for each frame taken";
        for (size_t k = 0; k < taken.size() && k < static_cast<size_t>(kGfHistoryLen); ++k)
            EXPECT_DOUBLE_EQ(GfHistory[kGfHistoryLen - taken.size() + k],
                             GetFrameWord(taken[k].data(), 7) / 10.0)
                << k;
        for (const TraceFrame& f : taken)
            keys.push_back(KeyOfFrame(f));
        return keys;
    }

    std::string file, trace;

  private:
    bool serialChosen_ = false;
    int tcpPort_ = 0;
    int runs_ = 0;
};

struct RunCase {
    Operation op;
    int link;
};
const RunCase kRunCases[] = {
    {Operation::Monitor, kLinkTcp},    {Operation::Monitor, kLinkSerial},
    {Operation::Triggered, kLinkTcp},  {Operation::Triggered, kLinkSerial},
    {Operation::Continuous, kLinkTcp}, {Operation::Continuous, kLinkSerial},
    {Operation::Counted, kLinkTcp},    {Operation::Counted, kLinkSerial},
};

// The sensor is killed after a few frames and started again once the program
// has tried twice: the run goes on by itself, nothing is taken during the
// outage (no old frame again), and a record counts the lines it wrote.
TEST_F(ReconnectingRun, EachOperationGoesOnWhenTheSameSensorIsBack) {
    for (const RunCase& c : kRunCases) {
        SCOPED_TRACE(std::string(OperationName(c.op)) + (c.link == kLinkTcp ? " over TCP" : " over a pty"));
        ConnectFirst(c.link);
        int panel = 0, start = 0, stop = 0;
        Prepare(c.op, &panel, &start, &stop);
        auto progress = [&] { return static_cast<int>(SensorFrames(*sim, 0, kCmdReadData).size()); };
        int step = 0;
        size_t popupsAtKill = 0;
        std::vector<FrameKey> first;
        const double begun = Timer();
        QTimer drive;
        drive.setInterval(5);
        QObject::connect(&drive, &QTimer::timeout, [&] {
            if (step == 0 && progress() >= 2) {
                first = SentKeys(*sim);
                popupsAtKill = UiTest_Popups().size();
                Kill();
                step = 1;
            } else if (step == 1 && LinkState == LINK_RECONNECTING && ReconnectAttempt >= 2) {
                StartSensor(c.link, Noisy(2));
                Release();
                step = 2;
            } else if (step == 2 && progress() >= 3) {
                step = 3;
                if (c.op != Operation::Counted) UiTest_Commit(panel, stop); // a counted record ends by itself
            } else if (Timer() - begun > kRunLimitS) {
                drive.stop();
                UiTest_Commit(panel, stop);
            }
        });
        drive.start();
        ASSERT_EQ(UiTest_Commit(panel, start), 1);
        drive.stop();
        PumpEvents(0.05);
        if (step == 2 && progress() >= 3) step = 3; // the counted record ended with that frame

        EXPECT_EQ(step, 3) << "the restarted sensor sent frames to the run";
        EXPECT_EQ(LinkState, LINK_CONNECTED) << Text(hMAINP, MAINP_STATUSLINE);
        const std::vector<PopupRecord>& popups = UiTest_Popups();
        for (size_t i = popupsAtKill; i < popups.size(); ++i)
            EXPECT_EQ(popups[i].text, "File has been saved!")
                << "no box held the run up: " << popups[i].title;
        const std::vector<FrameKey> taken = Taken(c.op);
        const int second = FramesOfSecondSensor(taken, first, sim ? SentKeys(*sim) : std::vector<FrameKey>{});
        EXPECT_GE(second, 1) << "frames of the lost sensor, then of the restarted one, each once";
        EXPECT_GE(static_cast<int>(taken.size()) - second, 1) << "frames before the outage";
        if (c.op != Operation::Monitor) {
            EXPECT_EQ(RecordCount(c.op), static_cast<double>(taken.size()))
                << "the count is the lines written";
        }
        if (c.op == Operation::Counted) {
            EXPECT_EQ(taken.size(), static_cast<size_t>(kCountedValues));
        }
        if (c.op == Operation::Monitor) {
            UiTest_PanelEvent(hMONITORP, EVENT_CLOSE);
            CloseLinkTrace();
        }
        sim.reset();
        CloseLink();
        UiTest_ClearPopups();
    }
}

// Another sensor on the port or path of the lost one: the run stops with a
// message, nothing is asked of it but its identification, and a record keeps
// only the lost sensor's lines.
TEST_F(ReconnectingRun, AnotherSensorStopsEachOperationWithAMessage) {
    for (const RunCase& c : kRunCases) {
        if (c.op == Operation::Counted) continue; // an interval record like the continuous one
        SCOPED_TRACE(std::string(OperationName(c.op)) + (c.link == kLinkTcp ? " over TCP" : " over a pty"));
        ConnectFirst(c.link);
        int panel = 0, start = 0, stop = 0;
        Prepare(c.op, &panel, &start, &stop);
        int step = 0;
        std::vector<FrameKey> first;
        const double begun = Timer();
        QTimer drive;
        drive.setInterval(5);
        QObject::connect(&drive, &QTimer::timeout, [&] {
            if (step == 0 && SensorFrames(*sim, 0, kCmdReadData).size() >= 2) {
                first = SentKeys(*sim);
                Kill();
                step = 1;
            } else if (step == 1 && LinkState == LINK_RECONNECTING) {
                StartSensor(c.link, Noisy(2, "OTHER SENSOR V1"));
                Release();
                step = 2;
            } else if (Timer() - begun > kRunLimitS) {
                drive.stop();
                UiTest_Commit(panel, stop);
            }
        });
        drive.start();
        ASSERT_EQ(UiTest_Commit(panel, start), 1); // ends without STOP
        drive.stop();

        EXPECT_EQ(step, 2);
        EXPECT_LT(Timer() - begun, kRunLimitS) << "the run stopped by itself";
        bool said = false;
        for (const PopupRecord& p : UiTest_Popups())
            said |= p.title == "ATTENTION!" &&
                    p.text.find("Another sensor answered: OTHER SENSOR V1") != std::string::npos;
        EXPECT_TRUE(said);
        EXPECT_NE(LinkState, LINK_CONNECTED);
        ASSERT_TRUE(sim);
        for (const sim::TraceEntry& e : sim->Trace()) {
            if (e.kind != sim::TraceKind::Request) continue;
            const bool streamOff = e.command == kCmdStream && GetFrameWord(e.bytes.data(), 2) == 0;
            EXPECT_TRUE(e.command == kCmdIdentify || streamOff)
                << "nothing but the identification asked of it: command " << e.command;
        }
        const std::vector<FrameKey> taken = Taken(c.op);
        EXPECT_EQ(FramesOfSecondSensor(taken, first, {}), 0) << "only frames of the lost sensor";
        EXPECT_FALSE(taken.empty());
        if (c.op != Operation::Monitor) {
            EXPECT_EQ(RecordCount(c.op), static_cast<double>(taken.size()));
        }
        if (c.op == Operation::Monitor) UiTest_PanelEvent(hMONITORP, EVENT_CLOSE);
        sim.reset();
        CloseLink();
        UiTest_ClearPopups();
    }
}

// A sensor back whose first answer to the identification carries no text (a
// frame meant for another request): it is no other sensor; the next attempt
// finds it and the record goes on.
TEST_F(ReconnectingRun, AnAnswerWithoutTextIsNoOtherSensor) {
    for (int link : {kLinkTcp, kLinkSerial}) {
        SCOPED_TRACE(link == kLinkTcp ? "TCP" : "pseudo-terminal");
        ConnectFirst(link);
        int panel = 0, start = 0, stop = 0;
        Prepare(Operation::Continuous, &panel, &start, &stop);
        auto identifications = [&] {
            int n = 0;
            for (const sim::TraceEntry& e : sim->Trace())
                n += e.kind == sim::TraceKind::Answer && e.command == kCmdIdentify;
            return n;
        };
        int step = 0;
        const double begun = Timer();
        QTimer drive;
        drive.setInterval(5);
        QObject::connect(&drive, &QTimer::timeout, [&] {
            if (step == 0 && SensorFrames(*sim, 0, kCmdReadData).size() >= 2) {
                Kill();
                step = 1;
            } else if (step == 1 && LinkState == LINK_RECONNECTING) {
                StartSensor(link, Noisy(2, "")); // answers the identification with zero bytes
                Release();
                step = 2;
            } else if (step == 2 && identifications() >= 1) {
                const char kIdent[] = "KORVEX-2DEV SIM V4.8";
                std::memcpy(sim->Model().idText, kIdent, sizeof kIdent);
                step = 3;
            } else if ((step == 3 && SensorFrames(*sim, 0, kCmdReadData).size() >= 2) ||
                       Timer() - begun > kRunLimitS) {
                drive.stop();
                UiTest_Commit(panel, stop);
            }
        });
        drive.start();
        ASSERT_EQ(UiTest_Commit(panel, start), 1);
        drive.stop();

        EXPECT_EQ(step, 3);
        for (const PopupRecord& p : UiTest_Popups())
            EXPECT_EQ(p.text.find("Another sensor answered"), std::string::npos) << p.text;
        EXPECT_EQ(LinkState, LINK_CONNECTED) << Text(hMAINP, MAINP_STATUSLINE);
        EXPECT_GE(SensorFrames(*sim, 0, kCmdReadData).size(), 2u) << "the record went on";
        sim.reset();
        CloseLink();
        UiTest_ClearPopups();
    }
}

} // namespace
