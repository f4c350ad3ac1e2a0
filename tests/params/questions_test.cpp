// SPDX-License-Identifier: GPL-3.0-or-later
// Nothing the operator did is thrown away without a question: fields edited and
// not sent before a connect or the end of the program, the marks of such fields
// around parameter files.
#include <gtest/gtest.h>

#include <QHash>
#include <QImage>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>

#include <string>
#include <vector>

#include "app_fixture.h"
#include "link/com232.h"
#include "link/frame.h"
#include "live/acquisition.h"
#include "live/dataframe.h"
#include "panel_helpers.h"
#include "params/params.h"
#include "params/transfer.h"
#include "params_fixture.h"
#include "shell/callbacks.h"
#include "shell/navigation.h"
#include "shell/paramview.h"
#include "shell/statusline.h"
#include "sim_sensor.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

namespace {

std::vector<int> MarkedWords() {
    std::vector<int> words;
    for (int w = 0; w < ParamWords; ++w)
        if (ParameterFieldMarked(w)) words.push_back(w);
    return words;
}

std::vector<PopupRecord> Confirms() {
    std::vector<PopupRecord> out;
    for (const PopupRecord& p : UiTest_Popups())
        if (p.kind == "confirm") out.push_back(p);
    return out;
}

bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

class Questions : public ::testing::Test {
  protected:
    void SetUp() override {
        sensor_ = StartAtFactoryState();
        ASSERT_NE(sensor_, nullptr);
        ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_GET), 1); // the panels hold what the sensor holds
        ASSERT_TRUE(MarkedWords().empty());
        UiTest_ClearPopups();
        sensor_->ClearTrace();
    }
    void TearDown() override {
        TransferTarget = TargetRam;
        EndFlag = 0;
        // the panels as the sensor holds them, for the next test
        ResetSensor(sensor_);
        if (TcpConnected != 1) ConnectLinkTo(*sensor_);
        LinkOk = 1;
        UiTest_ClearPopups();
    }
    // The connection panel set to the simulated sensor over TCP.
    void ChooseSensor() {
        UiTest_UserSetValue(hINTERFACEP, INTERFACEP_PROTOCOL, 1);
        SetCtrlVal(hINTERFACEP, INTERFACEP_SERVER, "127.0.0.1");
        SetCtrlVal(hINTERFACEP, INTERFACEP_PORT, std::to_string(sensor_->TcpPort()).c_str());
    }
    int Requests(uint16_t command) {
        int n = 0;
        for (uint16_t c : Commands(sensor_))
            n += c == command ? 1 : 0;
        return n;
    }
    sim::SimSensor* sensor_ = nullptr;
};

} // namespace

// TRY TO CONNECT reads the sensor's RAM into the panels: with fields edited and
// not sent it asks first, naming them. Yes replaces them; No connects and keeps
// them, still marked.
TEST_F(Questions, TryToConnectAsksBeforeReplacingEditedFields) {
    const int hold = Field(hPARAP, PARAP_HOLD);
    const int intlim = Field(hPARAP, PARAP_INTLIM);
    struct Case {
        const char* what;
        int answer;
        int holdShown;
        std::vector<int> marked;
    } const cases[] = {
        {"No: keep the edited fields", 0, hold + 5, {PW_HOLD, PW_INTLIM}},
        {"Yes: replace them", 1, hold, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(UiTest_UserSetValue(hPARAP, PARAP_HOLD, hold + 5), 1);
        ASSERT_EQ(UiTest_UserSetValue(hPARAP, PARAP_INTLIM, intlim + 10), 1);
        ASSERT_EQ(MarkedWords(), (std::vector<int>{PW_HOLD, PW_INTLIM}));
        ChooseSensor();
        UiTest_ClearPopups();
        sensor_->ClearTrace();
        UiTest_QueueConfirm(c.answer);
        ASSERT_EQ(UiTest_Commit(hINTERFACEP, INTERFACEP_TRYCONNECT), 1);

        const std::vector<PopupRecord> asked = Confirms();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].title, "CONFIRM!");
        EXPECT_TRUE(Contains(asked[0].text, "HOLD, INTLIM")) << asked[0].text;
        EXPECT_EQ(UiTest_UnexpectedPopups(), 0);
        EXPECT_EQ(Requests(kCmdIdentify), 1) << "connected either way";
        EXPECT_EQ(LinkOk, 1);
        EXPECT_EQ(Requests(kCmdReadParameters), c.answer ? 1 : 0);
        EXPECT_EQ(Field(hPARAP, PARAP_HOLD), c.holdShown);
        EXPECT_EQ(MarkedWords(), c.marked);
    }
    // nothing edited: no question
    UiTest_ClearPopups();
    ASSERT_EQ(UiTest_Commit(hINTERFACEP, INTERFACEP_TRYCONNECT), 1);
    EXPECT_TRUE(Confirms().empty());
    EXPECT_EQ(UiTest_UnexpectedPopups(), 0);
}

