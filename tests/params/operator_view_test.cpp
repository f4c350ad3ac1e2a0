// SPDX-License-Identifier: GPL-3.0-or-later
// What the operator sees is what the sensor gets: a value typed and sent with
// the shortcut, received words the panel cannot show, a GET whose answers are
// all foreign, and the read at the end of a connect.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <string>

#include "app_fixture.h"
#include "link/com232.h"
#include "link/frame.h"
#include "live/acquisition.h"
#include "panel_helpers.h"
#include "params/paramfile.h"
#include "params/params.h"
#include "params/transfer.h"
#include "params_fixture.h"
#include "shell/navigation.h"
#include "shell/paramview.h"
#include "shell/paths.h"
#include "shell/statusline.h"
#include "sim_sensor.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

namespace {

class OperatorView : public ::testing::Test {
  protected:
    void SetUp() override {
        sensor_ = StartAtFactoryState();
        ASSERT_NE(sensor_, nullptr);
        // what the panel keeps showing when a word has no item
        SetCtrlVal(hPARAP, PARAP_AVERAGE, 64);
        SetCtrlVal(hPARAP, PARAP_BIAS, 2);
    }
    void TearDown() override { TransferTarget = TargetRam; }

    // The words a sensor or a file brings that no control can show as they are.
    static void PutUnshowableWords(uint16_t* words) {
        words[PW_PMODE] = 2;
        words[PW_OUTMODE] = 5;
        words[PW_TRIGGER] = 9;
        words[PW_BIAS] = 7;
        words[PW_EVALMODE] = 2;
        words[PW_AVERAGE] = 3;
        words[PW_HOLD] = 20000;
        words[PW_INTLIM] = 5000;
        words[PW_PROFILE_END] = 150;
        words[PW_MAXVEC] = 40; // cut to 31 as it is read
    }
    // One "ATTENTION!" naming every such word with what came and what is shown,
    // and SEND then writes what the panel shows.
    void ExpectReportedAndSentAsShown() {
        std::vector<PopupRecord> popups; // the file dialog of a load is recorded too
        for (const PopupRecord& p : UiTest_Popups())
            if (p.kind == "message") popups.push_back(p);
        ASSERT_EQ(popups.size(), 1u);
        EXPECT_EQ(popups[0].title, "ATTENTION!");
        const std::string& text = popups[0].text;
        const char* lines[] = {
            "PMODE: received 2, the panel shows STAT",        "OUTMODE: received 5, the panel shows BINARY",
            "TRIGGER: received 9, the panel shows CONT",      "BIAS: received 7, the panel shows FCAL",
            "EVALMODE: received 2, the panel shows",          "AVERAGE: received 3, the panel shows 64",
            "HOLD: received 20000, the panel shows 10000",    "INTLIM: received 5000, the panel shows 4095",
            "PROFILE END: received 150, the panel shows 100", "MAXVEC-No.: received 40, the panel shows 31",
        };
        for (const char* l : lines)
            EXPECT_NE(text.find(l), std::string::npos) << l << "\n in: " << text;
        EXPECT_EQ(text.find("POWER:"), std::string::npos) << text;

        UiTest_ClearPopups();
        sensor_->ClearTrace();
        TransferTarget = TargetRam;
        ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_SEND), 1);
        ASSERT_EQ(LinkOk, 1);
        const sim::SimModel& m = sensor_->Model();
        for (int w = 0; w < ParamWords; ++w)
            EXPECT_EQ(m.ramParams[w], Field(hPARAP, ParameterCtrl(w))) << "word " << w;
        EXPECT_EQ(m.ramParams[PW_HOLD], 10000);
        EXPECT_EQ(m.ramParams[PW_PROFILE_END], 100);
    }
    sim::SimSensor* sensor_ = nullptr;
};

TEST_F(OperatorView, UnshowableWordsFromTheSensorAreReported) {
    PutUnshowableWords(sensor_->Model().ramParams);
    UiTest_ClearPopups();
    ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_GET), 1);
    ExpectReportedAndSentAsShown();
}

