// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up without settings, and shutdown by closing the main window while GO runs.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <functional>

#include <cstring>
#include <string>

#include "app_fixture.h"
#include "calib/calib_state.h"
#include "link/com232.h"
#include "live/acquisition.h"
#include "monrec/recorder.h"
#include "params/transfer.h"
#include "sensor_link.h"
#include "shell/eventlog.h"
#include "shell/mainwindow.h"
#include "shell/navigation.h"
#include "shell/paramview.h"
#include "shell/paths.h"
#include "shell/startup.h"
#include "sim_sensor.h"
#include "ui/childpanels.h"
#include "ui/panels.h"
#include "ui/rs232.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

namespace {
// A folder as the program names it (its own separators) and a file in it.
std::string Native(const QString& dir) {
    return QDir::toNativeSeparators(dir).toStdString();
}
std::string In(const std::string& dir, const char* name) {
    return dir + PathSeparator() + name;
}
} // namespace

// No ComSettings.cfg and no IPComboBox.cfg beside the program, and no sensor on
// the default port: the paths are built, the server list is empty, and the
// attempt ends on the connection panel with TIMEOUT.
TEST(Startup, WithoutSettingsEndsOnTheConnectionPanelWithTimeout) {
    ASSERT_TRUE(EnsurePanelsLoaded());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string d = Native(dir.path());
    UiTest_SetProjectDir(d.c_str());
    SetComPortDevice(1, (d + "/no-such-tty").c_str());

    ShowChildPanel(2, 0);
    DisplayPanel(hDATAP);
    DisplayPanel(hMAINP);
    InitApplication();

    EXPECT_EQ(std::string(ProgramDir), d);
    EXPECT_EQ(std::string(ServerHistoryPath), In(d, "IPComboBox.cfg"));
    EXPECT_EQ(std::string(ComSettingsPath), In(d, "ComSettings.cfg"));
    EXPECT_EQ(std::string(RecordFilePath), In(d, "RecordFile.dat"));
    EXPECT_EQ(std::string(ParameterFilePath), d);
    EXPECT_EQ(std::string(CalibFilePath), d);
    EXPECT_EQ(CtrlText(hRECP, RECP_RECFILE), std::string(RecordFilePath));

    EXPECT_EQ(TransferTarget, 1);
    EXPECT_EQ(RunFlag, 0);
    EXPECT_EQ(TcpConnected, 0);
    EXPECT_EQ(LinkKind, 0);
    int items = -1;
    Combo_GetComboAttribute(hINTERFACEP, INTERFACEP_SERVER, ATTR_COMBO_NUM_ITEMS, &items);
    EXPECT_EQ(items, 0);

    EXPECT_EQ(CtrlText(hDATAP, DATAP_STATUS), "TIMEOUT");
    EXPECT_EQ(CtrlText(hINTERFACEP, INTERFACEP_STATUS), "TIMEOUT");
    EXPECT_EQ(PanelVisible(hINTERFACEP), 1);
    EXPECT_EQ(PanelVisible(hPARAP), 0);
    EXPECT_EQ(PanelVisible(hDATAP), 1);
    int colour = 0, dimmed = 0, busy = 1;
    GetCtrlAttribute(hMAINP, MAINP_CONNECT, ATTR_CMD_BUTTON_COLOR, &colour);
    GetCtrlAttribute(hINTERFACEP, INTERFACEP_ACCEPT, ATTR_DIMMED, &dimmed);
    GetCtrlAttribute(hMAINP, MAINP_GO, ATTR_DIMMED, &busy);
    EXPECT_EQ(colour, VAL_GRAY);
    EXPECT_EQ(dimmed, 1);
    EXPECT_EQ(busy, 0); // the attempt ran in the busy state and left it
    UiTest_SetProjectDir("");
}

// A free TCP port on this machine with nothing listening on it: a connection
// attempt to it is refused at once.
int ClosedTcpPort() {
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0)) return 0;
    const int port = server.serverPort();
    server.close();
    return port;
}