// Closing the main window ends the program: with fields edited and not sent, or
// while an operation runs, the operator is asked first; No leaves the window and
// the operation as they are.
TEST_F(Questions, ClosingTheMainWindowAsksWhenWorkWouldBeLost) {
    // nothing to lose: no question
    ASSERT_EQ(UiTest_PanelEvent(hMAINP, EVENT_CLOSE), 1);
    EXPECT_TRUE(Confirms().empty());
    EXPECT_EQ(EndFlag, 1);
    EXPECT_EQ(RunUserInterface(), 0) << "asked to end: returns at once";
    EndFlag = 0;

    ASSERT_EQ(UiTest_UserSetValue(hPARAP, PARAP_HOLD, Field(hPARAP, PARAP_HOLD) + 5), 1);
    UiTest_ClearPopups();
    UiTest_QueueConfirm(0);
    ASSERT_EQ(UiTest_PanelEvent(hMAINP, EVENT_CLOSE), 1);
    ASSERT_EQ(Confirms().size(), 1u);
    EXPECT_EQ(Confirms()[0].title, "CONFIRM!");
    EXPECT_TRUE(Contains(Confirms()[0].text, "HOLD")) << Confirms()[0].text;
    EXPECT_EQ(EndFlag, 0) << "No: the program goes on";
    UiTest_QueueConfirm(1);
    ASSERT_EQ(UiTest_PanelEvent(hMAINP, EVENT_CLOSE), 1);
    EXPECT_EQ(EndFlag, 1);
    EXPECT_EQ(RunUserInterface(), 0) << "asked to end: returns at once";
    EndFlag = 0;
    ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_SEND), 1); // sent: nothing left to lose
    ASSERT_TRUE(MarkedWords().empty());

    // during GO: the close comes while the loop runs; No lets it run on
    UiTest_ClearPopups();
    UiTest_QueueConfirm(0);
    int asked = -1, goOn = 0;
    QTimer poll; // the close, nested in GO's event processing
    poll.setInterval(2);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (Requests(kCmdReadData) < 2) return;
        poll.stop();
        UiTest_PanelEvent(hMAINP, EVENT_CLOSE);
        asked = static_cast<int>(Confirms().size());
        goOn = RunFlag == 1 && EndFlag == 0;
        UiTest_Commit(hMAINP, MAINP_STOP);
    });
    poll.start();
    ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_GO), 1); // returns when the loop has ended
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(goOn, 1) << "No: GO goes on";
    EXPECT_TRUE(Contains(Confirms().at(0).text, "An operation is still running")) << Confirms().at(0).text;
    EXPECT_EQ(UiTest_UnexpectedPopups(), 0);
}

