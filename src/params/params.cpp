// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/params.h"

#include "link/frame.h"

uint16_t ParameterSet[ParamWords];
int32_t ParameterAnswersTaken = 0;
uint16_t ReceivedMaxVec = 0;
double TeachTable[TeachRows][TeachColumns];
int32_t ParamAnswersIgnored = 0;

namespace {

constexpr double kTenthsPerUnit = 10.0; // GF teach values travel in tenths

// Answer word positions after the mark and the command word.
constexpr int kAnswerMarkWord = 0;
constexpr int kAnswerCodeWord = 1;
constexpr int kAnswerFirstParamWord = 2;
constexpr int kAnswerRowWord = 2;
constexpr int kAnswerFirstTeachWord = 3;

int TeachWordIndex(int row, int column) {
    return ParamWords + TeachColumns * row + column;
}

void LimitMaxVec() {
    ReceivedMaxVec = ParameterSet[PW_MAXVEC];
    if (ParameterSet[PW_MAXVEC] > MaxVectorNo) ParameterSet[PW_MAXVEC] = MaxVectorNo;
}

} // namespace

bool TeachModeEncodes(uint16_t evalMode) {
    return evalMode == EvalNormInt || evalMode == EvalGf;
}

uint16_t TeachWordFromCell(double cell, uint16_t evalMode) {
    if (evalMode == EvalNormInt) return WordFromDouble(cell);
    if (evalMode == EvalGf) return WordFromDouble(cell * kTenthsPerUnit);
    return 0;
}

double TeachCellFromWord(uint16_t word, uint16_t evalMode) {
    if (evalMode == EvalNormInt) return static_cast<double>(word);
    if (evalMode == EvalGf) return static_cast<double>(word) / kTenthsPerUnit;
    return 0.0;
}

void PackParameterBlock() {
    for (int w = 0; w < ParamWords; ++w)
        ParameterBlock[w] = ParameterSet[w];
    const uint16_t mode = ParameterSet[PW_EVALMODE];
    if (!TeachModeEncodes(mode)) return;
    for (int r = 0; r < TeachRows; ++r)
        for (int c = 0; c < TeachColumns; ++c)
            ParameterBlock[TeachWordIndex(r, c)] = TeachWordFromCell(TeachTable[r][c], mode);
}

void ApplyParameterAnswer() {
    if (ParameterBlock[kAnswerMarkWord] != AnswerMark) {
        ++ParamAnswersIgnored;
        return;
    }
    const uint16_t code = ParameterBlock[kAnswerCodeWord];
    if (code == ParamAnswerParameters) {
        for (int w = 0; w < ParamWords; ++w)
            ParameterSet[w] = ParameterBlock[kAnswerFirstParamWord + w];
        LimitMaxVec();
        ParameterAnswersTaken++;
        return;
    }
    if (code == ParamAnswerTeachRow) {
        // The row comes from the answer; a row word beyond the table names no vector.
        const uint16_t row = ParameterBlock[kAnswerRowWord];
        const uint16_t mode = ParameterSet[PW_EVALMODE];
        if (row >= TeachRows || !TeachModeEncodes(mode)) return;
        for (int c = 0; c < TeachColumns; ++c)
            TeachTable[row][c] = TeachCellFromWord(ParameterBlock[kAnswerFirstTeachWord + c], mode);
        return;
    }
    ++ParamAnswersIgnored;
}

void UnpackParameterBlock() {
    for (int w = 0; w < ParamWords; ++w)
        ParameterSet[w] = ParameterBlock[w];
    const uint16_t mode = ParameterSet[PW_EVALMODE];
    if (TeachModeEncodes(mode)) {
        for (int r = 0; r < TeachRows; ++r)
            for (int c = 0; c < TeachColumns; ++c)
                TeachTable[r][c] = TeachCellFromWord(ParameterBlock[TeachWordIndex(r, c)], mode);
    }
    LimitMaxVec();
}