// The status line's text without the time of day after it.
std::string StatusLineText() {
    const std::string line = CtrlText(hMAINP, MAINP_STATUSLINE);
    const size_t cut = line.rfind(' ');
    return cut == std::string::npos ? line : line.substr(0, cut);
}

// A settings file that is there but cannot be taken whole (empty, cut short, a
// line that is no number, another file in its place): what can be read is taken,
// the rest has its defaults, and the start goes on to its connection attempt
// without a box, as an unattended start must. The status line and the event log
// name what was not taken; the file is as it was when the program has ended.
TEST(Startup, ADamagedSettingsFileIsReadAsFarAsItGoesAndSaidWithoutABox) {
    const int closed = ClosedTcpPort();
    ASSERT_GT(closed, 0);
    const std::string port = std::to_string(closed);
    const char* const kKept = "; the file is kept until ACCEPT stores new settings";
    struct {
        const char* what;
        const char* file;
        std::string bytes;
        int linkKind;       // 0 RS-232 (tried on COM1, where nothing is), 1 TCP (refused)
        const char* server; // the SERVER field after the start
        std::string said;   // in the event log, before the attempt
        int servers;        // names in the server list
    } const cases[] = {
        {"empty ComSettings.cfg", "ComSettings.cfg", "", 0, "127.0.0.1",
         std::string("ComSettings.cfg could not be read: the default settings are used") + kKept, 0},
        {"four-line TCP file", "ComSettings.cfg", "1\r\n3\r\n2\r\n127.0.0.1\r\n", 1, "127.0.0.1",
         std::string("ComSettings.cfg could not be read whole: defaults for PORT") + kKept, 0},
        {"COM port line no number", "ComSettings.cfg", "1\r\nabc\r\n2\r\nlocalhost\r\n" + port + "\r\n", 1,
         "localhost", std::string("ComSettings.cfg could not be read whole: defaults for COM PORT") + kKept,
         0},
        {"cut in the server line", "ComSettings.cfg", "0\r\n-3\r\n2\r\nplant-4", 0, "plant-4",
         std::string("ComSettings.cfg could not be read whole: defaults for COM PORT, PORT") + kKept, 0},
        {"not a ComSettings.cfg", "ComSettings.cfg", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), 0,
         "IHDR",
         std::string("ComSettings.cfg could not be read whole: defaults for INTERFACE, COM PORT, BAUD RATE, "
                     "PORT") +
             kKept,
         0},
        {"empty IPComboBox.cfg", "IPComboBox.cfg", "", 0, "127.0.0.1",
         "IPComboBox.cfg could not be read whole: 0 server names taken; the file is kept until a server "
         "name is entered",
         0},
        {"IPComboBox.cfg cut in its second record", "IPComboBox.cfg",
         "plant-4" + std::string(93, '\0') + "\r\nplant-", 0, "127.0.0.1",
         "IPComboBox.cfg could not be read whole: 1 server names taken; the file is kept until a server "
         "name is entered",
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(EnsurePanelsLoaded());
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const std::string d = Native(dir.path());
        const std::string path = In(d, c.file);
        {
            QFile f(QString::fromStdString(path));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes.data(), static_cast<qint64>(c.bytes.size()));
        }
        UiTest_SetProjectDir(d.c_str());
        SetComPortDevice(1, (d + "/no-such-tty").c_str());
        UiTest_ClearPopups();
        // the fields as the resource file makes them, the port number one where nothing listens
        SetCtrlVal(hINTERFACEP, INTERFACEP_PROTOCOL, 0);
        SetCtrlVal(hINTERFACEP, INTERFACEP_COMPORT, 1);
        SetCtrlVal(hINTERFACEP, INTERFACEP_SERVER, "127.0.0.1");
        SetCtrlVal(hINTERFACEP, INTERFACEP_PORT, port.c_str());

        ShowChildPanel(2, 0);
        DisplayPanel(hDATAP);
        DisplayPanel(hMAINP);
        InitApplication();

        std::string popups;
        for (const PopupRecord& p : UiTest_Popups())
            popups += "\n" + p.title + " " + p.text;
        EXPECT_TRUE(UiTest_Popups().empty()) << "nobody is there to answer:" << popups;
        std::string events;
        int at = -1;
        for (int i = 0; i < LastEventCount(); ++i) {
            events += std::string("\n") + LastEvent(i);
            if (at < 0 && std::string(LastEvent(i)).find(c.said) != std::string::npos) at = i;
        }
        EXPECT_GE(at, 0) << "said in the event log:" << events;
        EXPECT_EQ(LinkKind, c.linkKind);
        EXPECT_EQ(CtrlText(hINTERFACEP, INTERFACEP_SERVER), c.server);
        int items = -1;
        Combo_GetComboAttribute(hINTERFACEP, INTERFACEP_SERVER, ATTR_COMBO_NUM_ITEMS, &items);
        EXPECT_EQ(items, c.servers);
        if (c.linkKind == 0) {
            EXPECT_EQ(ComPort, 1) << "the default port, tried once";
        } else {
            EXPECT_EQ(TcpPort, closed) << "the port number from the file or the field";
        }
        // the attempt was made after the note, and its result is what the status line shows
        EXPECT_EQ(CtrlText(hINTERFACEP, INTERFACEP_STATUS), "TIMEOUT");
        EXPECT_EQ(StatusLineText().rfind("Connection failed: ", 0), 0u) << StatusLineText();
        EXPECT_NE(events.find("Connection failed: ", events.find(c.said)), std::string::npos) << events;

        // the operator closes the program without storing settings
        QTimer::singleShot(0, [] { UiTest_PanelEvent(hMAINP, EVENT_CLOSE); });
        EXPECT_EQ(RunUserInterface(), 0);
        ShutdownApplication();
        ForgetPanels();
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll().toStdString(), c.bytes);
        QStringList beside = QDir(QString::fromStdString(d)).entryList(QDir::Files);
        beside.removeIf(
            [](const QString& name) { return name.startsWith(QLatin1String("Events-")); }); // the day's log
        EXPECT_EQ(beside.size(), 1) << "no file beside it: " << beside.join(' ').toStdString();
        EndFlag = 0;
        UiTest_SetProjectDir("");
    }
}

