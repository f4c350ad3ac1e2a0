// SPDX-License-Identifier: GPL-3.0-or-later
// Records against the simulated sensor: counted, stopped, timed out, triggered.
#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "app_fixture.h"
#include "hold_open.h"
#include "link/com232.h"
#include "link/frame.h"
#include "live/acquisition.h"
#include "live/dataframe.h"
#include "live/graphpanel.h"
#include "monrec/monrec_program.h"
#include "monrec/recorder.h"
#include "monrec/recordformat.h"
#include "sensor_fixture.h"
#include "shell/eventlog.h"
#include "shell/navigation.h"
#include "shell/paths.h"
#include "trace_frames.h"
#include "ui/panels.h"
#include "ui/rs232.h"
#include "ui/tcp.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

namespace {

double Value(int ctrl) {
    double v = -1.0;
    GetCtrlVal(hRECP, ctrl, &v);
    return v;
}

std::string Status() {
    char text[64] = "";
    GetCtrlVal(hDATAP, DATAP_STATUS, text);
    return text;
}

class Recording : public SensorTest {
  protected:
    void SetUp() override {
        SensorTest::SetUp();
        ShowChildPanel(5, 0);
        file_ = Path("record.dat");
        UiTest_QueueFileSelect(VAL_NEW_FILE_SELECTED, file_.c_str());
        SelectRecordFile();
        ASSERT_STREQ(RecordFilePath, file_.c_str());
        UiTest_ClearPopups();
    }
    void Mode(int mode) { ASSERT_EQ(UiTest_UserSetValue(hRECP, RECP_MODE, mode), 1); }
    // The texts of the message boxes shown, in order.
    static std::vector<std::string> Messages() {
        std::vector<std::string> out;
        for (const PopupRecord& p : UiTest_Popups())
            out.push_back(p.title + "|" + p.text);
        return out;
    }
    std::string file_;
};

TEST_F(Recording, CountedRecordWritesExactlyItsValuesAndEndsByItself) {
    StartSensor(sim::SimOptions{});
    Mode(kRecordCounted);
    SetCtrlVal(hRECP, RECP_INTERVAL, 1.0);
    SetCtrlVal(hRECP, RECP_VALUES, 3.0);
    std::vector<double> remaining;
    // Each line is followed by the remaining count; note what the operator sees.
    When(
        [&]() {
            double r = Value(RECP_REMAINING);
            if (remaining.empty() ? r == 2.0 : r != remaining.back()) remaining.push_back(r);
            return remaining.size() == 2;
        },
        []() {}, 10.0);
    UiTest_QueueConfirm(1);
    const double start = Timer();
    ASSERT_EQ(UiTest_Commit(hRECP, RECP_START), 1);
    const double took = Timer() - start;
    remaining.push_back(Value(RECP_REMAINING));

    EXPECT_EQ(RecordLines(file_), 3);
    EXPECT_EQ(RequestIndexes(5).size(), 3u);
    EXPECT_EQ(remaining, (std::vector<double>{2.0, 1.0, 0.0}));
    EXPECT_EQ(Value(RECP_RECORDED), 3.0);
    EXPECT_GT(took, 1.9) << "two intervals of 1 s between the three requests";
    EXPECT_LT(took, 3.5) << "no wait after the last value";
    EXPECT_EQ(GraphSampleCounter, 3);
    const std::string notOpen = std::string(" Make sure, that the file is not opened by any other program.") +
                                std::string(36, ' ') + "\n Otherwise it can not be saved.";
    EXPECT_EQ(Messages(), (std::vector<std::string>{
                              "ATTENTION!|Are you sure, that you have selected the right file name?",
                              "ATTENTION!|" + notOpen, "INFO!|File has been saved!"}));
    int dimmed = -1, colour = -1, mode = -1;
    GetCtrlAttribute(hRECP, RECP_SELFILE, ATTR_DIMMED, &dimmed);
    GetCtrlAttribute(hRECP, RECP_START, ATTR_CMD_BUTTON_COLOR, &colour);
    GetCtrlAttribute(hRECP, RECP_INTERVAL, ATTR_CTRL_MODE, &mode);
    EXPECT_EQ(dimmed, 0);
    EXPECT_EQ(colour, VAL_LT_GRAY);
    EXPECT_EQ(mode, VAL_HOT);
}

TEST_F(Recording, RecordLinesCarryTheDecodedFrame) {
    sim::SimOptions o;
    o.target.noise = 0;
    StartSensor(o);
    Mode(kRecordCounted);
    SetCtrlVal(hRECP, RECP_INTERVAL, 1.0);
    SetCtrlVal(hRECP, RECP_VALUES, 1.0);
    UiTest_QueueConfirm(1);
    ASSERT_EQ(UiTest_Commit(hRECP, RECP_START), 1);
    ASSERT_EQ(RecordLines(file_), 1);
    const std::string text = ReadFileBytes(file_);
    const std::string line = text.substr(std::string(kRecordHeader).size());
    const MeasuredFrame& m = MeasuredValues;
    char want[128];
    std::snprintf(want, sizeof want, "\t%u\t%u\t%u\t%u\t%u\t%.6f\t%.6f\t%u\t%u\r\n", unsigned{m.chRef},
                  unsigned{m.chDir}, unsigned{m.chDif}, unsigned{m.norm}, unsigned{m.intensity}, m.gf, m.pp,
                  unsigned{m.vectorNo}, unsigned{m.temp});
    EXPECT_EQ(line.substr(19), want);
    EXPECT_GT(m.chDir, 0) << "the frame came from the sensor";
}

TEST_F(Recording, StopDuringTheIntervalWaitWritesNoFurtherLine) {
    StartSensor(sim::SimOptions{});
    Mode(kRecordContinuous);
    SetCtrlVal(hRECP, RECP_INTERVAL, 5.0);
    When([]() { return Value(RECP_COUNT) == 1.0; }, []() { UiTest_Commit(hRECP, RECP_STOP); });
    UiTest_QueueConfirm(1);
    const double start = Timer();
    ASSERT_EQ(UiTest_Commit(hRECP, RECP_START), 1);
    EXPECT_LT(Timer() - start, 2.0) << "STOP ends the wait at once";
    EXPECT_EQ(RecordLines(file_), 1);
    EXPECT_EQ(RequestIndexes(5).size(), 1u);
    EXPECT_EQ(Messages().back(), "INFO!|File has been saved!");
}

TEST_F(Recording, TimeOutEndsTheRecordWithoutALineOfStaleValues) {
    sim::SimOptions o;
    o.answerFirst = 2;
    StartSensor(o);
    Mode(kRecordContinuous);
    SetCtrlVal(hRECP, RECP_INTERVAL, 1.0);
    UiTest_QueueConfirm(1);
    ASSERT_EQ(UiTest_Commit(hRECP, RECP_START), 1);
    EXPECT_EQ(RecordLines(file_), 2) << "the third request was not answered";
    EXPECT_EQ(Status(), "TIMEOUT");
    EXPECT_EQ(RunFlag, 0);
    int visible = 0;
    GetPanelAttribute(hINTERFACEP, ATTR_VISIBLE, &visible);
    EXPECT_EQ(visible, 1);
    EXPECT_EQ(Messages().back(), "INFO!|File has been saved!");
}

// The event log's lines without their time stamps.
std::vector<std::string> EventTexts() {
    std::vector<std::string> out;
    for (int i = 0; i < LastEventCount(); ++i) {
        const std::string e = LastEvent(i);
        out.push_back(e.substr(e.find(' ') + 1));
    }
    return out;
}

// A line that cannot be written (here: the folder of the file is gone for a
// while, as a network share that drops out) is dropped and the record goes on:
// the lines before and after the gap are in the file, whole; the status line
// counts the lost lines while it happens, the event log says when the loss
// starts and ends, and the end message and the end's log line give the count.
TEST_F(Recording, ALineThatCannotBeWrittenIsDroppedAndTheRecordGoesOn) {
    sim::SimOptions o;
    o.streamIntervalMs = 20;
    StartSensor(o);
    struct Case {
        const char* what;
        int mode;
        int start, stop;
        int count; // the control that counts the values taken
    } const cases[] = {
        {"counted", kRecordCounted, RECP_START, 0, RECP_RECORDED},
        {"continuous", kRecordContinuous, RECP_START, RECP_STOP, RECP_COUNT},
        {"triggered", kRecordTriggered, RECP_STARTTRIG, RECP_STOPTRIG, RECP_COUNT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string share = Path(c.what), away = share + "-gone";
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(share)));
        const std::string file = share + "/record.dat";
        std::snprintf(RecordFilePath, sizeof RecordFilePath, "%s", file.c_str());
        Mode(c.mode);
        SetCtrlVal(hRECP, RECP_INTERVAL, 1.0);
        SetCtrlVal(hRECP, RECP_VALUES, 5.0);
        // two lines written, then the folder goes; two lines lost, then it is back;
        // one more line written, then the operator stops (the counted record ends by itself)
        int phase = 0;
        uint32_t writtenAtReturn = 0;
        std::string statusWhileLost;
        uint32_t lostWhenSeen = 0;
        When(
            [&]() {
                if (phase == 0 && RecordLinesWritten >= 2) {
                    EXPECT_EQ(std::rename(share.c_str(), away.c_str()), 0);
                    phase = 1;
                } else if (phase == 1 && RecordLinesDropped >= 2) {
                    statusWhileLost = CtrlText(hMAINP, MAINP_STATUSLINE);
                    lostWhenSeen = RecordLinesDropped;
                    writtenAtReturn = RecordLinesWritten;
                    EXPECT_EQ(std::rename(away.c_str(), share.c_str()), 0);
                    phase = 2;
                } else if (phase == 2 && RecordLinesWritten > writtenAtReturn) {
                    return true;
                }
                return false;
            },
            [&]() {
                if (c.stop != 0) UiTest_Commit(hRECP, c.stop);
            },
            30.0);
        UiTest_ClearPopups();
        UiTest_QueueConfirm(1);
        ASSERT_EQ(UiTest_Commit(hRECP, c.start), 1);
        ASSERT_EQ(phase, 2) << "the record ended before the folder came back";

        const uint32_t lost = RecordLinesDropped, written = RecordLinesWritten;
        EXPECT_GE(lost, 2u);
        EXPECT_GE(written, writtenAtReturn + 1) << "lines after the gap are written";
        EXPECT_EQ(RecordLines(file), static_cast<int>(written)) << "every line in the file is whole";
        EXPECT_EQ(Value(c.count), static_cast<double>(written + lost)) << "the lost values were taken";
        if (c.mode == kRecordCounted) {
            EXPECT_EQ(written + lost, 5u);
        }
        EXPECT_EQ(statusWhileLost.rfind("Record: " + std::to_string(lostWhenSeen) +
                                            " lines not written to the file, recording goes on ",
                                        0),
                  0u)
            << statusWhileLost;
        const std::string end = Messages().back();
        EXPECT_EQ(end.rfind("ATTENTION!| " + std::to_string(lost) + " of " + std::to_string(written + lost) +
                                " recorded values could not be written",
                            0),
                  0u)
            << end;
        // this record's lines: from its start on
        std::vector<std::string> events = EventTexts();
        const auto started = std::find_if(events.rbegin(), events.rend(), [](const std::string& e) {
            return e.rfind("Record started", 0) == 0;
        });
        ASSERT_NE(started, events.rend());
        events.erase(events.begin(), started.base() - 1);
        const std::string lossStarted =
            "Record: a line could not be written to " + file + ", recording goes on; 1 lines not written";
        EXPECT_EQ(std::count(events.begin(), events.end(), lossStarted), 1) << "once, at the first line lost";
        EXPECT_EQ(std::count_if(events.begin(), events.end(),
                                [](const std::string& e) {
                                    return e.rfind("Record: lines are written again", 0) == 0;
                                }),
                  1);
        EXPECT_EQ(events.size(), 4u) << "started, the loss, the return, ended: nothing per line lost";
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back(), "Record ended, file " + file + ", " + std::to_string(written) +
                                     " lines written, " + std::to_string(lost) + " lines not written, " +
                                     std::to_string(DroppedAnswers) + " answers dropped");
    }
}

