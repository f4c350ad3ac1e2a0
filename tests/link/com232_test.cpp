// SPDX-License-Identifier: GPL-3.0-or-later
// Transports and transactions against the simulated sensor, over TCP and over
// a pseudo-terminal, with the panels loaded offscreen.
#include "link/com232.h"

#include "app_fixture.h"
#include "calib/calib_exchange.h"
#include "link/frame.h"
#include "live/acquisition.h"
#include "params/params.h"
#include "params/transfer.h"
#include "sensor_link.h"
#include "shell/navigation.h"
#include "shell/paramview.h"
#include "sim_sensor.h"
#include "ui/panels.h"
#include "ui/rs232.h"
#include "ui/tcp.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

#include <QTcpServer>
#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <memory>
#include <string>
#include <sys/resource.h>

namespace {

constexpr int kTestComPort = 11;
constexpr uint16_t kTestBaudCode = 1; // 19200

// Times this thread has gone to sleep and woken up so far.
long Wakeups() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_nvcsw + u.ru_nivcsw;
}

// A wait of three seconds sleeps until its deadline instead of waking every
// millisecond (about 3000 times), and ends on it to the millisecond.
constexpr long kMaxWakeupsOfAWait = 100;
// A wait ends at its deadline, not seconds after it; a loaded two-core machine
// may wake it late by a good part of a second, so only that much is allowed.
// How closely it keeps the deadline is a figure of bench_link_roundtrip.
constexpr double kDeadlineSlackS = 1.0;

std::string Status(int panel, int ctrl) {
    char text[128] = {0};
    GetCtrlVal(panel, ctrl, text);
    return text;
}

int InterfacePanelShown() {
    int visible = 0;
    GetPanelAttribute(hINTERFACEP, ATTR_VISIBLE, &visible);
    return visible;
}

enum class Line { Tcp, Pty };

// The words of the sensor's last data frame, for the operations below.
const uint16_t* gSensorData = nullptr;

class LinkFixture {
  public:
    std::unique_ptr<sim::SimSensor> sensor;

    void Start(Line line, sim::SimOptions o = sim::SimOptions()) {
        o.target.noise = 0;
        sensor = std::make_unique<sim::SimSensor>(o);
        gSensorData = sensor->Model().lastData;
        ShowChildPanel(2, 0);
        ShowLinkStatus("");
        UiTest_ClearPopups();
        RunFlag = 1;
        LinkOk = 1;
        BytesOutstanding = 0;
        if (line == Line::Tcp) {
            ASSERT_GT(sensor->ListenTcp(0), 0);
            ASSERT_TRUE(ConnectLinkTo(*sensor)); // the sensor has taken the connection
            ASSERT_EQ(OpenResult, 0);
        } else {
            ASSERT_TRUE(ConnectSerialLinkTo(*sensor, kTestComPort, kTestBaudCode));
            ASSERT_EQ(RunFlag, 0); // opening the port stops the loops
            RunFlag = 1;
        }
    }

    void Stop() {
        CloseTestLink(kTestComPort);
        TcpHandle = 0;
        PumpEvents(0.01);
        sensor.reset();
    }

    void ExpectTimeoutReaction() {
        EXPECT_EQ(Status(hDATAP, DATAP_STATUS), "TIMEOUT");
        EXPECT_EQ(Status(hINTERFACEP, INTERFACEP_STATUS), "TIMEOUT");
        EXPECT_EQ(InterfacePanelShown(), 1);
        EXPECT_EQ(RunFlag, 0);
        EXPECT_EQ(LinkOk, 0);
    }

    // The last answer the sensor sent, whole (pieces joined).
    std::vector<uint8_t> LastAnswerBytes() const {
        std::vector<uint8_t> all;
        for (const sim::TraceEntry& e : sensor->Trace()) {
            if (e.kind == sim::TraceKind::Request) all.clear();
            if (e.kind == sim::TraceKind::Answer || e.kind == sim::TraceKind::Piece)
                all.insert(all.end(), e.bytes.begin(), e.bytes.end());
        }
        return all;
    }
};

class Transaction : public ::testing::TestWithParam<Line>, public LinkFixture {
  protected:
    void SetUp() override { ASSERT_TRUE(EnsurePanelsLoaded()); }
    void TearDown() override { Stop(); }
};

