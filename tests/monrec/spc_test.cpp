// SPDX-License-Identifier: GPL-3.0-or-later
// The individuals chart and the capability indices against published worked
// examples (NIST/SEMATECH e-Handbook of Statistical Methods).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "monrec/spc.h"

namespace {

// The handbook's individuals chart: the flow rate of the first 10 batches of a
// new process, with x bar, MR bar and the limits it prints.
TEST(ControlLimits, MatchTheHandbooksIndividualsExample) {
    const std::vector<double> flow = {49.6, 47.6, 49.9, 51.3, 47.8, 51.2, 52.6, 52.4, 53.6, 52.1};
    ControlLimits l = {};
    ASSERT_EQ(LearnControlLimits(flow.data(), static_cast<int32_t>(flow.size()), &l), 1);
    const struct {
        const char* what;
        double got, printed, within;
    } values[] = {
        {"centre line", l.centre, 50.81, 0.005},
        {"MR bar", l.meanRange, 1.8778, 0.00005},
        {"UCL", l.upper, 55.8041, 0.00005},
        {"LCL", l.lower, 45.8159, 0.00005},
        // D4 = 3.267 for ranges of two
        {"MR UCL", l.rangeUpper, 3.267 * 1.8778, 0.0005},
    };
    for (const auto& v : values)
        EXPECT_NEAR(v.got, v.printed, v.within) << v.what;
    EXPECT_EQ(l.n, 10);
    EXPECT_EQ(LearnControlLimits(flow.data(), 1, &l), 0) << "one part has no moving range";
}

// Typed limits are taken as they are and must enclose their centre.
TEST(ControlLimits, TypedLimitsMustEncloseTheirCentre) {
    const struct {
        double lower, centre, upper;
        int taken;
    } cases[] = {{82.0, 85.0, 88.0, 1}, {85.0, 85.0, 88.0, 0}, {82.0, 88.0, 88.0, 0}, {88.0, 85.0, 82.0, 0}};
    for (const auto& c : cases) {
        ControlLimits l = {};
        EXPECT_EQ(TypedControlLimits(c.lower, c.centre, c.upper, &l), c.taken) << c.lower << " " << c.upper;
        if (!c.taken) continue;
        EXPECT_EQ(l.upper, c.upper);
        EXPECT_EQ(l.lower, c.lower);
        EXPECT_NEAR(l.meanRange / kMovingRangeD2, (c.upper - c.centre) / 3.0, 1e-12)
            << "sigma of the zones is a third of the distance to a limit";
    }
}

// Cp, Cpk, Pp and Ppk. The handbook's capability example: a process of mean
// 16 and standard deviation 2 against the limits 8 and 20 gives Cp 1.0,
// Cpu 0.6667, Cpl 1.3333, Cpk 0.6667. The same sigma for within (from MR bar
// = 1.128 sigma) and overall.
TEST(Capability, MatchesWorkedExamples) {
    const struct {
        const char* what;
        double mean, stdDev, meanRange, lsl, usl;
        double cp, cpk, pp, ppk;
    } cases[] = {
        {"handbook", 16.0, 2.0, 2.0 * kMovingRangeD2, 8.0, 20.0, 1.0, 0.6667, 1.0, 0.6667},
        {"centred", 16.0, 2.0, 2.0 * kMovingRangeD2, 10.0, 22.0, 1.0, 1.0, 1.0, 1.0},
        // within sigma 1, overall sigma 2: a drifting process is capable within, not overall
        {"drifting", 85.0, 2.0, kMovingRangeD2, 79.0, 91.0, 2.0, 2.0, 1.0, 1.0},
        // the mean outside the band: Cpk below zero
        {"off the band", 95.0, 1.0, kMovingRangeD2, 84.0, 86.0, 0.3333, -3.0, 0.3333, -3.0},
    };
    for (const auto& c : cases) {
        Capability cap = {};
        ComputeCapability(30, c.mean, c.stdDev, c.meanRange, c.lsl, c.usl, &cap);
        EXPECT_EQ(cap.valid, 1) << c.what;
        EXPECT_EQ(cap.n, 30) << c.what;
        EXPECT_NEAR(cap.cp, c.cp, 0.00005) << c.what;
        EXPECT_NEAR(cap.cpk, c.cpk, 0.00005) << c.what;
        EXPECT_NEAR(cap.pp, c.pp, 0.00005) << c.what;
        EXPECT_NEAR(cap.ppk, c.ppk, 0.00005) << c.what;
    }
    // no spread or no band: the indices mean nothing and are not given
    for (const double sd : {0.0, 1.0}) {
        Capability cap = {};
        ComputeCapability(30, 85.0, sd, sd * kMovingRangeD2, 85.0, sd > 0.0 ? 85.0 : 86.0, &cap);
        EXPECT_EQ(cap.valid, 0) << sd;
    }
}

} // namespace
