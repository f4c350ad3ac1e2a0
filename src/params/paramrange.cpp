// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/paramrange.h"

#include <cstdio>

namespace {

constexpr uint16_t kTwoCodes[] = {0, 1};
constexpr uint16_t kThreeCodes[] = {0, 1, 2};
constexpr uint16_t kAverageCodes[] = {1,   2,   4,    8,    16,   32,   64,    128,
                                      256, 512, 1024, 2048, 4096, 8192, 16384, 32768};
constexpr uint16_t kTriggerCodes[] = {0, 1, 2, 3, 4, 5, 6}; // CONT, SELF, EXT1 to EXT4, 2 REF

#define KORVEX_CODES(list) list, static_cast<int>(sizeof list / sizeof list[0])

} // namespace

constexpr ParamRange ParamRanges[ParamWords] = {
    // word, caption, PARAP control and its callback, then min, max and the codes of a list
    {PW_POWER, "POWER", "PARAP_POWER", "CBF_SlidePower", 0, 1000, nullptr, 0},
    {PW_PMODE, "PMODE", "PARAP_PMODE", "CBF_EditPmode", 0, 1, KORVEX_CODES(kTwoCodes)},
    {PW_AVERAGE, "AVERAGE", "PARAP_AVERAGE", "CBF_EditAverage", 1, 32768, KORVEX_CODES(kAverageCodes)},
    {PW_EVALMODE, "EVALMODE", "PARAP_EVALMODE", "CBF_Evalmode", 0, 1, KORVEX_CODES(kTwoCodes)},
    {PW_HOLD, "HOLD", "PARAP_HOLD", "CBF_EditHold", 0, 10000, nullptr, 0},
    {PW_INTLIM, "INTLIM", "PARAP_INTLIM", "CBF_EditIntlim", 0, 4095, nullptr, 0},
    {PW_MAXVEC, "MAXVEC-No.", "PARAP_MAXVEC", "CBF_EditMaxNo", 0, MaxVectorNo, nullptr, 0},
    {PW_OUTMODE, "OUTMODE", "PARAP_OUTMODE", "CBF_EditDigitalOutmode", 0, 2, KORVEX_CODES(kThreeCodes)},
    {PW_TRIGGER, "TRIGGER", "PARAP_TRIGGER", "CBF_EditTrigger", 0, 6, KORVEX_CODES(kTriggerCodes)},
    {PW_EXTTEACH, "EXTERN TEACH", "PARAP_EXTERNTEACH", "CBF_ExternTeach", 0, 1, KORVEX_CODES(kTwoCodes)},
    {PW_ANAOUT_BEG, "ANALOG BEGIN", "PARAP_ANALOGBEGIN", "CBF_AnaOutBegEnd", 0, 65535, nullptr, 0},
    {PW_ANAOUT_END, "ANALOG END", "PARAP_ANALOGEND", "CBF_AnaOutBegEnd", 0, 65535, nullptr, 0},
    {PW_BIAS, "BIAS", "PARAP_BIAS", "CBF_EditBias", 0, 2, KORVEX_CODES(kThreeCodes)},
    {PW_STTRSH, "ST TRSH", "PARAP_STTRSH", "CBF_EditStTrsh", 0, 4095, nullptr, 0},
    {PW_PROFILE_BEG, "PROFILE BEGIN", "PARAP_PROFILEBEGIN", "CBF_ProfileBegEnd", 0, 100, nullptr, 0},
    {PW_PROFILE_END, "PROFILE END", "PARAP_PROFILEEND", "CBF_ProfileBegEnd", 0, 100, nullptr, 0},
};

namespace {

constexpr bool RowsInWordOrder() {
    for (int w = 0; w < ParamWords; ++w)
        if (ParamRanges[w].word != w) return false;
    return true;
}
static_assert(RowsInWordOrder(), "row w of the parameter table describes parameter word w");

} // namespace

int ParamWordAccepted(int w, uint16_t value) {
    if (w < 0 || w >= ParamWords) return 0;
    const ParamRange& r = ParamRanges[w];
    if (r.codes == nullptr) return value >= r.min && value <= r.max ? 1 : 0;
    for (int i = 0; i < r.codeCount; ++i)
        if (r.codes[i] == value) return 1;
    return 0;
}

void ParamRangeText(int w, char* out, size_t size) {
    if (size == 0) return;
    out[0] = '\0';
    if (w < 0 || w >= ParamWords) return;
    const ParamRange& r = ParamRanges[w];
    if (r.codes == nullptr) {
        std::snprintf(out, size, "%u to %u", static_cast<unsigned>(r.min), static_cast<unsigned>(r.max));
        return;
    }
    size_t used = 0;
    for (int i = 0; i < r.codeCount && used < size; ++i) {
        int n =
            std::snprintf(out + used, size - used, i == 0 ? "%u" : ", %u", static_cast<unsigned>(r.codes[i]));
        if (n < 0) break;
        used += static_cast<size_t>(n);
    }
}