// Closing the main window while GO runs ends the loop and the event loop; the
// TCP connection is closed before the panels are discarded.
TEST(Shutdown, ClosingTheMainWindowDuringGoEndsTheLoopAndTheProgram) {
    ASSERT_TRUE(EnsurePanelsLoaded());
    sim::SimSensor sensor;
    const int port = sensor.ListenTcp(0);
    ASSERT_GT(port, 0);
    ASSERT_TRUE(ConnectLinkTo(sensor));

    int requestsAtClose = -1;
    QTimer::singleShot(0, [] { UiTest_Commit(hMAINP, MAINP_GO); });
    // closed once GO has run a few cycles, however slow the machine
    std::function<void()> closeWhenRunning = [&] {
        if (sensor.RequestCount() <= 5) {
            QTimer::singleShot(10, closeWhenRunning);
            return;
        }
        requestsAtClose = sensor.RequestCount();
        UiTest_QueueConfirm(1); // "An operation is still running ... End the program?"
        UiTest_PanelEvent(hMAINP, EVENT_CLOSE);
    };
    QTimer::singleShot(10, closeWhenRunning);
    const double start = Timer();
    EXPECT_EQ(RunUserInterface(), 0);
    EXPECT_LT(Timer() - start, kGenerousDeadlineS);
    EXPECT_EQ(RunFlag, 0);
    EXPECT_GT(requestsAtClose, 5);
    // the cycle running at the close finishes; no further request follows
    EXPECT_LE(sensor.RequestCount(), requestsAtClose + 1);

    ShutdownApplication();
    ForgetPanels();
    PumpEvents(0.2);
    EXPECT_FALSE(sensor.HasClient());
}