#ifdef _WIN32
// Another program holds the record file open against writing, as a spreadsheet showing it
// does on Windows: the lines meanwhile are lost and the status line says why, the record
// goes on, and once the file is free it gets the lines the record counts.
TEST_F(Recording, AFileHeldOpenByAnotherProgramLosesLinesNotTheRecord) {
    StartSensor(sim::SimOptions{});
    Mode(kRecordCounted);
    SetCtrlVal(hRECP, RECP_INTERVAL, 1.0);
    SetCtrlVal(hRECP, RECP_VALUES, 2.0);
    static std::vector<std::string> status;
    status.clear();
    void (*const oldReaction)(const char*) = MonrecStatusReaction;
    MonrecStatusReaction = [](const char* text) { status.push_back(text); };
    void* hold = HoldOpen(file_.c_str());
    ASSERT_NE(hold, nullptr);
    // the other program lets go after two lines were lost
    When([] { return RecordLinesDropped >= 2; }, [&] { ReleaseHold(std::exchange(hold, nullptr)); }, 20.0);
    UiTest_QueueConfirm(1);
    ASSERT_EQ(UiTest_Commit(hRECP, RECP_START), 1); // returns: the record ends by itself
    ReleaseHold(hold);
    MonrecStatusReaction = oldReaction;
    EXPECT_EQ(Value(RECP_RECORDED), 2.0);
    EXPECT_EQ(RecordLines(file_), 2) << "the lines after the other program let go";
    EXPECT_EQ(RecordLinesDropped, 2u);
    const bool said = std::any_of(status.begin(), status.end(), [&](const std::string& s) {
        return s.rfind("Record: another program holds " + file_ + " open", 0) == 0;
    });
    EXPECT_TRUE(said) << (status.empty() ? "" : status.back());
    const std::string last = Messages().back();
    EXPECT_EQ(last.rfind("ATTENTION!| 2 of 4 recorded values could not be written", 0), 0u) << last;
}
#endif

