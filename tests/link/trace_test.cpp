// SPDX-License-Identifier: GPL-3.0-or-later
// The protocol trace of the link against the simulated sensor: one line per
// request and answer in the sensor's own line format, time-outs, dropped bytes
// and connection events as lines of their own, nothing while it is off.
#include "link/trace.h"

#include "app_fixture.h"
#include "link/com232.h"
#include "link/frame.h"
#include "shell/reactions.h"
#include "sim_sensor.h"
#include "ui/rs232.h"
#include "ui/tcp.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs the link with a trace file open, then reads the file back and compares its lines with the
// sensor's own record or with fixed texts. The parameterized tests run once over TCP and once over
// a pseudo-terminal. The link takes its settings from globals, which are set before OpenLink, and
// the trace is opened before the link so that the connection's own note is in it. The trace is
// closed before its file is read.
constexpr int kTraceComPort = 12;
constexpr double kShortWaitS = 0.2;

enum class Line { Tcp, Pty };

// A file that cannot be opened gives an empty list, so callers check the size before they index.
std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// The line without its time stamp (the first 11 characters).
std::string Body(const std::string& line) {
    // A line of 11 characters or fewer comes back whole, since substr would throw beyond the end
    // of a shorter one.
    return line.size() > 11 ? line.substr(11) : line;
}

class Trace : public ::testing::TestWithParam<Line> {
  protected:
    QTemporaryDir dir;
    std::unique_ptr<sim::SimSensor> sensor;
    std::string path;

    void SetUp() override {
        EnsureApplication();
        path = dir.path().toStdString() + "/link.trace";
    }

    // Called by each test rather than by SetUp, so that a test can pass its own sensor options.
    void Start(sim::SimOptions o = sim::SimOptions()) {
        o.target.noise = 0;
        sensor = std::make_unique<sim::SimSensor>(o);
        // A global that would otherwise carry a count over from an earlier test.
        BytesOutstanding = 0;
        ASSERT_EQ(OpenLinkTrace(path.c_str()), 0);
        if (GetParam() == Line::Tcp) {
            LinkKind = kLinkKindTcp;
            std::snprintf(ServerName, sizeof ServerName, "127.0.0.1");
            TcpPort = sensor->ListenTcp(0);
        } else {
            LinkKind = kLinkKindRs232;
            ComPort = kTraceComPort;
            BaudCode = 1;
            // Maps the port number to the sensor's pseudo-terminal, which has to be done before
            // OpenLink opens that port.
            SetComPortDevice(kTraceComPort, sensor->OpenPty());
        }
        ASSERT_EQ(OpenLink(), 1);
        PumpEvents(0.02); // the sensor takes the connection
    }

    // Closes the link before the trace, so that closing can still write its note, and destroys the
    // sensor last, when nothing is connected to it. Some tests have closed one or both already, so
    // both calls must bear repeating.
    void TearDown() override {
        CloseLink();
        CloseLinkTrace();
        SetComPortDevice(kTraceComPort, nullptr);
        PumpEvents(0.01);
        sensor.reset();
    }

    // The sensor's last answer in the sensor's own trace line, without its time.
    std::string SensorLine(sim::TraceKind kind) const {
        // Later entries overwrite earlier ones, so the newest of the kind remains; without any the
        // result is empty and the comparison fails.
        std::string last;
        for (const sim::TraceEntry& e : sensor->Trace())
            if (e.kind == kind) last = Body(sim::FormatTraceEntry(e));
        return last;
    }
};

TEST_P(Trace, RequestAndAnswerReadAsTheSensorWritesThem) {
    Start();
    BuildRequest(kCmdReadData, 0, 0, 0);
    DataTransaction();
    ASSERT_EQ(BytesOutstanding, 0);
    // Closed here, ahead of TearDown, so that the disconnect note is in the file before it is
    // read.
    CloseLink();
    CloseLinkTrace();

    const std::vector<std::string> lines = Lines(path);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_NE(lines[0].find("NOTE     cmd   0 ("), std::string::npos) << lines[0];
    EXPECT_EQ(Body(lines[1]), SensorLine(sim::TraceKind::Request) + "  (read data)");
    EXPECT_EQ(Body(lines[2]), SensorLine(sim::TraceKind::Answer) + "  (read data)");
    // Index 3 means three places before the point, padded on the left for small times.
    EXPECT_EQ(lines[1].substr(0, 11).find('.'), 3u) << "seconds with six decimals, right-aligned";
    if (GetParam() == Line::Tcp) {
        EXPECT_EQ(Body(lines.back()), "NOTE     cmd   0 (disconnected)");
    }
}

TEST_P(Trace, TimeOutIsALineOfItsOwnWithWhatCame) {
    sim::SimOptions o;
    o.silent = true;
    Start(o);
    BuildRequest(kCmdReadParameters, 0, 0, 0);
    DataTransaction(); // waits the whole 3 s
    CloseLinkTrace();
    const std::vector<std::string> lines = Lines(path);
    ASSERT_GE(lines.size(), 3u);
    // rfind with position 0 tests for a beginning. The text stops after "3.0", so a wait of 3.04 s
    // passes and one of 3.1 s does not.
    EXPECT_EQ(Body(lines[2]).rfind("TIMEOUT  cmd   3 (read parameters, 0 of 36 bytes after 3.0", 0), 0u)
        << lines[2];
}

