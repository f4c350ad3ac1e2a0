// SPDX-License-Identifier: GPL-3.0-or-later
// The monitor window's run-rule settings file and the limits the operator
// freezes or types, on the loaded panels.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "app_fixture.h"
#include "monrec/quality.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

namespace {

std::string FileText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class QualityPanel : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(EnsurePanelsLoaded());
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.path().toStdString() + "/MonitorQuality.cfg";
        std::snprintf(MonitorSettingsPath, sizeof MonitorSettingsPath, "%s", path_.c_str());
        LimitParts = kLimitPartsDefault;
        for (int& on : RuleEnabled)
            on = 1;
        SetCtrlVal(hMONITORP, MONITORP_LIMITPARTS, static_cast<double>(kLimitPartsDefault));
        for (int r = 0; r < kRuleCount; ++r)
            SetCtrlVal(hMONITORP, MONITORP_RULE1 + r, 1);
        UiTest_ClearPopups();
    }
    void TearDown() override {
        MonitorSettingsPath[0] = '\0';
        LimitParts = kLimitPartsDefault;
        for (int& on : RuleEnabled)
            on = 1;
        ResetControlLimits();
        UiTest_ClearPopups();
    }
    static int Shown(int ctrl) {
        int v = -1;
        GetCtrlVal(hMONITORP, ctrl, &v);
        return v;
    }
    QTemporaryDir dir_;
    std::string path_;
};

// A switched rule and N are written whole at once and read back at the next start.
TEST_F(QualityPanel, RulesAndLimitPartsAreKeptInTheSettingsFile) {
    ASSERT_EQ(UiTest_UserSetValue(hMONITORP, MONITORP_RULE3, 0), 1);
    EXPECT_EQ(RuleEnabled[kRule4Of5Beyond1Sigma], 0);
    EXPECT_EQ(FileText(path_), "LIMITPARTS 25\r\nRULE1 1\r\nRULE2 1\r\nRULE3 0\r\nRULE4 1\r\nRULE5 1\r\n");
    ASSERT_EQ(UiTest_UserSetValue(hMONITORP, MONITORP_LIMITPARTS, 40.0), 1);
    EXPECT_EQ(FileText(path_), "LIMITPARTS 40\r\nRULE1 1\r\nRULE2 1\r\nRULE3 0\r\nRULE4 1\r\nRULE5 1\r\n");

    // the next start: defaults on the panel, then the file
    SetCtrlVal(hMONITORP, MONITORP_RULE3, 1);
    SetCtrlVal(hMONITORP, MONITORP_LIMITPARTS, 25.0);
    EXPECT_EQ(LoadMonitorSettings(), 1);
    EXPECT_EQ(LimitParts, 40);
    EXPECT_EQ(RuleEnabled[kRule4Of5Beyond1Sigma], 0);
    EXPECT_EQ(RuleEnabled[kRuleOutsideBand], 1);
    EXPECT_EQ(Shown(MONITORP_RULE3), 0);
    EXPECT_EQ(Shown(MONITORP_LIMITPARTS), 40);
    EXPECT_TRUE(UiTest_Popups().empty());
}

// A file that is there but cannot be taken is said, the defaults hold and the
// file stays as it was; no file gives the defaults in silence.
TEST_F(QualityPanel, ADamagedSettingsFileIsSaidAndKept) {
    const char* damaged[] = {"LIMITPARTS 5\r\n", "RULE1 2\r\n",        "RULE9 1\r\n",
                             "LIMITPARTS\r\n",   "LIMITPARTS 25x\r\n", ""};
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        WriteText(path_, text);
        RuleEnabled[0] = 0;
        UiTest_ClearPopups();
        EXPECT_EQ(LoadMonitorSettings(), -1);
        EXPECT_EQ(LimitParts, kLimitPartsDefault);
        EXPECT_EQ(RuleEnabled[0], 1);
        ASSERT_EQ(UiTest_Popups().size(), 1u);
        EXPECT_EQ(UiTest_Popups()[0].title, "ATTENTION!");
        EXPECT_NE(UiTest_Popups()[0].text.find(path_), std::string::npos) << UiTest_Popups()[0].text;
        EXPECT_EQ(FileText(path_), text);
    }
    std::remove(path_.c_str());
    UiTest_ClearPopups();
    EXPECT_EQ(LoadMonitorSettings(), 0);
    EXPECT_TRUE(UiTest_Popups().empty());
}

