#include "params/paramrange.h"

#include <cstdio>

namespace {

const uint16_t kTwoCodes[] = {0, 1};
const uint16_t kThreeCodes[] = {0, 1, 2};
const uint16_t kAverageCodes[] = {1,   2,   4,    8,    16,   32,   64,    128,
                                  256, 512, 1024, 2048, 4096, 8192, 16384, 32768};
const uint16_t kTriggerCodes[] = {0, 1, 2, 3, 4, 5, 6}; // CONT, SELF, EXT1 to EXT4, 2 REF

#define KORVEX_CODES(list) list, static_cast<int>(sizeof list / sizeof list[0])

} // namespace

const ParamRange ParamRanges[ParamWords] = {
    {"POWER", 0, 1000, nullptr, 0},
    {"PMODE", 0, 1, KORVEX_CODES(kTwoCodes)},
    {"AVERAGE", 1, 32768, KORVEX_CODES(kAverageCodes)},
    {"EVALMODE", 0, 1, KORVEX_CODES(kTwoCodes)},
    {"HOLD", 0, 10000, nullptr, 0},
    {"INTLIM", 0, 4095, nullptr, 0},
    {"MAXVEC-No.", 0, 31, nullptr, 0},
    {"OUTMODE", 0, 2, KORVEX_CODES(kThreeCodes)},
    {"TRIGGER", 0, 6, KORVEX_CODES(kTriggerCodes)},
    {"EXTERN TEACH", 0, 1, KORVEX_CODES(kTwoCodes)},
    {"ANALOG BEGIN", 0, 65535, nullptr, 0},
    {"ANALOG END", 0, 65535, nullptr, 0},
    {"BIAS", 0, 2, KORVEX_CODES(kThreeCodes)},
    {"ST TRSH", 0, 4095, nullptr, 0},
    {"PROFILE BEGIN", 0, 100, nullptr, 0},
    {"PROFILE END", 0, 100, nullptr, 0},
};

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