TEST_F(OperatorView, UnshowableWordsFromAParameterFileAreReported) {
    // a good file made by the program itself, then nine words changed in it
    const std::string path = ScratchFile("odd.par");
    ReadParameterPanels();
    PackParameterBlock();
    PutUnshowableWords(ParameterBlock);
    ASSERT_EQ(WriteParameterFile(path.c_str()), 0);
    UiTest_ClearPopups();
    TransferTarget = TargetFile;
    UiTest_QueueFileSelect(VAL_EXISTING_FILE_SELECTED, path.c_str());
    ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_GET), 1);
    ExpectReportedAndSentAsShown();
}

TEST_F(OperatorView, WordsThePanelShowsAsTheyAreAreNotReported) {
    UiTest_ClearPopups();
    ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_GET), 1);
    EXPECT_EQ(UiTest_Popups().size(), 0u);
}

// Every answer carries a wrong code: nothing was read, the panels stay.
TEST_F(OperatorView, GetWithoutAParameterAnswerSaysSoAndKeepsThePanels) {
    SetCtrlVal(hPARAP, PARAP_HOLD, 1234);
    SetTableCellVal(hTTP, TTP_TABLE, MakePoint(1, 3), 55.5);
    const PanelSnapshot before = TakePanelSnapshot();
    sensor_->Options().wrongEchoWord = 1; // the code word
    UiTest_ClearPopups();
    ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_GET), 1);

    EXPECT_EQ(Commands(sensor_), TransferCommands({3}, 4, 31, {}));
    EXPECT_EQ(MessagesShown("ATTENTION!", " No parameters were received: \n the sensor's answers were not "
                                          "parameter answers. \n The panels were not changed."),
              1);
    EXPECT_TRUE(SameSnapshot(TakePanelSnapshot(), before));
    EXPECT_EQ(Field(hPARAP, PARAP_HOLD), 1234);
}

// A value typed and F9 pressed at once: the field commits first, as the
// operator's Enter would (its own reaction included: a profile range that is too
// small is noticed), then the typed value is what is sent.
TEST_F(OperatorView, TypedValueIsSentByTheShortcut) {
    const struct {
        const char* name;
        int ctrl;
        int word;
        const char* typed;
        uint16_t sent;
        std::vector<std::string> popups; // "title|text"
    } cases[] = {
        {"ST TRSH", PARAP_STTRSH, PW_STTRSH, "555", 555, {}},
        {"profile begin",
         PARAP_PROFILEBEGIN,
         PW_PROFILE_BEG,
         "40",
         40,
         {"INFO!| Notice:  \n The Profile range must be at least 25%."}},
    };
    ShowChildPanel(2, 0);
    DisplayPanel(hMAINP);
    QWidget* win = UiTest_PanelWidget(hMAINP);
    win->activateWindow();
    QApplication::setActiveWindow(win);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetCtrlAttribute(hPARAP, c.ctrl, ATTR_DIMMED, 0);
        SetCtrlVal(hPARAP, PARAP_STTRSH, 200);
        SetCtrlVal(hPARAP, PARAP_PROFILEBEGIN, 0);
        SetCtrlVal(hPARAP, PARAP_PROFILEEND, 50);
        auto* field = qobject_cast<QAbstractSpinBox*>(UiTest_Widget(hPARAP, c.ctrl));
        ASSERT_NE(field, nullptr);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, c.typed);
        sensor_->ClearTrace();
        UiTest_ClearPopups();
        QTest::keyClick(win, Qt::Key_F9);
        // a shortcut releases its button after a short delay; the SEND then runs
        for (int i = 0; i < 2000 && Commands(sensor_).size() < 32u; ++i)
            QTest::qWait(10);

        EXPECT_EQ(Commands(sensor_), TransferCommands({1}, 2, 31, {}));
        EXPECT_EQ(sensor_->Model().ramParams[c.word], c.sent);
        EXPECT_EQ(Field(hPARAP, c.ctrl), c.sent);
        std::vector<std::string> popups;
        for (const PopupRecord& p : UiTest_Popups())
            popups.push_back(p.title + "|" + p.text);
        EXPECT_EQ(popups, c.popups);
    }
}

