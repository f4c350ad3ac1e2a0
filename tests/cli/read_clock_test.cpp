// SPDX-License-Identifier: GPL-3.0-or-later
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

// The lines korvex read prints, with the test's clock starting at start and
// going one second on at each reading; their date and time columns.
std::vector<std::string> ReadStamps(sim::SimSensor& sensor, long long start, int count) {
    LinkKind = kLinkKindTcp;
    std::snprintf(ServerName, sizeof ServerName, "127.0.0.1");
    TcpPort = sensor.TcpPort();
    Cli = CliRequest{};
    Cli.count = count;
    Cli.intervalS = 0.0;
    UiTest_SetClock(start, 1);
    testing::internal::CaptureStdout();
    const int status = RunRead();
    const std::string out = testing::internal::GetCapturedStdout();
    UiTest_SetClock(0, 0);
    CloseLink();
    EXPECT_EQ(status, kExitOk);
    const std::string header = kRecordHeader;
    EXPECT_EQ(out.rfind(header, 0), 0u) << out;
    std::vector<std::string> stamps;
    for (size_t at = header.size(); at < out.size();) {
        const size_t end = out.find('\n', at);
        if (end == std::string::npos) break;
        stamps.push_back(out.substr(at, 19));
        at = end + 1;
    }
    return stamps;
}

TEST(KorvexReadClock, ALineAtMidnightCarriesTheDateOfItsTime) {
    EnsureApplication();
    sim::SimSensor sensor;
    ASSERT_GE(sensor.ListenTcp(0), 0);
    // How many readings of the clock come before the first line (connecting, the
    // link's state): found at noon, so that the first line can be put on 23:59:59.
    const std::vector<std::string> noon = ReadStamps(sensor, LocalEpoch(2026, 12, 31, 12, 0, 0), 1);
    ASSERT_EQ(noon.size(), 1u);
    const int before = std::stoi(noon[0].substr(17, 2)) + 60 * std::stoi(noon[0].substr(14, 2));
    ASSERT_LT(before, 600) << noon[0];

    // The first line's time put on the last second of the year and on the first
    // second of the next: its date is of the same reading each time.
    const long long midnight = LocalEpoch(2027, 1, 1, 0, 0, 0);
    std::vector<std::string> stamps = ReadStamps(sensor, midnight - 1 - before, 2);
    ASSERT_EQ(stamps.size(), 2u);
    EXPECT_EQ(stamps[0], "12-31-2026\t23:59:59");
    stamps = ReadStamps(sensor, midnight - before, 1);
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_EQ(stamps[0], "01-01-2027\t00:00:00");
}

} // namespace
