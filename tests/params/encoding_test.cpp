// SPDX-License-Identifier: GPL-3.0-or-later
// Teach cells to block words and back, and how answers land in the models.
#include <gtest/gtest.h>

#include <cstring>

#include "link/frame.h"
#include "params/params.h"

namespace {

class Models : public ::testing::Test {
  protected:
    void SetUp() override {
        std::memset(ParameterSet, 0, sizeof ParameterSet);
        std::memset(TeachTable, 0, sizeof TeachTable);
        std::memset(ParameterBlock, 0, sizeof(uint16_t) * ParameterBlockWords);
    }
    // A parameter or teach-row answer as the read-back unpacks it into words 0 to 17.
    static void Answer(uint16_t mark, uint16_t code, std::initializer_list<uint16_t> words) {
        ParameterBlock[0] = mark;
        ParameterBlock[1] = code;
        int i = 2;
        for (uint16_t w : words)
            ParameterBlock[i++] = w;
    }
};

struct CellCase {
    const char* name;
    uint16_t evalMode;
    double cell;
    uint16_t word;
    double readBack;
};

const CellCase kCellCases[] = {
    {"gf tenths truncated", 1, 87.35, 873, 87.3},
    {"norm truncated", 0, 612.9, 612, 612.0},
    {"negative norm wraps", 0, -1.0, 65535, 65535.0},
    {"gf 6553.6 does not fit", 1, 6553.6, 0, 0.0},
    {"norm 70000 keeps low bits", 0, 70000.0, 4464, 4464.0},
    {"negative gf wraps", 1, -0.1, 65535, 6553.5},
    {"gf largest", 1, 6553.5, 65535, 6553.5},
};

TEST_F(Models, TeachCellsEncodeByEvalModeAndReadBack) {
    for (const CellCase& k : kCellCases) {
        SCOPED_TRACE(k.name);
        SetUp();
        ParameterSet[PW_EVALMODE] = k.evalMode;
        TeachTable[5][2] = k.cell;
        PackParameterBlock();
        EXPECT_EQ(ParameterBlock[16 + 4 * 5 + 2], k.word);
        TeachTable[5][2] = -7.0;
        UnpackParameterBlock();
        EXPECT_DOUBLE_EQ(TeachTable[5][2], k.readBack);
    }
}

TEST_F(Models, PackPutsParameterWordsFirstAndRowsInOrder) {
    for (int w = 0; w < ParamWords; ++w)
        ParameterSet[w] = static_cast<uint16_t>(100 + w);
    ParameterSet[PW_EVALMODE] = 0;
    for (int r = 0; r < TeachRows; ++r)
        for (int c = 0; c < TeachColumns; ++c)
            TeachTable[r][c] = 1000 + 10 * r + c;
    PackParameterBlock();
    for (int w = 0; w < ParamWords; ++w)
        EXPECT_EQ(ParameterBlock[w], ParameterSet[w]);
    EXPECT_EQ(ParameterBlock[16], 1000);  // row 0, column 0
    EXPECT_EQ(ParameterBlock[19], 1003);  // row 0, column 3
    EXPECT_EQ(ParameterBlock[20], 1010);  // row 1, column 0
    EXPECT_EQ(ParameterBlock[139], 1303); // row 30, column 3
}

TEST_F(Models, EvalModeWithoutEncodingLeavesTeachWordsAndCells) {
    for (int w = 16; w < ParameterBlockWords; ++w)
        ParameterBlock[w] = 4321;
    ParameterSet[PW_EVALMODE] = 2;
    ParameterSet[PW_POWER] = 640;
    TeachTable[0][0] = 12.0;
    PackParameterBlock();
    EXPECT_EQ(ParameterBlock[0], 640);
    for (int w = 16; w < ParameterBlockWords; ++w)
        ASSERT_EQ(ParameterBlock[w], 4321) << w;

    // A file with EVALMODE 2: the sixteen words are taken, the cells stay.
    ParameterBlock[PW_POWER] = 700;
    UnpackParameterBlock();
    EXPECT_EQ(ParameterSet[PW_POWER], 700);
    EXPECT_EQ(ParameterSet[PW_EVALMODE], 2);
    EXPECT_DOUBLE_EQ(TeachTable[0][0], 12.0);

    // A teach-row answer under EVALMODE 2 leaves the cells as well.
    Answer(0x00AA, 4, {0, 1, 2, 3, 4});
    ApplyParameterAnswer();
    EXPECT_DOUBLE_EQ(TeachTable[0][0], 12.0);
}

TEST_F(Models, UnpackDecodesWithTheFilesOwnEvalMode) {
    ParameterSet[PW_EVALMODE] = 0;
    ParameterBlock[PW_EVALMODE] = 1;
    ParameterBlock[PW_MAXVEC] = 40;
    ParameterBlock[16 + 4 * 30 + 3] = 873;
    UnpackParameterBlock();
    EXPECT_DOUBLE_EQ(TeachTable[30][3], 87.3);
    EXPECT_EQ(ParameterSet[PW_MAXVEC], 31);
}

TEST_F(Models, ParameterAnswerTakesSixteenWordsAndLimitsMaxVec) {
    Answer(0x00AA, 3, {500, 1, 16, 1, 10, 20, 40, 1, 4, 0, 0, 100, 0, 50, 10, 90});
    ApplyParameterAnswer();
    const uint16_t expected[ParamWords] = {500, 1, 16, 1, 10, 20, 31, 1, 4, 0, 0, 100, 0, 50, 10, 90};
    for (int w = 0; w < ParamWords; ++w)
        EXPECT_EQ(ParameterSet[w], expected[w]) << w;
}

TEST_F(Models, AnswersWithWrongMarkOrCodeChangeNothing) {
    struct {
        uint16_t mark, code;
    } const cases[] = {{0x00AB, 3}, {0x01AA, 4}, {0x00AA, 5}, {0x00AA, 0}};
    for (auto k : cases) {
        SCOPED_TRACE(testing::Message() << "mark " << k.mark << " code " << k.code);
        SetUp();
        ParameterSet[PW_POWER] = 123;
        TeachTable[1][0] = 9.0;
        Answer(k.mark, k.code, {1, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7});
        ApplyParameterAnswer();
        EXPECT_EQ(ParameterSet[PW_POWER], 123);
        EXPECT_EQ(ParameterSet[PW_MAXVEC], 0);
        EXPECT_DOUBLE_EQ(TeachTable[1][0], 9.0);
    }
}

TEST_F(Models, TeachRowAnswerFillsTheRowItNames) {
    ParameterSet[PW_EVALMODE] = 1;
    TeachTable[6][0] = 1.5;
    Answer(0x00AA, 4, {7, 873, 20, 15, 65535}); // asked for row 6, the sensor names row 7
    ApplyParameterAnswer();
    EXPECT_DOUBLE_EQ(TeachTable[7][0], 87.3);
    EXPECT_DOUBLE_EQ(TeachTable[7][1], 2.0);
    EXPECT_DOUBLE_EQ(TeachTable[7][2], 1.5);
    EXPECT_DOUBLE_EQ(TeachTable[7][3], 6553.5);
    EXPECT_DOUBLE_EQ(TeachTable[6][0], 1.5);
}

TEST_F(Models, TeachRowAnswerBeyondTheTableIsNotStored) {
    ParameterSet[PW_EVALMODE] = 0;
    ParameterSet[PW_POWER] = 321;
    for (uint16_t row : {uint16_t(31), uint16_t(40), uint16_t(65535)}) {
        SCOPED_TRACE(row);
        Answer(0x00AA, 4, {row, 1, 2, 3, 4});
        ApplyParameterAnswer();
        for (int r = 0; r < TeachRows; ++r)
            for (int c = 0; c < TeachColumns; ++c)
                ASSERT_EQ(TeachTable[r][c], 0.0);
        EXPECT_EQ(ParameterSet[PW_POWER], 321);
    }
}

} // namespace