TEST_P(Transaction, CompleteAnswersOfEveryShape) {
    Start(GetParam());
    BuildRequest(kCmdReadData, 0, 0, 0);
    DataTransaction();
    ASSERT_EQ(BytesOutstanding, 0);
    UnpackAnswerWords();
    EXPECT_EQ(AnswerWords[0], 0x00AA);
    EXPECT_EQ(AnswerWords[3], 3750);

    ParameterBlock[0] = 480;
    BuildRequest(kCmdWriteParameters, 0, 0, 0);
    WriteRequest();
    EXPECT_EQ(WriteResult, 36);
    AwaitAcknowledge(18);
    EXPECT_EQ(LinkOk, 1);

    std::memset(ParameterBlock, 0, sizeof ParameterBlock);
    BuildRequest(kCmdReadParameters, 0, 0, 0);
    ReadBackTransaction();
    EXPECT_EQ(LinkOk, 1);
    EXPECT_EQ(ParameterBlock[0], 0x00AA);
    EXPECT_EQ(ParameterBlock[1], 3);
    EXPECT_EQ(ParameterBlock[2], 480); // POWER as written
    EXPECT_EQ(RunFlag, 1);
    EXPECT_TRUE(UiTest_Popups().empty());
    EXPECT_EQ(sensor->RequestCommands(), (std::vector<uint16_t>{5, 1, 3}));
}

TEST_P(Transaction, SilentSensorTimesOutAfterThreeSeconds) {
    sim::SimOptions o;
    o.silent = true;
    Start(GetParam(), o);
    ParameterBlock[0] = 480;
    BuildRequest(kCmdWriteParameters, 0, 0, 0);
    WriteRequest();
    const long wakeups = Wakeups();
    const double t0 = Timer();
    AwaitAcknowledge(18);
    const double waited = Timer() - t0;
    EXPECT_GE(waited, 3.0);
    EXPECT_LT(waited, 3.0 + kDeadlineSlackS);
    EXPECT_LT(Wakeups() - wakeups, kMaxWakeupsOfAWait);
    EXPECT_EQ(sensor->RequestCount(), 1); // the request did go out
    ExpectTimeoutReaction();
}

TEST_P(Transaction, WrongEchoRunsTheTimeOutReactionAtOnce) {
    sim::SimOptions o;
    o.wrongEchoWord = 1;
    Start(GetParam(), o);
    BuildRequest(kCmdStoreEeprom, 0, 0, 0);
    WriteRequest();
    const double t0 = Timer();
    AwaitAcknowledge(2);
    EXPECT_LT(Timer() - t0, 2.5) << "well before the 3 s time-out, even on a loaded machine";
    ExpectTimeoutReaction();
}

TEST_P(Transaction, AnswerInTwoPiecesLandsInOrder) {
    sim::SimOptions o;
    o.splitAt = 20;
    o.splitGapMs = 30;
    Start(GetParam(), o);
    std::memset(RxFrame, 0, sizeof RxFrame);
    BuildRequest(kCmdReadTeachRow, 0, 0, 0);
    DataTransaction();
    ASSERT_EQ(BytesOutstanding, 0);
    const std::vector<uint8_t> sent = LastAnswerBytes();
    ASSERT_EQ(sent.size(), 36u);
    EXPECT_EQ(0, std::memcmp(RxFrame, sent.data(), 36));
}

TEST_P(Transaction, IdentificationTextOfThreeAndOfThirtySixLetters) {
    sim::SimOptions o;
    o.idText = "ABC";
    Start(GetParam(), o);
    IdentifySensor();
    EXPECT_EQ(Status(hDATAP, DATAP_STATUS), "ABC");
    EXPECT_EQ(Status(hINTERFACEP, INTERFACEP_STATUS), "ABC");
    const std::string full = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    sensor->Model().SetIdText(full.c_str());
    IdentifySensor();
    EXPECT_EQ(Status(hDATAP, DATAP_STATUS), full);
    EXPECT_EQ(Status(hINTERFACEP, INTERFACEP_STATUS), full);
    // Identification starts with the stream switched off and ends by reading
    // the parameters and the 31 teach rows.
    std::vector<uint16_t> one = {50, 7, 3};
    one.insert(one.end(), 31, 4);
    std::vector<uint16_t> both = one;
    both.insert(both.end(), one.begin(), one.end());
    EXPECT_EQ(sensor->RequestCommands(), both);
}

