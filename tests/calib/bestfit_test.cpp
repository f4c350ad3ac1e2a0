// SPDX-License-Identifier: GPL-3.0-or-later
// The correction curve built from calibration tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "calib/bestfit.h"

namespace {

constexpr uint16_t kSentinel = 4242;
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Row {
    int row; // 1 to 50
    double c1, c2;
};

// A default table (anchors only) with the given rows put in.
struct Table {
    double cells[kCalibRows][kCalibColumns];
    explicit Table(std::initializer_list<Row> rows = {}) {
        for (auto& r : cells)
            r[0] = r[1] = -1.0;
        cells[0][0] = cells[0][1] = 0.0;
        cells[49][0] = cells[49][1] = 2000.0;
        for (const Row& r : rows) {
            cells[r.row - 1][0] = r.c1;
            cells[r.row - 1][1] = r.c2;
        }
    }
};

// Every one of the 50 rows holds the same pair.
Table EveryRow(double c1, double c2) {
    Table t;
    for (auto& r : t.cells) {
        r[0] = c1;
        r[1] = c2;
    }
    return t;
}

std::vector<uint16_t> Build(const Table& t, BestFitResult* result) {
    std::vector<uint16_t> curve(kCurveEntries, kSentinel);
    *result = BuildBestFitCurve(t.cells, curve.data());
    return curve;
}

TEST(BestFit, DefaultTableGivesTheIdentity) {
    BestFitResult res;
    std::vector<uint16_t> curve = Build(Table(), &res);
    ASSERT_EQ(res.fault, kFitOk);
    for (int i = 0; i < kCurveEntries; ++i)
        ASSERT_EQ(curve[i], i) << "entry " << i;
}

TEST(BestFit, TwoSegmentsThroughAMiddlePoint) {
    BestFitResult res;
    std::vector<uint16_t> curve = Build(Table({{2, 100.0, 120.0}}), &res);
    ASSERT_EQ(res.fault, kFitOk);
    struct {
        int entry;
        uint16_t value;
    } const expect[] = {{0, 0},       {5, 6},         {999, 1198},   {1000, 1200},
                        {1001, 1200}, {10500, 10600}, {20000, 20000}};
    for (const auto& e : expect)
        EXPECT_EQ(curve[e.entry], e.value) << "entry " << e.entry;
    // 1.2 per entry in the first segment, truncated
    for (int i = 0; i <= 1000; ++i)
        ASSERT_EQ(curve[i], static_cast<uint16_t>(i * 12 / 10)) << i;
}

TEST(BestFit, RowOrderDoesNotMatter) {
    BestFitResult a, b;
    std::vector<uint16_t> sorted =
        Build(Table({{2, 50.0, 40.0}, {3, 300.0, 330.5}, {4, 1500.0, 1400.0}}), &a);
    std::vector<uint16_t> shuffled =
        Build(Table({{9, 1500.0, 1400.0}, {17, 50.0, 40.0}, {30, 300.0, 330.5}}), &b);
    ASSERT_EQ(a.fault, kFitOk);
    ASSERT_EQ(b.fault, kFitOk);
    EXPECT_EQ(sorted, shuffled);
    EXPECT_EQ(sorted[3000], 3305);
}

TEST(BestFit, CellsAreTruncatedNotRounded) {
    BestFitResult res;
    std::vector<uint16_t> curve = Build(Table({{2, 12.35, 12.39}}), &res);
    ASSERT_EQ(res.fault, kFitOk);
    EXPECT_EQ(curve[123], 123); // both cells give 123: the point lies on the identity
    EXPECT_EQ(curve[124], 124);
    BestFitResult res2;
    std::vector<uint16_t> curve2 = Build(Table({{2, 12.39, 50.0}}), &res2);
    EXPECT_EQ(curve2[123], 500);
}

TEST(BestFit, LaterRowWithTheSameEntryReplacesEarlierOne) {
    BestFitResult res;
    std::vector<uint16_t> curve = Build(Table({{2, 100.0, 120.0}, {3, 100.04, 80.0}}), &res);
    ASSERT_EQ(res.fault, kFitOk);
    EXPECT_EQ(curve[1000], 800);
    EXPECT_EQ(curve[500], 400);
}

TEST(BestFit, DisabledRowNeedsOnlyMinusOneInColumnOne) {
    BestFitResult res;
    std::vector<uint16_t> curve = Build(Table({{7, -1.0, -5.0}, {8, -1.0, kNan}}), &res);
    ASSERT_EQ(res.fault, kFitOk);
    EXPECT_EQ(curve[777], 777);
}

TEST(BestFit, GlossFactorsUpToAFullCurveWordAreKept) {
    struct Case {
        double other; // column 2 at GF RAW 1000.0
        uint16_t at5000, at10000, at15000;
    };
    const Case cases[] = {{4000.0, 20000, 40000, 30000}, {6553.5, 32767, 65535, 42767}, {0.0, 0, 0, 10000}};
    for (const Case& c : cases) {
        BestFitResult res;
        std::vector<uint16_t> curve = Build(Table({{25, 1000.0, c.other}}), &res);
        ASSERT_EQ(res.fault, kFitOk) << c.other;
        EXPECT_EQ(curve[0], 0) << c.other;
        EXPECT_EQ(curve[5000], c.at5000) << c.other;
        EXPECT_EQ(curve[10000], c.at10000) << c.other;
        EXPECT_EQ(curve[15000], c.at15000) << c.other;
        EXPECT_EQ(curve[20000], 20000) << c.other;
    }
}

struct FaultCase {
    const char* what;
    Table table;
    BestFitResult expect;
};

TEST(BestFit, FaultsAreFoundAndLeaveTheCurveAlone) {
    const FaultCase cases[] = {
        {"row 1 column 2 unset", Table({{1, 0.0, -1.0}}), {kFitAnchorUnset, 1, 2}},
        {"row 50 column 1 unset", Table({{50, -1.0, 2000.0}}), {kFitAnchorUnset, 50, 1}},
        {"column 1 is tested before column 2",
         Table({{1, 0.0, -1.0}, {50, -1.0, 2000.0}}),
         {kFitAnchorUnset, 50, 1}},
        {"row 7 with column 2 unset", Table({{7, 55.0, -1.0}}), {kFitHalfDisabled, 7, 0}},
        {"row 7 with column 1 unset", Table({{7, -1.0, 55.0}}), {kFitHalfDisabled, 7, 0}},
        {"only the first bad row counts", Table({{3, 5.0, -1.0}, {9, -1.0, 5.0}}), {kFitHalfDisabled, 3, 0}},
        {"column 1 above 2000.0", Table({{4, 2000.1, 5.0}}), {kFitOutOfRange, 4, 1}},
        {"column 1 between -1.0 and 0.0", Table({{4, -0.5, 5.0}}), {kFitOutOfRange, 4, 1}},
        {"column 1 below -1.0", Table({{4, -5.0, -5.0}}), {kFitOutOfRange, 4, 1}},
        {"huge anchor", Table({{50, 1e9, 2000.0}}), {kFitOutOfRange, 50, 1}},
        {"no row at GF RAW 0.0", Table({{1, 50.0, 0.0}}), {kFitNoZeroAnchor, 1, 1}},
        // the marks must reach the last entry, else part of the curve is never rebuilt
        {"no row at GF RAW 2000.0", Table({{50, 1999.9, 2000.0}}), {kFitNoTopAnchor, 50, 1}},
        {"last mark at GF RAW 1000.0", Table({{50, 1000.0, 1000.0}}), {kFitNoTopAnchor, 50, 1}},
        {"a table store never written: every row 0.0, 0.0", EveryRow(0.0, 0.0), {kFitNoTopAnchor, 50, 1}},
        {"every row 2000.0, 2000.0", EveryRow(2000.0, 2000.0), {kFitNoZeroAnchor, 1, 1}},
        // column 2 must fit a curve word: 0.0 to 6553.5, a finite number
        {"column 2 negative", Table({{5, 100.0, -0.5}}), {kFitValueOutOfRange, 5, 0}},
        {"column 2 below -1.0", Table({{5, 100.0, -5.0}}), {kFitValueOutOfRange, 5, 0}},
        {"column 2 above a curve word", Table({{5, 100.0, 6553.6}}), {kFitValueOutOfRange, 5, 0}},
        {"column 2 not a number", Table({{5, 100.0, kNan}}), {kFitValueOutOfRange, 5, 0}},
        {"column 2 infinite", Table({{5, 100.0, kInf}}), {kFitValueOutOfRange, 5, 0}},
        {"column 2 minus infinite", Table({{5, 100.0, -kInf}}), {kFitValueOutOfRange, 5, 0}},
        {"anchor column 2 too large", Table({{50, 2000.0, 7000.0}}), {kFitValueOutOfRange, 50, 0}},
        {"column 1 not a number", Table({{5, kNan, 10.0}}), {kFitOutOfRange, 5, 1}},
        {"the first faulty row is reported",
         Table({{3, 10.0, kNan}, {4, 3000.0, 5.0}}),
         {kFitValueOutOfRange, 3, 0}},
    };
    for (const FaultCase& c : cases) {
        BestFitResult res;
        std::vector<uint16_t> curve = Build(c.table, &res);
        EXPECT_EQ(res.fault, c.expect.fault) << c.what;
        EXPECT_EQ(res.row, c.expect.row) << c.what;
        EXPECT_EQ(res.column, c.expect.column) << c.what;
        EXPECT_TRUE(std::all_of(curve.begin(), curve.end(), [](uint16_t v) { return v == kSentinel; }))
            << c.what;
    }
}

TEST(BestFit, ZeroMarkMayComeFromAnyRow) {
    BestFitResult res;
    std::vector<uint16_t> curve = Build(Table({{1, 50.0, 60.0}, {20, 0.0, 0.0}}), &res);
    ASSERT_EQ(res.fault, kFitOk);
    EXPECT_EQ(curve[250], 300);
}

} // namespace
