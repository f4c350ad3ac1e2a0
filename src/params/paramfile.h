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

// What a save or load of the FILE target came to.
enum ParamFileOutcome {
    PARAMFILE_DONE = 1,
    PARAMFILE_NOT_CHOSEN = 0, // the dialog was left without a file
    PARAMFILE_FAILED = -1,    // reported to the operator; nothing changed
};

// FILE target of SEND: asks for the file, then saves the panels into it.
int SaveParameterFile();
// FILE target of GET: asks for the file, loads it into the models and shows it.
// A file that cannot be used is reported and changes nothing.
int LoadParameterFile();
