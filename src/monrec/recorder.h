// SPDX-License-Identifier: GPL-3.0-or-later
// The data recorder on RECP: measured values into a tab-separated text file,
// one line per data frame, by interval, continuously, manually or for every
// part the sensor streams.
#pragma once

#include <cstdint>

#include "link/connect.h" // kPathBufferBytes

constexpr uint16_t kRecordCounted = 0;    // a fixed number of values at a fixed interval
constexpr uint16_t kRecordContinuous = 1; // at a fixed interval until stopped
constexpr uint16_t kRecordManual = 2;     // one line per MANUAL RECORD
constexpr uint16_t kRecordTriggered = 3;  // one line per streamed frame

// RecordFile.dat in the data folder (the program builds it at start), or the file
// chosen on RECP.
extern char RecordFilePath[kPathBufferBytes];
extern uint16_t RecordMode;     // the mode selector
extern uint16_t RecordInterval; // seconds between the starts of two data requests
extern uint16_t RecordValues;   // lines a counted record writes
extern uint16_t RecordedCount;  // lines of a counted or manual record
extern uint16_t RecordFormat;   // kFormatTsv (the default) or kFormatCsv, from the format selector
// Lines of the current record that could not be written (file missing, held
// open elsewhere, no file chosen), and the lines that were.
extern uint32_t RecordLinesDropped;
extern uint32_t RecordLinesWritten;

void UpdateRecordTime();
void ApplyRecordModeView();
void SelectRecordFile();
// The format selector into RecordFormat; a file in force is given up (it has the other
// format's header) and the operator is asked to choose one.
void SelectRecordFormat();
// The header line into the record file; 1 when it was written.
int WriteRecordHeader();
// One line of MeasuredValues into the record file: 1 when it was written, 0 when it was not,
// kLineHeldOut when another program holds the file open; a line not written is counted in
// RecordLinesDropped and the record goes on.
constexpr int kLineHeldOut = -1;
int AppendRecordLine();
// Asks, then runs the interval record: 1 when it ran, 0 when the operator declined.
int StartIntervalRecord();
void RunIntervalRecord();
void WaitRecordInterval();
void RunTriggeredRecord();
void RecordManualFrame();

// 1 when a record file is in force; otherwise the operator is told at once
// that nothing will be recorded, and 0.
int RecordFileInForce();
// The selector into RecordMode.
void ReadRecordMode();
// The message at the end of every record: saved, or how many lines are missing.
void ShowRecordEndMessage();
