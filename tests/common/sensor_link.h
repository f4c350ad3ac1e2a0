// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated sensor in the test program, reached over TCP loopback or over a
// pseudo-terminal as serial port.
#pragma once

#include <cstdint>

namespace sim {
class SimSensor;
}

// Starts one simulated sensor per test program and makes sure the link is
// connected to it. Returns nullptr when either fails.
sim::SimSensor* ConnectedSensor();

// Connects the link to a sensor that listens on TCP loopback; returns TcpConnected == 1.
bool ConnectLinkTo(sim::SimSensor& sensor);

// Opens the sensor's pseudo-terminal as serial port comPort at this baud code
// and the link on it; returns OpenResult == 0.
bool ConnectSerialLinkTo(sim::SimSensor& sensor, int comPort, uint16_t baudCode);

// Ends what ConnectLinkTo and ConnectSerialLinkTo opened: the TCP link and
// serial port comPort, whose device is forgotten.
void CloseTestLink(int comPort);

// Faults off, trace cleared, the sensor's RAM and EEPROM at factory state.
void ResetSensorFaults(sim::SimSensor* sensor);