TEST_P(Trace, StrayBytesAreDroppedIntoTheTrace) {
    Start();
    const uint8_t stray[] = {0x5A, 0x5A, 0x5A};
    sensor->SendRaw(stray, sizeof stray);
    PumpEvents(0.05);
    // TCP drops them as they come; the serial queue when the next exchange starts.
    BuildRequest(kCmdReadData, 0, 0, 0);
    DataTransaction();
    CloseLinkTrace();
    bool found = false;
    // The command number after STRAY is left open, because the two line kinds drop the bytes at
    // different moments.
    for (const std::string& line : Lines(path))
        found = found || (Body(line).rfind("STRAY    cmd ", 0) == 0 &&
                          line.find(" 5A 5A 5A  (dropped)") != std::string::npos);
    EXPECT_TRUE(found);
}

TEST(TraceTcp, ClosedConnectionIsALineOfItsOwn) {
    EnsureApplication();
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/closed.trace";
    sim::SimSensor sensor;
    LinkKind = kLinkKindTcp;
    std::snprintf(ServerName, sizeof ServerName, "127.0.0.1");
    TcpPort = sensor.ListenTcp(0);
    ASSERT_EQ(OpenLinkTrace(path.c_str()), 0);
    ASSERT_EQ(OpenLink(), 1);
    PumpEvents(0.02);
    void (*programReaction)() = LinkClosedReaction; // no popup in this test
    LinkClosedReaction = nullptr;
    sensor.CloseClient();
    PumpEvents(0.1);
    // Put back before the assertions, since a failing ASSERT leaves the test at once and later
    // tests would run without the reaction.
    LinkClosedReaction = programReaction;
    CloseLinkTrace();
    EXPECT_EQ(TcpConnected, 0);
    const std::vector<std::string> lines = Lines(path);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(Body(lines.back()), "CLOSED   cmd   0 (the server has closed the connection)");
}

// A trace file that cannot be made at start is named with the system's reason.
TEST(TraceFull, AFileThatCannotBeOpenedIsNamedWithItsReason) {
    ASSERT_TRUE(EnsurePanelsLoaded());
    UiTest_ClearPopups();
    ASSERT_LT(OpenLinkTrace("/nonexistent/folder/link.trace"), 0);
    ReportTraceFailed(); // what the start does then
    ASSERT_EQ(UiTest_Popups().size(), 1u);
    EXPECT_EQ(UiTest_Popups()[0].text,
              " The trace file /nonexistent/folder/link.trace cannot be written: No such "
              "file or directory. \n The program runs without a trace.");
    UiTest_ClearPopups();
}

// A trace file that takes no line (a full disk): the program says so at the
// first line, in the words it uses when the file cannot be opened, and goes on.
TEST(TraceFull, AFileThatCannotBeWrittenIsSaidAndTheLinkGoesOn) {
    ASSERT_TRUE(EnsurePanelsLoaded());
    sim::SimSensor sensor;
    LinkKind = kLinkKindTcp;
    std::snprintf(ServerName, sizeof ServerName, "127.0.0.1");
    TcpPort = sensor.ListenTcp(0);
    UiTest_ClearPopups();
    ASSERT_EQ(OpenLinkTrace("/dev/full"), 0) << "it opens; only writing fails";
    ASSERT_EQ(OpenLink(), 1);
    EXPECT_EQ(LinkTraceFailed, 1);
    EXPECT_EQ(LinkTraceFile, nullptr);
    ASSERT_EQ(UiTest_Popups().size(), 1u);
    EXPECT_EQ(UiTest_Popups()[0].title, "ATTENTION!");
    EXPECT_EQ(UiTest_Popups()[0].text,
              " The trace file /dev/full cannot be written: No space left on device. \n"
              " The program runs without a trace.");
    BuildRequest(kCmdReadData, 0, 0, 0);
    DataTransaction();
    EXPECT_EQ(BytesOutstanding, 0);
    EXPECT_EQ(UiTest_Popups().size(), 1u) << "said once";
    UiTest_ClearPopups();
    CloseLink();
}

TEST(TraceOff, NothingIsWrittenUnlessAFileIsOpened) {
    EnsureApplication();
    EXPECT_EQ(LinkTraceFile, nullptr);
    // A file that cannot be opened is an error for the caller and leaves the trace off.
    EXPECT_EQ(OpenLinkTrace("/nonexistent-dir/trace"), -1);
    EXPECT_EQ(LinkTraceFile, nullptr);
    char arg0[] = "prog", opt[] = "--trace";
    QTemporaryDir dir;
    std::string file = dir.path().toStdString() + "/args.trace";
    // Built like the arguments of main: writable strings and a closing nullptr that the count of 3
    // leaves out.
    char* argv[] = {arg0, opt, file.data(), nullptr};
    ASSERT_EQ(OpenLinkTraceFromArgs(3, argv), 0);
    EXPECT_NE(LinkTraceFile, nullptr);
    CloseLinkTrace();
    EXPECT_EQ(LinkTraceFile, nullptr);
    char* bare[] = {arg0, nullptr};
    // Removed so that a value from the environment of the test run cannot affect the call without
    // arguments.
    unsetenv("KORVEX_TRACE");
    // No trace asked for counts as success, unlike a file that fails to open.
    EXPECT_EQ(OpenLinkTraceFromArgs(1, bare), 0);
    EXPECT_EQ(LinkTraceFile, nullptr);
}

// The lambda names the runs Tcp and Pty instead of numbering them.
INSTANTIATE_TEST_SUITE_P(Lines, Trace, ::testing::Values(Line::Tcp, Line::Pty),
                         [](const auto& info) { return info.param == Line::Tcp ? "Tcp" : "Pty"; });

} // namespace
