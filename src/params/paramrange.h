// SPDX-License-Identifier: GPL-3.0-or-later
// The sixteen parameter words, each described once: its place in the
// parameter set, its caption, the PARAP control that shows it and that
// control's callback, and what it may be (the limits of a number field or
// slider, or the item codes of a list). The panel mapping finds its controls
// here, the parameter fields take their ranges from it, messages name the
// words by it, and the command line checks a file against it, so the panels
// and the command line accept the same words.
#pragma once

#include <cstddef>
#include <cstdint>

#include "params/params.h"

struct ParamRange {
    ParamWord word;        // its place in ParameterSet (row w of the table is word w)
    const char* name;      // the word's name, as the panels caption it
    const char* control;   // object name of its PARAP control (the control constant's name)
    const char* callback;  // the callback that control carries
    uint16_t min, max;     // the limits of a number (a list: its lowest and highest code)
    const uint16_t* codes; // a list's item codes (nullptr: any number from min to max)
    int codeCount;
};

extern const ParamRange ParamRanges[ParamWords];

// 1 when parameter word w may be value.
int ParamWordAccepted(int w, uint16_t value);
// What parameter word w accepts, as text: "0 to 31", or "0, 1, 2" for a list.
void ParamRangeText(int w, char* out, size_t size);