// The marks say where the panels differ from what the sensor holds: saving a
// parameter file leaves them; loading one marks every field that now differs.
TEST_F(Questions, ParameterFilesLeaveTheMarksSayingWhatTheSensorHolds) {
    const std::string file = ScratchFile("marks.ini");
    const int hold = Field(hPARAP, PARAP_HOLD);
    const int intlim = Field(hPARAP, PARAP_INTLIM);
    ASSERT_EQ(UiTest_UserSetValue(hPARAP, PARAP_HOLD, hold + 5), 1);
    TransferTarget = TargetFile;
    UiTest_QueueFileSelect(VAL_NEW_FILE_SELECTED, file.c_str());
    ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_SEND), 1);
    EXPECT_EQ(MarkedWords(), std::vector<int>{PW_HOLD}) << "saved, not sent";

    // the sensor's values back on the panel, then the file loaded: HOLD differs again
    ASSERT_EQ(UiTest_UserSetValue(hPARAP, PARAP_HOLD, hold), 1);
    ASSERT_EQ(UiTest_UserSetValue(hPARAP, PARAP_INTLIM, intlim + 10), 1);
    ASSERT_EQ(MarkedWords(), std::vector<int>{PW_INTLIM});
    UiTest_QueueFileSelect(VAL_EXISTING_FILE_SELECTED, file.c_str());
    ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_GET), 1);
    EXPECT_EQ(Field(hPARAP, PARAP_HOLD), hold + 5);
    EXPECT_EQ(Field(hPARAP, PARAP_INTLIM), intlim) << "the file's INTLIM is the sensor's";
    EXPECT_EQ(MarkedWords(), std::vector<int>{PW_HOLD});
    EXPECT_EQ(UiTest_UnexpectedPopups(), 0);
}

namespace {

// The teach cells marked, as "No.:column" (both from 0).
std::vector<std::string> MarkedCells() {
    std::vector<std::string> cells;
    for (int r = 0; r < TeachRows; ++r)
        for (int c = 0; c < TeachColumns; ++c)
            if (TeachCellMarked(r, c)) cells.push_back(std::to_string(r) + ":" + std::to_string(c));
    return cells;
}

double Cell(int no, int column) {
    double v = 0.0;
    GetTableCellVal(hTTP, TTP_TABLE, MakePoint(column + 1, no + 1), &v);
    return v;
}

// The colour most of a teach cell is painted in, as the operator sees it.
int PaintedCell(int no, int column) {
    auto* t = qobject_cast<QTableWidget*>(UiTest_Widget(hTTP, TTP_TABLE));
    if (t == nullptr) return -1;
    QTableWidgetItem* it = t->item(no, column);
    t->scrollToItem(it);
    const QRect cell = t->visualItemRect(it).adjusted(2, 2, -2, -2);
    const QImage image = t->viewport()->grab().toImage();
    QHash<QRgb, int> counts;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            ++counts[image.pixel(x, y) & 0xFFFFFFu];
    QRgb most = 0;
    int mostCount = -1;
    for (auto i = counts.constBegin(); i != counts.constEnd(); ++i)
        if (i.value() > mostCount) most = i.key(), mostCount = i.value();
    return static_cast<int>(most);
}

} // namespace

