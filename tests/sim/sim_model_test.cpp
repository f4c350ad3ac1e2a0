// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated sensor's answers, command by command, without a transport.
#include "sim_model.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace sim;

namespace {

struct Frame {
    uint8_t b[kFrameBytes];
    uint16_t W(int i) const { return GetWord(b, i); }
};

Frame Request(uint16_t cmd, std::vector<uint16_t> words = {}) {
    Frame f{};
    PutWord(f.b, 0, 0x0055);
    PutWord(f.b, 1, cmd);
    for (size_t i = 0; i < words.size(); ++i)
        PutWord(f.b, 2 + static_cast<int>(i), words[i]);
    return f;
}

SimTarget Exact() {
    SimTarget t;
    t.noise = 0;
    return t;
}

class SimModelTest : public ::testing::Test {
  protected:
    SimModel m{Exact()};
    Frame Ask(const Frame& req, int expectedLength = kFrameBytes) {
        Frame ans{};
        EXPECT_EQ(m.Answer(req.b, ans.b), expectedLength) << "command " << req.W(1);
        return ans;
    }
    void ExpectEcho(const Frame& req, const Frame& ans) {
        EXPECT_EQ(ans.W(0), 0x00AA);
        EXPECT_EQ(0, std::memcmp(req.b + 2, ans.b + 2, kFrameBytes - 2)) << "command " << req.W(1);
    }
};

TEST_F(SimModelTest, WritesAreEchoedWithTheMark) {
    const Frame reqs[] = {Request(1, {500, 0, 1}),
                          Request(2, {3, 10, 20, 30, 40}),
                          Request(6),
                          Request(8),
                          Request(32, {1, 5, 6}),
                          Request(34, {1}),
                          Request(180, {0x1700}),
                          Request(182, {0x1700, 13, 1, 2, 3}),
                          Request(190, {2})};
    for (const Frame& r : reqs)
        ExpectEcho(r, Ask(r));
}

TEST_F(SimModelTest, ParametersAndTeachRowsReadBackWhatWasWritten) {
    std::vector<uint16_t> params(16);
    for (int i = 0; i < 16; ++i)
        params[i] = static_cast<uint16_t>(100 + i);
    Ask(Request(1, params));
    Frame p = Ask(Request(3));
    EXPECT_EQ(p.W(0), 0x00AA);
    EXPECT_EQ(p.W(1), 3);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(p.W(2 + i), 100 + i);

    Ask(Request(2, {7, 11, 12, 13, 14}));
    Frame r = Ask(Request(4, {7}));
    EXPECT_EQ(r.W(1), 4);
    EXPECT_EQ(r.W(2), 7);
    EXPECT_EQ((std::vector<uint16_t>{r.W(3), r.W(4), r.W(5), r.W(6)}),
              (std::vector<uint16_t>{11, 12, 13, 14}));
    // A row outside the table answers with its number and zero words.
    Frame outside = Ask(Request(4, {31}));
    EXPECT_EQ(outside.W(2), 31);
    EXPECT_EQ(outside.W(3), 0);
}

TEST_F(SimModelTest, EepromKeepsTheStoredSetUntilLoaded) {
    Ask(Request(1, {700}));
    Ask(Request(6)); // RAM -> EEPROM
    Ask(Request(1, {300}));
    Ask(Request(2, {0, 1, 2, 3, 4}));
    EXPECT_EQ(Ask(Request(3)).W(2), 300);
    Ask(Request(8)); // EEPROM -> RAM
    EXPECT_EQ(Ask(Request(3)).W(2), 700);
    EXPECT_EQ(Ask(Request(4, {0})).W(3), 833); // the taught row 0 came back too
}

TEST_F(SimModelTest, DataFrameFollowsPowerAndTheTarget) {
    // Factory POWER 600 on the default target.
    Frame d = Ask(Request(5));
    EXPECT_EQ(d.W(0), 0x00AA);
    EXPECT_EQ(d.W(1), 5);
    EXPECT_EQ(d.W(2), 3000);               // CH_REF
    EXPECT_EQ(d.W(3), 3750);               // CH_DIR
    EXPECT_EQ(d.W(4), 750);                // CH_DIF
    EXPECT_EQ(d.W(5), 3750 * 1000 / 4500); // NORM
    EXPECT_EQ(d.W(6), 4500 / 2);           // INT
    EXPECT_EQ(d.W(7), 850);                // GF, no curve stored
    EXPECT_EQ(d.W(8), 0);                  // row 0 was taught on this target
    EXPECT_EQ(d.W(9), 31);                 // TEMP
    EXPECT_EQ(d.W(10), 850);               // GF RAW
    EXPECT_EQ(d.W(11), 40);                // PP of the profile, tenths
    EXPECT_EQ(d.W(12), 0);                 // CONT: no trigger

    std::vector<uint16_t> params(m.ramParams, m.ramParams + 16);
    params[P_POWER] = 1000;
    params[P_TRIGGER] = 1;
    Ask(Request(1, params));
    d = Ask(Request(5));
    EXPECT_EQ(d.W(3), 4095); // clipped at full scale
    EXPECT_EQ(d.W(8), 255);  // no row matches any more
    EXPECT_EQ(d.W(12), 1);
}

TEST_F(SimModelTest, DynamicPowerReachesTheTargetLevel) {
    std::vector<uint16_t> params(m.ramParams, m.ramParams + 16);
    params[P_POWER] = 5;
    params[P_PMODE] = 1;
    Ask(Request(1, params));
    Frame d = Ask(Request(5));
    EXPECT_NEAR(std::max(d.W(2), d.W(3)), 3750, 10);
}

TEST_F(SimModelTest, VectorComesFromTheTeachTableWithinMaxVec) {
    std::vector<uint16_t> params(m.ramParams, m.ramParams + 16);
    params[P_MAXVEC] = 3;
    Ask(Request(1, params));
    Ask(Request(2, {0, 0, 0, 0, 0}));       // row 0 no longer matches
    Ask(Request(2, {2, 830, 5, 2250, 10})); // row 2 does
    EXPECT_EQ(Ask(Request(5)).W(8), 2);
    params[P_MAXVEC] = 2; // row 2 is not checked any more
    Ask(Request(1, params));
    EXPECT_EQ(Ask(Request(5)).W(8), 255);
    // GF evaluation compares GF x 10 with the row.
    params[P_MAXVEC] = 1;
    params[P_EVALMODE] = 1;
    Ask(Request(1, params));
    Ask(Request(2, {0, 845, 10, 0, 0}));
    EXPECT_EQ(Ask(Request(5)).W(8), 0);
    // Below INTLIM nothing is evaluated.
    params[P_INTLIM] = 3000;
    Ask(Request(1, params));
    EXPECT_EQ(Ask(Request(5)).W(8), 255);
}

TEST_F(SimModelTest, IdentificationIsTheTextPaddedWithZeroBytes) {
    Frame id = Ask(Request(7));
    EXPECT_STREQ(reinterpret_cast<const char*>(id.b), "KORVEX-2DEV SIM V4.8");
    for (int i = 20; i < kFrameBytes; ++i)
        EXPECT_EQ(id.b[i], 0);
    m.SetIdText("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789TOO-LONG");
    id = Ask(Request(7));
    EXPECT_EQ(0, std::memcmp(id.b, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 36));
}

TEST_F(SimModelTest, ProfileBlocksCoverTheLastPiece) {
    Ask(Request(5)); // evaluates a piece
    ASSERT_EQ(m.profileLength, 150 * (90 - 10) / 100);
    std::vector<uint16_t> points;
    for (uint16_t b = 0; b < 10; ++b) {
        Frame blk = Ask(Request(9, {b}));
        EXPECT_EQ(blk.W(1), 9);
        const int n = b < 9 ? 16 : 6;
        for (int j = 0; j < n; ++j)
            points.push_back(blk.W(2 + j));
        if (b == 9) {
            EXPECT_EQ(blk.W(8), m.profileMax);
            EXPECT_EQ(blk.W(9), m.profileMin);
            EXPECT_EQ(blk.W(10), m.profileLength);
            EXPECT_EQ(blk.W(11), 0);
        }
    }
    ASSERT_EQ(points.size(), 150u);
    EXPECT_EQ(points[0], 850);
    EXPECT_EQ(points[119], m.profile[119]);
    EXPECT_EQ(points[120], 0); // behind the profile length
    EXPECT_EQ(m.profileMax - m.profileMin, 40);
}

TEST_F(SimModelTest, CalibrationFactorsAreStoredPerReference) {
    Frame a = Ask(Request(30, {1, 3700, 3100}));
    EXPECT_EQ((std::vector<uint16_t>{a.W(1), a.W(2), a.W(3), a.W(4), a.W(5)}),
              (std::vector<uint16_t>{30, 3700, 3100, 0, 0}));
    a = Ask(Request(30, {2, 1200, 1300}));
    EXPECT_EQ((std::vector<uint16_t>{a.W(2), a.W(3), a.W(4), a.W(5)}),
              (std::vector<uint16_t>{3700, 3100, 1200, 1300}));
}

TEST_F(SimModelTest, TableStoresAreSeparateAndReadBackByBlock) {
    std::vector<uint16_t> block = {4};
    for (int i = 0; i < 10; ++i)
        block.push_back(static_cast<uint16_t>(static_cast<int16_t>(-10 + i)));
    Ask(Request(32, block));
    Frame r1 = Ask(Request(33, {4}));
    Frame r2 = Ask(Request(35, {4}));
    EXPECT_EQ(r1.W(1), 33);
    EXPECT_EQ(r1.W(2), 4);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(static_cast<int16_t>(r1.W(3 + i)), -10 + i);
    EXPECT_EQ(r2.W(3), 0);
    EXPECT_EQ(m.tables[0][40], -10);
}

TEST_F(SimModelTest, StoredCurveCorrectsTheGlossFactor) {
    // A curve that doubles GF: sample i covers GF RAW 0.4 i (below 200) -> GF x 10 = 8 i.
    for (uint16_t p = 0; p < 77; ++p) {
        std::vector<uint16_t> req = {static_cast<uint16_t>(kCurveArea1Base + 13 * p), 13};
        for (int j = 0; j < 13; ++j) {
            const int i = 13 * p + j;
            const double raw = i < 500 ? 0.4 * i : 200.0 + 3.6 * (i - 500);
            req.push_back(static_cast<uint16_t>(raw * 20.0));
        }
        Ask(Request(182, req));
    }
    EXPECT_EQ(m.eeprom[kCurveArea1Base + 1000], static_cast<uint16_t>(2000.0 * 20.0));
    Frame d = Ask(Request(5));
    EXPECT_EQ(d.W(10), 850);
    EXPECT_EQ(d.W(7), 1700);
}

TEST_F(SimModelTest, StreamAndBaudCommandsChangeState) {
    Ask(Request(50, {1}), 0);
    EXPECT_TRUE(m.streaming);
    Ask(Request(50, {0}), 0);
    EXPECT_FALSE(m.streaming);
    Ask(Request(190, {4}));
    EXPECT_EQ(m.baudCode, 4);
    Ask(Request(190, {9})); // not a rate: echoed, rate kept
    EXPECT_EQ(m.baudCode, 4);
    Ask(Request(77), 0); // unknown command: no answer
}

TEST(SimModelNoise, SameSeedSameFrames) {
    SimTarget t;
    t.noise = 5;
    SimModel a(t), b(t);
    t.seed = 2;
    SimModel c(t);
    uint8_t fa[kFrameBytes], fb[kFrameBytes], fc[kFrameBytes];
    bool anyDifferent = false;
    for (int i = 0; i < 5; ++i) {
        a.MakeDataFrame(fa);
        b.MakeDataFrame(fb);
        c.MakeDataFrame(fc);
        EXPECT_EQ(0, std::memcmp(fa, fb, kFrameBytes));
        anyDifferent |= std::memcmp(fa, fc, kFrameBytes) != 0;
        EXPECT_NEAR(GetWord(fa, 3), 3750, 5);
        // NORM and INT as the sensor computes them, from the noisy channels.
        const int dir = GetWord(fa, 3), dif = GetWord(fa, 4);
        EXPECT_EQ(GetWord(fa, 5), dir * 1000 / (dir + dif));
        EXPECT_EQ(GetWord(fa, 6), (dir + dif) / 2);
    }
    EXPECT_TRUE(anyDifferent);
}

} // namespace
