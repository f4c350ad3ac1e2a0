// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of the recorder, graph and monitor panels during runs against the
// simulated sensor, for looking at: into KORVEX_SCREENSHOT_DIR when it names a
// directory, else into a folder of the test run that goes with it.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdlib>
#include <string>

#include "app_fixture.h"
#include "live/acquisition.h"
#include "live/chartbuffers.h"
#include "monrec/recorder.h"
#include "sensor_fixture.h"
#include "shell/navigation.h"
#include "shell/paths.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

namespace {

class Screenshots : public SensorTest {
  protected:
    void SetUp() override {
        const char* dir = std::getenv("KORVEX_SCREENSHOT_DIR");
        ASSERT_TRUE(run_.isValid());
        out_ = dir != nullptr && *dir != '\0' ? std::string(dir) : run_.path().toStdString();
        SensorTest::SetUp();
    }
    // The picture is written and shows the panel at its size.
    void Save(int panel, const char* name) {
        const std::string path = out_ + "/" + name;
        EXPECT_EQ(UiTest_SavePanelImage(panel, path.c_str()), 0) << name;
        const QImage image(QString::fromStdString(path));
        EXPECT_FALSE(image.isNull()) << name;
        EXPECT_EQ(image.size(), UiTest_PanelWidget(panel)->size()) << name;
    }
    QTemporaryDir run_;
    std::string out_;
};

TEST_F(Screenshots, RecorderGraphAndMonitorDuringARun) {
    sim::SimOptions o;
    o.streamIntervalMs = 10;
    o.target.profileSwing = 6.0;
    StartSensor(o);

    // A long triggered record with the graph panel open, pictured after 600 parts,
    // in the main window as large as the screen lets it be.
    DisplayPanel(hMAINP);
    ShowChildPanel(5, 0);
    const std::string file = Path("shot.dat");
    UiTest_QueueFileSelect(VAL_NEW_FILE_SELECTED, file.c_str());
    SelectRecordFile();
    ASSERT_EQ(UiTest_UserSetValue(hRECP, RECP_MODE, kRecordTriggered), 1);
    ASSERT_EQ(UiTest_Commit(hRECP, RECP_SHOWGRAPH), 1);
    ASSERT_EQ(UiTest_UserSetValue(hGRAPHP, GRAPHP_SIGNAL, 5), 1); // GF
    When(
        []() {
            double count = 0.0;
            GetCtrlVal(hRECP, RECP_COUNT, &count);
            return count >= 600.0;
        },
        [this]() {
            Save(hRECP, "recp_running.png");
            Save(hGRAPHP, "graphp_running.png");
            Save(hMAINP, "mainp_recording.png");
            UiTest_Commit(hRECP, RECP_STOPTRIG);
        },
        kGenerousDeadlineS * 3);
    UiTest_QueueConfirm(1);
    ASSERT_EQ(UiTest_Commit(hRECP, RECP_STARTTRIG), 1);
    Save(hRECP, "recp_after.png");

    // The counted mode's view after a selection change.
    ASSERT_EQ(UiTest_UserSetValue(hRECP, RECP_MODE, kRecordCounted), 1);
    SetCtrlVal(hRECP, RECP_VALUES, 5000.0);
    ASSERT_EQ(UiTest_UserSetValue(hRECP, RECP_INTERVAL, 2.0), 1);
    Save(hRECP, "recp_counted.png");
    ASSERT_EQ(UiTest_Commit(hGRAPHP, GRAPHP_CLOSE), 1);

    // The monitor over 50 parts judged against teach row 1.
    SetTableCellVal(hTTP, TTP_TABLE, MakePoint(1, 1), 85.0);
    SetTableCellVal(hTTP, TTP_TABLE, MakePoint(2, 1), 0.15); // some parts fall outside
    SetTableCellVal(hTTP, TTP_TABLE, MakePoint(3, 1), 7.0);
    SetCtrlVal(hMONITORP, MONITORP_SCANS, 50.0);
    for (double& v : GfHistory)
        v = 0.0;
    RunFlag = 0;
    DisplayPanel(hMONITORP);
    HidePanel(hMAINP);
    const auto before = sensor_->FramesSent();
    When([this, before]() { return sensor_->FramesSent() >= before + 80; },
         [this]() {
             Save(hMONITORP, "monitorp_running.png");
             UiTest_Commit(hMONITORP, MONITORP_STOP);
         },
         kGenerousDeadlineS * 3);
    ASSERT_EQ(UiTest_Commit(hMONITORP, MONITORP_START), 1);
    Save(hMONITORP, "monitorp_after.png");
    UiTest_PanelEvent(hMONITORP, EVENT_CLOSE);
}

} // namespace
