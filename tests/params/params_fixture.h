// SPDX-License-Identifier: GPL-3.0-or-later
// Where the parameter tests start: the panels at their defaults and the shared
// simulated sensor at factory state; what the sensor received, read back.
#pragma once

#include <cstdint>
#include <vector>

namespace sim {
class SimSensor;
}

// ConnectedSensor() and ResetSensorFaults() of every test program.
#include "sensor_link.h"

// Faults off, trace cleared, the sensor's RAM and EEPROM at factory state.
void ResetSensor(sim::SimSensor* sensor);

// Where a transfer test starts: the panels at their defaults, the sensor connected
// and at factory state, RAM the target. nullptr when the panels or the link fail.
sim::SimSensor* StartAtFactoryState();

// The command words the sensor received since the last reset.
std::vector<uint16_t> Commands(const sim::SimSensor* sensor);
// The commands of a transfer: head, then 31 times the row command, then the tail.
std::vector<uint16_t> TransferCommands(std::initializer_list<uint16_t> head, uint16_t rowCommand, int rows,
                                       std::initializer_list<uint16_t> tail);
// Word 2 (the row) of each request with this command, in order.
std::vector<uint16_t> RowsRequested(const sim::SimSensor* sensor, uint16_t command);