// SIGTERM or SIGINT (a service manager, a shutdown, Ctrl+C) while a record runs
// ends the program as closing its window does, without a question: the record
// ends, its file holds every line counted, each of them whole.
TEST(Shutdown, AStopSignalDuringARecordEndsTheProgramWithTheFileWhole) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        ASSERT_TRUE(EnsurePanelsLoaded());
        EndFlag = 0;
        ASSERT_EQ(InstallStopSignals(EndProgram), 0);
        sim::SimSensor sensor;
        ASSERT_GT(sensor.ListenTcp(0), 0);
        ASSERT_TRUE(ConnectLinkTo(sensor));
        QTemporaryDir dir;
        const std::string file = dir.path().toStdString() + "/record.dat";
        std::snprintf(RecordFilePath, sizeof RecordFilePath, "%s", file.c_str());
        ShowChildPanel(CHILD_RECP, CHILD_NO_RESTORE);
        ASSERT_EQ(UiTest_UserSetValue(hRECP, RECP_MODE, kRecordContinuous), 1);
        SetCtrlVal(hRECP, RECP_INTERVAL, 1.0);
        UiTest_ClearPopups();
        QTimer drive;
        drive.setInterval(5);
        QObject::connect(&drive, &QTimer::timeout, [&] {
            double count = 0.0;
            GetCtrlVal(hRECP, RECP_COUNT, &count);
            if (count < 2.0) return;
            drive.stop();
            std::raise(signal);
        });
        drive.start();
        QTimer::singleShot(0, [] {
            UiTest_QueueConfirm(1);
            UiTest_Commit(hRECP, RECP_START);
        });
        const double start = Timer();
        EXPECT_EQ(RunUserInterface(), 0);
        EXPECT_LT(Timer() - start, kGenerousDeadlineS);
        EXPECT_EQ(EndFlag, 1);
        EXPECT_EQ(RunFlag, 0);
        double count = 0.0;
        GetCtrlVal(hRECP, RECP_COUNT, &count);
        QFile f(QString::fromStdString(file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        EXPECT_TRUE(text.endsWith("\r\n"));
        EXPECT_EQ(text.count("\r\n"), static_cast<int>(count) + 1)
            << "the header and a line per value counted";
        EXPECT_GE(count, 2.0);
        ShutdownApplication();
        ForgetPanels();
        PumpEvents(0.2);
        EndFlag = 0;
        RecordFilePath[0] = '\0';
    }
}

// Closing the main window while a power search waits for the sensor to settle:
// the search ends at once and the sensor is sent nothing more (no restore of
// the saved words, no calibration factors).
TEST(Shutdown, ClosingTheMainWindowDuringAPowerSearchEndsItAtOnce) {
    ASSERT_TRUE(EnsurePanelsLoaded());
    EndFlag = 0;
    sim::SimSensor sensor;
    const int port = sensor.ListenTcp(0);
    ASSERT_GT(port, 0);
    ASSERT_TRUE(ConnectLinkTo(sensor));
    UiTest_ClearPopups();
    ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_CALIBRATE), 1);
    sensor.ClearTrace();

    int requestsAtClose = -1;
    int started = -1;
    QTimer::singleShot(0, [&] {
        UiTest_QueueConfirm(1); // "START CALIBRATION!"
        started = UiTest_Commit(hCALIBP1, CALIBP1_REF1);
    });
    QTimer::singleShot(1000, [&] { // inside the first settling wait of 3 s
        requestsAtClose = sensor.RequestCount();
        UiTest_QueueConfirm(1); // "An operation is still running ... End the program?"
        UiTest_PanelEvent(hMAINP, EVENT_CLOSE);
    });
    const double start = Timer();
    EXPECT_EQ(RunUserInterface(), 0);
    const double seconds = Timer() - start;
    PumpEvents(0.1);
    // The settling wait began before the close at 1 s and would end 3 s after
    // its start: ended before that, with room for a loaded machine.
    EXPECT_LT(seconds, 2.9);
    EXPECT_EQ(started, 1);
    EXPECT_GT(requestsAtClose, 0);
    EXPECT_EQ(sensor.RequestCount(), requestsAtClose);
    EndFlag = 0;
    RunFlag = 0;
    ShutdownApplication();
    ForgetPanels();
    PumpEvents(0.2);
}

