// SPDX-License-Identifier: GPL-3.0-or-later
// A day's first steps with the program as the operator takes them: a record
// made before any GO, then GF with TRIGGER SELF, SEND, GO. What every display,
// bar and LED of the data panel draws is the sensor's last frame.
#include <gtest/gtest.h>

#include <QColor>
#include <QPalette>
#include <QProgressBar>
#include <QWidget>

#include <cstdio>
#include <string>

#include "app_fixture.h"
#include "link/com232.h"
#include "live/livedisplay.h"
#include "monrec/recorder.h"
#include "monrec/recordformat.h"
#include "params/params.h"
#include "sensor_fixture.h"
#include "shell/navigation.h"
#include "shell/panelrules.h"
#include "trace_frames.h"
#include "ui/childpanels.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

namespace {

constexpr uint16_t kCmdData = 5;
constexpr int kFramesOfGo = 20;
constexpr int kLitLed = 0x00E000; // the LED's colour while the sensor reports a trigger
constexpr int kDarkLed = 0x404040;

uint16_t Word(const TraceFrame& f, int w) {
    return static_cast<uint16_t>(f[2 * w] << 8 | f[2 * w + 1]);
}

// A display of the data panel and the word of the frame it shows.
struct Shown {
    int ctrl;
    const char* name;
    int word;
    int decimals; // the number is the word in tenths with one decimal
};
const Shown kDisplays[] = {
    {DATAP_CHREF, "CH_REF", 2, 0}, {DATAP_CHDIR, "CH_DIR", 3, 0}, {DATAP_GF, "GF", 7, 1},
    {DATAP_VEC, "V-No:", 8, 0},    {DATAP_TEMP, "TEMP", 9, 0},    {DATAP_PP, "PP", 11, 1},
};
const Shown kBars[] = {{DATAP_BAR_CHREF, "CH_REF bar", 2, 0}, {DATAP_BAR_CHDIR, "CH_DIR bar", 3, 0}};

std::string Drawn(const TraceFrame& f, const Shown& d) {
    char text[32];
    if (d.decimals == 1)
        std::snprintf(text, sizeof text, "%.1f", Word(f, d.word) / 10.0);
    else
        std::snprintf(text, sizeof text, "%u", unsigned{Word(f, d.word)});
    return text;
}

class RecordThenGo : public SensorTest {
  protected:
    void TearDown() override {
        // the start view for the tests that follow: NORM/INT, CONT
        SetCtrlVal(hPARAP, PARAP_EVALMODE, EvalNormInt);
        SetCtrlVal(hPARAP, PARAP_TRIGGER, TriggerCont);
        ApplyEvalModeView();
        ApplyTriggerView();
        SensorTest::TearDown();
    }
};

TEST_F(RecordThenGo, EveryDisplayBarAndLedDrawsTheLastFrameOfGo) {
    sim::SimOptions o;
    o.target.noise = 10; // every frame its own values
    StartSensor(o);
    // Started as the program starts: NORM/INT and CONT as the sensor holds them,
    // the panels on the screen and drawn.
    ShowChildPanel(CHILD_PARAP, CHILD_NO_RESTORE);
    DisplayPanel(hDATAP);
    DisplayPanel(hMAINP);
    ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_GET), 1);
    int evalMode = -1;
    GetCtrlVal(hPARAP, PARAP_EVALMODE, &evalMode);
    ASSERT_EQ(evalMode, EvalNormInt);
    // widgets looked up now: a look-up later would hand them what waits
    QWidget* bars[2] = {UiTest_Widget(hDATAP, kBars[0].ctrl), UiTest_Widget(hDATAP, kBars[1].ctrl)};
    QWidget* led = UiTest_Widget(hDATAP, DATAP_TRIGLED);

    // A counted record of three values, the first frames the program shows.
    ShowChildPanel(CHILD_RECP, CHILD_NO_RESTORE);
    PumpEvents(0.3);
    const std::string file = Path("day.dat");
    UiTest_QueueFileSelect(VAL_NEW_FILE_SELECTED, file.c_str());
    SelectRecordFile();
    ASSERT_EQ(UiTest_UserSetValue(hRECP, RECP_MODE, kRecordCounted), 1);
    SetCtrlVal(hRECP, RECP_INTERVAL, 1.0);
    SetCtrlVal(hRECP, RECP_VALUES, 3.0);
    UiTest_QueueConfirm(1);
    ASSERT_EQ(UiTest_Commit(hRECP, RECP_START), 1);
    ASSERT_EQ(RecordLines(file), 3);

    // GF and SELF, SEND, GO.
    ShowChildPanel(CHILD_PARAP, CHILD_NO_RESTORE);
    ASSERT_EQ(UiTest_UserSetValue(hPARAP, PARAP_EVALMODE, EvalGf), 1);
    ASSERT_EQ(UiTest_UserSetValue(hPARAP, PARAP_TRIGGER, TriggerSelf), 1);
    ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_SEND), 1);
    UiTest_ClearPopups();
    const uint32_t before = LiveFramesShown;
    When([&] { return LiveFramesShown >= before + kFramesOfGo; }, [] { UiTest_Commit(hMAINP, MAINP_STOP); });
    ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_GO), 1);

    const std::vector<TraceFrame> frames = SensorFrames(*sensor_, 0, kCmdData);
    ASSERT_GE(frames.size(), 3u + kFramesOfGo);
    const TraceFrame& last = frames.back();
    // before the values are old and turn grey
    const int ledColour = static_cast<int>(led->palette().color(QPalette::Window).rgb() & 0xFFFFFFu);
    EXPECT_EQ(ledColour, Word(last, 12) != 0 ? kLitLed : kDarkLed) << "TRIG";
    for (const Shown& d : kDisplays) {
        EXPECT_TRUE(PumpEventsUntil([&] { return UiTest_ShownText(hDATAP, d.ctrl) == Drawn(last, d); }))
            << d.name << " draws " << UiTest_ShownText(hDATAP, d.ctrl) << ", the sensor sent "
            << Drawn(last, d);
    }
    for (int i = 0; i < 2; i++) {
        auto* bar = static_cast<QProgressBar*>(bars[i]);
        EXPECT_TRUE(PumpEventsUntil([&] { return bar->value() == Word(last, kBars[i].word); }))
            << kBars[i].name << " shows " << bar->value() << ", the sensor sent "
            << Word(last, kBars[i].word);
    }
}

} // namespace
