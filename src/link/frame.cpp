// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/frame.h"

#include <cmath>
#include <cstdio>
#include <cstring>

const uint16_t SyncWord = 0x0055;
const uint16_t AnswerMark = 0x00AA;
const uint16_t FrameWords = kFrameWordCount;

uint8_t TxFrame[kFrameBufferBytes];
uint8_t RxFrame[kFrameBufferBytes];
uint16_t ParameterBlock[ParameterBlockWords];
uint16_t AnswerWords[kFrameWordCount];
int16_t CalibTableImage[kCalibImageWords];
uint16_t CurveSamples[kCurveSampleWords];

namespace {

constexpr int kTeachWordBase = ParamWords; // ParameterBlock word of teach row 0, column 0
constexpr double kWordModulus = 65536.0;
constexpr unsigned char kFirstPrintable = 0x20; // ASCII space
constexpr unsigned char kLastPrintable = 0x7E;  // ASCII tilde

// How many words of a source array of `size` words starting at `first` may be
// copied, at most `wanted` and at most `room` (the frame words left).
int CopyableWords(int first, int wanted, int room, int size) {
    int n = wanted < room ? wanted : room;
    if (first >= size) return 0;
    if (first + n > size) n = size - first;
    return n < 0 ? 0 : n;
}

void UnpackInto(uint16_t* words) {
    for (int i = 0; i < kFrameWordCount; ++i)
        words[i] = GetFrameWord(RxFrame, i);
}

} // namespace

uint16_t GetFrameWord(const uint8_t* frame, int i) {
    return static_cast<uint16_t>((frame[2 * i] << 8) | frame[2 * i + 1]);
}

void PutFrameWord(uint8_t* frame, int i, uint16_t word) {
    frame[2 * i] = static_cast<uint8_t>(word >> 8);
    frame[2 * i + 1] = static_cast<uint8_t>(word & 0xFF);
}

uint16_t WordFromDouble(double value) {
    if (!std::isfinite(value)) return 0;
    double low = std::fmod(std::trunc(value), kWordModulus); // exact, sign of value
    if (low < 0.0) low += kWordModulus;
    return static_cast<uint16_t>(low);
}

int16_t SignedWordFromDouble(double value) {
    return static_cast<int16_t>(WordFromDouble(value));
}

void BuildRequest(uint16_t command, uint16_t index, uint16_t value, uint16_t count) {
    PutFrameWord(TxFrame, 0, SyncWord);
    PutFrameWord(TxFrame, 1, command);
    switch (command) {
    case kCmdWriteTeachRow: {
        PutFrameWord(TxFrame, 2, index);
        // A row outside the table has no teach words to send.
        if (index < TeachRows) {
            const int first = kTeachWordBase + TeachColumns * index;
            for (int c = 0; c < TeachColumns; ++c)
                PutFrameWord(TxFrame, 3 + c, ParameterBlock[first + c]);
        }
        break;
    }
    case kCmdReadTeachRow:
    case kCmdReadProfileBlock:
    case kCmdReadTable1:
    case kCmdReadTable2:
    case kCmdStream:
    case kCmdChangeBaud:
        PutFrameWord(TxFrame, 2, index);
        break;
    case kCmdWriteTable1:
    case kCmdWriteTable2: {
        PutFrameWord(TxFrame, 2, index);
        const int first = kCalibBlockWords * index;
        const int n = CopyableWords(first, count, kMaxTableWordsPerFrame, kCalibImageWords);
        for (int i = 0; i < n; ++i)
            PutFrameWord(TxFrame, 3 + i, static_cast<uint16_t>(CalibTableImage[first + i]));
        break;
    }
    case kCmdPreparePage:
        PutFrameWord(TxFrame, 2, value);
        break;
    case kCmdWriteCurveBlock: {
        PutFrameWord(TxFrame, 2, value);
        PutFrameWord(TxFrame, 3, count);
        const int n = CopyableWords(index, count, kMaxCurveWordsPerFrame, kCurveSampleWords);
        for (int i = 0; i < n; ++i)
            PutFrameWord(TxFrame, 4 + i, CurveSamples[index + i]);
        break;
    }
    default:
        PutFrameWord(TxFrame, 2, ParameterBlock[0]);
        for (int i = 1; i < ParamWords; ++i)
            PutFrameWord(TxFrame, 2 + i, ParameterBlock[i]);
        break;
    }
}

void UnpackToParameterBlock() {
    UnpackInto(ParameterBlock);
}

void UnpackAnswerWords() {
    UnpackInto(AnswerWords);
}

int CheckAcknowledge(int n) {
    if (n < 2 || n > kFrameWordCount) return 0;
    if (GetFrameWord(RxFrame, 0) != AnswerMark) return 0;
    return std::memcmp(RxFrame + 2, TxFrame + 2, static_cast<size_t>(2 * n - 2)) == 0 ? 1 : 0;
}

int EscapeSensorText(const char* text, char* out, size_t size) {
    if (size == 0) return 0;
    size_t used = 0;
    for (const char* p = text; p != nullptr && *p != '\0'; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        char piece[kEscapedByteChars + 1];
        if (c == '\\')
            std::snprintf(piece, sizeof piece, "\\\\");
        else if (c >= kFirstPrintable && c <= kLastPrintable)
            std::snprintf(piece, sizeof piece, "%c", c);
        else
            std::snprintf(piece, sizeof piece, "\\x%02X", c);
        const size_t n = std::strlen(piece);
        if (used + n >= size) break;
        std::memcpy(out + used, piece, n);
        used += n;
    }
    out[used] = '\0';
    return static_cast<int>(used);
}
