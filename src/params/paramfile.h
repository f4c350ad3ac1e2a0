// SPDX-License-Identifier: GPL-3.0-or-later
// Parameter files (Parameter.ini by default): the 140 words of the parameter
// block as unsigned decimals, one per line, each in a field of width 5.
#pragma once

// Results of reading a parameter file.
enum ParamFileResult {
    PARAMFILE_OK = 0,
    PARAMFILE_UNREADABLE = -1, // missing, not readable, a token that is no number or above 65535
    PARAMFILE_SHORT = -2,      // fewer than 140 numbers
};

// ParameterBlock into the file at path. Returns what ArrayToFile returned (< 0: failed).
int WriteParameterFile(const char* path);
// The file at path into ParameterBlock. Only a file with 140 valid words changes
// the block; anything else leaves it as it was. *count (may be null) receives the
// number of words found.
int ReadParameterFile(const char* path, int* count);
