// SPDX-License-Identifier: GPL-3.0-or-later
// Frame codec: request layouts, unpacking, acknowledge check, value conversion.
#include "link/frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

std::vector<int> Bytes(const uint8_t* p, int n) {
    return std::vector<int>(p, p + n);
}

void FillRx(const std::vector<int>& bytes) {
    std::memset(RxFrame, 0x77, kFrameBytes);
    for (size_t i = 0; i < bytes.size(); ++i)
        RxFrame[i] = static_cast<uint8_t>(bytes[i]);
}

class FrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::memset(TxFrame, 0xCC, sizeof TxFrame);
        for (int i = 0; i < ParameterBlockWords; ++i)
            ParameterBlock[i] = static_cast<uint16_t>(0x1000 + i);
        for (int i = 0; i < kCalibImageWords; ++i)
            CalibTableImage[i] = static_cast<int16_t>(i - 50);
        for (int i = 0; i < kCurveSampleWords; ++i)
            CurveSamples[i] = static_cast<uint16_t>(0x2000 + i);
    }
};

TEST_F(FrameTest, RequestsStartWithSyncCommandAndWord2) {
    ParameterBlock[0] = 500; // POWER
    BuildRequest(190, 2, 0, 0);
    EXPECT_EQ(Bytes(TxFrame, 6), (std::vector<int>{0x00, 0x55, 0x00, 0xBE, 0x00, 0x02}));
    BuildRequest(1, 0, 0, 0);
    EXPECT_EQ(Bytes(TxFrame, 6), (std::vector<int>{0x00, 0x55, 0x00, 0x01, 0x01, 0xF4}));
    BuildRequest(180, 0, 0x1A00, 0);
    EXPECT_EQ(Bytes(TxFrame, 6), (std::vector<int>{0x00, 0x55, 0x00, 0xB4, 0x1A, 0x00}));
}

TEST_F(FrameTest, DefaultLayoutCarriesTheSixteenParameterWords) {
    for (uint16_t cmd : {1, 3, 5, 6, 7, 8, 30, 77}) {
        BuildRequest(cmd, 9, 9, 9);
        EXPECT_EQ(GetFrameWord(TxFrame, 1), cmd);
        for (int w = 2; w < kFrameWordCount; ++w)
            EXPECT_EQ(GetFrameWord(TxFrame, w), 0x1000 + w - 2) << cmd << " w" << w;
    }
}

TEST_F(FrameTest, UnnamedWordsKeepWhatTheLastRequestLeft) {
    BuildRequest(3, 0, 0, 0);
    uint8_t afterRead[kFrameBytes];
    std::memcpy(afterRead, TxFrame, kFrameBytes);
    BuildRequest(4, 5, 0, 0);
    EXPECT_EQ(Bytes(TxFrame, 6), (std::vector<int>{0x00, 0x55, 0x00, 0x04, 0x00, 0x05}));
    EXPECT_EQ(Bytes(TxFrame + 6, 30), Bytes(afterRead + 6, 30));
    // Bytes behind the frame are never touched.
    EXPECT_EQ(TxFrame[kFrameBytes], 0xCC);
}

TEST_F(FrameTest, DefaultRequestAfterReadBackCarriesTheAnswer) {
    std::vector<int> answer(kFrameBytes);
    for (int i = 0; i < kFrameBytes; ++i)
        answer[i] = 0xA0 + i;
    FillRx(answer);
    UnpackToParameterBlock();
    BuildRequest(1, 0, 0, 0);
    // ParameterBlock words 0..15 now are answer words 0..15.
    EXPECT_EQ(Bytes(TxFrame + 4, 32), std::vector<int>(answer.begin(), answer.begin() + 32));
}

TEST_F(FrameTest, TeachRowRequestTakesTheRowsFourWords) {
    BuildRequest(2, 30, 0, 0);
    EXPECT_EQ(GetFrameWord(TxFrame, 2), 30);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(GetFrameWord(TxFrame, 3 + c), 0x1000 + 16 + 4 * 30 + c);
    EXPECT_EQ(GetFrameWord(TxFrame, 7), 0xCCCC);
    // A row outside the table sends its number but reads nothing past the block.
    std::memset(TxFrame, 0xCC, kFrameBytes);
    BuildRequest(2, 31, 0, 0);
    EXPECT_EQ(GetFrameWord(TxFrame, 2), 31);
    EXPECT_EQ(GetFrameWord(TxFrame, 3), 0xCCCC);
}

TEST_F(FrameTest, TableBlockTakesTenSignedImageWords) {
    CalibTableImage[20] = -10;
    BuildRequest(34, 2, 0, 10);
    EXPECT_EQ(GetFrameWord(TxFrame, 2), 2);
    EXPECT_EQ(GetFrameWord(TxFrame, 3), 0xFFF6);
    for (int i = 1; i < 10; ++i)
        EXPECT_EQ(static_cast<int16_t>(GetFrameWord(TxFrame, 3 + i)), 20 + i - 50);
    EXPECT_EQ(GetFrameWord(TxFrame, 13), 0xCCCC);
}