// runs into its time-out, and the connection panel is the only one shown.
TEST(Navigation, RestoreThatTimesOutLeavesOnlyTheConnectionPanel) {
    ASSERT_TRUE(EnsurePanelsLoaded());
    sim::SimOptions options;
    options.silent = true;
    sim::SimSensor sensor(options);
    // the link goes before its sensor: left open, the test that runs next would
    // be told "TCP Client Server has closed connection!"
    struct LinkClosedAtEnd {
        ~LinkClosedAtEnd() { CloseLink(); }
    } closeLink;
    const int port = sensor.ListenTcp(0);
    ASSERT_GT(port, 0);
    ASSERT_TRUE(ConnectLinkTo(sensor));

    OtherSystemMode = 1;
    ShowChildPanel(2, 1);
    EXPECT_EQ(OtherSystemMode, 0);
    EXPECT_EQ(PanelVisible(hINTERFACEP), 1);
    EXPECT_EQ(PanelVisible(hPARAP), 0);
    int colour = 0;
    GetCtrlAttribute(hMAINP, MAINP_CONNECT, ATTR_CMD_BUTTON_COLOR, &colour);
    EXPECT_EQ(colour, VAL_GRAY);
    EXPECT_EQ(CtrlText(hINTERFACEP, INTERFACEP_STATUS), "TIMEOUT");
}

// The program's folder takes no file (read-only, as an installed package's): the five
// files go to the per-user data folder, made when missing, and the logos are still
// looked for beside the program. A writable folder keeps them and gets no trace of the test.
TEST(Startup, FilesGoToTheUserDataFolderWhenTheProgramFolderTakesNoFile) {
    EnsureApplication();
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const std::string root = Native(tmp.path());
    // a file where the folder would be: nothing can be made in it, not even by root
    const std::string program = In(root, "program");
    QFile placeholder(QString::fromStdString(program));
    ASSERT_TRUE(placeholder.open(QIODevice::WriteOnly));
    placeholder.close();
#ifdef _WIN32
    // %APPDATA%\<program>: the user's own, not the test's; made by the program, removed here
    const std::string data = Native(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    ASSERT_EQ(data.rfind(Native(qEnvironmentVariable("APPDATA")) + "\\", 0), 0u) << data;
    const bool dataWasThere = QFileInfo::exists(QString::fromStdString(data));
#else
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(root + "/data"));
    const std::string data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString();
    ASSERT_EQ(data.rfind(root + "/data/", 0), 0u) << data;
#endif

    UiTest_SetProjectDir(program.c_str());
    BuildFilePaths();
    EXPECT_EQ(std::string(ProgramDir), program);
    EXPECT_EQ(std::string(DataDir), data);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(data)).isDir());
    EXPECT_EQ(std::string(ComSettingsPath), In(data, "ComSettings.cfg"));
    EXPECT_EQ(std::string(ServerHistoryPath), In(data, "IPComboBox.cfg"));
    EXPECT_EQ(std::string(RecordFilePath), In(data, "RecordFile.dat"));
    EXPECT_EQ(std::string(ParameterFilePath), data);
    EXPECT_EQ(std::string(CalibFilePath), data);

    const std::string own = In(root, "own");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(own)));
    UiTest_SetProjectDir(own.c_str());
    BuildFilePaths();
    EXPECT_EQ(std::string(DataDir), own);
    EXPECT_EQ(std::string(ComSettingsPath), In(own, "ComSettings.cfg"));
    EXPECT_TRUE(QDir(QString::fromStdString(own)).isEmpty()) << "the write probe was left behind";

    UiTest_SetProjectDir("");
#ifdef _WIN32
    if (!dataWasThere) QDir(QString::fromStdString(data)).removeRecursively();
#else
    if (oldData.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", oldData);
#endif
}
