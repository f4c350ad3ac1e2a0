// SPDX-License-Identifier: GPL-3.0-or-later
// Shared set-up of the calibration tests: panels loaded offscreen, popups
// scripted, and the simulated sensor in this process over TCP loopback.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "calib/bestfit.h"

namespace sim {
class SimSensor;
struct TraceEntry;
} // namespace sim

#include "sensor_link.h" // ConnectedSensor()

// Faults off, exact channel values, trace cleared, memory at factory state.
void ResetSensor(sim::SimSensor* sensor);

// The requests with this command word, in order (36 bytes each).
std::vector<std::vector<uint8_t>> Requests(const sim::SimSensor* sensor, uint16_t command);
// Word i of a frame (big-endian).
uint16_t Word(const std::vector<uint8_t>& frame, int i);

// The table of CALIBP2.
void SetCell(int row, int column, double value);
double Cell(int row, int column);
void SetDefaultTable();
void ReadTable(double cells[kCalibRows][kCalibColumns]);

// 1 when the control is dimmed.
int Dimmed(int panel, int ctrl);

// The calculation's messages as PopupLog() shows them.
inline constexpr char kAnchorMsg[] =
    "ATTENTION!|Cells GF=0.0 and GF=2000.0 must be set! \r\nDefault for row 0 "
    "is 0.0! \r\nDefault for row 2000.0 is 2000.0!";
inline constexpr char kBothMsg[] = "ATTENTION!|Both cells in a row must be set or disabled (-1).";
inline constexpr char kRangeMsg[] =
    "ATTENTION!|Cells in column KORVEX must lie within 0.0 and 2000.0! \r\nNot "
    "used cells must be set to -1!";
inline constexpr char kZeroMsg[] =
    "ATTENTION!|One cell in column KORVEX must be 0.0! \r\nDefault for row 0 is 0.0!";
inline constexpr char kTopMsg[] =
    "ATTENTION!|One cell in column KORVEX must be 2000.0! \r\nDefault for row 2000.0 is 2000.0!";
inline constexpr char kOtherMsg[] =
    "ATTENTION!|Cells in column OTHER must lie within 0.0 and 6553.5! \r\nNot "
    "used cells must be set to -1!";

// Titles and texts of the popups shown since the last clear, one string each: "TITLE|text".
std::vector<std::string> PopupLog();

// Panels loaded, popups cleared, calibration state at program start, default table.
class CalibPanels : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
};

// CalibPanels with the simulated sensor connected and reset.
class CalibSensor : public CalibPanels {
  protected:
    void SetUp() override;
    sim::SimSensor* sensor_ = nullptr;
};
