// SPDX-License-Identifier: GPL-3.0-or-later
// The last data frame received from the sensor, as every consumer reads it.
#pragma once

#include <cstdint>

// Words 2 to 12 of a data answer, in answer order, and the values in tenths as doubles.
struct MeasuredFrame {
    uint16_t chRef;     // CH_REF, raw intensity of the REF channel
    uint16_t chDir;     // CH_DIR
    uint16_t chDif;     // CH_DIF
    uint16_t norm;      // NORM 0..1000, as the sensor computed it
    uint16_t intensity; // INT, as the sensor computed it
    uint16_t gfWord;    // gloss factor in tenths
    uint16_t vectorNo;  // detected teach row 0..30, kNoVector when none
    uint16_t temp;      // TEMP, a plain integer
    uint16_t gfRawWord; // gloss factor before the calibration table, in tenths
    uint16_t ppWord;    // profile peak-to-peak in tenths
    uint16_t trigState; // non-zero while the sensor is triggered
    double gf;          // gfWord / 10
    double gfRaw;       // gfRawWord / 10
    double pp;          // ppWord / 10
};

constexpr uint16_t kNoVector = 255; // vectorNo when the sensor recognises no teach row

// Zero at start; every decoded data answer overwrites all of it.
extern MeasuredFrame MeasuredValues;

// Copies answer words 2..12 of an 18-word answer into a frame and computes the tenths.
void DecodeAnswerWords(const uint16_t* words, MeasuredFrame* frame);
// AnswerWords (already unpacked) into MeasuredValues.
void DecodeDataAnswer();

// Every frame the program shows, and every frame korvex takes, is handed to a
// short list of consumers (publisher, Modbus server, ...), in the order added.
using FrameConsumer = void (*)(const MeasuredFrame& frame);
constexpr int kMaxFrameConsumers = 8;
int AddFrameConsumer(FrameConsumer fn); // 0; -1 when the list is full; a second add is ignored
void RemoveFrameConsumer(FrameConsumer fn);
void HandFrameToConsumers(const MeasuredFrame& frame);
