// What each of the sixteen parameter words may be: the limits of a number
// field or slider, or the item codes of a list. The parameter panels set their
// fields' ranges from this table and the command line checks a file against it,
// so both accept the same words.
#pragma once

#include <cstddef>
#include <cstdint>

#include "params/params.h"

struct ParamRange {
    const char* name;      // the word's name, as the panels caption it
    uint16_t min, max;     // the limits of a number (a list: its lowest and highest code)
    const uint16_t* codes; // a list's item codes (nullptr: any number from min to max)
    int codeCount;
};

extern const ParamRange ParamRanges[ParamWords];

// 1 when parameter word w may be value.
int ParamWordAccepted(int w, uint16_t value);
// What parameter word w accepts, as text: "0 to 31", or "0, 1, 2" for a list.
void ParamRangeText(int w, char* out, size_t size);