// With no file in force, each start refuses at once, before any question, and
// nothing is asked of the sensor.
TEST_F(Recording, NoFileInForceRefusesEveryStartAtOnce) {
    StartSensor(sim::SimOptions{});
    struct Case {
        const char* what;
        int mode;
        int button;
    } const cases[] = {
        {"START RECORD", kRecordCounted, RECP_START},
        {"START TRIG REC", kRecordTriggered, RECP_STARTTRIG},
        {"MANUAL RECORD", kRecordManual, RECP_MANUAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mode(c.mode);
        RecordFilePath[0] = '\0';
        const double recordedBefore = Value(RECP_RECORDED);
        const int graphBefore = GraphSampleCounter;
        UiTest_ClearPopups();
        ASSERT_EQ(UiTest_Commit(hRECP, c.button), 1);
        EXPECT_EQ(Messages(), (std::vector<std::string>{
                                  "ATTENTION!|No filename was choosen! \nRecording will not be done! "}));
        EXPECT_EQ(UiTest_UnexpectedPopups(), 0);
        EXPECT_EQ(Value(RECP_RECORDED), recordedBefore);
        EXPECT_EQ(GraphSampleCounter, graphBefore);
        EXPECT_EQ(CtrlDimmed(hMAINP, MAINP_GO), 0) << "no busy state is left behind";
    }
    EXPECT_EQ(sensor_->RequestCount(), 0);
}

TEST_F(Recording, TriggeredRecordWritesEveryStreamedPartAndStopsTheStream) {
    sim::SimOptions o;
    o.streamIntervalMs = 20;
    StartSensor(o);
    Mode(kRecordTriggered);
    When([]() { return Value(RECP_COUNT) >= 5.0; }, []() { UiTest_Commit(hRECP, RECP_STOPTRIG); });
    UiTest_QueueConfirm(1);
    ASSERT_EQ(UiTest_Commit(hRECP, RECP_STARTTRIG), 1);
    PumpEvents(0.1);

    const int lines = RecordLines(file_);
    EXPECT_EQ(lines, static_cast<int>(Value(RECP_COUNT)));
    EXPECT_GE(lines, 5);
    EXPECT_EQ(RequestIndexes(50), (std::vector<uint16_t>{1, 0})) << "stream on, then off";
    EXPECT_TRUE(RequestIndexes(5).empty()) << "a streamed record sends no data requests";
    EXPECT_EQ(GraphSampleCounter, lines);
    const std::string notOpen = std::string(" Make sure, that the file is not opened by any other program.") +
                                std::string(42, ' ') + "\n Otherwise it can not be saved.";
    EXPECT_EQ(Messages(), (std::vector<std::string>{
                              "ATTENTION!|Are you sure, that you have selected the right file name?",
                              "ATTENTION!|" + notOpen, "INFO!|File has been saved!"}));
    int dimmed = -1;
    GetCtrlAttribute(hRECP, RECP_STARTTRIG, ATTR_DIMMED, &dimmed);
    EXPECT_EQ(dimmed, 0);
}

// Stray bytes between streamed parts, and bytes after each part that come
// late: the record holds every part the sensor streamed, in order, and nothing
// else; the end message counts what was dropped.
TEST_F(Recording, TriggeredRecordHoldsTheStreamedPartsAndNothingElse) {
    struct Case {
        const char* name;
        void (*set)(sim::SimOptions&);
        int extraBytes;
    };
    const Case cases[] = {
        {"stray 4 every 10 ms", [](sim::SimOptions& o) { o.strayBytes = 4, o.strayIntervalMs = 10; }, 0},
        {"extra 4, 15 ms late",
         [](sim::SimOptions& o) { o.extraBytes = 4, o.splitAt = 36, o.splitGapMs = 15; }, 4},
    };
    for (bool serial : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(serial ? "RS-232, " : "TCP, ") + c.name);
            sim::SimOptions o;
            o.streamIntervalMs = 40;
            c.set(o);
            if (serial)
                StartSerialSensor(o);
            else
                StartSensor(o);
            Mode(kRecordTriggered);
            file_ = Path(serial ? "serial.dat" : "tcp.dat") + std::to_string(c.extraBytes);
            UiTest_QueueFileSelect(VAL_NEW_FILE_SELECTED, file_.c_str());
            SelectRecordFile();
            UiTest_ClearPopups();
            When([]() { return Value(RECP_COUNT) >= 15.0; }, []() { UiTest_Commit(hRECP, RECP_STOPTRIG); });
            UiTest_QueueConfirm(1);
            ASSERT_EQ(UiTest_Commit(hRECP, RECP_STARTTRIG), 1);
            PumpEvents(0.1);

            const std::vector<TraceFrame> sent = SensorFrames(*sensor_, c.extraBytes, kCmdReadData);
            std::vector<TraceFrame> recorded; // the words of each line as a frame
            const std::string text = ReadFileBytes(file_);
            size_t at = text.find('\n'); // after the header
            while (at != std::string::npos && at + 1 < text.size()) {
                const size_t end = text.find('\n', at + 1);
                const std::string line = text.substr(at + 1, end - at - 1);
                at = end;
                unsigned v[5] = {};
                ASSERT_EQ(
                    std::sscanf(line.c_str(), "%*s %*s %u %u %u %u %u", &v[0], &v[1], &v[2], &v[3], &v[4]), 5)
                    << line;
                TraceFrame f(36, 0);
                PutFrameWord(f.data(), 0, 0x00AA);
                PutFrameWord(f.data(), 1, kCmdReadData);
                for (int k = 0; k < 5; ++k)
                    PutFrameWord(f.data(), 2 + k, static_cast<uint16_t>(v[k]));
                recorded.push_back(f);
            }
            // Lines carry words 2..6 only: compare those.
            std::vector<TraceFrame> sentHeads;
            for (const TraceFrame& f : sent) {
                TraceFrame h(36, 0);
                std::copy(f.begin(), f.begin() + 14, h.begin());
                sentHeads.push_back(h);
            }
            EXPECT_EQ(ForeignFrame(recorded, sentHeads), "");
            EXPECT_GE(recorded.size() + 1, sent.size()) << "every part but one on its way at STOP";
            EXPECT_GT(DroppedAnswers, 0u);
            ASSERT_FALSE(UiTest_Popups().empty());
            EXPECT_NE(UiTest_Popups().back().text.find(
                          std::to_string(DroppedAnswers) +
                          " answers were dropped: they were not the sensor's data answer"),
                      std::string::npos)
                << UiTest_Popups().back().text;
            if (TcpConnected == 1) DisconnectFromTCPServer(TcpHandle);
            TcpConnected = 0;
            CloseCom(ComPort);
            sensor_.reset();
        }
    }
}

