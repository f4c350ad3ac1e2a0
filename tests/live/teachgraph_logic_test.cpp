// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of TEACH DATA TO and the segment pairs of the graph panel.
#include <gtest/gtest.h>

#include "live/graphpanel.h"
#include "live/teach.h"

namespace {

MeasuredFrame Frame(uint16_t norm, uint16_t intensity, double gf) {
    MeasuredFrame m = {};
    m.norm = norm;
    m.intensity = intensity;
    m.gf = gf;
    return m;
}

TEST(TeachPlan, ColumnsByEvalModeTriggerAndPmode) {
    struct {
        const char* name;
        int evalMode, pmode, trigger;
        int count;
        double values[4];
    } const cases[] = {
        {"NORM/INT, STAT", 0, 0, 0, 4, {612.0, 25.0, 1500.0, 100.0}},
        {"NORM/INT, DYN", 0, 1, 0, 4, {612.0, 25.0, 1500.0, 20.0}},
        {"GF, CONT", 1, 0, 0, 2, {87.3, 2.0}},
        {"GF, SELF", 1, 0, 1, 3, {87.3, 2.0, 3.0}},
        {"GF, EXT3", 1, 0, 4, 3, {87.3, 2.0, 3.0}},
        {"GF, EXT2", 1, 0, 3, 2, {87.3, 2.0}},
        {"unknown EVALMODE", 2, 0, 1, 0, {}},
    };
    const MeasuredFrame m = Frame(612, 1500, 87.3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TeachRowPlan plan;
        EXPECT_EQ(PlanTeachRow(c.evalMode, c.pmode, c.trigger, m, &plan), c.count > 0 ? 1 : 0);
        ASSERT_EQ(plan.count, c.count);
        for (int i = 0; i < c.count; ++i) {
            EXPECT_EQ(plan.column[i], i + 1);
            EXPECT_DOUBLE_EQ(plan.value[i], c.values[i]);
        }
    }
}

TEST(TeachPlan, NumberAdvancesOnlyWithIncrementAndNotPastTheLastRow) {
    EXPECT_EQ(NextTeachNo(3, 1), 4);
    EXPECT_EQ(NextTeachNo(29, 1), 30);
    EXPECT_EQ(NextTeachNo(30, 1), 30);
    EXPECT_EQ(NextTeachNo(3, 0), 3);
}

TEST(GraphPairs, FirstSampleIsAPointSecondALine) {
    GraphSegmentPairs p;
    ResetGraphPairs(Frame(100, 0, 1.0), &p);
    AdvanceGraphPairs(0, Frame(200, 0, 2.0), &p);
    EXPECT_EQ(p.xPrevious, 0);
    EXPECT_EQ(p.xCurrent, 0);
    EXPECT_EQ(p.previous[3], 200.0); // NORM: a point, not a line from the value at the clear
    EXPECT_EQ(p.current[3], 200.0);
    EXPECT_EQ(p.previous[5], 2.0);

    AdvanceGraphPairs(1, Frame(300, 0, 3.5), &p);
    EXPECT_EQ(p.xPrevious, 0);
    EXPECT_EQ(p.xCurrent, 1);
    EXPECT_EQ(p.previous[3], 200.0);
    EXPECT_EQ(p.current[3], 300.0);
    EXPECT_EQ(p.previous[5], 2.0);
    EXPECT_EQ(p.current[5], 3.5);
}

TEST(GraphPairs, AfterTheCounterWrapsTheSampleAtZeroIsAPoint) {
    GraphSegmentPairs p;
    ResetGraphPairs(Frame(0, 0, 0.0), &p);
    AdvanceGraphPairs(65535, Frame(10, 0, 0.0), &p);
    AdvanceGraphPairs(0, Frame(20, 0, 0.0), &p);
    // No line from x 65535 back to x 0 across the whole graph.
    EXPECT_EQ(p.xPrevious, 0);
    EXPECT_EQ(p.previous[3], 20.0);
}

} // namespace
