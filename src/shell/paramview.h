// SPDX-License-Identifier: GPL-3.0-or-later
// The parameter panels PARAP and TTP joined to the parameter model and the
// transfers of params/: what SEND, GET and the parameter-file dialogs do with
// the panels.
#pragma once

#include <cstddef>
#include <cstdint>

// The sixteen PARAP controls into ParameterSet (word order), then the TTP cells
// into TeachTable (row by row, columns 1 to 4).
void ReadParameterPanels();
// ParameterSet into the PARAP controls and TeachTable into the TTP cells, in
// the same order.
void ShowParameterPanels();
// What the PARAP control of parameter word w shows: the word it reads back as
// and its text (an item's label, a field's digits).
void ShownParameterWord(int w, uint16_t* word, char* text, size_t size);
// The PARAP control of parameter word w.
int ParameterCtrl(int w);
// The number fields of PARAP take their limits from the parameter range table
// (the command line checks files against the same table).
void ApplyParameterRanges();

// SEND to the sensor: the panels into the models, then the parameter set's SEND.
void SendParameters();
// GET from the sensor, then the panels show what was read (not after a failed
// exchange).
void GetParameters();
// The GET that ends a connect: from RAM, whatever target is selected; nothing
// while KeepPanelsAtConnect is 1 (the operator chose to keep edited fields).
void ReadParametersAtConnect();
extern int KeepPanelsAtConnect;
// Before a connect reads the sensor into the panels: when fields are edited and
// not sent, asks whether to replace them, naming them. 1 replace (or nothing
// edited), 0 keep them.
int AskReplaceEditedFields();

// The panels after a GET or a file load: EXTERN TEACH first, so the TRIGGER list
// holds the entries the received TRIGGER needs, then every field and the views.
void ShowReceivedParameters();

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

int CBF_ButtonSend(int panel, int control, int event, int eventData1, int eventData2);
int CBF_ButtonGet(int panel, int control, int event, int eventData1, int eventData2);
// The caption of parameter word w on the panels ("POWER", "MAXVEC-No.").
const char* ParameterCaption(int w);
