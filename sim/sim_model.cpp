// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim_model.h"

#include <cmath>
#include <cstring>

namespace sim {

namespace {

constexpr uint16_t kMark = 0x00AA;
constexpr uint16_t kEmptyWord = 0xFFFF; // an erased EEPROM word
constexpr const char* kDefaultId = "KORVEX-2DEV SIM V4.8";
constexpr double kPi = 3.14159265358979323846;
constexpr int kCurveCoarseStart = 500;   // sample index where the 3.6 steps begin
constexpr double kCurveFineStep = 0.4;   // GF RAW per sample below 200.0
constexpr double kCurveCoarseStep = 3.6; // GF RAW per sample from 200.0
constexpr double kCurveCoarseFrom = 200.0;
constexpr int kMaxCurveWordsPerFrame = 14;
constexpr int kMaxBaudCode = 4;

// Factory parameters: POWER 600 puts CH_DIR at 3750 on the default target.
constexpr uint16_t kFactoryParams[kParamWords] = {600, 0, 1, 0, 0, 50, 1, 1, 0, 0, 0, 1000, 0, 100, 10, 90};
// Row 0 taught on the default target (NORM 833, INT 2250).
constexpr uint16_t kFactoryRow0[kTeachCols] = {833, 20, 2250, 200};

void Echo(const uint8_t* request, uint8_t* answer) {
    std::memcpy(answer, request, kFrameBytes);
    PutWord(answer, 0, kMark);
}

int Clip(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

} // namespace

uint16_t GetWord(const uint8_t* frame, int i) {
    return static_cast<uint16_t>((frame[2 * i] << 8) | frame[2 * i + 1]);
}

void PutWord(uint8_t* frame, int i, uint16_t w) {
    frame[2 * i] = static_cast<uint8_t>(w >> 8);
    frame[2 * i + 1] = static_cast<uint8_t>(w);
}

SimModel::SimModel(const SimTarget& t, const char* id) : target(t), rng_(t.seed) {
    SetIdText(id ? id : kDefaultId);
    ResetMemory();
}

void SimModel::SetIdText(const char* text) {
    std::memset(idText, 0, sizeof idText);
    const size_t n = std::strlen(text);
    std::memcpy(idText, text, n < sizeof idText ? n : sizeof idText);
}

void SimModel::ResetMemory() {
    std::memcpy(ramParams, kFactoryParams, sizeof ramParams);
    std::memset(ramTeach, 0, sizeof ramTeach);
    std::memcpy(ramTeach[0], kFactoryRow0, sizeof kFactoryRow0);
    std::memcpy(eepromParams, ramParams, sizeof eepromParams);
    std::memcpy(eepromTeach, ramTeach, sizeof eepromTeach);
    std::memset(factors, 0, sizeof factors);
    std::memset(tables, 0, sizeof tables);
    for (uint16_t& w : eeprom)
        w = kEmptyWord;
    lastPreparedPage = 0;
    baudCode = 1;
    streaming = false;
    std::memset(profile, 0, sizeof profile);
    profileMax = profileMin = profileLength = 0;
    std::memset(lastData, 0, sizeof lastData);
    partsEvaluated = 0;
}

int SimModel::Noise() {
    if (target.noise <= 0) return 0;
    std::uniform_int_distribution<int> d(-target.noise, target.noise);
    return d(rng_);
}

uint16_t SimModel::Channel(double level) {
    return static_cast<uint16_t>(Clip(static_cast<int>(level) + Noise(), 0, kChannelMax));
}

double SimModel::EffectivePower() const {
    double power = ramParams[P_POWER] > kPowerMax ? kPowerMax : ramParams[P_POWER];
    if (ramParams[P_PMODE] == 1) { // DYN: the sensor tunes its power to the target level
        const double gain = target.dirPerPower > target.refPerPower ? target.dirPerPower : target.refPerPower;
        power = gain > 0.0 ? kPowerTarget / gain : kPowerMax;
        if (power > kPowerMax) power = kPowerMax;
    }
    return power;
}

// GF from GF RAW through the correction curve of area 1, when one is stored.
uint16_t SimModel::CorrectedGf(uint16_t gfRawWord) const {
    const uint16_t* curve = eeprom + kCurveArea1Base;
    if (curve[0] == kEmptyWord) return gfRawWord;
    const double raw = gfRawWord / 10.0;
    double pos = raw < kCurveCoarseFrom ? raw / kCurveFineStep
                                        : kCurveCoarseStart + (raw - kCurveCoarseFrom) / kCurveCoarseStep;
    if (pos >= kCurveSamples - 1) return curve[kCurveSamples - 1];
    const int i = static_cast<int>(pos);
    const double f = pos - i;
    const double v = curve[i] + f * (static_cast<double>(curve[i + 1]) - curve[i]);
    return static_cast<uint16_t>(Clip(static_cast<int>(v + 0.5), 0, 0xFFFF));
}

uint16_t SimModel::MatchVector(uint16_t norm, uint16_t intensity, uint16_t gfWord, uint16_t ppWord) const {
    if (intensity < ramParams[P_INTLIM]) return kNoVector;
    const int rows = ramParams[P_MAXVEC] > kTeachRows ? kTeachRows : ramParams[P_MAXVEC];
    const uint16_t trigger = ramParams[P_TRIGGER];
    for (int r = 0; r < rows; ++r) {
        const uint16_t* t = ramTeach[r];
        if (ramParams[P_EVALMODE] == 0) {
            if (std::abs(norm - t[0]) <= t[1] && std::abs(intensity - t[2]) <= t[3])
                return static_cast<uint16_t>(r);
        } else if (ramParams[P_EVALMODE] == 1) {
            const bool ppChecked = (trigger == 1 || trigger == 4) && t[2] != 0; // SELF or EXT3
            if (std::abs(gfWord - t[0]) <= t[1] && (!ppChecked || ppWord <= t[2]))
                return static_cast<uint16_t>(r);
        }
    }
    return kNoVector;
}

void SimModel::MakeProfile(double glossTenths) {
    const int begin = ramParams[P_PROF_BEGIN], end = ramParams[P_PROF_END];
    int length = end > begin ? kProfilePoints * (end - begin) / 100 : kProfilePoints;
    length = Clip(length, 1, kProfilePoints);
    const double half = target.profileSwing * 10.0 / 2.0;
    std::memset(profile, 0, sizeof profile);
    profileMax = 0;
    profileMin = 0xFFFF;
    for (int i = 0; i < length; ++i) {
        const double v = glossTenths + half * std::sin(2.0 * kPi * i / length) + Noise();
        profile[i] = static_cast<uint16_t>(Clip(static_cast<int>(std::lround(v)), 0, 0xFFFF));
        if (profile[i] > profileMax) profileMax = profile[i];
        if (profile[i] < profileMin) profileMin = profile[i];
    }
    profileLength = static_cast<uint16_t>(length);
}

void SimModel::MakeDataFrame(uint8_t* answer) {
    const double power = EffectivePower();
    const uint16_t chRef = Channel(power * target.refPerPower);
    const uint16_t chDir = Channel(power * target.dirPerPower);
    const uint16_t chDif = Channel(power * target.difPerPower);
    const uint32_t sum = static_cast<uint32_t>(chDir) + chDif;
    const uint16_t norm = sum ? static_cast<uint16_t>(chDir * 1000u / sum) : 0;
    const uint16_t intensity = static_cast<uint16_t>(sum / 2);
    const double glossTenths = target.gloss * 10.0;
    MakeProfile(glossTenths);
    const uint16_t gfRaw = static_cast<uint16_t>(Clip(static_cast<int>(glossTenths) + Noise(), 0, 0xFFFF));
    const uint16_t gf = CorrectedGf(gfRaw);
    const uint16_t pp = static_cast<uint16_t>(profileMax - profileMin);
    const uint16_t vec = MatchVector(norm, intensity, gf, pp);
    const uint16_t trig = ramParams[P_TRIGGER] != 0 ? 1 : 0;

    const uint16_t words[kFrameWords] = {
        kMark, 5,  chRef, chDir, chDif, norm, intensity, gf, vec, static_cast<uint16_t>(target.temperature),
        gfRaw, pp, trig,  0,     0,     0,    0,         0};
    for (int i = 0; i < kFrameWords; ++i)
        PutWord(answer, i, words[i]);
    std::memcpy(lastData, words, sizeof lastData);
    ++partsEvaluated;
}

int SimModel::Answer(const uint8_t* req, uint8_t* ans) {
    std::memset(ans, 0, kFrameBytes);
    const uint16_t cmd = GetWord(req, 1);
    const uint16_t w2 = GetWord(req, 2);
    switch (cmd) {
    case 1:
        for (int i = 0; i < kParamWords; ++i)
            ramParams[i] = GetWord(req, 2 + i);
        Echo(req, ans);
        return kFrameBytes;
    case 2:
        if (w2 < kTeachRows)
            for (int c = 0; c < kTeachCols; ++c)
                ramTeach[w2][c] = GetWord(req, 3 + c);
        Echo(req, ans);
        return kFrameBytes;
    case 3:
        PutWord(ans, 0, kMark);
        PutWord(ans, 1, 3);
        for (int i = 0; i < kParamWords; ++i)
            PutWord(ans, 2 + i, ramParams[i]);
        return kFrameBytes;
    case 4:
        PutWord(ans, 0, kMark);
        PutWord(ans, 1, 4);
        PutWord(ans, 2, w2);
        if (w2 < kTeachRows)
            for (int c = 0; c < kTeachCols; ++c)
                PutWord(ans, 3 + c, ramTeach[w2][c]);
        return kFrameBytes;
    case 5:
        MakeDataFrame(ans);
        return kFrameBytes;
    case 6:
        std::memcpy(eepromParams, ramParams, sizeof eepromParams);
        std::memcpy(eepromTeach, ramTeach, sizeof eepromTeach);
        Echo(req, ans);
        return kFrameBytes;
    case 7:
        std::memcpy(ans, idText, kIdBytes);
        return kFrameBytes;
    case 8:
        std::memcpy(ramParams, eepromParams, sizeof ramParams);
        std::memcpy(ramTeach, eepromTeach, sizeof ramTeach);
        Echo(req, ans);
        return kFrameBytes;
    case 9:
        PutWord(ans, 0, kMark);
        PutWord(ans, 1, 9);
        if (w2 < kProfileBlocks - 1) {
            for (int j = 0; j < 16; ++j)
                PutWord(ans, 2 + j, profile[16 * w2 + j]);
        } else if (w2 == kProfileBlocks - 1) {
            for (int j = 0; j < 6; ++j)
                PutWord(ans, 2 + j, profile[144 + j]);
            PutWord(ans, 8, profileMax);
            PutWord(ans, 9, profileMin);
            PutWord(ans, 10, profileLength);
        }
        return kFrameBytes;
    case 30:
        if (w2 == 1 || w2 == 2) {
            factors[w2 - 1][0] = GetWord(req, 3);
            factors[w2 - 1][1] = GetWord(req, 4);
        }
        PutWord(ans, 0, kMark);
        PutWord(ans, 1, 30);
        PutWord(ans, 2, factors[0][0]);
        PutWord(ans, 3, factors[0][1]);
        PutWord(ans, 4, factors[1][0]);
        PutWord(ans, 5, factors[1][1]);
        return kFrameBytes;
    case 32:
    case 34: {
        int16_t* table = tables[cmd == 34 ? 1 : 0];
        if (w2 < kTableBlocks)
            for (int i = 0; i < kTableBlockWords; ++i)
                table[kTableBlockWords * w2 + i] = static_cast<int16_t>(GetWord(req, 3 + i));
        Echo(req, ans);
        return kFrameBytes;
    }
    case 33:
    case 35: {
        const int16_t* table = tables[cmd == 35 ? 1 : 0];
        PutWord(ans, 0, kMark);
        PutWord(ans, 1, cmd);
        PutWord(ans, 2, w2);
        if (w2 < kTableBlocks)
            for (int i = 0; i < kTableBlockWords; ++i)
                PutWord(ans, 3 + i, static_cast<uint16_t>(table[kTableBlockWords * w2 + i]));
        return kFrameBytes;
    }
    case 50:
        streaming = w2 != 0;
        return 0;
    case 180:
        lastPreparedPage = w2;
        Echo(req, ans);
        return kFrameBytes;
    case 182: {
        const int count = GetWord(req, 3) < kMaxCurveWordsPerFrame ? GetWord(req, 3) : kMaxCurveWordsPerFrame;
        for (int i = 0; i < count && w2 + i < kEepromWords; ++i)
            eeprom[w2 + i] = GetWord(req, 4 + i);
        Echo(req, ans);
        return kFrameBytes;
    }
    case 190:
        if (w2 <= kMaxBaudCode) baudCode = w2;
        Echo(req, ans);
        return kFrameBytes;
    default:
        return 0;
    }
}

} // namespace sim
