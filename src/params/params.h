// SPDX-License-Identifier: GPL-3.0-or-later
// The sensor's configuration as the PC keeps it: the sixteen parameter words
// and the teach table of 31 reference vectors, and their encoding into the
// 140-word parameter block that requests and parameter files carry.
#pragma once

#include <cstddef>
#include <cstdint>

#include "link/frame.h"
#include "params/transfer.h"

// The block's shape (ParamWords, TeachRows, TeachColumns, ParameterBlockWords)
// is the link's: link/frame.h.
constexpr int MaxVectorNo = TeachRows; // largest MAXVEC-No.: no rows exist beyond it

// Word positions in ParameterSet.
enum ParamWord {
    PW_POWER = 0,
    PW_PMODE = 1,
    PW_AVERAGE = 2,
    PW_EVALMODE = 3,
    PW_HOLD = 4,
    PW_INTLIM = 5,
    PW_MAXVEC = 6,
    PW_OUTMODE = 7,
    PW_TRIGGER = 8,
    PW_EXTTEACH = 9,
    PW_ANAOUT_BEG = 10,
    PW_ANAOUT_END = 11,
    PW_BIAS = 12,
    PW_STTRSH = 13,
    PW_PROFILE_BEG = 14,
    PW_PROFILE_END = 15,
};

// EVALMODE codes that decide how teach cells become words.
constexpr uint16_t EvalNormInt = 0; // cells are plain counts
constexpr uint16_t EvalGf = 1;      // cells are in tenths: GF, GF TOL, PP TOL

// PMODE and TRIGGER codes that the program's rules test or set.
constexpr uint16_t PmodeStat = 0; // static transmitter power: POWER applies
constexpr uint16_t PmodeDyn = 1;  // dynamic power
constexpr uint16_t TriggerCont = 0;
constexpr uint16_t TriggerSelf = 1;
constexpr uint16_t TriggerExt3 = 4;
constexpr uint16_t TriggerTwoRef = 6;

// Command codes of the parameter answers (word 0 is AnswerMark).
constexpr uint16_t ParamAnswerParameters = 3; // answer to the parameter read
constexpr uint16_t ParamAnswerTeachRow = 4;   // answer to a teach-row read

extern uint16_t ParameterSet[ParamWords];
// Parameter answers (mark and code right) that ApplyParameterAnswer has taken.
extern int32_t ParameterAnswersTaken;
// MAXVEC-No. as it came from the sensor or a file, before it was cut to 31.
extern uint16_t ReceivedMaxVec;
extern double TeachTable[TeachRows][TeachColumns];

// Teach cell <-> word by EVALMODE. TeachWordFromCell returns 0 and
// TeachCellFromWord returns 0 when the mode has no encoding; callers check
// TeachModeEncodes first.
bool TeachModeEncodes(uint16_t evalMode);
uint16_t TeachWordFromCell(double cell, uint16_t evalMode);
double TeachCellFromWord(uint16_t word, uint16_t evalMode);

// ParameterSet and TeachTable into ParameterBlock (teach words kept when
// EVALMODE has no encoding).
void PackParameterBlock();
// The answer in ParameterBlock words 0 to 17 into ParameterSet or TeachTable.
// An answer without the mark or of another kind changes nothing and is counted.
void ApplyParameterAnswer();
extern int32_t ParamAnswersIgnored; // since the start of the last GET
// The whole ParameterBlock, as loaded from a parameter file, into the models.
void UnpackParameterBlock();
