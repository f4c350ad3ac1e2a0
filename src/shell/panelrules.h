// SPDX-License-Identifier: GPL-3.0-or-later
// How the parameter panels react while the operator edits them: plausibility
// notices, fields dimmed or hidden by evaluation mode, trigger and external
// teach, the entries of the TRIGGER list, and the view of the teach table.
// The rules only warn; they never change or block a value.
#pragma once

#include <cstdint>

// Largest MAXVEC-No. that the DIRECT output modes can serve.
constexpr uint16_t MaxVectorsDirect = 5;

// Codes of the fields that the rules test.
constexpr int kOutmodeBinary = 1;
enum TriggerCode {
    TRIGGER_CONT = 0,
    TRIGGER_SELF = 1,
    TRIGGER_EXT1 = 2,
    TRIGGER_EXT2 = 3,
    TRIGGER_EXT3 = 4,
    TRIGGER_EXT4 = 5,
    TRIGGER_2REF = 6,
};

// Each reads the fields it needs from the panels.
void ApplyEvalModeView();
int ViewedEvalMode(); // the EVALMODE the last ApplyEvalModeView arranged the panels for    // EVALMODE,
                      // PMODE, then external teach, trigger and source views
void ApplyExternTeachView(); // the external TRIGGER entries go with EXTERN TEACH off
void ApplyTriggerView();     // controls by TRIGGER, then the teach-table view
void ApplyTeachTableView();  // column headers, MAXVEC rule, row colours
void CheckMaxVec();          // notice when MAXVEC-No. is too high for a DIRECT output mode
void ColourTeachRows();      // checked rows dark green, the others red

int CBF_EditPmode(int panel, int control, int event, int eventData1, int eventData2);
int CBF_ProfileBegEnd(int panel, int control, int event, int eventData1, int eventData2);
int CBF_AnaOutBegEnd(int panel, int control, int event, int eventData1, int eventData2);
int CBF_EditMaxNo(int panel, int control, int event, int eventData1, int eventData2);
int CBF_EditDigitalOutmode(int panel, int control, int event, int eventData1, int eventData2);
int CBF_EditTrigger(int panel, int control, int event, int eventData1, int eventData2);
int CBF_Evalmode(int panel, int control, int event, int eventData1, int eventData2);
int CBF_ExternTeach(int panel, int control, int event, int eventData1, int eventData2);
int CBF_SlidePower(int panel, int control, int event, int eventData1, int eventData2);
int CBF_EditAverage(int panel, int control, int event, int eventData1, int eventData2);
int CBF_EditHold(int panel, int control, int event, int eventData1, int eventData2);
int CBF_EditIntlim(int panel, int control, int event, int eventData1, int eventData2);
int CBF_EditBias(int panel, int control, int event, int eventData1, int eventData2);
int CBF_EditStTrsh(int panel, int control, int event, int eventData1, int eventData2);
int CBF_TeachTable(int panel, int control, int event, int eventData1, int eventData2);