// The read that ends a connect takes the sensor's RAM even with EEPROM selected:
// loading the EEPROM copy would throw away what was sent and not stored.
TEST_F(OperatorView, ReadAtConnectReadsRamWhateverTheTarget) {
    sensor_->Model().ramParams[PW_HOLD] = 321;
    sensor_->Model().eepromParams[PW_HOLD] = 777;
    TransferTarget = TargetEeprom;
    sensor_->ClearTrace();
    IdentifySensor();

    std::vector<uint16_t> expect = {50, 7};
    std::vector<uint16_t> reads = TransferCommands({3}, 4, 31, {});
    expect.insert(expect.end(), reads.begin(), reads.end());
    EXPECT_EQ(Commands(sensor_), expect);
    EXPECT_EQ(Field(hPARAP, PARAP_HOLD), 321);
    EXPECT_EQ(sensor_->Model().ramParams[PW_HOLD], 321);
    EXPECT_EQ(TransferTarget, TargetEeprom);
}

std::string StatusLine() {
    char text[300] = "";
    GetCtrlVal(hMAINP, MAINP_STATUSLINE, text, sizeof text);
    return text;
}

// "TEXT HH:MM:SS"
void ExpectStatus(const std::string& text) {
    const std::string line = StatusLine();
    ASSERT_EQ(line.size(), text.size() + 9) << line;
    EXPECT_EQ(line.substr(0, text.size() + 1), text + " ") << line;
    const std::string time = line.substr(text.size() + 1);
    for (int i : {0, 1, 3, 4, 6, 7})
        EXPECT_TRUE(time[i] >= '0' && time[i] <= '9') << line;
    EXPECT_EQ(time[2], ':');
    EXPECT_EQ(time[5], ':');
}

TEST_F(OperatorView, StatusLineSaysWhatEachTransferDid) {
    const std::string file = ScratchFile("line.par");
    struct Case {
        const char* what;
        uint16_t target;
        int button;
        int fault; // 0 none, 1 silent sensor, 2 foreign answers, 3 dialog left, 4 file chosen
        const char* status;
    } const cases[] = {
        {"SEND to RAM", TargetRam, MAINP_SEND, 0, "Parameters sent to RAM"},
        {"SEND to EEPROM", TargetEeprom, MAINP_SEND, 0, "Parameters sent to EEPROM"},
        {"GET from RAM", TargetRam, MAINP_GET, 0, "Parameters read from RAM"},
        {"GET from a silent EEPROM", TargetEeprom, MAINP_GET, 1, "GET from EEPROM: no answer"},
        {"SEND to a silent RAM", TargetRam, MAINP_SEND, 1, "SEND to RAM: no answer"},
        {"GET of foreign answers", TargetRam, MAINP_GET, 2, "GET from RAM: nothing received"},
        {"SEND to no file", TargetFile, MAINP_SEND, 3, "SEND to file: no file chosen"},
        {"SEND to a file", TargetFile, MAINP_SEND, 4, "Parameters saved to file line.par"},
        {"GET from the file", TargetFile, MAINP_GET, 4, "Parameters loaded from file line.par"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetSensor(sensor_);
        ASSERT_TRUE(ConnectLinkTo(*sensor_));
        LinkOk = 1;
        UiTest_ClearPopups();
        SetCtrlVal(hMAINP, MAINP_STATUSLINE, "");
        sensor_->Options().silent = c.fault == 1;
        sensor_->Options().wrongEchoWord = c.fault == 2 ? 1 : 0;
        if (c.fault == 3) UiTest_QueueFileSelect(VAL_NO_FILE_SELECTED, file.c_str());
        if (c.fault == 4) UiTest_QueueFileSelect(VAL_EXISTING_FILE_SELECTED, file.c_str());
        TransferTarget = c.target;
        ASSERT_EQ(UiTest_Commit(hMAINP, c.button), 1);
        ExpectStatus(c.status);
    }
    ResetSensor(sensor_);
    ASSERT_TRUE(ConnectLinkTo(*sensor_));
}

// A field edited since the last SEND or GET is marked until it is sent or read
// again; a failed SEND leaves the mark.
TEST_F(OperatorView, EditedFieldsAreMarkedUntilSentOrRead) {
    ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_GET), 1);
    auto marked = [] {
        std::vector<int> words;
        for (int w = 0; w < ParamWords; ++w)
            if (ParameterFieldMarked(w)) words.push_back(w);
        return words;
    };
    EXPECT_TRUE(marked().empty());
    const int hold = Field(hPARAP, PARAP_HOLD);
    // What the fields paint: the mark is a pale yellow background; a ring draws
    // its face as a shaded button of that colour, yellow where it was white.
    constexpr int kMarkYellow = 0xFFE27A;
    const int plainField = PaintedBackground(hPARAP, PARAP_HOLD);
    auto ringMarked = [] {
        const QImage face = UiTest_Widget(hPARAP, PARAP_AVERAGE)->grab().toImage();
        double red = 0.0, blue = 0.0;
        for (int y = 0; y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x) {
                red += qRed(face.pixel(x, y));
                blue += qBlue(face.pixel(x, y));
            }
        return (red - blue) / (face.width() * face.height()) > 40.0; // 0 when grey or white
    };
    EXPECT_NE(plainField, kMarkYellow);
    EXPECT_FALSE(ringMarked());

    ASSERT_EQ(UiTest_UserSetValue(hPARAP, PARAP_HOLD, hold + 5), 1);
    ASSERT_EQ(UiTest_UserSetValue(hPARAP, PARAP_AVERAGE, Field(hPARAP, PARAP_AVERAGE) == 8 ? 16 : 8), 1);
    EXPECT_EQ(marked(), (std::vector<int>{PW_AVERAGE, PW_HOLD}));
    EXPECT_EQ(PaintedBackground(hPARAP, PARAP_HOLD), kMarkYellow);
    EXPECT_TRUE(ringMarked());
    // back to what was read: no longer marked
    ASSERT_EQ(UiTest_UserSetValue(hPARAP, PARAP_HOLD, hold), 1);
    EXPECT_EQ(marked(), (std::vector<int>{PW_AVERAGE}));
    EXPECT_EQ(PaintedBackground(hPARAP, PARAP_HOLD), plainField);
    EXPECT_TRUE(ringMarked());

    sensor_->Options().silent = true;
    ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_SEND), 1);
    EXPECT_EQ(marked(), (std::vector<int>{PW_AVERAGE})) << "not sent: still marked";
    ResetSensor(sensor_);
    ASSERT_TRUE(ConnectLinkTo(*sensor_));
    LinkOk = 1;
    ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_SEND), 1);
    EXPECT_TRUE(marked().empty());
    EXPECT_FALSE(ringMarked());
    EXPECT_EQ(PaintedBackground(hPARAP, PARAP_HOLD), plainField);
    ASSERT_EQ(UiTest_UserSetValue(hPARAP, PARAP_HOLD, hold + 7), 1);
    ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_GET), 1);
    EXPECT_TRUE(marked().empty());
}