TEST_F(Recording, SerialFramesQueuedTogetherAreDroppedTheNextSingleFrameIsRecorded) {
    sim::SimOptions o;
    o.streamIntervalMs = 600000; // the test sends the parts itself
    StartSerialSensor(o);
    Mode(kRecordTriggered);
    uint8_t two[72];
    sensor_->Model().MakeDataFrame(two);
    sensor_->Model().MakeDataFrame(two + 36);
    int step = 0;
    double sentAt = 0.0;
    When(
        [&]() {
            if (step == 0 && RequestIndexes(50) == std::vector<uint16_t>{1}) {
                sensor_->SendRaw(two, 72); // two parts between two polls
                sentAt = Timer();
                step = 1;
            } else if (step == 1 && Timer() - sentAt > 0.2) {
                EXPECT_EQ(Value(RECP_COUNT), 0.0) << "both frames of the batch are dropped";
                sensor_->SendRaw(two + 36, 36);
                step = 2;
            }
            return step == 2 && Value(RECP_COUNT) == 1.0;
        },
        []() { UiTest_Commit(hRECP, RECP_STOPTRIG); });
    UiTest_QueueConfirm(1);
    ASSERT_EQ(UiTest_Commit(hRECP, RECP_STARTTRIG), 1);
    PumpEvents(0.1);
    EXPECT_EQ(RecordLines(file_), 1);
    EXPECT_EQ(RequestIndexes(50), (std::vector<uint16_t>{1, 0}));
}

