// Start-up without settings, and shutdown by closing the main window while GO runs.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTimer>

#include <cstring>
#include <string>

#include "app_fixture.h"
#include "calib/calib_state.h"
#include "link/com232.h"
#include "live/acquisition.h"
#include "params/transfer.h"
#include "sensor_link.h"
#include "shell/navigation.h"
#include "shell/paramview.h"
#include "shell/paths.h"
#include "shell/startup.h"
#include "sim_sensor.h"
#include "ui/panels.h"
#include "ui/rs232.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

// No ComSettings.cfg and no IPComboBox.cfg beside the program, and no sensor on
// the default port: the paths are built, the server list is empty, and the
// attempt ends on the connection panel with TIMEOUT.
TEST(Startup, WithoutSettingsEndsOnTheConnectionPanelWithTimeout) {
    ASSERT_TRUE(EnsurePanelsLoaded());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string d = dir.path().toStdString();
    UiTest_SetProjectDir(d.c_str());
    SetComPortDevice(1, (d + "/no-such-tty").c_str());

    ShowChildPanel(2, 0);
    DisplayPanel(hDATAP);
    DisplayPanel(hMAINP);
    InitApplication();

    EXPECT_EQ(std::string(ProgramDir), d);
    EXPECT_EQ(std::string(ServerHistoryPath), d + "/IPComboBox.cfg");
    EXPECT_EQ(std::string(ComSettingsPath), d + "/ComSettings.cfg");
    EXPECT_EQ(std::string(RecordFilePath), d + "/RecordFile.dat");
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
    QTimer::singleShot(400, [&] {
        requestsAtClose = sensor.RequestCount();
        UiTest_PanelEvent(hMAINP, EVENT_CLOSE);
    });
    const double start = Timer();
    EXPECT_EQ(RunUserInterface(), 0);
    EXPECT_LT(Timer() - start, 2.0);
    EXPECT_EQ(RunFlag, 0);
    EXPECT_GT(requestsAtClose, 5);
    // the cycle running at the close finishes; no further request follows
    EXPECT_LE(sensor.RequestCount(), requestsAtClose + 1);

    ShutdownApplication();
    PumpEvents(0.2);
    EXPECT_FALSE(sensor.HasClient());
}

// Leaving the other-system calibration while the sensor is silent: the restore
// runs into its time-out, and the connection panel is the only one shown.
TEST(Navigation, RestoreThatTimesOutLeavesOnlyTheConnectionPanel) {
    ASSERT_TRUE(EnsurePanelsLoaded());
    sim::SimOptions options;
    options.silent = true;
    sim::SimSensor sensor(options);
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
