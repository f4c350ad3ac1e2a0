// SPDX-License-Identifier: GPL-3.0-or-later
// Statistics of the monitor window over the last n values of the GF history.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "monrec/monitorstats.h"

namespace {

// A history whose last values are the given ones, zeros before them.
std::vector<double> History(std::initializer_list<double> last) {
    std::vector<double> h(kMonitorMaxScans, 0.0);
    int i = kMonitorMaxScans - static_cast<int>(last.size());
    for (double v : last)
        h[i++] = v;
    return h;
}

struct StatsCase {
    const char* name;
    std::vector<double> history;
    int32_t n;
    double gf0, tol;
    double mean, sd, bad, low, high;
    int32_t good;
};

TEST(MonitorStats, WindowOfLastNValues) {
    const StatsCase cases[] = {
        {"five values around the nominal", History({10.0, 11.0, 12.0, 13.0, 14.0}), 5, 12.0, 1.0, 12.0,
         std::sqrt(2.5), 40.0, 9.0, 15.0, 3},
        {"all outside the band", History({20.0, 21.0}), 2, 12.0, 1.0, 20.5, std::sqrt(0.5), 100.0, 19.0, 22.0,
         0},
        // After RESET and one new frame the 99 zeros count in every figure.
        {"zeros after reset", History({12.0}), 100, 12.0, 1.0, 0.12,
         std::sqrt((99 * 0.0144 + 11.88 * 11.88) / 99), 99.0, 0.0, 13.0, 1},
        {"min 0.4 gives axis 0", History({0.4, 0.6}), 2, 0.5, 0.2, 0.5, std::sqrt(0.02), 0.0, 0.0, 1.6, 2},
    };
    for (const StatsCase& c : cases) {
        SCOPED_TRACE(c.name);
        double window[kMonitorMaxScans];
        MonitorStats s;
        ComputeMonitorStats(c.history.data(), c.n, c.gf0, c.tol, window, &s);
        EXPECT_EQ(s.n, c.n);
        EXPECT_NEAR(s.mean, c.mean, 1e-9);
        EXPECT_NEAR(s.stdDev, c.sd, 1e-9);
        EXPECT_EQ(s.good, c.good);
        EXPECT_NEAR(s.badPercent, c.bad, 1e-9);
        EXPECT_NEAR(s.axisLow, c.low, 1e-9);
        EXPECT_NEAR(s.axisHigh, c.high, 1e-9);
        // The window is the history's tail, oldest first.
        for (int32_t i = 0; i < c.n; ++i)
            EXPECT_EQ(window[i], c.history[kMonitorMaxScans - c.n + i]);
    }
}

TEST(MonitorStats, ToleranceBandIsWidenedByOneThousandth) {
    struct {
        double v;
        bool good;
    } const cases[] = {{13.0005, true}, {13.002, false}, {10.9995, true},
                       {10.998, false}, {13.0, true},    {11.0, true}};
    for (const auto& c : cases)
        EXPECT_EQ(GfWithinTolerance(c.v, 12.0, 1.0), c.good) << c.v;
}

TEST(MonitorStats, ScanCountOutsideTheHistoryIsClamped) {
    // A count the window cannot hold must not read before the history or divide by zero.
    std::vector<double> h = History({5.0});
    double window[kMonitorMaxScans];
    MonitorStats s;
    ComputeMonitorStats(h.data(), 5000, 5.0, 1.0, window, &s);
    EXPECT_EQ(s.n, kMonitorMaxScans);
    EXPECT_NEAR(s.mean, 0.005, 1e-12);

    ComputeMonitorStats(h.data(), 0, 5.0, 1.0, window, &s);
    EXPECT_EQ(s.n, 1);
    EXPECT_EQ(s.mean, 5.0);
    // A single value has no spread: 0, not the NaN of 0/0.
    EXPECT_EQ(s.stdDev, 0.0);
    EXPECT_EQ(s.badPercent, 0.0);
}

} // namespace