TEST_P(Transaction, StreamFramesUntilStreamOff) {
    sim::SimOptions o;
    o.streamIntervalMs = 20;
    Start(GetParam(), o);
    BuildRequest(kCmdStream, 1, 0, 0);
    WriteRequest();
    for (int i = 0; i < 3; ++i) {
        AwaitStreamFrame();
        ASSERT_EQ(BytesOutstanding, 0) << i;
        UnpackAnswerWords();
        EXPECT_EQ(AnswerWords[0], 0x00AA);
    }
    StreamOff();
    EXPECT_TRUE(PumpEventsUntil([&] { return !sensor->Model().streaming; }));
    // A stream wait ends as soon as the run flag drops, without a frame.
    RunFlag = 0;
    AwaitStreamFrame();
    EXPECT_NE(BytesOutstanding, 0);
}

// The operations that talk to the sensor, each with how it shows that every
// answer was its own: the last answer taken is the one to the last request.
struct Operation {
    const char* name;
    void (*run)();
    uint16_t lastCommand; // command word of the last answer
    int lastIndex;        // word 2 of the last answer (-1: not checked)
};

void RunGo() { // five frames of GO
    for (int i = 0; i < 5 && RunFlag == 1; ++i) {
        BuildRequest(kCmdReadData, 0, 0, 0);
        DataTransaction();
        if (BytesOutstanding != 0) {
            LinkTimeout();
            return;
        }
        UnpackAnswerWords();
        EXPECT_EQ(AnswerWords[0], 0x00AA) << "frame " << i;
        EXPECT_EQ(AnswerWords[1], kCmdReadData) << "frame " << i;
        // CH_DIR as the sensor sent it (a SEND before may have changed POWER).
        EXPECT_EQ(AnswerWords[3], gSensorData[3]) << "frame " << i;
    }
}

const Operation kOperations[] = {
    {"GET", []() { GetParameters(); }, kCmdReadTeachRow, 30},
    {"SEND", []() { SendParameters(); }, kCmdWriteTeachRow, 30},
    {"GO", RunGo, kCmdReadData, -1},
    {"table read", []() { ReadCalibTable(1); }, kCmdReadTable1, 9},
};

struct LinkFault {
    const char* name;
    void (*set)(sim::SimOptions&);
    // RS-232 counts the queue: more than 36 bytes is no answer, except for a
    // data answer, which is taken from its head and what follows it dropped.
    bool serialTimesOut;
    // Noise inside an exchange, before its answer: only data answers are sought
    // by their head, so only the operations that read data are run.
    bool dataAnswersOnly = false;
};

const LinkFault kFaults[] = {
    {"extra 4", [](sim::SimOptions& o) { o.extraBytes = 4; }, true},
    {"split 1,5", [](sim::SimOptions& o) { o.splitAt = 1; }, false},
    {"split 2,5 extra 4", [](sim::SimOptions& o) { o.splitAt = 2, o.extraBytes = 4; }, true},
    {"stray 4 every 20 ms", [](sim::SimOptions& o) { o.strayBytes = 4, o.strayIntervalMs = 20; }, false},
    {"stray 4 before each answer", [](sim::SimOptions& o) { o.strayBeforeAnswer = 4; }, true, true},
    {"stray 40 before each answer", [](sim::SimOptions& o) { o.strayBeforeAnswer = 40; }, true, true},
};

TEST_P(Transaction, EveryOperationTakesItsOwnAnswersWhateverElseArrives) {
    for (const LinkFault& fault : kFaults) {
        sim::SimOptions o;
        fault.set(o);
        Start(GetParam(), o);
        TransferTarget = TargetRam;
        for (const Operation& op : kOperations) {
            if (fault.dataAnswersOnly && op.lastCommand != kCmdReadData) continue;
            SCOPED_TRACE(std::string(fault.name) + ", " + op.name);
            ShowLinkStatus("");
            RunFlag = 1;
            LinkOk = 1;
            PumpEvents(0.03); // stray bytes come meanwhile
            op.run();
            if (GetParam() == Line::Pty && fault.serialTimesOut && op.lastCommand != kCmdReadData) {
                ExpectTimeoutReaction();
                continue;
            }
            EXPECT_EQ(LinkOk, 1);
            EXPECT_EQ(Status(hDATAP, DATAP_STATUS), "");
            EXPECT_EQ(GetFrameWord(RxFrame, 0), 0x00AA);
            EXPECT_EQ(GetFrameWord(RxFrame, 1), op.lastCommand);
            if (op.lastIndex >= 0) {
                EXPECT_EQ(GetFrameWord(RxFrame, 2), op.lastIndex);
            }
        }
        Stop();
    }
}

