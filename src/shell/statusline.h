// SPDX-License-Identifier: GPL-3.0-or-later
// The status line of the main window: what the last transfer, record or
// connect did and when; and the marks on the parameter fields and teach cells
// edited since the parameters were last sent or read.
#pragma once

#include <cstddef>
#include <cstdint>

// Shows the text with the time of day after it ("Parameters sent to RAM 14:02:11"),
// and writes it into the event log.
void ShowStatusLine(const char* text);
// The same without the event log: a repeated note of a state already logged.
void ShowStatusLineUnlogged(const char* text);
// Fmt-style: the text is made from format and its arguments first.
template <typename... Args> void ShowStatusLineF(const char* format, Args... args);

// The panels now hold what the sensor or the file holds: no field and no teach
// cell is marked.
void NoteParametersTransferred();
// A SEND that stopped: the sensor confirmed the parameter words and the first
// confirmedRows teach rows (none of them when negative): their marks go.
void NoteParametersConfirmed(int32_t confirmedRows);
// After an edit of a parameter field or a teach cell: fields and cells that
// differ from what was last sent or read are marked, the others are not.
void MarkEditedParameters();
// 1 when the field of parameter word w is marked.
int ParameterFieldMarked(int w);
// 1 when the teach cell of row No. `row` (0 to 30) and column (0 to 3) is marked.
int TeachCellMarked(int row, int column);
// The names of the marked fields, then the No. of the teach rows with a marked
// cell ("HOLD, TEACH TABLE No. 2, 5"), ", " between them, into out; their count.
int EditedFieldNames(char* out, size_t size);

#include "ui/ui.h" // ShowFmt
template <typename... Args> void ShowStatusLineF(const char* format, Args... args) {
    ShowFmt(ShowStatusLine, format, args...);
}
