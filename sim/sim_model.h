// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated sensor's memory and measuring model, without any transport:
// a request frame goes in, the answer frame comes out.
#pragma once

#include <cstdint>
#include <random>

namespace sim {

constexpr int kFrameBytes = 36;
constexpr int kFrameWords = 18;
constexpr int kParamWords = 16;
constexpr int kTeachRows = 31;
constexpr int kTeachCols = 4;
constexpr int kTableWords = 100;
constexpr int kTableBlockWords = 10;
constexpr int kTableBlocks = 10;
constexpr int kEepromWords = 0x2000; // word-addressed EEPROM, covers both curve areas
constexpr int kCurveSamples = 1001;
constexpr uint16_t kCurveArea1Base = 0x1700;
constexpr uint16_t kCurveArea2Base = 0x1B00;
constexpr int kProfilePoints = 150;
constexpr int kProfileBlocks = 10;
constexpr int kIdBytes = 36;
constexpr uint16_t kNoVector = 255;
constexpr int kChannelMax = 4095;       // counts, ADC full scale
constexpr double kPowerTarget = 3750.0; // counts, the level dynamic power aims at
constexpr int kPowerMax = 1000;

// Parameter word numbers
enum ParamWord {
    P_POWER = 0,
    P_PMODE,
    P_AVERAGE,
    P_EVALMODE,
    P_HOLD,
    P_INTLIM,
    P_MAXVEC,
    P_OUTMODE,
    P_TRIGGER,
    P_EXTTEACH,
    P_ANA_BEGIN,
    P_ANA_END,
    P_BIAS,
    P_STTRSH,
    P_PROF_BEGIN,
    P_PROF_END
};

// The piece in front of the sensor and the sensor's optics.
struct SimTarget {
    double dirPerPower = 6.25; // CH_DIR counts per POWER unit (3750 at POWER 600)
    double difPerPower = 1.25; // CH_DIF counts per POWER unit
    double refPerPower = 5.0;  // CH_REF counts per POWER unit (3750 at POWER 750)
    double gloss = 85.0;       // GF RAW of the piece
    double profileSwing = 4.0; // peak-to-peak of the piece's profile, GF units
    int temperature = 31;      // TEMP word
    int noise = 2;             // +- counts (channels) and +- tenths (GF); 0 = exact values
    uint32_t seed = 1;         // noise generator seed: the same seed gives the same frames
};

struct SimModel {
    explicit SimModel(const SimTarget& target = SimTarget(), const char* idText = nullptr);

    // Answers one request frame. Returns the answer's length (36), or 0 when
    // the sensor sends nothing back (stream command, unknown command).
    int Answer(const uint8_t* request, uint8_t* answer);
    // One evaluated part: a new profile and the data answer for it.
    void MakeDataFrame(uint8_t* answer);

    void SetIdText(const char* text); // at most 36 bytes, padded with zero bytes
    void ResetMemory();               // factory state of RAM and EEPROM

    SimTarget target;
    uint8_t idText[kIdBytes];
    uint16_t ramParams[kParamWords];
    uint16_t eepromParams[kParamWords];
    uint16_t ramTeach[kTeachRows][kTeachCols];
    uint16_t eepromTeach[kTeachRows][kTeachCols];
    uint16_t factors[2][2]; // [reference-1][0 CH_DIR, 1 CH_REF]
    int16_t tables[2][kTableWords];
    uint16_t eeprom[kEepromWords];
    uint16_t lastPreparedPage;
    uint16_t baudCode; // 0 9600 .. 4 115200
    bool streaming;
    uint16_t profile[kProfilePoints];
    uint16_t profileMax, profileMin, profileLength;
    uint16_t lastData[kFrameWords]; // words of the last data frame made
    uint32_t partsEvaluated;

  private:
    int Noise();
    uint16_t Channel(double level);
    double EffectivePower() const;
    uint16_t CorrectedGf(uint16_t gfRawWord) const;
    uint16_t MatchVector(uint16_t norm, uint16_t intensity, uint16_t gfWord, uint16_t ppWord) const;
    void MakeProfile(double glossTenths);
    std::mt19937 rng_;
};

uint16_t GetWord(const uint8_t* frame, int i);
void PutWord(uint8_t* frame, int i, uint16_t w);

} // namespace sim