// A settings file that cannot be written is said; the switch holds meanwhile.
TEST_F(QualityPanel, ASettingsFileThatCannotBeWrittenIsSaid) {
    const std::string missing = dir_.path().toStdString() + "/gone/MonitorQuality.cfg";
    std::snprintf(MonitorSettingsPath, sizeof MonitorSettingsPath, "%s", missing.c_str());
    ASSERT_EQ(UiTest_UserSetValue(hMONITORP, MONITORP_RULE5, 0), 1);
    EXPECT_EQ(RuleEnabled[kRuleOutsideBand], 0);
    ASSERT_EQ(UiTest_Popups().size(), 1u);
    EXPECT_EQ(UiTest_Popups()[0].title, "ATTENTION!");
    EXPECT_NE(UiTest_Popups()[0].text.find(missing), std::string::npos);
}

// FREEZE and SET TYPED that cannot be done say why, and the limits in force stay.
TEST_F(QualityPanel, FreezeAndTypedLimitsThatCannotBeTakenAreSaid) {
    ResetControlLimits();
    ASSERT_EQ(UiTest_Commit(hMONITORP, MONITORP_FREEZE), 1);
    EXPECT_EQ(MonitorPhase, 1);
    ASSERT_EQ(UiTest_Popups().size(), 1u);
    EXPECT_EQ(UiTest_Popups()[0].title, "ATTENTION!");
    EXPECT_NE(UiTest_Popups()[0].text.find("At least 2 parts"), std::string::npos);

    SetCtrlVal(hMONITORP, MONITORP_UCL, 88.0);
    SetCtrlVal(hMONITORP, MONITORP_CL, 85.0);
    SetCtrlVal(hMONITORP, MONITORP_LCL, 82.0);
    ASSERT_EQ(UiTest_Commit(hMONITORP, MONITORP_SETLIMITS), 1);
    ASSERT_EQ(MonitorPhase, 2);
    char phase[128] = "";
    GetCtrlVal(hMONITORP, MONITORP_PHASE, phase, sizeof phase);
    EXPECT_STREQ(phase, "PHASE 2: TYPED LIMITS IN FORCE");

    const struct {
        double ucl, cl, lcl;
    } refused[] = {{85.0, 85.0, 82.0}, {88.0, 82.0, 82.0}, {80.0, 85.0, 90.0}};
    for (const auto& r : refused) {
        UiTest_ClearPopups();
        SetCtrlVal(hMONITORP, MONITORP_UCL, r.ucl);
        SetCtrlVal(hMONITORP, MONITORP_CL, r.cl);
        SetCtrlVal(hMONITORP, MONITORP_LCL, r.lcl);
        ASSERT_EQ(UiTest_Commit(hMONITORP, MONITORP_SETLIMITS), 1);
        ASSERT_EQ(UiTest_Popups().size(), 1u) << r.ucl;
        EXPECT_EQ(UiTest_Popups()[0].title, "ATTENTION!");
        EXPECT_EQ(MonitorLimits.upper, 88.0);
        EXPECT_EQ(MonitorLimits.lower, 82.0);
        double shown = 0.0;
        GetCtrlVal(hMONITORP, MONITORP_UCL, &shown);
        EXPECT_EQ(shown, 88.0) << "the fields show the limits in force again";
    }
    UiTest_ClearPopups();
    ASSERT_EQ(UiTest_Commit(hMONITORP, MONITORP_FREEZE), 1);
    ASSERT_EQ(UiTest_Popups().size(), 1u);
    EXPECT_EQ(UiTest_Popups()[0].title, "INFO!");
    EXPECT_EQ(MonitorLimits.upper, 88.0);
}

// The text displays of the window read what they show to a screen reader,
// named by their captions: the count of open alarms in words, not its colour.
TEST_F(QualityPanel, TextDisplaysReadTheirTextBesideTheirName) {
    AcknowledgeAlarms();
    ResetControlLimits();
    const struct {
        int ctrl;
        const char* name;
        const char* value;
    } cases[] = {{MONITORP_ALARMCOUNT, "OPEN ALARMS", "OPEN ALARMS: 0"},
                 {MONITORP_PHASE, "limits phase", "PHASE 1: LEARNING 0 OF 25 PARTS"}};
    for (const auto& c : cases) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(UiTest_Widget(hMONITORP, c.ctrl));
        ASSERT_NE(a, nullptr) << c.name;
        EXPECT_EQ(a->text(QAccessible::Name).toStdString(), c.name);
        EXPECT_EQ(a->text(QAccessible::Value).toStdString(), c.value);
        ASSERT_NE(a->textInterface(), nullptr) << c.name;
        EXPECT_EQ(a->textInterface()->text(0, -1).toStdString(), c.value);
    }
}

} // namespace
