// The simulated sensor in the test program, reached over TCP loopback.
#pragma once

namespace sim {
class SimSensor;
}

// Starts one simulated sensor per test program and makes sure the link is
// connected to it. Returns nullptr when either fails.
sim::SimSensor* ConnectedSensor();

// Connects the link to a sensor that listens on TCP loopback; returns TcpConnected == 1.
bool ConnectLinkTo(sim::SimSensor& sensor);

// Faults off, trace cleared, the sensor's RAM and EEPROM at factory state.
void ResetSensorFaults(sim::SimSensor* sensor);