// A teach cell changed by typing, by TEACH DATA TO or by RESET TABLE carries the
// mark of an edited parameter field, painted the same, until it is sent or read
// again; typed back to what was read, it loses it.
TEST_F(Questions, EditedTeachCellsAreMarkedAsTheFieldsAreUntilSentOrRead) {
    const double norm2 = Cell(2, 0);
    const int plainCell = PaintedCell(2, 0);
    ASSERT_EQ(UiTest_UserSetValue(hPARAP, PARAP_HOLD, Field(hPARAP, PARAP_HOLD) + 5), 1);
    ASSERT_EQ(UiTest_UserSetCell(hTTP, TTP_TABLE, 1, 3, norm2 + 11.0), 1); // No. 2, the first column
    EXPECT_EQ(MarkedCells(), std::vector<std::string>{"2:0"});
    int fieldBg = 0, fieldText = 0, cellBg = 0, cellText = 0;
    GetCtrlAttribute(hPARAP, PARAP_HOLD, ATTR_TEXT_BGCOLOR, &fieldBg);
    GetCtrlAttribute(hPARAP, PARAP_HOLD, ATTR_TEXT_COLOR, &fieldText);
    GetTableCellAttribute(hTTP, TTP_TABLE, MakePoint(1, 3), ATTR_TEXT_BGCOLOR, &cellBg);
    GetTableCellAttribute(hTTP, TTP_TABLE, MakePoint(1, 3), ATTR_TEXT_COLOR, &cellText);
    EXPECT_EQ(cellBg, fieldBg);
    EXPECT_EQ(cellText, fieldText);
    EXPECT_EQ(PaintedCell(2, 0), PaintedBackground(hPARAP, PARAP_HOLD)) << "painted as the field is";
    EXPECT_NE(PaintedCell(2, 0), plainCell);
    EXPECT_EQ(PaintedCell(3, 0), PaintedCell(5, 0)) << "the rows around keep their colours";

    ASSERT_EQ(UiTest_UserSetCell(hTTP, TTP_TABLE, 1, 3, norm2), 1);
    EXPECT_TRUE(MarkedCells().empty()) << "back to what was read";
    EXPECT_EQ(PaintedCell(2, 0), plainCell);

    // TEACH DATA TO writes the row of No.: what differs is marked
    MeasuredValues = MeasuredFrame{};
    MeasuredValues.norm = static_cast<uint16_t>(Cell(4, 0) + 7.0);
    MeasuredValues.intensity = static_cast<uint16_t>(Cell(4, 2) + 9.0);
    SetCtrlVal(hTTP, TTP_NO, 4u);
    ASSERT_EQ(UiTest_Commit(hTTP, TTP_TEACH), 1);
    const std::vector<std::string> taught = MarkedCells();
    EXPECT_NE(std::find(taught.begin(), taught.end(), "4:0"), taught.end());
    EXPECT_NE(std::find(taught.begin(), taught.end(), "4:2"), taught.end());
    for (const std::string& cell : taught)
        EXPECT_EQ(cell.rfind("4:", 0), 0u) << cell << ": only the taught row";
    EXPECT_EQ(PaintedCell(4, 0), PaintedBackground(hPARAP, PARAP_HOLD));

    ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_SEND), 1);
    EXPECT_TRUE(MarkedCells().empty()) << "sent";
    EXPECT_TRUE(MarkedWords().empty());
    EXPECT_EQ(PaintedCell(4, 0), PaintedCell(2, 0));

    // RESET TABLE: every cell that was not 0 is marked; a GET takes the marks away
    ASSERT_GT(Cell(4, 0), 0.0);
    UiTest_QueueConfirm(1);
    ASSERT_EQ(UiTest_Commit(hTTP, TTP_RESET), 1);
    EXPECT_FALSE(MarkedCells().empty());
    for (int r = 0; r < TeachRows; ++r)
        for (int c = 0; c < TeachColumns; ++c)
            EXPECT_EQ(TeachCellMarked(r, c), Cell(r, c) == 0.0 && TeachTable[r][c] != 0.0 ? 1 : 0)
                << "No. " << r << " column " << c;
    ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_GET), 1);
    EXPECT_TRUE(MarkedCells().empty()) << "read";
    EXPECT_EQ(UiTest_UnexpectedPopups(), 0);
}

