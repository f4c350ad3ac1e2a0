// SPDX-License-Identifier: GPL-3.0-or-later
// The data frames of a run as the two protocol traces tell them: what the
// sensor sent (its trace) and what the program took (the link's trace), for
// tests and benchmarks that check that the program took only frames the sensor sent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {
class SimSensor;
}

using TraceFrame = std::vector<uint8_t>; // 36 bytes

// The frames of the given command the sensor sent, in order, from the lines of
// its trace: whole answers and streamed frames, and answers sent in pieces
// joined again; each answer carried extraBytes after its 36 bytes.
std::vector<TraceFrame> SensorFrames(const std::vector<std::string>& lines, int extraBytes, uint16_t command);
std::vector<TraceFrame> SensorFrames(const sim::SimSensor& sensor, int extraBytes, uint16_t command);
// The whole answers and streamed frames of the command in the link's trace.
std::vector<TraceFrame> TakenFrames(const std::vector<std::string>& lines, uint16_t command);
// The lines of a trace file; the lines of the given kind ("STRAY").
std::vector<std::string> TraceFileLines(const std::string& path);
int CountTraceLines(const std::vector<std::string>& lines, const std::string& kind);
// "" when every taken frame is one of the sent frames, in the order sent;
// else which frame is foreign.
std::string ForeignFrame(const std::vector<TraceFrame>& taken, const std::vector<TraceFrame>& sent);
// How many taken frames are not the next sent frames in order.
long CountForeignFrames(const std::vector<TraceFrame>& taken, const std::vector<TraceFrame>& sent);