TEST_P(Transaction, AnAnswerPastItsTimeOutLeavesTheNextAnswersRight) {
    Start(GetParam());
    TransferTarget = TargetRam;
    for (const Operation& op : kOperations) {
        SCOPED_TRACE(op.name);
        // The answer comes after its wait ended (late enough for a loaded
        // machine that ends the wait late), in two pieces.
        sensor->Options().delayMs = static_cast<int>((3.0 + kDeadlineSlackS) * 1000);
        sensor->Options().splitAt = 30;
        const auto pieces = [&] {
            return std::count_if(sensor->Trace().begin(), sensor->Trace().end(),
                                 [](const sim::TraceEntry& e) { return e.kind == sim::TraceKind::Piece; });
        };
        const auto piecesBefore = pieces();
        BuildRequest(kCmdReadData, 0, 0, 0);
        DataTransaction();
        EXPECT_NE(BytesOutstanding, 0);
        LinkTimeout();
        sensor->Options().delayMs = 0;
        sensor->Options().splitAt = 0;
        ASSERT_TRUE(PumpEventsUntil([&] { return pieces() >= piecesBefore + 2; }))
            << "the late answer went out";
        PumpEvents(0.2); // the operator starts the next operation
        ShowLinkStatus("");
        RunFlag = 1;
        LinkOk = 1;
        op.run();
        EXPECT_EQ(LinkOk, 1);
        EXPECT_EQ(Status(hDATAP, DATAP_STATUS), "");
        EXPECT_EQ(GetFrameWord(RxFrame, 1), op.lastCommand);
        if (op.lastIndex >= 0) {
            EXPECT_EQ(GetFrameWord(RxFrame, 2), op.lastIndex);
        }
    }
}

