// korvex read in the test process, with the clock run by the test: the date and
// the time of a line come from one reading, so a line at midnight keeps its day.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "cli/korvex.h"
#include "link/com232.h"
#include "monrec/recordformat.h"
#include "sim_sensor.h"
#include "ui/ui_test.h"

namespace {

long long LocalEpoch(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return static_cast<long long>(std::mktime(&tm));
}

TEST(KorvexReadClock, ALineAtMidnightCarriesTheDateOfItsTime) {
    EnsureApplication();
    sim::SimSensor sensor;
    ASSERT_GE(sensor.ListenTcp(0), 0);
    LinkKind = kLinkKindTcp;
    std::snprintf(ServerName, sizeof ServerName, "127.0.0.1");
    TcpPort = sensor.TcpPort();
    Cli = CliRequest{};
    Cli.count = 2;
    Cli.intervalS = 0.0;

    UiTest_SetClock(LocalEpoch(2026, 12, 31, 23, 59, 59), 1); // each reading one second on
    testing::internal::CaptureStdout();
    const int status = RunRead();
    const std::string out = testing::internal::GetCapturedStdout();
    UiTest_SetClock(0, 0);
    CloseLink();

    ASSERT_EQ(status, kExitOk);
    const std::string header = kRecordHeader;
    ASSERT_EQ(out.rfind(header, 0), 0u) << out;
    std::vector<std::string> stamps;
    for (size_t at = header.size(); at < out.size();) {
        const size_t end = out.find('\n', at);
        if (end == std::string::npos) break;
        stamps.push_back(out.substr(at, 19));
        at = end + 1;
    }
    EXPECT_EQ(stamps, (std::vector<std::string>{"12-31-2026\t23:59:59", "01-01-2027\t00:00:00"})) << out;
}

} // namespace
