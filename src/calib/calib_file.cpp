// SPDX-License-Identifier: GPL-3.0-or-later
#include "calib/calib_file.h"

#include "calib/calib_codec.h"
#include "calib/calib_state.h"
#include "calib/calib_table.h"
#include "ui/ui.h"

char CalibFilePath[kPathBufferBytes];

namespace {

constexpr int kFileValues = kCalibRows * kCalibColumns; // row 1 column 1, row 1 column 2, row 2 ...
constexpr int kFieldWidth = 10;                         // characters per value
constexpr int kOneGroup = 1;
constexpr int kMessageBytes = 200;

double FileCells[kCalibRows][kCalibColumns];

// The dialog of both table buttons (VAL_SAVE_BUTTON to save, VAL_OK_BUTTON to
// load); 1 when a file was chosen (its path is then in CalibFilePath).
int ChooseCalibFile(int button) {
    char startDir[kPathBufferBytes];
    Fmt(startDir, sizeof startDir, "%s", CalibFilePath);
    int chosen = FileSelectPopup(startDir, "CalibData.cfg", "*.cfg", "CalibTable", button, 0, 0, 1, 1,
                                 CalibFilePath, sizeof CalibFilePath);
    if (chosen < VAL_NO_FILE_SELECTED) MessagePopup(kPathTooLongTitle, kPathTooLongText);
    return chosen > 0 ? 1 : 0;
}

} // namespace

int WriteCalibTableFile(const char* path, const double cells[kCalibRows][kCalibColumns]) {
    return ArrayToFile(path, cells, VAL_DOUBLE, kFileValues, kOneGroup, VAL_GROUPS_TOGETHER,
                       VAL_GROUPS_AS_COLUMNS, VAL_CONST_WIDTH, kFieldWidth, VAL_ASCII, VAL_TRUNCATE);
}

void SaveCalibFile() {
    if (!ChooseCalibFile(VAL_SAVE_BUTTON)) return;
    ReadCalibTableCells(FileCells);
    const int result = WriteCalibTableFile(CalibFilePath, FileCells);
    if (result < 0) {
        ShowFmt(CalibShowStatusLine, "Calibration table file %.150s: not written", CalibFilePath);
        MessagePopup("ATTENTION!",
                     "Calibration table can not be written to file! \nThe table was not saved.");
    } else {
        ShowFmt(CalibShowStatusLine, "Calibration table written to file %.150s", CalibFilePath);
    }
}

void LoadCalibFile() {
    if (!ChooseCalibFile(VAL_OK_BUTTON)) return;
    int count = FileToArray(CalibFilePath, FileCells, VAL_DOUBLE, kFileValues, kOneGroup, VAL_GROUPS_TOGETHER,
                            VAL_GROUPS_AS_COLUMNS, VAL_ASCII);
    // Only a complete file replaces the table: a short one would leave cells
    // with values that were never read.
    if (count != kFileValues) {
        ShowFmt(CalibShowStatusLine, "Calibration table file %.150s: not read", CalibFilePath);
        MessagePopup("ATTENTION!",
                     "Calibration table can not be read from file! \nThe file must hold 100 values. "
                     "\nThe table was not changed.");
        return;
    }
    // A value the file format cannot hold was not written by the program.
    for (int r = 0; r < kCalibRows; ++r)
        for (int c = 0; c < kCalibColumns; ++c)
            if (!FileHoldsCell(FileCells[r][c])) {
                char text[kMessageBytes];
                Fmt(text, sizeof text,
                    "Calibration table can not be read from file! \nRow %d, column %d holds a value outside "
                    "-1e61 to 1e61. \nThe table was not changed.",
                    r + 1, c + 1);
                ShowFmt(CalibShowStatusLine, "Calibration table file %.150s: not read", CalibFilePath);
                MessagePopup("ATTENTION!", text);
                return;
            }
    WriteCalibTableCells(FileCells);
    ShowFmt(CalibShowStatusLine, "Calibration table read from file %.150s", CalibFilePath);
}
