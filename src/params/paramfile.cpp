// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/paramfile.h"

#include <cstring>

#include "link/frame.h"
#include "params/params.h"
#include "ui/ui.h"

namespace {

constexpr int kFieldWidth = 5; // every 16-bit value fits five digits

// A file is read here first, so that a short or damaged one never reaches the block.
uint16_t FileWords[ParameterBlockWords];

} // namespace

int WriteParameterFile(const char* path) {
    return ArrayToFile(path, ParameterBlock, VAL_UNSIGNED_SHORT_INTEGER, ParameterBlockWords, 1,
                       VAL_GROUPS_TOGETHER, VAL_GROUPS_AS_COLUMNS, VAL_CONST_WIDTH, kFieldWidth, VAL_ASCII,
                       VAL_TRUNCATE);
}

int ReadParameterFile(const char* path, int* count) {
    const int found = FileToArray(path, FileWords, VAL_UNSIGNED_SHORT_INTEGER, ParameterBlockWords, 1,
                                  VAL_GROUPS_TOGETHER, VAL_GROUPS_AS_COLUMNS, VAL_ASCII);
    if (count) *count = found < 0 ? 0 : found;
    if (found < 0) return PARAMFILE_UNREADABLE;
    if (found < ParameterBlockWords) return PARAMFILE_SHORT;
    std::memcpy(ParameterBlock, FileWords, sizeof FileWords);
    return PARAMFILE_OK;
}