// The main window with its status line, for looking at: into
// KORVEX_SCREENSHOT_DIR when it names a directory, else into a folder of the
// test run that goes with it.
TEST_F(OperatorView, ScreenshotsOfTheStatusLine) {
    const char* dir = std::getenv("KORVEX_SCREENSHOT_DIR");
    QTemporaryDir run;
    ASSERT_TRUE(run.isValid());
    const std::string out = dir != nullptr && *dir != '\0' ? std::string(dir) : run.path().toStdString();
    ShowChildPanel(2, 0);
    DisplayPanel(hDATAP);
    DisplayPanel(hMAINP);
    UiTest_PanelWidget(hMAINP)->resize(1280, 906); // the whole window, as on a large screen
    PumpEvents(0.1);

    ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_SEND), 1);
    EXPECT_EQ(UiTest_SavePanelImage(hMAINP, (out + "/after_send.png").c_str()), 0);

    ASSERT_EQ(UiTest_UserSetValue(hPARAP, PARAP_HOLD, Field(hPARAP, PARAP_HOLD) + 25), 1);
    EXPECT_EQ(UiTest_SavePanelImage(hMAINP, (out + "/edited_unsent.png").c_str()), 0);

    sensor_->Options().silent = true;
    ASSERT_EQ(UiTest_UserSetValue(hMAINP, MAINP_EEPROM, 1), 1);
    ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_GET), 1);
    ShowChildPanel(2, 0); // the time-out reaction showed the connection panel
    EXPECT_EQ(UiTest_SavePanelImage(hMAINP, (out + "/after_failed_get.png").c_str()), 0);
    ASSERT_EQ(UiTest_UserSetValue(hMAINP, MAINP_RAM, 1), 1);
    for (const char* name : {"after_send.png", "edited_unsent.png", "after_failed_get.png"})
        EXPECT_EQ(QImage(QString::fromStdString(out + "/" + name)).size(), QSize(1280, 906)) << name;
    ResetSensor(sensor_);
    ASSERT_TRUE(ConnectLinkTo(*sensor_));
}

} // namespace