// The questions before a connect and at the close name the teach rows edited and
// not sent, as they name the fields; No keeps the cells and their marks.
TEST_F(Questions, TheQuestionsNameTheEditedTeachRows) {
    const double norm2 = Cell(2, 0), gfTol7 = Cell(7, 1);
    ASSERT_EQ(UiTest_UserSetValue(hPARAP, PARAP_HOLD, Field(hPARAP, PARAP_HOLD) + 5), 1);
    ASSERT_EQ(UiTest_UserSetCell(hTTP, TTP_TABLE, 1, 3, norm2 + 11.0), 1);
    ASSERT_EQ(UiTest_UserSetCell(hTTP, TTP_TABLE, 2, 8, gfTol7 + 3.0), 1);
    const char* const kNamed = "HOLD, TEACH TABLE No. 2, 7";

    // TRY TO CONNECT: No keeps them, Yes replaces them with what the sensor holds
    struct Case {
        const char* what;
        int answer;
        double norm2Shown;
        std::vector<std::string> marked;
    } const cases[] = {
        {"No: keep the edited cells", 0, norm2 + 11.0, {"2:0", "7:1"}},
        {"Yes: replace them", 1, norm2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChooseSensor();
        UiTest_ClearPopups();
        UiTest_QueueConfirm(c.answer);
        ASSERT_EQ(UiTest_Commit(hINTERFACEP, INTERFACEP_TRYCONNECT), 1);
        ASSERT_EQ(Confirms().size(), 1u);
        EXPECT_TRUE(Contains(Confirms()[0].text, kNamed)) << Confirms()[0].text;
        EXPECT_EQ(LinkOk, 1);
        EXPECT_EQ(Cell(2, 0), c.norm2Shown);
        EXPECT_EQ(MarkedCells(), c.marked);
    }

    // closing the window
    ASSERT_EQ(UiTest_UserSetCell(hTTP, TTP_TABLE, 1, 3, norm2 + 11.0), 1);
    UiTest_ClearPopups();
    UiTest_QueueConfirm(0);
    ASSERT_EQ(UiTest_PanelEvent(hMAINP, EVENT_CLOSE), 1);
    ASSERT_EQ(Confirms().size(), 1u);
    EXPECT_TRUE(Contains(Confirms()[0].text, "TEACH TABLE No. 2")) << Confirms()[0].text;
    EXPECT_EQ(EndFlag, 0) << "No: the program goes on";
    EXPECT_EQ(UiTest_UnexpectedPopups(), 0);
}

// Loading a parameter file marks the teach cells that now differ from what the
// sensor holds; saving one leaves the marks.
TEST_F(Questions, AParameterFileMarksTheTeachCellsThatDiffer) {
    const std::string file = ScratchFile("cells.ini");
    const double norm5 = Cell(5, 0);
    ASSERT_EQ(UiTest_UserSetCell(hTTP, TTP_TABLE, 1, 6, norm5 + 40.0), 1);
    TransferTarget = TargetFile;
    UiTest_QueueFileSelect(VAL_NEW_FILE_SELECTED, file.c_str());
    ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_SEND), 1);
    EXPECT_EQ(MarkedCells(), std::vector<std::string>{"5:0"}) << "saved, not sent";

    ASSERT_EQ(UiTest_UserSetCell(hTTP, TTP_TABLE, 1, 6, norm5), 1);
    ASSERT_TRUE(MarkedCells().empty());
    UiTest_QueueFileSelect(VAL_EXISTING_FILE_SELECTED, file.c_str());
    ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_GET), 1);
    EXPECT_EQ(Cell(5, 0), norm5 + 40.0);
    EXPECT_EQ(MarkedCells(), std::vector<std::string>{"5:0"}) << "loaded: differs from the sensor";
    EXPECT_EQ(UiTest_UnexpectedPopups(), 0);
}

// A SEND that stops part-way takes the marks of what the sensor confirmed (the
// parameter words and the rows before the stop) and leaves the others.
TEST_F(Questions, AStoppedSendUnmarksOnlyWhatTheSensorConfirmed) {
    constexpr int kAnswered = 4; // the parameter words and rows No. 0 to 2
    ASSERT_EQ(UiTest_UserSetValue(hPARAP, PARAP_HOLD, Field(hPARAP, PARAP_HOLD) + 5), 1);
    ASSERT_EQ(UiTest_UserSetCell(hTTP, TTP_TABLE, 1, 2, Cell(1, 0) + 11.0), 1);   // No. 1: confirmed
    ASSERT_EQ(UiTest_UserSetCell(hTTP, TTP_TABLE, 3, 4, Cell(3, 2) + 13.0), 1);   // No. 3: the stop
    ASSERT_EQ(UiTest_UserSetCell(hTTP, TTP_TABLE, 1, 11, Cell(10, 0) + 17.0), 1); // No. 10: not sent
    sensor_->Options().answerFirst = sensor_->RequestCount() + kAnswered;
    UiTest_ClearPopups();
    ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_SEND), 1);
    ASSERT_EQ(SendConfirmed, kAnswered - 1) << "rows confirmed";
    EXPECT_TRUE(MarkedWords().empty()) << "the parameter words were confirmed";
    EXPECT_EQ(MarkedCells(), (std::vector<std::string>{"3:2", "10:0"}));
}