TEST_P(Transaction, SendToEepromWaitsOutTheStoreOfTheSensor) {
    // The sensor answers nothing while it stores; SEND waits long enough for
    // a store of usual length, so the GET after it is answered. A sensor that
    // stays busy longer makes that GET run into its time-out.
    for (int busyMs : {sim::kEepromBusyMs, 900}) {
        SCOPED_TRACE(busyMs);
        sim::SimOptions o;
        o.eepromBusyMs = busyMs;
        Start(GetParam(), o);
        TransferTarget = TargetEeprom;
        SendParameters();
        EXPECT_EQ(LinkOk, 1);
        EXPECT_EQ(sensor->RequestCommands().back(), kCmdStoreEeprom);
        TransferTarget = TargetRam;
        GetParameters();
        if (busyMs == sim::kEepromBusyMs) {
            EXPECT_EQ(LinkOk, 1);
            EXPECT_EQ(Status(hDATAP, DATAP_STATUS), "");
        } else {
            ExpectTimeoutReaction();
        }
        Stop();
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, Transaction, ::testing::Values(Line::Tcp, Line::Pty),
                         [](const auto& info) { return info.param == Line::Tcp ? "Tcp" : "Pty"; });

class SerialTransaction : public Transaction {};

TEST_F(SerialTransaction, ThirtyFiveBytesAreReadAfterTheTimeOut) {
    sim::SimOptions o;
    o.splitAt = 35;
    o.splitGapMs = 4000;
    Start(Line::Pty, o);
    const double t0 = Timer();
    BuildRequest(kCmdReadData, 0, 0, 0);
    DataTransaction();
    EXPECT_GE(Timer() - t0, 3.0);
    EXPECT_EQ(BytesReceived, 35);
    EXPECT_EQ(BytesOutstanding, 1);
    EXPECT_EQ(GetInQLen(kTestComPort), 0); // all 35 were taken out of the queue
}

TEST_F(SerialTransaction, FortyBytesAreIncomplete) {
    sim::SimOptions o;
    o.extraBytes = 4;
    Start(Line::Pty, o);
    BuildRequest(kCmdReadParameters, 0, 0, 0);
    ReadBackTransaction();
    EXPECT_EQ(BytesReceived, 40);
    EXPECT_EQ(BytesOutstanding, -4);
    ExpectTimeoutReaction();
}

class TcpTransaction : public Transaction {};

TEST_F(TcpTransaction, PieceMissingTimesOutInThreeSeconds) {
    sim::SimOptions o;
    o.splitAt = 35;
    o.splitGapMs = 4500;
    Start(Line::Tcp, o);
    const long wakeups = Wakeups();
    const double t0 = Timer();
    BuildRequest(kCmdReadData, 0, 0, 0);
    DataTransaction();
    const double waited = Timer() - t0;
    EXPECT_GE(waited, 3.0);
    EXPECT_LT(waited, 3.0 + kDeadlineSlackS);
    EXPECT_LT(Wakeups() - wakeups, kMaxWakeupsOfAWait);
    EXPECT_EQ(BytesOutstanding, 1);
}

TEST_F(TcpTransaction, StrayBytesWhileNobodyWaitsAreDropped) {
    Start(Line::Tcp);
    const uint8_t stray[5] = {0x11, 0x22, 0x33, 0x44, 0x55};
    sensor->SendRaw(stray, 5);
    PumpEvents(0.05);
    BuildRequest(kCmdReadData, 0, 0, 0);
    DataTransaction();
    ASSERT_EQ(BytesOutstanding, 0);
    UnpackAnswerWords();
    EXPECT_EQ(AnswerWords[0], 0x00AA);
    EXPECT_EQ(AnswerWords[1], 5);
}

TEST_F(TcpTransaction, StreamedFramesKeepTheirBoundariesWhileTheLoopIsBusy) {
    // Frames in pieces come faster than the loop takes them: none is dropped
    // in part, every wait gets one whole frame.
    sim::SimOptions o;
    o.streamIntervalMs = 10;
    o.splitAt = 7;
    o.splitGapMs = 6;
    Start(Line::Tcp, o);
    BuildRequest(kCmdStream, 1, 0, 0);
    WriteRequest();
    for (int i = 0; i < 10; ++i) {
        AwaitStreamFrame();
        ASSERT_EQ(BytesOutstanding, 0) << i;
        UnpackAnswerWords();
        EXPECT_EQ(AnswerWords[0], 0x00AA) << i;
        EXPECT_EQ(AnswerWords[1], kCmdReadData) << i;
        EXPECT_EQ(AnswerWords[3], 3750) << i;
        PumpEvents(0.013 + 0.003 * (i % 3)); // showing and recording the frame
    }
    StreamOff();
    PumpEvents(0.05);
    // What was still on its way is not taken as the answer to the next request.
    BuildRequest(kCmdReadParameters, 0, 0, 0);
    DataTransaction();
    ASSERT_EQ(BytesOutstanding, 0);
    EXPECT_EQ(GetFrameWord(RxFrame, 1), kCmdReadParameters);
}

TEST_F(TcpTransaction, ServerCloseShowsTheMessageOnceAndTheNextExchangeTimesOut) {
    Start(Line::Tcp);
    sensor->CloseClient();
    ASSERT_TRUE(PumpEventsUntil([] { return !UiTest_Popups().empty(); }));
    PumpEvents(0.1); // a second message would come now
    ASSERT_EQ(UiTest_Popups().size(), 1u);
    EXPECT_EQ(UiTest_Popups()[0].title, "TCP Client");
    EXPECT_EQ(UiTest_Popups()[0].text, "Server has closed connection!");
    EXPECT_EQ(TcpConnected, 0);
    EXPECT_EQ(TcpHandle, 0u);
    BuildRequest(kCmdReadData, 0, 0, 0);
    DataTransaction();
    EXPECT_LT(WriteResult, 0);
    EXPECT_EQ(BytesOutstanding, 36);
    LinkTimeout();
    ExpectTimeoutReaction();
    EXPECT_EQ(UiTest_Popups().size(), 1u);
}

TEST_F(TcpTransaction, ConnectionDroppedMidFrameDoesNotHang) {
    sim::SimOptions o;
    o.closeAfterFrames = 0;
    o.closeMidFrame = true;
    Start(Line::Tcp, o);
    const double t0 = Timer();
    BuildRequest(kCmdReadData, 0, 0, 0);
    DataTransaction();
    EXPECT_LT(Timer() - t0, 3.0 + kDeadlineSlackS) << "ends by the time-out at the latest";
    EXPECT_EQ(BytesOutstanding, 18);
    EXPECT_EQ(UiTest_Popups().size(), 1u);
    EXPECT_EQ(TcpConnected, 0);
}

// The sensor closes the connection in the middle of a GET or a SEND, between
// two answers or inside one: the wait ends at once, not after its 3 s.
TEST_F(TcpTransaction, ClosedConnectionEndsTheTransferWaitAtOnce) {
    for (bool midFrame : {false, true}) {
        for (int send = 0; send <= 1; ++send) {
            SCOPED_TRACE(std::string(send ? "SEND" : "GET") +
                         (midFrame ? ", inside an answer" : ", between answers"));
            sim::SimOptions o;
            o.closeAfterFrames = 5;
            o.closeMidFrame = midFrame;
            Start(Line::Tcp, o);
            TransferTarget = TargetRam;
            UiTest_ClearPopups();
            const double t0 = Timer();
            if (send)
                SendParameterSet();
            else
                GetParameterSet();
            const double took = Timer() - t0;
            EXPECT_LT(took, 1.0);
            EXPECT_EQ(LinkOk, 0);
            ExpectTimeoutReaction();
            EXPECT_EQ(sensor->RequestCount(), 6) << "nothing asked after the close";
            ASSERT_FALSE(UiTest_Popups().empty());
            EXPECT_EQ(UiTest_Popups()[0].text, "Server has closed connection!");
            UiTest_ClearPopups();
            Stop();
        }
    }
}

TEST(LinkOpen, ErrorTextsByResult) {
    struct {
        int result;
        const char* serial;
        const char* tcp;
    } cases[] = {
        {-1, "Unknown system error", "UnableToRegisterService"},
        {-2, "Invalid port number", "UnableToEstablishConnection"},
        {-3, "Port is not open", "ExistingServer"},
        {-4, "Unknown I/0 error", "FailedToConnect"},
        {-5, "RS-232 error!", "ServerNotRegistered"},
        {-6, "No serial port found", "TooManyConversations"},
        {-7, "Cannot open port", "ReadFailed"},
        {-8, "RS-232 error!", "WriteFailed"},
        {-11, "RS-232 error!", "TimeOutError "},
        {-12, "RS-232 error!", "NoConnectionEstablished "},
        {-17, "RS-232 error!", "NetworkSubsystemNotReady "},
        {-20, "RS-232 error!", "InfoNotAvailable"},
        {-21, "RS-232 error!", "Connection to server failed"},
        {-99, "Timeout", "Connection to server failed"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(SerialOpenErrorText(c.result), c.serial) << c.result;
        EXPECT_STREQ(TcpConnectErrorText(c.result), c.tcp) << c.result;
    }
    const struct {
        uint16_t code;
        int rate;
    } rates[] = {{0, 9600}, {1, 19200}, {2, 38400}, {3, 57600}, {4, 115200}, {5, 19200}, {7, 19200}};
    for (const auto& r : rates)
        EXPECT_EQ(BaudRateOfCode(r.code), r.rate) << r.code;
}

TEST(LinkOpen, FailedOpeningsShowTheirTextInBothDisplays) {
    ASSERT_TRUE(EnsurePanelsLoaded());
    LinkKind = kLinkKindRs232;
    ComPort = kMaxComPorts; // a number without a device
    OpenSerialPort();
    EXPECT_EQ(OpenResult, COM_ERR_NO_PORT_FOUND);
    EXPECT_STREQ(StatusText, "No serial port found");
    EXPECT_EQ(Status(hDATAP, DATAP_STATUS), "No serial port found");
    EXPECT_EQ(Status(hINTERFACEP, INTERFACEP_STATUS), "No serial port found");

    QTcpServer closed; // a port nobody listens on any more
    closed.listen(QHostAddress::LocalHost, 0);
    TcpPort = closed.serverPort();
    closed.close();
    LinkKind = kLinkKindTcp;
    std::snprintf(ServerName, sizeof ServerName, "127.0.0.1");
    ConnectTcp();
    EXPECT_EQ(OpenResult, TCP_ERR_UNABLE_TO_ESTABLISH_CONNECTION);
    EXPECT_EQ(TcpConnected, 0);
    EXPECT_EQ(Status(hDATAP, DATAP_STATUS), "UnableToEstablishConnection");
    EXPECT_EQ(Status(hINTERFACEP, INTERFACEP_STATUS), "UnableToEstablishConnection");
}

} // namespace
