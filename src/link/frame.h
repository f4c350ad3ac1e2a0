// SPDX-License-Identifier: GPL-3.0-or-later
// Frame codec of the sensor link: the request buffer, the answer buffer, the
// request layouts of every command, the two unpacking operations and the
// acknowledge check. No port, no timer, no panel.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// Sizes
constexpr int kFrameBufferBytes = 1024;    // TxFrame / RxFrame, bytes (the serial queue size)
constexpr int kFrameWordCount = 18;        // words per frame
constexpr int kFrameBytes = 36;            // bytes per frame
constexpr int kCalibImageWords = 100;      // calibration-table image, words
constexpr int kCalibBlockWords = 10;       // image words per table block
constexpr int kCurveSampleWords = 1001;    // curve samples, words
constexpr int kMaxTableWordsPerFrame = 15; // words 3..17 of a table-block request
constexpr int kMaxCurveWordsPerFrame = 14; // words 4..17 of a curve-block request

// The parameter block: the parameter words, then the teach table row by row.
// The parameter model (params/) and the panels use these same names.
constexpr int ParamWords = 16;  // parameter words at the start of ParameterBlock
constexpr int TeachRows = 31;   // rows of the teach table: reference vectors 0..30
constexpr int TeachColumns = 4; // values of a row, one teach word each
constexpr int ParameterBlockWords = ParamWords + TeachRows * TeachColumns; // 140

// ---------------------------------------------------------------------------
// Command codes
constexpr uint16_t kCmdWriteParameters = 1;
constexpr uint16_t kCmdWriteTeachRow = 2;
constexpr uint16_t kCmdReadParameters = 3;
constexpr uint16_t kCmdReadTeachRow = 4;
constexpr uint16_t kCmdReadData = 5;
constexpr uint16_t kCmdStoreEeprom = 6;
constexpr uint16_t kCmdIdentify = 7;
constexpr uint16_t kCmdLoadEeprom = 8;
constexpr uint16_t kCmdReadProfileBlock = 9;
constexpr uint16_t kCmdCalibFactors = 30;
constexpr uint16_t kCmdWriteTable1 = 32;
constexpr uint16_t kCmdReadTable1 = 33;
constexpr uint16_t kCmdWriteTable2 = 34;
constexpr uint16_t kCmdReadTable2 = 35;
constexpr uint16_t kCmdStream = 50;
constexpr uint16_t kCmdPreparePage = 180;
constexpr uint16_t kCmdWriteCurveBlock = 182;
constexpr uint16_t kCmdChangeBaud = 190;

// ---------------------------------------------------------------------------
// Program-wide frame state
extern const uint16_t SyncWord;   // 0x0055, word 0 of every request
extern const uint16_t AnswerMark; // 0x00AA, word 0 of acknowledges, parameter and data answers
extern const uint16_t FrameWords; // 18

extern uint8_t TxFrame[kFrameBufferBytes]; // the request being built; never cleared
extern uint8_t RxFrame[kFrameBufferBytes]; // the answer, read from byte 0

extern uint16_t ParameterBlock[ParameterBlockWords]; // 16 parameter words, then the teach words row by row
extern uint16_t AnswerWords[kFrameWordCount];        // the last unpacked data answer
extern int16_t CalibTableImage[kCalibImageWords];    // calibration table x 10, ten blocks of ten
extern uint16_t CurveSamples[kCurveSampleWords];     // correction-curve samples

// ---------------------------------------------------------------------------
// Operations
// Word 0 = SyncWord, word 1 = command, then the words of the command's layout;
// every other word of TxFrame keeps what it held.
void BuildRequest(uint16_t command, uint16_t index, uint16_t value, uint16_t count);
// RxFrame bytes 0..35 into ParameterBlock words 0..17.
void UnpackToParameterBlock();
// RxFrame bytes 0..35 into AnswerWords 0..17.
void UnpackAnswerWords();
// n = 2..18: 1 when RxFrame starts with the answer mark and bytes 2..2n-1 equal
// those of TxFrame, else 0. An n outside 2..18 fails.
int CheckAcknowledge(int n);

// ---------------------------------------------------------------------------
// Value conversions
// A double becomes a word by truncation toward zero, keeping the low 16 bits
// (12.7 -> 12, -1.0 -> 0xFFFF, 65536.0 -> 0). NaN and infinities give 0.
uint16_t WordFromDouble(double value);
// The same bits seen as a signed word (two's complement): -10.0 -> -10.
int16_t SignedWordFromDouble(double value);
// A received word as an unsigned value 0..65535.
inline double DoubleFromWord(uint16_t word) {
    return static_cast<double>(word);
}

// ---------------------------------------------------------------------------
// Text from the sensor
// Its bytes as plain printable ASCII: a backslash as \\, every byte outside
// 0x20..0x7E as \xHH (upper-case hex). Control bytes would act on a terminal,
// split a log line or a status line; bytes above 0x7F would break UTF-8 text.
// The text ends at its first zero byte. Returns the length written; out is
// always terminated, cut at a whole escape when it is too small.
constexpr int kEscapedByteChars = 4; // "\xHH"
int EscapeSensorText(const char* text, char* out, size_t size);

// Big-endian word i of a frame buffer (i = 0..17).
uint16_t GetFrameWord(const uint8_t* frame, int i);
void PutFrameWord(uint8_t* frame, int i, uint16_t word);
