// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/dataframe.h"

#include "link/frame.h"

namespace {
constexpr int kFirstDataWord = 2; // words 0 and 1 (mark, command) carry no measured value
constexpr double kTenths = 10.0;
} // namespace

MeasuredFrame MeasuredValues = {};

void DecodeAnswerWords(const uint16_t* words, MeasuredFrame* frame) {
    const uint16_t* w = words + kFirstDataWord;
    frame->chRef = w[0];
    frame->chDir = w[1];
    frame->chDif = w[2];
    frame->norm = w[3];
    frame->intensity = w[4];
    frame->gfWord = w[5];
    frame->vectorNo = w[6];
    frame->temp = w[7];
    frame->gfRawWord = w[8];
    frame->ppWord = w[9];
    frame->trigState = w[10];
    frame->gf = static_cast<double>(frame->gfWord) / kTenths;
    frame->gfRaw = static_cast<double>(frame->gfRawWord) / kTenths;
    frame->pp = static_cast<double>(frame->ppWord) / kTenths;
}

void DecodeDataAnswer() {
    DecodeAnswerWords(AnswerWords, &MeasuredValues);
}

namespace {
FrameConsumer gConsumers[kMaxFrameConsumers] = {};
int gConsumerCount = 0;
} // namespace

int AddFrameConsumer(FrameConsumer fn) {
    for (int i = 0; i < gConsumerCount; ++i)
        if (gConsumers[i] == fn) return 0;
    if (fn == nullptr || gConsumerCount >= kMaxFrameConsumers) return -1;
    gConsumers[gConsumerCount++] = fn;
    return 0;
}

void RemoveFrameConsumer(FrameConsumer fn) {
    for (int i = 0; i < gConsumerCount; ++i) {
        if (gConsumers[i] != fn) continue;
        for (int j = i + 1; j < gConsumerCount; ++j)
            gConsumers[j - 1] = gConsumers[j];
        gConsumers[--gConsumerCount] = nullptr;
        return;
    }
}

void HandFrameToConsumers(const MeasuredFrame& frame) {
    for (int i = 0; i < gConsumerCount; ++i)
        gConsumers[i](frame);
}