TEST_F(Recording, DecliningTheFileQuestionStartsNothing) {
    StartSensor(sim::SimOptions{});
    Mode(kRecordTriggered);
    UiTest_QueueConfirm(0);
    ASSERT_EQ(UiTest_Commit(hRECP, RECP_STARTTRIG), 1);
    Mode(kRecordCounted);
    UiTest_QueueConfirm(0);
    ASSERT_EQ(UiTest_Commit(hRECP, RECP_START), 1);
    PumpEvents(0.05);
    EXPECT_EQ(RecordLines(file_), 0);
    EXPECT_EQ(sensor_->RequestCount(), 0);
}

} // namespace

namespace {

// A record's start and end go into the event log: what and where it records,
// then the lines it wrote and the answers it dropped.
TEST_F(Recording, StartAndEndOfEachRecordAreLoggedWithLinesAndDroppedAnswers) {
    sim::SimOptions o;
    o.streamIntervalMs = 40;
    o.strayBytes = 4, o.strayIntervalMs = 10; // answers to drop
    StartSensor(o);
    struct Case {
        const char* what;
        int mode, start, stop;
        const char* started;
    } const cases[] = {
        {"counted", kRecordCounted, RECP_START, RECP_STOP, "Record started, 3 values every 1 s, file "},
        {"continuous", kRecordContinuous, RECP_START, RECP_STOP,
         "Record started, continuous every 1 s, file "},
        {"triggered", kRecordTriggered, RECP_STARTTRIG, RECP_STOPTRIG, "Record started, triggered, file "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mode(c.mode);
        SetCtrlVal(hRECP, RECP_INTERVAL, 1.0);
        SetCtrlVal(hRECP, RECP_VALUES, 3.0);
        file_ = Path(c.what);
        UiTest_QueueFileSelect(VAL_NEW_FILE_SELECTED, file_.c_str());
        SelectRecordFile();
        When([&]() { return RecordLinesWritten >= 3; },
             [&]() {
                 if (c.mode != kRecordCounted) UiTest_Commit(hRECP, c.stop);
             },
             30.0);
        UiTest_QueueConfirm(1);
        ASSERT_EQ(UiTest_Commit(hRECP, c.start), 1);
        PumpEvents(0.05);

        const std::vector<std::string> events = EventTexts();
        ASSERT_GE(events.size(), 2u);
        auto started = std::find_if(events.rbegin(), events.rend(),
                                    [](const std::string& e) { return e.rfind("Record started", 0) == 0; });
        ASSERT_NE(started, events.rend());
        EXPECT_EQ(*started, c.started + file_);
        EXPECT_EQ(events.back(), "Record ended, file " + file_ + ", " + std::to_string(RecordLines(file_)) +
                                     " lines written, " + std::to_string(DroppedAnswers) +
                                     " answers dropped");
        EXPECT_GE(RecordLines(file_), 3);
    }
    // A record the operator declines at its question neither starts nor ends.
    const int before = LastEventCount() > 0 ? LastEventCount() : 0;
    const std::string last = before > 0 ? LastEvent(before - 1) : "";
    Mode(kRecordContinuous);
    UiTest_QueueConfirm(0);
    ASSERT_EQ(UiTest_Commit(hRECP, RECP_START), 1);
    EXPECT_EQ(std::string(LastEvent(LastEventCount() - 1)), last);
}

} // namespace