TEST_F(FrameTest, CurveBlockTakesCountSamplesFromIndex) {
    BuildRequest(182, 988, 0x1700 + 988, 13);
    EXPECT_EQ(GetFrameWord(TxFrame, 2), 0x1700 + 988);
    EXPECT_EQ(GetFrameWord(TxFrame, 3), 13);
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(GetFrameWord(TxFrame, 4 + i), 0x2000 + 988 + i);
    EXPECT_EQ(GetFrameWord(TxFrame, 17), 0xCCCC);
}

TEST_F(FrameTest, OversizedCountsStayInsideFrameAndSourceArrays) {
    // A count beyond the frame or an index near the end of the source must not
    // write past word 17 nor read past the source array.
    BuildRequest(182, 995, 0, 40);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(GetFrameWord(TxFrame, 4 + i), 0x2000 + 995 + i);
    EXPECT_EQ(GetFrameWord(TxFrame, 10), 0xCCCC);
    EXPECT_EQ(TxFrame[kFrameBytes], 0xCC);
    BuildRequest(32, 9, 0, 40);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(static_cast<int16_t>(GetFrameWord(TxFrame, 3 + i)), 90 + i - 50);
    EXPECT_EQ(GetFrameWord(TxFrame, 13), 0xCCCC);
    BuildRequest(32, 10, 0, 10);
    EXPECT_EQ(TxFrame[kFrameBytes], 0xCC);
}

TEST_F(FrameTest, UnpackingIsBigEndianAndUnsigned) {
    std::vector<int> answer(kFrameBytes, 0);
    answer[0] = 0x00;
    answer[1] = 0xAA;
    answer[2] = 0xFF;
    answer[3] = 0xFF;
    answer[34] = 0x80;
    answer[35] = 0x01;
    FillRx(answer);
    UnpackAnswerWords();
    EXPECT_EQ(AnswerWords[0], 0x00AA);
    EXPECT_EQ(AnswerWords[1], 0xFFFF);
    EXPECT_EQ(DoubleFromWord(AnswerWords[1]), 65535.0);
    EXPECT_EQ(AnswerWords[17], 0x8001);
    UnpackToParameterBlock();
    EXPECT_EQ(ParameterBlock[17], 0x8001);
    EXPECT_EQ(ParameterBlock[18], 0x1000 + 18); // only words 0..17 are written
}

struct AckCase {
    const char* name;
    int n;
    std::vector<int> answerPrefix; // bytes that differ from the echo of the request
    int expected;
};

TEST_F(FrameTest, AcknowledgeCheck) {
    const AckCase cases[] = {
        {"full echo over 18 words", 18, {}, 1},
        {"mark and command only, rest garbage", 2, {0x00, 0xAA, 0x00, 0x02, 0x99, 0x99}, 1},
        {"fourth teach word differs, 6 words compared", 6, {}, 1},
        {"third teach word differs", 6, {}, 0},
        {"wrong mark 00 AB", 2, {0x00, 0xAB}, 0},
        {"wrong mark 01 AA", 2, {0x01, 0xAA}, 0},
        {"wrong mark 01 AA over 18", 18, {0x01, 0xAA}, 0},
        {"echoed command differs", 2, {0x00, 0xAA, 0x00, 0x03}, 0},
        {"n below range", 1, {}, 0},
        {"n above range", 19, {}, 0},
    };
    for (const AckCase& c : cases) {
        ParameterBlock[16 + 4 * 7 + 3] = 0x4444;
        BuildRequest(2, 7, 0, 0);
        std::memcpy(RxFrame, TxFrame, kFrameBytes);
        RxFrame[0] = 0x00;
        RxFrame[1] = 0xAA;
        if (std::strstr(c.name, "fourth")) RxFrame[13] ^= 0xFF; // word 6
        if (std::strstr(c.name, "third")) RxFrame[11] ^= 0xFF;  // word 5
        if (std::strstr(c.name, "garbage")) std::memset(RxFrame + 4, 0x99, kFrameBytes - 4);
        for (size_t i = 0; i < c.answerPrefix.size(); ++i)
            RxFrame[i] = static_cast<uint8_t>(c.answerPrefix[i]);
        EXPECT_EQ(CheckAcknowledge(c.n), c.expected) << c.name;
    }
}

TEST(WordConversion, TruncatesTowardZeroAndKeepsLow16Bits) {
    struct {
        double in;
        uint16_t out;
    } cases[] = {
        {12.7, 12},         {-1.0, 0xFFFF},
        {-12.7, 0xFFF4},    {87.35 * 10.0, 873},
        {6553.6 * 10.0, 0}, {70000.0, 4464},
        {65535.9, 65535},   {0.0, 0},
        {-0.9, 0},          {1e12, static_cast<uint16_t>(1000000000000LL & 0xFFFF)},
        {NAN, 0},           {INFINITY, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WordFromDouble(c.in), c.out) << c.in;
    EXPECT_EQ(SignedWordFromDouble(-10.0), -10);
    EXPECT_EQ(SignedWordFromDouble(12.34 * 10.0), 123);
}

} // namespace
