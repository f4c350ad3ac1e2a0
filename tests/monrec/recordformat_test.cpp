// SPDX-License-Identifier: GPL-3.0-or-later
// Lines of the record file and the duration of a counted record.
#include <gtest/gtest.h>

#include <string>

#include "monrec/recordformat.h"

namespace {

TEST(RecordTime, SplitsIntervalTimesValues) {
    struct {
        uint16_t interval, values;
        uint32_t d, h, m, s;
    } const cases[] = {
        {2, 5000, 0, 2, 46, 40},
        {60, 1440, 1, 0, 0, 0},
        {1, 59, 0, 0, 0, 59},
        {1, 0, 0, 0, 0, 0},
        // The largest product still fits: 65535 x 65535 s.
        {65535, 65535, 49708, 18, 3, 45},
    };
    for (const auto& c : cases) {
        RecordTime t;
        SplitRecordTime(c.interval, c.values, &t);
        EXPECT_EQ(t.days, c.d) << c.interval << " x " << c.values;
        EXPECT_EQ(t.hours, c.h) << c.interval << " x " << c.values;
        EXPECT_EQ(t.minutes, c.m) << c.interval << " x " << c.values;
        EXPECT_EQ(t.seconds, c.s) << c.interval << " x " << c.values;
    }
}

TEST(RecordLine, HeaderHasATabAfterEveryName) {
    EXPECT_EQ(std::string(kRecordHeader),
              "DATE\tTIME\tCH_REF\tCH_DIR\tCH_DIF\tNORM\tINT\tGF\tPP\tVECTOR\tTEMP\t\r\n");
}

TEST(RecordLine, ValuesSeparatedByTabsEndedByCrLf) {
    MeasuredFrame m = {};
    m.chRef = 1200;
    m.chDir = 2000;
    m.chDif = 65535;
    m.norm = 30;
    m.intensity = 0;
    m.gf = 12.3;
    m.pp = 0.7;
    m.vectorNo = 255;
    m.temp = 41;
    char line[kRecordLineBytes];
    int n = FormatRecordLine(line, sizeof line, "03-27-2014", "09:05:07", m);
    const std::string want =
        "03-27-2014\t09:05:07\t1200\t2000\t65535\t30\t0\t12.300000\t0.700000\t255\t41\r\n";
    EXPECT_EQ(std::string(line), want);
    EXPECT_EQ(n, static_cast<int>(want.size()));
}

TEST(RecordLine, LongestLineFitsAndATooSmallBufferIsRefused) {
    MeasuredFrame m = {};
    m.chRef = m.chDir = m.chDif = m.norm = m.intensity = m.vectorNo = m.temp = 65535;
    m.gf = m.pp = 6553.5;
    char line[kRecordLineBytes];
    EXPECT_GT(FormatRecordLine(line, sizeof line, "12-31-2099", "23:59:59", m), 0);

    char small[20];
    EXPECT_EQ(FormatRecordLine(small, sizeof small, "12-31-2099", "23:59:59", m), -1);
    EXPECT_STREQ(small, "");
}

} // namespace
