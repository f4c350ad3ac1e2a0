// SPDX-License-Identifier: GPL-3.0-or-later
// Titles and texts of the recorder's message boxes.
#pragma once

constexpr const char* kRecAttention = "ATTENTION!";
constexpr const char* kRecInfo = "INFO!";
constexpr const char* kRecNoFileText = "No filename was choosen! \nRecording will not be done! ";
constexpr const char* kRecFileNotWrittenText = "File could not be written! \nRecording will not be done! ";
// A record file that is a link, a device, a pipe or a folder: never written, never deleted.
constexpr const char* kRecFileNotPlainText =
    "The file is a link or no plain file! \nIt is left as it is; recording will not be done! ";
// A MANUAL RECORD line that did not reach the file.
constexpr const char* kRecLineNotWrittenText =
    " The values could not be written to the file! \n"
    " Check the file name and that no other program holds the file open. ";
constexpr const char* kRecExistingFileText = "File already exist! \nDo you want to select existing file?";
constexpr const char* kRecRightFileText = "Are you sure, that you have selected the right file name?";
// Shown when a file is chosen and before an interval record (36 blanks before the break) ...
constexpr const char* kRecFileNotOpenText =
    " Make sure, that the file is not opened by any other program."
    "                                    \n Otherwise it can not be saved.";
// ... and before a triggered record (42 blanks).
constexpr const char* kRecTrigFileNotOpenText =
    " Make sure, that the file is not opened by any other program."
    "                                          \n Otherwise it can not be saved.";
constexpr const char* kRecFormatChangedText =
    "The record format has changed! \nSelect the record file for the new format! ";
constexpr const char* kRecSavedText = "File has been saved!";
// Appended to the end message when the record dropped answers: how many.
constexpr const char* kRecAnswersDroppedText =
    "\n %lu answers were dropped: they were not the sensor's data answer. \n"
    " The file holds only the frames the sensor sent. ";
// At the end of a record of which some lines could not be written: missing, total.
constexpr const char* kRecNotSavedText =
    " %lu of %lu recorded values could not be written to the file! \n"
    " Check the file name and that no other program holds the file open. ";
